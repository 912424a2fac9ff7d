// The controls of the main window: one class each, named like the control,
// laid out from packed design-time properties, forwarding the events the
// window handles to the window's methods; and the reads and writes of their
// values that the window's route methods make.
#pragma once

#include "orvane/exports.h"
#include "routeviewer/RouteText.h"

namespace viewer {

// In creation order.
enum class ControlId : int32_t {
    kCanvas1,
    kPushButton2,
    kEnableFreeObj,
    kScaleSlider,
    kStartDistanceFld,
    kStartDirection,
    kPushButton1,
    kEnableCurve,
    kEnablePitch,
    kEnableLimit,
    kEnableSta,
    kStaticText1,
    kStaticText2,
    kScaleLabel,
    kCount,
};

// Creates, constructs (index -1) and adds every control of the main window.
void CreateWindow1Controls(ObjectHeader* window);
// The control getters of Window1 (slots 18-38 behind the base's m methods).
void SetControlGetters(ClassRecord* window1, int32_t m);

// The window's map canvas, one reference; nil once the window has closed.
route::Object Canvas1Of(ObjectHeader* window);

// What the route methods read and write; a control that is gone reads as
// its design-time value.
bool CheckBoxValue(ObjectHeader* window, ControlId id);
int32_t SliderValue(ObjectHeader* window);
route::Text FieldText(ObjectHeader* window, ControlId id);
void SetFieldText(ObjectHeader* window, ControlId id, StringValue* text);
void SetLabelText(ObjectHeader* window, ControlId id, StringValue* text);
void PushButton(ObjectHeader* window, ControlId id);

// The open dialog with its initial folder, title and filter; the chosen file
// (one reference) or nil when cancelled.
ObjectHeader* ShowOpenDialog(ObjectHeader* initialFolder, StringValue* title, StringValue* filter);

}  // namespace viewer
