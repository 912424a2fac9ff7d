// What a module's classes need to know of the intrinsic Window and control
// classes they extend: the indexes of events and properties in their class
// records and the size of their instances, where a subclass's own fields
// begin. The runtime checks these against its own tables when it is built.
#pragma once

#include <stdint.h>

namespace orvane {
namespace classes {

// Events of Window, by their index in a window class's event table.
enum WindowEvent : int32_t {
    kWindowLayout = 0,
    kWindowCreateControls = 1,
    kWindowOpen = 3,
    kWindowClose = 4,
    kWindowKeyDown = 6,
    kWindowMouseDown = 11,
    kWindowMouseUp = 13,
    kWindowResized = 15,
};

// Properties of Window, by their index for the mass property setter.
enum WindowProperty : uint16_t {
    kWindowVisible = 0,
    kWindowWidth = 3,
    kWindowHeight = 4,
    kWindowTitle = 6,
    kWindowMenuBarVisible = 8,
    kWindowCloseBox = 9,
    kWindowGrowIcon = 10,
    kWindowZoomIcon = 11,
    kWindowFrame = 12,
    kWindowBackColor = 18,
    kWindowMinWidth = 20,
    kWindowMinHeight = 21,
    kWindowMaxWidth = 22,
    kWindowMaxHeight = 23,
};
// Selectors of windowPosGetter.
enum WindowPosition : int32_t { kPosLeft = 0, kPosTop = 1, kPosWidth = 2, kPosHeight = 3 };

constexpr int32_t kWindowSize = 144;  // the intrinsic part of a window object

// Events of controls: Control's three, then RectControl's four, then the
// class's own (the canvas's from 7).
enum ControlEvent : int32_t {
    kControlOpen = 1,
    kControlClose = 2,
    kCanvasPaint = 7,
    kCanvasMouseDown = 11,
    kCanvasMouseDrag = 12,
    kCanvasMouseUp = 13,
};

// Properties of controls, by mass-setter index: Control's seven, then
// RectControl's eighteen, then the class's own (the canvas's from 25).
enum ControlProperty : uint16_t {
    kControlIndex = 1,
    kControlHelpTag = 7,
    kControlVisible = 11,
    kControlLeft = 12,
    kControlTop = 13,
    kControlWidth = 14,
    kControlHeight = 15,
    kControlEnabled = 16,
    kControlAutoDeactivate = 18,
    kControlLockLeft = 19,
    kControlLockTop = 20,
    kControlLockRight = 21,
    kControlLockBottom = 22,
    kCanvasUseFocusRing = 29,
};
// Properties of the standard controls, by mass-setter index: behind
// RectControl's 25, each class's own.
enum ButtonProperty : uint16_t {  // PushButton and CheckBox
    kButtonCaption = 25,
    kCheckBoxValue = 26,
    kButtonTextFont = 28,
    kButtonTextSize = 29,
};
enum EditFieldProperty : uint16_t {
    kEditText = 25,
    kEditBorder = 27,
    kEditBackColor = 34,
    kEditScrollBarVertical = 36,
    kEditScrollBar = 37,
    kEditTextFont = 38,
    kEditTextSize = 39,
    kEditUseFocusRing = 59,
};
enum StaticTextProperty : uint16_t {
    kStaticText = 25,
    kStaticTextFont = 29,
    kStaticTextSize = 30,
    kStaticMultiLine = 34,
};
enum SliderProperty : uint16_t {
    kSliderMinimum = 25,
    kSliderValue = 26,
    kSliderMaximum = 27,
    kSliderLineStep = 28,
    kSliderPageStep = 29,
};
// Events of the standard controls, behind RectControl's.
enum StandardControlEvent : int32_t { kPushButtonAction = 7, kSliderValueChanged = 7 };
// Selectors of scrollerPropGetter.
enum ScrollerSelector : int32_t { kSliderValueSelector = 1 };

// Selectors of ctlPosGetter.
enum ControlPosition : int32_t { kCtlLeft = 0, kCtlTop = 1, kCtlWidth = 2, kCtlHeight = 3 };

constexpr int32_t kControlIndexAt = 44;  // Control.Index
constexpr int32_t kCanvasSize = 120;     // the intrinsic part of a canvas object

// The _PaneChild interface: its table has one unused entry, then _Layout,
// _SetWindow and _Index.
constexpr int32_t kPaneChildEntries = 4;
enum PaneChildSlot : int32_t { kPaneChildLayout = 1, kPaneChildSetWindow = 2, kPaneChildIndex = 3 };

// Properties of MenuItem, by their index in its class record.
enum MenuItemProperty : int32_t { kMenuItemChecked = 6 };

// The _MenuHandler's one event.
constexpr int32_t kMenuHandlerAction = 0;

}  // namespace classes
}  // namespace orvane
