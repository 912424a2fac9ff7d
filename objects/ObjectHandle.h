// The owner of one object reference (orvane/owners.h), beside StringHandle
// and with its words: Adopt a reference the caller owns, Borrow (take a new
// reference to) one that is lent, Release it to the caller, Retained for one
// more, Reset to give it up.
#pragma once

#include "orvane/owners.h"

using ObjectHandle = orvane::Object;
