// The owners of system handles and of object references: each gives back
// what it holds exactly once, moves hand it on, and empty owners free nothing.
#include <gtest/gtest.h>
#include <windows.h>

#include <utility>

#include "objects/ObjectHandle.h"
#include "orvane/exports.h"
#include "startup/Win32Owners.h"
#include "tests/TestFiles.h"
#include "tests/TestSupport.h"

namespace {

// GetObjectType gives 0 for a handle that names no GDI object, so this turns false once an owner
// has deleted its handle; the tests use it to tell whether a delete happened.
bool IsGdiObject(HGDIOBJ h) { return GetObjectType(h) != 0; }

// The brush passes through three owners in turn, and only third still holds it at the closing
// brace, so it must exist inside the block and be gone after it.
TEST(Win32Owners, GdiHandleDeletesOnceAndMovesOwnership) {
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    ASSERT_TRUE(IsGdiObject(brush));
    {
        GdiHandle<HBRUSH> first(brush);
        GdiHandle<HBRUSH> second(std::move(first));
        EXPECT_FALSE(first.IsValid());
        EXPECT_EQ(second.Get(), brush);
        GdiHandle<HBRUSH> third;
        third = std::move(second);
        // Move assignment leaves the source empty, so second's destructor has nothing to delete
        // and the brush is deleted once.
        EXPECT_EQ(second.Get(), nullptr);
        EXPECT_TRUE(IsGdiObject(brush)) << "a move frees nothing";
    }
    EXPECT_FALSE(IsGdiObject(brush));

    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    GdiHandle<HPEN> kept(pen);
    // Release hands the pen back and empties the owner, so the argument-free Reset that follows
    // has nothing to free.
    EXPECT_EQ(kept.Release(), pen);
    kept.Reset();
    EXPECT_TRUE(IsGdiObject(pen)) << "a released handle is the caller's";
    // The pen is taken back. Reset(other) then deletes pen before holding other, and kept deletes
    // other when the test ends.
    kept.Reset(pen);
    HPEN other = CreatePen(PS_SOLID, 2, 0);
    kept.Reset(other);
    EXPECT_FALSE(IsGdiObject(pen)) << "Reset frees the handle held before";
    EXPECT_TRUE(IsGdiObject(other));
}

// The bitmap is selected into the memory context in an inner scope, so it is put back before
// MemoryDC is destroyed.
TEST(Win32Owners, MemoryDCAndSelectedObjectGiveBackInOrder) {
    HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
    GdiHandle<HBITMAP> owned(bitmap);
    HDC dc;
    {
        MemoryDC memory;
        dc = memory.Get();
        ASSERT_TRUE(memory.IsValid());
        // original is the bitmap a fresh memory context holds, which the selection owner must put
        // back when it ends.
        HGDIOBJ original = GetCurrentObject(dc, OBJ_BITMAP);
        {
            SelectedObject selected(dc, bitmap);
            EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), bitmap);
            // The duty to restore passes to moved, so Reset on the moved-from owner selects
            // nothing and bitmap stays current until moved leaves its scope.
            SelectedObject moved(std::move(selected));
            selected.Reset();  // moved from: selects nothing back
            EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), bitmap);
        }
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), original);
        SelectedObject none(nullptr, bitmap);  // no context: nothing selected, nothing restored
    }
    // GetObjectType gives 0 for a context that no longer exists.
    EXPECT_EQ(GetObjectType(dc), 0u) << "the memory DC is deleted";
    // The owned bitmap outlives the context because it was deselected first; owned deletes it at
    // the end of the test.
    EXPECT_TRUE(IsGdiObject(bitmap)) << "deselected, so it stays the owner's";
}

TEST(Win32Owners, WindowDCReleasesAndMoves) {
    WindowDC screen(nullptr);
    ASSERT_NE(screen.Get(), nullptr);
    // GetDeviceCaps on the moved owner shows that the context it received is still usable after
    // the move.
    WindowDC moved(std::move(screen));
    EXPECT_EQ(screen.Get(), nullptr);
    EXPECT_NE(GetDeviceCaps(moved.Get(), HORZRES), 0);
    moved.Reset();
    EXPECT_EQ(moved.Get(), nullptr);
}

// Kernel calls fail with either null or INVALID_HANDLE_VALUE, so the owner must treat both as
// empty and close neither.
TEST(Win32Owners, KernelHandleTreatsBothFailureValuesAsEmpty) {
    EXPECT_FALSE(KernelHandle().IsValid());
    EXPECT_FALSE(KernelHandle(INVALID_HANDLE_VALUE).IsValid());
    // The path is not expected to exist, so CreateFileA fails and returns INVALID_HANDLE_VALUE
    // rather than null.
    KernelHandle missing(CreateFileA("Z:\\no\\such\\folder\\file.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_EQ(missing.Get(), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(missing.IsValid());
    EXPECT_FALSE(static_cast<bool>(missing));
}

// Share mode 0 makes a second open the probe: it fails exactly while some handle to the file is
// still open.
TEST(Win32Owners, KernelHandleClosesTheFile) {
    TempFolder folder(L"owners");
    std::wstring path = folder.File(L"held.txt");
    auto open = [&] {
        // No sharing: a second open fails while the first is held.
        return KernelHandle(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    };
    {
        KernelHandle first = open();
        ASSERT_TRUE(first.IsValid());
        // The failed temporary holds INVALID_HANDLE_VALUE, which its destructor must not close.
        EXPECT_FALSE(open().IsValid());
        KernelHandle moved(std::move(first));
        EXPECT_FALSE(open().IsValid()) << "a move does not close";
    }
    // moved closed the file at the brace above. The owner of this successful open closes it again
    // straight away.
    EXPECT_TRUE(open().IsValid()) << "the owner closed it";
}

TEST(Win32Owners, KernelHandleClosesTheMutex) {
    HANDLE raw;
    {
        KernelHandle mutex(CreateMutexA(nullptr, FALSE, nullptr));
        raw = mutex.Get();
        DWORD flags;
        // GetHandleInformation succeeds only on an open handle, so it shows whether the owner
        // closed the mutex.
        ASSERT_TRUE(GetHandleInformation(raw, &flags));
    }
    DWORD flags;
    EXPECT_FALSE(GetHandleInformation(raw, &flags));
}

TEST(Win32Owners, FindHandleStartsEmptyAndMoves) {
    FindHandle none;
    EXPECT_FALSE(none.IsValid());
    // The empty value is INVALID_HANDLE_VALUE, the value FindFirstFile returns on failure, not
    // null.
    EXPECT_EQ(none.Get(), INVALID_HANDLE_VALUE);
    WIN32_FIND_DATAA data;
    FindHandle missing(FindFirstFileA("Z:\\no\\such\\folder\\*", &data));
    EXPECT_FALSE(missing.IsValid());
    char windows[MAX_PATH];
    ASSERT_GT(GetWindowsDirectoryA(windows, MAX_PATH), 0u);
    // A pattern over the Windows folder matches more than one entry, so FindNextFileA on the moved
    // handle succeeds only if the move kept the search open.
    std::string pattern = std::string(windows) + "\\*";
    FindHandle found(FindFirstFileA(pattern.c_str(), &data));
    ASSERT_TRUE(found.IsValid());
    FindHandle moved(std::move(found));
    EXPECT_FALSE(found.IsValid());
    EXPECT_TRUE(FindNextFileA(moved.Get(), &data));
}

TEST(Win32Owners, GlobalMemoryFreesOnceAndReleaseHandsItOver) {
    HGLOBAL raw;
    {
        GlobalMemory memory(GlobalAlloc(GMEM_MOVEABLE, 64));
        raw = memory.Get();
        ASSERT_NE(raw, nullptr);
        // GlobalFlags returns GMEM_INVALID_HANDLE once a block is freed, which is the probe used
        // here.
        EXPECT_NE(GlobalFlags(raw), UINT(GMEM_INVALID_HANDLE));
        GlobalMemory moved(std::move(memory));
        EXPECT_FALSE(memory.IsValid());
        EXPECT_NE(GlobalFlags(raw), UINT(GMEM_INVALID_HANDLE)) << "a move does not free";
    }
    EXPECT_EQ(GlobalFlags(raw), UINT(GMEM_INVALID_HANDLE)) << "the owner freed it";
    HGLOBAL kept;
    {
        GlobalMemory memory(GlobalAlloc(GMEM_MOVEABLE, 16));
        // After Release the owner frees nothing, so the test frees the block itself with
        // GlobalFree.
        kept = memory.Release();
        EXPECT_FALSE(memory.IsValid());
    }
    EXPECT_NE(GlobalFlags(kept), UINT(GMEM_INVALID_HANDLE)) << "released: the caller frees it";
    GlobalFree(kept);
}

TEST(Win32Owners, GlobalLockedBytesUnlocksOnce) {
    GlobalMemory memory(GlobalAlloc(GMEM_MOVEABLE, 32));
    {
        // The lock is held only for this owner's lifetime: the lock count in GlobalFlags is 1 here
        // and 0 after the brace.
        GlobalLockedBytes bytes(memory.Get());
        ASSERT_NE(bytes.Get(), nullptr);
        // GlobalSize may round the block up, so only a lower bound of 32 is checked.
        EXPECT_GE(bytes.Size(), SIZE_T(32));
        EXPECT_EQ(GlobalFlags(memory.Get()) & GMEM_LOCKCOUNT, 1u);
    }
    EXPECT_EQ(GlobalFlags(memory.Get()) & GMEM_LOCKCOUNT, 0u);
    // A null block is not locked at all and gives a null pointer and size 0.
    GlobalLockedBytes none(nullptr);
    EXPECT_EQ(none.Get(), nullptr);
    EXPECT_EQ(none.Size(), SIZE_T(0));
}

TEST(Win32Owners, OpenedClipboardClosesWhatItOpened) {
    // A message-only window is never shown and serves only as the clipboard's owner.
    HWND owner = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    {
        OpenedClipboard clipboard(owner);
        // Opened records whether the open succeeded. After the brace, no window holds the
        // clipboard open.
        ASSERT_TRUE(clipboard.Opened());
        EXPECT_EQ(GetOpenClipboardWindow(), owner);
    }
    EXPECT_EQ(GetOpenClipboardWindow(), nullptr);
    DestroyWindow(owner);
}

TEST(Win32Owners, ModuleHandleFreesTheLibrary) {
    const char* name = "msimg32.dll";
    // If the library is already loaded, freeing this owner's load would not unload it and the last
    // check would fail, so the test is skipped.
    if (GetModuleHandleA(name)) GTEST_SKIP() << name << " is loaded by something else";
    {
        ModuleHandle library(LoadLibraryA(name));
        ASSERT_TRUE(library.IsValid());
        ModuleHandle moved(std::move(library));
        EXPECT_NE(GetModuleHandleA(name), nullptr);
    }
    // The owner's FreeLibrary removes the only load, so the module is gone.
    EXPECT_EQ(GetModuleHandleA(name), nullptr);
}

// COM initialisation returns S_OK on a thread's first call and S_FALSE on later ones, and each
// success is matched by one uninitialisation. The last check assumes COM was not initialised on
// this thread beforehand.
TEST(Win32Owners, ComInitializationUninitialisesOnlyWhatItInitialised) {
    {
        ComInitialization outer;
        ASSERT_TRUE(SUCCEEDED(outer.Result()));
        ComInitialization moved(std::move(outer));
        // A failing Result marks an owner that holds no count to give back.
        EXPECT_TRUE(FAILED(outer.Result())) << "a moved-from owner uninitialises nothing";
        {
            ComInitialization nested;
            EXPECT_EQ(nested.Result(), S_FALSE) << "already initialised on this thread";
        }
        ComInitialization again;
        EXPECT_EQ(again.Result(), S_FALSE) << "the nested owner gave back only its own count";
    }
    // Both counts given back: the next initialisation is a first one again.
    ComInitialization fresh;
    // moved and again have both given back their counts, so the thread's count is zero and this
    // call is a first one again.
    EXPECT_EQ(fresh.Result(), S_OK);
}

// Counts its references; deletes nothing (it lives on the stack).
class CountedUnknown : public IUnknown {
public:
    // Every interface is refused, with out set to null as COM requires.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // count starts at 1 for the reference written through Out, which is never AddRef'd.
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++count); }
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(--count); }
    int count = 1;
};

// Out exposes the held pointer's slot to a function that writes a new reference; assigning &a
// directly stands in for such a call.
TEST(Win32Owners, ComPtrReleasesOnceAndOutReleasesFirst) {
    CountedUnknown a, b;
    {
        ComPtr<IUnknown> p;
        *p.Out() = &a;
        EXPECT_EQ(p.Get(), &a);
        ComPtr<IUnknown> moved(std::move(p));
        EXPECT_EQ(p.Get(), nullptr);
        EXPECT_EQ(a.count, 1);
        *moved.Out() = &b;  // the reference to a is given back first
        // Out released a before returning the slot, so a drops from 1 to 0 before b is written.
        EXPECT_EQ(a.count, 0);
        EXPECT_EQ(b.count, 1);
    }
    // moved's destructor releases b once, taking it from 1 to 0.
    EXPECT_EQ(b.count, 0);
}

TEST(Win32Owners, ShellItemListHoldsAndMoves) {
    ShellItemList list;
    // SHGetSpecialFolderLocation writes a new item list through Out; Reset frees it and empties
    // the owner.
    ASSERT_TRUE(SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, list.Out())));
    ASSERT_NE(list.Get(), nullptr);
    ShellItemList moved(std::move(list));
    EXPECT_EQ(list.Get(), nullptr);
    EXPECT_NE(moved.Get(), nullptr);
    moved.Reset();
    EXPECT_EQ(moved.Get(), nullptr);
}

// ---- Object references ---------------------------------------------------------------------

int32_t Count(ObjectHeader* o) { return o->refCount; }

// The new object starts at 1 and the test's lock makes 2. Adopt takes over without locking, Borrow
// and copies lock, and moves keep the count.
TEST(ObjectHandleTest, AdoptBorrowReleaseRetained) {
    ObjectHeader* o = RuntimeNewObject(ClassNamed("RuntimeException"));
    ASSERT_NE(o, nullptr);
    RuntimeLockObject(o);  // the test keeps its own reference throughout
    ASSERT_EQ(Count(o), 2);
    {
        ObjectHandle adopted = ObjectHandle::Adopt(o);  // the creating reference
        EXPECT_EQ(Count(o), 2);
        ObjectHandle borrowed = ObjectHandle::Borrow(o);
        EXPECT_EQ(Count(o), 3);
        ObjectHandle copy(borrowed);
        EXPECT_EQ(Count(o), 4);
        ObjectHandle moved(std::move(copy));
        EXPECT_TRUE(copy.IsEmpty());
        EXPECT_EQ(Count(o), 4);
        copy = moved;  // copy assignment locks
        EXPECT_EQ(Count(o), 5);
        copy = copy;  // self-assignment keeps the count
        EXPECT_EQ(Count(o), 5);
        ObjectHeader* extra = moved.Retained();
        EXPECT_EQ(Count(o), 6);
        RuntimeUnlockObject(extra);
        // Release hands out moved's reference without unlocking, so the count stays at 5; the
        // unlock below takes it to 4.
        ObjectHeader* released = moved.Release();
        EXPECT_TRUE(moved.IsEmpty());
        EXPECT_EQ(Count(o), 5);
        RuntimeUnlockObject(released);
        // Dropping copy's lock takes the count from 4 to 3.
        copy.Reset();
        EXPECT_EQ(Count(o), 3);
    }
    // At the brace, adopted and borrowed each unlock, 3 down to 1, leaving only the test's own
    // lock.
    EXPECT_EQ(Count(o), 1);
    RuntimeUnlockObject(o);
}

TEST(ObjectHandleTest, NilIsEmptyAndFreesNothing) {
    // Borrowing null locks nothing, and both ways of taking the reference out give null.
    ObjectHandle none = ObjectHandle::Borrow(nullptr);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_FALSE(static_cast<bool>(none));
    EXPECT_EQ(none.Retained(), nullptr);
    EXPECT_EQ(none.Release(), nullptr);
}

}  // namespace
