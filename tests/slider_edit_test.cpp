// Sliders and edit fields in windows, built as compiled module code builds
// them (a Window subclass whose CreateControls allocates Slider and
// EditField subclasses implementing _PaneChild, handlers in the event
// tables), driven with real input typed and clicked on the display
// (xdotool): orientation, range and position read back from the native
// trackbar, ValueChanged after a thumb drag and per arrow key, typed text,
// Japanese text, TextChange, ReadOnly, KeyDown, the focus, and the Edit
// menu's enabling with a real copy and paste; the selection and its
// attributes, styled text, line and character positions and the scroll,
// reached through the class record as compiled code reaches them.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <richedit.h>

#include <climits>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "graphics/FontCache.h"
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
#include "ui/ControlObject.h"
#include "ui/Controls.h"
#include "ui/EditField.h"
#include "ui/MenuImplementation.h"
#include "ui/MenuItemClasses.h"
#include "ui/MouseDispatch.h"
#include "ui/Slider.h"
#include "ui/SubPane.h"
#include "ui/ViewWindow.h"
#include "ui/WindowObject.h"
#include "ui/win32windows.h"
#include "ui/window.h"

// Declared by hand with C linkage, so the linker matches these routines by name alone. The
// parameter and return types written here must agree with the exported routines, because nothing
// checks them. The tests call them directly, with field offsets or selectors, where compiled code
// would go through the class record.
extern "C" void editFlagSetter(ObjectHeader* edit, int32_t field, int32_t value);
extern "C" int32_t editSelectionGetter(ObjectHeader* edit, int32_t selector);
extern "C" void editSelectionSetter(ObjectHeader* edit, int32_t selector, int32_t value);
extern "C" StringValue* editSelTextGetter(ObjectHeader* edit, int32_t) noexcept;
extern "C" void editAppearanceSetter(ObjectHeader* edit, int32_t field, int32_t value);
extern "C" int32_t editScrollPosition(ObjectHeader* edit) noexcept;
extern "C" int32_t editCharPosAtXY(ObjectHeader* edit, int32_t x, int32_t y) noexcept;

namespace {

// The class name doubles as the prefix of every recorded event and as the key into the fixture's
// setups. Each planned control therefore needs a class name of its own, or two controls would
// share one setup and one event prefix.
std::string NameOf(ObjectHeader* o) { return StringText(o->classPtr->name); }
// Copies exactly StringLength bytes from the string's text rather than stopping at a terminator.
// The bytes are kept as stored, so UTF-8 text, such as the Japanese case, compares byte for byte.
std::string Text(StringValue* s) { return std::string(StringText(s), size_t(StringLength(s))); }

// Property indexes (Control 0-6, RectControl 7-24, then the class's own).
enum { kVisible = 11, kLeft = 12, kTop = 13, kWidth = 14, kHeight = 15, kEnabled = 16 };
// Minimum is 25 because Control and RectControl take indexes 0-24. The five that follow must stay
// in this order, since the first test reads the declared names at kMinimum + i and expects exactly
// this sequence.
enum { kMinimum = 25, kValue, kMaximum, kLineStep, kPageStep, kLiveScroll };
// Event slots a module writes (after Control's 3 and RectControl's 4).
enum { kSliderValueChangedAt = 7, kSliderGotFocusAt, kSliderLostFocusAt, kSliderMouseDownAt, kSliderMouseDragAt,
       // A slider's own events start at slot 7, after the seven inherited ones. The first test
       // checks ValueChanged and MouseUp against the definition, so a shifted slot shows up there
       // before any handler goes missing.
       kSliderMouseUpAt };
// The edit field's events also start at slot 7 but differ from the slider's: KeyDown comes first,
// and SelChange, TextChange and EnableMenuItems follow the mouse events. ControlClass picks one
// list or the other by the setup's slider flag.
enum { kEditKeyDownAt = 7, kEditGotFocusAt, kEditLostFocusAt, kEditMouseDownAt, kEditMouseUpAt, kEditSelChangeAt,
       kEditTextChangeAt, kEditEnableMenuItemsAt };

// What a control of the scenario is, by class name.
struct ControlSetup {
    // Chooses both the base definition in ControlClass and which event list gets handlers. EditAt
    // sets it false; SliderAt leaves it true, including for scroll bars.
    bool slider = true;
    // Only read when slider is also true in practice, since scroll bar setups are built with
    // SliderAt. The class cache then keys it apart from a slider of the same name.
    bool scrollBar = false;  // a ScrollBar rather than a Slider
    // Written by ControlLayout into RectControl's Left, Top, Width and Height, in the window's
    // coordinates. The click tests rely on these numbers to aim the pointer.
    int left = 0, top = 0, width = 0, height = 0;
    // Applied after the rectangle, Visible and Enabled are packed, so it can add class-specific
    // properties or override any of those.
    std::function<void(Packed&)> properties;  // more of the layout
    // When true, MouseDown claims the press. The drag test then sees the thumb stay put, with
    // MouseDrag and MouseUp delivered to the handler instead of the trackbar moving.
    bool mouseDown = false;                   // MouseDown's result
    // A key is consumed when its text occurs in this string as a substring. "x" consumes the x
    // key, and a key whose text is several characters matches only if those characters appear
    // together here.
    std::string consumes;                     // KeyDown consumes these characters
    // For an edit field, TextChange sets the text plus "!". For a slider, ValueChanged resets a
    // positive value to 0. Either lets a test check that a change made inside the handler raises
    // no further event.
    bool answers = false;                     // TextChange appends "!", ValueChanged above 0 sets 0
    // Closing happens inside the handler, while the native control is still processing the key
    // that raised the event.
    bool closes = false;                      // ValueChanged and TextChange close the window
};

// Declared ahead because OpenWindow below needs the window class, while the class's handlers can
// only be defined after the fixture they read.
ClassRecord* TestWindowClass();

// Each test's state, which the handlers below read and write through
// Current(): a fresh fixture for every test.
class SliderEditTest : public WindowFixture<SliderEditTest> {
public:
    // Read by the handlers through Current(). Unknown names get a default entry on lookup, because
    // map's operator[] inserts one.
    std::map<std::string, ControlSetup> setups;
    // Appended by OpenWindow and replayed by WinCreateControls, so controls are allocated and
    // added in the order the test lists them. A name listed twice in one window would be created
    // twice.
    std::vector<std::string> toCreate;  // the control classes CreateControls makes, in order
    // Not owned here: EditMenuTest's bar_ holds the menu bar. This pointer only tells WinLayout to
    // attach it.
    ObjectHeader* menuBar = nullptr;    // attached in Layout when set

protected:
    // Each test gets its own Application object, made the runtime's global and locked for the
    // whole test. TearDown undoes the three steps in reverse.
    void SetUp() override {
        WindowFixture::SetUp();
        app_ = ObjectHandle::Adopt(NewObjectOf("Application"));
        gApplicationObject = app_.Get();
        RuntimeLockObject(gApplicationObject);
    }
    void TearDown() override {
        // Message loop iterations run before and after closing every window. Notices the test left
        // queued, and those the closing itself posts, are then handled while the application
        // global still points at a live object.
        RunIterations(5);
        CloseEveryRuntimeWindow();
        RunIterations(5);
        // Cleared before the base teardown so a late Layout call cannot attach a menu bar that
        // EditMenuTest is about to release.
        menuBar = nullptr;
        // The global is set to null before the unlock, so nothing that runs during the release can
        // reach the object through gApplicationObject.
        ObjectHeader* app = gApplicationObject;
        gApplicationObject = nullptr;
        RuntimeUnlockObject(app);
        app_ = ObjectHandle();
        WindowFixture::TearDown();
    }
    // Forgets the controls planned so far, for the next window.
    void ForgetControls() {
        // Needed before opening a further window within one test. OpenWindow appends to toCreate,
        // so without this the earlier window's controls would be created again in the new one.
        setups.clear();
        toCreate.clear();
    }
    // Fills setups and toCreate before the window exists, because OpenModuleWindow runs the
    // window's Layout and CreateControls, and those read both. A name repeated across calls
    // overwrites its setup.
    ObjectHandle OpenWindow(const std::vector<std::pair<std::string, ControlSetup>>& controls) {
        for (const auto& c : controls) {
            setups[c.first] = c.second;
            toCreate.push_back(c.first);
        }
        return OpenModuleWindow(TestWindowClass());
    }
    // The native control inside the control's pane.
    static HWND Native(ObjectHeader* control) {
        // The pane is a host window whose first child is the native trackbar, scroll bar or rich
        // edit. The result is null when the control has no pane, as for a loose control or after
        // its window has closed.
        Pane* pane = AsControl(control)->pane;
        return pane ? GetWindow(pane->handle.Get(), GW_CHILD) : nullptr;
    }
    static std::string TextOf(ObjectHeader* edit) {
        // Reads through the same getter compiled code uses. With a pane it gives the native text;
        // without one, the stored text, which the closed-window and loose-field checks depend on.
        StringHandle t = StringHandle::Adopt(editTextGetter(edit, 0));
        return Text(t.Get());
    }
    // The events that start with the prefix, and how many they are.
    std::vector<std::string> Starting(const std::string& prefix) const {
        // A plain prefix match on the full recorded line. "Scale.ValueChanged" matches every
        // value, and a prefix that includes the coordinates, as in the drag test, picks out one
        // exact event.
        return events.Where([&](const std::string& e) { return e.compare(0, prefix.size(), prefix) == 0; });
    }
    size_t Count(const std::string& prefix) const { return Starting(prefix).size(); }
    std::string Joined() const { return events.Text(); }
    ObjectHandle app_;
};

// A free function so the plain C handlers, which have no fixture pointer, can still append to the
// running test's record.
void Record(const std::string& e) { SliderEditTest::Record(e); }
// The running test's setup of the control's class, or nil between tests.
const ControlSetup* SetupOf(ObjectHeader* c) {
    SliderEditTest* t = SliderEditTest::Current();
    return t ? &t->setups[NameOf(c)] : nullptr;
}

// Records the close before asking for it. The expected lists can then end with "closes its window"
// after the handler's own event, whatever the close itself raises.
void CloseTheWindowOf(ObjectHeader* c) {
    ObjectHandle window = ObjectHandle::Adopt(controlWindowGetter(c, 0));
    Record(NameOf(c) + ".closes its window");
    RuntimeCloseWindow(window.Get());
}

// The leading space separates the coordinates from the event name, giving lines such as
// "Second.MouseDown 30,10".
std::string Point(int x, int y) { return " " + std::to_string(x) + "," + std::to_string(y); }

// Serves as the _PaneChild _Layout entry that the runtime calls for each control. One Packed
// carries the rectangle, Visible, Enabled and then the case's own properties, applied in a single
// SetOn. Outside a test it leaves the control untouched.
void __cdecl ControlLayout(ObjectHeader* c) {
    if (!SetupOf(c)) return;
    const ControlSetup& s = *SetupOf(c);
    Packed p;
    p.Int(kLeft, s.left).Int(kTop, s.top).Int(kWidth, s.width).Int(kHeight, s.height).Bool(kVisible, true).Bool(kEnabled, true);
    if (s.properties) s.properties(p);
    p.SetOn(c);
}
// The _SetWindow entry does nothing, and _Index gives -1 for every control; both exist only
// because the interface table needs all its entries.
void __cdecl ControlSetWindow(ObjectHeader*, ObjectHeader*) {}
int32_t __cdecl ControlIndex(ObjectHeader*) { return -1; }

// Reads the value back through the scroller getter, which reads the native control. In the
// answering case the handler sets 25 to 0, for example; 0 is not above 0, so the nested set
// triggers nothing. The range test shows such a set raises no second ValueChanged.
void __cdecl ValueChanged(ObjectHeader* c) {
    int32_t value = scrollerPropGetter(c, kScrollerValue);
    Record(NameOf(c) + ".ValueChanged " + std::to_string(value));
    if (SetupOf(c) && SetupOf(c)->answers && value > 0) scrollerPropSetter(c, kScrollerValue, 0);
    if (SetupOf(c) && SetupOf(c)->closes) CloseTheWindowOf(c);
}
void __cdecl GotFocus(ObjectHeader* c) { Record(NameOf(c) + ".GotFocus"); }
void __cdecl LostFocus(ObjectHeader* c) { Record(NameOf(c) + ".LostFocus"); }
// The return value decides who gets the press. True keeps it from the trackbar, which is why the
// drag test then sees MouseDrag events and an unmoved thumb.
bool __cdecl MouseDown(ObjectHeader* c, int32_t x, int32_t y) {
    Record(NameOf(c) + ".MouseDown" + Point(x, y));
    return SetupOf(c) && SetupOf(c)->mouseDown;
}
void __cdecl MouseDrag(ObjectHeader* c, int32_t x, int32_t y) { Record(NameOf(c) + ".MouseDrag" + Point(x, y)); }
void __cdecl MouseUp(ObjectHeader* c, int32_t x, int32_t y) { Record(NameOf(c) + ".MouseUp" + Point(x, y)); }
// Records the key's text before deciding. A consumed key still appears as a KeyDown event but
// never reaches the field's text, as the Digits test shows with "1 x 2" giving "12".
bool __cdecl EditKeyDown(ObjectHeader* c, StringValue* key) {
    std::string k = Text(key);
    Record(NameOf(c) + ".KeyDown " + k);
    return SetupOf(c) && SetupOf(c)->consumes.find(k) != std::string::npos;
}
// Records the text as the field holds it when the notice arrives. With answers set, typing "5"
// records "TextChange 5" and leaves "5!", because the text set inside the handler raises no second
// TextChange.
void __cdecl TextChange(ObjectHeader* c) {
    StringHandle text = StringHandle::Adopt(editTextGetter(c, 0));
    Record(NameOf(c) + ".TextChange " + Text(text.Get()));
    if (SetupOf(c) && SetupOf(c)->answers) {
        StringHandle answer = StringHandle::Adopt(StringMakeC((Text(text.Get()) + "!").c_str()));
        editTextSetter(c, 0, answer.Get());
    }
    if (SetupOf(c) && SetupOf(c)->closes) CloseTheWindowOf(c);
}
void __cdecl SelChange(ObjectHeader* c) { Record(NameOf(c) + ".SelChange"); }
void __cdecl EditEnableMenuItems(ObjectHeader* c) { Record(NameOf(c) + ".EnableMenuItems"); }

// Builds a module subclass once per name and kind and caches it for the life of the process. Its
// interface slot 0 is a four-entry _PaneChild table (an empty first entry, then _Layout,
// _SetWindow, _Index) with the names the runtime looks them up by, followed by this file's
// handlers in the event slots.
ClassRecord* ControlClass(const std::string& name, bool slider, bool scrollBar = false) {
    static std::map<std::string, ClassRecord*> made;
    // A name may stand for a slider in one test and an edit field in another.
    ClassRecord*& c = made[name + (scrollBar ? "/bar" : slider ? "/slider" : "/edit")];
    // Later tests reuse the class built earlier, so the handlers and interface table are written
    // only once per key.
    if (c) return c;
    // A scroll bar is checked first, so a setup with both flags becomes a ScrollBar subclass. It
    // still receives the slider's event handlers, since slider remains true.
    ObjectDefinition* base = scrollBar ? ScrollBarDefinition() : slider ? SliderDefinition() : EditFieldDefinition();
    c = ModuleSubclass(base, name.c_str(), 8, 1);
    // Four entries to match the count given in the interface entry below. Entry 0 is left empty,
    // and the three routines follow at 1 to 3.
    MethodEntry* table = RuntimeNewVtable(4);
    table[0] = {nullptr, nullptr};
    table[1] = {reinterpret_cast<void*>(&ControlLayout), StringMakeC("_Layout")};
    table[2] = {reinterpret_cast<void*>(&ControlSetWindow), StringMakeC("_SetWindow")};
    table[3] = {reinterpret_cast<void*>(&ControlIndex), StringMakeC("_Index")};
    ClassInterfaces(c)[0] = InterfaceEntry{ClassOfDefinition(PaneChildDefinition()), 4, table};
    // Writes only into this subclass's event slots. Slots it never touches keep what
    // ModuleSubclass gave them, which is how the built-in CreatePane stays inherited, as the first
    // test checks.
    auto set = [&](int at, void* f) { c->events[at].function = f; };
    if (slider) {
        set(kSliderValueChangedAt, reinterpret_cast<void*>(&ValueChanged));
        set(kSliderGotFocusAt, reinterpret_cast<void*>(&GotFocus));
        set(kSliderLostFocusAt, reinterpret_cast<void*>(&LostFocus));
        set(kSliderMouseDownAt, reinterpret_cast<void*>(&MouseDown));
        set(kSliderMouseDragAt, reinterpret_cast<void*>(&MouseDrag));
        set(kSliderMouseUpAt, reinterpret_cast<void*>(&MouseUp));
    } else {
        set(kEditKeyDownAt, reinterpret_cast<void*>(&EditKeyDown));
        set(kEditGotFocusAt, reinterpret_cast<void*>(&GotFocus));
        set(kEditLostFocusAt, reinterpret_cast<void*>(&LostFocus));
        set(kEditMouseDownAt, reinterpret_cast<void*>(&MouseDown));
        set(kEditMouseUpAt, reinterpret_cast<void*>(&MouseUp));
        set(kEditSelChangeAt, reinterpret_cast<void*>(&SelChange));
        set(kEditTextChangeAt, reinterpret_cast<void*>(&TextChange));
        set(kEditEnableMenuItemsAt, reinterpret_cast<void*>(&EditEnableMenuItems));
    }
    return c;
}

// ---- The window -------------------------------------------------------------------------------

const std::string& WindowTitle() {
    // Adding the process id makes the title unique to this run. xdotool's anchored search then
    // cannot match another program's window, or a second test run's, on the same display.
    static std::string title = "SliderEditTest " + std::to_string(GetCurrentProcessId());
    return title;
}

void __cdecl WinLayout(ObjectHeader* w) {
    // Writes the window's own layout, including the title xdotool searches for. When the test
    // provides a menu bar, it is attached here so that the window has it from the start.
    Packed().Bool(0, true).Int(1, 200).Int(2, 150).Int(3, 480).Int(4, 300).Text(6, WindowTitle()).SetOn(w);
    SliderEditTest* t = SliderEditTest::Current();
    if (t && t->menuBar) WindowMenuBarSetter(w, t->menuBar);
}
// Runs inside OpenModuleWindow, so it sees the setups OpenWindow has just recorded. Each control's
// class is chosen by name and kind, then the control is allocated by the window and added in
// toCreate order.
void __cdecl WinCreateControls(ObjectHeader* w) {
    SliderEditTest* t = SliderEditTest::Current();
    if (!t) return;
    for (const std::string& name : t->toCreate) {
        const ControlSetup& setup = t->setups[name];
        ObjectHandle c = ObjectHandle::Adopt(WindowAllocateObject(w, ControlClass(name, setup.slider, setup.scrollBar)));
        WindowAddControl(w, c.Get());
    }
}
// Returns false so the key goes on to the focused control. The arrow key test counts these to show
// that each key reached the window exactly once.
bool __cdecl WinKeyDown(ObjectHeader*, StringValue* key) {
    Record("Window.KeyDown " + Text(key));
    return false;
}

ClassRecord* TestWindowClass() {
    static ClassRecord* c = [] {
        ClassRecord* w = ModuleSubclass(WindowDefinition(), "SliderEditWindow", 8);
        w->events[kWindowLayout].function = reinterpret_cast<void*>(&WinLayout);
        w->events[kWindowCreateControls].function = reinterpret_cast<void*>(&WinCreateControls);
        w->events[kWindowKeyDown].function = reinterpret_cast<void*>(&WinKeyDown);
        return w;
    }();
    return c;
}

// ---- Real input ---------------------------------------------------------------------------------

// Keys typed into this program's window.
void TypeKeys(const std::string& keys) {
    // The ^ and $ anchor the title match. windowfocus --sync waits until the window really has the
    // keyboard focus, the 80 ms delay spaces the keys out, and the trailing sleep gives the
    // program time to handle the last key.
    Xdotool("search --name \"^" + WindowTitle() + "$\" windowfocus --sync sleep 0.2 key --delay 80 " + keys +
            " sleep 0.2");
}

// Keys of which one closes the window: focused by name, then typed through
// the X test extension by a second run (no window named), so that xdotool
// is not left sending to a window that is gone.
void TypeKeysThatClose(const std::string& keys) {
    // The first run only focuses the window. The second names no window, so its keys go through
    // the X test extension to whatever has the focus, and nothing fails when the window disappears
    // halfway through.
    Xdotool("search --name \"^" + WindowTitle() + "$\" windowfocus --sync");
    Xdotool("key --delay 80 " + keys);
}

// Drops every event that contains the part anywhere, not only at its start. The tab test uses it
// to ignore SelChange events, whose number may vary.
std::vector<std::string> Without(const std::vector<std::string>& events, const std::string& part) {
    std::vector<std::string> out;
    for (const std::string& e : events)
        if (e.find(part) == std::string::npos) out.push_back(e);
    return out;
}

// Makes a slider setup with the given rectangle and optional extra properties, and all the
// behaviour flags left false.
ControlSetup SliderAt(int left, int top, int width, int height, std::function<void(Packed&)> properties = nullptr) {
    ControlSetup s;
    s.slider = true;
    s.left = left, s.top = top, s.width = width, s.height = height;
    s.properties = std::move(properties);
    return s;
}
// Reuses SliderAt for the shared fields and only flips the kind, so both builders stay in step.
ControlSetup EditAt(int left, int top, int width, int height, std::function<void(Packed&)> properties = nullptr) {
    ControlSetup s = SliderAt(left, top, width, height, std::move(properties));
    s.slider = false;
    return s;
}

// The viewer's scale slider.
void ScaleSlider(Packed& p) {
    // A range of -200..50 with the value at -100 and a line step of 1 means each arrow key moves
    // the value by exactly one, as in -100 to -99. With LiveScroll off, a drag reports only at the
    // release.
    p.Int(kMinimum, -200).Int(kValue, -100).Int(kMaximum, 50).Int(kLineStep, 1).Int(kPageStep, 20).Bool(kLiveScroll, false);
}

// Declarations have the form name%type; this keeps the part before the '%'. The last test instead
// reads the letter after it to choose a string or an integer accessor.
std::string PropertyName(ClassRecord* c, int i) {
    std::string d = StringText(c->properties[i].declaration);
    return d.substr(0, d.find('%'));
}

// ---- Class records -------------------------------------------------------------------------------

TEST_F(SliderEditTest, TheClassRecordsHaveTheLayoutCompiledCodeUses) {
    // Checks the layout compiled code depends on: instance sizes, event and property counts,
    // property order and event slots. A module built against these numbers would otherwise address
    // the wrong fields.
    ClassRecord* slider = ClassOfDefinition(SliderDefinition());
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->instanceSize, 128);
    EXPECT_EQ(slider->eventCount, 13);
    EXPECT_EQ(slider->propertyCount, 31);
    const char* sliderProperties[] = {"Minimum", "Value", "Maximum", "LineStep", "PageStep", "LiveScroll"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(PropertyName(slider, kMinimum + i), sliderProperties[i]);
    ClassRecord* bar = ClassOfDefinition(ScrollBarDefinition());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->instanceSize, 128);
    // The scroll bar's Value getter is the very routine the slider uses. This is why every
    // scroller accessor in this file works on either kind of control.
    EXPECT_EQ(bar->properties[kValue].getter, slider->properties[kValue].getter) << "shared accessors";
    ClassRecord* edit = ClassOfDefinition(EditFieldDefinition());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->instanceSize, 168);
    EXPECT_EQ(edit->eventCount, 15);
    EXPECT_EQ(edit->propertyCount, kEditPropertyEnd);
    EXPECT_EQ(PropertyName(edit, kEditText), "Text");
    EXPECT_EQ(PropertyName(edit, kEditReadOnly), "ReadOnly");
    EXPECT_EQ(PropertyName(edit, kEditSelText), "SelText");
    EXPECT_EQ(PropertyName(edit, kEditSelAlignment), "SelAlignment");
    // Each event's slot, from the definition that declares it.
    auto event = [](ObjectDefinition* d, const char* name) {
        // Looks an event up by name in the declaring definition and returns the slot it records.
        // The result is -1 when the name is absent, which fails the comparison visibly.
        for (int32_t i = 0; i < d->eventCount; ++i)
            if (std::string(StringText(d->events[i]->name)) == name) return d->events[i]->index;
        return -1;
    };
    EXPECT_EQ(event(SliderDefinition(), "ValueChanged"), kSliderValueChangedAt);
    EXPECT_EQ(event(SliderDefinition(), "MouseUp"), kSliderMouseUpAt);
    EXPECT_EQ(event(EditFieldDefinition(), "KeyDown"), kEditKeyDownAt);
    EXPECT_EQ(event(EditFieldDefinition(), "TextChange"), kEditTextChangeAt);
    EXPECT_EQ(event(EditFieldDefinition(), "EnableMenuItems"), kEditEnableMenuItemsAt);
    // The built-in CreatePane is inherited by a module's subclass.
    EXPECT_NE(slider->events[0].function, nullptr);
    // Building a module subclass must copy the base's slot 0 routine. An empty slot here would
    // leave a module's slider unable to make its pane.
    EXPECT_EQ(ControlClass("SliderRecord", true)->events[0].function, slider->events[0].function);
}

// ---- Slider ---------------------------------------------------------------------------------------

TEST_F(SliderEditTest, ASliderIsVerticalExactlyWhenNarrowerThanTall) {
    struct Case {
        const char* name;
        int width, height;
        bool vertical;
    };
    // A slider is vertical only when it is narrower than tall, so the 60x60 square stays
    // horizontal.
    const Case cases[] = {{"Wide", 304, 28, false}, {"Tall", 20, 100, true}, {"Square", 60, 60, false}};
    std::vector<std::pair<std::string, ControlSetup>> controls;
    int top = 10;
    for (const Case& c : cases) {
        // Horizontal sliders stack downwards, each 10 pixels below the one above it. The Wide
        // slider sits at top 10 and the Square at 48, while the vertical one is placed 330 pixels
        // to the right at 48 without moving the stack.
        controls.push_back({c.name, SliderAt(10 + (c.vertical ? 330 : 0), top, c.width, c.height, ScaleSlider)});
        if (!c.vertical) top += c.height + 10;
    }
    ObjectHandle w = OpenWindow(controls);
    for (const Case& c : cases) {
        HWND track = Native(ControlNamed(w, c.name));
        ASSERT_NE(track, nullptr) << c.name;
        wchar_t cls[64] = {};
        GetClassNameW(track, cls, 64);
        EXPECT_STREQ(cls, TRACKBAR_CLASSW);
        LONG style = GetWindowLongW(track, GWL_STYLE);
        EXPECT_EQ((style & TBS_VERT) != 0, c.vertical) << c.name;
        EXPECT_NE(style & TBS_NOTICKS, 0) << c.name;
        // The thumb lies across the channel: wider than tall on a vertical one.
        RECT thumb = {};
        // The trackbar's thumb rectangle, in its own client coordinates, used here to tell the
        // orientation apart.
        SendMessageW(track, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
        EXPECT_EQ(thumb.right - thumb.left > thumb.bottom - thumb.top, c.vertical) << c.name;
        RECT r;
        GetClientRect(track, &r);
        // The native control's client area equals the layout size, so the pane passes the
        // control's whole rectangle to the trackbar.
        EXPECT_EQ(r.right, c.width) << c.name;
        EXPECT_EQ(r.bottom, c.height) << c.name;
    }
}

TEST_F(SliderEditTest, RangeStepsAndValueAreReadBackFromTheTrackbar) {
    ObjectHandle w = OpenWindow({{"Scale", SliderAt(20, 20, 304, 28, ScaleSlider)}});
    ObjectHeader* s = ControlNamed(w, "Scale");
    HWND track = Native(s);
    ASSERT_NE(track, nullptr);
    // Each property in the layout reached the native trackbar: range, position, line size and page
    // size are all read back from it.
    EXPECT_EQ(SendMessageW(track, TBM_GETRANGEMIN, 0, 0), -200);
    EXPECT_EQ(SendMessageW(track, TBM_GETRANGEMAX, 0, 0), 50);
    EXPECT_EQ(SendMessageW(track, TBM_GETPOS, 0, 0), -100);
    EXPECT_EQ(SendMessageW(track, TBM_GETLINESIZE, 0, 0), 1);
    EXPECT_EQ(SendMessageW(track, TBM_GETPAGESIZE, 0, 0), 20);
    EXPECT_EQ(Count("Scale.ValueChanged"), 0u) << "the initial values raise nothing";
    // The getter reads the native control, not the stored field.
    SendMessageW(track, TBM_SETPOS, TRUE, -150);
    EXPECT_EQ(scrollerPropGetter(s, kScrollerValue), -150);
    EXPECT_EQ(scrollerPropGetter(s, 7), 0) << "other selectors";
    // Setting reports a change once; the same value again reports nothing;
    // a range that moves the position reports it.
    struct Step {
        int32_t selector, value;
        const char* expected;  // the ValueChanged it raises, or ""
        int32_t position;
    };
    // Each step starts from the one before it. For example, Maximum 10 pulls the position from 30
    // down to 10 and reports that once. After that, Value 999 is clamped to 10, which is the
    // current position, so nothing is reported.
    const Step steps[] = {
        {kScrollerValue, 30, "Scale.ValueChanged 30", 30},
        {kScrollerValue, 30, "", 30},
        {kScrollerMaximum, 10, "Scale.ValueChanged 10", 10},
        {kScrollerLineStep, 5, "", 10},
        {kScrollerMinimum, -50, "", 10},
        {kScrollerValue, 999, "", 10},  // clamped to the position already reported
    };
    for (const Step& step : steps) {
        events.Clear();
        scrollerPropSetter(s, step.selector, step.value);
        std::vector<std::string> expected;
        if (*step.expected) expected.push_back(step.expected);
        EXPECT_EQ(events.All(), expected) << step.selector << " " << step.value;
        EXPECT_EQ(SendMessageW(track, TBM_GETPOS, 0, 0), step.position);
    }
    EXPECT_EQ(scrollerPropGetter(s, kScrollerMinimum), -50);
    EXPECT_EQ(scrollerPropGetter(s, kScrollerMaximum), 10);
    EXPECT_EQ(scrollerPropGetter(s, kScrollerLineStep), 5);
    // After the window is gone the property gives the last position.
    RuntimeCloseWindow(w.Get());
    RunIterations(3);
    EXPECT_EQ(AsControl(s)->pane, nullptr);
    EXPECT_EQ(scrollerPropGetter(s, kScrollerValue), 10);
}

TEST_F(SliderEditTest, WithoutAPaneTheSettersOnlyStore) {
    // A control made with RuntimeNewObject has no window and no pane, so every setter below can
    // only change fields of the object.
    ObjectHandle slider = ObjectHandle::Adopt(RuntimeNewObject(ControlClass("Loose", true)));
    EXPECT_EQ(scrollerPropGetter(slider.Get(), kScrollerMaximum), 100) << "the trackbar's own default";
    scrollerPropSetter(slider.Get(), kScrollerValue, 42);
    EXPECT_EQ(scrollerPropGetter(slider.Get(), kScrollerValue), 42);
    // The stored field is read directly as well as through the getter, to show the setter wrote
    // it.
    EXPECT_EQ(AsSlider(slider.Get())->value, 42);
    SliderLiveScrollSetter(slider.Get(), 0, 1);
    EXPECT_EQ(AsSlider(slider.Get())->liveScroll, 1);
    // No handler runs for a control without a pane, whatever its setters change.
    EXPECT_TRUE(events.Empty()) << Joined();
}

TEST_F(SliderEditTest, AChangeMadeInsideTheHandlersRaisesNothingMore) {
    ControlSetup slider = SliderAt(20, 40, 304, 28, ScaleSlider);
    slider.answers = true;
    ControlSetup edit = EditAt(20, 100, 120, 24);
    edit.answers = true;
    ObjectHandle w = OpenWindow({{"Answering", slider}, {"Echo", edit}});
    ObjectHeader* s = ControlNamed(w, "Answering");
    events.Clear();
    // The handler sets the value back to 0 from inside ValueChanged. The list must still hold only
    // the one event for 25.
    scrollerPropSetter(s, kScrollerValue, 25);
    EXPECT_EQ(events.All(), std::vector<std::string>{"Answering.ValueChanged 25"});
    EXPECT_EQ(scrollerPropGetter(s, kScrollerValue), 0) << "the handler's own change took effect";
    ObjectHeader* e = ControlNamed(w, "Echo");
    RuntimeSetFocus(e);
    RunIterations(3);
    events.Clear();
    // Typed for real, so the TextChange comes from the rich edit's own notice and not from a
    // setter.
    TypeKeys("5");
    EXPECT_EQ(TextOf(e), "5!");
    EXPECT_EQ(Starting("Echo.TextChange"), std::vector<std::string>{"Echo.TextChange 5"}) << Joined();
}

// The native control sends its notice from inside its own handling of the
// key: the window a handler closes goes only after that has returned.
TEST_F(SliderEditTest, AHandlerMayCloseTheWindowWhileTheControlHandlesTheKey) {
    struct Case {
        const char* name;
        ControlSetup setup;
        const char* keys;
        std::vector<std::string> expected;  // then the close; nothing of the second key
    };
    ControlSetup slider = SliderAt(20, 40, 304, 28, ScaleSlider);
    slider.closes = true;
    ControlSetup edit = EditAt(20, 40, 120, 24);
    edit.closes = true;
    const Case cases[] = {
        {"ClosingSlider", slider, "Right Right", {"ClosingSlider.ValueChanged -99"}},
        {"ClosingEdit", edit, "7 8", {"ClosingEdit.KeyDown 7", "ClosingEdit.SelChange", "ClosingEdit.TextChange 7"}}};
    for (const Case& c : cases) {
        events.Clear();
        ForgetControls();
        ObjectHandle w = OpenWindow({{c.name, c.setup}});
        ObjectHeader* control = ControlNamed(w, c.name);
        // Borrowed so that the test still holds the control after the close. The pane check below
        // then reads a live object rather than a released one.
        ObjectHandle held = ObjectHandle::Borrow(control);
        RuntimeSetFocus(control);
        RunIterations(3);
        events.Clear();
        // The first key of each case triggers the close: the first Right moves the value from -100
        // to -99, and the 7 gives the field the text "7". The second key then finds no window, so
        // it must add no event.
        TypeKeysThatClose(c.keys);
        std::string prefix = std::string(c.name) + ".";
        std::vector<std::string> expected = c.expected;
        expected.push_back(prefix + "closes its window");
        EXPECT_EQ(Starting(prefix), expected) << Joined();
        // The window's native handle is gone once the control's code has returned. The pane is
        // gone too, and no view window remains.
        EXPECT_EQ(AsWindow(w.Get())->native, nullptr) << "closed once the control's code returned";
        EXPECT_EQ(AsControl(control)->pane, nullptr);
        EXPECT_EQ(RuntimeViewWindowCount(), 0);
    }
}

// A real drag of the thumb: without LiveScroll one ValueChanged at the
// release; with it one per move; a MouseDown that takes the press keeps the
// thumb where it is and gets the MouseUp.
TEST_F(SliderEditTest, ADraggedThumbReportsOnceAtTheReleaseWithoutLiveScroll) {
    struct Case {
        bool live, mouseDownTakes;
    };
    // Three cases: a plain drag, a drag with LiveScroll on, and one where MouseDown claims the
    // press.
    const Case cases[] = {{false, false}, {true, false}, {false, true}};
    for (const Case& c : cases) {
        events.Clear();
        ForgetControls();
        // The lambda copies the case, so LiveScroll is set after ScaleSlider's defaults and
        // overrides them when the layout later runs.
        ControlSetup setup = SliderAt(20, 40, 304, 28, [c](Packed& p) {
            ScaleSlider(p);
            p.Bool(kLiveScroll, c.live);
        });
        setup.mouseDown = c.mouseDownTakes;
        ObjectHandle w = OpenWindow({{"Scale", setup}});
        ObjectHeader* s = ControlNamed(w, "Scale");
        HWND track = Native(s);
        ASSERT_NE(track, nullptr);
        RECT thumb = {};
        SendMessageW(track, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
        // The centre of the thumb, in the trackbar's client coordinates. ScreenAt converts it for
        // xdotool, and the recorded mouse events are compared against the same numbers.
        int x = (thumb.left + thumb.right) / 2, y = (thumb.top + thumb.bottom) / 2;
        std::string moves;
        // Six moves of 10 pixels each, ending 60 pixels right of the press, with pauses so that
        // each move is handled on its own.
        for (int dx = 10; dx <= 60; dx += 10) moves += " mousemove " + ScreenAt(track, x + dx, y) + " sleep 0.1";
        Xdotool("mousemove " + ScreenAt(track, x, y) + " sleep 0.2 mousedown 1 sleep 0.2" + moves +
                " sleep 0.2 mouseup 1 sleep 0.3");
        int32_t position = int32_t(SendMessageW(track, TBM_GETPOS, 0, 0));
        size_t changes = Count("Scale.ValueChanged");
        if (c.mouseDownTakes) {
            // With MouseDown claiming the press, the trackbar never sees it. The value stays at
            // -100, the first event is the press and the last the release at the final pointer
            // position.
            EXPECT_EQ(position, -100);
            EXPECT_EQ(changes, 0u) << Joined();
            ASSERT_FALSE(events.Empty());
            EXPECT_EQ(events.Front(), "Scale.MouseDown" + Point(x, y));
            EXPECT_EQ(events.Back(), "Scale.MouseUp" + Point(x + 60, y));
            EXPECT_GE(Count("Scale.MouseDrag" + Point(x + 60, y)), 1u) << "the drag followed the pointer";
        } else if (!c.live) {
            EXPECT_GT(position, -100) << "the thumb moved right";
            // Without LiveScroll, the trackbar keeps the press for itself. No MouseDrag reaches
            // the handler, and exactly one ValueChanged reports the final position.
            EXPECT_EQ(Count("Scale.MouseDrag"), 0u) << "the trackbar had the press";
            EXPECT_EQ(changes, 1u) << Joined();
            EXPECT_EQ(Starting("Scale.ValueChanged"),
                      std::vector<std::string>{"Scale.ValueChanged " + std::to_string(position)});
        } else {
            EXPECT_GT(position, -100);
            // With LiveScroll, each move may report, so at least three are required. The last
            // report must match the final position.
            EXPECT_GE(changes, 3u) << "one per move while dragging:" << Joined();
            EXPECT_EQ(Starting("Scale.ValueChanged").back(), "Scale.ValueChanged " + std::to_string(position));
        }
        RuntimeCloseWindow(w.Get());
        RunIterations(3);
    }
}

TEST_F(SliderEditTest, EachArrowKeyPressReportsOnce) {
    ObjectHandle w = OpenWindow({{"Scale", SliderAt(20, 40, 304, 28, ScaleSlider)},
                                 {"Upright", SliderAt(360, 20, 24, 200, ScaleSlider)}});
    struct Case {
        const char* slider;
        const char* keys;
        std::vector<std::string> expected;
    };
    // On the horizontal slider, Right raises the value and Left and Up lower it. On the vertical
    // one, Down raises it, so three Downs give -99, -98 and -97.
    const Case cases[] = {
        {"Scale", "Right Right Left Up", {"Scale.ValueChanged -99", "Scale.ValueChanged -98",
                                          "Scale.ValueChanged -99", "Scale.ValueChanged -100"}},
        {"Upright", "Down Down Down", {"Upright.ValueChanged -99", "Upright.ValueChanged -98",
                                       "Upright.ValueChanged -97"}},
    };
    for (const Case& c : cases) {
        ObjectHeader* s = ControlNamed(w, c.slider);
        // The focus is set and the message loop is run before the record is cleared, so focus
        // events stay out of the comparison.
        RuntimeSetFocus(s);
        RunIterations(3);
        events.Clear();
        TypeKeys(c.keys);
        EXPECT_EQ(Starting(std::string(c.slider) + ".ValueChanged"), c.expected) << Joined();
        EXPECT_EQ(Count("Window.KeyDown"), c.expected.size()) << "the window saw each key once";
    }
}

TEST_F(SliderEditTest, AScrollBarSharesTheAccessorsAndMovesByItsSteps) {
    ControlSetup bar = SliderAt(20, 40, 240, 20, ScaleSlider);
    bar.scrollBar = true;
    ControlSetup upright = SliderAt(300, 20, 20, 200, ScaleSlider);
    upright.scrollBar = true;
    ObjectHandle w = OpenWindow({{"Bar", bar}, {"UprightBar", upright}});
    ObjectHeader* b = ControlNamed(w, "Bar");
    HWND native = Native(b);
    ASSERT_NE(native, nullptr);
    wchar_t cls[64] = {};
    GetClassNameW(native, cls, 64);
    EXPECT_EQ(lstrcmpiW(cls, L"ScrollBar"), 0);
    // SBS_HORZ is 0, so masking with SBS_VERT and comparing against it checks that the bar is
    // horizontal.
    EXPECT_EQ(GetWindowLongW(native, GWL_STYLE) & SBS_VERT, SBS_HORZ);
    EXPECT_EQ(GetWindowLongW(Native(ControlNamed(w, "UprightBar")), GWL_STYLE) & SBS_VERT, SBS_VERT);
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    // Reads the range and position as the native scroll bar holds them, showing that the layout's
    // values reached it.
    GetScrollInfo(native, SB_CTL, &info);
    EXPECT_EQ(info.nMin, -200);
    EXPECT_EQ(info.nMax, 50);
    EXPECT_EQ(info.nPos, -100);
    EXPECT_EQ(scrollerPropGetter(b, kScrollerValue), -100);
    EXPECT_EQ(scrollerPropGetter(b, kScrollerPageStep), 20) << "kept by the control";
    // A real click on each arrow: one line step each way, reported once.
    HWND window = Handle(w);
    events.Clear();
    // Both clicks land on the horizontal bar, which spans x 20 to 260 and y 40 to 60. The first, 6
    // pixels in from its right end, raises the value one line step to -99. Two clicks 6 pixels in
    // from its left end then lower it to -100 and -101.
    Xdotool("mousemove " + ScreenAt(window, 20 + 240 - 6, 50) + " sleep 0.2 click 1 sleep 0.3 mousemove " +
            ScreenAt(window, 26, 50) + " sleep 0.2 click 1 sleep 0.3 click 1 sleep 0.3");
    EXPECT_EQ(Starting("Bar.ValueChanged"),
              (std::vector<std::string>{"Bar.ValueChanged -99", "Bar.ValueChanged -100", "Bar.ValueChanged -101"}))
        << Joined();
    // A value set by the program reaches the native bar at once, as GetScrollInfo shows.
    scrollerPropSetter(b, kScrollerValue, 7);
    GetScrollInfo(native, SB_CTL, &info);
    EXPECT_EQ(info.nPos, 7);
}

// ---- Edit field -------------------------------------------------------------------------------------

TEST_F(SliderEditTest, TypedTextIsReadBackWithOneTextChangePerKey) {
    ObjectHandle w = OpenWindow({{"Entry", EditAt(20, 20, 120, 24)}});
    ObjectHeader* e = ControlNamed(w, "Entry");
    HWND edit = Native(e);
    ASSERT_NE(edit, nullptr);
    wchar_t cls[64] = {};
    GetClassNameW(edit, cls, 64);
    EXPECT_EQ(lstrcmpiW(cls, L"RichEdit20W"), 0);
    // The field is a RichEdit20W control, which requires RICHED20.DLL to be loaded in the process.
    EXPECT_EQ(GetModuleHandleA("RICHED20.DLL") != nullptr, true);
    EXPECT_EQ(GetWindowLongW(edit, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, WS_EX_CLIENTEDGE) << "Border by default";
    EXPECT_EQ(GetWindowLongW(edit, GWL_STYLE) & ES_MULTILINE, 0);
    RuntimeSetFocus(e);
    RunIterations(3);
    events.Clear();
    // xdotool key names: "minus" and "period" type - and . for the six characters of -123.5.
    TypeKeys("minus 1 2 3 period 5");
    EXPECT_EQ(TextOf(e), "-123.5") << Joined();
    EXPECT_EQ(Starting("Entry.TextChange"),
              (std::vector<std::string>{"Entry.TextChange -", "Entry.TextChange -1", "Entry.TextChange -12",
                                        "Entry.TextChange -123", "Entry.TextChange -123.",
                                        "Entry.TextChange -123.5"}));
    // Each typed key raises one KeyDown. None of them reach the window's KeyDown.
    EXPECT_EQ(Count("Entry.KeyDown"), 6u) << Joined();
    EXPECT_EQ(Count("Window.KeyDown"), 0u) << "a rich edit's keys are not the window's";
    EXPECT_GE(Count("Entry.SelChange"), 1u);
    // The text the user typed stays the Text after the window is gone.
    RuntimeCloseWindow(w.Get());
    RunIterations(3);
    // After the close, the getter gives the text last held by the rich edit, so the typed text
    // remains the field's Text.
    EXPECT_EQ(TextOf(e), "-123.5");
}

TEST_F(SliderEditTest, JapaneseTextIsSetAndReadBackIntact) {
    const std::string japanese = "\xE8\xB7\xAF\xE7\xB7\x9A\xE5\x9B\xB3 km 12.5 \xE3\x81\x8B\xE3\x81\xAA";  // 路線図 km 12.5 かな
    ObjectHandle w = OpenWindow({{"Name", EditAt(20, 20, 200, 24)}});
    ObjectHeader* e = ControlNamed(w, "Name");
    // Built as UTF-8, so the getter must give back the same bytes after the round trip through the
    // control's UTF-16 text.
    StringHandle text = StringHandle::Adopt(StringMakeC(japanese.c_str(), kEncodingUTF8));
    events.Clear();
    editTextSetter(e, 0, text.Get());
    EXPECT_EQ(TextOf(e), japanese);
    // The control reports a text given by the program, as one typed.
    EXPECT_EQ(events.All(), std::vector<std::string>{"Name.TextChange " + japanese});
    wchar_t units[64] = {};
    GetWindowTextW(Native(e), units, 64);
    // The native control holds the text as UTF-16 units; the runtime converted it when setting.
    EXPECT_EQ(std::wstring(units), std::wstring(L"\u8DEF\u7DDA\u56F3 km 12.5 \u304B\u306A"));
    // Through setString, and from a field made after the text was given.
    StringHandle other = StringHandle::Adopt(StringMakeC("\xE9\xA7\x85", kEncodingUTF8));  // 駅
    // editSetString is another route to the same text, and TextOf reads its result back.
    editSetString(e, other.Get());
    EXPECT_EQ(TextOf(e), "\xE9\xA7\x85");
    // A field with no pane keeps the set text as given and returns it from the getter.
    ObjectHandle loose = ObjectHandle::Adopt(RuntimeNewObject(ControlClass("LooseEdit", false)));
    editTextSetter(loose.Get(), 0, text.Get());
    EXPECT_EQ(TextOf(loose.Get()), japanese) << "the stored text without a pane";
}

TEST_F(SliderEditTest, AReadOnlyFieldRefusesTypedKeys) {
    ObjectHandle w = OpenWindow({{"Fixed", EditAt(20, 20, 120, 24)}});
    ObjectHeader* e = ControlNamed(w, "Fixed");
    StringHandle seven("7");
    editTextSetter(e, 0, seven.Get());
    EXPECT_EQ(TextOf(e), "7");
    // The flag setter takes the field's byte offset in EditFieldObject as its selector. Setting
    // ReadOnly leaves the text as it was.
    editFlagSetter(e, int32_t(offsetof(EditFieldObject, readOnly)), 1);
    EXPECT_EQ(TextOf(e), "7");
    RuntimeSetFocus(e);
    RunIterations(3);
    events.Clear();
    // Four keys: End, 4, BackSpace and 2. All four reach KeyDown, but none of them changes the
    // text.
    TypeKeys("End 4 BackSpace 2");
    EXPECT_EQ(TextOf(e), "7") << Joined();
    EXPECT_EQ(Count("Fixed.TextChange"), 0u) << Joined();
    EXPECT_EQ(Count("Fixed.KeyDown"), 4u) << "KeyDown still sees the keys";
    // Writable again: the same keys type.
    editFlagSetter(e, int32_t(offsetof(EditFieldObject, readOnly)), 0);
    events.Clear();
    // Writable again, the same keys give "74", then "7", then "72", with one TextChange for each
    // change.
    TypeKeys("End 4 BackSpace 2");
    EXPECT_EQ(TextOf(e), "72");
    EXPECT_EQ(Starting("Fixed.TextChange"),
              (std::vector<std::string>{"Fixed.TextChange 74", "Fixed.TextChange 7", "Fixed.TextChange 72"}))
        << Joined();
}

TEST_F(SliderEditTest, AKeyDownThatReturnsTrueKeepsTheKeyFromTheField) {
    ControlSetup setup = EditAt(20, 20, 120, 24);
    setup.consumes = "x";
    ObjectHandle w = OpenWindow({{"Digits", setup}});
    ObjectHeader* e = ControlNamed(w, "Digits");
    RuntimeSetFocus(e);
    RunIterations(3);
    events.Clear();
    // The x is reported to KeyDown but refused by it, so only the digits reach the text.
    TypeKeys("1 x 2");
    EXPECT_EQ(TextOf(e), "12") << Joined();
    EXPECT_EQ(Starting("Digits.KeyDown"),
              (std::vector<std::string>{"Digits.KeyDown 1", "Digits.KeyDown x", "Digits.KeyDown 2"}));
}

TEST_F(SliderEditTest, TheFieldsStylesFollowItsProperties) {
    struct Case {
        const char* name;
        std::function<void(Packed&)> properties;
        LONG styleSet, styleClear, exStyleSet;
    };
    // The field has a border unless Border is false. A single-line field always scrolls
    // horizontally. A multi-line one scrolls sideways only with a horizontal scroll bar and keeps
    // its selection shown without the focus. Scroll bar properties never make a single-line field
    // multi-line.
    const Case cases[] = {
        {"PlainField", nullptr, ES_AUTOHSCROLL, ES_MULTILINE | ES_READONLY, WS_EX_CLIENTEDGE},
        {"BorderlessField", [](Packed& p) { p.Bool(kEditBorder, false); }, ES_AUTOHSCROLL, ES_MULTILINE, 0},
        {"LinesField", [](Packed& p) { p.Bool(kEditMultiLine, true); }, ES_MULTILINE | ES_NOHIDESEL, ES_AUTOHSCROLL,
         WS_EX_CLIENTEDGE},
        {"WideField", [](Packed& p) { p.Bool(kEditMultiLine, true).Bool(kEditScrollBarHorizontal, true); },
         ES_MULTILINE | ES_AUTOHSCROLL, 0, WS_EX_CLIENTEDGE},
        {"SinglyField", [](Packed& p) { p.Bool(kEditScrollBarVertical, true).Bool(kEditScrollBarHorizontal, true); },
         ES_AUTOHSCROLL, ES_MULTILINE, WS_EX_CLIENTEDGE},
    };
    std::vector<std::pair<std::string, ControlSetup>> controls;
    int top = 10;
    for (const Case& c : cases) {
        // Each field is 40 pixels high and placed 50 pixels below the one before, so all five fit
        // in the window without overlapping.
        controls.push_back({c.name, EditAt(10, top, 200, 40, c.properties)});
        top += 50;
    }
    ObjectHandle w = OpenWindow(controls);
    for (const Case& c : cases) {
        HWND edit = Native(ControlNamed(w, c.name));
        ASSERT_NE(edit, nullptr) << c.name;
        LONG style = GetWindowLongW(edit, GWL_STYLE), exStyle = GetWindowLongW(edit, GWL_EXSTYLE);
        EXPECT_EQ(style & c.styleSet, c.styleSet) << c.name;
        EXPECT_EQ(style & c.styleClear, 0) << c.name;
        EXPECT_EQ(exStyle & WS_EX_CLIENTEDGE, c.exStyleSet) << c.name;
    }
}

TEST_F(SliderEditTest, LimitTextAndColoursReachTheControl) {
    ObjectHandle w = OpenWindow({{"Short", EditAt(20, 20, 160, 30, [](Packed& p) {
                                      // Colours are given as 0xRRGGBB: 0x0000FF comes out blue and
                                      // 0xFF0000 red on the screen below, unlike a Windows
                                      // COLORREF, which stores blue in the high byte.
                                      p.Int(kEditLimitText, 3).Color(kEditBackColor, 0x0000FF).Color(kEditTextColor, 0xFF0000);
                                  })}});
    ObjectHeader* e = ControlNamed(w, "Short");
    RuntimeSetFocus(e);
    RunIterations(3);
    events.Clear();
    // With a limit of 3, the keys 4 and 5 are refused and the text stays "123".
    TypeKeys("1 2 3 4 5");
    EXPECT_EQ(TextOf(e), "123") << Joined();
    // Each change is reported; the control also reports the refused keys
    // (Wine's rich edit sends its change notice for them), with the same text.
    std::vector<std::string> texts;
    // Collapses runs of the same TextChange line, since the rich edit also notifies for refused
    // keys with unchanged text. What remains must be one event per real change.
    for (const std::string& t : Starting("Short.TextChange"))
        if (texts.empty() || texts.back() != t) texts.push_back(t);
    EXPECT_EQ(texts, (std::vector<std::string>{"Short.TextChange 1", "Short.TextChange 12", "Short.TextChange 123"}));
    // On the screen: the blue ground, and the red text on it.
    HWND window = Handle(w);
    UpdateWindow(Native(e));
    // Window point (170, 44) lies inside the field, which spans 20..180 by 20..50, and to the
    // right of the three digits, so it shows the background.
    EXPECT_EQ(ScreenPixel(window, 170, 44), RGB(0, 0, 255)) << "right of the text";
    int red = 0;
    // Scans a block over the digits and counts reddish pixels. The loose thresholds allow for
    // anti-aliased edges, and at least 11 such pixels must be found.
    for (int y = 22; y < 48; ++y)
        for (int x = 22; x < 60; ++x) {
            COLORREF c = ScreenPixel(window, x, y);
            red += GetRValue(c) > 160 && GetGValue(c) < 80 && GetBValue(c) < 120;
        }
    EXPECT_GT(red, 10) << "pixels of the red digits";
    // A colour given later reaches the control at once.
    editAppearanceSetter(e, int32_t(offsetof(EditFieldObject, backColor)), 0x00FF00);
    RunIterations(3);
    UpdateWindow(Native(e));
    EXPECT_EQ(ScreenPixel(window, 170, 44), RGB(0, 255, 0));
}

TEST_F(SliderEditTest, TabStaysInAMultiLineFieldThatAcceptsTabsAndLeavesAnyOther) {
    ObjectHandle w = OpenWindow({{"Sheet", EditAt(20, 20, 200, 60, [](Packed& p) {
                                      p.Bool(kEditMultiLine, true).Bool(kEditAcceptTabs, true);
                                  })},
                                 {"Line", EditAt(20, 100, 200, 24)}, {"Next", EditAt(20, 140, 200, 24)}});
    ObjectHeader* sheet = ControlNamed(w, "Sheet");
    ObjectHeader* line = ControlNamed(w, "Line");
    ObjectHeader* next = ControlNamed(w, "Next");
    RuntimeSetFocus(sheet);
    RunIterations(3);
    // In a multi-line field that accepts tabs, Tab is typed into the text as a character and the
    // focus stays where it is.
    TypeKeys("1 Tab 2");
    EXPECT_EQ(TextOf(sheet), "1\t2");
    EXPECT_EQ(GetFocus(), Native(sheet));
    RuntimeSetFocus(line);
    RunIterations(3);
    events.Clear();
    // In a single-line field, Tab is still reported to KeyDown, as "\t", but then moves the focus.
    // The 2 therefore lands in the next field.
    TypeKeys("1 Tab 2");
    EXPECT_EQ(TextOf(line), "1");
    EXPECT_EQ(TextOf(next), "2");
    EXPECT_EQ(GetFocus(), Native(next));
    // The SelChange events are taken out first, so that only the order of key, text and focus
    // events is compared.
    EXPECT_EQ(CompareEvents(Without(events.All(), "SelChange"), {{"Line.KeyDown 1", false},
                                                            {"Line.TextChange 1", false},
                                                            {"Line.KeyDown \t", false},
                                                            {"Line.LostFocus", false},
                                                            {"Next.GotFocus", false},
                                                            {"Next.KeyDown 2", false},
                                                            {"Next.TextChange 2", false}}),
              "");
}

TEST_F(SliderEditTest, ClicksMoveTheFocusBetweenFieldsWithTheirEvents) {
    ObjectHandle w = OpenWindow({{"First", EditAt(20, 20, 120, 24)}, {"Second", EditAt(20, 60, 120, 24)}});
    ObjectHeader* first = ControlNamed(w, "First");
    RuntimeSetFocus(first);
    RunIterations(3);
    EXPECT_EQ(GetFocus(), Native(first));
    events.Clear();
    HWND window = Handle(w);
    // Window point (50, 70) lies in Second, which spans 20..140 by 60..84, at (30, 10) in its own
    // coordinates. That is the point MouseDown reports.
    Xdotool("mousemove " + ScreenAt(window, 50, 70) + " sleep 0.2 click 1 sleep 0.3");
    EXPECT_EQ(events.Compare({{"Second.MouseDown 30,10", false},
                              {"First.LostFocus", false},
                              {"Second.GotFocus", false},
                              {"Second.SelChange", true}}),
              "");
    EXPECT_EQ(GetFocus(), Native(ControlNamed(w, "Second")));
}

// ---- The Edit menu ------------------------------------------------------------------------------------

ObjectHandle MenuItemNamed(const char* name, const char* text, const char* key) {
    // Makes a menu item with a name, a caption and, if given, a command key. The & in a caption
    // marks the letter that chooses the item while the menu is open.
    ObjectHandle item = ObjectHandle::Adopt(NewObjectOf("MenuItem"));
    RuntimeMenuItemDefaultConstructor(item.Get());
    StringHandle n(name), t(text);
    RuntimeMenuItemNameSetter(item.Get(), 0, n.Get());
    RuntimeMenuItemTextSetter(item.Get(), 0, t.Get());
    if (key) {
        StringHandle k(key);
        RuntimeMenuItemCommandKeySetter(item.Get(), 0, k.Get());
    }
    return item;
}

std::string ClipboardText() {
    std::string out;
    // Returns a marker text when the clipboard cannot be opened, so a comparison fails visibly
    // instead of reading nothing.
    if (!OpenClipboard(nullptr)) return "(clipboard busy)";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        const wchar_t* w = static_cast<const wchar_t*>(GlobalLock(data));
        if (w)
            for (; *w; ++w) out += char(*w);
        GlobalUnlock(data);
    }
    CloseClipboard();
    return out;
}

void EmptyTheClipboard() {
    if (!OpenClipboard(nullptr)) return;
    EmptyClipboard();
    CloseClipboard();
}

class EditMenuTest : public SliderEditTest {
protected:
    // Every test of this class starts with a menu bar holding one Edit title, with Undo, Cut,
    // Copy, Paste and Clear in that order, and an empty clipboard. Setting menuBar makes WinLayout
    // attach the bar to each window that opens.
    void SetUp() override {
        SliderEditTest::SetUp();
        bar_ = ObjectHandle::Adopt(NewObjectOf("MenuBar"));
        RuntimeMenuItemDefaultConstructor(bar_.Get());
        ObjectHandle title = MenuItemNamed("EditMenu", "Edit", nullptr);
        RuntimeMenuItemAppend(bar_.Get(), title.Get());
        const char* items[][3] = {{"EditUndo", "&Undo", "Z"}, {"EditCut", "Cu&t", "X"}, {"EditCopy", "&Copy", "C"},
                                  {"EditPaste", "&Paste", "V"}, {"EditClear", "C&lear", nullptr}};
        for (auto& i : items) {
            ObjectHandle item = MenuItemNamed(i[0], i[1], i[2]);
            RuntimeMenuItemAppend(title.Get(), item.Get());
        }
        menuBar = bar_.Get();
        EmptyTheClipboard();
    }
    void TearDown() override {
        // Calls the base teardown first so that the windows close while the menu bar they use is
        // still held. The bar is released after them.
        SliderEditTest::TearDown();
        bar_ = ObjectHandle();
    }
    // Which of Undo, Cut, Copy, Paste, Clear are enabled, as the menu shows them.
    std::string Enabled() {
        HMENU edit = GetSubMenu(MenuBarHandle(bar_.Get()), 0);
        std::string out;
        const char* names[] = {"Undo", "Cut", "Copy", "Paste", "Clear"};
        // Reads the items by position in the Edit submenu. The positions follow the order SetUp
        // appended them in, which is why the names array lists them the same way.
        for (int i = 0; i < 5; ++i)
            if (!(GetMenuState(edit, UINT(i), MF_BYPOSITION) & MF_GRAYED)) out += std::string(out.empty() ? "" : " ") + names[i];
        return out;
    }
    // Opens the Edit menu with a real click, which runs the enabling pass,
    // then types the keys (Escape Escape closes it again).
    void OpenTheMenuAndType(HWND window, const char* keys = "Escape sleep 0.2 key Escape") {
        RECT title = {};
        ASSERT_TRUE(GetMenuItemRect(window, MenuBarHandle(bar_.Get()), 0, &title));
        // GetMenuItemRect gives screen coordinates, so the centre of the Edit title goes to
        // xdotool unconverted.
        std::string at = std::to_string((title.left + title.right) / 2) + " " + std::to_string((title.top + title.bottom) / 2);
        // The keys come after "key", so the default "Escape sleep 0.2 key Escape" runs as two
        // separate Escape presses with a pause between them.
        Xdotool("mousemove " + at + " sleep 0.2 click 1 sleep 0.8 key " + keys + " sleep 0.2");
    }
    void OpenAndCloseTheMenu(HWND window) { OpenTheMenuAndType(window); }
    ObjectHandle bar_;
};

TEST_F(EditMenuTest, CutAndCopyAreEnabledOnlyWithASelectionAndPasteOnlyWithClipboardText) {
    ObjectHandle w = OpenWindow({{"Source", EditAt(20, 20, 160, 24)}, {"Target", EditAt(20, 60, 160, 24)},
                                 {"Locked", EditAt(20, 100, 160, 24)}, {"Secret", EditAt(20, 140, 160, 24)}});
    HWND window = Handle(w);
    ASSERT_NE(GetMenu(window), nullptr);
    ObjectHeader* source = ControlNamed(w, "Source");
    ObjectHeader* target = ControlNamed(w, "Target");
    ObjectHeader* locked = ControlNamed(w, "Locked");
    StringHandle number("4711");
    editTextSetter(source, 0, number.Get());
    editTextSetter(locked, 0, number.Get());
    editFlagSetter(locked, int32_t(offsetof(EditFieldObject, readOnly)), 1);
    ObjectHeader* secret = ControlNamed(w, "Secret");
    editFlagSetter(secret, int32_t(offsetof(EditFieldObject, password)), 1);
    editTextSetter(secret, 0, number.Get());
    // A password field shows asterisks but its Text getter still gives the real characters.
    ASSERT_EQ(TextOf(secret), "4711") << "the password field keeps the real text";
    EXPECT_EQ(SendMessageW(Native(secret), EM_GETPASSWORDCHAR, 0, 0), '*');
    ASSERT_EQ(TextOf(source), "4711");
    ASSERT_EQ(TextOf(locked), "4711");
    struct Case {
        ObjectHeader* field;
        int32_t selStart, selLength;
        bool clipboard;
        const char* enabled;
    };
    // Cut and Copy require a selection, Paste requires clipboard text, and Clear requires a
    // selection. A read-only field allows only Copy, and a password field never Cut or Copy. Undo
    // stays grayed in every case here.
    const Case cases[] = {
        {source, 4, 0, false, ""},
        {source, 0, 4, false, "Cut Copy Clear"},
        {source, 1, 2, true, "Cut Copy Paste Clear"},
        {target, 0, 0, true, "Paste"},
        {locked, 0, 4, true, "Copy"},
        {locked, 0, 0, true, ""},
        {secret, 0, 4, false, "Clear"},
        {secret, 0, 4, true, "Paste Clear"},
    };
    for (const Case& c : cases) {
        if (c.clipboard) {
            OpenClipboard(nullptr);
            EmptyClipboard();
            // Five wide characters: the four digits and the terminator that CF_UNICODETEXT needs.
            size_t bytes = 5 * sizeof(wchar_t);
            HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, bytes);
            memcpy(GlobalLock(data), L"1234", bytes);
            GlobalUnlock(data);
            SetClipboardData(CF_UNICODETEXT, data);
            CloseClipboard();
        } else {
            EmptyTheClipboard();
        }
        RuntimeSetFocus(c.field);
        editSelectionSetter(c.field, 0, c.selStart);
        // The start is set before the length, so the length counts from the new start.
        editSelectionSetter(c.field, 1, c.selLength);
        RunIterations(3);
        events.Clear();
        OpenAndCloseTheMenu(window);
        EXPECT_EQ(Enabled(), c.enabled) << NameOf(c.field) << " " << c.selStart << "+" << c.selLength;
        // The field's own EnableMenuItems follows the built-in enabling.
        EXPECT_GE(Count(NameOf(c.field) + ".EnableMenuItems"), 1u) << Joined();
    }
}

TEST_F(EditMenuTest, ControlCAndControlVCopyAndPasteThroughTheMenu) {
    ObjectHandle w = OpenWindow({{"Source", EditAt(20, 20, 160, 24)}, {"Target", EditAt(20, 60, 160, 24)}});
    ObjectHeader* source = ControlNamed(w, "Source");
    ObjectHeader* target = ControlNamed(w, "Target");
    RuntimeSetFocus(source);
    RunIterations(3);
    // Typed, selected with the keyboard, copied.
    TypeKeys("2 5 period 7 shift+Home ctrl+c");
    EXPECT_EQ(TextOf(source), "25.7");
    StringHandle selected = StringHandle::Adopt(editSelTextGetter(source, 0));
    EXPECT_EQ(Text(selected.Get()), "25.7");
    EXPECT_EQ(ClipboardText(), "25.7");
    // Pasted into the other field, with one TextChange.
    RuntimeSetFocus(target);
    RunIterations(3);
    events.Clear();
    TypeKeys("ctrl+v");
    EXPECT_EQ(TextOf(target), "25.7");
    EXPECT_EQ(Starting("Target.TextChange"), std::vector<std::string>{"Target.TextChange 25.7"}) << Joined();
    // The shortcut went to the menu, which pasted; no KeyDown was recorded for the field.
    EXPECT_EQ(Count("Target.KeyDown"), 0u) << "the shortcut reached the menu, not KeyDown";
    // Cut takes the selection away; Clear needs the menu.
    RuntimeSetFocus(source);
    // Selects the first two characters, "25", so cutting them leaves ".7" in the field and "25" on
    // the clipboard.
    editSelectionSetter(source, 0, 0);
    editSelectionSetter(source, 1, 2);
    RunIterations(3);
    events.Clear();
    TypeKeys("ctrl+x");
    EXPECT_EQ(TextOf(source), ".7");
    EXPECT_EQ(ClipboardText(), "25");
    EXPECT_EQ(Starting("Source.TextChange"), std::vector<std::string>{"Source.TextChange .7"}) << Joined();
    // Undo puts it back.
    TypeKeys("ctrl+z");
    EXPECT_EQ(TextOf(source), "25.7");
}

TEST_F(EditMenuTest, ClearAndPasteChosenInTheOpenMenu) {
    ObjectHandle w = OpenWindow({{"Source", EditAt(20, 20, 160, 24)}});
    ObjectHeader* source = ControlNamed(w, "Source");
    StringHandle number("4711");
    editTextSetter(source, 0, number.Get());
    RuntimeSetFocus(source);
    editSelectionSetter(source, 0, 0);
    editSelectionSetter(source, 1, 2);
    RunIterations(3);
    events.Clear();
    // With the menu open, "l" chooses Clear, which deletes the selected "47" from "4711" and
    // leaves the caret at 0.
    OpenTheMenuAndType(Handle(w), "l");  // C&lear
    EXPECT_EQ(TextOf(source), "11");
    EXPECT_EQ(Starting("Source.TextChange"), std::vector<std::string>{"Source.TextChange 11"}) << Joined();
    OpenClipboard(nullptr);
    EmptyClipboard();
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, 3 * sizeof(wchar_t));
    memcpy(GlobalLock(data), L"99", 3 * sizeof(wchar_t));
    GlobalUnlock(data);
    SetClipboardData(CF_UNICODETEXT, data);
    CloseClipboard();
    events.Clear();
    // "p" chooses Paste, which puts "99" at the caret at 0 and gives "9911" with one TextChange.
    OpenTheMenuAndType(Handle(w), "p");  // &Paste
    EXPECT_EQ(TextOf(source), "9911");
    EXPECT_EQ(Starting("Source.TextChange"), std::vector<std::string>{"Source.TextChange 9911"}) << Joined();
    EXPECT_EQ(Count("Source.KeyDown"), 0u) << "the menu took the keys";
}

// ---- The selection, styled text and positions -----------------------------------------------------

// Members reached as compiled code reaches them: through the EditField class
// record's method and property entries.
void* MethodEntryOf(const char* name) {
    ClassRecord* c = ClassOfDefinition(EditFieldDefinition());
    std::string prefix = std::string(name) + "%";
    for (int32_t i = 0; i < c->staticMethodCount; ++i) {
        StringValue* signature = c->staticMethods[i].name;
        if (signature && Text(signature).compare(0, prefix.size(), prefix) == 0) return c->staticMethods[i].function;
    }
    return nullptr;
}
// Casts the entry to a cdecl routine taking exactly the argument types passed. Callers must write
// the real parameter types, hence int32_t(...) and the typed nullptrs. When the entry is missing,
// a failure is recorded and a value-initialised R is returned.
template <typename R, typename... A>
R Invoke(const char* name, A... arguments) {
    void* f = MethodEntryOf(name);
    if (!f) {
        ADD_FAILURE() << "no routine for " << name;
        return R();
    }
    return reinterpret_cast<R(__cdecl*)(A...)>(f)(arguments...);
}

// Accessors are reached as compiled code reaches them: the record's getter or setter, called with
// the entry's own parameter.
const PropertyEntry& EditProperty(int index) { return ClassOfDefinition(EditFieldDefinition())->properties[index]; }
int32_t GetInt(ObjectHeader* e, int index) {
    const PropertyEntry& p = EditProperty(index);
    return reinterpret_cast<int32_t(__cdecl*)(ObjectHeader*, int32_t)>(p.getter)(e, p.parameter);
}
void SetInt(ObjectHeader* e, int index, int32_t value) {
    const PropertyEntry& p = EditProperty(index);
    reinterpret_cast<void(__cdecl*)(ObjectHeader*, int32_t, int32_t)>(p.setter)(e, p.parameter, value);
}
StringHandle GetStringValue(ObjectHeader* e, int index) {
    const PropertyEntry& p = EditProperty(index);
    return StringHandle::Adopt(reinterpret_cast<StringValue*(__cdecl*)(ObjectHeader*, int32_t)>(p.getter)(e, p.parameter));
}
std::string GetString(ObjectHeader* e, int index) { return Text(GetStringValue(e, index).Get()); }
void SetString(ObjectHeader* e, int index, const std::string& value) {
    const PropertyEntry& p = EditProperty(index);
    StringHandle s = StringHandle::Adopt(StringMakeC(value.c_str(), 0x08000100));
    reinterpret_cast<void(__cdecl*)(ObjectHeader*, int32_t, StringValue*)>(p.setter)(e, p.parameter, s.Get());
}
// The start is set before the length. The selection cases show the length applied from the start
// as already clamped: start 50 with length 2 ends as 11 and 0.
void SelectRange(ObjectHeader* e, int32_t start, int32_t length) {
    SetInt(e, kEditSelStart, start);
    SetInt(e, kEditSelLength, length);
}

// The attributes of the one character at the position, from the control:
// "b", "i", "u" for those it has, then its colour in hex.
std::string CharacterLook(HWND native, int32_t at) {
    CHARRANGE kept = {};
    SendMessageW(native, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&kept));
    CHARRANGE one = {at, at + 1};
    SendMessageW(native, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&one));
    CHARFORMAT2W f = {};
    f.cbSize = sizeof f;
    SendMessageW(native, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&f));
    SendMessageW(native, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&kept));
    std::string look;
    if (f.dwEffects & CFE_BOLD) look += "b";
    if (f.dwEffects & CFE_ITALIC) look += "i";
    if (f.dwEffects & CFE_UNDERLINE) look += "u";
    char colour[16];
    // COLORREF stores red in the low byte, so the bytes are rearranged into RRGGBB to compare with
    // the colours the properties take.
    snprintf(colour, sizeof colour, "%06X", unsigned(GetRValue(f.crTextColor)) << 16 | GetGValue(f.crTextColor) << 8 | GetBValue(f.crTextColor));
    return look + colour;
}
// The looks of the characters from 'from' up to but not including 'to', separated by single
// spaces.
std::string Looks(HWND native, int32_t from, int32_t to) {
    std::string out;
    for (int32_t i = from; i < to; ++i) out += (out.empty() ? "" : " ") + CharacterLook(native, i);
    return out;
}

class EditSelectionTest : public SliderEditTest {
protected:
    // The rich edit's top-left (control coordinates) of the character, read
    // from the control.
    static POINT ControlPointOf(ObjectHeader* e, int32_t at) {
        HWND native = Native(e);
        POINTL p = {};
        SendMessageW(native, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), at);
        POINT q = {p.x, p.y};
        MapWindowPoints(native, AsControl(e)->pane->handle.Get(), &q, 1);
        return q;
    }
    // Pixels of the field on the screen for which the test holds, in the
    // rectangle (control coordinates, right and bottom excluded).
    static int CountPixels(HWND window, ObjectHeader* e, RECT r, const std::function<bool(COLORREF)>& test) {
        // Adds the control's own left and top to go from control to window coordinates for
        // ScreenPixel.
        const Rect16& at = AsControl(e)->rect;
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += test(ScreenPixel(window, at.left + x, at.top + y));
        return n;
    }
};

// Loose thresholds, so that anti-aliased red and dark pixels still count.
bool IsRed(COLORREF c) { return GetRValue(c) > 160 && GetGValue(c) < 90 && GetBValue(c) < 90; }
bool IsDark(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 110; }

TEST_F(EditSelectionTest, TheSelectionOfTypedTextIsReadAndReplaced) {
    ObjectHandle w = OpenWindow({{"Typed", EditAt(20, 20, 300, 26)}});
    ObjectHeader* e = ControlNamed(w, "Typed");
    HWND native = Native(e);
    RuntimeSetFocus(e);
    RunIterations(3);
    // After typing, the insertion point sits after the eleventh character with nothing selected.
    TypeKeys("h e l l o space w o r l d");
    ASSERT_EQ(TextOf(e), "hello world");
    EXPECT_EQ(GetInt(e, kEditSelStart), 11) << "the insertion point follows the typing";
    EXPECT_EQ(GetInt(e, kEditSelLength), 0);
    struct Case {
        int32_t start, length;
        int32_t expectedStart, expectedLength;
        const char* text;
    };
    // Out-of-range values are clamped. Start 8 with length 100 selects "rld" (8 and 3). Start 50
    // becomes the end, 11, with length 0. Start -3 becomes 0 and keeps its length 2. INT32_MAX
    // from 3 selects to the end, 8 characters, without overflowing.
    const Case cases[] = {
        {0, 5, 0, 5, "hello"}, {6, 5, 6, 5, "world"}, {4, 3, 4, 3, "o w"},  {11, 0, 11, 0, ""},
        {8, 100, 8, 3, "rld"}, {50, 2, 11, 0, ""},    {-3, 2, 0, 2, "he"},  {0, 11, 0, 11, "hello world"},
        {3, INT32_MAX, 3, 8, "lo world"},
    };
    for (const Case& c : cases) {
        SelectRange(e, c.start, c.length);
        EXPECT_EQ(GetInt(e, kEditSelStart), c.expectedStart) << c.start << "+" << c.length;
        EXPECT_EQ(GetInt(e, kEditSelLength), c.expectedLength) << c.start << "+" << c.length;
        EXPECT_EQ(GetString(e, kEditSelText), c.text) << c.start << "+" << c.length;
        CHARRANGE r = {};
        // The native selection must match the clamped properties, with cpMax equal to the start
        // plus the length.
        SendMessageW(native, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&r));
        EXPECT_EQ(r.cpMin, c.expectedStart);
        EXPECT_EQ(r.cpMax, c.expectedStart + c.expectedLength);
    }
    // A selection made with the keyboard is what the properties give.
    TypeKeys("End shift+Left shift+Left shift+Left");
    EXPECT_EQ(GetInt(e, kEditSelStart), 8);
    EXPECT_EQ(GetInt(e, kEditSelLength), 3);
    EXPECT_EQ(GetString(e, kEditSelText), "rld");
    // Replacing the selection is a change as typing is: one TextChange,
    // the insertion point after the new text, and Ctrl+Z takes it back.
    SelectRange(e, 6, 5);
    RunIterations(3);
    events.Clear();
    // Replacing "world" with "there, you" gives a text of 16 characters, with the caret after it
    // at 16.
    SetString(e, kEditSelText, "there, you");
    EXPECT_EQ(TextOf(e), "hello there, you");
    EXPECT_EQ(Starting("Typed.TextChange"), std::vector<std::string>{"Typed.TextChange hello there, you"}) << Joined();
    EXPECT_EQ(GetInt(e, kEditSelStart), 16);
    EXPECT_EQ(GetInt(e, kEditSelLength), 0);
    // The replacement is on the control's undo stack, so ctrl+z restores "hello world".
    TypeKeys("ctrl+z");
    EXPECT_EQ(TextOf(e), "hello world");
    // The empty text deletes the selection.
    SelectRange(e, 0, 6);
    SetString(e, kEditSelText, "");
    EXPECT_EQ(TextOf(e), "world");
}

TEST_F(EditSelectionTest, WithoutAPaneTheSelectionWorksOnTheStoredText) {
    struct Case {
        const char* text;
        int32_t start, length;
        const char* selected;
        const char* replacement;
        const char* after;
        int32_t caret;
    };
    // Each case uses a fresh loose field. Start 99 is clamped to 6, so "!" is appended and the
    // caret lands at 7. The caret always ends after the replacement, with length 0.
    const Case cases[] = {
        {"abcdef", 1, 3, "bcd", "XY", "aXYef", 3},
        {"abcdef", 0, 0, "", ">", ">abcdef", 1},
        {"abcdef", 4, 99, "ef", "", "abcd", 4},
        {"abcdef", 99, 2, "", "!", "abcdef!", 7},
        {"", 0, 5, "", "new", "new", 3},
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 1, 1, "\xE6\x9C\xAC", "x", "\xE6\x97\xA5x\xE8\xAA\x9E", 2},  // characters, not bytes
        {"ab\r\ncd", 3, 1, "c", "\r\n", "ab\r\n\r\nd", 4},  // a line break is one character, as in the control
        {"ab\r\ncd", 2, 1, "\r\n", "-", "ab-cd", 3},
    };
    for (const Case& c : cases) {
        // Reuses one class, but each case gets a new object, so no text or selection carries over
        // from the case before.
        ObjectHandle edit = ObjectHandle::Adopt(RuntimeNewObject(ControlClass("LooseEdit", false)));
        ObjectHeader* e = edit.Get();
        SetString(e, kEditText, c.text);
        SelectRange(e, c.start, c.length);
        EXPECT_EQ(GetString(e, kEditSelText), c.selected) << c.text << " " << c.start;
        SetString(e, kEditSelText, c.replacement);
        EXPECT_EQ(TextOf(e), c.after) << c.text << " " << c.start;
        EXPECT_EQ(GetInt(e, kEditSelStart), c.caret) << c.text << " " << c.start;
        EXPECT_EQ(GetInt(e, kEditSelLength), 0);
    }
    // Nothing is raised without a pane, not even for a changed text.
    EXPECT_TRUE(events.Empty()) << Joined();
}

TEST_F(EditSelectionTest, SelectionAttributesAreReadBackFromTheControl) {
    ObjectHandle w = OpenWindow({{"Styled", EditAt(20, 20, 360, 40, [](Packed& p) {
                                      p.Text(kEditText, "plain words here").Text(kEditTextFont, "Tahoma").Int(kEditTextSize, 16);
                                  })}});
    ObjectHeader* e = ControlNamed(w, "Styled");
    HWND native = Native(e);
    ASSERT_NE(native, nullptr);
    struct Case {
        int property;
        int32_t value;  // for the string property: none
        const char* font;
        int32_t expected;  // the value read back
        const char* look;  // the characters of "words" after it, from the control
    };
    // The cases build on each other over "words". Bold, italic and underline accumulate. Turning
    // Bold off keeps the other two, and colour and size add on. Plain clears the three effects but
    // keeps the colour, and the colour set last replaces the red.
    const Case cases[] = {
        {kEditSelBold, 1, nullptr, 1, "b000000"},
        {kEditSelItalic, 1, nullptr, 1, "bi000000"},
        {kEditSelUnderline, 1, nullptr, 1, "biu000000"},
        {kEditSelBold, 0, nullptr, 0, "iu000000"},
        {kEditSelTextColor, 0xFF0000, nullptr, 0xFF0000, "iuFF0000"},
        {kEditSelTextSize, 24, nullptr, 24, "iuFF0000"},
        {kEditSelPlain, 1, nullptr, 1, "FF0000"},
        {kEditSelTextColor, 0x0000C0, nullptr, 0x0000C0, "0000C0"},
    };
    for (const Case& c : cases) {
        // Characters 6 to 10 are "words". The spaces at 5 and 11 must stay plain after every case.
        SelectRange(e, 6, 5);  // "words"
        SetInt(e, c.property, c.value);
        EXPECT_EQ(GetInt(e, c.property), c.expected) << PropertyName(ClassOfDefinition(EditFieldDefinition()), c.property);
        std::string look = c.look;
        EXPECT_EQ(Looks(native, 6, 11), look + " " + look + " " + look + " " + look + " " + look)
            << PropertyName(ClassOfDefinition(EditFieldDefinition()), c.property) << " " << c.value;
        EXPECT_EQ(CharacterLook(native, 5), "000000") << "the space before stays plain";
        EXPECT_EQ(CharacterLook(native, 11), "000000") << "the space after stays plain";
    }
    // The size in TextSize's units: the rich edit's height in twips at the screen's resolution.
    SelectRange(e, 6, 5);
    SetInt(e, kEditSelTextSize, 30);
    CHARFORMAT2W f = {};
    f.cbSize = sizeof f;
    SendMessageW(native, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&f));
    WindowDC screen(nullptr);
    int dpi = GetDeviceCaps(screen.Get(), LOGPIXELSY);
    // TextSize is in screen pixels, so yHeight in twips is 30 × 1440 / dpi; at 96 dpi that is 450.
    EXPECT_EQ(f.yHeight, 30 * 1440 / dpi);
    EXPECT_EQ(GetInt(e, kEditSelTextSize), 30);
    // Fonts by the names TextFont takes.
    const std::pair<const char*, const char*> fonts[] = {{"Courier", "Courier New"}, {"Tahoma", "Tahoma"},
                                                          {"Helvetica", "Arial"}};
    for (const auto& font : fonts) {
        SetString(e, kEditSelTextFont, font.first);
        EXPECT_EQ(GetString(e, kEditSelTextFont), font.second);
    }
    // The name in another encoding names the same face.
    StringHandle ascii("Courier");
    StringHandle utf16 = StringHandle::Adopt(StringMakeUtf16(reinterpret_cast<const uint16_t*>(L"Times"), 5));
    // The same face names given as a single-byte string and as UTF-16 give the same results as the
    // plain setter would.
    for (StringValue* name : {ascii.Get(), utf16.Get()}) {
        const PropertyEntry& p = EditProperty(kEditSelTextFont);
        reinterpret_cast<void(__cdecl*)(ObjectHeader*, int32_t, StringValue*)>(p.setter)(e, p.parameter, name);
        EXPECT_EQ(GetString(e, kEditSelTextFont), name == ascii.Get() ? "Courier New" : "Times New Roman");
    }
    SetString(e, kEditSelTextFont, std::string(200, 'Q'));  // longer than a face name can be
    // A face name is cut to LF_FACESIZE - 1 characters, leaving room for the terminator in the
    // font structure.
    EXPECT_EQ(GetString(e, kEditSelTextFont), std::string(LF_FACESIZE - 1, 'Q'));
    SetString(e, kEditSelTextFont, "");
    EXPECT_EQ(GetString(e, kEditSelTextFont), std::string(LF_FACESIZE - 1, 'Q')) << "the empty name changes nothing";
    // A selection of mixed faces has none.
    SelectRange(e, 0, 11);
    EXPECT_EQ(GetString(e, kEditSelTextFont), "");
    EXPECT_EQ(GetInt(e, kEditSelBold), 0);
    // Paragraph alignment, of the paragraph the selection is in.
    for (int32_t a : {2, 3, 1}) {
        SelectRange(e, 2, 0);
        SetInt(e, kEditSelAlignment, a);
        EXPECT_EQ(GetInt(e, kEditSelAlignment), a);
        PARAFORMAT2 pf = {};
        pf.cbSize = sizeof pf;
        SendMessageW(native, EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
        EXPECT_EQ(pf.wAlignment, a == 2 ? PFA_CENTER : a == 3 ? PFA_RIGHT : PFA_LEFT);
    }
    EXPECT_EQ(TextOf(e), "plain words here");
    EXPECT_EQ(Count("Styled.TextChange"), 0u) << "attributes are not text changes: " << Joined();
}

TEST_F(EditSelectionTest, AColouredSelectionIsDrawnInItsColourAndNothingElseIs) {
    ObjectHandle w = OpenWindow({{"Painted", EditAt(20, 20, 360, 40, [](Packed& p) {
                                      p.Text(kEditText, "MMMM WWWW MMMM").Text(kEditTextFont, "Tahoma").Int(kEditTextSize, 20);
                                  })}});
    ObjectHeader* e = ControlNamed(w, "Painted");
    HWND window = Handle(w);
    // Only "WWWW" is coloured. The caret is then moved to 0 so that no selection highlight covers
    // the letters while the pixels are read.
    SelectRange(e, 5, 4);  // "WWWW"
    SetInt(e, kEditSelTextColor, 0xFF0000);
    SelectRange(e, 0, 0);  // no highlight over it
    RunIterations(3);
    UpdateWindow(Native(e));
    POINT first = ControlPointOf(e, 5), after = ControlPointOf(e, 9), end = ControlPointOf(e, 14);
    ASSERT_LT(first.x, after.x);
    // The three bands leave one pixel out at each boundary, so anti-aliased edges of neighbouring
    // letters are not counted in the wrong band.
    RECT inside = {first.x, 2, after.x, 38}, before = {2, 2, first.x - 1, 38}, behind = {after.x + 1, 2, end.x, 38};
    EXPECT_GT(CountPixels(window, e, inside, IsRed), 40) << "the red letters";
    EXPECT_EQ(CountPixels(window, e, before, IsRed), 0);
    EXPECT_EQ(CountPixels(window, e, behind, IsRed), 0);
    EXPECT_GT(CountPixels(window, e, before, IsDark), 40) << "the black letters before";
}

TEST_F(EditSelectionTest, ToggleSelectionBoldTwiceReturnsToPlainOnTheScreen) {
    ObjectHandle w = OpenWindow({{"Bolder", EditAt(20, 20, 360, 40, [](Packed& p) {
                                      p.Text(kEditText, "lllll rest").Text(kEditTextFont, "Tahoma").Int(kEditTextSize, 24);
                                  })}});
    ObjectHeader* e = ControlNamed(w, "Bolder");
    HWND window = Handle(w);
    HWND native = Native(e);
    // The word's band extends from the left border to the left edge of character 6, the 'r' of
    // "rest".
    RECT word = {2, 2, ControlPointOf(e, 6).x, 38};
    // The caret moves to 10, the end of the text, so that no highlight covers the word. The dark
    // pixels are counted after a repaint.
    auto darkAfter = [&](int32_t selStart) {
        SelectRange(e, selStart, 0);  // nothing highlighted while the pixels are read
        RunIterations(3);
        UpdateWindow(native);
        return CountPixels(window, e, word, IsDark);
    };
    int plain = darkAfter(10);
    ASSERT_GT(plain, 20) << "the word is drawn";
    SelectRange(e, 0, 5);
    Invoke<void>("ToggleSelectionBold", e);
    EXPECT_EQ(GetInt(e, kEditSelBold), 1);
    EXPECT_EQ(Looks(native, 0, 6), "b000000 b000000 b000000 b000000 b000000 000000");
    // Bold widens the letters, which moves character 6 to the right, so the band is measured
    // again.
    word.right = ControlPointOf(e, 6).x;
    int bold = darkAfter(10);
    EXPECT_GT(bold, plain) << "bold strokes are wider";
    SelectRange(e, 0, 5);
    Invoke<void>("ToggleSelectionBold", e);
    EXPECT_EQ(GetInt(e, kEditSelBold), 0);
    // After bold is toggled off again, nothing remains set, so Plain reads 1.
    EXPECT_EQ(GetInt(e, kEditSelPlain), 1);
    word.right = ControlPointOf(e, 6).x;
    EXPECT_EQ(darkAfter(10), plain) << "drawn as before";
    // A selection that is bold only in part becomes bold throughout.
    SelectRange(e, 0, 2);
    Invoke<void>("ToggleSelectionBold", e);
    SelectRange(e, 0, 5);
    EXPECT_EQ(GetInt(e, kEditSelBold), 0) << "mixed";
    Invoke<void>("ToggleSelectionBold", e);
    EXPECT_EQ(Looks(native, 0, 5), "b000000 b000000 b000000 b000000 b000000");
    // The others flip their attribute the same way; the four without a
    // counterpart in the control keep their value and leave the text alone.
    struct Case {
        const char* method;
        int property;
        const char* once;  // the look of the first character after one toggle
    };
    // Italic and underline show in the control's format. Outline, shadow, condense and extend
    // change only the property, and the look stays "b000000".
    const Case cases[] = {{"ToggleSelectionItalic", kEditSelItalic, "bi000000"},
                          {"ToggleSelectionUnderline", kEditSelUnderline, "bu000000"},
                          {"ToggleSelectionOutline", kEditSelOutline, "b000000"},
                          {"ToggleSelectionShadow", kEditSelShadow, "b000000"},
                          {"ToggleSelectionCondense", kEditSelCondense, "b000000"},
                          {"ToggleSelectionExtend", kEditSelExtend, "b000000"}};
    for (const Case& c : cases) {
        SelectRange(e, 0, 5);
        Invoke<void>(c.method, e);
        EXPECT_EQ(GetInt(e, c.property), 1) << c.method;
        EXPECT_EQ(GetInt(e, kEditSelPlain), 0) << c.method;
        EXPECT_EQ(CharacterLook(native, 0), c.once) << c.method;
        Invoke<void>(c.method, e);
        EXPECT_EQ(GetInt(e, c.property), 0) << c.method;
        EXPECT_EQ(CharacterLook(native, 0), "b000000") << c.method;
    }
    EXPECT_EQ(TextOf(e), "lllll rest");
}

TEST_F(EditSelectionTest, AttributesAndStyleDataGivenBeforeThePaneApplyWhenItIsMade) {
    // Without a pane the getters give what was set.
    ObjectHandle loose = ObjectHandle::Adopt(RuntimeNewObject(ControlClass("LooseStyle", false)));
    // A new field reads as plain before anything is set; setting italic then makes Plain read 0.
    EXPECT_EQ(GetInt(loose.Get(), kEditSelPlain), 1);
    SetInt(loose.Get(), kEditSelItalic, 1);
    SetInt(loose.Get(), kEditSelTextColor, 0x123456);
    SetInt(loose.Get(), kEditSelTextSize, 18);
    SetString(loose.Get(), kEditSelTextFont, "Courier");
    SetInt(loose.Get(), kEditSelAlignment, 3);
    EXPECT_EQ(GetInt(loose.Get(), kEditSelItalic), 1);
    EXPECT_EQ(GetInt(loose.Get(), kEditSelPlain), 0);
    EXPECT_EQ(GetInt(loose.Get(), kEditSelTextColor), 0x123456);
    EXPECT_EQ(GetInt(loose.Get(), kEditSelTextSize), 18);
    EXPECT_EQ(GetString(loose.Get(), kEditSelTextFont), "Courier");
    EXPECT_EQ(GetInt(loose.Get(), kEditSelAlignment), 3);
    // Given in the layout, as a module gives them.
    ObjectHandle w = OpenWindow(
        {{"Early", EditAt(20, 20, 300, 30, [](Packed& p) {
              // The selection and its attributes given in the layout apply once the rich edit
              // exists: characters 2 to 4 become bold red, the rest stays plain, and the paragraph
              // is right-aligned.
              p.Text(kEditText, "abcdefgh").Int(kEditSelStart, 2).Int(kEditSelLength, 3).Bool(kEditSelBold, true)
                  .Color(kEditSelTextColor, 0xFF0000).Int(kEditSelAlignment, 3);
          })},
         {"Runs", EditAt(20, 60, 300, 30, [](Packed& p) {
              // Runs take the form start,length,effects, with an optional #RRGGBB colour,
              // separated by ';'. The last run, 6,99, is clamped to the two remaining characters.
              p.Text(kEditText, "abcdefgh").Text(kEditTextStyleData, "0,3,b;3,2,iu#0000FF;6,99,u");
          })},
         {"Broken", EditAt(20, 100, 300, 50, [](Packed& p) {
              // The selection counts "\r\n" as one character, so start 3 is the 'c'.
              p.Bool(kEditMultiLine, true).Text(kEditText, "ab\r\ncd").Int(kEditSelStart, 3).Int(kEditSelLength, 1);
          })},
         {"Beyond", EditAt(20, 160, 300, 30, [](Packed& p) {
              // A length of INT32_MAX selects from 5 to the end without overflowing.
              p.Text(kEditText, "abcdefgh").Int(kEditSelStart, 5).Int(kEditSelLength, INT32_MAX);
          })}});
    EXPECT_EQ(GetString(ControlNamed(w, "Beyond"), kEditSelText), "fgh") << "a length past the end selects to the end";
    EXPECT_EQ(GetInt(ControlNamed(w, "Beyond"), kEditSelLength), 3);
    // The selection given counts a line break as one character, as the control does.
    EXPECT_EQ(GetString(ControlNamed(w, "Broken"), kEditSelText), "c");
    HWND early = Native(ControlNamed(w, "Early"));
    EXPECT_EQ(Looks(early, 0, 6), "000000 000000 bFF0000 bFF0000 bFF0000 000000");
    EXPECT_EQ(GetInt(ControlNamed(w, "Early"), kEditSelStart), 2);
    EXPECT_EQ(GetInt(ControlNamed(w, "Early"), kEditSelLength), 3);
    EXPECT_EQ(GetInt(ControlNamed(w, "Early"), kEditSelBold), 1);
    EXPECT_EQ(GetInt(ControlNamed(w, "Early"), kEditSelAlignment), 3);
    PARAFORMAT2 paragraph = {};
    paragraph.cbSize = sizeof paragraph;
    SendMessageW(early, EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&paragraph));
    EXPECT_EQ(paragraph.wAlignment, PFA_RIGHT);
    HWND runs = Native(ControlNamed(w, "Runs"));
    EXPECT_EQ(Looks(runs, 0, 8), "b000000 b000000 b000000 iu0000FF iu0000FF 000000 u000000 u000000");
    // The style data reads back exactly as given, not rebuilt from the control's formats.
    EXPECT_EQ(GetString(ControlNamed(w, "Runs"), kEditTextStyleData), "0,3,b;3,2,iu#0000FF;6,99,u");
    // What the field starts with is not an edit to undo.
    EXPECT_EQ(SendMessageW(early, EM_CANUNDO, 0, 0), 0);
    EXPECT_EQ(SendMessageW(runs, EM_CANUNDO, 0, 0), 0);
    EXPECT_EQ(Count("Early.TextChange") + Count("Runs.TextChange"), 0u) << Joined();
}

TEST_F(EditSelectionTest, SetTextAndStyleKeepsTheTextWhateverTheStyleData) {
    ObjectHandle w = OpenWindow({{"Rich", EditAt(20, 20, 300, 60, [](Packed& p) { p.Bool(kEditMultiLine, true); })}});
    ObjectHeader* e = ControlNamed(w, "Rich");
    HWND native = Native(e);
    struct Case {
        const char* text;
        const char* style;  // nil for none
        const char* looks;  // of the first six characters
    };
    const Case cases[] = {
        {"abcdef", "0,2,b;2,2,I;4,2,U#FF0000", "b000000 b000000 i000000 i000000 uFF0000 uFF0000"},
        {"abcdef", nullptr, "000000 000000 000000 000000 000000 000000"},
        {"abcdef", "", "000000 000000 000000 000000 000000 000000"},
        {"abcdef", "garbage;;,,;#", "000000 000000 000000 000000 000000 000000"},
        {"abcdef", "1,1,b;x,2,i;3,1,q;4,9999999999999,u", "000000 b000000 000000 000000 u000000 u000000"},
        {"abcdef", "0,6,#12;2,1,b#00FF00\n5,1,bi", "000000 000000 b00FF00 000000 000000 bi000000"},
        {"abcdef", "-1,3,b;2,0,b;9,3,b;6,1,b", "000000 000000 000000 000000 000000 000000"},
        {"ab\r\ncdef", "1,3,b", "000000 b000000 b000000 b000000 000000 000000"},  // the break is one character
        {"abcdef", "u:0,1,b", "b000000 000000 000000 000000 000000 000000"},  // "u:" marks UTF-16 style data below
    };
    for (const Case& c : cases) {
        events.Clear();
        StringHandle text(c.text);
        // A case without style data passes a null string, so SetTextAndStyle is checked with no
        // style at all as well as with an empty one.
        StringHandle style = c.style ? StringHandle(c.style) : StringHandle();
        std::string given = c.style ? c.style : "";
        // The "u:" prefix is dropped and the rest is turned into a UTF-16 string, to show that
        // style data in that encoding parses the same way.
        if (given.compare(0, 2, "u:") == 0) {
            std::wstring wide(given.begin() + 2, given.end());
            style = StringHandle::Adopt(StringMakeUtf16(reinterpret_cast<const uint16_t*>(wide.c_str()), int32_t(wide.size())));
        }
        Invoke<void>("SetTextAndStyle", e, text.Get(), style.Get());
        EXPECT_EQ(TextOf(e), c.text) << (c.style ? c.style : "nil");
        EXPECT_EQ(Looks(native, 0, 6), c.looks) << (c.style ? c.style : "nil");
        // The getter returns the very string object that was passed in, even when it was null or
        // unusable.
        EXPECT_EQ(GetStringValue(e, kEditTextStyleData).Get(), style.Get()) << "kept as given";
        // Each call raises exactly one TextChange and leaves nothing to undo.
        EXPECT_EQ(Count("Rich.TextChange"), 1u) << Joined();
        EXPECT_EQ(SendMessageW(native, EM_CANUNDO, 0, 0), 0) << "the field starts afresh";
    }
    // Runs past the end styled nothing that is typed later.
    StringHandle text("abc"), style("3,5,b;10,2,u");
    Invoke<void>("SetTextAndStyle", e, text.Get(), style.Get());
    RuntimeSetFocus(e);
    SetInt(e, kEditSelStart, 3);
    RunIterations(3);
    TypeKeys("z");
    EXPECT_EQ(TextOf(e), "abcz");
    EXPECT_EQ(CharacterLook(native, 3), "000000");
    // The printer entry exists but gives nil for any page width, so a module's call to it returns
    // nothing.
    EXPECT_EQ(Invoke<ObjectHeader*>("styledTextPrinter", e, static_cast<ObjectHeader*>(nullptr), int32_t(100)), nullptr)
        << "no printing of styled text";
}

TEST_F(EditSelectionTest, LinesAndTheirCharacterPositionsInAMultiLineField) {
    ObjectHandle w = OpenWindow({{"Lines", EditAt(20, 20, 300, 120, [](Packed& p) { p.Bool(kEditMultiLine, true); })}});
    ObjectHeader* e = ControlNamed(w, "Lines");
    // first\r (0-5) second line\r (6-17) \r (18) last (19-22)
    StringHandle text("first\rsecond line\r\rlast");
    editTextSetter(e, 0, text.Get());
    const std::pair<int32_t, int32_t> lineOf[] = {{0, 0},  {4, 0},  {5, 0},  {6, 1},   {17, 1}, {18, 2},
                                                   {19, 3}, {22, 3}, {23, 3}, {999, 3}, {-5, 0}};
    for (const auto& c : lineOf)
        EXPECT_EQ(Invoke<int32_t>("LineNumAtCharPos", e, c.first), c.second) << "character " << c.first;
    // Lines outside 0 to 3 give -1, including negative ones.
    const std::pair<int32_t, int32_t> startOf[] = {{0, 0}, {1, 6}, {2, 18}, {3, 19}, {4, -1}, {99, -1}, {-1, -1}};
    for (const auto& c : startOf)
        EXPECT_EQ(Invoke<int32_t>("CharPosAtLineNum", e, c.first), c.second) << "line " << c.first;
    // Typed lines count the same.
    RuntimeSetFocus(e);
    RunIterations(3);
    TypeKeys("ctrl+End Return x y");
    EXPECT_EQ(Invoke<int32_t>("CharPosAtLineNum", e, int32_t(4)), 24);
    EXPECT_EQ(Invoke<int32_t>("LineNumAtCharPos", e, int32_t(25)), 4);
}

TEST_F(EditSelectionTest, CharacterPositionsAtPointsComputedFromTheFont) {
    const char* kText = "Wide iiii MMM 42";
    ObjectHandle w = OpenWindow({{"Measured", EditAt(20, 20, 400, 40, [&](Packed& p) {
                                      p.Text(kEditText, kText).Text(kEditTextFont, "Tahoma").Int(kEditTextSize, 20);
                                  })},
                                 {"Two", EditAt(20, 80, 400, 80, [&](Packed& p) {
                                      p.Bool(kEditMultiLine, true).Text(kEditText, "ab\rWide iiii MMM 42")
                                          .Text(kEditTextFont, "Tahoma").Int(kEditTextSize, 20);
                                  })}});
    struct Field {
        const char* name;
        int32_t first;  // position of kText's first character
    };
    // The same text is checked on the first line of a single-line field and on the second line of
    // a multi-line field, where it follows "ab\r" and so starts at position 3.
    for (const Field& field : {Field{"Measured", 0}, Field{"Two", 3}}) {
        ObjectHeader* e = ControlNamed(w, field.name);
        HWND native = Native(e);
        // Where the text starts: the formatting rectangle, in control
        // coordinates; each character's cell from the font's own widths.
        RECT format = {};
        SendMessageW(native, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
        POINT origin = {format.left, format.top};
        MapWindowPoints(native, AsControl(e)->pane->handle.Get(), &origin, 1);
        StringHandle face("Tahoma");
        // The same face and size as the fields. Each edge is the width of the text up to that
        // character, added to the left edge of the formatting rectangle.
        HFONT font = FontCacheAcquire(face.Get(), 20, 0);
        ASSERT_NE(font, nullptr);
        TEXTMETRICW metrics = {};
        std::wstring wide(kText, kText + strlen(kText));
        std::vector<int> edges;  // the left of each character, and the text's end
        {
            WindowDC dc(native);
            SelectedObject selected(dc.Get(), font);
            GetTextMetricsW(dc.Get(), &metrics);
            for (size_t k = 0; k <= wide.size(); ++k) {
                SIZE size = {};
                GetTextExtentPoint32W(dc.Get(), wide.c_str(), int(k), &size);
                edges.push_back(origin.x + size.cx);
            }
        }
        FontCacheRelease(font);
        // Half a line down from the top of the text, and one more line down for the second field.
        int y = origin.y + metrics.tmHeight / 2 + (field.first ? metrics.tmHeight : 0);
        for (int32_t k : {0, 1, 3, 5, 8, 10, 12, 15}) {
            int left = edges[size_t(k)], width = edges[size_t(k) + 1] - left;
            // A width of at least 4 pixels keeps the quarter point and the three-quarter point on
            // different pixels.
            ASSERT_GE(width, 4) << k;
            int32_t at = field.first + k;
            // Any point within a character gives that character. The insertion point is before it
            // in the left half and after it in the right half.
            EXPECT_EQ(Invoke<int32_t>("CharPosAtXY", e, left + width / 4, y), at) << field.name << " " << k;
            EXPECT_EQ(Invoke<int32_t>("CharPosAtXY", e, left + 3 * width / 4, y), at) << field.name << " " << k;
            EXPECT_EQ(Invoke<int32_t>("InsertionPosAtXY", e, left + width / 4, y), at) << field.name << " " << k;
            EXPECT_EQ(Invoke<int32_t>("InsertionPosAtXY", e, left + 3 * width / 4, y), at + 1) << field.name << " " << k;
        }
        // Right of the end: the last character, and the end itself for the insertion point.
        int32_t last = field.first + int32_t(wide.size()) - 1;
        // Right of the text's end, CharPosAtXY gives the last character and InsertionPosAtXY the
        // end itself.
        EXPECT_EQ(Invoke<int32_t>("CharPosAtXY", e, edges.back() + 30, y), last) << field.name;
        EXPECT_EQ(Invoke<int32_t>("InsertionPosAtXY", e, edges.back() + 30, y), last + 1) << field.name;
    }
    // Right of a line that a break ends: before the break.
    ObjectHeader* two = ControlNamed(w, "Two");
    POINT b = ControlPointOf(two, 1);
    // Right of "ab" on the line that ends with a break, both routines give 2, the position of the
    // break.
    EXPECT_EQ(Invoke<int32_t>("InsertionPosAtXY", two, b.x + 200, b.y + 5), 2);
    EXPECT_EQ(Invoke<int32_t>("CharPosAtXY", two, b.x + 200, b.y + 5), 2);
    // A click where the computation says puts the caret there.
    ObjectHeader* e = ControlNamed(w, "Measured");
    POINT m = ControlPointOf(e, 11);
    // Just right of the left edge of character 11, the second M, so the insertion point comes
    // before it.
    int32_t expected = Invoke<int32_t>("InsertionPosAtXY", e, m.x + 2, m.y + 10);
    EXPECT_EQ(expected, 11);
    const Rect16& r = AsControl(e)->rect;
    // The same point clicked for real puts the caret where the routine predicted.
    Xdotool("mousemove " + ScreenAt(Handle(w), r.left + m.x + 2, r.top + m.y + 10) + " sleep 0.2 click 1 sleep 0.3");
    EXPECT_EQ(GetInt(e, kEditSelStart), expected);
    EXPECT_EQ(GetInt(e, kEditSelLength), 0);
}

TEST_F(EditSelectionTest, ScrollPositionsFollowTheKeyboard) {
    std::string lines;
    // Thirty short lines, far more than a 90-pixel field shows, and 80 digits in a 120-pixel
    // single-line field, so both must scroll.
    for (int i = 0; i < 30; ++i) lines += "line " + std::to_string(i) + (i < 29 ? "\r" : "");
    std::string wide;
    for (int i = 0; i < 8; ++i) wide += "0123456789";
    ObjectHandle w = OpenWindow({{"Tall", EditAt(20, 20, 200, 90, [&](Packed& p) {
                                      p.Bool(kEditMultiLine, true).Bool(kEditScrollBarVertical, true).Text(kEditText, lines);
                                  })},
                                 {"Long", EditAt(20, 130, 120, 26, [&](Packed& p) { p.Text(kEditText, wide); })}});
    ObjectHeader* tall = ControlNamed(w, "Tall");
    ObjectHeader* longField = ControlNamed(w, "Long");
    EXPECT_EQ(Invoke<int32_t>("ScrollPosition", tall), 0);
    EXPECT_EQ(Invoke<int32_t>("ScrollPositionX", longField), 0);
    RuntimeSetFocus(tall);
    RunIterations(3);
    TypeKeys("ctrl+End");
    int32_t top = Invoke<int32_t>("ScrollPosition", tall);
    EXPECT_GT(top, 20) << "scrolled to the last lines";
    // The vertical scroll position is the first visible line, as the control reports it.
    EXPECT_EQ(top, SendMessageW(Native(tall), EM_GETFIRSTVISIBLELINE, 0, 0));
    // The line at the top edge of the field (inside its 2-pixel border) is that line.
    int32_t atTop = Invoke<int32_t>("CharPosAtXY", tall, 10, 2);
    EXPECT_EQ(Invoke<int32_t>("LineNumAtCharPos", tall, atTop), top);
    TypeKeys("ctrl+Home");
    EXPECT_EQ(Invoke<int32_t>("ScrollPosition", tall), 0);
    RuntimeSetFocus(longField);
    RunIterations(3);
    TypeKeys("End");
    int32_t x = Invoke<int32_t>("ScrollPositionX", longField);
    POINT scroll = {};
    SendMessageW(Native(longField), EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&scroll));
    EXPECT_GT(x, 100) << "scrolled to the end";
    // The horizontal position equals the rich edit's scroll position in pixels.
    EXPECT_EQ(x, scroll.x);
    // After End, the character at x 8 lies beyond the first ten digits.
    EXPECT_GT(Invoke<int32_t>("CharPosAtXY", longField, 8, 12), 10) << "the first characters are out of sight";
    TypeKeys("Home");
    EXPECT_EQ(Invoke<int32_t>("ScrollPositionX", longField), 0);
    EXPECT_EQ(Invoke<int32_t>("CharPosAtXY", longField, 4, 12), 0);
}

// Compiled code calls whatever routine the class record holds: none may be
// missing, and each does something sound with and without a pane.
TEST_F(EditSelectionTest, EveryMemberOfTheClassRecordIsARealRoutine) {
    ClassRecord* c = ClassOfDefinition(EditFieldDefinition());
    // The EditField record adds 18 static methods of its own beyond its base, and each of them
    // must have a routine.
    ASSERT_EQ(c->staticMethodCount - c->base->staticMethodCount, 18);
    for (int32_t i = c->base->staticMethodCount; i < c->staticMethodCount; ++i)
        EXPECT_NE(c->staticMethods[i].function, nullptr) << i << " " << Text(c->staticMethods[i].name);
    for (int32_t i = kEditText; i < kEditPropertyEnd; ++i) {
        EXPECT_NE(c->properties[i].getter, nullptr) << PropertyName(c, i);
        EXPECT_NE(c->properties[i].setter, nullptr) << PropertyName(c, i);
    }
    ObjectHandle w = OpenWindow({{"Live", EditAt(20, 20, 200, 60, [](Packed& p) {
                                      p.Bool(kEditMultiLine, true).Text(kEditText, "one\rtwo");
                                  })}});
    ObjectHandle loose = ObjectHandle::Adopt(RuntimeNewObject(ControlClass("Loose", false)));
    StringHandle looseText("one\rtwo");
    editTextSetter(loose.Get(), 0, looseText.Get());
    struct Field {
        ObjectHeader* edit;
        bool pane;
    };
    // Every check runs on a field with a pane and on a loose field holding the same text.
    for (const Field& f : {Field{ControlNamed(w, "Live"), true}, Field{loose.Get(), false}}) {
        ObjectHeader* e = f.edit;
        SelectRange(e, 0, 3);
        // Each attribute starts off, so one toggle of each turns all seven on, with or without a
        // pane.
        for (const char* toggle : {"ToggleSelectionBold", "ToggleSelectionUnderline", "ToggleSelectionItalic",
                                   "ToggleSelectionShadow", "ToggleSelectionOutline", "ToggleSelectionCondense",
                                   "ToggleSelectionExtend"})
            Invoke<void>(toggle, e);
        for (int p : {kEditSelBold, kEditSelUnderline, kEditSelItalic, kEditSelShadow, kEditSelOutline, kEditSelCondense,
                      kEditSelExtend})
            EXPECT_EQ(GetInt(e, p), 1) << f.pane << " " << PropertyName(c, p);
        EXPECT_EQ(Invoke<ObjectHeader*>("styledTextPrinter", e, static_cast<ObjectHeader*>(nullptr), int32_t(0)), nullptr);
        EXPECT_EQ(Invoke<int32_t>("ScrollPosition", e), 0);
        EXPECT_EQ(Invoke<int32_t>("ScrollPositionX", e), 0);
        EXPECT_EQ(Invoke<int32_t>("LineNumAtCharPos", e, int32_t(5)), f.pane ? 1 : 0);
        EXPECT_EQ(Invoke<int32_t>("CharPosAtLineNum", e, int32_t(0)), 0);
        EXPECT_EQ(Invoke<int32_t>("CharPosAtLineNum", e, int32_t(1)), f.pane ? 4 : -1);
        EXPECT_EQ(Invoke<int32_t>("CharPosAtXY", e, int32_t(-50), int32_t(-50)), 0);
        EXPECT_EQ(Invoke<int32_t>("InsertionPosAtXY", e, int32_t(-50), int32_t(-50)), 0);
        // Every property reads back what it is given (its own value).
        for (int32_t i = kEditText; i < kEditPropertyEnd; ++i) {
            // The letter after '%' chooses the accessor: s for strings, and i, b or c for
            // integers. Properties of any other type are skipped.
            std::string type = Text(c->properties[i].declaration);
            type = type.substr(type.find('%') + 1, 1);
            if (type == "s") {
                std::string before = GetString(e, i);
                SetString(e, i, before);
                EXPECT_EQ(GetString(e, i), before) << f.pane << " " << PropertyName(c, i);
            } else if (type == "i" || type == "b" || type == "c") {
                int32_t before = GetInt(e, i);
                SetInt(e, i, before);
                EXPECT_EQ(GetInt(e, i), before) << f.pane << " " << PropertyName(c, i);
            }
        }
        // Null text and null style data leave the field empty.
        Invoke<void>("SetTextAndStyle", e, static_cast<StringValue*>(nullptr), static_cast<StringValue*>(nullptr));
        EXPECT_EQ(TextOf(e), "");
    }
    // A nil field is reported, not followed.
    AssertionCapture capture;
    // A nil field gives 0 from each routine, and the two calls produce exactly two assertion
    // reports.
    EXPECT_EQ(editScrollPosition(nullptr), 0);
    EXPECT_EQ(editCharPosAtXY(nullptr, 1, 1), 0);
    EXPECT_EQ(capture.Reports().size(), 2u);
}

}  // namespace
