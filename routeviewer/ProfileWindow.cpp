/*
 * Supplies the secondary-window kind that shows the owner's route as a gradient profile.
 * ProfileKind hands the window and canvas layouts and the paint routine to the secondary-window
 * code. Each paint asks Picture for the profile, which is kept in the window's object and made
 * again only when none was made or the canvas size differs. CanvasPaint then draws it unscaled at
 * the origin.
 */
#include "routeviewer/ProfileWindow.h"

#include "orvane/classbuild.h"
#include "orvane/literal.h"
#include "orvane/massdata.h"
#include "route/GradientProfile.h"
#include "route/RouteSurvey.h"

namespace viewer {

using namespace orvane::classes;
using namespace orvane::mass;

namespace {

ORVANE_MASS_DATA(kProfileLayout, String(kWindowTitle, "勾配断面"), Int(kWindowWidth, 656), Int(kWindowHeight, 300),
                 Color(kWindowBackColor, 0, 0, 0), Bool(kWindowVisible, true), Bool(kWindowCloseBox, true),
                 Bool(kWindowGrowIcon, true), Bool(kWindowZoomIcon, true), Int(kWindowMinWidth, 160),
                 Int(kWindowMinHeight, 120), Int(kWindowMaxWidth, 8192), Int(kWindowMaxHeight, 8192));
// The canvas is locked on all four sides, so it follows the window's size, and a new size makes
// Picture draw anew.
ORVANE_MASS_DATA(kCanvasLayout, Int(kControlLeft, 0), Int(kControlTop, 0), Int(kControlWidth, 656),
                 Int(kControlHeight, 300), Bool(kControlVisible, true), Bool(kControlEnabled, true),
                 Bool(kControlLockLeft, true), Bool(kControlLockTop, true), Bool(kControlLockRight, true),
                 Bool(kControlLockBottom, true));

// The profile of the main window's route at the canvas's size, drawn anew
// when it was let go or the canvas's size changed.
ObjectHeader* Picture(ObjectHeader* self, ObjectHeader* canvas) {
    SecondaryWindowObject* p = AsSecondary(self);
    const int32_t w = ctlPosGetter(canvas, kCtlWidth), h = ctlPosGetter(canvas, kCtlHeight);
    // Reused only when it was made and is exactly the canvas's size: a window dragged from 656 to
    // 700 wide fails the width test and is redrawn.
    if (p->made && p->picture && pictureWidthGetter(p->picture, 0) == w && pictureHeightGetter(p->picture, 0) == h)
        return p->picture;
    ForgetShown(self);
    Window1State* state = StateOf(p->owner);
    route::RouteModel none;
    // Without the owner's state an empty model is surveyed, so a blank profile is still drawn.
    const route::RouteSurvey survey(state ? state->route : none);
    // Sizes are clamped to at least 1 for a canvas of zero or negative size.
    p->picture = route::DrawGradientProfile(survey, w > 0 ? w : 1, h > 0 ? h : 1).Release();
    p->made = 1;
    return p->picture;
}

void __cdecl CanvasPaint(ObjectHeader* self, ObjectHeader* canvas, ObjectHeader* g) {
    ObjectHeader* picture = Picture(self, canvas);
    if (!picture) return;
    const int32_t w = pictureWidthGetter(picture, 0), h = pictureHeightGetter(picture, 0);
    RuntimeGraphicsDrawPicture(g, picture, 0, 0, w, h, 0, 0, w, h);
}

}  // namespace

SecondaryKind ProfileKind() {
    return {ORVANE_TEXT("ProfileWindow"), ORVANE_TEXT("ProfileCanvas"), ORVANE_STR(kProfileLayout),
            ORVANE_STR(kCanvasLayout), orvane::Routine(&CanvasPaint), nullptr, nullptr};
}

}  // namespace viewer
