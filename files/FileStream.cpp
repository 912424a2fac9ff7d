/*
 * Wraps one Win32 file handle as a stream whose objects come from the runtime's own allocator.
 * OpenForReading opens the path through OpenPathForReading, and the stream then owns the handle
 * until Close or destruction. Reads and writes hold gStreamLock around the system call. Position
 * and length go through SetFilePointerEx and GetFileSizeEx. With no valid handle, the queries
 * answer 0, true or false without calling the system.
 */
#include "files/FileStream.h"

#include "files/Win32FileCalls.h"
#include "startup/ProcessState.h"
#include "strings/GuardedAllocator.h"
#include "strings/MemoryPool.h"

FileStream* FileStream::OpenForReading(const StringHandle& path, DWORD* error) {
    HANDLE h = OpenPathForReading(path, error);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    return new FileStream(h);
}

FileStream::~FileStream() { Close(); }

void* FileStream::operator new(size_t size) { return RuntimeMemAlloc(int32_t(size)); }
void FileStream::operator delete(void* block) { RuntimeMemFree(block); }

// Both an invalid handle and a count of 0 or less leave ok FALSE, so Read returns false and
// reports 0 bytes; a read of 0 is therefore a failure here.
bool FileStream::Read(void* buffer, int32_t count, int32_t* bytesRead) {
    DWORD got = 0;
    BOOL ok = FALSE;
    if (file_.IsValid() && count > 0) {
        CriticalSectionLock lock(gStreamLock);
        ok = ReadFile(file_.Get(), buffer, DWORD(count), &got, nullptr);
    }
    if (!ok) got = 0;
    if (bytesRead) *bytesRead = int32_t(got);
    return ok != FALSE;
}

bool FileStream::Write(const void* buffer, int32_t count) {
    // A zero-byte write succeeds without touching the file, even with no handle. A negative count
    // fails.
    if (!file_.IsValid() || count <= 0) return count == 0;
    DWORD written = 0;
    CriticalSectionLock lock(gStreamLock);
    // A short write counts as a failure, so true means every byte reached the file.
    return WriteFile(file_.Get(), buffer, DWORD(count), &written, nullptr) && written == DWORD(count);
}

void FileStream::Close() {
    file_.Reset();
}

bool FileStream::AtEnd() {
    if (!file_.IsValid()) return true;
    // A pointer set past the end also counts as the end.
    return Position() >= Length();
}

bool FileStream::SetPosition(int64_t position) {
    if (!file_.IsValid()) return false;
    LARGE_INTEGER to;
    to.QuadPart = position;
    return SetFilePointerEx(file_.Get(), to, nullptr, FILE_BEGIN) != FALSE;
}

int64_t FileStream::Length() {
    LARGE_INTEGER size;
    if (!file_.IsValid() || !GetFileSizeEx(file_.Get(), &size)) return 0;
    return size.QuadPart;
}

// Truncates or extends at the new length, then restores the old position clamped to it: at 500
// with a new length of 100, the pointer ends at 100.
bool FileStream::SetLength(int64_t length) {
    int64_t at = Position();
    if (!SetPosition(length) || !SetEndOfFile(file_.Get())) return false;
    return SetPosition(at < length ? at : length);
}

int64_t FileStream::Position() {
    if (!file_.IsValid()) return 0;
    LARGE_INTEGER zero, at;
    zero.QuadPart = 0;
    // Moving by zero from the current spot is how the pointer is read; a failure reads as 0.
    if (!SetFilePointerEx(file_.Get(), zero, &at, FILE_CURRENT)) return 0;
    return at.QuadPart;
}

bool FileStream::Flush() { return file_.IsValid() && FlushFileBuffers(file_.Get()); }
