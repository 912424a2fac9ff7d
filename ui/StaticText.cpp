// StaticText: the pane the runtime paints, the caption setter with its
// mnemonic, and AcceleratorKey.
#include "ui/StaticText.h"

#include "graphics/FontCache.h"
#include "objects/FieldRows.h"
#include "objects/ObjectDefinition.h"
#include "objects/ObjectHandle.h"
#include "orvane/exports.h"
#include "startup/Win32Owners.h"
#include "strings/string.h"
#include "ui/ControlEvents.h"
#include "ui/ControlFont.h"
#include "ui/Controls.h"
#include "ui/Mnemonic.h"
#include "ui/NilArgument.h"
#include "ui/SubPane.h"
#include "ui/ViewWindow.h"

namespace {

// The rows follow StaticTextEvent order, so kStaticTextAcceleratorKey and the mouse constants
// index them directly, and the static_assert below keeps the count in step.
EventRow kStaticTextEvents[] = {
    {0, "AcceleratorKey", nullptr, nullptr, nullptr},
    {0, "MouseDown", "X As Integer, Y As Integer", "Boolean", nullptr},
    {0, "MouseDrag", "X As Integer, Y As Integer", nullptr, nullptr},
    {0, "MouseUp", "X As Integer, Y As Integer", nullptr, nullptr},
};
static_assert(sizeof kStaticTextEvents / sizeof kStaticTextEvents[0] == kStaticTextEventCount, "one row per event");

// Bold, italic and underline are bytes in the object and become bools here, so any nonzero byte
// counts as set.
ControlFontFields FontFieldsOf(StaticTextObject* t) {
    return ControlFontFields{t->textFont, t->textSize, t->bold != 0, t->italic != 0, t->underline != 0};
}

// This uses the view's own BackColor when it has one and the system's button face colour
// otherwise; PaintStaticText fills the whole pane with it before drawing any text.
COLORREF BackgroundOf(const Pane* pane) {
    return pane->view && pane->view->ownBackground ? pane->view->backColor : GetSysColor(COLOR_BTNFACE);
}

// This is the same mapping as StaticTextLineLeft: 1 centres, 2 aligns right, and any other value,
// negative ones included, aligns left.
UINT AlignmentFlag(int32_t align) { return align == 1 ? DT_CENTER : align == 2 ? DT_RIGHT : DT_LEFT; }

// Each line placed by its own width; the first centred as a single line
// would be, the others one line height below it.
void DrawLines(HDC dc, const std::wstring& text, int32_t align, int32_t width, int32_t height) {
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    int32_t lineHeight = metrics.tmHeight;
    // With a height of 20 and a line height of 16, the first line starts at 2 and a second at 18;
    // because of DT_NOCLIP, later lines may run past the pane's bottom.
    int32_t top = (height - lineHeight) / 2;
    for (const std::wstring& line : SplitStaticTextLines(text)) {
        RECT measured = {0, 0, 0, 0};
        // DT_CALCRECT only measures into measured and draws nothing; the measured width is what
        // StaticTextLineLeft places.
        DrawTextW(dc, line.c_str(), int(line.size()), &measured, DT_SINGLELINE | DT_CALCRECT);
        int32_t x = StaticTextLineLeft(align, width, measured.right - measured.left);
        RECT r = {x, top, width, top + lineHeight};
        DrawTextW(dc, line.c_str(), int(line.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
        top += lineHeight;
    }
}

void PaintStaticText(Pane* pane) {
    PaintDC paint(pane->handle.Get());
    HDC dc = paint.Get();
    ObjectHeader* control = pane->control;
    // Nothing is drawn without a device context or a control, or when the pane or any ancestor is
    // hidden.
    if (!dc || !control || !PaneIsVisible(pane)) return;
    StaticTextObject* t = AsStaticText(control);
    int32_t width = pane->rect.right - pane->rect.left, height = pane->rect.bottom - pane->rect.top;
    RECT all = {0, 0, width, height};
    GdiHandle<HBRUSH> background(CreateSolidBrush(BackgroundOf(pane)));
    FillRect(dc, &all, background.Get());
    // The font is looked up for the current fields at each paint, so the style and font setters
    // only need to repaint; FontCacheRelease below gives it back.
    HFONT font = AcquireControlFont(FontFieldsOf(t));
    {
        // The inner block ends this selection before FontCacheRelease gives the font back.
        SelectedObject selected(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, StaticTextDrawnColor(t->textColor, pane->enabled));
        // Only the drawn form of the caption, after ParseMnemonic, is painted.
        std::wstring text = ParseMnemonic(WideText(t->text)).drawn;
        if (t->multiLine) {
            // Multi-line text is word-wrapped from the top of a rectangle 32767 pixels tall, so
            // unlike single-line text it is not centred vertically.
            RECT r = {0, 0, width, 32767};
            DrawTextW(dc, text.c_str(), int(text.size()), &r, DT_WORDBREAK | AlignmentFlag(t->textAlign));
        } else {
            DrawLines(dc, text, t->textAlign, width, height);
        }
    }
    FontCacheRelease(font);
}

// DetachDelegate calls this while pane->control is still set, so the mnemonic registered at
// creation or by the caption setter is removed before control and pane part.
void DetachStaticText(Pane* pane) {
    if (pane->control) RemoveControlMnemonic(pane->control, kStaticTextAccelerator);
}

// Only the mouse events come from this kind and the focus slots stay empty; PaintStaticText and
// DetachStaticText fill the paint and detach slots.
const PaneKind kStaticTextKind = {
    L"TW_Pane",
    &kStaticTextEvents[kStaticTextMouseDown],
    &kStaticTextEvents[kStaticTextMouseDrag],
    &kStaticTextEvents[kStaticTextMouseUp],
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    PaintStaticText,
    DetachStaticText,
    nullptr,
    nullptr,
    nullptr,  // serves no menu commands
    nullptr,
};

// If the window cannot be made, c->pane stays null and no mnemonic is registered; otherwise the
// window text and the mnemonic follow the stored caption.
void __cdecl StaticTextCreatePane(ObjectHeader* control) {
    ControlObject* c = AsControl(control);
    c->pane = CreatePane(c->windowPane, c->rect, &kStaticTextKind, 0);
    if (!c->pane) return;
    SetNativeText(c->pane->handle.Get(), WideText(AsStaticText(control)->text));
    RegisterControlMnemonic(control, AsStaticText(control)->text, kStaticTextAccelerator);
}

// Each string field is released and then nulled, so the object keeps no pointer to a released
// string.
void __cdecl FinalizeStaticText(ObjectHeader* control) {
    StaticTextObject* t = AsStaticText(control);
    StringRelease(t->textFont);
    StringRelease(t->text);
    StringRelease(t->dataSource);
    StringRelease(t->dataField);
    t->textFont = t->text = t->dataSource = t->dataField = nullptr;
}

// target carries the control's address; the event is raised only for an open, enabled pane, and
// false means nothing was raised.
bool RaiseAcceleratorKey(uint32_t target) {
    auto* control = reinterpret_cast<ObjectHeader*>(uintptr_t(target));
    Pane* pane = control ? AsControl(control)->pane : nullptr;
    if (!pane || pane->closing || !pane->enabled) return false;
    RaiseControlEvent(control, &kStaticTextEvents[kStaticTextAcceleratorKey]);
    return true;
}

// No erase is requested because PaintStaticText fills the whole pane itself; closing panes and
// panes without a window are skipped.
void Repaint(ObjectHeader* control) {
    Pane* pane = AsControl(control)->pane;
    if (pane && !pane->closing && pane->handle.Get()) InvalidateRect(pane->handle.Get(), nullptr, FALSE);
}

}  // namespace

// Channels are read from the value as 0xRRGGBB. When greyed, black (0) becomes 0x18000 / 4 =
// 0x6000, which is 96 after the shift, and white (255, or 65535 as 16 bits) becomes 0x27FFF / 4 =
// 0x9FFF, which is 159.
COLORREF StaticTextDrawnColor(uint32_t color, bool enabled) {
    uint32_t channel[3] = {(color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF};
    if (!enabled) {
        // As 16-bit components (c * 257), each greyed to (c + 0x18000) / 4.
        for (uint32_t& c : channel) c = ((c * 257 + 0x18000) / 4) >> 8;
    }
    return RGB(channel[0], channel[1], channel[2]);
}

int32_t StaticTextLineLeft(int32_t align, int32_t controlWidth, int32_t lineWidth) {
    switch (align) {
        case 1: return (controlWidth - lineWidth) / 2;
        case 2: return controlWidth - lineWidth;
        default: return 0;
    }
}

// The list starts with one empty line, so empty text yields one line. CR LF counts as one break,
// so "a\r\nb\n" gives "a", "b" and a trailing empty line, while "\r\r" gives three empty lines.
std::vector<std::wstring> SplitStaticTextLines(const std::wstring& text) {
    std::vector<std::wstring> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c == L'\r' || c == L'\n') {
            if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

// This makes RaiseAcceleratorKey the action for kStaticTextAccelerator entries.
void InstallStaticTextAccelerators() { SetAcceleratorAction(kStaticTextAccelerator, RaiseAcceleratorKey); }

// ---- Entry points ------------------------------------------------------------------------------

extern "C" void staticCaptionSetter(ObjectHeader* control, int32_t, StringValue* text) {
    if (!control) RUNCTL_NIL("self");
    StaticTextObject* t = AsStaticText(control);
    // The comparison is made while the old string is still held, before the lock exchange replaces
    // it.
    bool same = StringCompareBinary(StringHandle::Borrow(text), StringHandle::Borrow(t->text)) == 0;
    RuntimeLockUnlockStrings(text, t->text);
    t->text = text;
    Pane* pane = t->control.pane;
    // For an equal text, or when there is no open pane with a window, only the stored field
    // changes; StaticTextCreatePane later uses the stored text.
    if (same || !pane || pane->closing || !pane->handle.Get()) return;
    SetNativeText(pane->handle.Get(), WideText(text));
    RegisterControlMnemonic(control, text, kStaticTextAccelerator);
    Repaint(control);
}

// The other properties that change what is drawn: stored, then painted again.
extern "C" void staticTextStyleSetter(ObjectHeader* control, int32_t field, int32_t value) {
    if (!control) RUNCTL_NIL("self");
    StaticTextObject* t = AsStaticText(control);
    switch (field) {
        case int32_t(offsetof(StaticTextObject, bold)): t->bold = value != 0; break;
        case int32_t(offsetof(StaticTextObject, italic)): t->italic = value != 0; break;
        case int32_t(offsetof(StaticTextObject, underline)): t->underline = value != 0; break;
        case int32_t(offsetof(StaticTextObject, textSize)): t->textSize = int16_t(value); break;
        case int32_t(offsetof(StaticTextObject, textAlign)): t->textAlign = int16_t(value); break;
        case int32_t(offsetof(StaticTextObject, textColor)): t->textColor = uint32_t(value); break;
        case int32_t(offsetof(StaticTextObject, multiLine)): t->multiLine = value != 0; break;
        default: return;
    }
    Repaint(control);
}

// There is no equality check here: the string is always replaced and the pane repainted, and the
// font itself is looked up at the next paint.
extern "C" void staticTextFontSetter(ObjectHeader* control, int32_t, StringValue* font) {
    if (!control) RUNCTL_NIL("self");
    StaticTextObject* t = AsStaticText(control);
    RuntimeLockUnlockStrings(font, t->textFont);
    t->textFont = font;
    Repaint(control);
}

// ---- Rows --------------------------------------------------------------------------------------

namespace {

#define FIELD_ROWS_OF StaticTextObject
// Text and Caption are two names for the one text field, and both go through staticCaptionSetter.
#define CAPTION(name)                                                                                     \
    {0, name, &kStringType, nullptr, "stringGetter", Fn(&staticCaptionSetter), "staticCaptionSetter", \
     FIELD_AT(text)}
// Every style row shares staticTextStyleSetter, which tells the fields apart by their offsets.
#define STYLE(name, type, getter, field) \
    {0, name, type, nullptr, getter, Fn(&staticTextStyleSetter), "staticTextStyleSetter", FIELD_AT(field)}

PropertyRow kStaticTextProperties[] = {
    CAPTION("Text"),
    CAPTION("Caption"),
    STYLE("TextAlign", &kIntegerType, "shortGetter", textAlign),
    STYLE("TextColor", &kColorType, "intGetter", textColor),
    {0, "TextFont", &kStringType, nullptr, "stringGetter", Fn(&staticTextFontSetter), "staticTextFontSetter",
     FIELD_AT(textFont)},
    STYLE("TextSize", &kIntegerType, "shortGetter", textSize),
    STYLE("Bold", &kBooleanType, "boolGetter", bold),
    STYLE("Italic", &kBooleanType, "boolGetter", italic),
    STYLE("Underline", &kBooleanType, "boolGetter", underline),
    STYLE("MultiLine", &kBooleanType, "boolGetter", multiLine),
    STRING_FIELD("DataSource", dataSource),
    STRING_FIELD("DataField", dataField),
};

#undef STYLE
#undef CAPTION
#undef FIELD_ROWS_OF

// handlerCount in StaticTextDefinition is 1, matching the length of this table.
const EventHandlerRow kStaticTextHandlers[] = {{"CreatePane", Fn(&StaticTextCreatePane)}};

}  // namespace

ObjectDefinition* StaticTextDefinition() {
    // The definition is built on the first call only, and that one-time initialisation of a local
    // static is thread-safe in C++; later calls return the same pointer.
    static ObjectDefinition* d = [] {
        ClassDescription c{"StaticText",
                           RectControlDefinition,
                           int32_t(sizeof(StaticTextObject)),
                           nullptr,
                           FinalizeStaticText,
                           ORVANE_ROWS(kStaticTextProperties),
                           ORVANE_NO_ROWS,
                           ORVANE_ROWS(kStaticTextEvents)};
        c.handlers = kStaticTextHandlers;
        c.handlerCount = 1;
        return DefineClass(c);
    }();
    return d;
}
