/*
 * Describes the problems window, a secondary window of the main window that lists the route's
 * problems one per row. The row text is built once from a survey of the owner's route and kept in
 * the window object. Painting, clicks and the wheel all read rows from that text, starting at the
 * row index first, which the wheel moves. ProblemsKind bundles the class names, the layouts and
 * these three routines.
 */
#include "routeviewer/ProblemsWindow.h"

#include "orvane/classbuild.h"
#include "orvane/literal.h"
#include "orvane/massdata.h"
#include "route/MapView.h"
#include "route/RouteSurvey.h"
#include "routeviewer/Window1.h"

namespace viewer {

using namespace orvane::classes;
using namespace orvane::mass;
using orvane::Text;
using orvane::TextView;

namespace {

constexpr int32_t kRowHeight = 16, kMargin = 4, kWheelRows = 3;

ORVANE_MASS_DATA(kProblemsLayout, String(kWindowTitle, "問題の一覧"), Int(kWindowWidth, 560), Int(kWindowHeight, 240),
                 Color(kWindowBackColor, 255, 255, 255), Bool(kWindowVisible, true), Bool(kWindowCloseBox, true),
                 Bool(kWindowGrowIcon, true), Bool(kWindowZoomIcon, true), Int(kWindowMinWidth, 160),
                 Int(kWindowMinHeight, 80), Int(kWindowMaxWidth, 8192), Int(kWindowMaxHeight, 8192));
ORVANE_MASS_DATA(kListLayout, Int(kControlLeft, 0), Int(kControlTop, 0), Int(kControlWidth, 560),
                 Int(kControlHeight, 240), Bool(kControlVisible, true), Bool(kControlEnabled, true),
                 Bool(kControlLockLeft, true), Bool(kControlLockTop, true), Bool(kControlLockRight, true),
                 Bool(kControlLockBottom, true));

// The rows of the main window's route, "distance TAB problem" lines with LF
// after each, made when first asked for.
TextView Rows(ObjectHeader* self) {
    // Once made, the kept text is returned as is; when the owner has no state, the text is made
    // empty and still marked made.
    SecondaryWindowObject* p = AsSecondary(self);
    if (p->made) return TextView(p->text);
    Window1State* state = StateOf(p->owner);
    orvane::TextBuilder rows;
    if (state) {
        const route::RouteSurvey survey(state->route);
        for (int32_t i = 0; i < survey.ProblemCount(); ++i)
            rows.Format(ORVANE_TEXT("{}\t{}\n"), survey.ProblemDistance(i), survey.ProblemText(i));
    }
    // Any text made before is released before the new one is stored.
    RuntimeUnlockString(p->text);
    p->text = rows.Finish().Release();
    p->made = 1;
    return TextView(p->text);
}

int32_t RowCount(const TextView& rows) {
    int32_t n = 0;
    // Counts one row per LF, so a text ending in LF counts its last row once.
    for (int32_t at = rows.Find('\n'); at >= 0; at = rows.Find('\n', at + 1)) ++n;
    return n;
}

// Row i's two fields: its distance and what is shown.
bool RowAt(const TextView& rows, int32_t i, TextView* distance, TextView* shown) {
    // Fields are numbered from 1, hence i + 1; a row with no tab gives false.
    const TextView line = rows.Field('\n', i + 1);
    const int32_t tab = line.Find('\t');
    if (tab < 0) return false;
    *distance = line.Before(tab);
    *shown = line.From(tab + 1);
    return true;
}

void __cdecl ListPaint(ObjectHeader* self, ObjectHeader* list, ObjectHeader* g) {
    const TextView rows = Rows(self);
    graphicsForeColorSetter(g, 0, RuntimeRGB(255, 255, 255));
    RuntimeGraphicsFillRect(g, 0, 0, ctlPosGetter(list, kCtlWidth), ctlPosGetter(list, kCtlHeight));
    graphicsForeColorSetter(g, 0, RuntimeRGB(0, 0, 0));
    route::UseLabelFont(g);
    if (rows.IsEmpty()) {
        RuntimeGraphicsDrawString(g, ORVANE_TEXT("問題はありません。"), kMargin, kRowHeight - 3, 0);
        return;
    }
    const int32_t height = ctlPosGetter(list, kCtlHeight), first = AsSecondary(self)->first;
    TextView distance, shown;
    // Draws rows from first while they fit in the list's height, each baseline 3 px above its
    // row's bottom, and stops early at the first row that cannot be read.
    for (int32_t i = 0; i * kRowHeight < height && RowAt(rows, first + i, &distance, &shown); ++i) {
        const Text text = shown.ToText();
        RuntimeGraphicsDrawString(g, text.Get(), kMargin, (i + 1) * kRowHeight - 3, 0);
    }
}

bool __cdecl ListMouseDown(ObjectHeader* self, ObjectHeader*, int32_t, int32_t y) {
    if (y < 0) return false;
    TextView distance, shown;
    // The row under y counts from first: with first 5 and y 40 it is row 7. Its distance text is
    // passed to StartAt for the owner window, and false is returned in every case.
    if (!RowAt(Rows(self), AsSecondary(self)->first + y / kRowHeight, &distance, &shown)) return false;
    const Text text = distance.ToText();
    ObjectHeader* owner = AsSecondary(self)->owner;
    if (owner) StartAt(owner, text.Get());
    return false;
}

// A notch away from you shows the rows above, towards you those below.
void __cdecl ListWheel(ObjectHeader* self, ObjectHeader* list, int32_t notches) {
    SecondaryWindowObject* p = AsSecondary(self);
    const int32_t visible = ctlPosGetter(list, kCtlHeight) / kRowHeight;
    // last keeps a full page shown. Clamping to 0 comes after it, so a list shorter than the view
    // stays at its top: 10 rows in a 240 px list give visible 15, last -5 and first 0. Each
    // positive notch moves up kWheelRows rows.
    const int32_t last = RowCount(Rows(self)) - (visible > 0 ? visible : 1);
    int32_t first = p->first - notches * kWheelRows;
    if (first > last) first = last;
    if (first < 0) first = 0;
    // No refresh when the top row does not change.
    if (first == p->first) return;
    p->first = first;
    RuntimeControlRefresh(list);
}

}  // namespace

SecondaryKind ProblemsKind() {
    return {ORVANE_TEXT("ProblemsWindow"), ORVANE_TEXT("ProblemsList"), ORVANE_STR(kProblemsLayout),
            ORVANE_STR(kListLayout), orvane::Routine(&ListPaint), orvane::Routine(&ListMouseDown),
            orvane::Routine(&ListWheel)};
}

}  // namespace viewer
