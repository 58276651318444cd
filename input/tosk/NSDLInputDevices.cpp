/*
 * Answers key and button reads from two sources: the state SDL holds at that moment, and the
 * presses and releases that an event watch has put into latches since the last read. A read calls
 * BeginRead on its latch, passes SDL's state of each button through Read and hands on what that
 * returns. The mouse, keyboard and key press reads install the watch on first use; the joystick
 * and controller reads use what it has noted by then. Button events count only when their instance
 * id is that of the open device, so opening and closing change pointer, id and latch together.
 */
#include "input/tosk/NSDLInputDevices.h"

#include "input/NInputSnapshot.h"

#include <SDL.h>

NSDLInputDevices::NSDLInputDevices()
{
    // "0" turns off SDL's own HIDAPI drivers for these pads. SDL picks its drivers as the joystick
    // subsystem starts, so the hints must be in place before that.
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI_PS3, "0");
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI_PS4, "0");
}

NSDLInputDevices::~NSDLInputDevices()
{
    // SDL may be gone already at process end; its quit closed the devices
    // and dropped the watch.
    if (mWatching && SDL_WasInit(SDL_INIT_EVENTS) != 0)
        SDL_DelEventWatch(&NSDLInputDevices::Watch, this);
    // Game controllers sit on the joystick subsystem, so one test covers both closes. Once it has
    // quit, the two pointers lead to freed devices and must not be passed to SDL.
    if (SDL_WasInit(SDL_INIT_JOYSTICK) != 0)
    {
        CloseJoystick();
        CloseGameController();
    }
}

void NSDLInputDevices::StartWatching()
{
    // Without the event subsystem mWatching stays false and the next read tries again. Once it is
    // true the watch is not added a second time, which would note each event twice.
    if (mWatching || SDL_WasInit(SDL_INIT_EVENTS) == 0)
        return;
    SDL_AddEventWatch(&NSDLInputDevices::Watch, this);
    mWatching = true;
}

namespace
{
// A button of a bank went down or up.
void Note(NPressLatch& latch, uint32_t button, bool down)
{
    if (down)
        latch.Press(button);
    else
        latch.Release(button);
}
} // namespace

// Runs as SDL queues each event, on the thread that pumps them (the main one).
int NSDLInputDevices::Watch(void* context, SDL_Event* event)
{
    NSDLInputDevices& devices = *static_cast<NSDLInputDevices*>(context);
    // Goes ahead of the switch because the key-down case asks TimeOf about this same event.
    devices.mKeyTimes.Note(*event);
    switch (event->type)
    {
    case SDL_KEYDOWN:
    {
        const SDL_KeyboardEvent& key = event->key;
        // The system's own repeats are not presses: the engine repeats keys
        // itself. A "repeat" that is a new press had its release lost.
        if (key.keysym.scancode >= 256 ||
            !devices.mDownFilter.IsPress(key.keysym.scancode, key.repeat != 0, devices.mKeyTimes.TimeOf(key)))
            break;
        // The filter let a repeat through, so the release was lost. The latch is given one here,
        // so that it sees the key go up and then down again.
        if (key.repeat != 0)
            devices.mKeys.Release(key.keysym.scancode);
        // The modifiers held with it read down with its press: a chord
        // tapped faster than the frames still reads as one.
        static constexpr struct
        {
            Uint16 modifier;
            SDL_Scancode code;
        } kModifiers[] = {{KMOD_LSHIFT, SDL_SCANCODE_LSHIFT}, {KMOD_RSHIFT, SDL_SCANCODE_RSHIFT},
                          {KMOD_LCTRL, SDL_SCANCODE_LCTRL},   {KMOD_RCTRL, SDL_SCANCODE_RCTRL},
                          {KMOD_LALT, SDL_SCANCODE_LALT},     {KMOD_RALT, SDL_SCANCODE_RALT},
                          {KMOD_LGUI, SDL_SCANCODE_LGUI},     {KMOD_RGUI, SDL_SCANCODE_RGUI}};
        // Modifiers enter the latch ahead of the key. With left Ctrl held and C pressed, mod
        // carries KMOD_LCTRL, so PressModifier gets SDL_SCANCODE_LCTRL before Press gets
        // SDL_SCANCODE_C.
        for (const auto& modifier : kModifiers)
        {
            if (key.keysym.mod & modifier.modifier)
                devices.mKeys.PressModifier(modifier.code);
        }
        devices.mKeys.Press(key.keysym.scancode);
        // A full list drops the press from ReadKeyPresses only; the latch has already taken it, so
        // ReadKeyboard is not affected.
        if (devices.mPresses.GetCount() < kMaxPresses)
        {
            NKeyPress press;
            press.mCode = static_cast<uint8_t>(key.keysym.scancode);
            press.mShift = (key.keysym.mod & KMOD_SHIFT) != 0;
            press.mCapsLock = (key.keysym.mod & KMOD_CAPS) != 0;
            // KMOD_CTRL and KMOD_ALT cover the left and right keys alike, so right Alt sets both
            // mChord and mAlt.
            press.mChord = (key.keysym.mod & (KMOD_CTRL | KMOD_ALT)) != 0;
            press.mAlt = (key.keysym.mod & KMOD_ALT) != 0;
            devices.mPresses.Add(press);
        }
        break;
    }
    case SDL_KEYUP:
        if (event->key.keysym.scancode < 256)
        {
            devices.mDownFilter.Release(event->key.keysym.scancode);
            devices.mKeys.Release(event->key.keysym.scancode);
        }
        break;
    // Mouse events that SDL makes out of touches are left out. SDL counts buttons from 1 while its
    // state mask starts at bit 0, so left (1) is noted as bit 0 and right (3) as bit 2; a button 0
    // would wrap round to a huge bit number.
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event->button.which != SDL_TOUCH_MOUSEID && event->button.button >= 1)
            Note(devices.mMouse, event->button.button - 1u, event->type == SDL_MOUSEBUTTONDOWN);
        break;
    // A pad opened both ways feeds two latches: by raw button index here, by
    // SDL_GameControllerButton below.
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        if (devices.mJoystick && event->jbutton.which == devices.mJoystickId)
            Note(devices.mJoystickButtons, event->jbutton.button, event->type == SDL_JOYBUTTONDOWN);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (devices.mController && event->cbutton.which == devices.mControllerId)
            Note(devices.mControllerButtons, event->cbutton.button, event->type == SDL_CONTROLLERBUTTONDOWN);
        break;
    default:
        break;
    }
    // SDL ignores the result of a watch; the event is queued either way.
    return 0;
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
    StartWatching();
    int dx = 0;
    int dy = 0;
    // SDL returns the motion since the previous call and starts again from zero, so a second read
    // in the same frame would find the movement already taken.
    const Uint32 state = SDL_GetRelativeMouseState(&dx, &dy);
    mMouse.BeginRead();
    uint32_t buttons = 0;
    for (uint32_t bit = 0; bit < 32; ++bit)
        buttons |= mMouse.Read(bit, (state >> bit) & 1u) ? 1u << bit : 0u;
    x = dx;
    y = dy;
    return buttons;
}

void NSDLInputDevices::ReadKeyboard(uint8_t (&keys)[256])
{
    StartWatching();
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    mKeys.BeginRead();
    // Codes beyond SDL's array count as up in SDL's state but still go through the latch, so all
    // 256 entries are written.
    for (int code = 0; code < 256; ++code)
        keys[code] = mKeys.Read(static_cast<uint32_t>(code), state && code < count && state[code] != 0) ? 1 : 0;
}

void NSDLInputDevices::DropKeys(uint8_t (&keys)[256])
{
    // Latch and list are emptied together; otherwise one of ReadKeyboard and ReadKeyPresses could
    // still bring up a press from before the drop.
    mKeys.Clear();
    mPresses.SetCount(0);
    // Read at once, so that the latch knows which keys are down: a key held
    // now and let go before the next read reads up then.
    ReadKeyboard(keys);
}

bool NSDLInputDevices::ReadKeyPresses(NArray<NKeyPress>& out)
{
    StartWatching();
    // Replaces what the caller had in out, then empties the list, so a press is handed over once.
    out = mPresses;
    mPresses.SetCount(0);
    return true;
}

uint8_t NSDLInputDevices::GetLayoutCharacter(int32_t code)
{
    // The result follows the keyboard layout: SDL_SCANCODE_Q gives 'q' on QWERTY and 'a' on
    // AZERTY. Keys without a character, such as F1, have key codes far above 127 and give 0.
    const SDL_Keycode key = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(code));
    // Keys that type a character have it as their key code.
    return key > 0 && key < 128 ? static_cast<uint8_t>(key) : 0;
}

void NSDLInputDevices::GetTypingModifiers(bool& shift, bool& capsLock)
{
    // These are the modifiers as they stand now; an NKeyPress holds those of the moment of its
    // press.
    const SDL_Keymod modifiers = SDL_GetModState();
    shift = (modifiers & KMOD_SHIFT) != 0;
    capsLock = (modifiers & KMOD_CAPS) != 0;
}

int32_t NSDLInputDevices::CountJoysticks()
{
    // SDL reports an error as a negative count, which becomes no joysticks.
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
    // Tells a device without a name from one whose name is empty, since mName is empty for both.
    probe.mHasName = name != nullptr;
    probe.mName = name ? name : "";
    // SDL counts the opens of a device, so this undoes only the open above; a joystick held by
    // OpenJoystick stays open when it is probed.
    SDL_JoystickClose(joystick);
    return true;
}

bool NSDLInputDevices::OpenJoystick(int32_t index)
{
    CloseJoystick();
    mJoystick = SDL_JoystickOpen(index);
    // Events name a device by its instance id, not by the index it was opened with, which can
    // shift as devices come and go.
    mJoystickId = mJoystick ? SDL_JoystickInstanceID(mJoystick) : -1;
    return mJoystick != nullptr;
}

void NSDLInputDevices::CloseJoystick()
{
    if (mJoystick)
        SDL_JoystickClose(mJoystick);
    mJoystick = nullptr;
    mJoystickId = -1;
    // Presses noted from this device must not show up on the next one opened.
    mJoystickButtons.Clear();
}

bool NSDLInputDevices::OpenGameController(int32_t index)
{
    CloseGameController();
    mController = SDL_GameControllerOpen(index);
    // Controller events carry the instance id of the joystick underneath, so the id is taken from
    // there.
    mControllerId = mController ? SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(mController)) : -1;
    return mController != nullptr;
}

void NSDLInputDevices::CloseGameController()
{
    if (mController)
        SDL_GameControllerClose(mController);
    mController = nullptr;
    mControllerId = -1;
    mControllerButtons.Clear();
}

void NSDLInputDevices::ReadJoystick(NInputSnapshot& snapshot)
{
    const int axes = mJoystick ? SDL_JoystickNumAxes(mJoystick) : 0;
    const int buttons = mJoystick ? SDL_JoystickNumButtons(mJoystick) : 0;
    const int hats = mJoystick ? SDL_JoystickNumHats(mJoystick) : 0;
    const int balls = mJoystick ? SDL_JoystickNumBalls(mJoystick) : 0;
    // With no joystick open, or on a negative count from SDL, the arrays become empty and the
    // loops below do not run.
    snapshot.mJoystickAxes.SetCount(static_cast<uint32_t>(axes > 0 ? axes : 0));
    snapshot.mJoystickButtons.SetCount(static_cast<uint32_t>(buttons > 0 ? buttons : 0));
    snapshot.mJoystickHats.SetCount(static_cast<uint32_t>(hats > 0 ? hats : 0));
    snapshot.mJoystickBalls.SetCount(static_cast<uint32_t>(balls > 0 ? balls : 0));
    for (int i = 0; i < axes; ++i)
        snapshot.mJoystickAxes[static_cast<uint32_t>(i)] = SDL_JoystickGetAxis(mJoystick, i);
    mJoystickButtons.BeginRead();
    for (int i = 0; i < buttons; ++i)
    {
        const uint32_t at = static_cast<uint32_t>(i);
        snapshot.mJoystickButtons[at] = mJoystickButtons.Read(at, SDL_JoystickGetButton(mJoystick, i) != 0) ? 1 : 0;
    }
    for (int i = 0; i < hats; ++i)
        snapshot.mJoystickHats[static_cast<uint32_t>(i)] = SDL_JoystickGetHat(mJoystick, i);
    for (int i = 0; i < balls; ++i)
    {
        NJoystickBall& ball = snapshot.mJoystickBalls[static_cast<uint32_t>(i)];
        // Preset to 0, so a failed call reads as no motion. Like the mouse, a ball reports its
        // movement since the previous call.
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
        // Axes 0 to 3 are the sticks and keep SDL's signed range; 4 and 5 are the triggers, where
        // 32767 >> 7 is 255 and 16384 >> 7 is 128. Without a controller the axes read 0.
        int value = mController ? SDL_GameControllerGetAxis(mController, static_cast<SDL_GameControllerAxis>(i)) : 0;
        // SDL reads a trigger as 0..32767; the engine's trigger dead zone and
        // full pull count a byte's range (0..255).
        if (i >= 4)
            value >>= 7;
        snapshot.mControllerAxes[i] = static_cast<int16_t>(value);
    }
    mControllerButtons.BeginRead();
    for (uint32_t i = 0; i < snapshot.mControllerButtons.GetCount(); ++i)
    {
        const bool down =
            mController && SDL_GameControllerGetButton(mController, static_cast<SDL_GameControllerButton>(i)) != 0;
        snapshot.mControllerButtons[i] = mControllerButtons.Read(i, down) ? 1 : 0;
    }
}
