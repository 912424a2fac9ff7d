/*
 * Provides thin wrappers over the Win32 path calls. On NT they take the wide form, after
 * converting the path to UTF-16; otherwise they pass the text to the ANSI form. Paths are held as
 * UTF-8 string values, and helpers convert them to and from UTF-16. GetLongPathName is looked up
 * in Kernel32 at run time, and its absence leaves paths unchanged.
 */
#include "files/Win32FileCalls.h"

#include "startup/SystemVersion.h"

namespace {
// Size in characters; a long form that does not fit leaves the path as given.
constexpr DWORD kLongPathBuffer = 1024;

using LongPathW = DWORD(WINAPI*)(LPCWSTR, LPWSTR, DWORD);
using LongPathA = DWORD(WINAPI*)(LPCSTR, LPSTR, DWORD);

FARPROC Kernel32Function(const char* name) {
    // Kernel32 is loaded in every Win32 process, so no library is loaded or freed here.
    HMODULE kernel = GetModuleHandleA("Kernel32.dll");
    return kernel ? GetProcAddress(kernel, name) : nullptr;
}
}  // namespace

StringHandle PathToUtf16(const StringHandle& path) {
    // A UTF-16 text is returned as it is.
    if (path.IsEmpty() || path.Encoding() == kEncodingUTF16) return path;
    if (path.Encoding() == kEncodingUTF8) return path.ToUtf16();
    // Paths are held in UTF-8; a text of another tag is taken as UTF-8 bytes.
    StringHandle utf8 = PathFromBytes(path.Text(), path.Length());
    return utf8.ToUtf16();
}

const wchar_t* WidePointer(const StringHandle& utf16) {
    // The pointer lives only as long as the handle, which is why callers keep the converted handle
    // in a local for the call.
    return reinterpret_cast<const wchar_t*>(utf16.Utf16());
}

StringHandle PathFromUtf16(const wchar_t* units, int32_t count) {
    // count is in UTF-16 units, not bytes.
    StringHandle wide = StringHandle::Adopt(StringMakeUtf16(reinterpret_cast<const uint16_t*>(units), count));
    return wide.ToUtf8();
}

StringHandle PathFromBytes(const char* bytes, int32_t count) {
    StringHandle out = StringHandle::Adopt(StringMake(bytes, count));
    // The bytes are tagged UTF-8 without being checked.
    out.SetEncoding(kEncodingUTF8);
    return out;
}

DWORD PathAttributes(const StringHandle& path, DWORD* error) {
    DWORD attributes;
    if (IsWindowsNT()) {
        StringHandle wide = PathToUtf16(path);
        attributes = GetFileAttributesW(WidePointer(wide));
    } else {
        attributes = GetFileAttributesA(path.Text());
    }
    // GetLastError is read right after the call, before anything can change it; success reports 0.
    if (error) *error = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : 0;
    return attributes;
}

// Whether a folder or file name in the path (UTF-8) is longer than any file
// system keeps: 255 UTF-16 units are at most 765 bytes. No such file can
// exist, and the system's long-name search overruns its stack on a name of
// a few thousand characters (seen under Wine 8).
bool HasOverlongName(const char* p, int32_t bytes) {
    // name counts the bytes since the last separator: 766 bytes with no "\" or "/" returns true.
    int32_t name = 0;
    for (int32_t i = 0; i < bytes; ++i) {
        name = p[i] == '\\' || p[i] == '/' ? 0 : name + 1;
        if (name > 255 * 3) return true;
    }
    return false;
}

StringHandle LongPathForm(const StringHandle& path) {
    // Such paths skip the lookup and are returned unchanged.
    if (HasOverlongName(path.Text(), path.Length())) return path;
    if (IsWindowsNT()) {
        auto longPath = reinterpret_cast<LongPathW>((void*)Kernel32Function("GetLongPathNameW"));
        if (!longPath) return path;
        StringHandle wide = PathToUtf16(path);
        wchar_t buffer[kLongPathBuffer];
        DWORD n = longPath(WidePointer(wide), buffer, kLongPathBuffer);
        // 0 means failure, and a result of kLongPathBuffer or more is the size needed; both keep
        // the path.
        if (n == 0 || n >= kLongPathBuffer) return path;
        return PathFromUtf16(buffer, int32_t(n));
    }
    auto longPath = reinterpret_cast<LongPathA>((void*)Kernel32Function("GetLongPathNameA"));
    if (!longPath) return path;
    char buffer[kLongPathBuffer];
    DWORD n = longPath(path.Text(), buffer, kLongPathBuffer);
    if (n == 0 || n >= kLongPathBuffer) return path;
    return PathFromBytes(buffer, int32_t(n));
}

bool PathFindsSomething(const StringHandle& pattern) {
    if (IsWindowsNT()) {
        StringHandle wide = PathToUtf16(pattern);
        WIN32_FIND_DATAW found;
        FindHandle find(FindFirstFileW(WidePointer(wide), &found));
        // True only when the first match is found; the search handle is held by FindHandle and not
        // used further.
        return find.IsValid();
    }
    WIN32_FIND_DATAA found;
    FindHandle find(FindFirstFileA(pattern.Text(), &found));
    return find.IsValid();
}

HANDLE OpenPathForReading(const StringHandle& path, DWORD* error) {
    HANDLE h;
    if (IsWindowsNT()) {
        StringHandle wide = PathToUtf16(path);
        // Sharing read and write lets a file that another process has open for writing still be
        // read. OPEN_EXISTING makes a missing file fail instead of creating it.
        h = CreateFileW(WidePointer(wide), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    } else {
        h = CreateFileA(path.Text(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (error) *error = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    return h;
}

StringHandle ApplicationFolder() {
    StringHandle path;
    if (IsWindowsNT()) {
        wchar_t buffer[MAX_PATH * 4];
        DWORD n = GetModuleFileNameW(nullptr, buffer, DWORD(sizeof buffer / sizeof buffer[0]));
        // A result of the whole buffer means the name was cut, so nil is returned.
        if (n == 0 || n >= sizeof buffer / sizeof buffer[0]) return path;
        path = PathFromUtf16(buffer, int32_t(n));
    } else {
        char buffer[MAX_PATH * 4];
        DWORD n = GetModuleFileNameA(nullptr, buffer, DWORD(sizeof buffer));
        if (n == 0 || n >= sizeof buffer) return path;
        path = PathFromBytes(buffer, int32_t(n));
    }
    const char* p = path.Text();
    int32_t slash = path.Length() - 1;
    while (slash >= 0 && p[slash] != '\\') --slash;
    // Cuts at the last backslash: "C:\app\x.exe" gives "C:\app". A name with no backslash, or only
    // one at index 0, gives nil.
    return slash > 0 ? path.Left(slash) : StringHandle();
}
