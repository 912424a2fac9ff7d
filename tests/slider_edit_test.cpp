// Sliders and edit fields in windows, built as compiled module code builds
// them (a Window subclass whose CreateControls allocates Slider and
// EditField subclasses implementing _PaneChild, handlers in the event
// tables), driven with real input typed and clicked on the display
// (xdotool): orientation, range and position read back from the native
// trackbar, ValueChanged after a thumb drag and per arrow key, typed text,
// Japanese text, TextChange, ReadOnly, KeyDown, the focus, and the Edit
// menu's enabling with a real copy and paste.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <richedit.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "objects/ObjectDefinition.h"
#include "objects/ObjectHandle.h"
#include "objects/intrinsicInterfaces.h"
#include "orvane/exports.h"
#include "startup/ProcessState.h"
#include "startup/RuntimeMain.h"
#include "startup/Win32Owners.h"
#include "tests/TestSupport.h"
#include "tests/WindowTestSupport.h"
#include "ui/ControlObject.h"
#include "ui/Controls.h"
#include "ui/EditField.h"
#include "ui/MenuImplementation.h"
#include "ui/MouseDispatch.h"
#include "ui/Slider.h"
#include "ui/SubPane.h"
#include "ui/ViewWindow.h"
#include "ui/WindowObject.h"
#include "ui/menubar.h"
#include "ui/win32windows.h"
#include "ui/window.h"

extern "C" void editFlagSetter(ObjectHeader* edit, int32_t field, int32_t value);
extern "C" int32_t editSelectionGetter(ObjectHeader* edit, int32_t selector);
extern "C" void editSelectionSetter(ObjectHeader* edit, int32_t selector, int32_t value);
extern "C" StringValue* editSelTextGetter(ObjectHeader* edit, int32_t);
extern "C" void editAppearanceSetter(ObjectHeader* edit, int32_t field, int32_t value);

namespace {

std::vector<std::string> gEvents;
void Record(const std::string& e) { gEvents.push_back(e); }

std::string NameOf(ObjectHeader* o) { return StringText(o->classPtr->name); }
std::string Text(StringValue* s) { return std::string(StringText(s), size_t(StringLength(s))); }

// Property indexes (Control 0-6, RectControl 7-24, then the class's own).
enum { kVisible = 11, kLeft = 12, kTop = 13, kWidth = 14, kHeight = 15, kEnabled = 16 };
enum { kMinimum = 25, kValue, kMaximum, kLineStep, kPageStep, kLiveScroll };
// Event slots a module writes (after Control's 3 and RectControl's 4).
enum { kSliderValueChangedAt = 7, kSliderGotFocusAt, kSliderLostFocusAt, kSliderMouseDownAt, kSliderMouseDragAt,
       kSliderMouseUpAt };
enum { kEditKeyDownAt = 7, kEditGotFocusAt, kEditLostFocusAt, kEditMouseDownAt, kEditMouseUpAt, kEditSelChangeAt,
       kEditTextChangeAt, kEditEnableMenuItemsAt };

// What a control of the scenario is, by class name.
struct ControlSetup {
    bool slider = true;
    bool scrollBar = false;  // a ScrollBar rather than a Slider
    int left = 0, top = 0, width = 0, height = 0;
    std::function<void(Packed&)> properties;  // more of the layout
    bool mouseDown = false;                   // MouseDown's result
    std::string consumes;                     // KeyDown consumes these characters
    bool answers = false;                     // TextChange appends "!", ValueChanged above 0 sets 0
    bool closes = false;                      // ValueChanged and TextChange close the window
};

void CloseTheWindowOf(ObjectHeader* c) {
    ObjectHandle window = ObjectHandle::Adopt(controlWindowGetter(c, 0));
    Record(NameOf(c) + ".closes its window");
    RuntimeCloseWindow(window.Get());
}
std::map<std::string, ControlSetup> gSetups;
std::vector<std::string> gCreate;

std::string Point(int x, int y) { return " " + std::to_string(x) + "," + std::to_string(y); }

void __cdecl ControlLayout(ObjectHeader* c) {
    const ControlSetup& s = gSetups[NameOf(c)];
    Packed p;
    p.Int(kLeft, s.left).Int(kTop, s.top).Int(kWidth, s.width).Int(kHeight, s.height).Bool(kVisible, true).Bool(kEnabled, true);
    if (s.properties) s.properties(p);
    p.SetOn(c);
}
void __cdecl ControlSetWindow(ObjectHeader*, ObjectHeader*) {}
int32_t __cdecl ControlIndex(ObjectHeader*) { return -1; }

void __cdecl ValueChanged(ObjectHeader* c) {
    int32_t value = scrollerPropGetter(c, kScrollerValue);
    Record(NameOf(c) + ".ValueChanged " + std::to_string(value));
    if (gSetups[NameOf(c)].answers && value > 0) scrollerPropSetter(c, kScrollerValue, 0);
    if (gSetups[NameOf(c)].closes) CloseTheWindowOf(c);
}
void __cdecl GotFocus(ObjectHeader* c) { Record(NameOf(c) + ".GotFocus"); }
void __cdecl LostFocus(ObjectHeader* c) { Record(NameOf(c) + ".LostFocus"); }
bool __cdecl MouseDown(ObjectHeader* c, int32_t x, int32_t y) {
    Record(NameOf(c) + ".MouseDown" + Point(x, y));
    return gSetups[NameOf(c)].mouseDown;
}
void __cdecl MouseDrag(ObjectHeader* c, int32_t x, int32_t y) { Record(NameOf(c) + ".MouseDrag" + Point(x, y)); }
void __cdecl MouseUp(ObjectHeader* c, int32_t x, int32_t y) { Record(NameOf(c) + ".MouseUp" + Point(x, y)); }
bool __cdecl EditKeyDown(ObjectHeader* c, StringValue* key) {
    std::string k = Text(key);
    Record(NameOf(c) + ".KeyDown " + k);
    return gSetups[NameOf(c)].consumes.find(k) != std::string::npos;
}
void __cdecl TextChange(ObjectHeader* c) {
    StringHandle text = StringHandle::Adopt(editTextGetter(c, 0));
    Record(NameOf(c) + ".TextChange " + Text(text.Get()));
    if (gSetups[NameOf(c)].answers) {
        StringHandle answer = StringHandle::Adopt(StringMakeC((Text(text.Get()) + "!").c_str()));
        editTextSetter(c, 0, answer.Get());
    }
    if (gSetups[NameOf(c)].closes) CloseTheWindowOf(c);
}
void __cdecl SelChange(ObjectHeader* c) { Record(NameOf(c) + ".SelChange"); }
void __cdecl EditEnableMenuItems(ObjectHeader* c) { Record(NameOf(c) + ".EnableMenuItems"); }

ClassRecord* ControlClass(const std::string& name, bool slider, bool scrollBar = false) {
    static std::map<std::string, ClassRecord*> made;
    // A name may stand for a slider in one test and an edit field in another.
    ClassRecord*& c = made[name + (scrollBar ? "/bar" : slider ? "/slider" : "/edit")];
    if (c) return c;
    ObjectDefinition* base = scrollBar ? ScrollBarDefinition() : slider ? SliderDefinition() : EditFieldDefinition();
    c = ModuleSubclass(base, name.c_str(), 8, 1);
    MethodEntry* table = RuntimeNewVtable(4);
    table[0] = {nullptr, nullptr};
    table[1] = {reinterpret_cast<void*>(&ControlLayout), StringMakeC("_Layout")};
    table[2] = {reinterpret_cast<void*>(&ControlSetWindow), StringMakeC("_SetWindow")};
    table[3] = {reinterpret_cast<void*>(&ControlIndex), StringMakeC("_Index")};
    ClassInterfaces(c)[0] = InterfaceEntry{ClassOfDefinition(PaneChildDefinition()), 4, table};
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
    static std::string title = "SliderEditTest " + std::to_string(GetCurrentProcessId());
    return title;
}
ObjectHeader* gMenuBar = nullptr;  // attached in Layout when set

void __cdecl WinLayout(ObjectHeader* w) {
    Packed().Bool(0, true).Int(1, 200).Int(2, 150).Int(3, 480).Int(4, 300).Text(6, WindowTitle()).SetOn(w);
    if (gMenuBar) WindowMenuBarSetter(w, gMenuBar);
}
void __cdecl WinCreateControls(ObjectHeader* w) {
    for (const std::string& name : gCreate) {
        const ControlSetup& setup = gSetups[name];
        ObjectHandle c = ObjectHandle::Adopt(WindowAllocateObject(w, ControlClass(name, setup.slider, setup.scrollBar)));
        WindowAddControl(w, c.Get());
    }
}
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

// Where each xdotool run leaves the pointer: its arrival says the run is over.
constexpr POINT kParked = {1000, 760};

bool PointerParked() {
    POINT p;
    return GetCursorPos(&p) && p.x == kParked.x && p.y == kParked.y;
}

// Runs xdotool with the arguments, the loop running meanwhile and a while after.
void Xdotool(const std::string& arguments) {
    SetCursorPos(2, 2);
    std::string line = "/usr/bin/xdotool " + arguments + " mousemove " + std::to_string(kParked.x) + " " +
                       std::to_string(kParked.y);
    std::wstring command(line.begin(), line.end());
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessW(L"/usr/bin/xdotool", &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process))
        << "xdotool";
    KernelHandle processHandle(process.hProcess), thread(process.hThread);
    // A time-out only: a loaded machine may take long to start xdotool.
    for (DWORD start = GetTickCount(); GetTickCount() - start < 30000 && !PointerParked();) {
        RunIterations(1);
        Sleep(5);
    }
    ASSERT_TRUE(PointerParked()) << "xdotool did not finish: " << line;
    // The input still on its way is taken: until the queue stays empty for a
    // while (each iteration takes one message; a key makes several).
    int quiet = 0;
    for (DWORD start = GetTickCount(); quiet < 30 && GetTickCount() - start < 5000;) {
        MSG waiting;
        quiet = PeekMessageW(&waiting, nullptr, 0, 0, PM_NOREMOVE) ? 0 : quiet + 1;
        RunIterations(1);
        Sleep(10);
    }
}

// Keys typed into this program's window.
void TypeKeys(const std::string& keys) {
    Xdotool("search --name \"^" + WindowTitle() + "$\" windowfocus --sync sleep 0.2 key --delay 80 " + keys +
            " sleep 0.2");
}

std::string ScreenPoint(HWND window, int x, int y) {
    POINT p = {x, y};
    ClientToScreen(window, &p);
    return std::to_string(p.x) + " " + std::to_string(p.y);
}

size_t Count(const std::string& prefix) {
    size_t n = 0;
    for (const std::string& e : gEvents) n += e.compare(0, prefix.size(), prefix) == 0;
    return n;
}

std::vector<std::string> Starting(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& e : gEvents)
        if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
    return out;
}

std::vector<std::string> Without(const std::vector<std::string>& events, const std::string& part) {
    std::vector<std::string> out;
    for (const std::string& e : events)
        if (e.find(part) == std::string::npos) out.push_back(e);
    return out;
}

std::string Joined() {
    std::string all;
    for (const std::string& e : gEvents) all += " [" + e + "]";
    return all;
}

class SliderEditTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterRuntimeWindowClasses(GetModuleHandleW(nullptr));
        InstallWindowLayer();
    }
    void SetUp() override {
        gEvents.clear();
        gSetups.clear();
        gCreate.clear();
        gMenuBar = nullptr;
        gQuit = false;
        app_ = ObjectHandle::Adopt(NewObjectOf("Application"));
        gApplicationObject = app_.Get();
        RuntimeLockObject(gApplicationObject);
    }
    void TearDown() override {
        RunIterations(5);
        CloseEveryRuntimeWindow();
        RunIterations(5);
        gMenuBar = nullptr;
        ObjectHeader* app = gApplicationObject;
        gApplicationObject = nullptr;
        RuntimeUnlockObject(app);
        app_ = ObjectHandle();
        gQuit = false;
        EXPECT_EQ(RuntimeViewWindowCount(), 0);
    }
    ObjectHandle OpenWindow(const std::vector<std::pair<std::string, ControlSetup>>& controls) {
        for (const auto& c : controls) {
            gSetups[c.first] = c.second;
            gCreate.push_back(c.first);
        }
        ObjectHandle w = ObjectHandle::Adopt(RuntimeNewObject(TestWindowClass()));
        WindowDefaultConstructor(w.Get());
        HWND handle = Handle(w);
        EXPECT_TRUE(RunUntil([&] { return handle && IsWindowVisible(handle); }));
        SetWindowPos(handle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetForegroundWindow(handle);
        RunIterations(5);
        UpdateWindow(handle);
        return w;
    }
    static HWND Handle(const ObjectHandle& w) {
        ViewWindow* view = AsWindow(w.Get())->native;
        return view ? view->handle.Get() : nullptr;
    }
    static ObjectHeader* Named(const ObjectHandle& w, const char* name) {
        StringHandle key(name);
        ObjectHeader* c = RuntimeControlReference(w.Get(), key.Get());
        RuntimeUnlockObject(c);  // the window holds it
        return c;
    }
    // The native control inside the control's pane.
    static HWND Native(ObjectHeader* control) {
        Pane* pane = AsControl(control)->pane;
        return pane ? GetWindow(pane->handle.Get(), GW_CHILD) : nullptr;
    }
    static std::string TextOf(ObjectHeader* edit) {
        StringHandle t = StringHandle::Adopt(editTextGetter(edit, 0));
        return Text(t.Get());
    }
    ObjectHandle app_;
};

ControlSetup SliderAt(int left, int top, int width, int height, std::function<void(Packed&)> properties = nullptr) {
    ControlSetup s;
    s.slider = true;
    s.left = left, s.top = top, s.width = width, s.height = height;
    s.properties = std::move(properties);
    return s;
}
ControlSetup EditAt(int left, int top, int width, int height, std::function<void(Packed&)> properties = nullptr) {
    ControlSetup s = SliderAt(left, top, width, height, std::move(properties));
    s.slider = false;
    return s;
}

// The viewer's scale slider.
void ScaleSlider(Packed& p) {
    p.Int(kMinimum, -200).Int(kValue, -100).Int(kMaximum, 50).Int(kLineStep, 1).Int(kPageStep, 20).Bool(kLiveScroll, false);
}

std::string PropertyName(ClassRecord* c, int i) {
    std::string d = StringText(c->properties[i].declaration);
    return d.substr(0, d.find('%'));
}

// ---- Class records -------------------------------------------------------------------------------

TEST_F(SliderEditTest, TheClassRecordsHaveTheLayoutCompiledCodeUses) {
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
    EXPECT_EQ(ControlClass("SliderRecord", true)->events[0].function, slider->events[0].function);
}

// ---- Slider ---------------------------------------------------------------------------------------

TEST_F(SliderEditTest, ASliderIsVerticalExactlyWhenNarrowerThanTall) {
    struct Case {
        const char* name;
        int width, height;
        bool vertical;
    };
    const Case cases[] = {{"Wide", 304, 28, false}, {"Tall", 20, 100, true}, {"Square", 60, 60, false}};
    std::vector<std::pair<std::string, ControlSetup>> controls;
    int top = 10;
    for (const Case& c : cases) {
        controls.push_back({c.name, SliderAt(10 + (c.vertical ? 330 : 0), top, c.width, c.height, ScaleSlider)});
        if (!c.vertical) top += c.height + 10;
    }
    ObjectHandle w = OpenWindow(controls);
    for (const Case& c : cases) {
        HWND track = Native(Named(w, c.name));
        ASSERT_NE(track, nullptr) << c.name;
        wchar_t cls[64] = {};
        GetClassNameW(track, cls, 64);
        EXPECT_STREQ(cls, TRACKBAR_CLASSW);
        LONG style = GetWindowLongW(track, GWL_STYLE);
        EXPECT_EQ((style & TBS_VERT) != 0, c.vertical) << c.name;
        EXPECT_NE(style & TBS_NOTICKS, 0) << c.name;
        // The thumb lies across the channel: wider than tall on a vertical one.
        RECT thumb = {};
        SendMessageW(track, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
        EXPECT_EQ(thumb.right - thumb.left > thumb.bottom - thumb.top, c.vertical) << c.name;
        RECT r;
        GetClientRect(track, &r);
        EXPECT_EQ(r.right, c.width) << c.name;
        EXPECT_EQ(r.bottom, c.height) << c.name;
    }
}

TEST_F(SliderEditTest, RangeStepsAndValueAreReadBackFromTheTrackbar) {
    ObjectHandle w = OpenWindow({{"Scale", SliderAt(20, 20, 304, 28, ScaleSlider)}});
    ObjectHeader* s = Named(w, "Scale");
    HWND track = Native(s);
    ASSERT_NE(track, nullptr);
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
    const Step steps[] = {
        {kScrollerValue, 30, "Scale.ValueChanged 30", 30},
        {kScrollerValue, 30, "", 30},
        {kScrollerMaximum, 10, "Scale.ValueChanged 10", 10},
        {kScrollerLineStep, 5, "", 10},
        {kScrollerMinimum, -50, "", 10},
        {kScrollerValue, 999, "", 10},  // clamped to the position already reported
    };
    for (const Step& step : steps) {
        gEvents.clear();
        scrollerPropSetter(s, step.selector, step.value);
        std::vector<std::string> expected;
        if (*step.expected) expected.push_back(step.expected);
        EXPECT_EQ(gEvents, expected) << step.selector << " " << step.value;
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
    ObjectHandle slider = ObjectHandle::Adopt(RuntimeNewObject(ControlClass("Loose", true)));
    EXPECT_EQ(scrollerPropGetter(slider.Get(), kScrollerMaximum), 100) << "the trackbar's own default";
    scrollerPropSetter(slider.Get(), kScrollerValue, 42);
    EXPECT_EQ(scrollerPropGetter(slider.Get(), kScrollerValue), 42);
    EXPECT_EQ(AsSlider(slider.Get())->value, 42);
    SliderLiveScrollSetter(slider.Get(), 0, 1);
    EXPECT_EQ(AsSlider(slider.Get())->liveScroll, 1);
    EXPECT_TRUE(gEvents.empty());
}

TEST_F(SliderEditTest, AChangeMadeInsideTheHandlersRaisesNothingMore) {
    ControlSetup slider = SliderAt(20, 40, 304, 28, ScaleSlider);
    slider.answers = true;
    ControlSetup edit = EditAt(20, 100, 120, 24);
    edit.answers = true;
    ObjectHandle w = OpenWindow({{"Answering", slider}, {"Echo", edit}});
    ObjectHeader* s = Named(w, "Answering");
    gEvents.clear();
    scrollerPropSetter(s, kScrollerValue, 25);
    EXPECT_EQ(gEvents, std::vector<std::string>{"Answering.ValueChanged 25"});
    EXPECT_EQ(scrollerPropGetter(s, kScrollerValue), 0) << "the handler's own change took effect";
    ObjectHeader* e = Named(w, "Echo");
    RuntimeSetFocus(e);
    RunIterations(3);
    gEvents.clear();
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
        gEvents.clear();
        gSetups.clear();
        gCreate.clear();
        ObjectHandle w = OpenWindow({{c.name, c.setup}});
        ObjectHeader* control = Named(w, c.name);
        ObjectHandle held = ObjectHandle::Borrow(control);
        RuntimeSetFocus(control);
        RunIterations(3);
        gEvents.clear();
        TypeKeys(c.keys);
        std::string prefix = std::string(c.name) + ".";
        std::vector<std::string> expected = c.expected;
        expected.push_back(prefix + "closes its window");
        EXPECT_EQ(Starting(prefix), expected) << Joined();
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
    const Case cases[] = {{false, false}, {true, false}, {false, true}};
    for (const Case& c : cases) {
        gEvents.clear();
        gSetups.clear();
        gCreate.clear();
        ControlSetup setup = SliderAt(20, 40, 304, 28, [c](Packed& p) {
            ScaleSlider(p);
            p.Bool(kLiveScroll, c.live);
        });
        setup.mouseDown = c.mouseDownTakes;
        ObjectHandle w = OpenWindow({{"Scale", setup}});
        ObjectHeader* s = Named(w, "Scale");
        HWND track = Native(s);
        ASSERT_NE(track, nullptr);
        RECT thumb = {};
        SendMessageW(track, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
        int x = (thumb.left + thumb.right) / 2, y = (thumb.top + thumb.bottom) / 2;
        std::string moves;
        for (int dx = 10; dx <= 60; dx += 10) moves += " mousemove " + ScreenPoint(track, x + dx, y) + " sleep 0.1";
        Xdotool("mousemove " + ScreenPoint(track, x, y) + " sleep 0.2 mousedown 1 sleep 0.2" + moves +
                " sleep 0.2 mouseup 1 sleep 0.3");
        int32_t position = int32_t(SendMessageW(track, TBM_GETPOS, 0, 0));
        size_t changes = Count("Scale.ValueChanged");
        if (c.mouseDownTakes) {
            EXPECT_EQ(position, -100);
            EXPECT_EQ(changes, 0u) << Joined();
            ASSERT_FALSE(gEvents.empty());
            EXPECT_EQ(gEvents.front(), "Scale.MouseDown" + Point(x, y));
            EXPECT_EQ(gEvents.back(), "Scale.MouseUp" + Point(x + 60, y));
            EXPECT_GE(Count("Scale.MouseDrag" + Point(x + 60, y)), 1u) << "the drag followed the pointer";
        } else if (!c.live) {
            EXPECT_GT(position, -100) << "the thumb moved right";
            EXPECT_EQ(Count("Scale.MouseDrag"), 0u) << "the trackbar had the press";
            EXPECT_EQ(changes, 1u) << Joined();
            EXPECT_EQ(Starting("Scale.ValueChanged"),
                      std::vector<std::string>{"Scale.ValueChanged " + std::to_string(position)});
        } else {
            EXPECT_GT(position, -100);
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
    const Case cases[] = {
        {"Scale", "Right Right Left Up", {"Scale.ValueChanged -99", "Scale.ValueChanged -98",
                                          "Scale.ValueChanged -99", "Scale.ValueChanged -100"}},
        {"Upright", "Down Down Down", {"Upright.ValueChanged -99", "Upright.ValueChanged -98",
                                       "Upright.ValueChanged -97"}},
    };
    for (const Case& c : cases) {
        ObjectHeader* s = Named(w, c.slider);
        RuntimeSetFocus(s);
        RunIterations(3);
        gEvents.clear();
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
    ObjectHeader* b = Named(w, "Bar");
    HWND native = Native(b);
    ASSERT_NE(native, nullptr);
    wchar_t cls[64] = {};
    GetClassNameW(native, cls, 64);
    EXPECT_EQ(lstrcmpiW(cls, L"ScrollBar"), 0);
    EXPECT_EQ(GetWindowLongW(native, GWL_STYLE) & SBS_VERT, SBS_HORZ);
    EXPECT_EQ(GetWindowLongW(Native(Named(w, "UprightBar")), GWL_STYLE) & SBS_VERT, SBS_VERT);
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(native, SB_CTL, &info);
    EXPECT_EQ(info.nMin, -200);
    EXPECT_EQ(info.nMax, 50);
    EXPECT_EQ(info.nPos, -100);
    EXPECT_EQ(scrollerPropGetter(b, kScrollerValue), -100);
    EXPECT_EQ(scrollerPropGetter(b, kScrollerPageStep), 20) << "kept by the control";
    // A real click on each arrow: one line step each way, reported once.
    HWND window = Handle(w);
    gEvents.clear();
    Xdotool("mousemove " + ScreenPoint(window, 20 + 240 - 6, 50) + " sleep 0.2 click 1 sleep 0.3 mousemove " +
            ScreenPoint(window, 26, 50) + " sleep 0.2 click 1 sleep 0.3 click 1 sleep 0.3");
    EXPECT_EQ(Starting("Bar.ValueChanged"),
              (std::vector<std::string>{"Bar.ValueChanged -99", "Bar.ValueChanged -100", "Bar.ValueChanged -101"}))
        << Joined();
    scrollerPropSetter(b, kScrollerValue, 7);
    GetScrollInfo(native, SB_CTL, &info);
    EXPECT_EQ(info.nPos, 7);
}

// ---- Edit field -------------------------------------------------------------------------------------

TEST_F(SliderEditTest, TypedTextIsReadBackWithOneTextChangePerKey) {
    ObjectHandle w = OpenWindow({{"Entry", EditAt(20, 20, 120, 24)}});
    ObjectHeader* e = Named(w, "Entry");
    HWND edit = Native(e);
    ASSERT_NE(edit, nullptr);
    wchar_t cls[64] = {};
    GetClassNameW(edit, cls, 64);
    EXPECT_EQ(lstrcmpiW(cls, L"RichEdit20W"), 0);
    EXPECT_EQ(GetModuleHandleA("RICHED20.DLL") != nullptr, true);
    EXPECT_EQ(GetWindowLongW(edit, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, WS_EX_CLIENTEDGE) << "Border by default";
    EXPECT_EQ(GetWindowLongW(edit, GWL_STYLE) & ES_MULTILINE, 0);
    RuntimeSetFocus(e);
    RunIterations(3);
    gEvents.clear();
    TypeKeys("minus 1 2 3 period 5");
    EXPECT_EQ(TextOf(e), "-123.5") << Joined();
    EXPECT_EQ(Starting("Entry.TextChange"),
              (std::vector<std::string>{"Entry.TextChange -", "Entry.TextChange -1", "Entry.TextChange -12",
                                        "Entry.TextChange -123", "Entry.TextChange -123.",
                                        "Entry.TextChange -123.5"}));
    EXPECT_EQ(Count("Entry.KeyDown"), 6u) << Joined();
    EXPECT_EQ(Count("Window.KeyDown"), 0u) << "a rich edit's keys are not the window's";
    EXPECT_GE(Count("Entry.SelChange"), 1u);
    // The text the user typed stays the Text after the window is gone.
    RuntimeCloseWindow(w.Get());
    RunIterations(3);
    EXPECT_EQ(TextOf(e), "-123.5");
}

TEST_F(SliderEditTest, JapaneseTextIsSetAndReadBackIntact) {
    const std::string japanese = "\xE8\xB7\xAF\xE7\xB7\x9A\xE5\x9B\xB3 km 12.5 \xE3\x81\x8B\xE3\x81\xAA";  // 路線図 km 12.5 かな
    ObjectHandle w = OpenWindow({{"Name", EditAt(20, 20, 200, 24)}});
    ObjectHeader* e = Named(w, "Name");
    StringHandle text = StringHandle::Adopt(StringMakeC(japanese.c_str(), kEncodingUTF8));
    gEvents.clear();
    editTextSetter(e, 0, text.Get());
    EXPECT_EQ(TextOf(e), japanese);
    // The control reports a text given by the program, as one typed.
    EXPECT_EQ(gEvents, std::vector<std::string>{"Name.TextChange " + japanese});
    wchar_t units[64] = {};
    GetWindowTextW(Native(e), units, 64);
    EXPECT_EQ(std::wstring(units), std::wstring(L"\u8DEF\u7DDA\u56F3 km 12.5 \u304B\u306A"));
    // Through setString, and from a field made after the text was given.
    StringHandle other = StringHandle::Adopt(StringMakeC("\xE9\xA7\x85", kEncodingUTF8));  // 駅
    editSetString(e, other.Get());
    EXPECT_EQ(TextOf(e), "\xE9\xA7\x85");
    ObjectHandle loose = ObjectHandle::Adopt(RuntimeNewObject(ControlClass("LooseEdit", false)));
    editTextSetter(loose.Get(), 0, text.Get());
    EXPECT_EQ(TextOf(loose.Get()), japanese) << "the stored text without a pane";
}

TEST_F(SliderEditTest, AReadOnlyFieldRefusesTypedKeys) {
    ObjectHandle w = OpenWindow({{"Fixed", EditAt(20, 20, 120, 24)}});
    ObjectHeader* e = Named(w, "Fixed");
    StringHandle seven("7");
    editTextSetter(e, 0, seven.Get());
    EXPECT_EQ(TextOf(e), "7");
    editFlagSetter(e, int32_t(offsetof(EditFieldObject, readOnly)), 1);
    EXPECT_EQ(TextOf(e), "7");
    RuntimeSetFocus(e);
    RunIterations(3);
    gEvents.clear();
    TypeKeys("End 4 BackSpace 2");
    EXPECT_EQ(TextOf(e), "7") << Joined();
    EXPECT_EQ(Count("Fixed.TextChange"), 0u) << Joined();
    EXPECT_EQ(Count("Fixed.KeyDown"), 4u) << "KeyDown still sees the keys";
    // Writable again: the same keys type.
    editFlagSetter(e, int32_t(offsetof(EditFieldObject, readOnly)), 0);
    gEvents.clear();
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
    ObjectHeader* e = Named(w, "Digits");
    RuntimeSetFocus(e);
    RunIterations(3);
    gEvents.clear();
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
        controls.push_back({c.name, EditAt(10, top, 200, 40, c.properties)});
        top += 50;
    }
    ObjectHandle w = OpenWindow(controls);
    for (const Case& c : cases) {
        HWND edit = Native(Named(w, c.name));
        ASSERT_NE(edit, nullptr) << c.name;
        LONG style = GetWindowLongW(edit, GWL_STYLE), exStyle = GetWindowLongW(edit, GWL_EXSTYLE);
        EXPECT_EQ(style & c.styleSet, c.styleSet) << c.name;
        EXPECT_EQ(style & c.styleClear, 0) << c.name;
        EXPECT_EQ(exStyle & WS_EX_CLIENTEDGE, c.exStyleSet) << c.name;
    }
}

TEST_F(SliderEditTest, LimitTextAndColoursReachTheControl) {
    ObjectHandle w = OpenWindow({{"Short", EditAt(20, 20, 160, 30, [](Packed& p) {
                                      p.Int(kEditLimitText, 3).Color(kEditBackColor, 0x0000FF).Color(kEditTextColor, 0xFF0000);
                                  })}});
    ObjectHeader* e = Named(w, "Short");
    RuntimeSetFocus(e);
    RunIterations(3);
    gEvents.clear();
    TypeKeys("1 2 3 4 5");
    EXPECT_EQ(TextOf(e), "123") << Joined();
    // Each change is reported; the control also reports the refused keys
    // (Wine's rich edit sends its change notice for them), with the same text.
    std::vector<std::string> texts;
    for (const std::string& t : Starting("Short.TextChange"))
        if (texts.empty() || texts.back() != t) texts.push_back(t);
    EXPECT_EQ(texts, (std::vector<std::string>{"Short.TextChange 1", "Short.TextChange 12", "Short.TextChange 123"}));
    // On the screen: the blue ground, and the red text on it.
    HWND window = Handle(w);
    UpdateWindow(Native(e));
    EXPECT_EQ(ScreenPixel(window, 170, 44), RGB(0, 0, 255)) << "right of the text";
    int red = 0;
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
    ObjectHeader* sheet = Named(w, "Sheet");
    ObjectHeader* line = Named(w, "Line");
    ObjectHeader* next = Named(w, "Next");
    RuntimeSetFocus(sheet);
    RunIterations(3);
    TypeKeys("1 Tab 2");
    EXPECT_EQ(TextOf(sheet), "1\t2");
    EXPECT_EQ(GetFocus(), Native(sheet));
    RuntimeSetFocus(line);
    RunIterations(3);
    gEvents.clear();
    TypeKeys("1 Tab 2");
    EXPECT_EQ(TextOf(line), "1");
    EXPECT_EQ(TextOf(next), "2");
    EXPECT_EQ(GetFocus(), Native(next));
    EXPECT_EQ(CompareEvents(Without(gEvents, "SelChange"), {{"Line.KeyDown 1", false},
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
    ObjectHeader* first = Named(w, "First");
    RuntimeSetFocus(first);
    RunIterations(3);
    EXPECT_EQ(GetFocus(), Native(first));
    gEvents.clear();
    HWND window = Handle(w);
    Xdotool("mousemove " + ScreenPoint(window, 50, 70) + " sleep 0.2 click 1 sleep 0.3");
    EXPECT_EQ(CompareEvents(gEvents, {{"Second.MouseDown 30,10", false},
                                      {"First.LostFocus", false},
                                      {"Second.GotFocus", false},
                                      {"Second.SelChange", true}}),
              "");
    EXPECT_EQ(GetFocus(), Native(Named(w, "Second")));
}

// ---- The Edit menu ------------------------------------------------------------------------------------

ObjectHandle MenuItemNamed(const char* name, const char* text, const char* key) {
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
        gMenuBar = bar_.Get();
        EmptyTheClipboard();
    }
    void TearDown() override {
        SliderEditTest::TearDown();
        bar_ = ObjectHandle();
    }
    // Which of Undo, Cut, Copy, Paste, Clear are enabled, as the menu shows them.
    std::string Enabled() {
        HMENU edit = GetSubMenu(MenuBarHandle(bar_.Get()), 0);
        std::string out;
        const char* names[] = {"Undo", "Cut", "Copy", "Paste", "Clear"};
        for (int i = 0; i < 5; ++i)
            if (!(GetMenuState(edit, UINT(i), MF_BYPOSITION) & MF_GRAYED)) out += std::string(out.empty() ? "" : " ") + names[i];
        return out;
    }
    // Opens the Edit menu with a real click, which runs the enabling pass,
    // then types the keys (Escape Escape closes it again).
    void OpenTheMenuAndType(HWND window, const char* keys = "Escape sleep 0.2 key Escape") {
        RECT title = {};
        ASSERT_TRUE(GetMenuItemRect(window, MenuBarHandle(bar_.Get()), 0, &title));
        std::string at = std::to_string((title.left + title.right) / 2) + " " + std::to_string((title.top + title.bottom) / 2);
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
    ObjectHeader* source = Named(w, "Source");
    ObjectHeader* target = Named(w, "Target");
    ObjectHeader* locked = Named(w, "Locked");
    StringHandle number("4711");
    editTextSetter(source, 0, number.Get());
    editTextSetter(locked, 0, number.Get());
    editFlagSetter(locked, int32_t(offsetof(EditFieldObject, readOnly)), 1);
    ObjectHeader* secret = Named(w, "Secret");
    editFlagSetter(secret, int32_t(offsetof(EditFieldObject, password)), 1);
    editTextSetter(secret, 0, number.Get());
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
        editSelectionSetter(c.field, 1, c.selLength);
        RunIterations(3);
        gEvents.clear();
        OpenAndCloseTheMenu(window);
        EXPECT_EQ(Enabled(), c.enabled) << NameOf(c.field) << " " << c.selStart << "+" << c.selLength;
        // The field's own EnableMenuItems follows the built-in enabling.
        EXPECT_GE(Count(NameOf(c.field) + ".EnableMenuItems"), 1u) << Joined();
    }
}

TEST_F(EditMenuTest, ControlCAndControlVCopyAndPasteThroughTheMenu) {
    ObjectHandle w = OpenWindow({{"Source", EditAt(20, 20, 160, 24)}, {"Target", EditAt(20, 60, 160, 24)}});
    ObjectHeader* source = Named(w, "Source");
    ObjectHeader* target = Named(w, "Target");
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
    gEvents.clear();
    TypeKeys("ctrl+v");
    EXPECT_EQ(TextOf(target), "25.7");
    EXPECT_EQ(Starting("Target.TextChange"), std::vector<std::string>{"Target.TextChange 25.7"}) << Joined();
    EXPECT_EQ(Count("Target.KeyDown"), 0u) << "the shortcut reached the menu, not KeyDown";
    // Cut takes the selection away; Clear needs the menu.
    RuntimeSetFocus(source);
    editSelectionSetter(source, 0, 0);
    editSelectionSetter(source, 1, 2);
    RunIterations(3);
    gEvents.clear();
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
    ObjectHeader* source = Named(w, "Source");
    StringHandle number("4711");
    editTextSetter(source, 0, number.Get());
    RuntimeSetFocus(source);
    editSelectionSetter(source, 0, 0);
    editSelectionSetter(source, 1, 2);
    RunIterations(3);
    gEvents.clear();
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
    gEvents.clear();
    OpenTheMenuAndType(Handle(w), "p");  // &Paste
    EXPECT_EQ(TextOf(source), "9911");
    EXPECT_EQ(Starting("Source.TextChange"), std::vector<std::string>{"Source.TextChange 9911"}) << Joined();
    EXPECT_EQ(Count("Source.KeyDown"), 0u) << "the menu took the keys";
}

}  // namespace
