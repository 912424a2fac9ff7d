/*
 * Wraps a system cursor handle in an object of the intrinsic class MouseCursor and chooses the
 * cursor to show. Two borrowed globals hold the application's cursor and the control last entered.
 * SetCursorForWindow tries them in order: the application's cursor, then the cursor of the control
 * or window under the pointer, then the last entered control's, then the arrow.
 * ForgetEnteredControl clears the entered control when that control goes.
 */
#include "ui/MouseCursor.h"

#include "objects/ObjectDefinition.h"
#include "objects/ObjectFields.h"
#include "orvane/exports.h"
#include "ui/ControlObject.h"
#include "ui/Controls.h"
#include "ui/SubPane.h"
#include "ui/WindowObject.h"

namespace {

struct MouseCursorObject {
    ObjectHeader header;
    HCURSOR cursor;
};
// This size is the instance size passed to DefineClass, so any field change alters what the
// runtime allocates.
static_assert(sizeof(MouseCursorObject) == 32, "MouseCursor instance size");

ObjectHeader* gApplicationCursor = nullptr;  // borrowed from the application object
ObjectHeader* gEnteredControl = nullptr;     // borrowed: forgotten when the control goes

bool IsMouseCursor(ObjectHeader* object) {
    ClassRecord* cls = ClassOfDefinition(MouseCursorDefinition());
    // The class check rejects nil and objects of any other class, so the cast in MouseCursorHandle
    // only ever reads a real MouseCursor.
    return object && cls && RuntimeObjectIsa(object, cls);
}

// Shows the cursor of the object; false (and the arrow) without one.
bool Show(ObjectHeader* cursorObject) {
    HCURSOR cursor = MouseCursorHandle(cursorObject);
    SetCursor(cursor ? cursor : LoadCursorA(nullptr, IDC_ARROW));
    return cursor != nullptr;
}

}  // namespace

ObjectDefinition* MouseCursorDefinition() {
    static ObjectDefinition* d = DefineClass(ClassDescription{
        "MouseCursor", nullptr, int32_t(sizeof(MouseCursorObject)), nullptr, nullptr, nullptr, 0, nullptr, 0,
        nullptr, 0});
    return d;
}

ObjectHeader* NewMouseCursorObject(HCURSOR cursor) {
    ObjectHeader* object = RuntimeNewObject(ClassOfDefinition(MouseCursorDefinition()));
    // The handle is stored only when allocation succeeded; a failure returns nil.
    if (object) reinterpret_cast<MouseCursorObject*>(object)->cursor = cursor;
    return object;
}

HCURSOR MouseCursorHandle(ObjectHeader* cursor) {
    return IsMouseCursor(cursor) ? reinterpret_cast<MouseCursorObject*>(cursor)->cursor : nullptr;
}

void SetApplicationCursor(ObjectHeader* cursor) {
    gApplicationCursor = cursor;
    Show(cursor);
}

void NoteControlEntered(ObjectHeader* control) {
    gEnteredControl = control;
    if (control && IsControl(control)) Show(AsControl(control)->mouseCursor);
}

void ForgetEnteredControl(ObjectHeader* control) {
    if (gEnteredControl == control) gEnteredControl = nullptr;
}

bool SetCursorForWindow(ObjectHeader* window, HWND under) {
    // A non-nil application cursor always ends the search, even when it holds no handle: the arrow
    // is shown and false returned.
    if (gApplicationCursor) return Show(gApplicationCursor);
    Pane* pane = under ? PaneFromHandle(under) : nullptr;
    ObjectHeader* own = nullptr;
    // A pane's control takes precedence over the window. If that control has no cursor, the
    // window's cursor is skipped and the entered control is tried next.
    if (pane && pane->control && IsControl(pane->control))
        own = AsControl(pane->control)->mouseCursor;
    else if (window)
        own = AsWindow(window)->mouseCursor;
    if (MouseCursorHandle(own)) return Show(own);
    if (gEnteredControl && IsControl(gEnteredControl)) return Show(AsControl(gEnteredControl)->mouseCursor);
    return Show(nullptr);
}
