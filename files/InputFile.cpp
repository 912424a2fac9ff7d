// A whole file's bytes at once for module code that reads files by their
// full paths (a route and the files it includes): no folder item is made,
// so the path is taken as given, without the long-name form and the
// shortcut resolution a folder item costs (a millisecond and more a file
// under Wine, which a route of a hundred files would pay on every reading).
// The bytes are read straight into one string value of the file's size.
#include <cstring>

#include "files/FileStream.h"
#include "orvane/encoding.h"
#include "orvane/exports.h"

namespace {

constexpr int64_t kLongestFile = 0x7FFFFFF0;

}  // namespace

extern "C" int32_t __cdecl RuntimeReadFileBytes(StringValue* path, StringValue** bytes) {
    if (bytes) *bytes = nullptr;
    if (!path || !bytes) return 0;
    StringHandle p = StringHandle::Borrow(path).ToUtf8();
    if (p.IsEmpty() || p.Length() != int32_t(std::strlen(p.Text()))) return 0;  // no NUL inside a path
    DWORD error = 0;
    FileStream* file = FileStream::OpenForReading(p, &error);
    if (!file) return 0;
    const int64_t size = file->Length();
    StringHandle all = size > 0 && size <= kLongestFile ? StringHandle::Adopt(StringMake(nullptr, int32_t(size))) : StringHandle();
    bool read = size == 0 || all.Get();
    // A file that changes while it is read gives what it held up to its
    // size when opened, or less.
    int32_t got = 0;
    while (read && got < size) {
        int32_t n = 0;
        if (!file->Read(all.Get()->text + 1 + got, int32_t(size) - got, &n)) read = false;
        if (n <= 0) break;
        got += n;
    }
    delete file;
    if (!read) return 0;
    // Shorter than it was when opened: the bytes read, in a value of their own.
    if (got > 0 && got < size) all = StringHandle::Adopt(StringMake(all.Get()->text + 1, got));
    if (got > 0 && !all.Get()) return 0;
    *bytes = got > 0 ? all.Release() : nullptr;
    return 1;
}
