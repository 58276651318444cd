/*
 * Wraps SDL's joystick start and turns device indices into GUIDs and back. The instance id in
 * Data1 tells joysticks apart, while the other fields are a fixed mark that shows a GUID was made
 * here.
 */
#include "d3d9/layer/dinput/SDLJoysticks.h"

#include <SDL.h>

namespace
{
// Data2, Data3 and Data4 of every joystick instance GUID; Data1 is SDL's
// instance id, which no later device reuses.
constexpr uint16_t kInstanceData2 = 0x4A53; // "SJ"
constexpr uint16_t kInstanceData3 = 0x4C44; // "DL"
constexpr uint8_t kInstanceData4[8] = {'V', 'E', 'L', 'K', 'J', 'O', 'Y', 0};
constexpr uint8_t kProductData4[8] = {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'};
} // namespace

bool StartSDLJoysticks()
{
    const Uint32 wanted = SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER;
    // Both flags must be set; with just one running, SDL is still asked for the pair.
    if (SDL_WasInit(wanted) == wanted)
        return true;
    return SDL_InitSubSystem(wanted) == 0;
}

GUID JoystickInstanceGuid(int deviceIndex)
{
    GUID guid = {};
    guid.Data1 = uint32_t(SDL_JoystickGetDeviceInstanceID(deviceIndex));
    guid.Data2 = kInstanceData2;
    guid.Data3 = kInstanceData3;
    memcpy(guid.Data4, kInstanceData4, sizeof(guid.Data4));
    return guid;
}

int JoystickIndexOfGuid(const GUID& instance)
{
    // A GUID without the mark is refused before its Data1 can match an instance id by chance.
    if (instance.Data2 != kInstanceData2 || instance.Data3 != kInstanceData3 ||
        memcmp(instance.Data4, kInstanceData4, sizeof(kInstanceData4)) != 0)
        return -1;
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index)
    {
        if (uint32_t(SDL_JoystickGetDeviceInstanceID(index)) == instance.Data1)
            return index;
    }
    return -1;
}

GUID JoystickProductGuid(int deviceIndex)
{
    GUID guid = {};
    // Product 0x1234 with vendor 0x5678 gives 0x12345678.
    guid.Data1 = uint32_t(SDL_JoystickGetDeviceProduct(deviceIndex)) << 16 | SDL_JoystickGetDeviceVendor(deviceIndex);
    memcpy(guid.Data4, kProductData4, sizeof(guid.Data4));
    return guid;
}
