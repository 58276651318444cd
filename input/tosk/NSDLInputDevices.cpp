#include "input/tosk/NSDLInputDevices.h"

#include "input/NInputSnapshot.h"

#include <SDL.h>

#include <cstring>

NSDLInputDevices::NSDLInputDevices()
{
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI_PS3, "0");
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI_PS4, "0");
}

NSDLInputDevices::~NSDLInputDevices()
{
    // SDL may be gone already at process end; its quit closed the devices.
    if (SDL_WasInit(SDL_INIT_JOYSTICK) != 0)
    {
        CloseJoystick();
        CloseGameController();
    }
}

void NSDLInputDevices::SetRelativeMouseMode(bool relative)
{
    SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE);
}

void NSDLInputDevices::ShowCursor(bool shown)
{
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

uint32_t NSDLInputDevices::ReadRelativeMouse(int32_t& x, int32_t& y)
{
    int dx = 0;
    int dy = 0;
    const Uint32 buttons = SDL_GetRelativeMouseState(&dx, &dy);
    x = dx;
    y = dy;
    return buttons;
}

void NSDLInputDevices::ReadKeyboard(uint8_t (&keys)[256])
{
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    memset(keys, 0, sizeof(keys));
    if (state)
        memcpy(keys, state, static_cast<size_t>(count < 256 ? count : 256));
}

uint8_t NSDLInputDevices::GetLayoutCharacter(int32_t code)
{
    const SDL_Keycode key = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(code));
    // Keys that type a character have it as their key code.
    return key > 0 && key < 128 ? static_cast<uint8_t>(key) : 0;
}

void NSDLInputDevices::GetTypingModifiers(bool& shift, bool& capsLock)
{
    const SDL_Keymod modifiers = SDL_GetModState();
    shift = (modifiers & KMOD_SHIFT) != 0;
    capsLock = (modifiers & KMOD_CAPS) != 0;
}

int32_t NSDLInputDevices::CountJoysticks()
{
    const int count = SDL_NumJoysticks();
    return count > 0 ? count : 0;
}

bool NSDLInputDevices::ProbeJoystick(int32_t index, NJoystickProbe& probe)
{
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    if (!joystick)
        return false;
    // SDL on Linux starts its GUIDs with the bus type and a checksum, so the
    // ids are asked for as such.
    probe.mVendor = SDL_JoystickGetVendor(joystick);
    probe.mProduct = SDL_JoystickGetProduct(joystick);
    probe.mIsGameController = SDL_IsGameController(index) == SDL_TRUE;
    const char* name = SDL_JoystickName(joystick);
    probe.mHasName = name != nullptr;
    probe.mName = name ? name : "";
    SDL_JoystickClose(joystick);
    return true;
}

bool NSDLInputDevices::OpenJoystick(int32_t index)
{
    CloseJoystick();
    mJoystick = SDL_JoystickOpen(index);
    return mJoystick != nullptr;
}

void NSDLInputDevices::CloseJoystick()
{
    if (mJoystick)
        SDL_JoystickClose(mJoystick);
    mJoystick = nullptr;
}

bool NSDLInputDevices::OpenGameController(int32_t index)
{
    CloseGameController();
    mController = SDL_GameControllerOpen(index);
    return mController != nullptr;
}

void NSDLInputDevices::CloseGameController()
{
    if (mController)
        SDL_GameControllerClose(mController);
    mController = nullptr;
}

void NSDLInputDevices::ReadJoystick(NInputSnapshot& snapshot)
{
    const int axes = mJoystick ? SDL_JoystickNumAxes(mJoystick) : 0;
    const int buttons = mJoystick ? SDL_JoystickNumButtons(mJoystick) : 0;
    const int hats = mJoystick ? SDL_JoystickNumHats(mJoystick) : 0;
    const int balls = mJoystick ? SDL_JoystickNumBalls(mJoystick) : 0;
    snapshot.mJoystickAxes.SetCount(static_cast<uint32_t>(axes > 0 ? axes : 0));
    snapshot.mJoystickButtons.SetCount(static_cast<uint32_t>(buttons > 0 ? buttons : 0));
    snapshot.mJoystickHats.SetCount(static_cast<uint32_t>(hats > 0 ? hats : 0));
    snapshot.mJoystickBalls.SetCount(static_cast<uint32_t>(balls > 0 ? balls : 0));
    for (int i = 0; i < axes; ++i)
        snapshot.mJoystickAxes[static_cast<uint32_t>(i)] = SDL_JoystickGetAxis(mJoystick, i);
    for (int i = 0; i < buttons; ++i)
        snapshot.mJoystickButtons[static_cast<uint32_t>(i)] = SDL_JoystickGetButton(mJoystick, i);
    for (int i = 0; i < hats; ++i)
        snapshot.mJoystickHats[static_cast<uint32_t>(i)] = SDL_JoystickGetHat(mJoystick, i);
    for (int i = 0; i < balls; ++i)
    {
        NJoystickBall& ball = snapshot.mJoystickBalls[static_cast<uint32_t>(i)];
        int dx = 0;
        int dy = 0;
        SDL_JoystickGetBall(mJoystick, i, &dx, &dy);
        ball.dx = dx;
        ball.dy = dy;
    }
}

void NSDLInputDevices::ReadGameController(NInputSnapshot& snapshot)
{
    for (uint32_t i = 0; i < snapshot.mControllerAxes.GetCount(); ++i)
    {
        int value = mController ? SDL_GameControllerGetAxis(mController, static_cast<SDL_GameControllerAxis>(i)) : 0;
        // SDL reads a trigger as 0..32767; the engine's trigger dead zone and
        // full pull count a byte's range (0..255).
        if (i >= 4)
            value >>= 7;
        snapshot.mControllerAxes[i] = static_cast<int16_t>(value);
    }
    for (uint32_t i = 0; i < snapshot.mControllerButtons.GetCount(); ++i)
        snapshot.mControllerButtons[i] =
            mController ? SDL_GameControllerGetButton(mController, static_cast<SDL_GameControllerButton>(i)) : 0;
}
