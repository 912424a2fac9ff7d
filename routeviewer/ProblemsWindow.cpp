#include "routeviewer/ProblemsWindow.h"

#include <stddef.h>

#include "orvane/classbuild.h"
#include "orvane/classes.h"
#include "orvane/literal.h"
#include "orvane/massdata.h"
#include "routeviewer/ControlClass.h"
#include "routeviewer/RouteSurvey.h"
#include "routeviewer/ViewerMenus.h"
#include "routeviewer/Window1.h"

namespace viewer {

using namespace orvane::classes;
using namespace orvane::mass;
using orvane::Object;
using orvane::Text;
using orvane::TextView;

namespace {

#pragma pack(push, 4)
struct ProblemsWindowObject {
    uint8_t window[kWindowSize];
    ObjectHeader* owner;  // the main window, one reference
    StringValue* rows;    // "distance TAB problem" lines, LF after each; nil before the first listing
    int32_t listed;       // the rows have been made
    int32_t first;        // the row shown at the top (the wheel scrolls)
};
#pragma pack(pop)
static_assert(offsetof(ProblemsWindowObject, owner) == kWindowSize, "ProblemsWindow's own fields behind the window");
constexpr int32_t kProblemsWindowSize = kWindowSize + 16;
static_assert(sizeof(ProblemsWindowObject) == kProblemsWindowSize, "ProblemsWindow size");

ProblemsWindowObject* P(ObjectHeader* o) { return reinterpret_cast<ProblemsWindowObject*>(o); }

constexpr int32_t kRowHeight = 16, kMargin = 4, kWheelRows = 3;

ORVANE_MASS_DATA(kProblemsLayout, String(kWindowTitle, "問題の一覧"), Int(kWindowWidth, 560), Int(kWindowHeight, 240),
                 Color(kWindowBackColor, 255, 255, 255), Bool(kWindowVisible, true), Bool(kWindowCloseBox, true),
                 Bool(kWindowGrowIcon, true), Bool(kWindowZoomIcon, true), Int(kWindowMinWidth, 160),
                 Int(kWindowMinHeight, 80), Int(kWindowMaxWidth, 8192), Int(kWindowMaxHeight, 8192));
ORVANE_MASS_DATA(kListLayout, Int(kControlLeft, 0), Int(kControlTop, 0), Int(kControlWidth, 560),
                 Int(kControlHeight, 240), Bool(kControlVisible, true), Bool(kControlEnabled, true),
                 Bool(kControlLockLeft, true), Bool(kControlLockTop, true), Bool(kControlLockRight, true),
                 Bool(kControlLockBottom, true));

ClassRecord* gProblemsWindow;
ClassRecord* gListClass;
ObjectHeader* gOpen;  // the problems window shown, borrowed (one at a time)

StringValue* ListName() { return ORVANE_TEXT("Canvas1"); }

// The rows of the main window's route, made when first asked for.
TextView Rows(ObjectHeader* self) {
    ProblemsWindowObject* p = P(self);
    if (p->listed) return TextView(p->rows);
    ObjectHeader* owner = p->owner;
    ObjectHeader* file = owner ? AsWindow1(owner)->currentRouteFile : nullptr;
    route::RouteSurvey survey;
    Text data;
    if (file) route::AnalyzeRouteFile(file, &data, survey.Observer(), ChosenLayout(owner));
    orvane::TextBuilder rows;
    for (int32_t i = 0; i < survey.ProblemCount(); ++i)
        rows.Format(ORVANE_TEXT("{}\t{}\n"), survey.ProblemDistance(i), survey.ProblemText(i));
    RuntimeUnlockString(p->rows);
    p->rows = rows.Finish().Release();
    p->listed = 1;
    return TextView(p->rows);
}

void Forget(ObjectHeader* self) {
    RuntimeUnlockString(P(self)->rows);
    P(self)->rows = nullptr;
    P(self)->listed = 0;
    P(self)->first = 0;
}

int32_t RowCount(const TextView& rows) {
    int32_t n = 0;
    for (int32_t at = rows.Find('\n'); at >= 0; at = rows.Find('\n', at + 1)) ++n;
    return n;
}

// Row i's two fields: its distance and what is shown.
bool RowAt(const TextView& rows, int32_t i, TextView* distance, TextView* shown) {
    const TextView line = rows.Field('\n', i + 1);
    const int32_t tab = line.Find('\t');
    if (tab < 0) return false;
    *distance = line.Before(tab);
    *shown = line.From(tab + 1);
    return true;
}

void __cdecl ListLayout(ObjectHeader* self) { RuntimeMassPropertySetter(self, ORVANE_STR(kListLayout)); }

void __cdecl ListConstructor(ObjectHeader* self, int32_t index) {
    ControlIndexField(self) = index;
    RectControlDefaultConstructor(self);
}

Object WindowOfList(ObjectHeader* list) {
    Object window = Object::Adopt(controlWindowGetter(list, 0));
    if (!window || window.Get()->classPtr != gProblemsWindow) return Object();
    return window;
}

void __cdecl ListPaint(ObjectHeader* list, ObjectHeader* g) {
    Object window = WindowOfList(list);
    if (!window) return;
    const TextView rows = Rows(window.Get());
    graphicsForeColorSetter(g, 0, RuntimeRGB(255, 255, 255));
    RuntimeGraphicsFillRect(g, 0, 0, ctlPosGetter(list, kCtlWidth), ctlPosGetter(list, kCtlHeight));
    graphicsForeColorSetter(g, 0, RuntimeRGB(0, 0, 0));
    graphicsTextSizeSetter(g, 0, 10);
    if (rows.IsEmpty()) {
        RuntimeGraphicsDrawString(g, ORVANE_TEXT("問題はありません。"), kMargin, kRowHeight - 3, 0);
        return;
    }
    const int32_t height = ctlPosGetter(list, kCtlHeight), first = P(window.Get())->first;
    TextView distance, shown;
    for (int32_t i = 0; i * kRowHeight < height && RowAt(rows, first + i, &distance, &shown); ++i) {
        const Text text = shown.ToText();
        RuntimeGraphicsDrawString(g, text.Get(), kMargin, (i + 1) * kRowHeight - 3, 0);
    }
}

bool __cdecl ListMouseDown(ObjectHeader* list, int32_t, int32_t y) {
    Object window = WindowOfList(list);
    if (!window || y < 0) return false;
    TextView distance, shown;
    if (!RowAt(Rows(window.Get()), P(window.Get())->first + y / kRowHeight, &distance, &shown)) return false;
    const Text text = distance.ToText();
    ObjectHeader* owner = P(window.Get())->owner;
    if (owner) StartAt(owner, text.Get());
    return false;
}

// A notch away from you shows the rows above, towards you those below.
void __cdecl ListWheel(ObjectHeader* list, int32_t notches, int32_t, int32_t) {
    Object window = WindowOfList(list);
    if (!window) return;
    ProblemsWindowObject* p = P(window.Get());
    const int32_t visible = ctlPosGetter(list, kCtlHeight) / kRowHeight;
    const int32_t last = RowCount(Rows(window.Get())) - (visible > 0 ? visible : 1);
    int32_t first = p->first - notches * kWheelRows;
    if (first > last) first = last;
    if (first < 0) first = 0;
    if (first == p->first) return;
    p->first = first;
    RuntimeControlRefresh(list);
}

ClassRecord* ListClass() {
    if (gListClass) return gListClass;
    const orvane::EventRow events[] = {
        {kCanvasPaint, orvane::Routine(&ListPaint), ORVANE_TEXT("Paint")},
        {kCanvasMouseDown, orvane::Routine(&ListMouseDown), ORVANE_TEXT("MouseDown")},
    };
    return DeclareControlClass(gListClass,
                               {ListName(), RuntimeLookupClass(ORVANE_TEXT("Canvas")), orvane::Routine(&ListConstructor),
                                orvane::Routine(&ListLayout)},
                               events);
}

extern "C" void __cdecl ProblemsLayout(ObjectHeader* self) {
    RuntimeMassPropertySetter(self, ORVANE_STR(kProblemsLayout));
}

extern "C" void __cdecl ProblemsCreateControls(ObjectHeader* self) {
    Object list = Object::Adopt(WindowAllocateObject(self, ListClass()));
    if (!list) return;
    ListConstructor(list.Get(), -1);
    WindowAddControl(self, list.Get());
}

extern "C" void __cdecl ProblemsOpen(ObjectHeader* self) {
    Object list = Object::Adopt(RuntimeControlReference(self, ListName()));
    if (list) RuntimeControlWheelHandler(list.Get(), orvane::Routine(&ListWheel));
}

extern "C" void __cdecl ProblemsClose(ObjectHeader* self) {
    if (gOpen == self) gOpen = nullptr;
}

void __cdecl ProblemsFinalize(ObjectHeader* self) {
    if (gOpen == self) gOpen = nullptr;
    Forget(self);
    RuntimeUnlockObject(P(self)->owner);
    P(self)->owner = nullptr;
}

ClassRecord* ProblemsWindowClass() {
    if (gProblemsWindow) return gProblemsWindow;
    const orvane::EventRow events[] = {
        {kWindowLayout, orvane::Routine(&ProblemsLayout), ORVANE_TEXT("Layout")},
        {kWindowCreateControls, orvane::Routine(&ProblemsCreateControls), ORVANE_TEXT("CreateControls")},
        {kWindowOpen, orvane::Routine(&ProblemsOpen), ORVANE_TEXT("Open")},
        {kWindowClose, orvane::Routine(&ProblemsClose), ORVANE_TEXT("Close")},
    };
    return orvane::DeclareClass(gProblemsWindow,
                                {ORVANE_TEXT("ProblemsWindow"), RuntimeLookupClass(ORVANE_TEXT("Window")),
                                 kProblemsWindowSize, 0, 0, 0, &ProblemsFinalize},
                                {}, events);
}

}  // namespace

void ShowProblemsWindow(ObjectHeader* owner) {
    if (gOpen) {
        RuntimeShowWindow(gOpen);
        return;
    }
    Object window = Object::Adopt(RuntimeNewObject(ProblemsWindowClass()));
    if (!window) return;
    RuntimeLockObject(owner);
    P(window.Get())->owner = owner;
    gOpen = window.Get();
    WindowDefaultConstructor(window.Get());
}

void RedrawProblemsWindow() {
    if (!gOpen) return;
    Forget(gOpen);
    Object list = Object::Adopt(RuntimeControlReference(gOpen, ListName()));
    if (list) RuntimeControlRefresh(list.Get());
}

}  // namespace viewer
