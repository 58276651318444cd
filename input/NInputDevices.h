#pragma once
// What the input handler needs of the device layer: the keyboard's state, the
// mouse's relative motion and mode, and the joysticks and game controllers.
// The Marrowby_TOSK program installs the SDL2 layer (input/tosk/); tests
// install their own, which is how they inject keys, mouse and pad states
// without devices. At most one plain joystick and one game controller are
// open at a time; the layer holds them. Main thread only.

#include "core/NArray.h"
#include "core/NString.h"
#include "input/NInputSnapshot.h"

#include <cstdint>

// What a joystick reports about itself when it is looked at.
struct NJoystickProbe
{
    uint16_t mVendor = 0;  // first 16-bit word of the device GUID
    uint16_t mProduct = 0; // second word
    bool mIsGameController = false;
    bool mHasName = false;
    NString mName;
};

class NInputDevices
{
public:
    virtual ~NInputDevices() = default;

    virtual void SetRelativeMouseMode(bool relative) = 0;
    virtual void ShowCursor(bool shown) = 0;

    // Reads show the presses and releases since the last read again
    // (NPressLatch): a key or button that went down and up between two reads
    // reads down in one read and up in a later one, in the order the changes
    // came, so that no tap shorter than a frame is lost or read out of turn.

    // Motion since the last call into x and y; answers the button mask.
    virtual uint32_t ReadRelativeMouse(int32_t& x, int32_t& y) = 0;
    // The first 256 bytes of the keyboard state, indexed by key code.
    virtual void ReadKeyboard(uint8_t (&keys)[256]) = 0;
    // The keyboard changes hands: drops the presses and releases of keys not
    // yet read, so that reads report the keys as they are from now on, and
    // puts the keys down now into keys. A layer that keeps nothing between
    // reads only reads.
    virtual void DropKeys(uint8_t (&keys)[256]) { ReadKeyboard(keys); }
    // The keys that went down since the last call, in the order they went
    // down; false from a layer that cannot tell (the snapshots' presses then
    // stand for them).
    virtual bool ReadKeyPresses(NArray<NKeyPress>& out)
    {
        out.SetCount(0);
        return false;
    }
    // The character key code produces on the current layout without
    // modifiers, 0 when it produces none.
    virtual uint8_t GetLayoutCharacter(int32_t code) = 0;
    // Whether a Shift key is down and Caps Lock is on, by the keyboard's
    // modifier state, which decides the character a key types.
    virtual void GetTypingModifiers(bool& shift, bool& capsLock)
    {
        shift = false;
        capsLock = false;
    }

    virtual int32_t CountJoysticks() = 0;
    // Opens device index, fills probe and closes it again; false when it
    // does not open.
    virtual bool ProbeJoystick(int32_t index, NJoystickProbe& probe) = 0;

    virtual bool OpenJoystick(int32_t index) = 0;
    virtual void CloseJoystick() = 0;
    virtual bool IsJoystickOpen() const = 0;
    virtual bool OpenGameController(int32_t index) = 0;
    virtual void CloseGameController() = 0;

    // Sizes the snapshot's joystick arrays to the open joystick and fills them.
    virtual void ReadJoystick(NInputSnapshot& snapshot) = 0;
    // Fills the six controller axes and fifteen buttons (already sized); a
    // controller that did not open reads 0.
    virtual void ReadGameController(NInputSnapshot& snapshot) = 0;
};
