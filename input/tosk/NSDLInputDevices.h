#pragma once
// The input devices of the Marrowby_TOSK program through SDL2's keyboard,
// mouse, joystick and game-controller functions. SDL must be started (the
// platform layer does it) before any call. Holds the one open joystick and
// the one open game controller. Main thread only.
//
// SDL's states say only what is down when they are read. From its first read
// the layer also watches the event queue as SDL fills it: every key and button
// that went down and up between two reads shows in the reads that follow, in
// the order they went, each press with the keys held as it came
// (NPressLatch); the keys' order and modifiers are kept for ReadKeyPresses. A
// press that SDL calls a repeat while the key's release was lost is a press
// (NKeyDownFilter).

#include "input/NInputDevices.h"
#include "platform/PlatformKeyDownFilter.h"
#include "platform/PlatformPressLatch.h"
#include "platform/sdl/PlatformSdlKeyTimes.h"

union SDL_Event;
struct _SDL_Joystick;
struct _SDL_GameController;

class NSDLInputDevices : public NInputDevices
{
public:
    // Made before SDL starts: PlayStation pads are then read through the
    // system's own driver, whose button and axis order the shipped device
    // translations and the pad fix-up are written for.
    NSDLInputDevices();
    ~NSDLInputDevices() override;

    void SetRelativeMouseMode(bool relative) override;
    void ShowCursor(bool shown) override;
    uint32_t ReadRelativeMouse(int32_t& x, int32_t& y) override;
    void ReadKeyboard(uint8_t (&keys)[256]) override;
    void DropKeys(uint8_t (&keys)[256]) override;
    bool ReadKeyPresses(NArray<NKeyPress>& out) override;
    uint8_t GetLayoutCharacter(int32_t code) override;
    void GetTypingModifiers(bool& shift, bool& capsLock) override;
    int32_t CountJoysticks() override;
    bool ProbeJoystick(int32_t index, NJoystickProbe& probe) override;
    bool OpenJoystick(int32_t index) override;
    void CloseJoystick() override;
    bool IsJoystickOpen() const override { return mJoystick != nullptr; }
    bool OpenGameController(int32_t index) override;
    void CloseGameController() override;
    void ReadJoystick(NInputSnapshot& snapshot) override;
    void ReadGameController(NInputSnapshot& snapshot) override;

    // Presses kept between two reads; more are dropped rather than kept
    // without bound while nothing reads them.
    static constexpr uint32_t kMaxPresses = 256;

private:
    static int Watch(void* context, SDL_Event* event);
    void StartWatching();

    _SDL_Joystick* mJoystick = nullptr;
    _SDL_GameController* mController = nullptr;
    int32_t mJoystickId = -1;              // SDL instance ids of the open devices
    int32_t mControllerId = -1;
    bool mWatching = false;
    NPressLatch mKeys;             // by scancode
    NKeyDownFilter mDownFilter;    // by scancode
    NSdlKeyTimes mKeyTimes;        // for mDownFilter
    NArray<NKeyPress> mPresses;    // since the last press read, in order
    NPressLatch mMouse;            // by bit of SDL's button mask
    NPressLatch mJoystickButtons;  // of the open joystick
    NPressLatch mControllerButtons; // of the open game controller
};
