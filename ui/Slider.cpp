// Slider and ScrollBar: the native control in a pane of its own (a trackbar,
// vertical when narrower than tall; or a scroll bar), the range, position
// and steps through scrollerPropGetter/Setter, and ValueChanged whenever the
// position read back differs from the one last reported.
#include "ui/Slider.h"

#include <windows.h>

#include <commctrl.h>

#include "objects/FieldRows.h"
#include "objects/ObjectDefinition.h"
#include "orvane/exports.h"
#include "ui/ControlEvents.h"
#include "ui/Controls.h"
#include "ui/NativePane.h"
#include "ui/NilArgument.h"
#include "ui/SubPane.h"
#include "ui/ViewWindow.h"

namespace {

EventRow kSliderEvents[] = {
    {0, "ValueChanged", nullptr, nullptr, nullptr},
    {0, "GotFocus", nullptr, nullptr, nullptr},
    {0, "LostFocus", nullptr, nullptr, nullptr},
    {0, "MouseDown", "X As Integer, Y As Integer", "Boolean", nullptr},
    {0, "MouseDrag", "X As Integer, Y As Integer", nullptr, nullptr},
    {0, "MouseUp", "X As Integer, Y As Integer", nullptr, nullptr},
};
static_assert(sizeof kSliderEvents / sizeof kSliderEvents[0] == kSliderEventCount, "one row per event");
// The scroll bar's own rows: a row belongs to the one class it describes.
EventRow kScrollBarEvents[] = {
    {0, "ValueChanged", nullptr, nullptr, nullptr},
    {0, "GotFocus", nullptr, nullptr, nullptr},
    {0, "LostFocus", nullptr, nullptr, nullptr},
    {0, "MouseDown", "X As Integer, Y As Integer", "Boolean", nullptr},
    {0, "MouseDrag", "X As Integer, Y As Integer", nullptr, nullptr},
    {0, "MouseUp", "X As Integer, Y As Integer", nullptr, nullptr},
};
static_assert(sizeof kScrollBarEvents / sizeof kScrollBarEvents[0] == kSliderEventCount, "one row per event");

// The native side of one slider or scroll bar pane.
struct SliderPane : NativePane {
    bool scrollBar = false;
    int32_t reported = 0;   // the position last reported (or given at creation)
    bool raising = false;   // a ValueChanged handler runs: changes raise nothing more
    bool quiet = false;     // the initial values are being given
};

SliderPane* StateOf(Pane* pane) { return static_cast<SliderPane*>(NativePaneOf(pane)); }
SliderPane* StateOfControl(ObjectHeader* slider) {
    SliderPane* s = StateOf(AsControl(slider)->pane);
    return s && s->control ? s : nullptr;
}

int32_t& StoredField(ObjectHeader* slider, int32_t selector) {
    SliderObject* o = AsSlider(slider);
    switch (selector) {
        case kScrollerMinimum: return o->minimum;
        case kScrollerMaximum: return o->maximum;
        case kScrollerLineStep: return o->lineStep;
        case kScrollerPageStep: return o->pageStep;
        default: return o->value;
    }
}

SCROLLINFO ScrollInfo(HWND bar) {
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(bar, SB_CTL, &info);
    return info;
}

// The system's scroll bar keeps no steps: those are the control's fields.
bool NativeKeeps(const SliderPane* s, int32_t selector) { return !s->scrollBar || selector <= kScrollerMaximum; }

int32_t ReadNative(SliderPane* s, int32_t selector) {
    HWND h = s->control;
    if (s->scrollBar) {
        SCROLLINFO info = ScrollInfo(h);
        return selector == kScrollerMinimum ? info.nMin : selector == kScrollerMaximum ? info.nMax : info.nPos;
    }
    switch (selector) {
        case kScrollerMinimum: return int32_t(SendMessageW(h, TBM_GETRANGEMIN, 0, 0));
        case kScrollerMaximum: return int32_t(SendMessageW(h, TBM_GETRANGEMAX, 0, 0));
        case kScrollerLineStep: return int32_t(SendMessageW(h, TBM_GETLINESIZE, 0, 0));
        case kScrollerPageStep: return int32_t(SendMessageW(h, TBM_GETPAGESIZE, 0, 0));
        default: return int32_t(SendMessageW(h, TBM_GETPOS, 0, 0));
    }
}

void WriteNative(SliderPane* s, int32_t selector, int32_t value) {
    HWND h = s->control;
    if (s->scrollBar) {
        if (!NativeKeeps(s, selector)) return;
        SCROLLINFO info = ScrollInfo(h);
        if (selector == kScrollerValue) {
            SetScrollPos(h, SB_CTL, value, TRUE);
            return;
        }
        if (selector == kScrollerMinimum) info.nMin = value;
        if (selector == kScrollerMaximum) info.nMax = value;
        info.fMask = SIF_RANGE;
        SetScrollInfo(h, SB_CTL, &info, TRUE);
        return;
    }
    switch (selector) {
        case kScrollerMinimum: SendMessageW(h, TBM_SETRANGEMIN, TRUE, value); break;
        case kScrollerMaximum: SendMessageW(h, TBM_SETRANGEMAX, TRUE, value); break;
        case kScrollerLineStep: SendMessageW(h, TBM_SETLINESIZE, 0, value); break;
        case kScrollerPageStep: SendMessageW(h, TBM_SETPAGESIZE, 0, value); break;
        default: SendMessageW(h, TBM_SETPOS, TRUE, value); break;
    }
}

const EventRow* Rows(const SliderPane* s) { return s->scrollBar ? kScrollBarEvents : kSliderEvents; }

// The position read back; when it moved, the stored Value follows (it is
// what the property gives once the pane is gone) and ValueChanged is raised,
// unless one is running already or the window is closing.
void DetectChange(SliderPane* s) {
    Pane* pane = s->pane;
    if (!pane || !s->control) return;
    int32_t now = ReadNative(s, kScrollerValue);
    if (now == s->reported) return;
    s->reported = now;
    ObjectHeader* slider = pane->control;
    if (slider) AsSlider(slider)->value = now;
    if (s->quiet || s->raising || !slider || pane->closing || (pane->view && pane->view->closing)) return;
    PaneLock lock(pane);
    s->raising = true;
    RaiseControlEvent(slider, &Rows(s)[kSliderValueChanged]);
    s->raising = false;
}

// A scroll bar does not move itself: the new position from the code.
void MoveScrollBar(SliderPane* s, int code) {
    const SliderObject* o = AsSlider(s->pane->control);
    SCROLLINFO info = ScrollInfo(s->control);
    int64_t pos = info.nPos;
    switch (code) {
        case SB_LINEUP: pos -= o->lineStep; break;
        case SB_LINEDOWN: pos += o->lineStep; break;
        case SB_PAGEUP: pos -= o->pageStep; break;
        case SB_PAGEDOWN: pos += o->pageStep; break;
        case SB_TOP: pos = info.nMin; break;
        case SB_BOTTOM: pos = info.nMax; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: pos = info.nTrackPos; break;
        default: return;  // SB_ENDSCROLL
    }
    if (pos < info.nMin) pos = info.nMin;
    if (pos > info.nMax) pos = info.nMax;
    SetScrollPos(s->control, SB_CTL, int32_t(pos), TRUE);
}

// A scroll notification of the native control. The thumb being dragged
// counts only with LiveScroll; without it the release reports the move once.
void Scrolled(SliderPane* s, int code) {
    Pane* pane = s->pane;
    if (!pane || !pane->control || pane->closing) return;
    bool dragging = s->scrollBar ? code == SB_THUMBTRACK : code == TB_THUMBTRACK;
    if (dragging && !AsSlider(pane->control)->liveScroll) return;
    if (s->scrollBar) MoveScrollBar(s, code);
    // Raised from inside the native control's handling of the input.
    HoldPaneUntilIdle(pane);
    DetectChange(s);
}

LRESULT CALLBACK SliderContainerProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_HSCROLL:
        case WM_VSCROLL: {
            auto* s = static_cast<SliderPane*>(NativePaneOfWindow(handle));
            if (s && reinterpret_cast<HWND>(lParam) == s->control) {
                Scrolled(s, LOWORD(wParam));
                return 0;
            }
            break;
        }
        default: break;
    }
    return NativeContainerDefault(handle, message, wParam, lParam);
}

bool SliderAcceptsFocus(Pane* pane) { return pane->enabled && PaneIsVisible(pane) && StateOf(pane); }

void SliderDetach(Pane* pane) {
    if (SliderPane* s = StateOf(pane)) s->pane = nullptr;
}

PaneKind KindFor(const EventRow* rows) {
    return PaneKind{L"TW_Pane", &rows[kSliderMouseDown], &rows[kSliderMouseDrag], &rows[kSliderMouseUp],
                    &rows[kSliderGotFocus], &rows[kSliderLostFocus], nullptr, SliderAcceptsFocus, nullptr,
                    nullptr, SliderDetach, nullptr, nullptr, nullptr, nullptr};
}
const PaneKind kSliderKind = KindFor(kSliderEvents);
const PaneKind kScrollBarKind = KindFor(kScrollBarEvents);

// The pane and its native control; then, with ValueChanged held back, the
// range, the position and the steps.
void CreateScrollerPane(ObjectHeader* slider, bool scrollBar) {
    ControlObject* c = AsControl(slider);
    Pane* pane = CreatePane(c->windowPane, c->rect, scrollBar ? &kScrollBarKind : &kSliderKind, 0);
    if (!pane) return;
    c->pane = pane;
    bool vertical = c->rect.right - c->rect.left < c->rect.bottom - c->rect.top;
    auto* s = new SliderPane;
    s->scrollBar = scrollBar;
    const wchar_t* className = scrollBar ? L"SCROLLBAR" : TRACKBAR_CLASSW;
    DWORD style = scrollBar ? (vertical ? SBS_VERT : SBS_HORZ) : (TBS_NOTICKS | (vertical ? TBS_VERT : 0));
    if (!AttachNativeControl(pane, s, className, style, 0, SliderContainerProcedure, NativeChildProcedure<SliderPane>)) {
        delete s;
        return;
    }
    SliderObject* o = AsSlider(slider);
    s->quiet = true;
    WriteNative(s, kScrollerMinimum, o->minimum);
    WriteNative(s, kScrollerMaximum, o->maximum);
    WriteNative(s, kScrollerValue, o->value);
    WriteNative(s, kScrollerLineStep, o->lineStep);
    WriteNative(s, kScrollerPageStep, o->pageStep);
    s->reported = ReadNative(s, kScrollerValue);
    s->quiet = false;
}

void __cdecl SliderCreatePane(ObjectHeader* slider) { CreateScrollerPane(slider, false); }
void __cdecl ScrollBarCreatePane(ObjectHeader* slider) { CreateScrollerPane(slider, true); }

// The trackbar's own defaults, so that a slider given no range still works.
void __cdecl InitializeSlider(ObjectHeader* slider) {
    SliderObject* o = AsSlider(slider);
    o->maximum = 100;
    o->lineStep = 1;
    o->pageStep = 20;
}

}  // namespace

extern "C" int32_t scrollerPropGetter(ObjectHeader* slider, int32_t selector) {
    if (!slider) RUNCTL_NIL("self", 0);
    if (selector < kScrollerMinimum || selector > kScrollerPageStep) return 0;
    SliderPane* s = StateOfControl(slider);
    if (s && NativeKeeps(s, selector)) return ReadNative(s, selector);
    return StoredField(slider, selector);
}

extern "C" void scrollerPropSetter(ObjectHeader* slider, int32_t selector, int32_t value) {
    if (!slider) RUNCTL_NIL("self");
    if (selector < kScrollerMinimum || selector > kScrollerPageStep) return;
    SliderPane* s = StateOfControl(slider);
    if (s) WriteNative(s, selector, value);
    StoredField(slider, selector) = value;
    if (!s || selector > kScrollerMaximum) return;
    // A new range may have moved the position too; the stored Value keeps
    // the position the control took (999 in a range up to 50 is 50).
    DetectChange(s);
    if ((s = StateOfControl(slider))) AsSlider(slider)->value = ReadNative(s, kScrollerValue);
}

extern "C" void SliderLiveScrollSetter(ObjectHeader* slider, int32_t, int32_t value) {
    if (!slider) RUNCTL_NIL("self");
    AsSlider(slider)->liveScroll = value ? 1 : 0;  // the pane reads it at each notification
}

namespace {

#define FIELD_ROWS_OF SliderObject
#define SCROLLER(name, selector)                                                                         \
    {0, name, &kIntegerType, Fn(&scrollerPropGetter), "scrollerPropGetter", Fn(&scrollerPropSetter), \
     "scrollerPropSetter", selector}
#define SCROLLER_ROWS                                                                                       \
    SCROLLER("Minimum", kScrollerMinimum), SCROLLER("Value", kScrollerValue),                               \
        SCROLLER("Maximum", kScrollerMaximum), SCROLLER("LineStep", kScrollerLineStep),                     \
        SCROLLER("PageStep", kScrollerPageStep),                                                            \
        {0, "LiveScroll", &kBooleanType, nullptr, "boolGetter", Fn(&SliderLiveScrollSetter), "SliderLiveScrollSetter", \
         FIELD_AT(liveScroll)}

PropertyRow kSliderProperties[] = {SCROLLER_ROWS};
PropertyRow kScrollBarProperties[] = {SCROLLER_ROWS};

#undef SCROLLER_ROWS
#undef SCROLLER
#undef FIELD_ROWS_OF

const EventHandlerRow kSliderHandlers[] = {{"CreatePane", Fn(&SliderCreatePane)}};
const EventHandlerRow kScrollBarHandlers[] = {{"CreatePane", Fn(&ScrollBarCreatePane)}};

ObjectDefinition* DefineScroller(const char* name, PropertyRow* properties, int32_t propertyCount, EventRow* events,
                                 const EventHandlerRow* handlers) {
    ClassDescription c{name, RectControlDefinition, int32_t(sizeof(SliderObject)), InitializeSlider, nullptr,
                       properties, propertyCount, ORVANE_NO_ROWS, events, kSliderEventCount};
    c.handlers = handlers;
    c.handlerCount = 1;
    return DefineClass(c);
}

}  // namespace

ObjectDefinition* SliderDefinition() {
    static ObjectDefinition* d =
        DefineScroller("Slider", ORVANE_ROWS(kSliderProperties), kSliderEvents, kSliderHandlers);
    return d;
}

ObjectDefinition* ScrollBarDefinition() {
    static ObjectDefinition* d =
        DefineScroller("ScrollBar", ORVANE_ROWS(kScrollBarProperties), kScrollBarEvents, kScrollBarHandlers);
    return d;
}
