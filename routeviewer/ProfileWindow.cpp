#include "routeviewer/ProfileWindow.h"

#include <stddef.h>

#include "orvane/classbuild.h"
#include "orvane/classes.h"
#include "orvane/literal.h"
#include "orvane/massdata.h"
#include "routeviewer/ControlClass.h"
#include "routeviewer/GradientProfile.h"
#include "routeviewer/RouteSurvey.h"
#include "routeviewer/ViewerMenus.h"
#include "routeviewer/Window1.h"

namespace viewer {

using namespace orvane::classes;
using namespace orvane::mass;
using orvane::Object;
using orvane::Text;

namespace {

#pragma pack(push, 4)
struct ProfileWindowObject {
    uint8_t window[kWindowSize];
    ObjectHeader* owner;    // the main window, one reference
    ObjectHeader* picture;  // the profile as last drawn, one reference; nil to draw anew
};
#pragma pack(pop)
static_assert(offsetof(ProfileWindowObject, owner) == kWindowSize, "ProfileWindow's own fields behind the window");
constexpr int32_t kProfileWindowSize = kWindowSize + 8;
static_assert(sizeof(ProfileWindowObject) == kProfileWindowSize, "ProfileWindow size");

ProfileWindowObject* P(ObjectHeader* o) { return reinterpret_cast<ProfileWindowObject*>(o); }

ORVANE_MASS_DATA(kProfileLayout, String(kWindowTitle, "勾配断面"), Int(kWindowWidth, 656), Int(kWindowHeight, 300),
                 Color(kWindowBackColor, 0, 0, 0), Bool(kWindowVisible, true), Bool(kWindowCloseBox, true),
                 Bool(kWindowGrowIcon, true), Bool(kWindowZoomIcon, true), Int(kWindowMinWidth, 160),
                 Int(kWindowMinHeight, 120), Int(kWindowMaxWidth, 8192), Int(kWindowMaxHeight, 8192));
ORVANE_MASS_DATA(kCanvasLayout, Int(kControlLeft, 0), Int(kControlTop, 0), Int(kControlWidth, 656),
                 Int(kControlHeight, 300), Bool(kControlVisible, true), Bool(kControlEnabled, true),
                 Bool(kControlLockLeft, true), Bool(kControlLockTop, true), Bool(kControlLockRight, true),
                 Bool(kControlLockBottom, true));

ClassRecord* gProfileWindow;
ClassRecord* gCanvasClass;
ObjectHeader* gOpen;  // the profile window shown, borrowed (one at a time)

StringValue* CanvasName() { return ORVANE_TEXT("Canvas1"); }

void Forget(ObjectHeader* self) {
    RuntimeUnlockObject(P(self)->picture);
    P(self)->picture = nullptr;
}

// The profile of the main window's route at the canvas's size, drawn anew
// when it was let go.
ObjectHeader* Picture(ObjectHeader* self, ObjectHeader* canvas) {
    ProfileWindowObject* p = P(self);
    const int32_t w = ctlPosGetter(canvas, kCtlWidth), h = ctlPosGetter(canvas, kCtlHeight);
    if (p->picture && pictureWidthGetter(p->picture, 0) == w && pictureHeightGetter(p->picture, 0) == h)
        return p->picture;
    Forget(self);
    ObjectHeader* owner = p->owner;
    ObjectHeader* file = owner ? AsWindow1(owner)->currentRouteFile : nullptr;
    route::RouteSurvey survey;
    Text data;
    if (file) route::AnalyzeRouteFile(file, &data, survey.Observer(), ChosenLayout(owner));
    p->picture = route::DrawGradientProfile(survey, w > 0 ? w : 1, h > 0 ? h : 1).Release();
    return p->picture;
}

void __cdecl CanvasLayout(ObjectHeader* self) { RuntimeMassPropertySetter(self, ORVANE_STR(kCanvasLayout)); }

void __cdecl CanvasConstructor(ObjectHeader* self, int32_t index) {
    ControlIndexField(self) = index;
    RectControlDefaultConstructor(self);
}

void __cdecl CanvasPaint(ObjectHeader* canvas, ObjectHeader* g) {
    Object window = Object::Adopt(controlWindowGetter(canvas, 0));
    if (!window || window.Get()->classPtr != gProfileWindow) return;
    ObjectHeader* picture = Picture(window.Get(), canvas);
    if (picture)
        RuntimeGraphicsDrawPicture(g, picture, 0, 0, pictureWidthGetter(picture, 0), pictureHeightGetter(picture, 0), 0,
                                   0, pictureWidthGetter(picture, 0), pictureHeightGetter(picture, 0));
}

ClassRecord* CanvasClass() {
    if (gCanvasClass) return gCanvasClass;
    const orvane::EventRow paint[] = {{kCanvasPaint, orvane::Routine(&CanvasPaint), ORVANE_TEXT("Paint")}};
    return DeclareControlClass(gCanvasClass,
                               {CanvasName(), RuntimeLookupClass(ORVANE_TEXT("Canvas")),
                                orvane::Routine(&CanvasConstructor), orvane::Routine(&CanvasLayout)},
                               paint);
}

extern "C" void __cdecl ProfileLayout(ObjectHeader* self) { RuntimeMassPropertySetter(self, ORVANE_STR(kProfileLayout)); }

extern "C" void __cdecl ProfileCreateControls(ObjectHeader* self) {
    Object canvas = Object::Adopt(WindowAllocateObject(self, CanvasClass()));
    if (!canvas) return;
    CanvasConstructor(canvas.Get(), -1);
    WindowAddControl(self, canvas.Get());
}

extern "C" void __cdecl ProfileClose(ObjectHeader* self) {
    if (gOpen == self) gOpen = nullptr;
}

void __cdecl ProfileFinalize(ObjectHeader* self) {
    if (gOpen == self) gOpen = nullptr;
    Forget(self);
    RuntimeUnlockObject(P(self)->owner);
    P(self)->owner = nullptr;
}

ClassRecord* ProfileWindowClass() {
    if (gProfileWindow) return gProfileWindow;
    const orvane::EventRow events[] = {
        {kWindowLayout, orvane::Routine(&ProfileLayout), ORVANE_TEXT("Layout")},
        {kWindowCreateControls, orvane::Routine(&ProfileCreateControls), ORVANE_TEXT("CreateControls")},
        {kWindowClose, orvane::Routine(&ProfileClose), ORVANE_TEXT("Close")},
    };
    return orvane::DeclareClass(gProfileWindow,
                                {ORVANE_TEXT("ProfileWindow"), RuntimeLookupClass(ORVANE_TEXT("Window")),
                                 kProfileWindowSize, 0, 0, 0, &ProfileFinalize},
                                {}, events);
}

}  // namespace

void ShowProfileWindow(ObjectHeader* owner) {
    if (gOpen) {
        RuntimeShowWindow(gOpen);
        return;
    }
    Object window = Object::Adopt(RuntimeNewObject(ProfileWindowClass()));
    if (!window) return;
    RuntimeLockObject(owner);
    P(window.Get())->owner = owner;
    gOpen = window.Get();
    WindowDefaultConstructor(window.Get());
}

void RedrawProfileWindow() {
    if (!gOpen) return;
    Forget(gOpen);
    Object canvas = Object::Adopt(RuntimeControlReference(gOpen, CanvasName()));
    if (canvas) RuntimeControlRefresh(canvas.Get());
}

}  // namespace viewer
