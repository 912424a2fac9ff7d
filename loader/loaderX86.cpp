// Loading the application module. The image is untrusted: every count, site
// and offset read from it is checked against the block it points into before
// anything is read or written there.
#include "loader/loaderX86.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "loader/ExecutableLayout.h"
#include "loader/ExportTable.h"
#include "loader/ResourceManager.h"
#include "orvane/image.h"
#include "startup/AssertionReport.h"
#include "startup/ProcessState.h"
#include "startup/ShutdownList.h"
#include "startup/SystemVersion.h"
#include "startup/Win32Owners.h"
#include "strings/MemoryPool.h"
#include "ui/MessageDialog.h"

namespace {

// Resource id that FindLocator looks up under the resource type "PICKLE".
constexpr WORD kLocatorId = 101;
// A length byte allows at most 255 characters, so this holds the longest name plus the NUL that
// Name writes.
constexpr uint32_t kNameBufferSize = 256;

// Set by RunModuleBlocks just before linking and read back through CodeBase and DataBase;
// ResetLoaderState clears them.
uint8_t* gCodeBase = nullptr;
uint8_t* gDataBase = nullptr;
// Written directly by FindLocator through ParseLocator as the locator's second word; it is 0 when
// the locator is shorter than eight bytes.
uint32_t gMediaAreaOffset = 0;

struct LoadedLibrary {
    StringHandle name;
    HMODULE handle;
    LoadedLibrary* next;
};
LoadedLibrary* gLibraries = nullptr;  // newest first

// The development-mode files, in the order ReadDevelopmentBlocks pairs them with its targets; each
// name fits its 12-byte row with its NUL.
const char kDevelopmentFiles[5][12] = {"import.dat", "code.dat", "data.dat", "rsrc.dat",
                                       "options.dat"};

// ---- Messages -------------------------------------------------------------------

StringHandle Text(const char* a, const char* b = nullptr, const char* c = nullptr,
                  const char* d = nullptr, const char* e = nullptr) {
    // Joins the parts in order and skips null ones, so callers pass only as many parts as they
    // need.
    StringHandle s(a);
    for (const char* part : {b, c, d, e})
        if (part) s.AppendC(part);
    return s;
}

StringHandle TextWithNumber(const char* before, uint32_t value, const char* after) {
    char number[16];
    // %u of a 32-bit value gives at most ten digits, which fits the 16-byte buffer with its NUL.
    std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(value));
    return Text(before, number, after);
}

StringHandle CutOffRecordMessage(uint32_t offset) {
    return TextWithNumber(
        "The application could not be loaded because its link records are damaged: "
        "the record at import offset ",
        offset, " is cut off.");
}

StringHandle SiteOutsideCodeMessage(uint32_t site) {
    return TextWithNumber(
        "The application could not be loaded because its link records are damaged: "
        "code offset ",
        site, " lies outside the code block.");
}

StringHandle ChainLoopsMessage(uint32_t first) {
    return TextWithNumber(
        "The application could not be loaded because its link records are damaged: "
        "the chain of sites starting at code offset ",
        first, " does not end.");
}

StringHandle LiteralOutsideDataMessage(uint32_t offset) {
    return TextWithNumber(
        "The application could not be loaded because its link records are damaged: "
        "the string literal at data offset ",
        offset, " lies outside the data block.");
}

StringHandle OperandOutsideBlockMessage(uint8_t type, uint32_t operand, uint32_t site) {
    const char* block = type == kImportData ? "data" : "code";
    char text[224];
    std::snprintf(text, sizeof text,
                  "The application could not be loaded because its link records are damaged: "
                  "the %s offset %u at code offset %u lies outside the %s block.",
                  block, static_cast<unsigned>(operand), static_cast<unsigned>(site), block);
    return StringHandle(text);
}

StringHandle NotExportedMessage(const char* name) {
    return Text("The application could not be loaded because the runtime does not export the "
                "function ",
                name, ".");
}

StringHandle DamagedImageMessage() {
    return StringHandle(
        "The application could not be loaded because its module image is incomplete or "
        "damaged.");
}

StringHandle UnreadableFileMessage(const char* name) {
    return Text("The application could not be loaded because the file ", name,
                " could not be read.");
}

StringHandle NoMemoryMessage() {
    return StringHandle(
        "The application could not be loaded because there is not enough memory.");
}

StringHandle NoCodeMessage() {
    return StringHandle("The application could not be loaded because it contains no code.");
}

// ---- Little-endian access ----------------------------------------------------------

uint32_t Get32(const uint8_t* p) {
    // Assembled byte by byte, so a site at any alignment can be read, and the value is
    // little-endian whatever the host order.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Put32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Keeps the low 32 bits of a pointer; the patched fields are 32 bits wide, so this is the full
// address only in a 32-bit process.
uint32_t Address(const void* p) { return uint32_t(reinterpret_cast<uintptr_t>(p)); }

// Sequential reads that refuse to run past the end of the block.
class BlockReader {
public:
    // pos_ starts at 0, and each read advances it only after checking Remaining, so it never
    // passes length_ and Remaining never wraps.
    BlockReader(const uint8_t* block, uint32_t length) : block_(block), length_(length) {}

    uint32_t Position() const { return pos_; }
    bool AtEnd() const { return pos_ >= length_; }
    uint32_t Remaining() const { return length_ - pos_; }

    bool U8(uint8_t& v) {
        if (Remaining() < 1) return false;
        v = block_[pos_++];
        return true;
    }
    bool U16(uint16_t& v) {
        if (Remaining() < 2) return false;
        v = uint16_t(block_[pos_] | block_[pos_ + 1] << 8);
        pos_ += 2;
        return true;
    }
    bool U32(uint32_t& v) {
        if (Remaining() < 4) return false;
        v = Get32(block_ + pos_);
        pos_ += 4;
        return true;
    }
    bool Bytes(uint32_t n, const uint8_t*& p) {
        if (Remaining() < n) return false;
        p = block_ + pos_;
        pos_ += n;
        return true;
    }
    // One length byte, that many characters and a NUL, which is skipped.
    bool Name(char (&buffer)[kNameBufferSize]) {
        uint8_t n;
        const uint8_t* p;
        // n is at most 255, so n characters and the NUL written at buffer[n] fit. The stored
        // terminator byte is consumed but not copied. Example: bytes 03 'a' 'b' 'c' 00 give "abc"
        // and advance five bytes.
        if (!U8(n) || !Bytes(uint32_t(n) + 1, p)) return false;
        std::memcpy(buffer, p, n);
        buffer[n] = 0;
        return true;
    }

private:
    const uint8_t* block_;
    uint32_t length_;
    uint32_t pos_ = 0;
};

// ---- Linking -------------------------------------------------------------------------

bool SiteInside(const ModuleImage& image, uint32_t site) {
    // Written as a subtraction so that site + 4 cannot wrap. With codeSize 10, site 6 passes and
    // site 7 fails, because only three bytes remain.
    return site <= image.codeSize && image.codeSize - site >= 4;
}

// Walks a whole chain before anything is patched, so a chain that leaves the
// code block or never ends patches nothing. A chain of non-overlapping sites
// holds at most codeSize / 4 of them.
bool CollectChain(const ModuleImage& image, uint32_t first, std::vector<uint32_t>& sites,
                  StringHandle& error) {
    // Cleared first because the same vector is reused for every record.
    sites.clear();
    // One more than any valid chain can hold, so reaching it proves a repeat. Example: codeSize 8
    // gives limit 3; a chain at 4 whose link is 4 collects 4, 4, 4 and then fails.
    const uint32_t limit = image.codeSize / 4 + 1;
    // Each site's four bytes hold the offset of the next site, and offset 0 ends the chain. A
    // chain whose first site is 0 is therefore empty and patches nothing, and offset 0 can never
    // be a site.
    for (uint32_t s = first; s != 0; s = Get32(image.code + s)) {
        if (!SiteInside(image, s)) {
            error = SiteOutsideCodeMessage(s);
            return false;
        }
        if (sites.size() == limit) {
            error = ChainLoopsMessage(first);
            return false;
        }
        sites.push_back(s);
    }
    return true;
}

// The single site of a type-2, 3 or 5 record, which must lie in the code block.
bool ReadSite(BlockReader& in, const ModuleImage& image, uint32_t recordStart, uint32_t& site,
              StringHandle& error) {
    if (!in.U32(site)) {
        error = CutOffRecordMessage(recordStart);
        return false;
    }
    if (!SiteInside(image, site)) {
        error = SiteOutsideCodeMessage(site);
        return false;
    }
    return true;
}

void PatchDisplacements(const ModuleImage& image, const std::vector<uint32_t>& sites,
                        const void* entry) {
    // x86 rel32: the displacement counts from the end of the four-byte field. Example: a field at
    // 0x00401000 and an entry at 0x00402000 get 0x00402000 - 0x00401004 = 0x00000FFC.
    for (uint32_t s : sites) Put32(image.code + s, Address(entry) - (Address(image.code + s) + 4));
}

void PatchAbsolute(const ModuleImage& image, const std::vector<uint32_t>& sites,
                   const void* entry) {
    // Stores the entry's full 32-bit address; type-1 chains whose mode is not kImportModeCall use
    // this.
    for (uint32_t s : sites) Put32(image.code + s, Address(entry));
}

LoadedLibrary* FindLoadedLibrary(const char* name) {
    // The length is passed alongside the text because CompareBytesText takes explicit lengths.
    const int32_t n = int32_t(std::strlen(name));
    for (LoadedLibrary* l = gLibraries; l; l = l->next)
        if (CompareBytesText(reinterpret_cast<const uint8_t*>(l->name.Text()), l->name.Length(),
                             reinterpret_cast<const uint8_t*>(name), n) == 0)
            return l;
    return nullptr;
}

// The library of a type-4 record, loaded once whatever the letter case of its name.
HMODULE LibraryFor(const char* name) {
    if (LoadedLibrary* known = FindLoadedLibrary(name)) return known->handle;
    // An empty name never gets a list entry, so it returns null here and the caller reports the
    // library as not found.
    if (!name[0]) return nullptr;
    HMODULE handle = LoadLibraryA(name);
    if (!handle) return nullptr;
    // If the node cannot be allocated, the handle is still returned but not remembered, so a later
    // record naming the same library calls LoadLibraryA again.
    LoadedLibrary* entry = new (std::nothrow) LoadedLibrary{StringHandle(name), handle, gLibraries};
    if (entry) gLibraries = entry;
    return handle;
}

}  // namespace

uint8_t* CodeBase() { return gCodeBase; }
uint8_t* DataBase() { return gDataBase; }
uint32_t MediaAreaOffset() { return gMediaAreaOffset; }

// Counts the list nodes, one per library that LibraryFor has recorded since the last
// ResetLoaderState.
int32_t LoadedLibraryCount() {
    int32_t n = 0;
    for (LoadedLibrary* l = gLibraries; l; l = l->next) ++n;
    return n;
}

// Frees the list nodes and zeroes the bases and the media offset; the module blocks themselves are
// not freed here.
void ResetLoaderState() {
    while (gLibraries) {
        LoadedLibrary* next = gLibraries->next;
        delete gLibraries;  // the library itself stays loaded
        gLibraries = next;
    }
    gCodeBase = nullptr;
    gDataBase = nullptr;
    gMediaAreaOffset = 0;
}

// Reads the import block as a sequence of records, each starting with a type byte, and applies
// them in order. The first damaged or unresolved record stops linking with error set. Records
// before it stay applied, so the code must not run after a false return.
bool LinkImports(const ModuleImage& image, const uint8_t* block, uint32_t length,
                 StringHandle& error) {
    BlockReader in(block, length);
    std::vector<uint32_t> sites;
    char name[kNameBufferSize];
    char library[kNameBufferSize];
    while (!in.AtEnd()) {
        const uint32_t start = in.Position();
        uint8_t type;
        // Cannot fail: AtEnd was false, so at least one byte remains.
        in.U8(type);
        switch (type) {
            case kImportEntryPoint: {
                uint8_t mode;
                uint32_t first;
                // Layout: a mode byte, the offset of the chain's first site, then the name.
                if (!in.U8(mode) || !in.U32(first) || !in.Name(name)) {
                    error = CutOffRecordMessage(start);
                    return false;
                }
                // The chain is walked before the name is looked up, so a damaged chain is reported
                // even when the name is exported.
                if (!CollectChain(image, first, sites, error)) return false;
                void* entry = ExportFindForLink(name);
                if (!entry) {
                    // Cancel ends the process here; after OK the module must not
                    // run, since its calls through this chain would jump into
                    // the chain's links.
                    StringHandle message = Text("Function '", name, "' was not exported");
                    RUNTIME_FIXED_REPORT_WITH(kReportNotExported, message.Text());
                    error = NotExportedMessage(name);
                    return false;
                }
                // kImportModeCall sites get relative displacements; any other mode byte stores the
                // absolute address.
                if (mode == kImportModeCall)
                    PatchDisplacements(image, sites, entry);
                else
                    PatchAbsolute(image, sites, entry);
                break;
            }
            case kImportData:
            case kImportCode: {
                uint32_t site;
                if (!ReadSite(in, image, start, site, error)) return false;
                // kImportData relocates against the data block and kImportCode against the code
                // block; the site itself always lies in code.
                const uint8_t* base = type == kImportData ? image.data : image.code;
                const uint32_t size = type == kImportData ? image.dataSize : image.codeSize;
                uint8_t* p = image.code + site;
                // The offset may point just past the end of its block: compiled
                // code may hold an end pointer.
                const uint32_t operand = Get32(p);
                // Example: with a block size of 0x100, operand 0x100 is accepted as an end pointer
                // and 0x101 is refused.
                if (operand > size) {
                    error = OperandOutsideBlockMessage(type, operand, site);
                    return false;
                }
                // Turns the block-relative offset into an absolute address: offset 0x10 in a block
                // at 0x00500000 becomes 0x00500010.
                Put32(p, operand + Address(base));
                break;
            }
            case kImportLibrary: {
                uint32_t first;
                // Layout: the offset of the chain's first site, the routine name, then the library
                // name.
                if (!in.U32(first) || !in.Name(name) || !in.Name(library)) {
                    error = CutOffRecordMessage(start);
                    return false;
                }
                if (!CollectChain(image, first, sites, error)) return false;
                HMODULE handle = LibraryFor(library);
                if (!handle) {
                    error = Text("The application could not be loaded because a necessary shared "
                                 "library ",
                                 library, " could not be found.");
                    return false;
                }
                FARPROC routine = GetProcAddress(handle, name);
                if (!routine) {
                    error = Text("The application could not be loaded because the routine ", name,
                                 " could not be found in the shared library ", library, ".");
                    return false;
                }
                // Type-4 chains are always patched as relative calls; only type-1 records let a
                // mode byte choose.
                PatchDisplacements(image, sites, reinterpret_cast<const void*>(routine));
                break;
            }
            case kImportLiteral: {
                uint32_t site;
                if (!ReadSite(in, image, start, site, error)) return false;
                uint8_t* p = image.code + site;
                const uint32_t v = Get32(p);
                // The record and its length byte; the text pointer points at the latter.
                if (v > image.dataSize || image.dataSize - v < kLiteralHeaderSize) {
                    error = LiteralOutsideDataMessage(v);
                    return false;
                }
                uint8_t* literal = image.data + v;
                Put32(p, Address(literal));
                // Filled only while zero, so a literal that several sites share is set once and
                // keeps its first value.
                if (Get32(literal + kLiteralTextAt) == 0)
                    Put32(literal + kLiteralTextAt, Address(literal + kLiteralLengthByteAt));
                break;
            }
            default:
                break;  // an unknown type byte is skipped alone
        }
    }
    return true;
}

// Reads option records until the block ends or one is cut off; a cut-off record stops parsing
// silently and keeps the options read before it. A kind-0 record holds a byte count, then that
// many title bytes and a 32-bit encoding.
void ParseOptions(const uint8_t* block, uint32_t length) {
    BlockReader in(block, length);
    while (!in.AtEnd()) {
        uint8_t kind;
        in.U8(kind);
        if (kind != 0) {
            // Any other kind is reported, and only its kind byte is skipped, so parsing resumes at
            // the next byte.
            RUNTIME_FIXED_REPORT(kReportOptionKind);
            continue;
        }
        uint32_t n;
        if (!in.U32(n)) return;
        // A zero count turns on MDI mode with no title and has no encoding field after it.
        if (n == 0) {
            gMDIMode = true;
            continue;
        }
        const uint8_t* text;
        uint32_t encoding;
        if (!in.Bytes(n, text) || !in.U32(encoding)) return;
        gMDIMode = true;
        StringValue* title = StringMake(text, int32_t(n));
        if (title) title->encoding = encoding;
        // The new title replaces the old one, whose reference is released; a failed StringMake
        // leaves the frame title null.
        StringRelease(gFrameTitle);
        gFrameTitle = title;
    }
}

// Each record is a 32-bit type, a 16-bit id, an unused 32-bit word, a 32-bit size and that many
// data bytes. A cut-off record ends parsing and keeps the records registered before it. Data
// pointers point into the block, so the block must stay allocated while the manager's entries are
// used.
void ParseResources(const uint8_t* block, uint32_t length, uint32_t fileOffset) {
    BlockReader in(block, length);
    while (!in.AtEnd()) {
        uint32_t type, ignored, size;
        uint16_t id;
        const uint8_t* data;
        if (!in.U32(type) || !in.U16(id) || !in.U32(ignored) || !in.U32(size)) return;
        // The position after the header is where this record's data starts in the block. Example:
        // a block at file offset 5000 whose data starts at position 14 gives 5014; with fileOffset
        // 0 the result stays 0.
        const uint32_t dataOffset = fileOffset ? fileOffset + in.Position() : 0;
        if (!in.Bytes(size, data)) return;
        WindowsResourceManager::Instance().Register(type, id, data, size, dataOffset);
    }
}

// ---- Reading the blocks -------------------------------------------------------------

namespace {

// What a block holds decides where it lives. Code runs, so it needs executable
// pages. The data block is laid out by the builder with each section at its
// own alignment (up to a page) from the block's start, and compiled code
// relies on it: an SSE operand in .rdata must sit on 16 bytes, or the
// instruction faults. The heap gives only 8, so data gets whole pages too.
enum class BlockKind { kCode, kData, kBytes };

uint8_t* NewBlockBuffer(BlockKind kind, uint32_t size) {
    // A zero size asks for one byte, so a null return always means the allocation failed.
    if (kind == BlockKind::kBytes)
        return static_cast<uint8_t*>(HeapAlloc(GetProcessHeap(), 0, size ? size : 1));
    // Code and data come from VirtualAlloc and the rest from the process heap; FreeModuleBlocks
    // relies on this split to release each block with the matching call.
    const DWORD protect = kind == BlockKind::kCode ? PAGE_EXECUTE_READWRITE : PAGE_READWRITE;
    return static_cast<uint8_t*>(VirtualAlloc(nullptr, size ? size : 1, MEM_COMMIT | MEM_RESERVE, protect));
}

// Reads exactly size bytes.
bool ReadExactly(HANDLE file, uint8_t* buffer, uint32_t size) {
    while (size > 0) {
        DWORD got = 0;
        // A read of zero bytes means the file ended early; without this check the loop would never
        // end.
        if (!ReadFile(file, buffer, size, &got, nullptr) || got == 0) return false;
        buffer += got;
        size -= got;
    }
    return true;
}

bool FileSize(HANDLE file, uint64_t& size) {
    LARGE_INTEGER n;
    // A negative size is refused, so the conversion to unsigned cannot yield a huge value.
    if (!GetFileSizeEx(file, &n) || n.QuadPart < 0) return false;
    size = uint64_t(n.QuadPart);
    return true;
}

// The image as the file holds it; the position is tracked here so that no
// count can ask for more than what is left.
class ImageFile {
public:
    ImageFile(HANDLE file, uint64_t position, uint64_t size)
        : file_(file), position_(position), size_(size) {}

    uint64_t Position() const { return position_; }

    // Reads a four-byte count and accepts it only if that many bytes remain after it. Example:
    // size 100 at position 90 reads the count from 90 to 94, so n may be at most 6.
    bool Count(uint32_t& n) {
        uint8_t bytes[4];
        if (size_ - position_ < 4 || !ReadExactly(file_, bytes, 4)) return false;
        position_ += 4;
        n = Get32(bytes);
        return n <= size_ - position_;
    }
    bool Block(uint8_t* buffer, uint32_t n) {
        // Called only with a count that Count has accepted, so it never asks for more than the
        // recorded file size leaves.
        if (!ReadExactly(file_, buffer, n)) return false;
        position_ += n;
        return true;
    }

private:
    HANDLE file_;
    uint64_t position_;
    uint64_t size_;
};

HANDLE OpenOwnExecutable() {
    // Without NT only the ANSI path in a MAX_PATH buffer is tried, and a path that fills the
    // buffer is refused.
    if (!IsWindowsNT()) {
        char path[MAX_PATH];
        DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
        if (n == 0 || n >= MAX_PATH) return INVALID_HANDLE_VALUE;
        return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n == 0) return INVALID_HANDLE_VALUE;
        // A result equal to the buffer size means the path was cut. The buffer then doubles from
        // MAX_PATH until it reaches at least 32768 characters; a path longer than that is refused.
        if (n < path.size()) break;
        if (path.size() >= 32768) return INVALID_HANDLE_VALUE;
        path.resize(path.size() * 2);
    }
    return CreateFileW(path.data(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Reads one development file whole into a new buffer of its kind.
bool ReadWholeFile(const char* name, BlockKind kind, uint8_t*& buffer, uint32_t& size) {
    KernelHandle file(CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) return false;
    uint64_t length = 0;
    // Sizes above 0x7FFFFFFF are refused, so the length fits the 32-bit size fields.
    if (!FileSize(file.Get(), length) || length > 0x7FFFFFFFu) return false;
    size = uint32_t(length);
    buffer = NewBlockBuffer(kind, size);
    // After a failed read the buffer is still handed back, so the caller's FreeModuleBlocks
    // releases it.
    return buffer && ReadExactly(file.Get(), buffer, size);
}

bool FindLocator(uint32_t& imageOffset, uint32_t& mediaOffset) {
    // A missing locator leaves imageOffset and the media offset as the caller had them;
    // LoadAndRunModule then reads the development files.
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(kLocatorId), "PICKLE");
    if (!found) return false;
    HGLOBAL loaded = LoadResource(nullptr, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return false;
    return ParseLocator(static_cast<const uint8_t*>(data), SizeofResource(nullptr, found),
                        imageOffset, mediaOffset);
}

}  // namespace

bool ParseLocator(const uint8_t* data, uint32_t size, uint32_t& imageOffset,
                  uint32_t& mediaOffset) {
    imageOffset = 0;
    mediaOffset = 0;
    // Data whose first four bytes are the text "PICK" is refused, as is anything shorter than one
    // 32-bit word.
    if (!data || size < 4 || std::memcmp(data, "PICK", 4) == 0) return false;
    imageOffset = Get32(data);
    // An image offset of 0 counts as no locator.
    if (imageOffset == 0) return false;
    if (size >= 8) mediaOffset = Get32(data + 4);
    return true;
}

void FreeModuleBlocks(ModuleBlocks& blocks) {
    for (uint8_t* p : {blocks.code, blocks.data})
        if (p) VirtualFree(p, 0, MEM_RELEASE);
    for (uint8_t* p : {blocks.imports, blocks.resources, blocks.options})
        if (p) HeapFree(GetProcessHeap(), 0, p);
    // Then resets blocks to a default ModuleBlocks.
    blocks = ModuleBlocks();
}

bool ReadImageBlocks(void* handle, uint32_t imageOffset, ModuleBlocks& blocks,
                     StringHandle& error) {
    HANDLE file = static_cast<HANDLE>(handle);
    // Reset first, so every buffer pointer that FreeModuleBlocks sees on failure was either
    // allocated here or is a default.
    blocks = ModuleBlocks();
    uint64_t size = 0;
    LARGE_INTEGER seek;
    seek.QuadPart = imageOffset;
    // The image must start inside the file; its blocks are then read from there in sequence.
    if (!FileSize(file, size) || imageOffset > size ||
        !SetFilePointerEx(file, seek, nullptr, FILE_BEGIN)) {
        error = DamagedImageMessage();
        return false;
    }
    ImageFile in(file, imageOffset, size);
    bool ok = true;
    bool memory = true;
    // Code, data and import are always read; resource and options only when
    // not empty. The resource block's file offset is where its bytes start.
    auto read = [&](uint8_t*& buffer, uint32_t& n, BlockKind kind, bool always,
                    uint32_t* fileOffset) {
        if (!ok) return;
        if (!in.Count(n)) {
            ok = false;
            return;
        }
        if (!always && n == 0) return;
        // Recorded before the bytes are read, so it is the file position of the block's first
        // byte.
        if (fileOffset) *fileOffset = uint32_t(in.Position());
        buffer = NewBlockBuffer(kind, n);
        if (!buffer) {
            ok = memory = false;
            return;
        }
        ok = in.Block(buffer, n);
    };
    // The order follows the image layout: code, data, imports, resources, options.
    read(blocks.code, blocks.codeSize, BlockKind::kCode, true, nullptr);
    read(blocks.data, blocks.dataSize, BlockKind::kData, true, nullptr);
    read(blocks.imports, blocks.importSize, BlockKind::kBytes, true, nullptr);
    read(blocks.resources, blocks.resourceSize, BlockKind::kBytes, false, &blocks.resourceFileOffset);
    read(blocks.options, blocks.optionSize, BlockKind::kBytes, false, nullptr);
    if (!ok) {
        FreeModuleBlocks(blocks);
        error = memory ? DamagedImageMessage() : NoMemoryMessage();
    }
    return ok;
}

bool ReadAppendedImage(void* file, uint32_t imageOffset, ModuleBlocks& blocks,
                       StringHandle& error) {
    uint64_t ownEnd = 0;
    // The appended image may not begin inside the executable's own bytes, as ExecutableOwnBytesEnd
    // reports them.
    if (!ExecutableOwnBytesEnd(file, ownEnd) || imageOffset < ownEnd) {
        blocks = ModuleBlocks();
        error = DamagedImageMessage();
        return false;
    }
    return ReadImageBlocks(file, imageOffset, blocks, error);
}

bool ReadDevelopmentBlocks(ModuleBlocks& blocks, StringHandle& error) {
    blocks = ModuleBlocks();
    struct Target {
        uint8_t*& buffer;
        uint32_t& size;
        BlockKind kind;
    };
    // The targets hold references into blocks, so each file is read straight into its field, in
    // the order of kDevelopmentFiles. All five files are required, even resources and options, and
    // the resource file offset keeps its default.
    Target targets[5] = {{blocks.imports, blocks.importSize, BlockKind::kBytes},
                         {blocks.code, blocks.codeSize, BlockKind::kCode},
                         {blocks.data, blocks.dataSize, BlockKind::kData},
                         {blocks.resources, blocks.resourceSize, BlockKind::kBytes},
                         {blocks.options, blocks.optionSize, BlockKind::kBytes}};
    for (int i = 0; i < 5; ++i) {
        if (!ReadWholeFile(kDevelopmentFiles[i], targets[i].kind, targets[i].buffer, targets[i].size)) {
            FreeModuleBlocks(blocks);
            error = UnreadableFileMessage(kDevelopmentFiles[i]);
            return false;
        }
    }
    return true;
}

bool RunModuleBlocks(const ModuleBlocks& blocks) {
    // Checked first, since the start of the code block is called as the entry point.
    if (blocks.codeSize == 0 || !blocks.code) {
        RuntimeShowMessage(NoCodeMessage());
        return false;
    }
    // Set before linking and left set even when linking fails.
    gCodeBase = blocks.code;
    gDataBase = blocks.data;
    // Options are read before linking, so the frame title and MDI mode are set even if linking
    // then fails.
    ParseOptions(blocks.options, blocks.optionSize);
    StringHandle error;
    ModuleImage image;
    image.code = blocks.code;
    image.codeSize = blocks.codeSize;
    image.data = blocks.data;
    image.dataSize = blocks.dataSize;
    if (!LinkImports(image, blocks.imports, blocks.importSize, error)) {
        RuntimeShowMessage(error);
        return false;
    }
    ParseResources(blocks.resources, blocks.resourceSize, blocks.resourceFileOffset);
    // The code was patched through data writes, so the instruction cache is flushed before the
    // first jump into it.
    FlushInstructionCache(GetCurrentProcess(), blocks.code, blocks.codeSize);
    // The first byte of the code block is the module's entry point, called as a cdecl function
    // with no arguments; the shutdown list is destroyed only after it returns.
    reinterpret_cast<void(__cdecl*)()>(blocks.code)();
    ShutdownListDestroyAll();
    return true;
}

bool LoadAndRunModule() {
    uint32_t imageOffset = 0;
    // Its result is ignored: a missing or refused locator leaves imageOffset at 0, which selects
    // the development files.
    FindLocator(imageOffset, gMediaAreaOffset);
    ModuleBlocks blocks;
    StringHandle error;
    bool read;
    if (imageOffset != 0) {
        KernelHandle file(OpenOwnExecutable());
        if (!file.IsValid()) {
            RUNTIME_FIXED_REPORT(kReportOwnExecutable);
            return false;
        }
        read = ReadAppendedImage(file.Get(), imageOffset, blocks, error);
    } else {
        // The development files are opened by relative name, so they are looked for in the current
        // directory.
        read = ReadDevelopmentBlocks(blocks, error);
    }
    if (!read) {
        RuntimeShowMessage(error);
        return false;
    }
    return RunModuleBlocks(blocks);
}
