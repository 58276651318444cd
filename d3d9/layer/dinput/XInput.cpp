/*
 * Serves XInput's calls from four user slots, each holding an open SDL game controller. The state
 * and vibration calls first start SDL if needed, then refresh the slots, and only then look at the
 * slot asked for, so pads are found by polling and no event handler is involved. The slots and the
 * enabled flag are shared by all three entry points without a lock.
 */
#include "d3d9/layer/dinput/XInput.h"

#include "d3d9/layer/dinput/SDLJoysticks.h"

#include <SDL.h>

namespace
{
constexpr DWORD kBadArguments = 160;
// SDL's rumble runs for a set time where an XInput motor runs until it is
// set again; the engine sets its speeds every frame while a pad is in use.
constexpr Uint32 kRumbleMilliseconds = 0xFFFF;

// One slot. It is taken exactly when controller is set; the slot owns that open controller and
// closes it once SDL reports the pad detached.
struct User
{
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    // The speeds last asked for, kept while XInput is disabled so that XInputEnable can bring them
    // back.
    XINPUT_VIBRATION vibration = {};
    // The state last reported, against which the next one is compared to decide whether packet
    // moves on.
    XINPUT_GAMEPAD last = {};
    DWORD packet = 0;
};

User gUsers[XUSER_MAX_COUNT];
bool gEnabled = true;

bool IsXboxPad(int index)
{
    if (!SDL_IsGameController(index))
        return false;
    const SDL_GameControllerType type = SDL_GameControllerTypeForIndex(index);
    return type == SDL_CONTROLLER_TYPE_XBOX360 || type == SDL_CONTROLLER_TYPE_XBOXONE;
}

bool HasUser(SDL_JoystickID id)
{
    for (const User& user : gUsers)
    {
        // The controller test keeps an empty slot, whose id is -1, from matching an id of -1 that
        // SDL answers on failure.
        if (user.controller && user.id == id)
            return true;
    }
    return false;
}

// A preferred slot that is -1, above 3 or already taken falls back to the lowest free one; -1
// means all four are in use.
int FreeUser(int preferred)
{
    if (preferred >= 0 && preferred < int(XUSER_MAX_COUNT) && !gUsers[preferred].controller)
        return preferred;
    for (int i = 0; i < int(XUSER_MAX_COUNT); ++i)
    {
        if (!gUsers[i].controller)
            return i;
    }
    return -1;
}

// Drops the users whose pad went away and gives the new pads their users.
void RefreshUsers()
{
    // Lost pads go first, so that a pad plugged in again can get its old slot in the same pass.
    for (User& user : gUsers)
    {
        if (user.controller && !SDL_GameControllerGetAttached(user.controller))
        {
            SDL_GameControllerClose(user.controller);
            user = User();
        }
    }
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index)
    {
        if (!IsXboxPad(index) || HasUser(SDL_JoystickGetDeviceInstanceID(index)))
            continue;
        const int slot = FreeUser(SDL_JoystickGetDevicePlayerIndex(index));
        // No slot is left for any further pad either, so the search ends; a pad that merely fails
        // to open is skipped instead.
        if (slot < 0)
            break;
        SDL_GameController* controller = SDL_GameControllerOpen(index);
        if (!controller)
            continue;
        gUsers[slot] = User();
        gUsers[slot].controller = controller;
        gUsers[slot].id = SDL_JoystickGetDeviceInstanceID(index);
    }
}

SHORT StickUp(Sint16 down)
{
    // SDL's y grows downwards; -(-32768) does not fit.
    return SHORT(down == -32768 ? 32767 : -down);
}

// Scales SDL's 0..32767 to 0..255 by dropping seven bits: 32767 gives 255, 16384 gives 128.
BYTE Trigger(Sint16 value)
{
    return BYTE((value < 0 ? 0 : value) >> 7);
}

XINPUT_GAMEPAD ReadPad(SDL_GameController* controller)
{
    static constexpr struct
    {
        SDL_GameControllerButton button;
        WORD mask;
    } kButtons[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, XINPUT_GAMEPAD_DPAD_UP},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, XINPUT_GAMEPAD_DPAD_DOWN},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, XINPUT_GAMEPAD_DPAD_LEFT},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, XINPUT_GAMEPAD_DPAD_RIGHT},
        {SDL_CONTROLLER_BUTTON_START, XINPUT_GAMEPAD_START},
        {SDL_CONTROLLER_BUTTON_BACK, XINPUT_GAMEPAD_BACK},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, XINPUT_GAMEPAD_LEFT_THUMB},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, XINPUT_GAMEPAD_RIGHT_THUMB},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, XINPUT_GAMEPAD_LEFT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, XINPUT_GAMEPAD_RIGHT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_A, XINPUT_GAMEPAD_A},
        {SDL_CONTROLLER_BUTTON_B, XINPUT_GAMEPAD_B},
        {SDL_CONTROLLER_BUTTON_X, XINPUT_GAMEPAD_X},
        {SDL_CONTROLLER_BUTTON_Y, XINPUT_GAMEPAD_Y},
    };
    XINPUT_GAMEPAD pad = {};
    for (const auto& entry : kButtons)
    {
        if (SDL_GameControllerGetButton(controller, entry.button))
            pad.wButtons = WORD(pad.wButtons | entry.mask);
    }
    pad.bLeftTrigger = Trigger(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    pad.bRightTrigger = Trigger(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    pad.sThumbLX = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
    pad.sThumbLY = StickUp(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
    pad.sThumbRX = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTX);
    pad.sThumbRY = StickUp(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTY));
    return pad;
}

void Rumble(const User& user, const XINPUT_VIBRATION& vibration)
{
    SDL_GameControllerRumble(user.controller, vibration.wLeftMotorSpeed, vibration.wRightMotorSpeed,
                             kRumbleMilliseconds);
}
} // namespace

DWORD XInputGetState(DWORD user, XINPUT_STATE* state)
{
    if (user >= XUSER_MAX_COUNT || !state)
        return kBadArguments;
    if (!StartSDLJoysticks())
        return ERROR_DEVICE_NOT_CONNECTED;
    RefreshUsers();
    // Runs after the refresh, so a pad opened in this very call is already among those SDL updates
    // before it is read.
    SDL_GameControllerUpdate();
    User& pad = gUsers[user];
    if (!pad.controller)
        return ERROR_DEVICE_NOT_CONNECTED;
    const XINPUT_GAMEPAD now = gEnabled ? ReadPad(pad.controller) : XINPUT_GAMEPAD{};
    // The struct has no padding (2 + 2 + 8 = 12 bytes), so comparing bytes compares values.
    // Disabling XInput while a button is held counts as one change, since the reading turns
    // neutral.
    if (memcmp(&now, &pad.last, sizeof(now)) != 0)
        ++pad.packet;
    pad.last = now;
    state->dwPacketNumber = pad.packet;
    state->Gamepad = now;
    return ERROR_SUCCESS;
}

DWORD XInputSetState(DWORD user, XINPUT_VIBRATION* vibration)
{
    if (user >= XUSER_MAX_COUNT || !vibration)
        return kBadArguments;
    if (!StartSDLJoysticks())
        return ERROR_DEVICE_NOT_CONNECTED;
    RefreshUsers();
    User& pad = gUsers[user];
    if (!pad.controller)
        return ERROR_DEVICE_NOT_CONNECTED;
    // Stored even while disabled; the motors then start when XInput is enabled again.
    pad.vibration = *vibration;
    if (gEnabled)
        Rumble(pad, pad.vibration);
    return ERROR_SUCCESS;
}

void XInputEnable(BOOL enable)
{
    // Set before SDL is started, so the choice holds for later calls even when the start fails.
    gEnabled = enable != FALSE;
    if (!StartSDLJoysticks())
        return;
    // Slots are not refreshed here: this reaches only pads that an earlier state or vibration call
    // opened.
    for (const User& user : gUsers)
    {
        if (user.controller)
            Rumble(user, gEnabled ? user.vibration : XINPUT_VIBRATION{});
    }
}
