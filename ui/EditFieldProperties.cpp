// EditField's properties of the whole field and of the selection's extent.
#include "ui/EditFieldProperties.h"

#include <cstddef>
#include <string>
#include <vector>

#include "objects/ObjectFields.h"
#include "orvane/exports.h"
#include "strings/string.h"
#include "ui/EditField.h"
#include "ui/EditFieldNative.h"
#include "ui/NativeText.h"
#include "ui/NilArgument.h"

extern "C" StringValue* editTextGetter(ObjectHeader* edit, int32_t) {
    if (!edit) RUNCTL_NIL("self", nullptr);
    if (EditPane* s = StateOfControl(edit)) return NativeText(s->control);
    return StringRetain(AsEditField(edit)->text);
}

extern "C" void editTextSetter(ObjectHeader* edit, int32_t, StringValue* text) {
    if (!edit) RUNCTL_NIL("self");
    EditFieldObject* o = AsEditField(edit);
    RuntimeLockUnlockStrings(text, o->text);
    o->text = text;
    // The control reports the change: TextChange follows, as for typing.
    if (EditPane* s = StateOfControl(edit)) SetNativeText(s->control, text);
}

extern "C" void editSetString(ObjectHeader* edit, StringValue* text) { editTextSetter(edit, 0, text); }

// Flags the native control takes at once (ReadOnly, Password); the others
// are given when the pane is made.
extern "C" void editFlagSetter(ObjectHeader* edit, int32_t field, int32_t value) {
    if (!edit) RUNCTL_NIL("self");
    SetFieldAt<uint8_t>(edit, field, value ? 1 : 0);
    EditPane* s = StateOfControl(edit);
    if (!s) return;
    Quiet quiet(s);
    if (field == int32_t(offsetof(EditFieldObject, readOnly))) SendMessageW(s->control, EM_SETREADONLY, value != 0, 0);
    if (field == int32_t(offsetof(EditFieldObject, password))) ApplyPassword(s, value != 0);
}

// TextColor, BackColor, TextSize, Bold, Italic, Underline.
extern "C" void editAppearanceSetter(ObjectHeader* edit, int32_t field, int32_t value) {
    if (!edit) RUNCTL_NIL("self");
    bool isByte = field >= int32_t(offsetof(EditFieldObject, bold));
    if (isByte)
        SetFieldAt<uint8_t>(edit, field, value ? 1 : 0);
    else
        SetFieldAt<int32_t>(edit, field, value);
    EditPane* s = StateOfControl(edit);
    if (!s) return;
    Quiet quiet(s);
    const EditFieldObject* o = AsEditField(edit);
    if (field == int32_t(offsetof(EditFieldObject, textColor)) || field == int32_t(offsetof(EditFieldObject, backColor)))
        ApplyColors(s, o);
    else
        ApplyFont(s, o);
}

extern "C" void editTextFontSetter(ObjectHeader* edit, int32_t, StringValue* name) {
    if (!edit) RUNCTL_NIL("self");
    EditFieldObject* o = AsEditField(edit);
    RuntimeLockUnlockStrings(name, o->textFont);
    o->textFont = name;
    if (EditPane* s = StateOfControl(edit)) {
        Quiet quiet(s);
        ApplyFont(s, o);
    }
}

extern "C" void editLimitTextSetter(ObjectHeader* edit, int32_t, int32_t limit) {
    if (!edit) RUNCTL_NIL("self");
    AsEditField(edit)->limitText = limit;
    if (EditPane* s = StateOfControl(edit)) ApplyLimit(s, limit);
}

extern "C" void editAlignmentSetter(ObjectHeader* edit, int32_t, int32_t alignment) {
    if (!edit) RUNCTL_NIL("self");
    AsEditField(edit)->alignment = alignment;
    EditPane* s = StateOfControl(edit);
    if (!s) return;
    Quiet quiet(s);
    CHARRANGE kept = Selection(s->control);
    Select(s->control, 0, -1);  // every paragraph
    ApplyAlignment(s, alignment);
    Select(s->control, kept.cpMin, kept.cpMax);
}

// SelStart (0) and SelLength (1), in characters. The rich edit lets its
// selection reach one past the text (its closing paragraph mark); the
// properties count only the text.
extern "C" int32_t editSelectionGetter(ObjectHeader* edit, int32_t selector) {
    if (!edit) RUNCTL_NIL("self", 0);
    EditFieldObject* o = AsEditField(edit);
    if (EditPane* s = StateOfControl(edit)) {
        CHARRANGE r = ClampedSelection(s->control);
        return selector == 0 ? r.cpMin : r.cpMax - r.cpMin;
    }
    return selector == 0 ? o->selStart : o->selLength;
}

// SelStart places the insertion point; SelLength selects from SelStart.
// Both are cut to the text.
extern "C" void editSelectionSetter(ObjectHeader* edit, int32_t selector, int32_t value) {
    if (!edit) RUNCTL_NIL("self");
    EditFieldObject* o = AsEditField(edit);
    if (value < 0) value = 0;
    if (selector == 0) {
        o->selStart = value;
        o->selLength = 0;
    } else {
        o->selLength = value;
    }
    if (EditPane* s = StateOfControl(edit)) {
        int32_t start = selector == 0 ? value : ClampedSelection(s->control).cpMin;
        SelectCounted(s->control, start, selector == 0 ? 0 : value);
        o->selStart = ClampedSelection(s->control).cpMin;
    }
}

namespace {

// The stored text in UTF-16 without its terminating NUL.
std::wstring StoredText(const EditFieldObject* o) {
    std::vector<wchar_t> wide = WideText(o->text);
    return std::wstring(wide.data());
}

// Positions count as the control counts them: a CR LF pair is one character.
size_t CharacterCount(const std::wstring& text, size_t from, size_t to) {
    size_t n = 0;
    for (size_t i = from; i < to; ++i, ++n)
        if (text[i] == L'\r' && i + 1 < to && text[i + 1] == L'\n') ++i;
    return n;
}
size_t OffsetOfCharacter(const std::wstring& text, int32_t position) {
    size_t i = 0;
    for (int32_t n = 0; n < position && i < text.size(); ++n)
        i += text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n' ? 2 : 1;
    return i;
}

// The stored selection cut to the stored text, as offsets into it.
void StoredSelection(const EditFieldObject* o, const std::wstring& text, size_t& start, size_t& end) {
    start = OffsetOfCharacter(text, o->selStart < 0 ? 0 : o->selStart);
    int32_t count = o->selLength < 0 ? 0 : o->selLength;
    end = start + OffsetOfCharacter(text.substr(start), count);
}

}  // namespace

extern "C" StringValue* editSelTextGetter(ObjectHeader* edit, int32_t) noexcept {
    if (!edit) RUNCTL_NIL("self", nullptr);
    EditPane* s = StateOfControl(edit);
    if (!s) {
        // The part of the stored text that the stored selection covers.
        const EditFieldObject* o = AsEditField(edit);
        std::wstring text = StoredText(o);
        size_t start, end;
        StoredSelection(o, text, start, end);
        return Utf8Of(text.data() + start, end - start);
    }
    CHARRANGE r = Selection(s->control);
    if (r.cpMax <= r.cpMin) return nullptr;
    std::vector<wchar_t> text(size_t(r.cpMax - r.cpMin) + 1, 0);
    LRESULT n = SendMessageW(s->control, EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(text.data()));
    if (n <= 0) return nullptr;
    StringHandle wide = StringHandle::Adopt(StringMakeUtf16(reinterpret_cast<const uint16_t*>(text.data()), int32_t(n)));
    return wide.ToUtf8().Release();
}

// Replaces the selection, as typing would: undoable, TextChange follows.
// Without a pane the stored text changes the same way, and the insertion
// point follows the new text.
extern "C" void editSelTextSetter(ObjectHeader* edit, int32_t, StringValue* text) noexcept {
    if (!edit) RUNCTL_NIL("self");
    if (EditPane* s = StateOfControl(edit)) {
        SendMessageW(s->control, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(WideText(text).data()));
        return;
    }
    EditFieldObject* o = AsEditField(edit);
    std::wstring stored = StoredText(o);
    size_t start, end;
    StoredSelection(o, stored, start, end);
    std::wstring inserted(WideText(text).data());
    stored.replace(start, end - start, inserted);
    StringValue* changed = Utf8Of(stored.data(), stored.size());
    StringRelease(o->text);
    o->text = changed;
    o->selStart = int32_t(CharacterCount(stored, 0, start + inserted.size()));
    o->selLength = 0;
}
