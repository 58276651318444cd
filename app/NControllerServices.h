#pragma once
// The joysticks: which one is in use, and what the controls say of the input
// kind. Main thread only.

#include "core/NHashedString.h"

class NControllerServices
{
public:
    virtual void OpenDevices() = 0; // enumerates the joysticks afresh
    // Selects the joystick whose device id text is name; notFound is set
    // when none matches.
    virtual void SelectByName(const char* name, bool& notFound) = 0;
    virtual void SelectFirst() = 0; // when any joystick is known
    // Empties the device-name callbacks and adds the engine's ("Input" table,
    // section "Devices").
    virtual void ResetDeviceNameCallbacks() = 0;
    virtual NHashedString SelectedName() = 0; // null name: none
    // "Xbox", "Gen" and "PS" become the glyph-set family of the pad in use.
    virtual void ResolveGlyphSetFamily(NHashedString& family) = 0;
    virtual bool IsKeyboardMouse() = 0;

protected:
    ~NControllerServices() = default;
};
