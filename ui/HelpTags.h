// Help tags: a control's HelpTag shows as a tooltip while the pointer rests
// over the control. Each window has one tooltip control, made with its
// first tag and owned by the native window, with one tool per control pane
// whose HelpTag is not empty. The application turns the tags of every
// window off and on again (BalloonHelpVisible); they show unless it turned
// them off.
#pragma once

#include "orvane/abi.h"

struct Pane;
struct ViewWindow;

// Adds, changes or removes the pane's tool for the text (nil or empty: none).
void SetPaneHelpTag(Pane* pane, StringValue* text);
// The pane is going: its tool goes first.
void ForgetPaneHelpTag(Pane* pane);
// Tags of every window, and of windows made later, show or not.
void ShowHelpTags(bool visible);
// A dialog or menu of the window waits for input (WM_ENTERIDLE): the
// window's tooltip follows the application's setting and a tag showing
// goes, so that it does not cover what now has the user's attention.
void ServiceHelpTags(ViewWindow* view);
