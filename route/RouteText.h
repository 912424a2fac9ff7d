// The text types of the route code: byte views of string values and their
// owners (orvane/text.h).
#pragma once

#include "orvane/text.h"

namespace route {

using orvane::Join;
using orvane::Object;
using orvane::Text;
using orvane::TextView;

}  // namespace route
