// The Slider class: the common controls' trackbar in a pane of its own,
// its range, position and steps read from and given to the native control,
// and ValueChanged when the position moved. ScrollBar has the same fields,
// events and property accessors over the system's scroll bar.
#pragma once

#include <cstddef>
#include <cstdint>

#include "orvane/abi.h"
#include "ui/ControlObject.h"

struct ObjectDefinition;

ObjectDefinition* SliderDefinition();
ObjectDefinition* ScrollBarDefinition();

struct SliderObject {
    ControlObject control;
    int32_t minimum;
    int32_t value;
    int32_t maximum;
    int32_t lineStep;
    int32_t pageStep;
    uint8_t liveScroll;  // ValueChanged also while the thumb is dragged
};

static_assert(offsetof(SliderObject, minimum) == 104, "Slider.Minimum");
static_assert(offsetof(SliderObject, value) == 108, "Slider.Value");
static_assert(offsetof(SliderObject, maximum) == 112, "Slider.Maximum");
static_assert(offsetof(SliderObject, lineStep) == 116, "Slider.LineStep");
static_assert(offsetof(SliderObject, pageStep) == 120, "Slider.PageStep");
static_assert(offsetof(SliderObject, liveScroll) == 124, "Slider.LiveScroll");
static_assert(sizeof(SliderObject) == 128, "Slider instance size");

inline SliderObject* AsSlider(ObjectHeader* o) { return reinterpret_cast<SliderObject*>(o); }

// Selectors of scrollerPropGetter and scrollerPropSetter.
enum ScrollerProperty : int32_t {
    kScrollerMinimum, kScrollerValue, kScrollerMaximum, kScrollerLineStep, kScrollerPageStep
};

// Events of Slider (and ScrollBar) in table order after those of RectControl.
enum SliderEvent : int32_t {
    kSliderValueChanged, kSliderGotFocus, kSliderLostFocus, kSliderMouseDown, kSliderMouseDrag, kSliderMouseUp,
    kSliderEventCount
};
