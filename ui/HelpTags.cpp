/*
 * Keeps one tooltip control per view window and one tool in it per pane that has a non-empty help
 * tag. SetPaneHelpTag makes the tooltip on first use, then adds or retitles the pane's tool.
 * ForgetPaneHelpTag removes that tool. ShowHelpTags and ServiceHelpTags switch tooltips on or off
 * from the shared gShown flag, which MakeTooltip also reads so that later windows start with the
 * current setting.
 */
#include "ui/HelpTags.h"

#include <windows.h>

#include <commctrl.h>

#include <vector>

#include "startup/ProcessState.h"
#include "ui/NativeText.h"
#include "ui/SubPane.h"
#include "ui/ViewWindow.h"

namespace {

// Shared by every window's tooltip. Tooltips made after ShowHelpTags(false) start inactive too.
bool gShown = true;

// The window the pointer is over: a standard control inside a pane is the
// pane's child.
HWND ToolWindow(Pane* pane) { return pane->nativeChild ? pane->nativeChild : pane->handle.Get(); }

HWND MakeTooltip(ViewWindow* view) {
    HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, view->handle.Get(), nullptr,
                               gInstance, nullptr);
    if (!tip) return nullptr;
    // The view takes the tooltip before any message is sent, so a later failure still leaves it
    // owned and reused on the next call.
    view->helpTags.Reset(tip);
    SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 400);  // a long tag wraps
    SendMessageW(tip, TTM_ACTIVATE, gShown, 0);
    return tip;
}

TTTOOLINFOW ToolOf(ViewWindow* view, HWND toolWindow, wchar_t* text) {
    TTTOOLINFOW tool = {};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    // uId is the tool's own window, and with TTF_SUBCLASS the tooltip watches that window's mouse
    // messages itself, so no relaying is needed after this.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = view->handle.Get();
    tool.uId = reinterpret_cast<UINT_PTR>(toolWindow);
    tool.lpszText = text;
    return tool;
}

}  // namespace

void SetPaneHelpTag(Pane* pane, StringValue* text) {
    if (!pane || pane->closing || !pane->view || !pane->view->handle.Get() || !pane->handle.Get()) return;
    std::vector<wchar_t> wide = WideText(text);
    // No characters beyond a possible terminator counts as an empty tag, so the pane's tool is
    // removed.
    if (wide.size() <= 1) return ForgetPaneHelpTag(pane);
    HWND tip = pane->view->helpTags.Get();
    if (!tip && !(tip = MakeTooltip(pane->view))) return;
    // The tool keeps the window it was first added for, so an update addresses that id even if the
    // pane's native child has changed since.
    if (pane->helpTagTool) {
        TTTOOLINFOW tool = ToolOf(pane->view, pane->helpTagTool, wide.data());
        SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
        return;
    }
    HWND toolWindow = ToolWindow(pane);
    TTTOOLINFOW tool = ToolOf(pane->view, toolWindow, wide.data());
    // On failure helpTagTool stays nil, so the next call tries to add the tool again.
    if (!SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool))) return;
    pane->helpTagTool = toolWindow;
    // A tag given while the pointer already rests on the pane shows after
    // the usual wait: the tooltip is told where the pointer is, as if it had
    // just moved there.
    POINT cursor;
    if (!GetCursorPos(&cursor) || WindowFromPoint(cursor) != toolWindow) return;
    POINT client = cursor;
    ScreenToClient(toolWindow, &client);
    MSG move = {toolWindow, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y), DWORD(GetMessageTime()), cursor};
    SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
}

void ForgetPaneHelpTag(Pane* pane) {
    if (!pane || !pane->helpTagTool) return;
    HWND toolWindow = pane->helpTagTool;
    // Cleared before the tooltip is looked up, so the pane is forgotten even when its view has no
    // tooltip any more.
    pane->helpTagTool = nullptr;
    HWND tip = pane->view ? pane->view->helpTags.Get() : nullptr;
    if (!tip) return;
    TTTOOLINFOW tool = ToolOf(pane->view, toolWindow, nullptr);
    SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void ShowHelpTags(bool visible) {
    // Stored first, so windows whose tooltip is made later get the same setting.
    gShown = visible;
    for (int i = 0; i < ViewWindowListCount(); ++i)
        if (HWND tip = ViewWindowListAt(i)->helpTags.Get()) SendMessageW(tip, TTM_ACTIVATE, visible, 0);
}

void ServiceHelpTags(ViewWindow* view) {
    HWND tip = view ? view->helpTags.Get() : nullptr;
    if (!tip) return;
    // TTM_POP hides a tag now showing; the activation then repeats the application's setting.
    SendMessageW(tip, TTM_POP, 0, 0);
    SendMessageW(tip, TTM_ACTIVATE, gShown, 0);
}
