// Panes: the runtime-side object behind each control in a window, with its
// child window, rectangle, states, lock count and the delegate through which
// it reaches its control. A window's panes are kept in its native window in
// creation order.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "objects/ObjectDefinition.h"
#include "orvane/abi.h"
#include "startup/Win32Owners.h"
#include "ui/WindowObject.h"

struct Pane;
struct ViewWindow;

// What a kind of control does with its pane; every member may be nil.
struct PaneKind {
    const wchar_t* className;
    // The control's own mouse and key events (rows of its class).
    const EventRow* mouseDown;
    const EventRow* mouseDrag;
    const EventRow* mouseUp;
    const EventRow* gotFocus;
    const EventRow* lostFocus;
    const EventRow* enableMenuItems;
    bool (*acceptsFocus)(Pane* pane);
    // The one-character key offered to the focused pane; true when consumed.
    bool (*keyDown)(Pane* pane, uint8_t key);
    void (*paint)(Pane* pane);
    // The pane's control is about to lose it (before the handle goes).
    void (*detach)(Pane* pane);
    // The pane got or lost the focus (after the control's event).
    void (*focusChanged)(Pane* pane, bool focused);
    // WM_COMMAND, WM_NOTIFY, WM_DRAWITEM, WM_HSCROLL or WM_VSCROLL about the
    // pane's own window, which its top-level window offers it first; true
    // when taken, with the message's result in *result.
    bool (*notify)(Pane* pane, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Enables the menu items the focused pane serves itself (an edit field's
    // cut, copy, paste), before its control's EnableMenuItems is raised.
    void (*enableMenuCommands)(Pane* pane);
    // A menu command no handler took while the pane has the focus; true when
    // the pane performed it.
    bool (*menuCommand)(Pane* pane, StringValue* itemName);
};

// Window properties of a standard control's window: its pane, and the
// control's own procedure that NativePaneProcedure passes messages on to.
constexpr const wchar_t* kPaneProperty = L"TWInstance";
constexpr const wchar_t* kNativeProcedureProperty = L"TWNativeProcedure";

// Pane states, applied to the pane and all its children.
enum PaneState : int32_t { kPaneEnable = 5, kPaneDisable = 6, kPaneShow = 7, kPaneHide = 8 };

struct Pane {
    WindowHandle handle;
    Rect16 rect{};  // the top-level window's client coordinates
    bool ownVisible = true;
    bool enabled = true;
    bool autoDeactivate = false;
    bool closing = false;  // closing: no more events; destroyed at the last unlock
    int32_t lockCount = 0;
    Pane* parent = nullptr;
    std::vector<Pane*> children;
    ViewWindow* view = nullptr;         // the top-level native window
    ObjectHeader* control = nullptr;    // the delegate's control: one reference while attached
    const PaneKind* kind = nullptr;
    ObjectHeader* mouseCursor = nullptr;  // borrowed from the control
    bool native = false;  // a standard control's window: the pane is its TWInstance property
    HWND nativeChild = nullptr;  // a standard control's own window inside the pane, while attached
    HWND helpTagTool = nullptr;  // the window of the pane's help tag in its window's tooltip, or nil
    void* wheelRoutine = nullptr;  // module code given the wheel's notches over the pane, or nil
    void* pointerRoutine = nullptr;  // module code told where the pointer rests over the pane, or nil
    bool acceptsFiles = false;     // AcceptFileDrop: files dropped on the pane come to its control
    void* dropRoutine = nullptr;   // module code given each item dropped on the pane, or nil
};

// A pane over the rect in the window, of the kind's window class, shown and
// enabled; appended to the window's pane list. Nil when the child window
// could not be made.
Pane* CreatePane(ViewWindow* view, const Rect16& rect, const PaneKind* kind, DWORD exStyle);
// The pane record for a window just made over the rect: it owns the handle
// and is appended to the window's pane list.
Pane* AdoptPaneWindow(ViewWindow* view, HWND handle, const Rect16& rect, const PaneKind* kind);
// A pane whose window is a standard control of the kind's class, with the
// style (WS_CHILD and WS_VISIBLE added) and text. The pane is the window's
// TWInstance property; the control's own procedure is replaced by
// NativePaneProcedure, which hands everything it does not take to it.
Pane* CreateNativePane(ViewWindow* view, const Rect16& rect, const PaneKind* kind, DWORD style, DWORD exStyle,
                       const wchar_t* text);
// Visible itself and in all its containers.
bool PaneIsVisible(const Pane* pane);
bool PaneContains(const Pane* pane, POINT windowPoint);
// One rectangle lies wholly inside the other.
bool RectInside(const Rect16& inner, const Rect16& outer);
void SetPaneState(Pane* pane, PaneState state);
// Moves the child window and repaints what it uncovered and covers.
void SetPaneRect(Pane* pane, const Rect16& rect);
// The pane's delegate: locks the control; detaching unlocks it.
void AttachDelegate(Pane* pane, ObjectHeader* control);
// Closing the pane: no more events; destroyed now or at the last unlock.
void ClosePane(Pane* pane);
// The window's panes, last first, when the window goes.
void DestroyWindowPanes(ViewWindow* view);
// The pane of a child window of the runtime, or nil.
Pane* PaneFromHandle(HWND handle);

// Every event of a control is raised with its pane and its window locked:
// a control or window closed inside a handler goes when the handler returns.
class PaneLock {
public:
    explicit PaneLock(Pane* pane);
    ~PaneLock();
    PaneLock(const PaneLock&) = delete;
    PaneLock& operator=(const PaneLock&) = delete;
    // The pane or its window began closing while locked: stop dispatching.
    bool Gone() const;

private:
    Pane* pane_;
    ViewWindow* view_;
    HWND window_;
};

// The focus and the mouse tracking keep pointers to panes. Before a pane is
// destroyed the focus pane is checked; a pane that hides loses the focus, and
// one that goes is dropped from the focus and the tracking. Filled in when the
// window layer is installed.
struct PaneWatchers {
    Pane* (*focusPane)();
    void (*hidden)(Pane* pane);  // the focus leaves it, with its events
    void (*going)(Pane* pane);   // no more focus or tracking, without events
};
void SetPaneWatchers(const PaneWatchers& watchers);

// The window procedure of TW_Pane and TW_CanvasPane.
LRESULT CALLBACK PaneWindowProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
// The procedure that stands in front of a standard control's own: the
// mouse buttons go to the control's MouseDown first, the focus to the
// runtime's focus, everything else to the control's own procedure.
LRESULT CALLBACK NativePaneProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
// The top-level window's offer of a control notification to the pane it
// concerns (PaneKind::notify); true when taken.
bool OfferToChildPane(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
// Fills in the pane watchers with the focus and the mouse tracking.
void InstallPaneWatchers();

// Lets go of the panes held while a standard control's own code ran
// (HoldPaneUntilIdle); the main loop's iteration calls it before it reads
// the queue. May destroy panes and windows.
void ReleaseHeldPanes();
