#include "routeviewer/Window1.h"

#include "orvane/classbuild.h"
#include "orvane/literal.h"
#include "orvane/massdata.h"
#include "routeviewer/AboutWindow.h"
#include "routeviewer/FileFollower.h"
#include "routeviewer/SecondaryWindow.h"
#include "routeviewer/MapCanvas.h"
#include "route/MapMarks.h"
#include "routeviewer/MapPointer.h"
#include "route/MapShapes.h"
#include "route/MapView.h"
#include "route/RouteReading.h"
#include "route/Stations.h"
#include "route/TrackFit.h"
#include "route/RouteText.h"
#include "route/RouteWalk.h"
#include "route/RouteNumbers.h"
#include "route/TrackIndex.h"
#include "routeviewer/ViewerControls.h"
#include "routeviewer/ViewerMenus.h"
#include "routeviewer/Window1State.h"

namespace viewer {

using orvane::Object;
using orvane::Text;

namespace {

ORVANE_LITERAL(kRouteFolder, "C:\\Program Files\\Orvane\\Railway\\Route\\");
ORVANE_LITERAL(kOpenTitle, "路線ファイルを選択してください。");
ORVANE_LITERAL(kNotOpened, "路線ファイルを開けませんでした。");
ORVANE_LITERAL(kZero, "0");
ORVANE_LITERAL(kScaleLabelPrefix, "倍率: ");
ORVANE_LITERAL(kTwoDecimals, "0.00");
ORVANE_LITERAL(kViewerName, "OrvaneRouteViewer");
ORVANE_LITERAL(kTitleBeforeName, "{} - {}");

ORVANE_MASS_DATA(kWindow1Layout,
    orvane::mass::String(kWindowTitle, "OrvaneRouteViewer"),
    orvane::mass::Int(kWindowWidth, 660),
    orvane::mass::Int(kWindowHeight, 518),
    orvane::mass::Color(kWindowBackColor, 255, 255, 255),
    orvane::mass::Bool(kWindowVisible, true),
    orvane::mass::Bool(kWindowMenuBarVisible, true),
    orvane::mass::Bool(kWindowCloseBox, true),
    orvane::mass::Bool(kWindowGrowIcon, true),
    orvane::mass::Bool(kWindowZoomIcon, true),
    orvane::mass::Int(kWindowMinWidth, 64),
    orvane::mass::Int(kWindowMinHeight, 64),
    orvane::mass::Int(kWindowMaxWidth, 32000),
    orvane::mass::Int(kWindowMaxHeight, 32000));

constexpr int32_t kF5 = 204, kF9 = 208;  // function key n arrives as the character 199 + n
constexpr int32_t kPageUp = 11, kPageDown = 12;
constexpr int32_t kWheelSteps = 10;  // slider steps per notch of the wheel

ClassRecord* gWindow1;

// ---- Helpers ------------------------------------------------------------------------------

Window1Object* W(ObjectHeader* self) { return AsWindow1(self); }

void CallSlot(ObjectHeader* self, Window1Slot k) { CallWindow1<void>(self, k); }

Object Canvas1Of(ObjectHeader* self) { return ControlOf(self, ControlId::kCanvas1); }

// The group the map shows; the index of the position under the pointer
// goes with it (the walk that made the group hands over its own).
void SetGroup(ObjectHeader* self, Object group) {
    ForgetMap(self);
    Window1Object* w = W(self);
    RuntimeUnlockObject(w->currentObjectGroup);
    w->currentObjectGroup = group.Release();
}

void SetStartPosition(ObjectHeader* self) {
    W(self)->startPositionX = 50;
    W(self)->startPositionY = windowPosGetter(self, kPosHeight) / 2;
}

// The canvas's Graphics, one reference; nil before its pane exists.
Object CanvasGraphics(ObjectHeader* canvas) { return Object::Adopt(canvas ? canvasGraphicsGetter(canvas, 0) : nullptr); }

// The group into the canvas's picture at the scroll offset.
void DrawGroupIntoPicture(ObjectHeader* self, ObjectHeader* canvas) {
    BufferCanvasObject* c = AsBufferCanvas(canvas);
    if (!c->pictureBuffer || !W(self)->currentObjectGroup) return;
    route::RenderRoute(c->pictureBuffer, W(self)->currentObjectGroup, c->super.scrollX, c->super.scrollY);
}

// Rebuild: the walk, the group into the picture, the picture onto the canvas.
void Rebuild(ObjectHeader* self) {
    FollowerPause pause(self);
    CallSlot(self, kDrawRouteSlot);
    Object canvas = Canvas1Of(self);
    if (canvas) DrawGroupIntoPicture(self, canvas.Get());
    CallSlot(self, kDrawMapSlot);
}

// The route the window holds. Its model is made again from CurrentRouteData
// when that was written past the window's reading of files.
const route::RouteModel* RouteOf(ObjectHeader* self) {
    Window1State* state = StateOf(self);
    if (!state) return nullptr;
    if (state->route.NormalisedText() != W(self)->currentRouteData)
        route::ModelOfRouteData(W(self)->currentRouteData, &state->route);
    return &state->route;
}

// The window's title: a scenario's title before the viewer's name, or the
// viewer's name alone.
void ShowRouteTitle(ObjectHeader* self, const route::RouteModel& route) {
    Text title = Text::Borrow(ORVANE_STR(kViewerName));
    if (route.Title()) {
        orvane::TextBuilder text;
        text.Format(ORVANE_STR(kTitleBeforeName), route.Title(), ORVANE_STR(kViewerName));
        title = text.Finish();
    }
    orvane::WriteProperty<StringValue*>(self, kWindowTitle, title.Get());
}

// The route read takes the place of the window's: CurrentRouteData, its
// model and the station menu.
void HoldRoute(ObjectHeader* self, route::RouteModel* model) {
    Window1Object* w = W(self);
    RuntimeLockUnlockStrings(model->NormalisedText(), w->currentRouteData);
    w->currentRouteData = model->NormalisedText();
    Window1State* state = StateOf(self);
    if (state) state->route.Swap(*model);
    const route::RouteModel* route = RouteOf(self);
    if (route) {
        RebuildStationMenu(self, *route);
        ShowRouteTitle(self, *route);
        // The files to follow are those this reading read.
        FollowFilesRead(self, *route);
    }
    // What the secondary windows show is of the route, not of the view.
    RedrawSecondaryWindows(self);
}

// The walk's inputs as the controls and the start point give them; the
// texts are held in *direction and *distance.
route::WalkInputs WalkInputsOf(ObjectHeader* self, Text* direction, Text* distance) {
    route::WalkInputs in;
    in.curve = CheckBoxValue(self, ControlId::kEnableCurve);
    in.pitch = CheckBoxValue(self, ControlId::kEnablePitch);
    in.limit = CheckBoxValue(self, ControlId::kEnableLimit);
    in.sta = CheckBoxValue(self, ControlId::kEnableSta);
    in.freeObj = CheckBoxValue(self, ControlId::kEnableFreeObj);
    in.scaleValue = SliderValue(self);
    *direction = FieldText(self, ControlId::kStartDirection);
    *distance = FieldText(self, ControlId::kStartDistanceFld);
    in.startDirectionText = direction->Get();
    in.startDistanceText = distance->Get();
    in.startX = W(self)->startPositionX;
    in.startY = W(self)->startPositionY;
    return in;
}

// The message and the path on the next line, in a message box.
void SayWithPath(StringValue* message, StringValue* path) {
    Text eol = Text::Adopt(RuntimeEndOfLine(nullptr));
    orvane::TextBuilder text;
    text.Format(ORVANE_TEXT("{}{}{}"), message, eol, path);
    const Text said = text.Finish();
    RuntimeMsgBox(said.Get());
}

// "路線ファイルを開けませんでした。" and the path on the next line.
void SayNotOpened(ObjectHeader* file) {
    Text path = Text::Adopt(file ? fileAbsolutePathGetter(file, 0) : nullptr);
    SayWithPath(ORVANE_STR(kNotOpened), path.Get());
}

// Reads the file into CurrentRouteData; false (after telling the user) when
// it cannot be read, leaving everything as it was.
bool Analyze(ObjectHeader* self, ObjectHeader* file, bool quietly = false) {
    FollowerPause pause(self);
    route::RouteModel model;
    const route::AnalysisOutcome outcome = route::ReadRoute(file, &model, ChosenLayout(self));
    if (outcome != route::AnalysisOutcome::kDone) {
        if (outcome == route::AnalysisOutcome::kNotOpened && !quietly) SayNotOpened(file);
        return false;
    }
    HoldRoute(self, &model);
    return true;
}

// File > Open after the file was chosen: the view state reset, the route read
// and rebuilt. A file that cannot be read changes nothing.
void OpenRoute(ObjectHeader* self, ObjectHeader* file) {
    FollowerPause pause(self);
    route::RouteModel model;
    const route::AnalysisOutcome outcome = route::ReadRoute(file, &model, ChosenLayout(self));
    if (outcome != route::AnalysisOutcome::kDone) {
        if (outcome == route::AnalysisOutcome::kNotOpened) SayNotOpened(file);
        return;
    }
    Window1Object* w = W(self);
    RuntimeLockUnlockObjects(file, w->currentRouteFile);
    w->currentRouteFile = file;
    SetStartPosition(self);
    SetGroup(self, route::NewGroup());
    Object canvas = Canvas1Of(self);
    if (canvas) {
        AsBufferCanvas(canvas.Get())->super.scrollX = 0;
        AsBufferCanvas(canvas.Get())->super.scrollY = 0;
    }
    SetFieldText(self, ControlId::kStartDistanceFld, ORVANE_STR(kZero));
    HoldRoute(self, &model);
    Rebuild(self);
}

// The start distance set to a station's distance, the map rebuilt as the
// redraw button rebuilds it; the start point stays, so the station is
// drawn there.
void StartAtStation(ObjectHeader* self, int32_t distance) {
    Text text = Text::Adopt(StringStr(distance));
    SetFieldText(self, ControlId::kStartDistanceFld, text.Get());
    Rebuild(self);
}

// Page Down and Page Up: the next station after the start distance, the
// last one before it.
void StepStation(ObjectHeader* self, bool forward) {
    Text field = FieldText(self, ControlId::kStartDistanceFld);
    const double from = route::SaneNumber(StringVal(field.Get()));
    int32_t distance = 0;
    const route::RouteModel* route = RouteOf(self);
    if (!route) return;
    const bool found = forward ? route::NextStationAfter(*route, from, &distance)
                               : route::PreviousStationBefore(*route, from, &distance);
    if (found) StartAtStation(self, distance);
}

// Whether the slider has the focus: it takes Page Up and Page Down itself.
bool SliderHasFocus(ObjectHeader* self) {
    Object focus = Object::Adopt(RuntimeFocusControl());
    Object slider = ControlOf(self, ControlId::kScaleSlider);
    return focus && focus.Get() == slider.Get();
}

// ---- Methods ------------------------------------------------------------------------------

// What the canvas shows, onto g: the route's picture, its file's path and
// the scale bar.
void DrawMapOnto(ObjectHeader* self, ObjectHeader* canvas, ObjectHeader* g) {
    Text path = Text::Adopt(W(self)->currentRouteFile ? fileAbsolutePathGetter(W(self)->currentRouteFile, 0) : nullptr);
    // The path only with a file: an empty one would still be drawn as nothing.
    route::DrawMap(g, AsBufferCanvas(canvas)->pictureBuffer, W(self)->currentRouteFile ? path.Get() : nullptr,
                   SliderValue(self), ctlPosGetter(canvas, kCtlWidth), ctlPosGetter(canvas, kCtlHeight));
}

extern "C" void __cdecl Window1DrawMap(ObjectHeader* self) {
    Object canvas = Canvas1Of(self);
    if (!canvas) return;
    Object g = CanvasGraphics(canvas.Get());
    if (!g) return;
    DrawMapOnto(self, canvas.Get(), g.Get());
}

extern "C" void __cdecl Window1DrawFreeObj(ObjectHeader* self, StringValue* line, ObjectHeader** rail,
                                           ObjectHeader** group, double scale) {
    Object canvas = Canvas1Of(self);
    Object g = CanvasGraphics(canvas.Get());
    route::MarkTarget target{*group, g.Get(), scale, nullptr};
    // The line read as the route's statements are read.
    route::RouteModel model;
    route::ModelOfRouteData(line, &model);
    const bool object = model.Count() && model[0].Holds(route::kFreeObjStatement);
    route::DrawFreeObjAt(target, object ? model.ArgumentOf(model[0], route::kFreeObjStatement).number : 0, *rail);
}

extern "C" void __cdecl Window1FileOpenMethod(ObjectHeader* self) {
    Object folder = Object::Adopt(RuntimeGetFolderItem(ORVANE_STR(kRouteFolder)));
    Object file = Object::Adopt(ShowOpenDialog(folder.Get(), ORVANE_STR(kOpenTitle), RouteFileFilter()));
    if (!file) return;
    OpenRoute(self, file.Get());
}

extern "C" void __cdecl Window1AnalyzeRouteFile(ObjectHeader* self, ObjectHeader* file) { Analyze(self, file); }

extern "C" void __cdecl Window1BlackOut(ObjectHeader* self, ObjectHeader* canvas) {
    Object canvas1 = Canvas1Of(self);
    if (!canvas || !canvas1) return;
    Object picture = route::BlackOut(ctlPosGetter(canvas1.Get(), kCtlWidth), ctlPosGetter(canvas1.Get(), kCtlHeight));
    BufferCanvasObject* c = AsBufferCanvas(canvas);
    RuntimeUnlockObject(c->pictureBuffer);
    c->pictureBuffer = picture.Release();
    Object g = CanvasGraphics(canvas);
    if (g) route::UseLabelFont(g.Get());
}

extern "C" void __cdecl Window1DrawScale(ObjectHeader* self) {
    Object canvas = Canvas1Of(self);
    Object g = CanvasGraphics(canvas.Get());
    if (!g) return;
    route::DrawScale(g.Get(), SliderValue(self), ctlPosGetter(canvas.Get(), kCtlWidth),
                     ctlPosGetter(canvas.Get(), kCtlHeight));
}

extern "C" void __cdecl Window1DrawRoute(ObjectHeader* self) {
    FollowerPause pause(self);
    Object canvas = Canvas1Of(self);
    if (!canvas) return;
    Window1Object* w = W(self);
    Text direction, distance;
    route::WalkInputs in = WalkInputsOf(self, &direction, &distance);
    CallWindow1<void>(self, kBlackOutSlot, canvas.Get());
    Object g = CanvasGraphics(canvas.Get());
    in.measure = g.Get();
    // The walk's inputs are held here for its whole length: whatever the
    // window does while the walk yields, what it reads stays alive.
    Text data = Text::Borrow(w->currentRouteData);
    // The same route walked the same way again would make the same group:
    // the map shown stays (the Resized after a route opened before the window
    // was shown, the redraw button pressed again).
    if (ShowsMapOf(self, w->currentObjectGroup, data.Get(), in)) return;
    const route::RouteModel* route = RouteOf(self);
    if (!route) return;
    route::TrackIndex index;
    in.index = &index;
    Object group = route::DrawRoute(*route, in);
    if (!group) return;
    const double scale = route::ScaleOfSlider(in.scaleValue);
    index.Finish(kPointerReach / scale);
    SetGroup(self, static_cast<Object&&>(group));
    ShowMap(self, w->currentObjectGroup, &index, scale, route::WalkMemo(data.Get(), in));
}

extern "C" void __cdecl Window1ReloadRoute(ObjectHeader* self) {
    // Nothing to reload before a file was opened.
    if (!W(self)->currentRouteFile) return;
    Object file = Object::Borrow(W(self)->currentRouteFile);
    // A file that can no longer be read leaves the view as it was.
    if (!Analyze(self, file.Get())) return;
    SetFieldText(self, ControlId::kStartDistanceFld, ORVANE_STR(kZero));
    Rebuild(self);
}

// ---- Events -------------------------------------------------------------------------------

extern "C" bool __cdecl Window1KeyDown(ObjectHeader* self, StringValue* key) {
    const int32_t code = StringDBCSAsc(key);
    if (code == kF5) CallSlot(self, kReloadRouteSlot);
    if (code == kF9) ShowSecondaryWindow(self, Secondary::kProblems);
    if ((code == kPageDown || code == kPageUp) && !SliderHasFocus(self)) {
        StepStation(self, code == kPageDown);
        return true;
    }
    return false;
}

extern "C" void __cdecl Window1Close(ObjectHeader* self) {
    StopFollowing(self);
    ApplicationQuit();
}

extern "C" void __cdecl Window1Resized(ObjectHeader* self) { PushButton(self, ControlId::kPushButton2); }

// A notch of the wheel over the canvas: ten steps of the slider (away from
// the user closer), within its range; the route point under the pointer
// stays under it, the start point moving to keep it there.
extern "C" void __cdecl Canvas1Wheel(ObjectHeader* canvas, int32_t notches, int32_t x, int32_t y) {
    Object window = Object::Adopt(controlWindowGetter(canvas, 0));
    if (!window) return;
    ObjectHeader* self = window.Get();
    const int32_t from = SliderValue(self);
    int32_t to = from + notches * kWheelSteps;
    if (to > route::kSliderMaximum) to = route::kSliderMaximum;
    if (to < route::kSliderMinimum) to = route::kSliderMinimum;
    if (to == from) return;
    const SuperCanvasFields& c = AsBufferCanvas(canvas)->super;
    const double ratio = route::ScaleOfSlider(to) / route::ScaleOfSlider(from);
    Window1Object* w = W(self);
    const double startX = x - c.scrollX - ratio * (x - c.scrollX - w->startPositionX);
    const double startY = y - c.scrollY - ratio * (y - c.scrollY - w->startPositionY);
    w->startPositionX = route::NearestInteger(startX);
    w->startPositionY = route::NearestInteger(startY);
    Object slider = ControlOf(self, ControlId::kScaleSlider);
    // The new value redraws through ValueChanged, with its label.
    if (slider) scrollerPropSetter(slider.Get(), kSliderValueSelector, to);
    if (SliderValue(self) != to) Rebuild(self);
}

// A file dropped on the window (or the map) opens as File > Open opens the
// chosen file; what is not a readable route is reported and changes nothing.
extern "C" void __cdecl Window1Dropped(ObjectHeader* self, ObjectHeader* item) {
    constexpr int32_t kDragItemFolderItemAt = 28;
    Object file = Object::Adopt(item ? objGetter(item, kDragItemFolderItemAt) : nullptr);
    if (file) OpenRoute(self, file.Get());
}

extern "C" void __cdecl Window1Open(ObjectHeader* self) {
    SetStartPosition(self);
    SetGroup(self, route::NewGroup());
    StartFollowing(self);
    Object canvas = Canvas1Of(self);
    if (canvas) RuntimeControlWheelHandler(canvas.Get(), orvane::Routine(&Canvas1Wheel));
    StartMapPointer(canvas.Get());
    WindowAcceptFileDrop(self, RouteFileFilter());
    RuntimeDropHandler(self, orvane::Routine(&Window1Dropped));
}

extern "C" void __cdecl Window1Layout(ObjectHeader* self) {
    Object bar = SharedMenuBar();
    WindowMenuBarSetter(self, bar.Get());
    RuntimeMassPropertySetter(self, ORVANE_STR(kWindow1Layout));
}

extern "C" void __cdecl Window1CreateControls(ObjectHeader* self) {
    CreateWindow1Controls(self);
    AddWindow1MenuHandlers(self);
}

// ---- Menu actions -------------------------------------------------------------------------

extern "C" bool __cdecl Window1FileOpenAction(ObjectHeader* self) {
    CallSlot(self, kFileOpenMethodSlot);
    return false;
}

extern "C" bool __cdecl Window1FileQuitAction(ObjectHeader*) {
    ApplicationQuit();
    return false;
}

// Reloads as F5 does.
extern "C" bool __cdecl Window1FileReloadAction(ObjectHeader* self) {
    CallSlot(self, kReloadRouteSlot);
    return false;
}

extern "C" bool __cdecl Window1HelpAboutAction(ObjectHeader*) {
    ShowAboutWindow();
    return false;
}

// ---- Control events -----------------------------------------------------------------------

extern "C" bool __cdecl Window1Canvas1MouseDown(ObjectHeader*, ObjectHeader* canvas, int32_t x, int32_t y) {
    SuperCanvasFields& c = AsBufferCanvas(canvas)->super;
    c.rightClick = IsCMMClick() ? 1 : 0;
    c.dragStartX = x;
    c.dragStartY = y;
    return true;
}

extern "C" void __cdecl Window1Canvas1MouseDrag(ObjectHeader* self, ObjectHeader* canvas, int32_t x, int32_t y) {
    SuperCanvasFields& c = AsBufferCanvas(canvas)->super;
    if (c.rightClick) {
        // A drag across the whole canvas turns the start by 180 degrees.
        Text text = FieldText(self, ControlId::kStartDirection);
        const int32_t dx = x - c.dragStartX;
        const double turned =
            StringVal(text.Get()) + (dx / (ctlPosGetter(canvas, kCtlWidth) / route::kPi)) * 180 / route::kPi;
        Text angle = Text::Adopt(StringStr(turned));
        SetFieldText(self, ControlId::kStartDirection, angle.Get());
        c.dragStartX = x;
    } else {
        c.scrollX = c.scrollX + (x - c.dragStartX);
        c.dragStartX = x;
        c.scrollY = c.scrollY + (y - c.dragStartY);
        c.dragStartY = y;
    }
}

extern "C" void __cdecl Window1Canvas1MouseUp(ObjectHeader* self, ObjectHeader* canvas, int32_t, int32_t) {
    Object hold = Object::Borrow(canvas);
    if (AsBufferCanvas(canvas)->super.rightClick) {
        CallSlot(self, kDrawRouteSlot);
    } else {
        Object canvas1 = Canvas1Of(self);
        CallWindow1<void>(self, kBlackOutSlot, canvas1.Get());
    }
    DrawGroupIntoPicture(self, canvas);
    CallSlot(self, kDrawMapSlot);
}

extern "C" void __cdecl Window1Canvas1Paint(ObjectHeader* self, ObjectHeader*, ObjectHeader*) {
    CallSlot(self, kDrawMapSlot);
}

extern "C" void __cdecl Window1PushButton2Action(ObjectHeader* self, ObjectHeader*) { Rebuild(self); }

// Home position: rebuilt and drawn without the scroll offset.
extern "C" void __cdecl Window1PushButton1Action(ObjectHeader* self, ObjectHeader*) {
    CallSlot(self, kDrawRouteSlot);
    Object canvas = Canvas1Of(self);
    if (canvas) {
        AsBufferCanvas(canvas.Get())->super.scrollX = 0;
        AsBufferCanvas(canvas.Get())->super.scrollY = 0;
        DrawGroupIntoPicture(self, canvas.Get());
    }
    CallSlot(self, kDrawMapSlot);
}

extern "C" void __cdecl Window1ScaleSliderValueChanged(ObjectHeader* self, ObjectHeader*) {
    const double magnification = RuntimePow(10, double(SliderValue(self)) / 100 + 1);
    Text number = Text::Adopt(StringFormat(magnification, ORVANE_STR(kTwoDecimals)));
    orvane::TextBuilder text;
    text.Format(ORVANE_TEXT("{}{}"), ORVANE_STR(kScaleLabelPrefix), number);
    const Text label = text.Finish();
    SetLabelText(self, ControlId::kScaleLabel, label.Get());
    Rebuild(self);
}

void __cdecl Window1Finalize(ObjectHeader* self) {
    Window1Object* w = W(self);
    RuntimeUnlockObject(w->currentRouteFile);
    RuntimeUnlockObject(w->currentObjectGroup);
    RuntimeUnlockString(w->currentRouteData);
    w->currentRouteFile = w->currentObjectGroup = nullptr;
    w->currentRouteData = nullptr;
}

}  // namespace

// ---- The class ----------------------------------------------------------------------------

int32_t Window1MethodBase() {
    ClassRecord* c = Window1Class();
    return c && c->base ? c->base->methodCount : 0;
}

ClassRecord* Window1Class() {
    if (gWindow1) return gWindow1;
// The signatures of the methods a control's event calls, by the event's shape.
#define WINDOW1_SIGNATURE_Action(control) "%%o<Window1>o<" #control ">"
#define WINDOW1_SIGNATURE_Press(control) "%b%o<Window1>o<" #control ">ii"
#define WINDOW1_SIGNATURE_Point(control) "%%o<Window1>o<" #control ">ii"
#define WINDOW1_SIGNATURE_Paint(control) "%%o<Window1>o<" #control ">o<Graphics>"
    const orvane::MethodRow methods[] = {
#define WINDOW1_METHOD(name, signature, routine) {k##name##Slot, orvane::Routine(&routine), ORVANE_TEXT(signature)},
#define WINDOW1_CONTROL(control, base)                                                   \
    {k##control##GetterSlot, orvane::Routine(&ControlGetter<ControlId::k##control>), \
     ORVANE_TEXT(#control "%o<" #control ">%o<Window1>")},
#define WINDOW1_FORWARD(control, Event, index, shape)                         \
    {k##control##_##Event##Slot, orvane::Routine(&Window1##control##Event), \
     ORVANE_TEXT(#control "_" #Event WINDOW1_SIGNATURE_##shape(control))},
#define VIEWER_GETTER(item, cls)                                                     \
    {k##item##GetterSlot, orvane::Routine(&MenuItemGetter<MenuItemId::k##item>), \
     ORVANE_TEXT(#item "%o<" #cls ">%o<Window1>")},
#include "routeviewer/Window1Methods.inc"
#undef WINDOW1_METHOD
#undef WINDOW1_CONTROL
#undef WINDOW1_FORWARD
#undef VIEWER_GETTER
    };
#undef WINDOW1_SIGNATURE_Action
#undef WINDOW1_SIGNATURE_Press
#undef WINDOW1_SIGNATURE_Point
#undef WINDOW1_SIGNATURE_Paint
    const orvane::EventRow events[] = {
        {kWindowOpen, orvane::Routine(&Window1Open), ORVANE_TEXT("Open")},
        {kWindowClose, orvane::Routine(&Window1Close), ORVANE_TEXT("Close")},
        {kWindowKeyDown, orvane::Routine(&Window1KeyDown), ORVANE_TEXT("KeyDown")},
        {kWindowResized, orvane::Routine(&Window1Resized), ORVANE_TEXT("Resized")},
        {kWindowLayout, orvane::Routine(&Window1Layout), ORVANE_TEXT("Layout")},
        {kWindowCreateControls, orvane::Routine(&Window1CreateControls), ORVANE_TEXT("CreateControls")},
    };
    const orvane::PropertyRow properties[] = {
        {ORVANE_TEXT("CurrentRouteFile%o<FolderItem>%"), offsetof(Window1Object, currentRouteFile)},
        {ORVANE_TEXT("StartPositionX%i%"), offsetof(Window1Object, startPositionX)},
        {ORVANE_TEXT("StartPositionY%i%"), offsetof(Window1Object, startPositionY)},
        {ORVANE_TEXT("CurrentObjectGroup%o<Group2D>%"), offsetof(Window1Object, currentObjectGroup)},
        {ORVANE_TEXT("CurrentRouteData%s%"), offsetof(Window1Object, currentRouteData)},
    };
    return orvane::DeclareClass(gWindow1,
                                {ORVANE_TEXT("Window1"), RuntimeLookupClass(ORVANE_TEXT("Window")), kWindow1Size, 0,
                                 &Window1Finalize},
                                methods, events, properties);
}

void OpenRouteFile(ObjectHeader* window, ObjectHeader* file) { OpenRoute(window, file); }

void StartAt(ObjectHeader* window, StringValue* distance) {
    SetFieldText(window, ControlId::kStartDistanceFld, distance);
    Rebuild(window);
}

bool FollowRoute(ObjectHeader* window) {
    if (!W(window)->currentRouteFile) return false;
    Object file = Object::Borrow(W(window)->currentRouteFile);
    if (!Analyze(window, file.Get(), true)) return false;
    Rebuild(window);
    return true;
}

Object CanvasPicture(ObjectHeader* window) {
    Object canvas = Canvas1Of(window);
    if (!canvas) return Object();
    Object picture = Object::Adopt(newPicture(ctlPosGetter(canvas.Get(), kCtlWidth), ctlPosGetter(canvas.Get(), kCtlHeight), 32));
    Object g = Object::Adopt(picture ? pictureGraphicsGetter(picture.Get(), 0) : nullptr);
    if (!g) return Object();
    route::UseLabelFont(g.Get());
    DrawMapOnto(window, canvas.Get(), g.Get());
    return picture;
}

void SaveCanvasPicture(ObjectHeader* window) {
    Object file = Object::Adopt(RuntimeGetSaveFolderItem(nullptr, ORVANE_TEXT("map.png")));
    if (!file) return;
    const Text path = Text::Adopt(fileAbsolutePathGetter(file.Get(), 0));
    Object picture = CanvasPicture(window);
    void* out = RuntimeOutputFileCreate(path.Get());
    const bool written = out && picture && RuntimePictureWritePng(picture.Get(), out) != 0;
    const bool kept = out && RuntimeOutputFileClose(out, written ? 1 : 0) != 0;
    if (written && kept) return;
    SayWithPath(ORVANE_TEXT("画像を保存できませんでした。"), path.Get());
}

void JumpToStationAt(ObjectHeader* window, int32_t index) {
    const route::RouteModel* route = RouteOf(window);
    const route::Statement* station = route ? route::StationAt(*route, index) : nullptr;
    if (station) StartAtStation(window, station->distance);
}

void FitWholeRoute(ObjectHeader* window) {
    Object canvas = Canvas1Of(window);
    if (!canvas) return;
    Window1Object* w = W(window);
    Text direction, distance;
    route::WalkInputs in = WalkInputsOf(window, &direction, &distance);
    Object g = CanvasGraphics(canvas.Get());
    in.measure = g.Get();
    const route::RouteModel* route = RouteOf(window);
    if (!route) return;
    const route::TrackBox box = route::MeasureTrack(*route, in);
    route::TrackFit fit;
    if (route::FitTrack(box, ctlPosGetter(canvas.Get(), kCtlWidth), ctlPosGetter(canvas.Get(), kCtlHeight), &fit)) {
        w->startPositionX = fit.startX;
        w->startPositionY = fit.startY;
        AsBufferCanvas(canvas.Get())->super.scrollX = 0;
        AsBufferCanvas(canvas.Get())->super.scrollY = 0;
        Object slider = ControlOf(window, ControlId::kScaleSlider);
        // A new value rebuilds through ValueChanged, with its label.
        if (slider && SliderValue(window) != fit.scaleValue) {
            scrollerPropSetter(slider.Get(), kSliderValueSelector, fit.scaleValue);
            if (SliderValue(window) == fit.scaleValue) return;
        }
    }
    Rebuild(window);
}

}  // namespace viewer
