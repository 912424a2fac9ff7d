// EditField's styled text. The routines are noexcept: a failed allocation
// ends the process there instead of unwinding into the compiled code that
// called them.
#include "ui/EditFieldStyledText.h"

#include <climits>
#include <string>
#include <vector>

#include "objects/ObjectHandle.h"
#include "orvane/exports.h"
#include "ui/EditFieldNative.h"
#include "ui/NilArgument.h"

namespace {

// Style data (SetTextAndStyle, TextStyleData) is a list of runs separated by
// ";" or line breaks. A run is "start,length" followed by an optional third
// field of attributes: the letters b (bold), i (italic), u (underline) in any
// order and case, and a colour "#RRGGBB". Start and length count characters
// of the text, start from 0. Example: "0,5,b;6,5,iu#FF0000". Text not
// covered by a run is plain in the field's TextColor; nil or empty style data
// leaves the whole text plain. A run that cannot be read is skipped, and runs
// are cut to the text: style data never changes the text.
struct StyleRun {
    int32_t start = 0, length = 0;
    DWORD effects = 0;
    bool hasColor = false;
    uint32_t color = 0;
};

bool ReadCount(const char*& p, const char* end, int32_t& out) {
    while (p < end && *p == ' ') ++p;
    if (p == end || *p < '0' || *p > '9') return false;
    int64_t value = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > INT32_MAX) value = INT32_MAX;  // held there, whatever digits follow
    }
    while (p < end && *p == ' ') ++p;
    out = int32_t(value);
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ReadRun(const char* p, const char* end, StyleRun& run) {
    if (!ReadCount(p, end, run.start) || p == end || *p++ != ',' || !ReadCount(p, end, run.length)) return false;
    if (p == end) return true;
    if (*p++ != ',') return false;
    while (p < end) {
        char c = *p++;
        if (c == 'b' || c == 'B') run.effects |= CFE_BOLD;
        else if (c == 'i' || c == 'I') run.effects |= CFE_ITALIC;
        else if (c == 'u' || c == 'U') run.effects |= CFE_UNDERLINE;
        else if (c == ' ') continue;
        else if (c == '#') {
            if (end - p < 6) return false;
            uint32_t color = 0;
            for (int k = 0; k < 6; ++k) {
                int d = HexDigit(p[k]);
                if (d < 0) return false;
                color = color * 16 + uint32_t(d);
            }
            p += 6;
            run.hasColor = true;
            run.color = color;
        } else {
            return false;
        }
    }
    return true;
}

std::vector<StyleRun> ReadStyleRuns(StringValue* style) {
    std::vector<StyleRun> runs;
    std::string text = Utf8Text(style);  // whatever its encoding
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const char* stop = p;
        while (stop < end && *stop != ';' && *stop != '\r' && *stop != '\n') ++stop;
        StyleRun run;
        if (stop > p && ReadRun(p, stop, run) && run.length > 0) runs.push_back(run);
        p = stop < end ? stop + 1 : stop;
    }
    return runs;
}

}  // namespace

void ApplyStyleData(HWND control, const EditFieldObject* o, StringValue* style) {
    CHARRANGE kept = Selection(control);
    int32_t length = NativeLength(control);
    CHARFORMAT2W format = {};
    format.cbSize = sizeof format;
    format.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_COLOR;
    format.crTextColor = ToColorRef(o->textColor);
    SendMessageW(control, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
    for (const StyleRun& run : ReadStyleRuns(style)) {
        if (run.start >= length) continue;  // an empty selection would style the next typing
        int32_t stop = run.length > length - run.start ? length : run.start + run.length;
        Select(control, run.start, stop);
        format.dwEffects = run.effects;
        format.crTextColor = ToColorRef(run.hasColor ? run.color : o->textColor);
        SetSelectionFormat(control, format);
    }
    Select(control, kept.cpMin, kept.cpMax);
}

// ---- Properties and methods ---------------------------------------------------------------------

// TextStyleData keeps the string as given and styles the field's text with
// it (the format is described at ReadStyleRuns).
extern "C" void editTextStyleDataSetter(ObjectHeader* edit, int32_t, StringValue* style) noexcept {
    if (!edit) RUNCTL_NIL("self");
    EditFieldObject* o = AsEditField(edit);
    RuntimeLockUnlockStrings(style, o->textStyleData);
    o->textStyleData = style;
    if (EditPane* s = StateOfControl(edit)) {
        Quiet quiet(s);
        ApplyStyleData(s->control, o, style);
    }
}

// The text as the Text property sets it (TextChange follows), then its
// style. Neither can be undone: the field starts afresh.
extern "C" void editSetTextAndStyle(ObjectHeader* edit, StringValue* text, StringValue* style) noexcept {
    if (!edit) RUNCTL_NIL("self");
    ObjectHandle held = ObjectHandle::Borrow(edit);  // a TextChange handler may close the window
    editTextSetter(edit, 0, text);
    editTextStyleDataSetter(edit, 0, style);
    if (EditPane* s = StateOfControl(edit)) SendMessageW(s->control, EM_EMPTYUNDOBUFFER, 0, 0);
}

// There is no printing of styled text: nil.
extern "C" ObjectHeader* editStyledTextPrinter(ObjectHeader* edit, ObjectHeader*, int32_t) noexcept {
    if (!edit) RUNCTL_NIL("self", nullptr);
    return nullptr;
}
