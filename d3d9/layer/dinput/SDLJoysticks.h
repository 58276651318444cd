#pragma once
// What our DirectInput, XInput and raw-input layers share about SDL's
// joysticks: starting SDL's joystick functions, and the instance GUIDs that
// name an attached joystick for as long as it stays attached.

#include "d3d9/layer/win32/WinTypes.h"

// Starts SDL's joystick and game-controller functions once; false when SDL
// cannot start them.
bool StartSDLJoysticks();
// The instance GUID of SDL device index; and back, -1 when the GUID names no
// attached joystick.
GUID JoystickInstanceGuid(int deviceIndex);
int JoystickIndexOfGuid(const GUID& instance);
// The product GUID: product id times 65536 plus vendor id in Data1.
GUID JoystickProductGuid(int deviceIndex);
