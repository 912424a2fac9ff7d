// Push buttons, check boxes and static texts in windows, built as compiled
// module code builds them: module subclasses laid out through _PaneChild,
// handlers written into their event tables. Mnemonics and their accelerator
// entries, the check box's change routine, Push, the mouse (xdotool on the
// display), Enter, Esc and Alt with real keys (SendInput), and static text
// read back from the screen. The program moves the pointer: it runs alone.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "graphics/FontCache.h"
#include "loader/ExportTable.h"
#include "objects/ObjectDefinition.h"
#include "objects/ObjectHandle.h"
#include "objects/intrinsicInterfaces.h"
#include "orvane/exports.h"
#include "startup/ProcessState.h"
#include "startup/RuntimeMain.h"
#include "startup/Win32Owners.h"
#include "tests/EventRecorder.h"
#include "tests/ModuleWindows.h"
#include "tests/RealInput.h"
#include "tests/TestSupport.h"
#include "tests/WindowTestSupport.h"
#include "ui/AcceleratorList.h"
#include "ui/CheckBox.h"
#include "ui/ControlObject.h"
#include "ui/Controls.h"
#include "ui/Focus.h"
#include "ui/Mnemonic.h"
#include "ui/PushButton.h"
#include "ui/StaticText.h"
#include "ui/SubPane.h"
#include "ui/ViewWindow.h"
#include "ui/WindowObject.h"
#include "ui/win32windows.h"
#include "ui/window.h"

namespace {

// Returns the text of the object's class name. ControlClass names each class after its control, so
// this is both the key into setups and the prefix of every recorded event, such as "Quit.Action".
std::string NameOf(ObjectHeader* o) { return StringText(o->classPtr->name); }
std::string Point(int x, int y) { return " " + std::to_string(x) + "," + std::to_string(y); }

// Property indexes (Control 0-6, RectControl 7-24, then the class's own).
enum { kVisible = 11, kLeft = 12, kTop = 13, kWidth = 14, kHeight = 15, kEnabled = 16 };
// These continue after the 25 inherited properties, in the order the class-record test checks:
// Caption 25, Default 26, Cancel 27, TextFont 28, TextSize 29.
enum { kButtonCaption = 25, kButtonDefault = 26, kButtonCancel = 27, kButtonTextSize = 29 };
// Caption, Value and State are the first three properties of the check box's own list, starting at
// 25.
enum { kBoxCaption = 25, kBoxValue = 26, kBoxState = 27 };
// Text is 25 and Caption is 26, so a static text's caption is set through index 26. TextColor (28)
// is not listed here because ControlLayout sets the colour through the style setter instead.
enum { kStaticText = 25, kStaticCaption = 26, kStaticAlign = 27, kStaticSize = 30, kStaticBold = 31,
       kStaticMultiLine = 34 };
// Event indexes after Control's 3 and RectControl's 4.
enum { kActionAt = 7, kMouseDownAt = 8, kMouseUpAt = 9, kGotFocusAt = 10, kLostFocusAt = 11 };
// A static text has no Action or focus events, so its own list starts at 7 with AcceleratorKey,
// followed by MouseDown, MouseDrag and MouseUp.
enum { kAcceleratorKeyAt = 7, kStaticMouseDownAt = 8, kStaticMouseDragAt = 9, kStaticMouseUpAt = 10 };

// The kind picks three things: the intrinsic base in BaseOf, which properties ControlLayout
// writes, and which event slots ControlClass fills.
enum class Kind { kButton, kBox, kStatic };

// What a control class of the scenario is and does, by class name.
struct Plan {
    // Button is the default, so a name that is missing from setups still lays out as an 80 by 24
    // button.
    Kind kind = Kind::kButton;
    int left = 0, top = 0, width = 80, height = 24;
    std::string caption;
    bool isDefault = false, isCancel = false;
    bool enabled = true;
    bool value = false;
    // 0 is left, 1 is centred and 2 is right, following the alignment test and StaticTextLineLeft.
    int align = 0;
    // The colour is written as 0xRRGGBB: 0xFF0000 is red, as the greying cases show.
    uint32_t color = 0;
    // 0 leaves the runtime's default size; the font test expects a height of 12 for that case.
    int textSize = 0;
    bool bold = false;
    bool multiLine = false;
    // When true, the click belongs to the handler: a button raises no Action, a check box does not
    // toggle, and a static text also receives MouseUp and drags.
    bool mouseDown = false;  // MouseDown's result
};

// Declared ahead because OpenWindow uses it before the window's handlers are defined further down.
ClassRecord* TestWindowClass();

// Each test's state, which the handlers below read and write through
// Current(): a fresh fixture for every test.
class ButtonsTest : public WindowFixture<ButtonsTest> {
public:
    // Keyed by class name. ControlLayout, OnAction, OnMouseDown and WinCreateControls all read it;
    // std::map::operator[] inserts a default Plan for a name it does not yet hold.
    std::map<std::string, Plan> setups;
    std::vector<std::string> toCreate;  // the control classes CreateControls makes, in order
    // A check box's Action handler assigns this value (once) when set.
    std::map<std::string, int> assignInAction;
    // The control whose Action handler closes its window.
    std::string closeInAction;

protected:
    // Opens a window with the controls, shown, in front and painted.
    ObjectHandle OpenWindow(const std::vector<std::pair<std::string, Plan>>& controls) {
        // The plans must be in place before the window opens, because CreateControls and each
        // control's _Layout run while OpenModuleWindow builds the window, and they reach this
        // fixture through Current().
        for (const auto& c : controls) {
            setups[c.first] = c.second;
            toCreate.push_back(c.first);
        }
        ObjectHandle w = OpenModuleWindow(TestWindowClass(), true);
        // Events raised while the window opens are dropped, so each test compares only what it
        // provokes itself.
        events.Clear();
        return w;
    }
    // Produces an xdotool script. It moves to the window's client point converted to screen
    // coordinates, presses and releases button 1, and pauses between steps so the messages are
    // handled in order.
    static std::string Click(const ObjectHandle& w, int x, int y) {
        return "mousemove " + ScreenAt(Handle(w), x, y) + " sleep 0.2 mousedown 1 sleep 0.1 mouseup 1 sleep 0.2";
    }
};

// Gives the free handlers below, which have no fixture pointer, a short way to reach the fixture's
// static Record.
void Record(const std::string& e) { ButtonsTest::Record(e); }

// This is the _Layout method of the _PaneChild interface. It collects the common rectangle,
// visibility and enabled values, then adds the kind's own properties, all through the index enums
// above.
void __cdecl ControlLayout(ObjectHeader* c) {
    ButtonsTest* t = ButtonsTest::Current();
    // Without a running test there are no plans to read, so the control keeps its class defaults.
    if (!t) return;
    // A name that was never planned gets a default Plan inserted here, which is an empty-captioned
    // 80 by 24 button.
    const Plan& s = t->setups[NameOf(c)];
    Packed p;
    p.Int(kLeft, s.left).Int(kTop, s.top).Int(kWidth, s.width).Int(kHeight, s.height).Bool(kVisible, true)
        .Bool(kEnabled, s.enabled);
    switch (s.kind) {
        case Kind::kButton:
            p.Text(kButtonCaption, s.caption).Bool(kButtonDefault, s.isDefault).Bool(kButtonCancel, s.isCancel)
                .Int(kButtonTextSize, s.textSize);
            break;
        case Kind::kBox: p.Text(kBoxCaption, s.caption).Bool(kBoxValue, s.value); break;
        case Kind::kStatic:
            p.Text(kStaticCaption, s.caption).Int(kStaticAlign, s.align).Int(kStaticSize, s.textSize)
                .Bool(kStaticBold, s.bold).Bool(kStaticMultiLine, s.multiLine);
            // The colour does not go through a property index. The style setter is called with the
            // byte offset of textColor in StaticTextObject.
            staticTextStyleSetter(c, int32_t(offsetof(StaticTextObject, textColor)), int32_t(s.color));
            break;
    }
    // Nothing reaches the control until this call applies every value collected above.
    p.SetOn(c);
}
// The remaining two _PaneChild slots: setting the window does nothing, and every control answers
// -1 for its index.
void __cdecl ControlSetWindow(ObjectHeader*, ObjectHeader*) {}
int32_t __cdecl ControlIndex(ObjectHeader*) { return -1; }

// A button records "Name.Action". A check box records its current value, may close its window, and
// may assign a new value once, depending on the fixture's fields.
void __cdecl OnAction(ObjectHeader* c) {
    ButtonsTest* t = ButtonsTest::Current();
    if (!t) return;
    if (t->setups[NameOf(c)].kind == Kind::kBox) {
        Record(NameOf(c) + ".Action " + std::to_string(checkBoxValueGetter(c, 0)));
        if (t->closeInAction == NameOf(c)) {
            // Closing happens inside the change routine. The test that uses this shows the routine
            // then stops before it tells the checked part's receivers.
            ObjectHandle window = ObjectHandle::Adopt(controlWindowGetter(c, 0));
            RuntimeCloseWindow(window.Get());
        }
        // The entry is erased before the setter runs. If the assignment raised Action again, this
        // handler would therefore not assign a second time.
        auto assign = t->assignInAction.find(NameOf(c));
        if (assign != t->assignInAction.end()) {
            int value = assign->second;
            t->assignInAction.erase(assign);
            checkBoxValueSetter(c, 0, value);
        }
        return;
    }
    Record(NameOf(c) + ".Action");
}
// The value returned is the plan's mouseDown flag. Returning true tells the runtime that the
// handler took the click.
bool __cdecl OnMouseDown(ObjectHeader* c, int32_t x, int32_t y) {
    ButtonsTest* t = ButtonsTest::Current();
    if (!t) return false;
    Record(NameOf(c) + ".MouseDown" + Point(x, y));
    return t->setups[NameOf(c)].mouseDown;
}
// This needs no fixture, since it only records the event and always leaves the click to the
// runtime by returning false.
bool __cdecl OnMouseUp(ObjectHeader* c, int32_t x, int32_t y) {
    Record(NameOf(c) + ".MouseUp" + Point(x, y));
    return false;
}
void __cdecl OnMouseDrag(ObjectHeader* c, int32_t x, int32_t y) { Record(NameOf(c) + ".MouseDrag" + Point(x, y)); }
void __cdecl OnGotFocus(ObjectHeader* c) { Record(NameOf(c) + ".GotFocus"); }
void __cdecl OnLostFocus(ObjectHeader* c) { Record(NameOf(c) + ".LostFocus"); }
void __cdecl OnAcceleratorKey(ObjectHeader* c) { Record(NameOf(c) + ".AcceleratorKey"); }

// Every kind other than the two named cases, which is only kStatic, maps to the static text
// definition.
ObjectDefinition* BaseOf(Kind kind) {
    switch (kind) {
        case Kind::kButton: return PushButtonDefinition();
        case Kind::kBox: return CheckBoxDefinition();
        default: return StaticTextDefinition();
    }
}

// One class record is made per name and kind pair and cached in a function-level static that
// outlives each test. A name used again, in any test, gets the same record back.
ClassRecord* ControlClass(const std::string& name, Kind kind) {
    static std::map<std::string, ClassRecord*> made;
    // The reference points into the map's slot, so the assignment below also fills the cache.
    ClassRecord*& c = made[name + "/" + std::to_string(int(kind))];
    if (c) return c;
    // The intrinsic class's interfaces come first, then the module's own.
    int32_t inherited = ClassOfDefinition(BaseOf(kind))->interfaceCount;
    c = ModuleSubclass(BaseOf(kind), name.c_str(), 0, inherited + 1);
    // Slot 0 stays empty and slots 1 to 3 hold function and name pairs. The receiver tables and
    // the export test use the same layout, reading table[i + 1] for the i-th method.
    MethodEntry* table = RuntimeNewVtable(4);
    table[0] = {nullptr, nullptr};
    table[1] = {reinterpret_cast<void*>(&ControlLayout), StringMakeC("_Layout")};
    table[2] = {reinterpret_cast<void*>(&ControlSetWindow), StringMakeC("_SetWindow")};
    table[3] = {reinterpret_cast<void*>(&ControlIndex), StringMakeC("_Index")};
    ClassInterfaces(c)[inherited] = InterfaceEntry{ClassOfDefinition(PaneChildDefinition()), 4, table};
    // Writes a handler into the class's event table at the given index.
    auto set = [&](int at, void* f) { c->events[at].function = f; };
    // A static text fills only its four slots, which start at index 7 like a button's but carry
    // different events, and then returns.
    if (kind == Kind::kStatic) {
        set(kAcceleratorKeyAt, reinterpret_cast<void*>(&OnAcceleratorKey));
        set(kStaticMouseDownAt, reinterpret_cast<void*>(&OnMouseDown));
        set(kStaticMouseDragAt, reinterpret_cast<void*>(&OnMouseDrag));
        set(kStaticMouseUpAt, reinterpret_cast<void*>(&OnMouseUp));
        return c;
    }
    set(kActionAt, reinterpret_cast<void*>(&OnAction));
    set(kMouseDownAt, reinterpret_cast<void*>(&OnMouseDown));
    set(kMouseUpAt, reinterpret_cast<void*>(&OnMouseUp));
    set(kGotFocusAt, reinterpret_cast<void*>(&OnGotFocus));
    set(kLostFocusAt, reinterpret_cast<void*>(&OnLostFocus));
    return c;
}

// ---- The window ---------------------------------------------------------------------------

enum { kWinVisible = 0, kWinLeft = 1, kWinTop = 2, kWinWidth = 3, kWinHeight = 4 };

// The window is placed at 300,200 and is 400 by 300 and visible. Every control plan's left and top
// are client points inside it.
void __cdecl WinLayout(ObjectHeader* w) {
    Packed().Bool(kWinVisible, true).Int(kWinLeft, 300).Int(kWinTop, 200).Int(kWinWidth, 400).Int(kWinHeight, 300)
        .SetOn(w);
}
void __cdecl WinCreateControls(ObjectHeader* w) {
    ButtonsTest* t = ButtonsTest::Current();
    if (!t) return;
    for (const std::string& name : t->toCreate) {
        // The class comes from ControlClass, so the same control name in another test's window
        // reuses the same class record.
        ObjectHandle c = ObjectHandle::Adopt(WindowAllocateObject(w, ControlClass(name, t->setups[name].kind)));
        WindowAddControl(w, c.Get());
    }
}
// Records the byte of the key text's first character: Enter gives 13, Esc 27, Tab 9 and space 32.
// Returning false lets the key go on to the default or cancel button, the focus move or the check
// box.
bool __cdecl WinKeyDown(ObjectHeader*, StringValue* key) {
    Record("KeyDown " + std::to_string(uint8_t(StringText(key)[0])));
    return false;
}

ClassRecord* TestWindowClass() {
    // The window class is made once on first use and shared by every test.
    static ClassRecord* c = [] {
        ClassRecord* w = ModuleSubclass(WindowDefinition(), "ButtonsWindow", 8);
        w->events[kWindowLayout].function = reinterpret_cast<void*>(&WinLayout);
        w->events[kWindowCreateControls].function = reinterpret_cast<void*>(&WinCreateControls);
        w->events[kWindowKeyDown].function = reinterpret_cast<void*>(&WinKeyDown);
        return w;
    }();
    return c;
}

// Receivers of notifications: PerformAction and dataChanged recorded with the receiver's number.
void __cdecl PerformAction(ObjectHeader* r) {
    // Reads the number that NewReceiver stored 28 bytes into the object.
    Record("receiver " + std::to_string(*reinterpret_cast<int32_t*>(reinterpret_cast<uint8_t*>(r) + 28)) +
           ".PerformAction");
}
void __cdecl DataChanged(ObjectHeader* r) {
    Record("receiver " + std::to_string(*reinterpret_cast<int32_t*>(reinterpret_cast<uint8_t*>(r) + 28)) +
           ".DataChanged");
}

// Makes an object whose class implements both the action receiver and the data receiver
// interfaces. Each object is tagged with a number so that the order of notifications can be read
// from the event list.
ObjectHandle NewReceiver(int number) {
    static ClassRecord* cls = [] {
        // Interfaces 0 and 1 are filled below, each with a two-slot table whose slot 0 is empty.
        ClassRecord* c = ModuleSubclass(CollectionElementDefinition(), "ButtonsReceiver", 4, 2);
        MethodEntry* action = RuntimeNewVtable(2);
        action[0] = {nullptr, nullptr};
        action[1] = {reinterpret_cast<void*>(&PerformAction), StringMakeC("PerformAction")};
        MethodEntry* data = RuntimeNewVtable(2);
        data[0] = {nullptr, nullptr};
        data[1] = {reinterpret_cast<void*>(&DataChanged), StringMakeC("dataChanged")};
        ClassInterfaces(c)[0] = InterfaceEntry{ClassOfDefinition(ActionNotificationReceiverDefinition()), 2, action};
        ClassInterfaces(c)[1] = InterfaceEntry{ClassOfDefinition(DataNotificationReceiverDefinition()), 2, data};
        return c;
    }();
    ObjectHandle r = ObjectHandle::Adopt(RuntimeNewObject(cls));
    *reinterpret_cast<int32_t*>(reinterpret_cast<uint8_t*>(r.Get()) + 28) = number;
    return r;
}

// ---- Real input ---------------------------------------------------------------------------

// Key strokes through the system's input queue, as a keyboard gives them:
// each virtual key pressed in order, then released in reverse.
void PressKeys(const std::vector<WORD>& keys) {
    std::vector<INPUT> inputs;
    for (WORD vk : keys) {
        INPUT in = {};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = vk;
        // Each stroke carries the scan code mapped from its virtual key, as a real keyboard would
        // supply one.
        in.ki.wScan = WORD(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
        inputs.push_back(in);
    }
    // Counts down from size - 1 to 0, so releases mirror the presses. For {VK_MENU, 'Q'} the queue
    // is Alt down, Q down, Q up, Alt up.
    for (size_t i = keys.size(); i-- > 0;) {
        INPUT in = inputs[i];
        in.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(in);
    }
    // SendInput returns the number of events it inserted, and a partial insert fails the test at
    // once.
    ASSERT_EQ(SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT)), UINT(inputs.size()));
    // The strokes are queued when SendInput returns: the loop takes them
    // until it has nothing left.
    ASSERT_TRUE(RunUntilIdle());
}

// A block of the screen, from a client point of the window, as colour values.
class ScreenBlock {
public:
    // Copies from the screen device context, not from the window's own drawing. The window must
    // therefore be in front and uncovered, which OpenWindow arranges.
    ScreenBlock(HWND window, int x, int y, int width, int height) : width_(width), height_(height) {
        POINT p = {x, y};
        ClientToScreen(window, &p);
        WindowDC screen(nullptr);
        MemoryDC memory;
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        // A negative height makes the section top-down, so row 0 is the block's top and At(x, y)
        // can index by y * width + x.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        // At 32 bits each pixel is one word, with blue in the low byte and red in bits 16 to 23.
        // The loop below rebuilds these as COLORREF values with RGB.
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        GdiHandle<HBITMAP> bitmap(CreateDIBSection(memory.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        SelectedObject selected(memory.Get(), bitmap.Get());
        BitBlt(memory.Get(), 0, 0, width, height, screen.Get(), p.x, p.y, SRCCOPY);
        // Makes sure the blit has finished writing the section's bits before they are read.
        GdiFlush();
        const auto* words = static_cast<const uint32_t*>(bits);
        for (int i = 0; i < width * height; ++i) {
            uint32_t v = words[i];
            pixels_.push_back(RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF));
        }
    }
    // Row-major lookup into the copied pixels.
    COLORREF At(int x, int y) const { return pixels_[size_t(y * width_ + x)]; }
    // The first and last columns holding a pixel other than the background; -1 when none.
    std::pair<int, int> InkColumns(COLORREF background) const {
        // Each column is scanned top to bottom and left at its first inked pixel. first is set
        // only once, and last moves on with every inked column. For example, ink in columns 5 to
        // 40 gives {5, 40}.
        int first = -1, last = -1;
        for (int x = 0; x < width_; ++x)
            for (int y = 0; y < height_; ++y)
                if (At(x, y) != background) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
        return {first, last};
    }
    // The first and last rows holding a pixel other than the background; -1 when none.
    std::pair<int, int> InkRows(COLORREF background) const {
        // The same scan by rows. The tests compare last rows to detect an underline and first rows
        // to tell a centred line from wrapped lines.
        int first = -1, last = -1;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (At(x, y) != background) {
                    if (first < 0) first = y;
                    last = y;
                    break;
                }
        return {first, last};
    }
    // The darkest pixel (by the sum of its channels).
    COLORREF Darkest() const {
        // Starts from white, so a block with nothing darker returns white. A later pixel replaces
        // the best one only when its channel sum is strictly smaller.
        COLORREF best = RGB(255, 255, 255);
        auto sum = [](COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); };
        for (COLORREF c : pixels_)
            if (sum(c) < sum(best)) best = c;
        return best;
    }

private:
    int width_, height_;
    std::vector<COLORREF> pixels_;
};

// Decimal channels joined by commas; RGB(0x60, 0x60, 0x60) gives "96,96,96".
std::string Rgb(COLORREF c) {
    return std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c));
}

Plan Button(int left, int top, const std::string& caption) {
    Plan s;
    s.kind = Kind::kButton;
    s.left = left, s.top = top, s.caption = caption;
    return s;
}
Plan Box(int left, int top, const std::string& caption, bool value = false) {
    Plan s;
    s.kind = Kind::kBox;
    // Check boxes are 120 wide, against the 80 of the Plan default, so that the caption fits
    // beside the box.
    s.left = left, s.top = top, s.width = 120, s.caption = caption, s.value = value;
    return s;
}
Plan Static(int left, int top, int width, int height, const std::string& caption) {
    Plan s;
    s.kind = Kind::kStatic;
    s.left = left, s.top = top, s.width = width, s.height = height, s.caption = caption;
    return s;
}

// Each wide character becomes one char by value, which keeps the ASCII captions of these tests
// unchanged.
std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// ---- Class records ------------------------------------------------------------------------

TEST_F(ButtonsTest, TheClassRecordsHaveTheSizesAndIndexesCompiledCodeUses) {
    // Sizes and names that compiled code relies on: the instance size, plus the property and event
    // names at their fixed indexes.
    struct Case {
        ObjectDefinition* definition;
        int32_t size;
        std::vector<std::string> properties;  // from index 25 on
        std::vector<std::string> events;      // from index 7 on
    };
    const Case cases[] = {
        {PushButtonDefinition(), 132,
         {"Caption", "Default", "Cancel", "TextFont", "TextSize", "Bold", "Italic", "Underline"},
         {"Action", "MouseDown", "MouseUp", "GotFocus", "LostFocus"}},
        {CheckBoxDefinition(), 152,
         {"Caption", "Value", "State", "TextFont", "TextSize", "Bold", "Italic", "Underline", "DataSource",
          "DataField"},
         {"Action", "MouseDown", "MouseUp", "GotFocus", "LostFocus"}},
        {StaticTextDefinition(), 140,
         {"Text", "Caption", "TextAlign", "TextColor", "TextFont", "TextSize", "Bold", "Italic", "Underline",
          "MultiLine", "DataSource", "DataField"},
         {"AcceleratorKey", "MouseDown", "MouseDrag", "MouseUp"}},
    };
    // For each intrinsic class, the 25 inherited properties and 7 inherited events come first, and
    // the listed names must follow in order.
    for (const Case& c : cases) {
        ClassRecord* cls = ClassOfDefinition(c.definition);
        ASSERT_NE(cls, nullptr);
        EXPECT_EQ(cls->instanceSize, c.size);
        ASSERT_EQ(cls->propertyCount, int32_t(25 + c.properties.size()));
        for (size_t i = 0; i < c.properties.size(); ++i) {
            // The declaration is cut at its first '%', which leaves the property's name to
            // compare.
            std::string d = StringText(cls->properties[25 + i].declaration);
            EXPECT_EQ(d.substr(0, d.find('%')), c.properties[i]);
        }
        ASSERT_EQ(cls->eventCount, int32_t(7 + c.events.size()));
        for (size_t i = 0; i < c.events.size(); ++i) {
            bool found = false;
            // The definition's events are searched by both index and name, so their order in the
            // definition does not matter.
            for (int32_t e = 0; e < c.definition->eventCount; ++e)
                if (c.definition->events[e]->index == int32_t(7 + i) &&
                    std::string(StringText(c.definition->events[e]->name)) == c.events[i])
                    found = true;
            EXPECT_TRUE(found) << c.events[i];
        }
        EXPECT_NE(cls->events[0].function, nullptr) << "the built-in CreatePane";
    }
    // The part returned by checkBoxGetBoundPart has its own class, with its own fixed size.
    EXPECT_EQ(ClassOfDefinition(CheckBoxActionDefinition())->instanceSize, 36);
    // The binding interfaces they implement.
    ObjectHandle button = ObjectHandle::Adopt(CreateInstance(PushButtonDefinition()));
    ObjectHandle box = ObjectHandle::Adopt(CreateInstance(CheckBoxDefinition()));
    EXPECT_TRUE(RuntimeObjectIsa(button.Get(), ClassOfDefinition(ActionSourceDefinition())));
    EXPECT_TRUE(RuntimeObjectIsa(box.Get(), ClassOfDefinition(BooleanProviderDefinition())));
    EXPECT_TRUE(RuntimeObjectIsa(box.Get(), ClassOfDefinition(DataNotifierDefinition())));
    EXPECT_TRUE(RuntimeObjectIsa(box.Get(), ClassOfDefinition(BindingPartInterfaceDefinition())));
}

TEST_F(ButtonsTest, TheEntryPointsAreExportedByNameAndServeTheBindingInterfaces) {
    struct Entry {
        const char* name;
        void* function;
    };
    const Entry entries[] = {
        {"pbAddActionNotificationReceiver", Fn(&pbAddActionNotificationReceiver)},
        {"pbRemoveActionNotificationReceiver", Fn(&pbRemoveActionNotificationReceiver)},
        {"pushButtonPush", Fn(&pushButtonPush)},
        {"checkBoxValueGetter", Fn(&checkBoxValueGetter)},
        {"checkBoxValueSetter", Fn(&checkBoxValueSetter)},
        {"checkBoxGetBoolean", Fn(&checkBoxGetBoolean)},
        {"checkBoxSetBoolean", Fn(&checkBoxSetBoolean)},
        {"checkBoxAddDataNotificationReceiver", Fn(&checkBoxAddDataNotificationReceiver)},
        {"checkBoxRemoveDataNotificationReceiver", Fn(&checkBoxRemoveDataNotificationReceiver)},
        {"checkBoxGetBoundPart", Fn(&checkBoxGetBoundPart)},
        {"cbaAddActionNotificationReceiver", Fn(&cbaAddActionNotificationReceiver)},
        {"cbaRemoveActionNotificationReceiver", Fn(&cbaRemoveActionNotificationReceiver)},
        {"staticCaptionSetter", Fn(&staticCaptionSetter)},
    };
    // Each name must resolve to the address of the same function this test links against.
    for (const Entry& e : entries) EXPECT_EQ(ExportFindForLink(e.name), e.function) << e.name;

    struct Served {
        ObjectHeader* object;
        ObjectDefinition* iface;
        std::vector<void*> functions;  // slots 1, 2, ...
    };
    // Subclasses are used here so the lookup must find the interfaces inherited from the intrinsic
    // class, ahead of the module's own _PaneChild entry.
    ObjectHandle button = ObjectHandle::Adopt(RuntimeNewObject(ControlClass("SubButton", Kind::kButton)));
    ObjectHandle box = ObjectHandle::Adopt(RuntimeNewObject(ControlClass("SubBox", Kind::kBox)));
    StringHandle name("getCheckedAction");
    ObjectHandle part = ObjectHandle::Adopt(checkBoxGetBoundPart(box.Get(), name.Get()));
    const Served served[] = {
        {button.Get(), ActionSourceDefinition(),
         {Fn(&pbAddActionNotificationReceiver), Fn(&pbRemoveActionNotificationReceiver)}},
        {box.Get(), BooleanProviderDefinition(), {Fn(&checkBoxGetBoolean), Fn(&checkBoxSetBoolean)}},
        {box.Get(), DataNotifierDefinition(),
         {Fn(&checkBoxAddDataNotificationReceiver), Fn(&checkBoxRemoveDataNotificationReceiver)}},
        {box.Get(), BindingPartInterfaceDefinition(), {Fn(&checkBoxGetBoundPart)}},
        {part.Get(), ActionSourceDefinition(),
         {Fn(&cbaAddActionNotificationReceiver), Fn(&cbaRemoveActionNotificationReceiver)}},
    };
    for (const Served& s : served) {
        MethodEntry* table = RuntimeLookupInterfaceVtable(s.object, ClassOfDefinition(s.iface));
        ASSERT_NE(table, nullptr) << NameOf(s.object);
        // Slot 0 of every table is the empty entry, so the i-th expected function sits at i + 1.
        for (size_t i = 0; i < s.functions.size(); ++i) EXPECT_EQ(table[i + 1].function, s.functions[i]) << i;
    }
    // The part holds its check box.
    EXPECT_EQ(box.Get()->refCount, 2);
    part = ObjectHandle();
    EXPECT_EQ(box.Get()->refCount, 1);
}

// ---- Mnemonics ----------------------------------------------------------------------------

TEST_F(ButtonsTest, MnemonicsAreParsedByTheirMarks) {
    struct Case {
        const wchar_t* caption;
        const char* shown;
        int markAt;
        const char* drawn;
        const char* key;
    };
    // shown is the visible text, markAt is the marked letter's index in shown, drawn is what goes
    // to the native control, and key names the accelerator. "&&" is a literal ampersand, only the
    // last single mark counts, and a trailing mark with no letter is dropped. For example, "&&&x"
    // shows "&x" with x at index 1.
    const Case cases[] = {
        {L"Save && &Quit", "Save & Quit", 7, "Save && &Quit", "Alt+Q"},
        {L"Fish && Chips", "Fish & Chips", -1, "Fish && Chips", ""},
        {L"&&", "&", -1, "&&", ""},
        {L"&Open", "Open", 0, "&Open", "Alt+O"},
        {L"&a&b", "ab", 1, "a&b", "Alt+B"},  // the last mark counts
        {L"&&&x", "&x", 1, "&&&x", "Alt+X"},
        {L"Ends&", "Ends", -1, "Ends", ""},
        {L"Step &1", "Step 1", 5, "Step &1", "Alt+1"},
        {L"", "", -1, "", ""},
    };
    for (const Case& c : cases) {
        MnemonicCaption m = ParseMnemonic(c.caption);
        EXPECT_EQ(Narrow(m.shown), c.shown) << Narrow(c.caption);
        EXPECT_EQ(m.markAt, c.markAt) << Narrow(c.caption);
        EXPECT_EQ(Narrow(m.drawn), c.drawn) << Narrow(c.caption);
        EXPECT_EQ(m.keyText, c.key) << Narrow(c.caption);
    }
}

TEST_F(ButtonsTest, ACaptionRegistersItsMnemonicWhileThePaneExistsAndAgainWhenItChanges) {
    // Counting against the entries that exist beforehand keeps the check independent of other
    // registered accelerators.
    int before = AcceleratorCount();
    ObjectHandle w = OpenWindow({{"Quit", Button(10, 10, "Save && &Quit")},
                                 {"Plain", Button(10, 50, "Fish && Chips")},
                                 {"Label", Static(10, 90, 150, 20, "&Name:")}});
    // "Plain" has only doubled marks, so only Quit's Q and Label's N add entries.
    EXPECT_EQ(AcceleratorCount(), before + 2) << "only captions with a mark register";
    // On a button the accelerator moves the focus and then raises Action. On a static text it
    // raises AcceleratorKey, and Alt+C matches nothing.
    EXPECT_TRUE(RunAccelerator("Alt+Q"));
    EXPECT_TRUE(RunAccelerator("Alt+N"));
    EXPECT_FALSE(RunAccelerator("Alt+C"));
    EXPECT_EQ(events.Compare({{"Quit.GotFocus", false}, {"Quit.Action", false}, {"Label.AcceleratorKey", false}}),
              "");
    // The button's text shows one ampersand and underlines Q.
    wchar_t text[64] = {};
    // The native window text holds the drawn form, with both kinds of mark kept for the system to
    // render.
    GetWindowTextW(PaneHandle(ControlNamed(w, "Quit")), text, 64);
    EXPECT_EQ(Narrow(text), "Save && &Quit");

    // A new caption replaces the entry.
    events.Clear();
    StringHandle caption("E&xit");
    pushButtonCaptionSetter(ControlNamed(w, "Quit"), 0, caption.Get());
    // The count is unchanged because the entry was replaced. The old key no longer matches and the
    // new one does.
    EXPECT_EQ(AcceleratorCount(), before + 2);
    EXPECT_FALSE(RunAccelerator("Alt+Q"));
    EXPECT_TRUE(RunAccelerator("Alt+X"));
    StringHandle label("&Label");
    staticCaptionSetter(ControlNamed(w, "Label"), 0, label.Get());
    EXPECT_FALSE(RunAccelerator("Alt+N"));
    EXPECT_TRUE(RunAccelerator("Alt+L"));
    EXPECT_EQ(events.Compare({{"Quit.Action", false}, {"Label.AcceleratorKey", false}}), "");

    // A disabled or hidden control does not take its key; it passes on.
    events.Clear();
    // With both controls disabled, RunAccelerator returns false for their keys.
    controlEnabledSetter(ControlNamed(w, "Quit"), 0, 0);
    controlEnabledSetter(ControlNamed(w, "Label"), 0, 0);
    EXPECT_FALSE(RunAccelerator("Alt+X"));
    EXPECT_FALSE(RunAccelerator("Alt+L"));
    controlEnabledSetter(ControlNamed(w, "Quit"), 0, 1);
    // Quit is enabled again but hidden. It had the focus from its accelerator, which explains the
    // LostFocus that follows.
    ControlVisibleSetter(ControlNamed(w, "Quit"), 0, 0);
    EXPECT_FALSE(RunAccelerator("Alt+X"));
    EXPECT_EQ(events.Compare({{"Quit.LostFocus", false}}), "") << "hidden, it lost the focus; nothing else";

    // Closed, the controls leave no entry behind.
    RuntimeCloseWindow(w.Get());
    // Gives the close time to finish before the entries are counted.
    RunIterations(3);
    EXPECT_EQ(AcceleratorCount(), before);
    EXPECT_FALSE(RunAccelerator("Alt+X"));
}

TEST_F(ButtonsTest, AltAndTheMnemonicPressTheButtonWithRealKeys) {
    ObjectHandle w = OpenWindow({{"Other", Button(10, 10, "&Other")}, {"Quit", Button(10, 50, "Save && &Quit")},
                                 {"Tick", Box(10, 90, "&Tick")}});
    // VK_MENU is the Alt key. Both keys go through the system's queue rather than straight to
    // RunAccelerator.
    PressKeys({VK_MENU, 'Q'});
    ASSERT_TRUE(events.WaitFor("Quit.Action"))
        << events.Text();
    EXPECT_EQ(events.Compare({{"Quit.GotFocus", false}, {"Quit.Action", false}}), "");
    EXPECT_EQ(FocusPane(), AsControl(ControlNamed(w, "Quit"))->pane);
    // A check box's mnemonic toggles it.
    events.Clear();
    // The focus moves from Quit to Tick before the box toggles, as the event order shows.
    PressKeys({VK_MENU, 'T'});
    ASSERT_TRUE(events.WaitForLast("Tick.Action 1"))
        << events.Text();
    EXPECT_EQ(events.Compare({{"Quit.LostFocus", false}, {"Tick.GotFocus", false}, {"Tick.Action 1", false}}),
              "");
    // The native control's own check state follows the toggle.
    EXPECT_EQ(SendMessageW(PaneHandle(ControlNamed(w, "Tick")), BM_GETCHECK, 0, 0), BST_CHECKED);
}

// ---- Push buttons -------------------------------------------------------------------------

TEST_F(ButtonsTest, PushTellsTheReceiversNewestFirstThenRaisesActionAndDoesNothingWhenDisabled) {
    ObjectHandle w = OpenWindow({{"Go", Button(10, 10, "Go")}});
    ObjectHeader* go = ControlNamed(w, "Go");
    // Two numbered receivers make the order of notifications visible in the event list.
    ObjectHandle first = NewReceiver(1), second = NewReceiver(2);
    pbAddActionNotificationReceiver(go, first.Get());
    pbAddActionNotificationReceiver(go, second.Get());
    // The receiver is counted by this test's handle and by the button's list.
    EXPECT_EQ(first.Get()->refCount, 2) << "held while listed";
    pushButtonPush(go);
    // The newest receiver is told first, then the oldest, then the button's own Action.
    EXPECT_EQ(events.Compare({{"receiver 2.PerformAction", false},
                              {"receiver 1.PerformAction", false},
                              {"Go.Action", false}}),
              "");
    events.Clear();
    controlEnabledSetter(go, 0, 0);
    pushButtonPush(go);
    // A disabled button's Push tells no receiver and raises nothing.
    EXPECT_TRUE(events.Empty()) << events.Text();
    controlEnabledSetter(go, 0, 1);
    pbRemoveActionNotificationReceiver(go, second.Get());
    EXPECT_EQ(second.Get()->refCount, 1);
    pushButtonPush(go);
    EXPECT_EQ(events.Compare({{"receiver 1.PerformAction", false}, {"Go.Action", false}}), "");
    // Before the window makes its pane, Push of an enabled button still acts.
    ObjectHandle loose = ObjectHandle::Adopt(RuntimeNewObject(ControlClass("Loose", Kind::kButton)));
    // OnAction looks up the kind by class name. This entry makes it a button before Push runs.
    setups["Loose"] = Button(0, 0, "x");
    events.Clear();
    // This button has no pane, yet it is enabled, so Push still raises Action.
    pushButtonPush(loose.Get());
    EXPECT_EQ(events.Compare({{"Loose.Action", false}}), "");
}

TEST_F(ButtonsTest, AClickOnAPushButtonRaisesActionUnlessMouseDownTakesIt) {
    Plan takes = Button(120, 10, "Takes");
    takes.mouseDown = true;
    ObjectHandle w = OpenWindow({{"Plain", Button(10, 10, "Plain")}, {"Takes", takes}});
    // The client point 30,20 lands on Plain at 10,10, so the control sees the press at 20,10.
    Xdotool(Click(w, 30, 20));
    EXPECT_EQ(events.Compare({{"Plain.MouseDown 20,10", false},
                              {"Plain.GotFocus", false},
                              {"Plain.Action", false}}),
              "");
    events.Clear();
    Xdotool(Click(w, 150, 20));
    // Takes starts at 120, so 150,20 becomes 30,10. Because its MouseDown returns true, it
    // receives MouseUp, never gets the focus and raises no Action.
    EXPECT_EQ(events.Compare({{"Takes.MouseDown 30,10", false}, {"Takes.MouseUp 30,10", false}}), "");
    // The native button never saw the press: it is not left pushed.
    EXPECT_EQ(SendMessageW(PaneHandle(ControlNamed(w, "Takes")), BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
}

TEST_F(ButtonsTest, EnterPressesTheDefaultButtonAndEscTheCancelButton) {
    Plan ok = Button(10, 10, "OK"), cancel = Button(100, 10, "Cancel");
    ok.isDefault = true;
    cancel.isCancel = true;
    ObjectHandle w = OpenWindow(
        {{"Ok", ok}, {"Cancel", cancel}, {"Other", Button(190, 10, "Other")}, {"Tick", Box(10, 60, "Tick")}});
    // The default button shows as such.
    EXPECT_EQ(GetWindowLongW(PaneHandle(ControlNamed(w, "Ok")), GWL_STYLE) & 0x0F, BS_DEFPUSHBUTTON);
    EXPECT_EQ(GetWindowLongW(PaneHandle(ControlNamed(w, "Cancel")), GWL_STYLE) & 0x0F, BS_PUSHBUTTON);

    struct Case {
        const char* focus;  // control given the focus first, or nil
        WORD key;
        std::vector<ExpectedEvent> expected;
    };
    const std::vector<Case> cases = {
        {nullptr, VK_RETURN, {{"Ok.Action", false}, {"KeyDown 13", true}}},
        {nullptr, VK_ESCAPE, {{"KeyDown 27", true}, {"Cancel.Action", false}}},
        // A focused push button takes the place of the default one.
        {"Other", VK_RETURN, {{"Other.GotFocus", false}, {"Other.Action", false}}},
    };
    for (const Case& c : cases) {
        events.Clear();
        // This is the only case that moves the focus first. The focus stays on Other afterwards,
        // which the style checks that follow rely on.
        if (c.focus) RuntimeSetFocus(ControlNamed(w, c.focus));
        PressKeys({c.key});
        // Waits until any Action has been recorded, since the keys travel through the real input
        // queue.
        RunUntil([this] {
            return !events.Where([](const std::string& e) { return e.find(".Action") != std::string::npos; }).empty();
        });
        // KeyDown entries are dropped from both the seen and the expected lists, so the comparison
        // ignores where the window's KeyDown falls relative to Action.
        const std::vector<std::string> seen =
            events.Where([](const std::string& e) { return e.find("KeyDown") == std::string::npos; });
        std::vector<ExpectedEvent> expected;
        for (const ExpectedEvent& e : c.expected)
            if (std::string(e.name).find("KeyDown") == std::string::npos) expected.push_back(e);
        EXPECT_EQ(CompareEvents(seen, expected), "") << "key " << c.key;
    }
    // The focused button shows as the default one while it has the focus;
    // once the focus leaves for a control that is no push button, the default one does again.
    EXPECT_EQ(GetWindowLongW(PaneHandle(ControlNamed(w, "Other")), GWL_STYLE) & 0x0F, BS_DEFPUSHBUTTON);
    EXPECT_EQ(GetWindowLongW(PaneHandle(ControlNamed(w, "Ok")), GWL_STYLE) & 0x0F, BS_PUSHBUTTON);
    // Tick is a check box, so moving the focus to it returns the default look to Ok.
    RuntimeSetFocus(ControlNamed(w, "Tick"));
    EXPECT_EQ(GetWindowLongW(PaneHandle(ControlNamed(w, "Other")), GWL_STYLE) & 0x0F, BS_PUSHBUTTON);
    EXPECT_EQ(GetWindowLongW(PaneHandle(ControlNamed(w, "Ok")), GWL_STYLE) & 0x0F, BS_DEFPUSHBUTTON);
    // With the focus on a check box, Enter presses the default button.
    events.Clear();
    // With a check box focused, Enter still reaches the default button and does not toggle the
    // box.
    PressKeys({VK_RETURN});
    events.WaitFor("Ok.Action");
    EXPECT_EQ(events.Count("Ok.Action"), 1u) << events.Text();
    EXPECT_EQ(checkBoxValueGetter(ControlNamed(w, "Tick"), 0), 0) << "Enter does not toggle the box";
    // The focus goes back to a push button before every button is disabled below.
    RuntimeSetFocus(ControlNamed(w, "Other"));

    // A disabled default or cancel button is not pressed; Esc then goes on to KeyDown.
    controlEnabledSetter(ControlNamed(w, "Other"), 0, 0);
    controlEnabledSetter(ControlNamed(w, "Ok"), 0, 0);
    controlEnabledSetter(ControlNamed(w, "Cancel"), 0, 0);
    events.Clear();
    PressKeys({VK_RETURN});
    PressKeys({VK_ESCAPE});
    // No event is awaited here because none of the keys should raise Action. A fixed number of
    // loop turns lets both keys arrive.
    RunIterations(10);
    for (const std::string& e : events) EXPECT_EQ(e.find(".Action"), std::string::npos) << e;
    // The keys did arrive.
    EXPECT_TRUE(events.Contains("KeyDown 27")) << events.Text();
}

// ---- Check boxes --------------------------------------------------------------------------

TEST_F(ButtonsTest, ValueRaisesActionOnEveryAssignmentOnceThePaneExistsAndNeverBefore) {
    // Value true given in the layout, before the pane exists: no Action, but created checked.
    ObjectHandle w = OpenWindow({{"Tick", Box(10, 10, "Tick", true)}});
    EXPECT_TRUE(events.Empty()) << events.Text();
    ObjectHeader* tick = ControlNamed(w, "Tick");
    HWND handle = PaneHandle(tick);
    EXPECT_EQ(SendMessageW(handle, BM_GETCHECK, 0, 0), BST_CHECKED);
    // The plain BS_CHECKBOX style does not toggle on its own. BS_NOTIFY lets the runtime hear the
    // clicks and set the check state itself.
    EXPECT_EQ(GetWindowLongW(handle, GWL_STYLE) & 0xFFFF, BS_CHECKBOX | BS_NOTIFY);

    ObjectHandle data = NewReceiver(1), checked = NewReceiver(2), unchecked = NewReceiver(3);
    checkBoxAddDataNotificationReceiver(tick, data.Get());
    // The upper-case name still finds the checked part, so the lookup ignores case. "getAction"
    // and a null name both return null.
    StringHandle checkedName("GETCHECKEDACTION"), uncheckedName("getUncheckedAction"), other("getAction");
    ObjectHandle checkedPart = ObjectHandle::Adopt(checkBoxGetBoundPart(tick, checkedName.Get()));
    ObjectHandle uncheckedPart = ObjectHandle::Adopt(checkBoxGetBoundPart(tick, uncheckedName.Get()));
    ASSERT_NE(checkedPart.Get(), nullptr);
    ASSERT_NE(uncheckedPart.Get(), nullptr);
    EXPECT_EQ(checkBoxGetBoundPart(tick, other.Get()), nullptr);
    EXPECT_EQ(checkBoxGetBoundPart(tick, nullptr), nullptr);
    // The part belongs to the runtime's own class, not to the module's subclass.
    EXPECT_EQ(NameOf(checkedPart.Get()), "Sys$CheckBoxAction");
    cbaAddActionNotificationReceiver(checkedPart.Get(), checked.Get());
    cbaAddActionNotificationReceiver(uncheckedPart.Get(), unchecked.Get());

    struct Step {
        const char* how;
        int value;
        std::vector<ExpectedEvent> expected;
    };
    // Each assignment tells the data receiver, then raises Action, then tells the checked or
    // unchecked part's receivers. The second step assigns 1 while the value is already 1 and still
    // raises all three.
    const Step steps[] = {
        {"Value", 1, {{"receiver 1.DataChanged", false}, {"Tick.Action 1", false}, {"receiver 2.PerformAction", false}}},
        {"State", 1, {{"receiver 1.DataChanged", false}, {"Tick.Action 1", false}, {"receiver 2.PerformAction", false}}},
        {"setBoolean", 0, {{"receiver 1.DataChanged", false}, {"Tick.Action 0", false}, {"receiver 3.PerformAction", false}}},
        {"Value", 0, {{"receiver 1.DataChanged", false}, {"Tick.Action 0", false}, {"receiver 3.PerformAction", false}}},
    };
    ClassRecord* cls = tick->classPtr;
    for (const Step& s : steps) {
        events.Clear();
        std::string how = s.how;
        if (how == "setBoolean") {
            checkBoxSetBoolean(tick, s.value);
        } else {
            // Value and State are set through the class's property setter with its parameter,
            // which is the call compiled code makes.
            int index = how == "Value" ? kBoxValue : kBoxState;
            reinterpret_cast<void(__cdecl*)(ObjectHeader*, int32_t, int32_t)>(cls->properties[index].setter)(
                tick, cls->properties[index].parameter, s.value);
        }
        EXPECT_EQ(events.Compare(s.expected), "") << how << " = " << s.value;
        EXPECT_EQ(checkBoxGetBoolean(tick), s.value);
        EXPECT_EQ(SendMessageW(handle, BM_GETCHECK, 0, 0), s.value ? BST_CHECKED : BST_UNCHECKED);
    }
    // The parts hold the check box; removing a receiver stops its notifications.
    cbaRemoveActionNotificationReceiver(uncheckedPart.Get(), unchecked.Get());
    // Removing the receiver gives up the list's reference, leaving only this test's handle.
    EXPECT_EQ(unchecked.Get()->refCount, 1);
    checkBoxRemoveDataNotificationReceiver(tick, data.Get());
    events.Clear();
    // With both receivers removed, only Action remains. It is raised even though the value is
    // already 0.
    checkBoxValueSetter(tick, 0, 0);
    EXPECT_EQ(events.Compare({{"Tick.Action 0", false}}), "");
}

TEST_F(ButtonsTest, AValueAssignedInsideActionIsTheOneThatStays) {
    ObjectHandle w = OpenWindow({{"Tick", Box(10, 10, "Tick")}});
    ObjectHeader* tick = ControlNamed(w, "Tick");
    // The handler assigns 0 from inside the Action that the assignment of 1 raises.
    assignInAction["Tick"] = 0;
    checkBoxValueSetter(tick, 0, 1);
    // The inner assignment runs while the routine is busy: it raises nothing more.
    EXPECT_EQ(events.Compare({{"Tick.Action 1", false}}), "");
    // The inner 0 is the value that stays, in the object and in the native check state, and busy
    // is back to 0.
    EXPECT_EQ(checkBoxValueGetter(tick, 0), 0);
    EXPECT_EQ(SendMessageW(PaneHandle(tick), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(AsCheckBox(tick)->busy, 0);
    // And the next assignment raises Action again.
    events.Clear();
    checkBoxValueSetter(tick, 0, 1);
    EXPECT_EQ(events.Compare({{"Tick.Action 1", false}}), "");
}

TEST_F(ButtonsTest, AWindowClosedInsideActionStopsTheChangeRoutine) {
    ObjectHandle w = OpenWindow({{"Tick", Box(10, 10, "Tick")}});
    // Held through a handle because the test goes on using the box after the window and its
    // controls have closed.
    ObjectHandle tick = ObjectHandle::Borrow(ControlNamed(w, "Tick"));
    ObjectHandle data = NewReceiver(1), checked = NewReceiver(2);
    checkBoxAddDataNotificationReceiver(tick.Get(), data.Get());
    StringHandle name("getCheckedAction");
    ObjectHandle part = ObjectHandle::Adopt(checkBoxGetBoundPart(tick.Get(), name.Get()));
    cbaAddActionNotificationReceiver(part.Get(), checked.Get());
    closeInAction = "Tick";
    checkBoxValueSetter(tick.Get(), 0, 1);
    // Lets the close started inside Action finish.
    RunIterations(3);
    EXPECT_EQ(events.Compare({{"receiver 1.DataChanged", false}, {"Tick.Action 1", false}}), "")
        << "the checked part's receivers are not told once the window closes";
    EXPECT_EQ(AsCheckBox(tick.Get())->busy, 0);
    // With the window closed, the control's pane and the window's handle are both null.
    EXPECT_EQ(AsControl(tick.Get())->pane, nullptr);
    EXPECT_EQ(Handle(w), nullptr);
    // Without its pane the check box only stores the value.
    events.Clear();
    // With no pane, the assignment only stores the value: no receiver is told and no Action is
    // raised.
    checkBoxValueSetter(tick.Get(), 0, 0);
    EXPECT_TRUE(events.Empty()) << events.Text();
    EXPECT_EQ(checkBoxValueGetter(tick.Get(), 0), 0);
}

TEST_F(ButtonsTest, AValueAssignedBeforeThePaneExistsRaisesNothing) {
    // Never added to a window, so this box has no pane. Its plan is set only so lookups by name
    // find a check box.
    ObjectHandle loose = ObjectHandle::Adopt(RuntimeNewObject(ControlClass("LooseBox", Kind::kBox)));
    setups["LooseBox"] = Box(0, 0, "x");
    checkBoxValueSetter(loose.Get(), 0, 1);
    checkBoxSetBoolean(loose.Get(), 1);
    EXPECT_TRUE(events.Empty()) << events.Text();
    EXPECT_EQ(checkBoxValueGetter(loose.Get(), 0), 1);
    checkBoxSetBoolean(loose.Get(), 0);
    EXPECT_EQ(checkBoxGetBoolean(loose.Get()), 0);
    EXPECT_TRUE(events.Empty()) << events.Text();
}

TEST_F(ButtonsTest, AClickTogglesTheCheckBox) {
    Plan takes = Box(10, 60, "Takes");
    takes.mouseDown = true;
    ObjectHandle w = OpenWindow({{"Tick", Box(10, 10, "Tick")}, {"Takes", takes}});
    // The client point 20,22 lands on Tick at 10,10, so the box sees the press at 10,12.
    Xdotool(Click(w, 20, 22));
    EXPECT_EQ(events.Compare({{"Tick.MouseDown 10,12", false},
                              {"Tick.GotFocus", false},
                              {"Tick.Action 1", false}}),
              "");
    events.Clear();
    // Tick already has the focus, so the second click raises no GotFocus.
    Xdotool(Click(w, 20, 22));
    EXPECT_EQ(events.Compare({{"Tick.MouseDown 10,12", false}, {"Tick.Action 0", false}}), "");
    // Two quick clicks toggle it twice: the second is no swallowed double click.
    events.Clear();
    // xdotool clicks twice with 80 ms between. Each click must toggle, so both MouseDown and
    // Action appear twice.
    Xdotool("mousemove " + ScreenAt(Handle(w), 20, 22) + " sleep 0.2 click --repeat 2 --delay 80 1 sleep 0.3");
    EXPECT_EQ(events.Compare({{"Tick.MouseDown 10,12", false},
                              {"Tick.Action 1", false},
                              {"Tick.MouseDown 10,12", false},
                              {"Tick.Action 0", false}}),
              "");
    // The space bar on the focused box toggles it too.
    events.Clear();
    // Space goes first to the window's KeyDown, which returns false, and then toggles the focused
    // box.
    PressKeys({VK_SPACE});
    events.WaitForLast("Tick.Action 1");
    EXPECT_EQ(events.Compare({{"KeyDown 32", true}, {"Tick.Action 1", false}}), "");
    // MouseDown returning true keeps the click from the box.
    events.Clear();
    // Takes sits at top 60, so 20,72 becomes 10,12. Its MouseDown returns true and the value stays
    // 0.
    Xdotool(Click(w, 20, 72));
    EXPECT_EQ(events.Compare({{"Takes.MouseDown 10,12", false}, {"Takes.MouseUp 10,12", false}}), "");
    EXPECT_EQ(checkBoxValueGetter(ControlNamed(w, "Takes"), 0), 0);
}

// ---- Static text --------------------------------------------------------------------------

TEST_F(ButtonsTest, StaticTextLinesArePlacedByTheirAlignmentOnTheScreen) {
    // Three static texts of the same red line, 200 pixels wide, one per alignment.
    std::vector<std::pair<std::string, Plan>> texts;
    for (int align = 0; align < 3; ++align) {
        // The controls are 40 pixels apart, at tops 20, 60 and 100. Each is 200 by 30, and align
        // is 0, 1 or 2.
        Plan s = Static(20, 20 + 40 * align, 200, 30, "HHHH");
        s.align = align;
        s.color = 0xFF0000;
        s.textSize = 20;
        s.bold = true;
        texts.push_back({"Align" + std::to_string(align), s});
    }
    ObjectHandle w = OpenWindow(texts);
    RunIterations(10);
    HWND window = Handle(w);
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    // The line's width as the runtime's font measures it.
    HFONT font = FontCacheAcquire(nullptr, 20, kStyleBold);
    int lineWidth;
    {
        WindowDC dc(window);
        SelectedObject selected(dc.Get(), font);
        SIZE size;
        GetTextExtentPoint32W(dc.Get(), L"HHHH", 4, &size);
        lineWidth = size.cx;
    }
    FontCacheRelease(font);
    // The width must be well inside the 200-pixel controls, or the offsets compared below would
    // tell nothing.
    ASSERT_GT(lineWidth, 10);
    ASSERT_LT(lineWidth, 200);
    std::pair<int, int> ink[3];
    for (int align = 0; align < 3; ++align) {
        // Each block covers exactly the control's rectangle, so the ink columns are measured from
        // its left edge.
        ScreenBlock block(window, 20, 20 + 40 * align, 200, 30);
        ink[align] = block.InkColumns(face);
        ASSERT_GE(ink[align].first, 0) << "nothing drawn for alignment " << align;
    }
    EXPECT_LE(ink[0].first, 3) << "left: the line starts at the left edge";
    // Integer division matches the rule. For example, a 60-pixel line is centred at 70 and
    // right-aligned at 140.
    EXPECT_EQ(ink[1].first - ink[0].first, (200 - lineWidth) / 2) << "centred";
    EXPECT_EQ(ink[2].first - ink[0].first, 200 - lineWidth) << "right";
    EXPECT_EQ(ink[2].second - ink[0].second, 200 - lineWidth);
    // The rule itself, for the case of a 40-pixel line in a 100-pixel control.
    EXPECT_EQ(StaticTextLineLeft(1, 100, 40), 30);
    EXPECT_EQ(StaticTextLineLeft(2, 100, 40), 60);
    EXPECT_EQ(StaticTextLineLeft(0, 100, 40), 0);
}

TEST_F(ButtonsTest, DisabledStaticTextIsDrawnGrey) {
    struct Case {
        uint32_t color;
        bool enabled;
        COLORREF drawn;
    };
    // Enabled colours pass through unchanged. Disabled, a channel of 0x00 becomes 0x60 and one of
    // 0xFF becomes 0x9F, so red becomes 0x9F,0x60,0x60.
    const Case cases[] = {
        {0x000000, true, RGB(0, 0, 0)},
        {0x000000, false, RGB(0x60, 0x60, 0x60)},
        {0xFFFFFF, false, RGB(0x9F, 0x9F, 0x9F)},
        {0xFF0000, false, RGB(0x9F, 0x60, 0x60)},
        {0x123456, true, RGB(0x12, 0x34, 0x56)},
    };
    for (const Case& c : cases) EXPECT_EQ(StaticTextDrawnColor(c.color, c.enabled), c.drawn) << c.color;

    Plan on = Static(20, 20, 200, 30, "HHHH"), off = Static(20, 60, 200, 30, "HHHH");
    on.textSize = off.textSize = 20;
    on.bold = off.bold = true;
    off.enabled = false;
    ObjectHandle w = OpenWindow({{"On", on}, {"Off", off}});
    RunIterations(10);
    // The darkest pixel is the ink: pure black when enabled and 0x60 grey, shown as 96, when
    // disabled.
    EXPECT_EQ(Rgb(ScreenBlock(Handle(w), 20, 20, 200, 30).Darkest()), "0,0,0");
    EXPECT_EQ(Rgb(ScreenBlock(Handle(w), 20, 60, 200, 30).Darkest()), "96,96,96");
    // Enabling it paints it black again, and disabling grey, without being asked.
    controlEnabledSetter(ControlNamed(w, "Off"), 0, 1);
    RunIterations(5);
    EXPECT_EQ(Rgb(ScreenBlock(Handle(w), 20, 60, 200, 30).Darkest()), "0,0,0");
    controlEnabledSetter(ControlNamed(w, "On"), 0, 0);
    RunIterations(5);
    EXPECT_EQ(Rgb(ScreenBlock(Handle(w), 20, 20, 200, 30).Darkest()), "96,96,96");
    EXPECT_EQ(Rgb(ScreenBlock(Handle(w), 20, 60, 200, 30).Darkest()), "0,0,0");
}

TEST_F(ButtonsTest, StaticTextLinesAndCaptionChangesReachTheScreen) {
    // "\r\n", a lone "\r" and a lone "\n" each end a line, so this splits into four.
    EXPECT_EQ(SplitStaticTextLines(L"a\r\nb\rc\nd").size(), 4u);
    EXPECT_EQ(SplitStaticTextLines(L"one").size(), 1u);
    Plan s = Static(20, 20, 200, 60, "");
    s.textSize = 16;
    ObjectHandle w = OpenWindow({{"Lines", s}});
    ObjectHeader* lines = ControlNamed(w, "Lines");
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    // An empty caption leaves the whole block the button face colour, so no column has ink.
    EXPECT_EQ(ScreenBlock(Handle(w), 20, 20, 200, 60).InkColumns(face).first, -1) << "empty: nothing drawn";
    // Two lines, the second wider: the ink reaches further once it is set.
    StringHandle one("II");
    staticCaptionSetter(lines, 0, one.Get());
    RunIterations(5);
    // The second value is the last inked column, which is the right edge of the widest line.
    int oneLine = ScreenBlock(Handle(w), 20, 20, 200, 60).InkColumns(face).second;
    StringHandle two("II\r\nIIIIIIIIII");
    staticCaptionSetter(lines, 0, two.Get());
    RunIterations(5);
    int twoLines = ScreenBlock(Handle(w), 20, 20, 200, 60).InkColumns(face).second;
    EXPECT_GT(oneLine, 0);
    EXPECT_GT(twoLines, oneLine);
}

TEST_F(ButtonsTest, TheMnemonicIsUnderlinedAndADoubledMarkShowsOneAmpersand) {
    struct Case {
        const char* name;
        const char* caption;
    };
    const Case cases[] = {{"PlainText", "HHH"}, {"MarkedText", "H&HH"}, {"TwoText", "HH"}, {"AmpText", "HH&&"}};
    std::vector<std::pair<std::string, Plan>> texts;
    int top = 10;
    for (const Case& c : cases) {
        Plan s = Static(20, top, 200, 40, c.caption);
        s.textSize = 24;
        texts.push_back({c.name, s});
        top += 50;
    }
    ObjectHandle w = OpenWindow(texts);
    RunIterations(10);
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    // The i-th block matches the i-th control, since each case's top went up by 50 from 10.
    auto block = [&](int i) { return ScreenBlock(Handle(w), 20, 10 + 50 * i, 200, 40); };
    ScreenBlock plain = block(0), marked = block(1), two = block(2), amp = block(3);
    // The mark takes no room, and the marked H gets a line below the letters.
    EXPECT_EQ(marked.InkColumns(face), plain.InkColumns(face));
    // The marked text's ink reaches a lower row than the plain text's, which is the underline. Its
    // top row is unchanged.
    EXPECT_GT(marked.InkRows(face).second, plain.InkRows(face).second) << "no underline";
    EXPECT_EQ(marked.InkRows(face).first, plain.InkRows(face).first);
    // "&&" draws one ampersand after the letters.
    EXPECT_GT(amp.InkColumns(face).second, two.InkColumns(face).second + 5);
}

TEST_F(ButtonsTest, AMultiLineStaticTextWrapsItsWords) {
    Plan one = Static(20, 20, 120, 100, "IIII IIII IIII IIII IIII IIII IIII IIII");
    Plan many = one;
    many.top = 140;
    many.multiLine = true;
    one.textSize = many.textSize = 14;
    ObjectHandle w = OpenWindow({{"One", one}, {"Many", many}});
    RunIterations(10);
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    // Both controls have the same 100-pixel height and text. Only the second is MultiLine.
    std::pair<int, int> single = ScreenBlock(Handle(w), 20, 20, 120, 100).InkRows(face);
    std::pair<int, int> wrapped = ScreenBlock(Handle(w), 20, 140, 120, 100).InkRows(face);
    ASSERT_GE(single.first, 0);
    ASSERT_GE(wrapped.first, 0);
    // The single line's ink height is used as the measure of one line.
    int lineHeight = single.second - single.first + 1;
    // Without MultiLine the one line is centred vertically, so its ink starts well below the top.
    // Wrapped text starts at the top and spans more than two line heights.
    EXPECT_GT(single.first, 30) << "one line, centred in the height";
    EXPECT_LT(wrapped.first, 5) << "from the top";
    EXPECT_GT(wrapped.second - wrapped.first + 1, 2 * lineHeight) << "several lines";
}

TEST_F(ButtonsTest, AStaticTextFollowsTheMouseOnlyWhenItsMouseDownTakesTheClick) {
    Plan takes = Static(20, 60, 150, 30, "Takes");
    takes.mouseDown = true;
    ObjectHandle w = OpenWindow({{"Passes", Static(20, 20, 150, 30, "Passes")}, {"Takes", takes}});
    Xdotool(Click(w, 30, 30));
    // Passes returns false from MouseDown, so it gets no MouseUp or drags.
    EXPECT_EQ(events.Compare({{"Passes.MouseDown 10,10", false}}), "");
    events.Clear();
    Xdotool(Click(w, 30, 70));
    // Any drags are reported at the press point. They are filtered out because their number can
    // vary with the pointer's timing.
    const std::vector<std::string> withoutDrags =
        events.Where([](const std::string& e) { return e != "Takes.MouseDrag 10,10"; });
    EXPECT_EQ(CompareEvents(withoutDrags, {{"Takes.MouseDown 10,10", false}, {"Takes.MouseUp 10,10", false}}), "");
}

TEST_F(ButtonsTest, TabMovesTheFocusThroughTheButtonsAndCheckBoxesThatTakeIt) {
    Plan off = Button(10, 40, "Off");
    off.enabled = false;
    // Off is disabled and Label is a static text, so neither takes the focus. Tab goes from First
    // to Tick and back to First.
    ObjectHandle w = OpenWindow({{"First", Button(10, 10, "First")},
                                 {"Off", off},
                                 {"Label", Static(10, 70, 100, 20, "Label")},
                                 {"Tick", Box(10, 100, "Tick")}});
    RuntimeSetFocus(ControlNamed(w, "First"));
    events.Clear();
    PressKeys({VK_TAB});
    PressKeys({VK_TAB});
    // Waits for the second Tab to finish, which ends with First getting the focus.
    events.WaitFor("First.GotFocus");
    // The window's KeyDown sees each Tab first (it returns false), then the focus moves.
    EXPECT_EQ(events.Compare({{"KeyDown 9", false},
                              {"First.LostFocus", false},
                              {"Tick.GotFocus", false},
                              {"KeyDown 9", false},
                              {"Tick.LostFocus", false},
                              {"First.GotFocus", false}}),
              "");
    EXPECT_EQ(GetFocus(), PaneHandle(ControlNamed(w, "First")));
}

TEST_F(ButtonsTest, ANilControlIsReportedAndChangesNothing) {
    // Captures the reports that would otherwise go to the runtime's normal report path.
    AssertionCapture capture;
    StringHandle text("x");
    pbAddActionNotificationReceiver(nullptr, nullptr);
    pbRemoveActionNotificationReceiver(nullptr, nullptr);
    pushButtonPush(nullptr);
    pushButtonCaptionSetter(nullptr, 0, text.Get());
    pushButtonDefaultSetter(nullptr, 0, 1);
    EXPECT_EQ(checkBoxValueGetter(nullptr, 0), 0);
    checkBoxValueSetter(nullptr, 0, 1);
    EXPECT_EQ(checkBoxGetBoolean(nullptr), 0);
    checkBoxSetBoolean(nullptr, 1);
    checkBoxAddDataNotificationReceiver(nullptr, nullptr);
    checkBoxRemoveDataNotificationReceiver(nullptr, nullptr);
    EXPECT_EQ(checkBoxGetBoundPart(nullptr, text.Get()), nullptr);
    cbaAddActionNotificationReceiver(nullptr, nullptr);
    cbaRemoveActionNotificationReceiver(nullptr, nullptr);
    staticCaptionSetter(nullptr, 0, text.Get());
    // Each of the fifteen calls above gives one report. Every report names the "runctl" unit and
    // no handler runs.
    ASSERT_EQ(capture.Reports().size(), 15u);
    for (const CapturedReport& r : capture.Reports()) EXPECT_EQ(r.unit, "runctl");
    EXPECT_TRUE(events.Empty()) << events.Text();
}

TEST_F(ButtonsTest, ButtonsAndCheckBoxesGetTheirFontAndGiveItBackWhenClosed) {
    int32_t fontsBefore = FontCacheCount();
    Plan big = Button(10, 10, "Big");
    big.textSize = 20;
    ObjectHandle w = OpenWindow({{"Big", big}, {"Tick", Box(10, 50, "Tick")}});
    auto font = [&](const char* name) {
        LOGFONTW f = {};
        // Reads back the font the native control is using, through WM_GETFONT, and fills a
        // LOGFONTW from it.
        HFONT h = reinterpret_cast<HFONT>(SendMessageW(PaneHandle(ControlNamed(w, name)), WM_GETFONT, 0, 0));
        EXPECT_NE(h, nullptr) << name;
        if (h) GetObjectW(h, sizeof f, &f);
        return f;
    };
    EXPECT_EQ(font("Big").lfHeight, -20);
    EXPECT_EQ(font("Big").lfWeight, FW_NORMAL);
    // A TextSize of 0 gives height 12, stored as -12 because it is a character height.
    EXPECT_EQ(font("Tick").lfHeight, -12) << "TextSize 0: the default size";
    // A style change reaches the native control at once.
    ObjectHeader* b = ControlNamed(w, "Big");
    // The style setters take the field's byte offset, as ControlLayout does for a static text's
    // colour, and the native control changes at once.
    pushButtonFontStyleSetter(b, int32_t(offsetof(PushButtonObject, bold)), 1);
    EXPECT_EQ(font("Big").lfWeight, FW_BOLD);
    checkBoxFontStyleSetter(ControlNamed(w, "Tick"), int32_t(offsetof(CheckBoxObject, textSize)), 16);
    EXPECT_EQ(font("Tick").lfHeight, -16);
    // The new sizes and styles took extra fonts from the cache. After the window closes, the count
    // must drop back to where it started.
    EXPECT_GT(FontCacheCount(), fontsBefore);
    RuntimeCloseWindow(w.Get());
    RunIterations(3);
    EXPECT_EQ(FontCacheCount(), fontsBefore) << "every font taken was given back";
}

}  // namespace
