// The viewer's class records as they are published: one line a member.
#pragma once

#include "orvane/owners.h"

orvane::Text ExpectedRecords();
