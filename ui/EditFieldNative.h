// The rich edit control of an edit field's pane, as the EditField units share
// it: the pane's native state, the values given to the control, its text
// length, selection and character formats read back, and the text
// conversions the properties use.
#pragma once

#include <windows.h>

#include <richedit.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "graphics/FontCache.h"
#include "orvane/abi.h"
#include "ui/EditField.h"
#include "ui/NativePane.h"

// A font of the process-wide cache, given back when the pane goes.
class CachedFont {
public:
    CachedFont() = default;
    ~CachedFont() { Reset(nullptr); }
    CachedFont(const CachedFont&) = delete;
    CachedFont& operator=(const CachedFont&) = delete;
    void Reset(HFONT font) {
        if (font_) FontCacheRelease(font_);
        font_ = font;
    }
    HFONT Get() const { return font_; }

private:
    HFONT font_ = nullptr;
};

// The native side of one edit field pane.
struct EditPane : NativePane {
    CachedFont font;
    bool quiet = false;         // values being given: the control's change notices raise nothing
    bool inTextChange = false;  // a TextChange handler runs
    bool inSelChange = false;   // a SelChange handler runs
    uint32_t changes = 0;       // change notices seen (raised or not)
    uint32_t selectionChanges = 0;
};

// The pane's state; nil for a pane without one.
EditPane* StateOf(Pane* pane);
// The state of the edit field's pane while it has its rich edit; nil otherwise.
EditPane* StateOfControl(ObjectHeader* edit);

COLORREF ToColorRef(uint32_t color);

// The setters' work is not the user's: no TextChange or SelChange from it.
class Quiet {
public:
    explicit Quiet(EditPane* s) : s_(s), was_(s->quiet) { s_->quiet = true; }
    ~Quiet() { s_->quiet = was_; }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    EditPane* s_;
    bool was_;
};

void ApplyAlignment(EditPane* s, int32_t alignment);
void ApplyColors(EditPane* s, const EditFieldObject* o);
void ApplyFont(EditPane* s, const EditFieldObject* o);
void ApplyLimit(EditPane* s, int32_t limit);
void ApplyPassword(EditPane* s, bool password);

CHARRANGE Selection(HWND control);
void Select(HWND control, int32_t start, int32_t end);
// Characters of the text (a line break counts one).
int32_t NativeLength(HWND control);
// The selection cut to the text: the rich edit lets it reach one past the
// text (its closing paragraph mark).
CHARRANGE ClampedSelection(HWND control);
// Selects count characters from start, both cut to the text.
void SelectCounted(HWND control, int32_t start, int32_t count);
bool NativeReadOnly(HWND control);

CHARFORMAT2W SelectionFormat(HWND control);
void SetSelectionFormat(HWND control, const CHARFORMAT2W& format);

// The bytes of a string value in UTF-8 (ASCII is read as the UTF-8 it is a part of).
std::string Utf8Text(StringValue* text);
// A new UTF-8 string value of the UTF-16 units; nil for none.
StringValue* Utf8Of(const wchar_t* units, size_t count);
