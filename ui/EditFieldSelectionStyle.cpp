// EditField's selection attributes. The routines that build strings or
// records are noexcept: a failed allocation ends the process there instead
// of unwinding into the compiled code that called them.
#include "ui/EditFieldSelectionStyle.h"

#include <map>
#include <string>

#include "startup/Win32Owners.h"
#include "strings/string.h"
#include "ui/EditFieldNative.h"
#include "ui/NilArgument.h"

namespace {

constexpr uint32_t Bit(int32_t flag) { return 1u << flag; }
constexpr uint32_t kNativeFlags = Bit(kSelBold) | Bit(kSelUnderline) | Bit(kSelItalic);
// Outline, shadow, condense and extend have no counterpart in the rich edit:
// their values are kept here and change nothing on the screen.
constexpr uint32_t kKeptFlags = Bit(kSelOutline) | Bit(kSelShadow) | Bit(kSelCondense) | Bit(kSelExtend);
enum : uint32_t { kGivenFont = 1u << 8, kGivenSize = 1u << 9, kGivenColor = 1u << 10, kGivenAlignment = 1u << 11 };

// What the instance has no room for: the selection's attributes given while
// there is no pane (they go to the selection when the pane is made), and
// the four kept flags. One record per edit field that was given any; it
// goes with the object.
struct SelectionStyle {
    uint32_t given = 0;  // native flag bits and kGiven* bits of values not yet in a control
    uint32_t flags = 0;  // values of the flags (bits as SelectionFlag)
    StringHandle font;
    int32_t size = 0;
    uint32_t color = 0;
    int32_t alignment = 0;
};

std::map<const ObjectHeader*, SelectionStyle>& SelectionStyles() {
    static std::map<const ObjectHeader*, SelectionStyle> styles;
    return styles;
}
SelectionStyle* FindSelectionStyle(const ObjectHeader* edit) {
    auto& styles = SelectionStyles();
    auto at = styles.find(edit);
    return at == styles.end() ? nullptr : &at->second;
}
SelectionStyle& SelectionStyleOf(const ObjectHeader* edit) { return SelectionStyles()[edit]; }

DWORD MaskOf(int32_t flag) { return flag == kSelBold ? CFM_BOLD : flag == kSelItalic ? CFM_ITALIC : CFM_UNDERLINE; }
DWORD EffectOf(int32_t flag) { return flag == kSelBold ? CFE_BOLD : flag == kSelItalic ? CFE_ITALIC : CFE_UNDERLINE; }

uint32_t ColorValueOf(COLORREF c) { return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c); }

// Sizes count as TextSize does: the font's height in pixels. The rich edit
// keeps them in twips.
int32_t ScreenDpi() {
    WindowDC screen(nullptr);
    int dpi = screen.Get() ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 96;
    return dpi > 0 ? dpi : 96;
}
constexpr int32_t kLargestSize = 1600;

// A font name as the field's TextFont takes it, into the face field.
void FaceInto(CHARFORMAT2W& format, StringValue* name) {
    std::string utf8 = Utf8Text(name);
    const char* face = FontFaceFor(utf8.c_str());
    int n = face ? MultiByteToWideChar(CP_UTF8, 0, face, -1, nullptr, 0) : 0;
    std::wstring wide(n > 0 ? size_t(n) : 1, L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, face, -1, &wide[0], n);
    lstrcpynW(format.szFaceName, wide.c_str(), LF_FACESIZE);  // a longer name is cut, not overrun
}

// The selection's alignment given to its paragraphs: 2 centre, 3 right, any
// other left.
void ApplySelectionAlignment(HWND control, int32_t alignment) {
    PARAFORMAT2 format = {};
    format.cbSize = sizeof format;
    format.dwMask = PFM_ALIGNMENT;
    format.wAlignment = WORD(alignment == 2 ? PFA_CENTER : alignment == 3 ? PFA_RIGHT : PFA_LEFT);
    SendMessageW(control, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format));
}

void ApplyGivenStyle(HWND control, SelectionStyle& style) {
    CHARFORMAT2W format = {};
    format.cbSize = sizeof format;
    for (int32_t flag : {kSelBold, kSelItalic, kSelUnderline}) {
        if (!(style.given & Bit(flag))) continue;
        format.dwMask |= MaskOf(flag);
        if (style.flags & Bit(flag)) format.dwEffects |= EffectOf(flag);
    }
    if ((style.given & kGivenFont) && !style.font.IsEmpty()) {
        format.dwMask |= CFM_FACE;
        FaceInto(format, style.font.Get());
    }
    if ((style.given & kGivenSize) && style.size > 0) {
        format.dwMask |= CFM_SIZE;
        format.yHeight = MulDiv(style.size, 1440, ScreenDpi());
    }
    if (style.given & kGivenColor) {
        format.dwMask |= CFM_COLOR;
        format.crTextColor = ToColorRef(style.color);
    }
    if (format.dwMask) SetSelectionFormat(control, format);
    if (style.given & kGivenAlignment) ApplySelectionAlignment(control, style.alignment);
    style.given = 0;  // the control holds them now
}

}  // namespace

void ApplyGivenSelectionStyle(const ObjectHeader* edit, HWND control) {
    if (SelectionStyle* style = FindSelectionStyle(edit)) ApplyGivenStyle(control, *style);
}

void ForgetSelectionStyle(const ObjectHeader* edit) { SelectionStyles().erase(edit); }

// ---- Properties and methods ---------------------------------------------------------------------

// SelBold, SelUnderline, SelItalic, SelOutline, SelShadow, SelCondense,
// SelExtend, SelPlain (parameter: the flag). Bold, italic and underline
// are read from the selection when the pane exists: true when the whole
// selection has the attribute. SelPlain is true when the selection has none
// of the seven.
extern "C" int32_t editSelFlagGetter(ObjectHeader* edit, int32_t flag) noexcept {
    if (!edit) RUNCTL_NIL("self", 0);
    const SelectionStyle* style = FindSelectionStyle(edit);
    uint32_t kept = style ? style->flags : 0;
    EditPane* s = StateOfControl(edit);
    if (!s) {
        if (flag == kSelPlain) return (kept & (kNativeFlags | kKeptFlags)) == 0;
        return flag >= kSelBold && flag < kSelPlain && (kept & Bit(flag)) != 0;
    }
    if (Bit(flag) & kKeptFlags) return (kept & Bit(flag)) != 0;
    CHARFORMAT2W format = SelectionFormat(s->control);
    if (flag == kSelPlain) {
        const DWORD all = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE;
        return (format.dwMask & all) == all && (format.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE)) == 0 &&
               (kept & kKeptFlags) == 0;
    }
    if (!(Bit(flag) & kNativeFlags)) return 0;
    return (format.dwMask & MaskOf(flag)) && (format.dwEffects & EffectOf(flag));
}

// The attribute given to the whole selection (with an empty selection: to
// what is typed next). SelPlain true takes all seven away; false does nothing.
extern "C" void editSelFlagSetter(ObjectHeader* edit, int32_t flag, int32_t value) noexcept {
    if (!edit) RUNCTL_NIL("self");
    if (flag < kSelBold || flag > kSelPlain) return;
    SelectionStyle& style = SelectionStyleOf(edit);
    uint32_t bits = flag == kSelPlain ? (kNativeFlags | kKeptFlags) : Bit(flag);
    if (flag == kSelPlain && !value) return;
    if (value && flag != kSelPlain)
        style.flags |= bits;
    else
        style.flags &= ~bits;
    EditPane* s = StateOfControl(edit);
    if (!s) {
        style.given |= bits & kNativeFlags;
        return;
    }
    if (!(bits & kNativeFlags)) return;
    CHARFORMAT2W format = {};
    format.cbSize = sizeof format;
    for (int32_t f : {kSelBold, kSelItalic, kSelUnderline}) {
        if (!(bits & Bit(f))) continue;
        format.dwMask |= MaskOf(f);
        if (style.flags & Bit(f)) format.dwEffects |= EffectOf(f);
    }
    Quiet quiet(s);
    SetSelectionFormat(s->control, format);
}

// SelTextFont: the selection's face; nil when the selection has more than one.
extern "C" StringValue* editSelTextFontGetter(ObjectHeader* edit, int32_t) noexcept {
    if (!edit) RUNCTL_NIL("self", nullptr);
    if (EditPane* s = StateOfControl(edit)) {
        CHARFORMAT2W format = SelectionFormat(s->control);
        if (!(format.dwMask & CFM_FACE)) return nullptr;
        format.szFaceName[LF_FACESIZE - 1] = 0;
        return Utf8Of(format.szFaceName, wcslen(format.szFaceName));
    }
    const SelectionStyle* style = FindSelectionStyle(edit);
    return style ? style->font.Retained() : nullptr;
}

// A name as TextFont takes it ("Helvetica" is drawn with Arial); the empty
// name changes nothing.
extern "C" void editSelTextFontSetter(ObjectHeader* edit, int32_t, StringValue* name) noexcept {
    if (!edit) RUNCTL_NIL("self");
    if (StringLength(name) <= 0) return;
    SelectionStyle& style = SelectionStyleOf(edit);
    style.font = StringHandle::Borrow(name);
    EditPane* s = StateOfControl(edit);
    if (!s) {
        style.given |= kGivenFont;
        return;
    }
    CHARFORMAT2W format = {};
    format.cbSize = sizeof format;
    format.dwMask = CFM_FACE;
    FaceInto(format, name);
    Quiet quiet(s);
    SetSelectionFormat(s->control, format);
}

// SelTextSize in TextSize's units; 0 when the selection has more than one size.
extern "C" int32_t editSelTextSizeGetter(ObjectHeader* edit, int32_t) noexcept {
    if (!edit) RUNCTL_NIL("self", 0);
    if (EditPane* s = StateOfControl(edit)) {
        CHARFORMAT2W format = SelectionFormat(s->control);
        if (!(format.dwMask & CFM_SIZE)) return 0;
        return MulDiv(format.yHeight, ScreenDpi(), 1440);
    }
    const SelectionStyle* style = FindSelectionStyle(edit);
    return style ? style->size : 0;
}

// Sizes from 1 to 1600; others change nothing.
extern "C" void editSelTextSizeSetter(ObjectHeader* edit, int32_t, int32_t size) noexcept {
    if (!edit) RUNCTL_NIL("self");
    if (size <= 0 || size > kLargestSize) return;
    SelectionStyle& style = SelectionStyleOf(edit);
    style.size = size;
    EditPane* s = StateOfControl(edit);
    if (!s) {
        style.given |= kGivenSize;
        return;
    }
    CHARFORMAT2W format = {};
    format.cbSize = sizeof format;
    format.dwMask = CFM_SIZE;
    format.yHeight = MulDiv(size, 1440, ScreenDpi());
    Quiet quiet(s);
    SetSelectionFormat(s->control, format);
}

// SelTextColor as a colour value; the system's text colour where the
// control draws its automatic colour.
extern "C" uint32_t editSelTextColorGetter(ObjectHeader* edit, int32_t) noexcept {
    if (!edit) RUNCTL_NIL("self", 0u);
    if (EditPane* s = StateOfControl(edit)) {
        CHARFORMAT2W format = SelectionFormat(s->control);
        if (format.dwEffects & CFE_AUTOCOLOR) return ColorValueOf(GetSysColor(COLOR_WINDOWTEXT));
        return ColorValueOf(format.crTextColor);
    }
    const SelectionStyle* style = FindSelectionStyle(edit);
    return style ? style->color : 0u;
}

extern "C" void editSelTextColorSetter(ObjectHeader* edit, int32_t, uint32_t color) noexcept {
    if (!edit) RUNCTL_NIL("self");
    color &= 0xFFFFFF;
    SelectionStyle& style = SelectionStyleOf(edit);
    style.color = color;
    EditPane* s = StateOfControl(edit);
    if (!s) {
        style.given |= kGivenColor;
        return;
    }
    CHARFORMAT2W format = {};
    format.cbSize = sizeof format;
    format.dwMask = CFM_COLOR;
    format.crTextColor = ToColorRef(color);
    Quiet quiet(s);
    SetSelectionFormat(s->control, format);
}

// SelAlignment: the alignment of the selection's (first) paragraph, 1 left,
// 2 centre, 3 right; setting it aligns every paragraph of the selection
// (values other than 2 and 3 align left).
extern "C" int32_t editSelAlignmentGetter(ObjectHeader* edit, int32_t) noexcept {
    if (!edit) RUNCTL_NIL("self", 0);
    if (EditPane* s = StateOfControl(edit)) {
        PARAFORMAT2 format = {};
        format.cbSize = sizeof format;
        SendMessageW(s->control, EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format));
        return format.wAlignment == PFA_CENTER ? 2 : format.wAlignment == PFA_RIGHT ? 3 : 1;
    }
    const SelectionStyle* style = FindSelectionStyle(edit);
    return style ? style->alignment : 0;
}

extern "C" void editSelAlignmentSetter(ObjectHeader* edit, int32_t, int32_t alignment) noexcept {
    if (!edit) RUNCTL_NIL("self");
    SelectionStyle& style = SelectionStyleOf(edit);
    style.alignment = alignment;
    EditPane* s = StateOfControl(edit);
    if (!s) {
        style.given |= kGivenAlignment;
        return;
    }
    Quiet quiet(s);
    ApplySelectionAlignment(s->control, alignment);
}

// The Toggle methods flip the attribute of the whole selection: a selection
// that has it everywhere loses it, any other gets it. Outline, shadow,
// condense and extend flip only their kept values.
namespace {
void ToggleSelection(ObjectHeader* edit, int32_t flag) {
    if (!edit) RUNCTL_NIL("self");
    editSelFlagSetter(edit, flag, !editSelFlagGetter(edit, flag));
}
}  // namespace

extern "C" void editToggleSelectionBold(ObjectHeader* edit) noexcept { ToggleSelection(edit, kSelBold); }
extern "C" void editToggleSelectionUnderline(ObjectHeader* edit) noexcept { ToggleSelection(edit, kSelUnderline); }
extern "C" void editToggleSelectionItalic(ObjectHeader* edit) noexcept { ToggleSelection(edit, kSelItalic); }
extern "C" void editToggleSelectionShadow(ObjectHeader* edit) noexcept { ToggleSelection(edit, kSelShadow); }
extern "C" void editToggleSelectionOutline(ObjectHeader* edit) noexcept { ToggleSelection(edit, kSelOutline); }
extern "C" void editToggleSelectionCondense(ObjectHeader* edit) noexcept { ToggleSelection(edit, kSelCondense); }
extern "C" void editToggleSelectionExtend(ObjectHeader* edit) noexcept { ToggleSelection(edit, kSelExtend); }
