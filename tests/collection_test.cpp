// Collection and ObjectCursor as compiled module code uses them: classes
// found by name, members called through the static methods and property
// rows of the class records; references, positions, keys without regard to
// letter case, and the exceptions bad positions and receivers raise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/ObjectHandle.h"
#include "objects/RuntimeObjectFoundation.h"
#include "orvane/exports.h"
#include "strings/string.h"
#include "tests/TestSupport.h"

namespace {

// Checks the runtime's Collection and ObjectCursor classes the way compiled module code reaches
// them: classes looked up by name, methods found by their exact signature strings and called
// through their rows, and properties read through their getters. Each test builds objects with
// New, works on them through the fixture's helpers or CallThroughRow, and checks results,
// reference counts and the names of raised exceptions. Positions start at 1, and keys match
// whatever their letter case. The fixture compares the live-object count before and after each
// test, so any reference a call keeps or loses makes the test fail.
const char kAdd[] = "Add%%o<Collection>o<Object>s";
const char kItemAt[] = "Item%o<Object>%o<Collection>i";
const char kItemKeyed[] = "Item%o<Object>%o<Collection>s";
const char kKeyAt[] = "Key%s%o<Collection>i";
const char kHasKey[] = "HasKey%b%o<Collection>s";
const char kRemoveAt[] = "Remove%%o<Collection>i";
const char kRemoveKeyed[] = "Remove%%o<Collection>s";
const char kClear[] = "Clear%%o<Collection>";
const char kCursorConstructor[] = "ObjectCursor%%o<ObjectCursor>o<Collection>";
const char kMoveNext[] = "MoveNext%b%o<ObjectCursor>";
const char kReset[] = "Reset%%o<ObjectCursor>";

// Adopts the returned string so its reference is released on return, and copies it by length, so
// the text need not end in a NUL.
std::string Text(StringValue* owned) {
    StringHandle h = StringHandle::Adopt(owned);
    return std::string(h.Text(), size_t(h.Length()));
}

class CollectionTest : public ::testing::Test {
protected:
    // The count is taken before any test objects exist; the handles in a test body are destroyed
    // before TearDown, so every reference must have been given back by then.
    void SetUp() override { live_ = RuntimeLiveObjectCount(); }
    void TearDown() override { EXPECT_EQ(RuntimeLiveObjectCount(), live_) << "objects leaked"; }

    // Adopt takes over the one reference NewObjectOf returns, so a fresh object starts at refCount
    // 1, as the later checks assume.
    static ObjectHandle New(const char* className) { return ObjectHandle::Adopt(NewObjectOf(className)); }

    // The key handle lives until the call returns; the value keeps its own reference, and the
    // collection adds a separate one.
    static void Add(const ObjectHandle& c, const ObjectHandle& value, const char* key) {
        StringHandle k(key);
        CallThroughRow<void>(c.Get(), kAdd, value.Get(), k.Get());
    }
    // Item returns a reference the caller owns, so it is adopted here and released when the handle
    // goes; the check after the key lookups relies on this.
    static ObjectHandle ItemAt(const ObjectHandle& c, int32_t position) {
        return ObjectHandle::Adopt(CallThroughRow<ObjectHeader*>(c.Get(), kItemAt, position));
    }
    static ObjectHandle ItemKeyed(const ObjectHandle& c, const char* key) {
        StringHandle k(key);
        return ObjectHandle::Adopt(CallThroughRow<ObjectHeader*>(c.Get(), kItemKeyed, k.Get()));
    }
    static int32_t Count(const ObjectHandle& c) { return GetThroughRow<int32_t>(c.Get(), "Count"); }

    int32_t live_ = 0;
};

// The method count must match the list exactly, so adding or dropping a static method fails here;
// properties are compared in declaration order and must all be read-only.
TEST_F(CollectionTest, TheClassesAreFoundByNameWithTheirMembers) {
    struct Case {
        const char* className;
        int32_t instanceSize;
        std::vector<std::string> methods;
        std::vector<std::string> properties;
    } cases[] = {
        {"Collection", 32,
         {kAdd, kItemAt, kItemKeyed, kKeyAt, kHasKey, kRemoveAt, kRemoveKeyed, kClear},
         {"Count%i"}},
        {"ObjectCursor", 36, {kCursorConstructor, kMoveNext, kReset}, {"Value%o<Object>", "Key%s", "EOF%b"}},
    };
    for (const Case& c : cases) {
        ClassRecord* cls = ClassNamed(c.className);
        ASSERT_NE(cls, nullptr) << c.className;
        EXPECT_EQ(cls->instanceSize, c.instanceSize) << c.className;
        EXPECT_EQ(cls->staticMethodCount, int32_t(c.methods.size())) << c.className;
        for (const std::string& m : c.methods) {
            const MethodEntry* e = StaticMethodSigned(cls, m);
            EXPECT_TRUE(e && e->function) << m;
        }
        ASSERT_EQ(cls->propertyCount, int32_t(c.properties.size())) << c.className;
        for (size_t i = 0; i < c.properties.size(); ++i) {
            EXPECT_EQ(StringText(cls->properties[i].declaration), c.properties[i]);
            EXPECT_NE(cls->properties[i].getter, nullptr) << c.properties[i];
            EXPECT_EQ(cls->properties[i].setter, nullptr) << c.properties[i] << " is read-only";
        }
    }
}

TEST_F(CollectionTest, ItemsAreReachedByPositionAndByKeyInAnyLetterCase) {
    ObjectHandle c = New("Collection");
    ObjectHandle a = New("CollectionElement"), b = New("CollectionElement"), d = New("CollectionElement");
    ASSERT_TRUE(c && a && b && d);
    EXPECT_EQ(Count(c), 0);
    // The keys differ in case from the lookups below so that case-insensitive matching is tested.
    Add(c, a, "Alpha");
    Add(c, b, "beta");
    // An empty key stores the entry without a key: it has a position and an empty Key, but no key
    // lookup finds it.
    Add(c, d, "");  // no key
    EXPECT_EQ(Count(c), 3);
    // One reference belongs to the handle a and one to the collection.
    EXPECT_EQ(a.Get()->refCount, 2) << "the collection holds a reference";

    struct Positioned {
        int32_t position;
        ObjectHeader* value;
        const char* key;
    } positions[] = {{1, a.Get(), "Alpha"}, {2, b.Get(), "beta"}, {3, d.Get(), ""}};
    for (const Positioned& p : positions) {
        EXPECT_EQ(ItemAt(c, p.position).Get(), p.value) << p.position;
        EXPECT_EQ(Text(CallThroughRow<StringValue*>(c.Get(), kKeyAt, p.position)), p.key) << p.position;
    }
    struct Keyed {
        const char* key;
        ObjectHeader* value;
    } keys[] = {{"alpha", a.Get()}, {"ALPHA", a.Get()}, {"Beta", b.Get()}, {"gamma", nullptr}, {"", nullptr}};
    for (const Keyed& k : keys) {
        EXPECT_EQ(ItemKeyed(c, k.key).Get(), k.value) << k.key;
        StringHandle key(k.key);
        EXPECT_EQ(CallThroughRow<int32_t>(c.Get(), kHasKey, key.Get()) != 0, k.value != nullptr) << k.key;
    }
    EXPECT_EQ(a.Get()->refCount, 2) << "Item's references were given back";
}

TEST_F(CollectionTest, RemovingByKeyOrPositionClosesTheGapAndReleasesTheValue) {
    ObjectHandle c = New("Collection");
    ObjectHandle a = New("CollectionElement"), b = New("CollectionElement"), d = New("CollectionElement");
    Add(c, a, "a");
    Add(c, b, "b");
    Add(c, d, "d");
    StringHandle key("A");
    // "A" matches the entry added as "a", because removal by key ignores letter case as lookup
    // does.
    CallThroughRow<void>(c.Get(), kRemoveKeyed, key.Get());
    EXPECT_EQ(a.Get()->refCount, 1);
    EXPECT_EQ(Count(c), 2);
    // Removing the first entry moves b from position 2 to 1.
    EXPECT_EQ(ItemAt(c, 1).Get(), b.Get());
    EXPECT_EQ(ItemKeyed(c, "a").Get(), nullptr) << "the key went with its entry";
    CallThroughRow<void>(c.Get(), kRemoveAt, 1);
    EXPECT_EQ(b.Get()->refCount, 1);
    EXPECT_EQ(Count(c), 1);
    EXPECT_EQ(ItemAt(c, 1).Get(), d.Get());
    EXPECT_EQ(ItemKeyed(c, "D").Get(), d.Get());
    StringHandle missing("zz");
    CallThroughRow<void>(c.Get(), kRemoveKeyed, missing.Get());  // nothing to remove
    EXPECT_EQ(Count(c), 1);
    // The re-added entry goes after d, at position 2.
    Add(c, a, "a");  // the same key can be used again
    EXPECT_EQ(ItemKeyed(c, "a").Get(), a.Get());
    CallThroughRow<void>(c.Get(), kClear);
    EXPECT_EQ(Count(c), 0);
    EXPECT_EQ(a.Get()->refCount, 1);
    EXPECT_EQ(d.Get()->refCount, 1);
}

TEST_F(CollectionTest, AddingUnderAKeyThatIsThereReplacesTheValueInPlace) {
    ObjectHandle c = New("Collection");
    ObjectHandle a = New("CollectionElement"), b = New("CollectionElement"), d = New("CollectionElement");
    Add(c, a, "key");
    Add(c, b, "other");
    // "KEY" matches "key", so d takes that entry's place at position 1 and Count stays 2.
    Add(c, d, "KEY");
    EXPECT_EQ(Count(c), 2);
    EXPECT_EQ(ItemAt(c, 1).Get(), d.Get());
    // The stored key keeps the spelling of the first Add, not that of the replacing one.
    EXPECT_EQ(Text(CallThroughRow<StringValue*>(c.Get(), kKeyAt, 1)), "key") << "the entry keeps its key";
    EXPECT_EQ(a.Get()->refCount, 1) << "the replaced value was let go";
    EXPECT_EQ(d.Get()->refCount, 2);
    // Storing the value an entry already holds adds no second reference: d stays at 2, its handle
    // plus one entry.
    Add(c, d, "key");  // the value it holds already
    EXPECT_EQ(d.Get()->refCount, 2);
    // Entries without a key never replace one another; nil values are kept.
    Add(c, a, "");
    Add(c, a, "");
    ObjectHandle none;
    Add(c, none, "nothing");
    EXPECT_EQ(Count(c), 5);
    // The handle plus the two keyless entries gives 3; the entry a once held under "key" now holds
    // d.
    EXPECT_EQ(a.Get()->refCount, 3);
    EXPECT_EQ(ItemKeyed(c, "nothing").Get(), nullptr);
    StringHandle key("nothing");
    // HasKey is true even though Item gives nil, which is how a stored nil is told apart from a
    // missing key.
    EXPECT_NE(CallThroughRow<int32_t>(c.Get(), kHasKey, key.Get()), 0);
}

TEST_F(CollectionTest, ReleasingTheCollectionReleasesEveryValue) {
    ObjectHandle a = New("CollectionElement");
    {
        ObjectHandle c = New("Collection");
        // Forty distinct keys make forty entries, each with its own reference: 1 + 40 = 41.
        for (int i = 0; i < 40; ++i) Add(c, a, ("k" + std::to_string(i)).c_str());
        EXPECT_EQ(a.Get()->refCount, 41);
    }
    // Destroying the collection releases all forty entry references.
    EXPECT_EQ(a.Get()->refCount, 1);
}

TEST_F(CollectionTest, BadPositionsAndReceiversRaiseAndChangeNothing) {
    ObjectHandle c = New("Collection");
    ObjectHandle a = New("CollectionElement");
    Add(c, a, "a");
    const PropertyEntry* count = PropertyNamed(c.Get()->classPtr, "Count");
    // These functions are called straight from the rows so that nil receivers and an object of
    // another class can be passed to them.
    auto countOf = reinterpret_cast<int32_t(__cdecl*)(ObjectHeader*, int32_t)>(count->getter);
    const MethodEntry* itemAt = StaticMethodSigned(c.Get()->classPtr, kItemAt);
    auto itemOf = reinterpret_cast<ObjectHeader*(__cdecl*)(ObjectHeader*, int32_t)>(itemAt->function);
    const MethodEntry* removeAt = StaticMethodSigned(c.Get()->classPtr, kRemoveAt);
    auto remove = reinterpret_cast<void(__cdecl*)(ObjectHeader*, int32_t)>(removeAt->function);

    // Records, in order, the names of the exceptions raised while it is in scope; the list below
    // expects one name for each of the eight bad calls.
    RaisedExceptions raised;
    // With one entry the only valid position is 1, so 0, 2, -5, Remove at 2 and Key at 9 raise the
    // five OutOfBoundsException entries.
    EXPECT_EQ(itemOf(c.Get(), 0), nullptr);
    EXPECT_EQ(itemOf(c.Get(), 2), nullptr);
    EXPECT_EQ(itemOf(c.Get(), -5), nullptr);
    remove(c.Get(), 2);
    EXPECT_EQ(Text(CallThroughRow<StringValue*>(c.Get(), kKeyAt, 9)), "");
    // The nil receivers give the two NilObjectException entries, and the element passed as a
    // collection gives IllegalCastException; each failing call returns 0, nil or an empty string.
    EXPECT_EQ(countOf(nullptr, 0), 0);
    EXPECT_EQ(itemOf(nullptr, 1), nullptr);
    EXPECT_EQ(countOf(a.Get(), 0), 0) << "an object of another class";
    EXPECT_EQ(raised.names,
              (std::vector<std::string>{"OutOfBoundsException", "OutOfBoundsException", "OutOfBoundsException",
                                        "OutOfBoundsException", "OutOfBoundsException", "NilObjectException",
                                        "NilObjectException", "IllegalCastException"}));
    // None of the failed calls changed the contents or the references.
    EXPECT_EQ(Count(c), 1);
    EXPECT_EQ(a.Get()->refCount, 2);
}

TEST_F(CollectionTest, ACursorWalksTheEntriesInOrderWithTheirKeys) {
    ObjectHandle c = New("Collection");
    ObjectHandle a = New("CollectionElement"), b = New("CollectionElement"), d = New("CollectionElement");
    Add(c, a, "first");
    Add(c, b, "");
    Add(c, d, "Third");
    ObjectHandle cursor = New("ObjectCursor");
    // The constructor keeps its own reference to the collection, so refCount goes from 1 to 2.
    CallThroughRow<void>(cursor.Get(), kCursorConstructor, c.Get());
    EXPECT_EQ(c.Get()->refCount, 2) << "the cursor holds the collection";

    std::vector<ObjectHeader*> values;
    std::vector<std::string> keys;
    bool more = true;
    // The cursor stands on the first entry before any MoveNext, so each pass reads and then moves;
    // the guard ends the loop after ten passes if MoveNext never returns false.
    for (int guard = 0; more && guard < 10; ++guard) {
        EXPECT_EQ(GetThroughRow<int32_t>(cursor.Get(), "EOF"), 0);
        ObjectHandle v = ObjectHandle::Adopt(GetThroughRow<ObjectHeader*>(cursor.Get(), "Value"));
        values.push_back(v.Get());
        keys.push_back(Text(GetThroughRow<StringValue*>(cursor.Get(), "Key")));
        more = CallThroughRow<int32_t>(cursor.Get(), kMoveNext) != 0;
    }
    EXPECT_EQ(values, (std::vector<ObjectHeader*>{a.Get(), b.Get(), d.Get()}));
    EXPECT_EQ(keys, (std::vector<std::string>{"first", "", "Third"}));
    EXPECT_NE(GetThroughRow<int32_t>(cursor.Get(), "EOF"), 0);
    // Past the end, Value is nil, so there is no reference to adopt here.
    EXPECT_EQ(GetThroughRow<ObjectHeader*>(cursor.Get(), "Value"), nullptr);
    EXPECT_EQ(CallThroughRow<int32_t>(cursor.Get(), kMoveNext), 0) << "stays past the end";

    // Reset moves back to the first entry, as the EOF and Value checks below show.
    CallThroughRow<void>(cursor.Get(), kReset);
    EXPECT_EQ(GetThroughRow<int32_t>(cursor.Get(), "EOF"), 0);
    ObjectHandle again = ObjectHandle::Adopt(GetThroughRow<ObjectHeader*>(cursor.Get(), "Value"));
    EXPECT_EQ(again.Get(), a.Get());

    // It reads the collection as it is: the first entry removed, it stands on the next.
    CallThroughRow<void>(c.Get(), kRemoveAt, 1);
    ObjectHandle now = ObjectHandle::Adopt(GetThroughRow<ObjectHeader*>(cursor.Get(), "Value"));
    EXPECT_EQ(now.Get(), b.Get());

    // It keeps the collection alive after the module lets it go.
    ObjectHeader* collection = c.Get();
    // Releasing the handle leaves only the cursor's reference, so the collection is not freed.
    c.Reset();
    EXPECT_EQ(collection->refCount, 1);
    // With b and d left, MoveNext goes from position 1 to 2 and finds d.
    EXPECT_EQ(CallThroughRow<int32_t>(cursor.Get(), kMoveNext), 1);
    ObjectHandle last = ObjectHandle::Adopt(GetThroughRow<ObjectHeader*>(cursor.Get(), "Value"));
    EXPECT_EQ(last.Get(), d.Get());
}

TEST_F(CollectionTest, ACursorOnNothingIsAtItsEnd) {
    struct Case {
        const char* what;
        bool construct;
        bool collection;
    } cases[] = {{"never constructed", false, false}, {"on nil", true, false}, {"on an empty collection", true, true}};
    for (const Case& k : cases) {
        ObjectHandle cursor = New("ObjectCursor");
        ObjectHandle c = k.collection ? New("Collection") : ObjectHandle();
        // In the "on nil" case c is empty, so the constructor gets a nil collection.
        if (k.construct) CallThroughRow<void>(cursor.Get(), kCursorConstructor, c.Get());
        EXPECT_NE(GetThroughRow<int32_t>(cursor.Get(), "EOF"), 0) << k.what;
        EXPECT_EQ(GetThroughRow<ObjectHeader*>(cursor.Get(), "Value"), nullptr) << k.what;
        EXPECT_EQ(CallThroughRow<int32_t>(cursor.Get(), kMoveNext), 0) << k.what;
    }
    // A cursor given an object of another class raises and stays on nothing.
    ObjectHandle cursor = New("ObjectCursor");
    ObjectHandle other = New("CollectionElement");
    RaisedExceptions raised;
    // The wrong class raises once, and the cursor neither holds the object nor moves off its end,
    // which the refCount of 1 confirms.
    CallThroughRow<void>(cursor.Get(), kCursorConstructor, other.Get());
    EXPECT_EQ(raised.names, std::vector<std::string>{"IllegalCastException"});
    EXPECT_NE(GetThroughRow<int32_t>(cursor.Get(), "EOF"), 0);
    EXPECT_EQ(other.Get()->refCount, 1);
}

}  // namespace
