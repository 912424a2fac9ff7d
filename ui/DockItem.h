// The intrinsic class DockItem: the type of Application.DockItem and
// Window.DockItem. There is no dock on this platform, so both properties are
// nil and the class has no members of its own.
#pragma once

struct ObjectDefinition;

ObjectDefinition* DockItemDefinition();
