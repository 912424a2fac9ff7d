// The windows the main window opens beside it, each showing one thing of the
// route the main window holds in a canvas that fills it: the problems list
// (View > 問題の一覧, F9) and the gradient profile (View > 勾配断面). Every
// kind is declared by one row and built by one builder; one window of a
// kind is open at a time, kept in the main window's state.
#pragma once

#include <stddef.h>

#include "orvane/classes.h"
#include "orvane/exports.h"
#include "routeviewer/Window1State.h"

namespace viewer {

#pragma pack(push, 4)
struct SecondaryWindowObject {
    uint8_t window[orvane::classes::kWindowSize];
    ObjectHeader* owner;    // the main window, one reference
    int32_t made;           // what the canvas shows has been made
    ObjectHeader* picture;  // a picture shown, one reference
    StringValue* text;      // a text shown, one reference
    int32_t first;          // the row shown at the top (the wheel scrolls)
};
#pragma pack(pop)
static_assert(offsetof(SecondaryWindowObject, owner) == orvane::classes::kWindowSize, "own fields behind the window");
constexpr int32_t kSecondaryWindowSize = orvane::classes::kWindowSize + 20;
static_assert(sizeof(SecondaryWindowObject) == kSecondaryWindowSize, "secondary window size");

inline SecondaryWindowObject* AsSecondary(ObjectHeader* o) { return reinterpret_cast<SecondaryWindowObject*>(o); }

// A kind of secondary window: its class and canvas class names, its and its
// canvas's design-time properties (packed), and what its canvas does.
struct SecondaryKind {
    StringValue* className;
    StringValue* canvasName;
    StringValue* layout;
    StringValue* canvasLayout;
    void* paint;      // (window, canvas, graphics): makes what is shown when not made, draws it
    void* mouseDown;  // (window, canvas, x, y) -> handled, or nil
    void* wheel;      // (window, canvas, notches), or nil
};
SecondaryKind ProblemsKind();  // ProblemsWindow.cpp
SecondaryKind ProfileKind();   // ProfileWindow.cpp

// Shows the owner's window of the kind, opening it when none is open.
void ShowSecondaryWindow(ObjectHeader* owner, Secondary kind);
// The owner read its route again: its open secondary windows
// make what they show anew.
void RedrawSecondaryWindows(ObjectHeader* owner);
// What a secondary window shows is made anew at its next paint.
void ForgetShown(ObjectHeader* window);

}  // namespace viewer
