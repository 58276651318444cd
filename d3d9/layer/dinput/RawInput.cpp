/*
 * Answers Win32 raw-input queries from SDL's joystick list, with a fixed mouse and keyboard placed
 * first. The list call hands out handles that are plain numbers cast to pointers, and the info
 * call finds the device again by comparing those numbers, so no table is kept between calls.
 * Joysticks are counted afresh whenever they are needed, which also starts SDL's joystick
 * functions.
 */
#include "d3d9/layer/dinput/RawInput.h"

#include "d3d9/layer/dinput/SDLJoysticks.h"

#include <SDL.h>

#include <cstdint>

namespace
{
constexpr uintptr_t kMouseHandle = 1;
constexpr uintptr_t kKeyboardHandle = 2;
// Joystick handles carry SDL's instance id above this base.
constexpr uintptr_t kJoystickBase = 0x10000;
constexpr UINT kFailed = UINT(-1);

HANDLE MakeHandle(uintptr_t value)
{
    return reinterpret_cast<HANDLE>(value);
}

// A failed start and a negative answer from SDL both count as no joysticks, so the mouse and
// keyboard are still listed.
int JoystickCount()
{
    const int count = StartSDLJoysticks() ? SDL_NumJoysticks() : 0;
    return count > 0 ? count : 0;
}
} // namespace

UINT GetRawInputDeviceList(RAWINPUTDEVICELIST* list, UINT* count, UINT entrySize)
{
    if (!count || entrySize != sizeof(RAWINPUTDEVICELIST))
        return kFailed;
    const int joysticks = JoystickCount();
    const UINT needed = UINT(2 + joysticks);
    if (!list)
    {
        *count = needed;
        return 0;
    }
    if (*count < needed)
    {
        *count = needed;
        return kFailed;
    }
    list[0] = {MakeHandle(kMouseHandle), RIM_TYPEMOUSE};
    list[1] = {MakeHandle(kKeyboardHandle), RIM_TYPEKEYBOARD};
    // Instance id 3 becomes handle 0x10003. The id is used because an SDL index can shift when
    // another device goes away.
    for (int index = 0; index < joysticks; ++index)
        list[2 + index] = {MakeHandle(kJoystickBase + uintptr_t(SDL_JoystickGetDeviceInstanceID(index))), RIM_TYPEHID};
    return needed;
}

UINT GetRawInputDeviceInfoA(HANDLE device, UINT command, void* data, UINT* size)
{
    if (!size || command != RIDI_DEVICEINFO)
        return kFailed;
    if (!data)
    {
        *size = sizeof(RID_DEVICE_INFO);
        return 0;
    }
    if (*size < sizeof(RID_DEVICE_INFO))
    {
        *size = sizeof(RID_DEVICE_INFO);
        return kFailed;
    }
    RID_DEVICE_INFO* info = static_cast<RID_DEVICE_INFO*>(data);
    // cbSize is input here: the caller sets it before the call, and a large enough size alone is
    // not accepted.
    if (info->cbSize != sizeof(RID_DEVICE_INFO))
        return kFailed;
    const uintptr_t handle = reinterpret_cast<uintptr_t>(device);
    if (handle == kMouseHandle)
    {
        info->dwType = RIM_TYPEMOUSE;
        info->mouse = {1, 8, 0, FALSE};
        return sizeof(RID_DEVICE_INFO);
    }
    if (handle == kKeyboardHandle)
    {
        info->dwType = RIM_TYPEKEYBOARD;
        info->keyboard = {4, 0, 1, 12, 3, 101};
        return sizeof(RID_DEVICE_INFO);
    }
    // Handles below the base cannot be joysticks, so they fail without starting SDL.
    const int joysticks = handle >= kJoystickBase ? JoystickCount() : 0;
    for (int index = 0; index < joysticks; ++index)
    {
        if (kJoystickBase + uintptr_t(SDL_JoystickGetDeviceInstanceID(index)) != handle)
            continue;
        info->dwType = RIM_TYPEHID;
        info->hid.dwVendorId = SDL_JoystickGetDeviceVendor(index);
        info->hid.dwProductId = SDL_JoystickGetDeviceProduct(index);
        info->hid.dwVersionNumber = SDL_JoystickGetDeviceProductVersion(index);
        info->hid.usUsagePage = 1;
        info->hid.usUsage = WORD(SDL_IsGameController(index) ? 5 : 4);
        return sizeof(RID_DEVICE_INFO);
    }
    return kFailed;
}
