/*
 * Keeps a process-wide singly linked list of GDI fonts, each keyed by name, size and style and
 * carrying a reference count. FontCacheAcquire first searches the list for an equal key and adds a
 * reference; otherwise it converts the name to code-page text, maps it through kFaceMappings,
 * creates the font and pushes a new entry at the head. FontCacheRelease drops one reference and,
 * at zero, unlinks the entry and frees its font, its advances and its name. FontCacheAdvances
 * attaches a FontAdvances object to a cached font on first use, and it is deleted together with
 * that font's entry.
 */
#include "graphics/FontCache.h"

#include <cstring>
#include <new>

#include "graphics/FontAdvances.h"

#include "startup/ProcessState.h"
#include "strings/MemoryPool.h"
#include "strings/string.h"

namespace {

// Each given name is compared case-insensitively by FontFaceFor; a name with no row is used as the
// face unchanged.
struct FaceMapping {
    const char* given;
    const char* face;
};
const FaceMapping kFaceMappings[] = {
    {"System", "MS Sans Serif"}, {"Application", "MS Sans Serif"}, {"Geneva", "MS Sans Serif"},
    {"SmallSystem", "MS Sans Serif"}, {"Courier", "Courier New"}, {"Times", "Times New Roman"},
    {"Helvetica", "Arial"}, {"Osaka", "MS UI Gothic"},
};

// One node of the cache list: the key is name, size and style, and refCount counts the
// acquisitions not yet released.
struct FontEntry {
    FontEntry* next;
    StringValue* name;  // one reference
    int32_t size;
    uint32_t style;
    HFONT font;
    int32_t refCount;
    FontAdvances* advances;  // made when a text is first measured
};
FontEntry* gFonts = nullptr;
int32_t gFontCount = 0;

bool SameName(StringValue* a, StringValue* b) {
    return CompareBytesText(reinterpret_cast<const uint8_t*>(StringText(a)), StringLength(a),
                            reinterpret_cast<const uint8_t*>(StringText(b)), StringLength(b)) == 0;
}

// The name as 8-bit text of the system code page, at most LF_FACESIZE - 1 bytes.
void FaceText(StringValue* name, char (&out)[LF_FACESIZE]) {
    // The output stays empty for a null name or a failed conversion.
    out[0] = 0;
    if (!name) return;
    StringHandle wide = StringHandle::Borrow(name);
    // UTF-8 and UTF-16 names are widened first so WideCharToMultiByte can produce code-page bytes;
    // other encodings are copied byte for byte.
    if (name->encoding == kEncodingUTF8 || name->encoding == kEncodingUTF16) wide = wide.ToUtf16();
    if (wide.Encoding() == kEncodingUTF16 && !wide.IsEmpty()) {
        // Length is in bytes, so it is halved to get UTF-16 units; at most LF_FACESIZE - 1 bytes
        // are written so the terminator always fits, and a failed conversion returns 0 and leaves
        // empty text.
        int n = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t*>(wide.Utf16()), wide.Length() / 2,
                                    out, LF_FACESIZE - 1, nullptr, nullptr);
        out[n > 0 ? n : 0] = 0;
    } else {
        lstrcpynA(out, StringText(name), LF_FACESIZE);
    }
}

}  // namespace

const char* FontFaceFor(const char* name) {
    for (const FaceMapping& m : kFaceMappings)
        if (lstrcmpiA(name, m.given) == 0) return m.face;
    return name;
}

BYTE FontCharsetForScript(int script) {
    switch (script) {
        case 13: return SHIFTJIS_CHARSET;  // Japanese, 128
        case 21: return CHINESEBIG5_CHARSET;  // Chinese, 136
        default: return DEFAULT_CHARSET;
    }
}

HFONT FontCacheAcquire(StringValue* name, int32_t size, uint32_t style) {
    // Size 0 means 12; the clamp also merges keys, so sizes 5000 and 4096 share one entry.
    if (size == 0) size = 12;
    if (size > 4096) size = 4096;  // keeps -size and the GDI height finite
    if (size < -4096) size = -4096;
    for (FontEntry* e = gFonts; e; e = e->next) {
        if (e->size == size && e->style == style && SameName(e->name, name)) {
            ++e->refCount;
            return e->font;
        }
    }
    char given[LF_FACESIZE];
    FaceText(name, given);
    // The height is -size, so a positive size asks GDI for a character height and a negative size
    // for a cell height.
    HFONT font = CreateFontA(-size, 0, 0, 0, (style & kStyleBold) ? FW_BOLD : FW_NORMAL, (style & kStyleItalic) != 0,
                             (style & kStyleUnderline) != 0, FALSE, FontCharsetForScript(gSystemScript),
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                             FontFaceFor(given));
    // On failure nothing has been retained or linked, so the caller has nothing to release.
    if (!font) return nullptr;
    auto* e = static_cast<FontEntry*>(PoolAlloc(sizeof(FontEntry), false));
    *e = FontEntry{gFonts, StringRetain(name), size, style, font, 1, nullptr};
    gFonts = e;
    ++gFontCount;
    return font;
}

void FontCacheRelease(HFONT font) {
    if (!font) return;
    // Walking a pointer to the link makes removing the head and removing an inner node the same
    // assignment; a font that is not found is ignored.
    for (FontEntry** link = &gFonts; *link; link = &(*link)->next) {
        FontEntry* e = *link;
        if (e->font != font) continue;
        if (--e->refCount > 0) return;
        *link = e->next;
        DeleteObject(e->font);
        delete e->advances;
        StringRelease(e->name);
        PoolFree(e, sizeof(FontEntry));
        --gFontCount;
        return;
    }
}

int32_t FontCacheCount() { return gFontCount; }

FontAdvances* FontCacheAdvances(HFONT font) {
    for (FontEntry* e = gFonts; e; e = e->next) {
        if (e->font != font) continue;
        // Returns null for fonts outside the cache or when the nothrow allocation fails.
        if (!e->advances) e->advances = new (std::nothrow) FontAdvances();
        return e->advances;
    }
    return nullptr;
}
