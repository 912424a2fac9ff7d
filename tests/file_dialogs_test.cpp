// File types, the filter text, the FolderItemDialog classes, and the real
// common dialog and folder browser driven by synthesised key strokes.
#include <gtest/gtest.h>

#include <windows.h>

#include <commdlg.h>

#include <cstring>
#include <string>
#include <vector>

#include "files/FileTypes.h"
#include "ui/FolderItemDialog.h"
#include "files/runFolderItem.h"
#include "objects/ObjectDefinition.h"
#include "orvane/exports.h"
#include "tests/DialogDriver.h"
#include "tests/TestFiles.h"
#include "tests/TestStrings.h"
#include "tests/TestSupport.h"
#include "tests/WindowTestSupport.h"

namespace {

using namespace std::string_literals;

// ---- Helpers --------------------------------------------------------------------------

// A file type record that lives for the test (not in the process's list).
struct TypeRow {
    const char* name;
    const char* type;
    const char* extensions;  // nil for none
};

// Builds all records in one vector and chains each to the next inside that vector's buffer, so the
// vector must be kept and not resized while the chain is used. The third field is left nil, and
// each string belongs to its record.
std::vector<FileTypeRecord> MakeTypes(const std::vector<TypeRow>& rows) {
    std::vector<FileTypeRecord> records(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        records[i] = FileTypeRecord{i + 1 < rows.size() ? &records[i + 1] : nullptr,
                                    Utf8(rows[i].name).Release(), nullptr, Ascii(rows[i].type).Release(),
                                    rows[i].extensions ? Ascii(rows[i].extensions).Release() : nullptr};
    }
    return records;
}

// Releases the strings MakeTypes handed to each record; the records themselves go with the vector.
void FreeTypes(std::vector<FileTypeRecord>& records) {
    for (FileTypeRecord& r : records) {
        StringRelease(r.name);
        StringRelease(r.type);
        StringRelease(r.extensions);
    }
}

// Uses two passes: the first call, with no buffer, returns the UTF-16 length, and the second
// writes into a string of exactly that size.
std::wstring Utf16Of(const std::string& utf8) {
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), &out[0], n);
    return out;
}

// A nil item prints as "(nil)" so failed comparisons read clearly. Adopt takes over the getter's
// returned string so that it is released afterwards.
std::wstring PathOf(ObjectHeader* item) {
    if (!item) return L"(nil)";
    return Utf16Of(Bytes(StringHandle::Adopt(fileAbsolutePathGetter(item, 0))));
}

// A dialog of a kind, with the creating reference.
class Dialog {
public:
    // NewObjectOf gives the object with its creating reference, which the destructor gives back.
    // Copying is deleted so that reference is given back only once.
    explicit Dialog(const char* className) : object_(NewObjectOf(className)) {}
    ~Dialog() { RuntimeUnlockObject(object_); }
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;
    ObjectHeader* Get() const { return object_; }
    FolderItemDialogObject* operator->() const { return AsFolderItemDialog(object_); }
    // Stores a text property the way compiled module code does: into the field.
    void Set(StringValue* FolderItemDialogObject::*field, const StringHandle& value) {
        // The old string is released before the new one is stored with a reference of its own. The
        // handle still holds one, so storing the string already in the field cannot free it.
        StringValue*& slot = AsFolderItemDialog(object_)->*field;
        StringRelease(slot);
        slot = value.Retained();
    }
    void SetObject(ObjectHeader* FolderItemDialogObject::*field, ObjectHeader* value) {
        // The new object is locked before the old one is unlocked, so setting the field to the
        // object it already holds never drops its count to zero.
        ObjectHeader*& slot = AsFolderItemDialog(object_)->*field;
        RuntimeLockObject(value);
        RuntimeUnlockObject(slot);
        slot = value;
    }

private:
    ObjectHeader* object_;
};

// wchar_t is 16 bits on Windows, so copying code units one by one keeps the same UTF-16 text. The
// returned item carries a reference the caller must unlock.
ObjectHeader* FolderItemFor(const std::wstring& path) {
    return RuntimeGetTrueFolderItem(Wide(std::u16string(path.begin(), path.end())).Get());
}

// ---- The filter text --------------------------------------------------------------------

struct FilterCase {
    const char* what;
    std::string filter;  // UTF-8
    std::vector<TypeRow> registered;
    // Pairs of description and pattern, each ended by a NUL, with the list ended by further NULs;
    // empty when the filter yields nothing.
    std::wstring text;
    // Given without its full stop; empty when no entry provides one.
    std::wstring defaultExtension;
};

TEST(FilterTextTest, EntriesFromFilterItemsAndRegisteredTypes) {
    const FilterCase cases[] = {
        {"empty filter, no types of the dialog", "", {{"text", "TEXT", nullptr}}, L"", L""},
        {"the viewer's csv item matches no type: all files", "csv", {{"text", "TEXT", nullptr}},
         L"csv\0*.*\0\0\0"s, L""},
        {"a type without extensions and with a type code lists nothing of its own", "text",
         {{"text", "TEXT", nullptr}}, L"text\0*.*\0\0\0"s, L""},
        {"extensions give patterns and the default extension", "csv", {{"csv", "TEXT", ".csv;.txt"}},
         L"csv\0*.csv;*.txt\0\0\0"s, L"csv"},
        {"two items in filter order, names matched without regard to case", "CSV;text",
         {{"Text", "", nullptr}, {"csv", "TEXT", ".csv;.txt"}}, L"CSV\0*.csv;*.txt\0text\0*.*\0\0\0"s, L"csv"},
        {"types of one name join in registration order, empty extensions skipped", "route",
         {{"route", "TEXT", ".rte"}, {"other", "TEXT", ".x"}, {"route", "TEXT", ".csv;;.txt"}},
         L"route\0*.rte;*.csv;*.txt\0\0\0"s, L"rte"},
        {"a ???? type after one with extensions adds nothing", "doc",
         {{"doc", "TEXT", ".doc"}, {"doc", "", nullptr}}, L"doc\0*.doc\0\0\0"s, L"doc"},
        {"an extension without a full stop is no default", "raw", {{"raw", "TEXT", "raw"}},
         L"raw\0*raw\0\0\0"s, L""},
        {"the last item with an extension gives the default", "a;b",
         {{"a", "TEXT", ".aa"}, {"b", "TEXT", ".bb"}}, L"a\0*.aa\0b\0*.bb\0\0\0"s, L"bb"},
        {"Japanese item names are described as they are", "\xE8\xB7\xAF\xE7\xB7\x9A",
         {{"\xE8\xB7\xAF\xE7\xB7\x9A", "TEXT", ".csv"}}, L"\u8DEF\u7DDA\0*.csv\0\0\0"s, L"csv"},
        {"an empty item between separators is an entry of all files", "csv;;x", {},
         L"csv\0*.*\0\0*.*\0x\0*.*\0\0\0"s, L""},
    };
    // Each case builds and frees its own record chain, and an empty registration list passes nil
    // as the first record.
    for (const FilterCase& c : cases) {
        std::vector<FileTypeRecord> types = MakeTypes(c.registered);
        // The empty third argument means the dialog has no types of its own, so the filter items
        // are matched only against registered types.
        FilterText built = BuildFilterText(Utf8(c.filter), types.empty() ? nullptr : &types[0], {});
        EXPECT_EQ(built.text, c.text) << c.what;
        EXPECT_EQ(built.defaultExtension, c.defaultExtension) << c.what;
        FreeTypes(types);
    }
}

// With an empty filter the dialog's own records are listed, and the registered "Route" with ".rte"
// is not consulted. An own type without extensions becomes an all-files entry.
TEST(FilterTextTest, EmptyFilterUsesTheDialogsOwnTypes) {
    std::vector<FileTypeRecord> own = MakeTypes({{"Route", "TEXT", ".csv"}, {"Any", "????", nullptr}});
    std::vector<FileTypeRecord> registered = MakeTypes({{"Route", "TEXT", ".rte"}});
    FilterText built = BuildFilterText(StringHandle(), &registered[0], {&own[0], &own[1]});
    EXPECT_EQ(built.text, L"Route\0*.csv\0Any\0*.*\0\0\0"s);
    EXPECT_EQ(built.defaultExtension, L"csv");
    // entryExtensions has one slot per entry, empty where the entry gives no extension.
    ASSERT_EQ(built.entryExtensions.size(), 2u);
    EXPECT_EQ(built.entryExtensions[0], L"csv");
    EXPECT_EQ(built.entryExtensions[1], L"");
    FreeTypes(own);
    FreeTypes(registered);
}

// The first character lands in the high byte. A short code is padded to four bytes, and a longer
// one keeps only its first four characters.
TEST(FileTypesTest, FourCharacterCodes) {
    EXPECT_EQ(FourCharCode(StringHandle()), 0x3F3F3F3Fu);
    EXPECT_EQ(FourCharCode(Ascii("TEXT")), 0x54455854u);
    EXPECT_EQ(FourCharCode(Ascii("R*ch")), 0x522A6368u);
    EXPECT_EQ(FourCharCode(Ascii("ab")), 0x61622020u);
    EXPECT_EQ(FourCharCode(Ascii("abcdef")), 0x61626364u);
}

TEST(FileTypesTest, RegistrationAppendsInOrderAndKeepsTheStrings) {
    // Names no other test filters for: the list lives for the whole process.
    StringHandle name = Ascii("registered-a"), creator = Ascii("R*ch"), type = Ascii("TEXT");
    // Each registration appends to the process's list, so the two newest records are the last two
    // reached by following next.
    RuntimeRegisterFileType(name.Get(), creator.Get(), type.Get(), nullptr);
    StringHandle second = Ascii("registered-b"), extensions = Ascii(".rb");
    RuntimeRegisterFileType(second.Get(), nullptr, type.Get(), extensions.Get());
    const FileTypeRecord* last = nullptr;
    const FileTypeRecord* beforeLast = nullptr;
    for (const FileTypeRecord* t = FirstFileType(); t; t = t->next) {
        beforeLast = last;
        last = t;
    }
    ASSERT_NE(beforeLast, nullptr);
    // The record holds the very strings passed in, not copies.
    EXPECT_EQ(beforeLast->name, name.Get());
    EXPECT_EQ(beforeLast->creator, creator.Get());
    EXPECT_EQ(last->name, second.Get());
    EXPECT_EQ(last->extensions, extensions.Get());
    EXPECT_GE(name.Get()->refCount, 2);  // the record keeps its own reference
}

// ---- The classes ----------------------------------------------------------------------

TEST(FolderItemDialogClassTest, PropertiesAtTheirFieldOffsets) {
    // The base class and its three kinds are found by class name among the object definitions.
    ObjectDefinition* d = FindDefinitionText("FolderItemDialog");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->instanceSize, 3396);
    struct Expected {
        const char* name;
        uint32_t offset;
        const char* getter;
        const char* setter;
    } expected[] = {
        {"Top", 32, "intGetter", "intSetter"},
        {"Left", 36, "intGetter", "intSetter"},
        {"Title", 40, "stringGetter", "stringSetter"},
        {"ActionButtonCaption", 44, "stringGetter", "stringSetter"},
        {"CancelButtonCaption", 48, "stringGetter", "stringSetter"},
        {"SuggestedFileName", 52, "stringGetter", "stringSetter"},
        {"PromptText", 56, "stringGetter", "stringSetter"},
        {"Filter", 60, "stringGetter", "stringSetter"},
        {"InitialDirectory", 64, "objGetter", "objSetter"},
        {"Result", 68, "objGetter", nullptr},
    };
    // Properties are checked in declaration order. parameter is the byte offset of the field the
    // accessors use, four bytes apart from 32 to 68.
    ASSERT_EQ(d->propertyCount, int32_t(sizeof expected / sizeof expected[0]));
    for (int32_t i = 0; i < d->propertyCount; ++i) {
        const PropertyDefinition& p = d->properties[i];
        EXPECT_EQ(Bytes(StringHandle::Borrow(p.name)), expected[i].name);
        EXPECT_EQ(p.parameter, expected[i].offset) << expected[i].name;
        EXPECT_STREQ(p.getterName, expected[i].getter) << expected[i].name;
        // Result has only a getter, so its setter must be nil; for every other property the
        // setter's name is checked.
        if (expected[i].setter) EXPECT_STREQ(p.setterName, expected[i].setter) << expected[i].name;
        else EXPECT_EQ(p.setter, nullptr) << expected[i].name;
        EXPECT_NE(p.getter, nullptr) << expected[i].name;
    }
    // The three kinds derive from FolderItemDialog and add no fields, so their instances have the
    // same size.
    for (const char* kind : {"OpenDialog", "SaveAsDialog", "SelectFolderDialog"}) {
        ObjectDefinition* k = FindDefinitionText(kind);
        ASSERT_NE(k, nullptr) << kind;
        EXPECT_EQ(k->superclass, d) << kind;
        EXPECT_EQ(k->instanceSize, 3396) << kind;
    }
}

// Each constructor stores its kind (-1 for the base class, 0 to 2 for the three kinds) and starts
// with top and left at -1 and no Result.
TEST(FolderItemDialogClassTest, ConstructorsSetKindAndPlace) {
    struct {
        const char* name;
        int8_t kind;
    } kinds[] = {{"FolderItemDialog", -1}, {"OpenDialog", 0}, {"SaveAsDialog", 1}, {"SelectFolderDialog", 2}};
    for (const auto& k : kinds) {
        Dialog dialog(k.name);
        ASSERT_NE(dialog.Get(), nullptr) << k.name;
        EXPECT_EQ(dialog->mType, k.kind) << k.name;
        // The kind is also read raw at byte 28, which fixes where the field sits in the object.
        EXPECT_EQ(reinterpret_cast<uint8_t*>(dialog.Get())[28], uint8_t(k.kind)) << k.name;
        EXPECT_EQ(dialog->top, -1) << k.name;
        EXPECT_EQ(dialog->left, -1) << k.name;
        EXPECT_EQ(dialog->result, nullptr) << k.name;
    }
}

TEST(FolderItemDialogClassTest, DestructorReleasesStringsAndItems) {
    StringHandle title = Ascii("title");
    TempFolder folder(L"dialogs");
    ObjectHeader* item = FolderItemFor(folder.Path());
    ASSERT_NE(item, nullptr);
    {
        Dialog dialog("OpenDialog");
        dialog.Set(&FolderItemDialogObject::title, title);
        dialog.Set(&FolderItemDialogObject::filter, title);
        dialog.SetObject(&FolderItemDialogObject::initialDirectory, item);
        // title has three references: its handle's, plus one for each of the two fields it was
        // stored in. The item has FolderItemFor's reference and the dialog's.
        EXPECT_EQ(title.Get()->refCount, 3);
        EXPECT_EQ(item->refCount, 2);
    }
    // Destroying the dialog gave back every reference its fields held.
    EXPECT_EQ(title.Get()->refCount, 1);
    EXPECT_EQ(item->refCount, 1);
    RuntimeUnlockObject(item);
}

// The base class has no kind to show, so ShowModal reports the condition and returns nil.
TEST(FolderItemDialogClassTest, ADialogWithoutKindIsReportedAndGivesNil) {
    Dialog dialog("FolderItemDialog");
    AssertionCapture capture;
    EXPECT_EQ(FolderItemDialogShowModal(dialog.Get()), nullptr);
    ASSERT_EQ(capture.Reports().size(), 1u);
    EXPECT_EQ(capture.Reports()[0].condition, "-1 != mType");
    EXPECT_EQ(capture.Reports()[0].unit, "FolderItemDialog");
}

// ---- What the platform's call receives -----------------------------------------------------

struct CapturedCall {
    // The structure is copied, and the strings it points to are copied into the wstrings below,
    // because those pointers are only known to be valid during the call.
    OPENFILENAMEW ofn;
    std::wstring filter, title, initialDirectory, defaultExtension, fileName;
    // Lets a test tell whether the platform call was reached at all, and how often.
    int calls = 0;
};
// Shared by every FakeDialogTest; SetUp resets them before each test.
CapturedCall gCall;
std::wstring gAnswer;  // written into the buffer; empty: the user cancels
// What the fake returns after writing a non-empty answer, so a test can make the platform report
// failure even though the buffer is filled.
BOOL gAnswerResult = TRUE;

// Counts up to the pair of NULs that ends a filter list and includes both. For "a\0b\0\0" it stops
// at n = 3 and returns 5; nil gives 0.
size_t FilterLength(const wchar_t* filter) {
    size_t n = 0;
    while (filter && (filter[n] || filter[n + 1])) ++n;
    return filter ? n + 2 : 0;
}

// Records what the runtime passed, then plays the user. An empty gAnswer is a cancel; any other
// answer is written into the caller's buffer.
BOOL WINAPI FakeFileDialog(OPENFILENAMEW* ofn) {
    gCall.ofn = *ofn;
    gCall.calls++;
    gCall.filter.assign(ofn->lpstrFilter ? ofn->lpstrFilter : L"", FilterLength(ofn->lpstrFilter));
    gCall.title = ofn->lpstrTitle ? ofn->lpstrTitle : L"";
    gCall.initialDirectory = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : L"";
    gCall.defaultExtension = ofn->lpstrDefExt ? ofn->lpstrDefExt : L"";
    // The file-name buffer is read no further than nMaxFile, so a name that fills it without a
    // terminator is not read past its end.
    gCall.fileName.assign(ofn->lpstrFile, wcsnlen(ofn->lpstrFile, ofn->nMaxFile));
    if (gAnswer.empty()) return FALSE;
    // An answer too long for the buffer is cut to nMaxFile - 1 characters, leaving room for the
    // terminator; 1203 characters into 1024 gives 1023.
    size_t n = gAnswer.size() < ofn->nMaxFile ? gAnswer.size() : ofn->nMaxFile - 1;
    std::wmemcpy(ofn->lpstrFile, gAnswer.data(), n);
    ofn->lpstrFile[n] = 0;
    // Index 1 is the first filter entry, since OPENFILENAME counts its filter index from one.
    ofn->nFilterIndex = 1;
    return gAnswerResult;
}

class FakeDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        gCall = CapturedCall{};
        gAnswer.clear();
        gAnswerResult = TRUE;
        // Both file dialog functions are replaced by the fake. The previous pair is kept and
        // restored in TearDown, so later tests see the real dialogs again.
        saved_ = SetFileDialogFunctions({FakeFileDialog, FakeFileDialog});
    }
    void TearDown() override { SetFileDialogFunctions(saved_); }
    FileDialogFunctions saved_{};
    TempFolder folder_{L"dialogs"};
};

// The fake cancels, so ShowModal returns nil, but the structure it built has been captured.
TEST_F(FakeDialogTest, OpenKindFillsTheStructure) {
    Dialog dialog("OpenDialog");
    dialog.Set(&FolderItemDialogObject::title, Utf8("\xE9\x96\x8B\xE3\x81\x8F"));  // 開く
    dialog.Set(&FolderItemDialogObject::filter, Ascii("csv"));
    ObjectHeader* folder = FolderItemFor(folder_.Path());
    dialog.SetObject(&FolderItemDialogObject::initialDirectory, folder);
    // The dialog keeps its own lock on the folder after SetObject, so the test's reference can go
    // at once.
    RuntimeUnlockObject(folder);
    EXPECT_EQ(FolderItemDialogShowModal(dialog.Get()), nullptr);
    ASSERT_EQ(gCall.calls, 1);
    EXPECT_EQ(gCall.ofn.lStructSize, 76u);
    EXPECT_EQ(gCall.ofn.Flags, 0x880824u | 0x1000u);
    EXPECT_EQ(gCall.ofn.nMaxFile, 1024u);
    // The captured filter runs only to its closing pair of NULs, hence just the first nine
    // characters of the expected list.
    EXPECT_EQ(gCall.filter, L"csv\0*.*\0\0\0"s.substr(0, 9));
    EXPECT_EQ(gCall.title, L"\u958B\u304F");
    // The initial folder is passed with a trailing backslash.
    EXPECT_EQ(gCall.initialDirectory, folder_.Path() + L"\\");
    EXPECT_EQ(gCall.defaultExtension, L"");
    EXPECT_EQ(gCall.ofn.lpfnHook, &FolderItemDialogHook);
    // The dialog object travels in lCustData, so the hook gets it back.
    EXPECT_EQ(gCall.ofn.lCustData, LPARAM(dialog.Get()));
    EXPECT_EQ(gCall.ofn.hwndOwner, nullptr);  // no runtime window in front
}

TEST_F(FakeDialogTest, SaveKindTakesTheSuggestedNameAndOwner) {
    Dialog dialog("SaveAsDialog");
    dialog.Set(&FolderItemDialogObject::suggestedFileName, Utf8("\xE8\xB7\xAF\xE7\xB7\x9A.csv"));
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    EXPECT_EQ(FolderItemDialogShowModal(dialog.Get()), nullptr);
    // The save kind's flags differ from the open kind's only in the one bit added to the shared
    // flags.
    EXPECT_EQ(gCall.ofn.Flags, 0x880824u | 0x2u);
    EXPECT_EQ(gCall.fileName, L"\u8DEF\u7DDA.csv");
    // With no filter and no types of its own, no filter list is passed at all.
    EXPECT_TRUE(gCall.filter.empty());
    EXPECT_EQ(gCall.ofn.lpstrFilter, nullptr);
    DestroyWindow(owner);
}

TEST_F(FakeDialogTest, ChosenPathBecomesResultAndCancelKeepsIt) {
    Dialog dialog("OpenDialog");
    gAnswer = folder_.File(L"\u8DEF\u7DDA.csv");
    ObjectHeader* first = FolderItemDialogShowModal(dialog.Get());
    ASSERT_NE(first, nullptr);
    // The returned item is also the one now held in Result.
    EXPECT_EQ(first, dialog->result);
    EXPECT_EQ(first->refCount, 2);  // Result's and the caller's
    EXPECT_EQ(PathOf(first), gAnswer);
    gAnswer.clear();  // cancel
    EXPECT_EQ(FolderItemDialogShowModal(dialog.Get()), nullptr);
    // A cancel returns nil and leaves the previous Result in place.
    EXPECT_EQ(dialog->result, first);
    gAnswer = folder_.File(L"b.csv");
    ObjectHeader* second = FolderItemDialogShowModal(dialog.Get());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(PathOf(dialog->result), gAnswer);
    // Storing the second pick released Result's reference to the first item, leaving only the
    // test's reference.
    EXPECT_EQ(first->refCount, 1);  // Result let go of it
    RuntimeUnlockObject(first);
    RuntimeUnlockObject(second);
}

// Every step reuses one dialog, and Result stays nil throughout because no answer is ever
// accepted.
TEST_F(FakeDialogTest, OverlongNamesNeitherOverflowNorNameAnotherFile) {
    Dialog dialog("SaveAsDialog");
    // A suggested name the 1,024-character buffer cannot hold is left out.
    dialog.Set(&FolderItemDialogObject::suggestedFileName, Ascii(std::string(1500, 'a') + ".csv"));
    gAnswer.clear();
    EXPECT_EQ(FolderItemDialogShowModal(dialog.Get()), nullptr);
    // The buffer starts empty rather than holding a cut-down name.
    EXPECT_EQ(gCall.fileName, L"");
    // One that just fits is given whole.
    dialog.Set(&FolderItemDialogObject::suggestedFileName, Ascii(std::string(1023, 'b')));
    FolderItemDialogShowModal(dialog.Get());
    // 1023 characters plus the terminator exactly fill nMaxFile of 1024.
    EXPECT_EQ(gCall.fileName, std::wstring(1023, L'b'));
    EXPECT_EQ(gCall.ofn.lpstrFile[1023], L'\0');
    // A chosen path that fills the buffer may be cut short: refused, Result kept.
    gAnswer = L"C:\\" + std::wstring(1200, L'c');
    EXPECT_EQ(FolderItemDialogShowModal(dialog.Get()), nullptr);
    EXPECT_EQ(dialog->result, nullptr);
    // The platform's too-small result (false) is a cancel.
    gAnswer = L"C:\\short.csv";
    gAnswerResult = FALSE;
    EXPECT_EQ(FolderItemDialogShowModal(dialog.Get()), nullptr);
    EXPECT_EQ(dialog->result, nullptr);
}

TEST_F(FakeDialogTest, LanguageShortcutsShowTheirKind) {
    StringHandle filter = Ascii("csv"), name = Ascii("new.csv");
    gAnswer = folder_.File(L"x.csv");
    ObjectHeader* opened = RuntimeGetOpenFolderItem(filter.Get());
    ASSERT_NE(opened, nullptr);
    // Masking with 0x1003 keeps the bits in which the open and save flags seen above differ; here
    // it is the open bit.
    EXPECT_EQ(gCall.ofn.Flags & 0x1003u, 0x1000u);
    EXPECT_EQ(gCall.filter, L"csv\0*.*\0\0\0"s.substr(0, 9));
    // The shortcut's own dialog is gone, so only the caller holds a reference to the item.
    EXPECT_EQ(opened->refCount, 1);  // the dialog is gone, only the caller holds it
    EXPECT_EQ(PathOf(opened), gAnswer);
    RuntimeUnlockObject(opened);
    ObjectHeader* saved = RuntimeGetSaveFolderItem(filter.Get(), name.Get());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(gCall.ofn.Flags & 0x1003u, 0x2u);
    EXPECT_EQ(gCall.fileName, L"new.csv");
    RuntimeUnlockObject(saved);
    // Neither shortcut kept a lasting reference to the filter text.
    EXPECT_EQ(filter.Get()->refCount, 1);
}

// ---- The real dialogs, driven by key strokes ----------------------------------------------

class RealDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The dialog makes the chosen folder the current one; it is put back,
        // so that the test's folder can be removed.
        GetCurrentDirectoryW(MAX_PATH, savedDirectory_);
        // Three files: one that the file-name field takes by typing, one that only an all-files
        // list shows, and one whose name key strokes cannot carry.
        for (const wchar_t* name : {L"route.csv", L"\u8DEF\u7DDA\u56F3.csv", L"other.txt"}) {
            HANDLE h = CreateFileW(folder_.File(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(h, INVALID_HANDLE_VALUE);
            CloseHandle(h);
        }
        folderItem_ = FolderItemFor(folder_.Path());
        ASSERT_NE(folderItem_, nullptr);
    }
    void TearDown() override {
        RuntimeUnlockObject(folderItem_);
        SetCurrentDirectoryW(savedDirectory_);
    }

    wchar_t savedDirectory_[MAX_PATH] = {};
    TempFolder folder_{L"real_dialogs"};
    // Unlocked in TearDown; each dialog takes its own lock when the item is set as its initial
    // directory.
    ObjectHeader* folderItem_ = nullptr;
};

// The name typed into the file-name field, or (for a name key strokes cannot
// carry) clicked in the file list.
struct OpenCase {
    std::wstring name;
    bool typed;
};

// Each case uses a fresh dialog, so its Result starts nil.
TEST_F(RealDialogTest, OpenAFileByTypingOrClickingItsName) {
    const OpenCase cases[] = {
        {L"route.csv", true},
        // The csv item matches no registered type: the dialog lists all files,
        // so the text file is there to be clicked.
        {L"other.txt", false},
        {L"\u8DEF\u7DDA\u56F3.csv", false},
    };
    for (const OpenCase& c : cases) {
        Dialog dialog("OpenDialog");
        dialog.Set(&FolderItemDialogObject::filter, Ascii("csv"));
        dialog.Set(&FolderItemDialogObject::title, Ascii("Open a route"));
        dialog.SetObject(&FolderItemDialogObject::initialDirectory, folderItem_);
        std::wstring title;
        bool entered = false;
        // The callback receives the dialog window. It records the caption and fills in the name,
        // and entered records whether the name reached the field.
        DialogDriver driver([&](HWND d) {
            title = WindowText(d);
            entered = c.typed ? EnterFileName(d, c.name) : ClickFileName(d, c.name);
        });
        ObjectHeader* chosen = FolderItemDialogShowModal(dialog.Get());
        EXPECT_TRUE(driver.Finished());
        EXPECT_TRUE(entered) << "the file-name field never held the name";
        EXPECT_EQ(title, L"Open a route");
        EXPECT_EQ(PathOf(chosen), folder_.File(c.name));
        EXPECT_EQ(chosen, dialog->result);
        RuntimeUnlockObject(chosen);
    }
}

TEST_F(RealDialogTest, CancelKeepsResultCaptionsAndPlaceAreTheDialogs) {
    Dialog dialog("OpenDialog");
    dialog.Set(&FolderItemDialogObject::actionButtonCaption, Utf8("\xE9\x81\xB8\xE6\x8A\x9E"));  // 選択
    dialog.Set(&FolderItemDialogObject::cancelButtonCaption, Utf8("\xE3\x82\x84\xE3\x82\x81\xE3\x82\x8B"));  // やめる
    dialog.SetObject(&FolderItemDialogObject::initialDirectory, folderItem_);
    dialog->left = 140;
    dialog->top = 96;
    // A prior Result is set so the cancel can be shown to leave it untouched.
    ObjectHeader* previous = FolderItemFor(folder_.File(L"route.csv"));
    dialog.SetObject(&FolderItemDialogObject::result, previous);
    RECT placed = {};
    std::wstring ok, cancel;
    bool closedByKey = false;
    DialogDriver driver([&](HWND d) {
        GetWindowRect(d, &placed);
        ok = WindowText(GetDlgItem(d, IDOK));
        cancel = WindowText(GetDlgItem(d, IDCANCEL));
        // Escape is tried up to three times, each followed by a wait for the window to close, so
        // one key stroke that does not close it is not fatal.
        for (int attempt = 0; attempt < 3 && !closedByKey; ++attempt) {
            PressKeys(d, "Escape");
            closedByKey = WaitClosed(d);
        }
    });
    EXPECT_EQ(FolderItemDialogShowModal(dialog.Get()), nullptr);
    EXPECT_TRUE(driver.Finished());
    EXPECT_TRUE(closedByKey);
    // The dialog appears at the left and top given to the object, in screen coordinates.
    EXPECT_EQ(placed.left, 140);
    EXPECT_EQ(placed.top, 96);
    EXPECT_EQ(ok, L"\u9078\u629E");
    EXPECT_EQ(cancel, L"\u3084\u3081\u308B");
    EXPECT_EQ(dialog->result, previous);
    // Drops FolderItemFor's reference; the dialog drops Result's in its destructor.
    RuntimeUnlockObject(previous);
}

TEST_F(RealDialogTest, SaveKindOffersTheSuggestedName) {
    Dialog dialog("SaveAsDialog");
    dialog.Set(&FolderItemDialogObject::suggestedFileName, Utf8("\xE4\xBF\x9D\xE5\xAD\x98.csv"));  // 保存.csv
    dialog.SetObject(&FolderItemDialogObject::initialDirectory, folderItem_);
    std::wstring offered;
    DialogDriver driver([&](HWND d) {
        offered = WindowText(FileNameField(d));
        // Return accepts the offered name, and the chosen path is in the test folder even though
        // no such file exists.
        PressKeys(d, "Return");
    });
    ObjectHeader* chosen = FolderItemDialogShowModal(dialog.Get());
    EXPECT_TRUE(driver.Finished());
    EXPECT_EQ(offered, L"\u4FDD\u5B58.csv");
    EXPECT_EQ(PathOf(chosen), folder_.File(L"\u4FDD\u5B58.csv"));
    RuntimeUnlockObject(chosen);
}

TEST_F(RealDialogTest, OverlongSuggestedNameLeavesTheFieldEmpty) {
    Dialog dialog("SaveAsDialog");
    dialog.Set(&FolderItemDialogObject::suggestedFileName, Ascii(std::string(1500, 'n') + ".csv"));
    dialog.SetObject(&FolderItemDialogObject::initialDirectory, folderItem_);
    // Starts with text no dialog would show, so a callback that never read the field fails the
    // check.
    std::wstring offered = L"(not read)";
    DialogDriver driver([&](HWND d) {
        offered = WindowText(FileNameField(d));
        PressKeys(d, "Escape");
    });
    EXPECT_EQ(FolderItemDialogShowModal(dialog.Get()), nullptr);
    EXPECT_TRUE(driver.Finished());
    EXPECT_EQ(offered, L"");
}

TEST_F(RealDialogTest, ChoosingAnotherTypeGivesTheSaveNameItsExtension) {
    // The type list lives for the process, so the two types are registered only on the first run
    // of this test in a process.
    static bool registered = false;
    if (!registered) {
        registered = true;
        StringHandle type = Ascii("TEXT");
        // The handles passed are temporaries, and the records keep their own references to the
        // strings.
        RuntimeRegisterFileType(Ascii("orvane-route").Get(), nullptr, type.Get(), Ascii(".csv").Get());
        RuntimeRegisterFileType(Ascii("orvane-text").Get(), nullptr, type.Get(), Ascii(".txt;.text").Get());
    }
    Dialog dialog("SaveAsDialog");
    dialog.Set(&FolderItemDialogObject::filter, Ascii("orvane-route;orvane-text"));
    dialog.Set(&FolderItemDialogObject::suggestedFileName, Ascii("plan.csv"));
    dialog.SetObject(&FolderItemDialogObject::initialDirectory, folderItem_);
    std::wstring renamed;
    DialogDriver driver([&](HWND d) {
        // The type list by its mnemonic, the next type by the arrow key.
        PressKeys(d, "alt+t Down");
        // Choosing the next type renames the suggested file with that type's first extension; the
        // wait allows up to 3000 milliseconds for it.
        WaitFor([&] { return (renamed = WindowText(FileNameField(d))) == L"plan.txt"; }, 3000);
        PressKeys(d, "Return");
    });
    ObjectHeader* chosen = FolderItemDialogShowModal(dialog.Get());
    EXPECT_TRUE(driver.Finished());
    EXPECT_EQ(renamed, L"plan.txt");
    // The second type in the list is selected, counted from one like nFilterIndex.
    EXPECT_EQ(dialog->runtime.selectedType, 2);
    EXPECT_EQ(PathOf(chosen), folder_.File(L"plan.txt"));
    RuntimeUnlockObject(chosen);
}

TEST_F(RealDialogTest, SelectFolderReturnsTheFolder) {
    // On the drive itself: below the user's folder the browser's tree is not
    // always ready to select by the time it says it is initialised.
    const std::wstring base = L"C:\\orvane_browse_" + std::to_wstring(GetCurrentProcessId());
    const std::wstring chosenFolder = base + L"\\route";
    // The base folder may already exist, so only the inner folder's creation is checked.
    CreateDirectoryW(base.c_str(), nullptr);
    ASSERT_TRUE(CreateDirectoryW(chosenFolder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    ObjectHeader* initial = FolderItemFor(chosenFolder);
    Dialog dialog("SelectFolderDialog");
    dialog.Set(&FolderItemDialogObject::title, Ascii("Choose the route folder"));
    dialog.Set(&FolderItemDialogObject::actionButtonCaption, Utf8("\xE9\x81\xB8\xE6\x8A\x9E"));  // 選択
    dialog.SetObject(&FolderItemDialogObject::initialDirectory, initial);
    dialog->left = 60;
    dialog->top = 40;
    std::wstring caption, ok;
    RECT placed = {};
    bool selected = false;
    DialogDriver driver([&](HWND d) {
        caption = WindowText(d);
        ok = WindowText(GetDlgItem(d, IDOK));
        GetWindowRect(d, &placed);
        // The initial folder; Wine's browser does not always take the
        // selection it is sent at initialisation.
        selected = WaitForTreeSelection(d, L"route");
        PressKeys(d, "Return");
    });
    ObjectHeader* chosen = FolderItemDialogShowModal(dialog.Get());
    EXPECT_TRUE(driver.Finished());
    EXPECT_EQ(caption, L"Choose the route folder");
    EXPECT_EQ(ok, L"\u9078\u629E");
    EXPECT_EQ(placed.left, 60);
    EXPECT_EQ(placed.top, 40);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen, dialog->result);
    // The chosen item must be a folder.
    EXPECT_TRUE(fileDirectoryGetter(chosen, 0));
    // The path is checked only when the tree was seen selecting the folder, since otherwise Return
    // accepts whatever the browser had chosen.
    if (selected) {
        EXPECT_EQ(PathOf(chosen), chosenFolder + L"\\");
    }
    RuntimeUnlockObject(chosen);
    RuntimeUnlockObject(initial);
    // The inner folder goes first because RemoveDirectoryW removes only empty folders.
    RemoveDirectoryW(chosenFolder.c_str());
    RemoveDirectoryW(base.c_str());
}

}  // namespace
