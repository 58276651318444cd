#pragma once
// SDL's virtual joysticks as the attached devices of our DirectInput, XInput
// and raw-input layers, a device opened as the program opens it, and a
// fixture that leaves no focus window behind.

#include "d3d9/layer/dinput/DInput8.h"
#include "d3d9/layer/win32/WinFocus.h"
#include "tests/support/SdlEvents.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class VirtualJoysticks
{
public:
    struct Rumble
    {
        Uint16 low = 0;
        Uint16 high = 0;
        int calls = 0;
    };

    VirtualJoysticks() { EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0); }
    ~VirtualJoysticks()
    {
        // SDL stays started: the layers keep their devices until they see
        // them gone.
        for (int index : mIndices)
            SDL_JoystickDetachVirtual(index);
        SDL_JoystickUpdate();
        // Events a test queued reach no later test.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    // A joystick reporting vendor and product; a game controller when pad is
    // set. Answers its device index.
    int Attach(uint16_t vendor, uint16_t product, bool pad, int axes = 6, int buttons = 16, int hats = 1)
    {
        SDL_VirtualJoystickDesc desc = {};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = Uint16(pad ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_FLIGHT_STICK);
        desc.naxes = Uint16(pad ? SDL_CONTROLLER_AXIS_MAX : axes);
        desc.nbuttons = Uint16(pad ? SDL_CONTROLLER_BUTTON_MAX : buttons);
        desc.nhats = Uint16(pad ? 0 : hats);
        desc.vendor_id = vendor;
        desc.product_id = product;
        desc.name = pad ? "Virtual pad" : "Virtual stick";
        desc.userdata = &mRumble;
        desc.Rumble = &OnRumble;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        mIndices.insert(mIndices.begin(), index);
        // Open while the test runs, so values set now are kept.
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        mOpen.push_back(joystick);
        return index;
    }

    SDL_Joystick* Get(size_t attached) { return mOpen[attached]; }
    Rumble& GetRumble() { return mRumble; }

    void CloseAll()
    {
        for (SDL_Joystick* joystick : mOpen)
            SDL_JoystickClose(joystick);
        mOpen.clear();
    }

private:
    static int SDLCALL OnRumble(void* userdata, Uint16 low, Uint16 high)
    {
        Rumble* rumble = static_cast<Rumble*>(userdata);
        rumble->low = low;
        rumble->high = high;
        ++rumble->calls;
        return 0;
    }

    std::vector<int> mIndices;
    std::vector<SDL_Joystick*> mOpen;
    Rumble mRumble;
};

// Leaves no focus window behind.
class DInputLayerFixture : public testing::Test
{
protected:
    ~DInputLayerFixture() override { SetFocusWindow(nullptr); }

    static HWND Window(uintptr_t value) { return reinterpret_cast<HWND>(value); }
};

// A foreground device of a focused window, in the format its kind reads.
inline IDirectInputDevice8A* OpenDevice(IDirectInput8A* input, const GUID& guid, const DIDATAFORMAT& format,
                                        HWND window, DWORD bufferSize = 0)
{
    IDirectInputDevice8A* device = nullptr;
    EXPECT_EQ(input->CreateDevice(guid, &device, nullptr), DI_OK);
    if (!device)
        return nullptr;
    EXPECT_EQ(device->SetDataFormat(&format), DI_OK);
    EXPECT_EQ(device->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    if (bufferSize > 0)
    {
        DIPROPDWORD size = {{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, bufferSize};
        EXPECT_EQ(device->SetProperty(DIPROP_BUFFERSIZE, &size.diph), DI_OK);
    }
    EXPECT_EQ(device->Acquire(), DI_OK);
    return device;
}

// Reads the keyboard's state count times; each read gives, for each of keys
// (a DirectInput key code and a letter for it), the letter when the key is
// down, else '.', then a space.
inline std::string ReadKeyStates(IDirectInputDevice8A* keyboard, int count,
                                 std::initializer_list<std::pair<BYTE, char>> keys)
{
    std::string reads;
    for (int read = 0; read < count; ++read)
    {
        BYTE state[256] = {};
        EXPECT_EQ(keyboard->GetDeviceState(sizeof(state), state), DI_OK);
        for (const auto& [code, letter] : keys)
            reads += state[code] ? letter : '.';
        reads += ' ';
    }
    return reads;
}
