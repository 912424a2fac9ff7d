// The controls of the main window: one class each, named like the control,
// laid out from packed design-time properties, handing the events the window
// handles on to the window's methods; and the reads and writes of their
// values that the window's route methods make. Window1Controls.inc lists them.
#pragma once

#include "orvane/exports.h"
#include "route/RouteText.h"

namespace viewer {

using orvane::Object;
using orvane::Text;

// In creation order.
enum class ControlId : int32_t {
#define WINDOW1_CONTROL(name, base) k##name,
#include "routeviewer/Window1Controls.inc"
#undef WINDOW1_CONTROL
    kCount,
};

// The class of a control, built on first use.
ClassRecord* ControlClassOf(ControlId id);

// Creates, constructs (index -1) and adds every control of the main window.
void CreateWindow1Controls(ObjectHeader* window);

// A control of the window by name, one reference; nil when it is gone.
Object ControlOf(ObjectHeader* window, ControlId id);

// The control getters of Window1's method table.
template <ControlId K>
ObjectHeader* __cdecl ControlGetter(ObjectHeader* window) {
    return ControlOf(window, K).Release();
}

// What the route methods read and write; a control that is gone reads as
// its design-time value.
bool CheckBoxValue(ObjectHeader* window, ControlId id);
int32_t SliderValue(ObjectHeader* window);
Text FieldText(ObjectHeader* window, ControlId id);
void SetFieldText(ObjectHeader* window, ControlId id, StringValue* text);
void SetLabelText(ObjectHeader* window, ControlId id, StringValue* text);
void PushButton(ObjectHeader* window, ControlId id);

// The open dialog with its initial folder, title and filter; the chosen file
// (one reference) or nil when cancelled.
ObjectHeader* ShowOpenDialog(ObjectHeader* initialFolder, StringValue* title, StringValue* filter);

// The file types the viewer opens, registered once at start: route files of
// every layout (.csv and .rw, and .txt for the map grammar's maps, scenarios
// and station lists), and all files.
void RegisterRouteFileTypes();
// The filter of the open dialog and of files dropped on the window: the
// route files' type first (what the dialog lists at first), then all files.
StringValue* RouteFileFilter();

}  // namespace viewer
