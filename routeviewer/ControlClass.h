// What every control class of a module window has: a constructor taking the
// control's index, and the _PaneChild interface through which the window
// lays the control out (its design-time properties) and asks its index.
#pragma once

#include "orvane/classbuild.h"

namespace viewer {

struct ControlClassShape {
    StringValue* name;
    ClassRecord* base;
    void* constructor;  // (control, index)
    void* layout;       // (control): applies the design-time properties
};

// The class, with the events it hands on to its window.
ClassRecord* DeclareControlClass(ClassRecord*& global, const ControlClassShape& shape,
                                 orvane::Rows<orvane::EventRow> events = {});

// The control's Index property.
int32_t& ControlIndexField(ObjectHeader* control);

}  // namespace viewer
