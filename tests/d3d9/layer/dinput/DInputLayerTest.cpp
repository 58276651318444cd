// Our DirectInput, XInput and raw-input layers over SDL2.

#include "d3d9/layer/dinput/DInput8.h"
#include "d3d9/layer/dinput/RawInput.h"
#include "d3d9/layer/dinput/XInput.h"
#include "platform/PlatformKeyDownFilter.h"
#include "tests/d3d9/layer/dinput/DInputLayerSupport.h"

#include <cstddef>
#include <string>

namespace
{
// Fixture that gives each test its own DirectInput object and virtual joysticks. Member order
// matters: mJoysticks is built before the constructor body runs, so SDL's joystick subsystems are
// started by the time the DirectInput object is made. On the way out the destructor body releases
// that object first, then mJoysticks detaches its devices, and the base class clears the focus
// window last.
class DInputLayerTest : public DInputLayerFixture
{
protected:
    // Uses EXPECT because gtest's ASSERT macros return from the function, which a constructor does
    // not allow. If creation fails, made stays null and so does mInput, which is why the
    // destructor tests it.
    DInputLayerTest()
    {
        void* made = nullptr;
        EXPECT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &made, nullptr), DI_OK);
        mInput = static_cast<IDirectInput8A*>(made);
    }
    ~DInputLayerTest() override
    {
        if (mInput)
            mInput->Release();
    }

    IDirectInput8A* mInput = nullptr;
    VirtualJoysticks mJoysticks;
};

// Checks the key table in both directions, so a code shared by two keys or mapped one way only
// would show up. Keys with an extended scan code have the top bit set: left control is 0x1D and
// right control 0x1D + 0x80 = 0x9D.
TEST_F(DInputLayerTest, KeysCarryTheirScanCodes)
{
    struct Case
    {
        SDL_Scancode scancode;
        BYTE code;
    };
    for (const Case& c : {Case{SDL_SCANCODE_W, 0x11}, Case{SDL_SCANCODE_SPACE, 0x39}, Case{SDL_SCANCODE_ESCAPE, 0x01},
                          Case{SDL_SCANCODE_BACKSPACE, 0x0E}, Case{SDL_SCANCODE_DELETE, 0xD3},
                          Case{SDL_SCANCODE_UP, 0xC8}, Case{SDL_SCANCODE_LCTRL, 0x1D}, Case{SDL_SCANCODE_RCTRL, 0x9D},
                          Case{SDL_SCANCODE_LALT, 0x38}, Case{SDL_SCANCODE_RALT, 0xB8}, Case{SDL_SCANCODE_C, 0x2E},
                          Case{SDL_SCANCODE_V, 0x2F}, Case{SDL_SCANCODE_RGUI, 0xDC}, Case{SDL_SCANCODE_KP_ENTER, 0x9C}})
    {
        EXPECT_EQ(DIKFromScancode(c.scancode), c.code) << c.scancode;
        EXPECT_EQ(ScancodeFromDIK(c.code), c.scancode);
    }
    // A key with no DirectInput code gives 0.
    EXPECT_EQ(DIKFromScancode(SDL_SCANCODE_LANG5), 0);
}

// Enumeration callback; list must point to a vector of DIDEVICEINSTANCEA. It copies each instance,
// so the entries can be used after the enumeration ends, and always continues so that no device is
// left out.
BOOL Collect(const DIDEVICEINSTANCEA* instance, void* list)
{
    static_cast<std::vector<DIDEVICEINSTANCEA>*>(list)->push_back(*instance);
    return DIENUM_CONTINUE;
}

// Follows one stick from enumeration through opening, focus, reading and range changes to the loss
// of focus. The order counts: each step depends on the acquired or unacquired state the previous
// one left.
TEST_F(DInputLayerTest, JoysticksAreListedWithTheirProductIdsAndRead)
{
    // Eight axes, so that axis 6 exists and lands in the first slider, and two hats, so that one
    // can stay centred while the other moves.
    mJoysticks.Attach(0x046D, 0xC216, false, 8, 20, 2);
    std::vector<DIDEVICEINSTANCEA> listed;
    ASSERT_EQ(mInput->EnumDevices(DI8DEVCLASS_GAMECTRL, &Collect, &listed, DIEDFL_ATTACHEDONLY), DI_OK);
    ASSERT_EQ(listed.size(), 1u);
    // The size of the ANSI structure: four bytes of size, two 16-byte GUIDs, four bytes of type,
    // two 260-byte names, another GUID and two 16-bit usage fields make 580.
    EXPECT_EQ(listed[0].dwSize, 580u);
    // The product id fills the high 16 bits and the vendor id the low 16: 0xC216 and 0x046D give
    // 0xC216046D.
    EXPECT_EQ(listed[0].guidProduct.Data1, 0xC216046Du);
    EXPECT_STREQ(listed[0].tszProductName, "Virtual stick");

    IDirectInputDevice8A* device = nullptr;
    ASSERT_EQ(mInput->CreateDevice(listed[0].guidInstance, &device, nullptr), DI_OK);
    // A mouse format is refused on a stick, and the refusal does not keep the right format from
    // being set next.
    EXPECT_EQ(device->SetDataFormat(&c_dfDIMouse2), DIERR_INVALIDPARAM);
    ASSERT_EQ(device->SetDataFormat(&c_dfDIJoystick2), DI_OK);
    ASSERT_EQ(device->SetCooperativeLevel(Window(0x300), DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    // Foreground devices acquire only with the window's focus.
    EXPECT_EQ(device->Acquire(), DIERR_OTHERAPPHASPRIO);
    SetFocusWindow(Window(0x300));
    ASSERT_EQ(device->Acquire(), DI_OK);

    // SDL's signed axis values are shifted into the default range of 0 to 65535: 32767 becomes
    // 65535, -32768 becomes 0, and the untouched Y axis at 0 becomes 32768.
    SDL_JoystickSetVirtualAxis(mJoysticks.Get(0), 0, 32767);
    SDL_JoystickSetVirtualAxis(mJoysticks.Get(0), 6, -32768);
    SDL_JoystickSetVirtualHat(mJoysticks.Get(0), 1, SDL_HAT_LEFTUP);
    SDL_JoystickSetVirtualButton(mJoysticks.Get(0), 19, 1);
    ASSERT_EQ(device->Poll(), DI_OK);
    DIJOYSTATE2 state;
    ASSERT_EQ(device->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.lX, 65535); // the range of a new device
    EXPECT_EQ(state.lY, 32768);
    EXPECT_EQ(state.rglSlider[0], 0);
    EXPECT_EQ(state.rgdwPOV[0], 0xFFFFFFFFu);
    // Hat directions are in hundredths of a degree clockwise from up, so up-left is 315 degrees,
    // or 31500. The centred hat 0 and the third slot, which has no hat behind it, both read
    // 0xFFFFFFFF.
    EXPECT_EQ(state.rgdwPOV[1], 31500u);
    EXPECT_EQ(state.rgdwPOV[2], 0xFFFFFFFFu);
    EXPECT_EQ(state.rgbButtons[19], 0x80);

    // The axis range by object id, as the handler sets it.
    DIPROPRANGE range = {};
    range.diph = {sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(0), DIPH_BYID};
    range.lMin = -32768;
    range.lMax = 32767;
    // The range cannot change while the device is acquired, hence the Unacquire before the same
    // call succeeds.
    EXPECT_EQ(device->SetProperty(DIPROP_RANGE, &range.diph), DIERR_ACQUIRED);
    device->Unacquire();
    ASSERT_EQ(device->SetProperty(DIPROP_RANGE, &range.diph), DI_OK);
    // The stick's eight axes are instances 0 to 7, so instance 9 names no object.
    range.diph.dwObj = DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(9);
    EXPECT_EQ(device->SetProperty(DIPROP_RANGE, &range.diph), DIERR_OBJECTNOTFOUND);
    ASSERT_EQ(device->Acquire(), DI_OK);
    ASSERT_EQ(device->GetDeviceState(sizeof(state), &state), DI_OK);
    // With the new range X reports SDL's own 32767. Y keeps 32768, which shows that the range was
    // set for the one axis named by its id and not for the whole device.
    EXPECT_EQ(state.lX, 32767);
    EXPECT_EQ(state.lY, 32768);

    // Losing the focus loses the input once, then the device is unacquired.
    SetFocusWindow(nullptr);
    EXPECT_EQ(device->Poll(), DIERR_INPUTLOST);
    EXPECT_EQ(device->GetDeviceState(sizeof(state), &state), DIERR_NOTACQUIRED);
    device->Release();
}

// Enumeration callback; counts must point to three ints, for axes, hats and buttons in that order.
// DIDFT_AXIS and DIDFT_BUTTON are masks over several kinds, so a bit test catches both relative
// and absolute axes and both push and toggle buttons.
BOOL CountObjects(const DIDEVICEOBJECTINSTANCEA* object, void* counts)
{
    int* count = static_cast<int*>(counts);
    if (object->dwType & DIDFT_AXIS)
        ++count[0];
    else if (object->dwType & DIDFT_POV)
        ++count[1];
    else if (object->dwType & DIDFT_BUTTON)
        ++count[2];
    return DIENUM_CONTINUE;
}

// The two sticks differ in their axes and buttons, so the object counts at the end tell which of
// them the configuration named as preferred.
TEST_F(DInputLayerTest, ObjectsAndThePreferredJoystickAreListed)
{
    mJoysticks.Attach(0x046D, 0xC216, false, 3, 5, 1);
    mJoysticks.Attach(0x054C, 0x05C4, false);
    void* config = nullptr;
    ASSERT_EQ(mInput->QueryInterface(IID_IDirectInputJoyConfig8, &config), DI_OK);
    DIJOYCONFIG preferred = {};
    // The caller states the structure's size before the call, as DirectInput structures require.
    preferred.dwSize = sizeof(preferred);
    ASSERT_EQ(static_cast<IDirectInputJoyConfig8*>(config)->GetConfig(0, &preferred, DIJC_GUIDINSTANCE), DI_OK);
    // Two sticks are attached, so ids 0 and 1 exist and id 2 must fail.
    EXPECT_NE(static_cast<IDirectInputJoyConfig8*>(config)->GetConfig(2, &preferred, DIJC_GUIDINSTANCE), DI_OK);
    static_cast<IDirectInputJoyConfig8*>(config)->Release();

    IDirectInputDevice8A* device = nullptr;
    ASSERT_EQ(mInput->CreateDevice(preferred.guidInstance, &device, nullptr), DI_OK);
    int counts[3] = {};
    ASSERT_EQ(device->EnumObjects(&CountObjects, counts, DIDFT_ALL), DI_OK);
    // Three axes and five buttons belong to the stick attached first; the second has the defaults
    // of 6 and 16.
    EXPECT_EQ(counts[0], 3);
    EXPECT_EQ(counts[1], 1);
    EXPECT_EQ(counts[2], 5);
    device->Release();
}

// Walks the usual raw-input sequence: ask for the count, fetch the list, then ask for one device's
// details.
TEST_F(DInputLayerTest, TheRawInputListCarriesVendorAndProduct)
{
    mJoysticks.Attach(0x045E, 0x028E, false);
    UINT count = 0;
    // With a null list the call returns 0 and writes the number of devices to count.
    ASSERT_EQ(GetRawInputDeviceList(nullptr, &count, sizeof(RAWINPUTDEVICELIST)), 0u);
    ASSERT_EQ(count, 3u);
    std::vector<RAWINPUTDEVICELIST> list(count);
    // Room for one entry where three are needed makes the call fail. The separate variable keeps
    // count at 3 for the proper call that follows.
    UINT small = 1;
    EXPECT_EQ(GetRawInputDeviceList(list.data(), &small, sizeof(RAWINPUTDEVICELIST)), UINT(-1));
    ASSERT_EQ(GetRawInputDeviceList(list.data(), &count, sizeof(RAWINPUTDEVICELIST)), 3u);
    // Two other entries come before the stick, so it is the third.
    EXPECT_EQ(list[2].dwType, RIM_TYPEHID);
    RID_DEVICE_INFO info = {};
    info.cbSize = sizeof(info);
    UINT size = sizeof(info);
    // Success is the number of bytes written, not zero.
    ASSERT_EQ(GetRawInputDeviceInfoA(list[2].hDevice, RIDI_DEVICEINFO, &info, &size), sizeof(info));
    EXPECT_EQ(info.hid.dwVendorId, 0x045Eu);
    EXPECT_EQ(info.hid.dwProductId, 0x028Eu);
    EXPECT_EQ(GetRawInputDeviceInfoA(reinterpret_cast<HANDLE>(uintptr_t(0x7FFFFFFF)), RIDI_DEVICEINFO, &info, &size),
              UINT(-1));
}

// Covers the two ways of reading a keyboard: the state, which spreads quick taps over successive
// reads, and the buffer, which keeps each change in order. Each is checked to work without using
// up the other's changes.
TEST_F(DInputLayerTest, KeysTappedBetweenReadsReadDownOnceAndAreBufferedInOrder)
{
    const HWND window = Window(0x200);
    SetFocusWindow(window);
    // Three slots hold exactly the first three changes, so the four pushed later overflow the
    // buffer.
    IDirectInputDevice8A* keyboard = OpenDevice(mInput, GUID_SysKeyboard, c_dfDIKeyboard, window, 3);
    ASSERT_NE(keyboard, nullptr);
    PushKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_H);
    PushKeyEvent(SDL_KEYUP, SDL_SCANCODE_H);
    PushKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_E);
    BYTE keys[256];
    ASSERT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
    EXPECT_EQ(keys[DIK_H], 0x80);
    EXPECT_EQ(keys[DIK_E], 0) << "pressed after H's release, which shows first";
    EXPECT_EQ(keys[DIK_L], 0);
    ASSERT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
    EXPECT_EQ(keys[DIK_H], 0) << "read once";
    EXPECT_EQ(keys[DIK_E], 0x80);

    DIDEVICEOBJECTDATA changes[4] = {};
    DWORD count = 4;
    // The two state reads above took nothing from the buffer: all three changes are still here.
    ASSERT_EQ(keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), changes, &count, 0), DI_OK);
    ASSERT_EQ(count, 3u);
    const DWORD offsets[3] = {DIK_H, DIK_H, DIK_E};
    const DWORD data[3] = {0x80, 0, 0x80};
    for (DWORD i = 0; i < count; ++i)
    {
        EXPECT_EQ(changes[i].dwOfs, offsets[i]) << i;
        EXPECT_EQ(changes[i].dwData & 0x80, data[i]) << i;
        if (i > 0)
        {
            EXPECT_EQ(changes[i].dwSequence, changes[i - 1].dwSequence + 1) << i;
        }
    }
    // count is the room in the array on the way in and the number of changes on the way out, so it
    // has to be set again before each call.
    count = 4;
    ASSERT_EQ(keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), changes, &count, 0), DI_OK);
    EXPECT_EQ(count, 0u) << "taken";

    // The oldest three of four changes fit, and the next read says some were lost.
    for (int i = 0; i < 2; ++i)
    {
        PushKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_L);
        PushKeyEvent(SDL_KEYUP, SDL_SCANCODE_L);
    }
    count = 4;
    EXPECT_EQ(keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), changes, &count, 0), DI_BUFFEROVERFLOW);
    // Two taps show as down, up, down, up over four reads; the fifth finds nothing left to show.
    EXPECT_EQ(count, 3u);
    // The state shows both taps all the same.
    EXPECT_EQ(ReadKeyStates(keyboard, 5, {{DIK_L, 'L'}}), "L . L . . ");

    // A key tapped with a modifier held reads with it, the chord whole.
    PushKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_RCTRL);
    PushKeyEvent(SDL_KEYUP, SDL_SCANCODE_RETURN, KMOD_RCTRL);
    // No event for right control itself was pushed. It reads as down because Return's events carry
    // it as a modifier, and the left one stays up because the side is kept.
    ASSERT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
    EXPECT_EQ(keys[DIK_RETURN], 0x80);
    EXPECT_EQ(keys[DIK_RCONTROL], 0x80);
    EXPECT_EQ(keys[DIK_LCONTROL], 0);
    // Tapped again before Return's release is read: the press shows a read
    // after that release, and the modifier with it.
    PushKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RCTRL, KMOD_RCTRL);
    PushKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_RCTRL);
    PushKeyEvent(SDL_KEYUP, SDL_SCANCODE_RETURN, KMOD_RCTRL);
    PushKeyEvent(SDL_KEYUP, SDL_SCANCODE_RCTRL);
    // The first read shows Return's earlier release, the second both keys down together, and the
    // third both up.
    EXPECT_EQ(ReadKeyStates(keyboard, 3, {{DIK_RCONTROL, 'C'}, {DIK_RETURN, 'R'}}), ".. CR .. ");
    keyboard->Release();

    // A keyboard that keeps no changes says so.
    keyboard = OpenDevice(mInput, GUID_SysKeyboard, c_dfDIKeyboard, window);
    ASSERT_NE(keyboard, nullptr);
    count = 4;
    EXPECT_EQ(keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), changes, &count, 0), DIERR_NOTBUFFERED);
    keyboard->Release();
}

// "aa" as SDL's X11 back end reports it when the second tap follows the
// first's release at once: the release is lost and the second press is marked
// a repeat, which no system sends this soon. Each tap is a press and a
// release of its own; a key held repeats without any.
TEST_F(DInputLayerTest, ATapRightAfterATapOfTheSameKeyIsAPressOfItsOwn)
{
    const HWND window = Window(0x200);
    SetFocusWindow(window);
    IDirectInputDevice8A* keyboard = OpenDevice(mInput, GUID_SysKeyboard, c_dfDIKeyboard, window, 8);
    ASSERT_NE(keyboard, nullptr);
    PushKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_A);
    // The last argument marks the press as a repeat, and no release is pushed before it.
    PushKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_NONE, 1);
    PushKeyEvent(SDL_KEYUP, SDL_SCANCODE_A);
    DIDEVICEOBJECTDATA changes[8] = {};
    DWORD count = 8;
    ASSERT_EQ(keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), changes, &count, 0), DI_OK);
    std::string buffered;
    for (DWORD i = 0; i < count; ++i)
        buffered += changes[i].dwOfs == DIK_A ? ((changes[i].dwData & 0x80) ? 'D' : 'U') : '?';
    // Three events give four changes, since the missing release is put in before the second press.
    EXPECT_EQ(buffered, "DUDU");
    std::string reads;
    BYTE keys[256];
    for (int read = 0; read < 4; ++read)
    {
        ASSERT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
        reads += keys[DIK_A] ? 'D' : '.';
    }
    // The state agrees with the buffer: two separate presses with a release read between them.
    EXPECT_EQ(reads, "D.D.");

    // Held as long as a system waits to repeat by the display server's
    // clock, though SDL read both at once: a repeat. C tapped twice with its
    // release lost, the server's clock wrapping between: a press of its own.
    PushServerKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_B, 1000);
    // Exactly the soonest time at which a repeat is believed, so this checks the limit itself.
    PushServerKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_B, 1000 + NKeyDownFilter::kSoonestRepeatMs, 1);
    PushServerKeyEvent(SDL_KEYUP, SDL_SCANCODE_B, 1300);
    PushServerKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_C, 0xFFFFFFF0u);
    // From 0xFFFFFFF0 to 0x10 is 16 + 16 = 32 ms in unsigned 32-bit arithmetic. A signed or
    // widened difference would not give this short gap.
    PushServerKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_C, 0x10, 1);
    count = 8;
    ASSERT_EQ(keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), changes, &count, 0), DI_OK);
    buffered.clear();
    for (DWORD i = 0; i < count; ++i)
        buffered += std::string(changes[i].dwOfs == DIK_B ? "B" : changes[i].dwOfs == DIK_C ? "C" : "?") +
                    ((changes[i].dwData & 0x80) ? "D" : "U");
    // B gives one press and one release. C gives a press, the release put in for it and a second
    // press, and ends held because no release was pushed.
    EXPECT_EQ(buffered, "BDBUCDCUCD") << "the held key's repeat changes nothing";
    keyboard->Release();
}

// Clicks that begin and end between two reads must still be seen once, for the mouse and for a
// joystick alike.
TEST_F(DInputLayerTest, ButtonsClickedBetweenReadsReadDownOnce)
{
    const HWND window = Window(0x200);
    SetFocusWindow(window);
    IDirectInputDevice8A* mouse = OpenDevice(mInput, GUID_SysMouse, c_dfDIMouse2, window);
    ASSERT_NE(mouse, nullptr);
    // The mouse keeps no buffered changes here.
    DIPROPDWORD size = {{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 8};
    // OpenDevice returns the mouse acquired; it is let go first so that the answer concerns the
    // property and not the acquired state.
    mouse->Unacquire();
    EXPECT_EQ(mouse->SetProperty(DIPROP_BUFFERSIZE, &size.diph), DIERR_UNSUPPORTED);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    PushMouseButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE);
    PushMouseButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE);
    DIMOUSESTATE2 state = {};
    ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
    // Index 2 is the middle button in DirectInput's order: left, right, middle.
    EXPECT_EQ(state.rgbButtons[2], 0x80);
    EXPECT_EQ(state.rgbButtons[0], 0);
    ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.rgbButtons[2], 0);
    mouse->Release();

    mJoysticks.Attach(0x046D, 0xC216, false, 2, 6, 0);
    std::vector<DIDEVICEINSTANCEA> listed;
    ASSERT_EQ(mInput->EnumDevices(DI8DEVCLASS_GAMECTRL, &Collect, &listed, DIEDFL_ATTACHEDONLY), DI_OK);
    ASSERT_EQ(listed.size(), 1u);
    IDirectInputDevice8A* joystick = OpenDevice(mInput, listed[0].guidInstance, c_dfDIJoystick2, window);
    ASSERT_NE(joystick, nullptr);
    // A fatal failure inside a helper only leaves the helper, so this wrapper is needed to stop
    // the test as well.
    ASSERT_NO_FATAL_FAILURE(TapVirtualButton(mJoysticks.Get(0), 4));
    DIJOYSTATE2 pad = {};
    ASSERT_EQ(joystick->GetDeviceState(sizeof(pad), &pad), DI_OK);
    EXPECT_EQ(pad.rgbButtons[4], 0x80);
    ASSERT_EQ(joystick->GetDeviceState(sizeof(pad), &pad), DI_OK);
    EXPECT_EQ(pad.rgbButtons[4], 0);
    joystick->Release();
}

// Attaches a pad of another vendor first, then an Xbox pad, so the first must be turned away by
// its ids although SDL treats both as game controllers.
TEST_F(DInputLayerTest, XInputReadsXboxPadsOnly)
{
    mJoysticks.Attach(0x054C, 0x05C4, true);
    XINPUT_STATE state = {};
    for (DWORD user = 0; user < XUSER_MAX_COUNT; ++user)
        EXPECT_EQ(XInputGetState(user, &state), ERROR_DEVICE_NOT_CONNECTED);

    // The pad keeps the player number SDL gave it.
    mJoysticks.Attach(0x045E, 0x028E, true);
    // SDL answers -1 when a pad has no player number. As a DWORD that is a huge value, which the
    // next check rejects before it is used as a user index.
    const DWORD user = DWORD(SDL_JoystickGetPlayerIndex(mJoysticks.Get(1)));
    ASSERT_LT(user, XUSER_MAX_COUNT);
    // SDL's Y axes grow downwards and XInput's upwards, so fully up is -32768 here and 32767
    // there. Plain negation would give 32768, which does not fit a SHORT.
    SDL_JoystickSetVirtualAxis(mJoysticks.Get(1), SDL_CONTROLLER_AXIS_RIGHTY, -32768);
    // SDL's trigger range of 0 to 32767 is scaled to a byte, so a full pull reads 255.
    SDL_JoystickSetVirtualAxis(mJoysticks.Get(1), SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    SDL_JoystickSetVirtualButton(mJoysticks.Get(1), SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    ASSERT_EQ(XInputGetState(user, &state), ERROR_SUCCESS);
    EXPECT_EQ(state.Gamepad.sThumbRY, 32767);
    EXPECT_EQ(state.Gamepad.bLeftTrigger, 255);
    EXPECT_EQ(state.Gamepad.wButtons, XINPUT_GAMEPAD_DPAD_LEFT);
    const DWORD packet = state.dwPacketNumber;

    XInputEnable(FALSE);
    // While input is disabled the pad still counts as connected but reports nothing pressed. The
    // packet number changes too, since callers use it to notice a new state.
    ASSERT_EQ(XInputGetState(user, &state), ERROR_SUCCESS);
    EXPECT_EQ(state.Gamepad.wButtons, 0);
    EXPECT_NE(state.dwPacketNumber, packet);
    // The switch applies to the whole process, so it is turned back on for the tests that follow.
    XInputEnable(TRUE);
}
} // namespace
