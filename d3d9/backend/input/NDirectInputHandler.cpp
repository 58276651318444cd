/*
 * Reads mouse, keyboard and one selected controller each frame into a current and a previous
 * snapshot, through DirectInput or, for a pad with a slot, XInput. InitInputDevices opens the
 * system devices and lists the controllers; SelectJoystick then picks one by its place in that
 * list. Frame drives the rest: it polls, settles rest positions and mouse motion, and corrects one
 * controller model. A device that fails to read sets mReacquire, and the end of the same poll
 * tries to take it again. The device pointers are file globals, so handler objects would share
 * them.
 */
#include "d3d9/backend/input/NDirectInputHandler.h"

#include "core/NLog.h"
#include "core/TextFormat.h"
#include "d3d9/layer/dinput/RawInput.h"
#include "d3d9/layer/win32/Win32.h"
#include "input/NControlMgr.h"

#include <cstring>
#include <memory>

namespace
{
// The DirectInput objects: process globals, each null until made.
IDirectInput8A* gDirectInput = nullptr;
IDirectInputDevice8A* gMouse = nullptr;
IDirectInputDevice8A* gKeyboard = nullptr;
IDirectInputDevice8A* gJoystick = nullptr;
HRESULT gLastResult = S_OK;
// The raw-input device list, alive only while joysticks are listed.
std::unique_ptr<RAWINPUTDEVICELIST[]> gRawDevices;
UINT gRawCount = 0;

HWND gWindow = nullptr;
HINSTANCE gInstance = nullptr;
int (*gShowCursor)(BOOL show) = nullptr;

constexpr uint16_t kMicrosoft = 0x045E;
constexpr uint16_t kSony = 0x054C;
constexpr uint16_t kDualShock4 = 0x05C4;
constexpr int kCursorSteps = 64; // the system cursor counter moves one per call
constexpr DWORD kKeyBufferSize = 256; // key changes kept between two polls

bool IsSameDeviceGuid(const GUID& a, const GUID& b)
{
    return memcmp(&a, &b, sizeof(GUID)) == 0;
}

void ReleaseDevice(IDirectInputDevice8A*& device)
{
    if (!device)
        return;
    device->Unacquire();
    device->Release();
    device = nullptr;
}

// Opens one system device, buffering bufferSize changes; logs the steps and
// answers whether its first acquisition failed.
bool OpenSystemDevice(IDirectInputDevice8A*& device, const GUID& guid, const DIDATAFORMAT& format, HWND window,
                      const char* name, DWORD bufferSize = 0)
{
    WriteLogLine(FormatTempString("Create %s device", name));
    gLastResult = gDirectInput->CreateDevice(guid, &device, nullptr);
    if (FAILED(gLastResult) || !device)
    {
        device = nullptr;
        WriteLogLine(FormatTempString("Could not create %s device", name));
        return false;
    }
    WriteLogLine(FormatTempString("Set %s format", name));
    // Format, cooperative level and buffer size are set before Acquire, because DirectInput
    // refuses to change them on an acquired device.
    gLastResult = device->SetDataFormat(&format);
    WriteLogLine(FormatTempString("Set %s level", name));
    gLastResult = device->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    if (bufferSize > 0)
    {
        DIPROPDWORD size = {{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, bufferSize};
        gLastResult = device->SetProperty(DIPROP_BUFFERSIZE, &size.diph);
    }
    WriteLogLine(FormatTempString("Acquire %s", name));
    gLastResult = device->Acquire();
    // With foreground access this fails while the window lacks the focus, so the caller notes it
    // and a later poll tries again.
    return FAILED(gLastResult);
}

// Carried through the enumeration callback. Both arrays grow by one entry per device, so an index
// means the same device in mDevices and mInstances.
struct EnumContext
{
    NDirectInputHandler* handler;
    NArray<NInputDeviceInfo> list;
    NArray<DIDEVICEINSTANCEA> instances;
};
} // namespace

// ---- Installation ----

void NDirectInputHandler::Install(int (*showCursor)(BOOL show))
{
    gShowCursor = showCursor;
    NInputHandler::SetFactory(&Make);
}

// Has to run before the devices open: the window is what their cooperative levels are bound to.
void NDirectInputHandler::SetGameWindow(HWND window, HINSTANCE instance)
{
    gWindow = window;
    gInstance = instance;
}

// The cast is unchecked and holds only when the instance came from Make.
NDirectInputHandler* NDirectInputHandler::GetDirectInstance()
{
    return static_cast<NDirectInputHandler*>(NInputHandler::GetInstance());
}

NInputHandler* NDirectInputHandler::Make()
{
    return new NDirectInputHandler();
}

NDirectInputHandler::NDirectInputHandler()
{
    // Nothing is selected: the joystick reads centred.
    for (NDInputSnapshot* block : {&mCurrentBlock, &mPreviousBlock, &mRestBlock})
    {
        // DirectInput reads a hat value of 0 as pushed north, so a zeroed block would not be at
        // rest.
        for (DWORD& pov : block->mJoystick.rgdwPOV)
            pov = 0xFFFF;
    }
}

NDirectInputHandler::~NDirectInputHandler() = default;

int32_t NDirectInputHandler::PadButtonOf(int32_t button) const
{
    // SDL's game-controller order: A, B, X, Y, back, guide, start, sticks,
    // shoulders, pad up, down, left, right. XInput has no guide button.
    static constexpr WORD kMasks[15] = {
        XINPUT_GAMEPAD_A,          XINPUT_GAMEPAD_B,           XINPUT_GAMEPAD_X,
        XINPUT_GAMEPAD_Y,          XINPUT_GAMEPAD_BACK,        0,
        XINPUT_GAMEPAD_START,      XINPUT_GAMEPAD_LEFT_THUMB,  XINPUT_GAMEPAD_RIGHT_THUMB,
        XINPUT_GAMEPAD_LEFT_SHOULDER, XINPUT_GAMEPAD_RIGHT_SHOULDER, XINPUT_GAMEPAD_DPAD_UP,
        XINPUT_GAMEPAD_DPAD_DOWN,  XINPUT_GAMEPAD_DPAD_LEFT,   XINPUT_GAMEPAD_DPAD_RIGHT};
    // Button 11 gives the pad-up mask; 5 and codes outside the table give 0, which matches no
    // button bit.
    return button >= 0 && button < 15 ? kMasks[button] : 0;
}

uint8_t NDirectInputHandler::LayoutCharacter(int32_t code) const
{
    return code >= 0 && code < 256 ? uint8_t(LayoutCharacterOfDIK(BYTE(code))) : 0;
}

void NDirectInputHandler::GetTypingModifiers(bool& shift, bool& capsLock) const
{
    shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    capsLock = (GetKeyState(VK_CAPITAL) & 0x0001) != 0;
}

// ---- Devices ----

bool NDirectInputHandler::InitInputDevices()
{
    // Comes before the enumeration, since NextXInputPad gives out only pads marked connected here.
    DetectXInputPads();
    InitInputDevices(gWindow, gInstance);
    XInputEnable(TRUE);
    return true;
}

bool NDirectInputHandler::InitInputDevices(HWND window, HINSTANCE instance)
{
    WriteLogLine("NInputHandler::InitInputDevices");
    gRawCount = 0;
    mReacquire = false;
    mSelected = -1;
    // Opening again (the controller menus) replaces the devices of before.
    ReleaseDevice(gJoystick);
    ReleaseDevice(gMouse);
    ReleaseDevice(gKeyboard);
    if (gDirectInput)
        gDirectInput->Release();
    gDirectInput = nullptr;

    WriteLogLine("Create DInput8");
    void* created = nullptr;
    gLastResult = DirectInput8Create(instance, DIRECTINPUT_VERSION, IID_IDirectInput8A, &created, nullptr);
    gDirectInput = static_cast<IDirectInput8A*>(created);
    if (gDirectInput)
    {
        // The call stands on the left of the "or", so it runs even when mReacquire is already set;
        // the other way round a failed mouse acquisition would keep the keyboard from opening.
        mReacquire = OpenSystemDevice(gMouse, GUID_SysMouse, c_dfDIMouse2, window, "mouse") || mReacquire;
        // The keyboard's buffer keeps the order of keys typed faster than the frames.
        mReacquire =
            OpenSystemDevice(gKeyboard, GUID_SysKeyboard, c_dfDIKeyboard, window, "keyboard", kKeyBufferSize) ||
            mReacquire;
    }
    else
    {
        WriteLogLine("Could not create mouse device");
        WriteLogLine("Could not create keyboard device");
    }
    WriteLogLine("Enumerate joysticks");
    EnumJoysticks();
    return true;
}

// Rebuilds both lists from nothing. The raw-input list is held only around EnumDevices, as the
// callback compares each device with it. Without DirectInput the lists come out empty.
NArray<NInputDeviceInfo> NDirectInputHandler::EnumJoysticks()
{
    WriteLogLine("NInputHandler::EnumJoysticks");
    mNextPad = 0;
    EnumContext context{this, {}, {}};
    WriteLogLine("Set up XInput device list");
    SetupXInputDeviceList();
    WriteLogLine("Enumerate joysticks");
    if (gDirectInput)
        gLastResult = gDirectInput->EnumDevices(DI8DEVCLASS_GAMECTRL, &EnumJoysticksCallback, &context,
                                                DIEDFL_ATTACHEDONLY);
    WriteLogLine("Clean up XInput device list");
    CleanupXInputDeviceList();
    mDevices = context.list;
    mInstances = context.instances;
    return mDevices;
}

BOOL NDirectInputHandler::EnumJoysticksCallback(const DIDEVICEINSTANCEA* instance, void* list)
{
    EnumContext& context = *static_cast<EnumContext*>(list);
    WriteLogLine("Enumerate joysticks CALLBACK");
    NInputDeviceInfo info;
    info.mGlyphSetId = gNullNameId;
    WriteLogLine("    Is XInput?");
    context.handler->IsXInputDevice(instance->guidProduct, info);
    WriteLogLine("    Memcpy");
    info.mName = NHashedString::FromText(instance->tszProductName);
    WriteLogLine("    Add to list");
    context.list.Add(info);
    context.instances.Add(*instance);
    return DIENUM_CONTINUE;
}

void NDirectInputHandler::SetupXInputDeviceList()
{
    // The first call, without an array, only asks for the count. If the second fails, gRawCount
    // becomes 0 and devices go unidentified.
    UINT count = 0;
    if (GetRawInputDeviceList(nullptr, &count, sizeof(RAWINPUTDEVICELIST)) != 0 || count == 0)
        return;
    gRawDevices.reset(new RAWINPUTDEVICELIST[count]);
    const UINT listed = GetRawInputDeviceList(gRawDevices.get(), &count, sizeof(RAWINPUTDEVICELIST));
    gRawCount = listed == UINT(-1) ? 0 : listed;
}

// Product GUIDs of HID devices carry the ids in Data1, vendor in the low word and product in the
// high one: vendor 0x045E with product 0x028E reads 0x028E045E. True means that a raw HID device
// has these ids, no more.
bool NDirectInputHandler::IsXInputDevice(const GUID& product, NInputDeviceInfo& info)
{
    WriteLogLine("NInputHandler::IsXInputDevice");
    for (UINT i = 0; i < gRawCount; ++i)
    {
        if (gRawDevices[i].dwType != RIM_TYPEHID)
            continue;
        RID_DEVICE_INFO device = {};
        device.cbSize = sizeof(device);
        UINT size = sizeof(device);
        if (GetRawInputDeviceInfoA(gRawDevices[i].hDevice, RIDI_DEVICEINFO, &device, &size) == UINT(-1))
            continue;
        if ((device.hid.dwProductId << 16 | (device.hid.dwVendorId & 0xFFFF)) != product.Data1)
            continue;
        IdentifyController(uint16_t(product.Data1 & 0xFFFF), uint16_t(product.Data1 >> 16), info);
        return true;
    }
    return false;
}

void NDirectInputHandler::CleanupXInputDeviceList()
{
    gRawDevices.reset();
    gRawCount = 0;
}

// A slot goes only to the vendor and product ids listed here; others get -1, the mark of a device
// read through DirectInput.
int32_t NDirectInputHandler::AssignControllerSlot(uint16_t vendor, uint16_t product)
{
    if (vendor != kMicrosoft)
        return -1;
    for (uint16_t xbox360 : {0x028E, 0x028F, 0x0291, 0x02A1, 0x0719})
    {
        if (product == xbox360)
            return NextXInputPad();
    }
    return -1;
}

// Hands out each connected pad once per enumeration, in ascending order: with pads 0 and 2
// connected, successive calls give 0, 2 and then -1.
int32_t NDirectInputHandler::NextXInputPad()
{
    while (mNextPad < 4)
    {
        const int32_t candidate = mNextPad++;
        if (mPadConnected[candidate])
            return candidate;
    }
    return -1;
}

// Switches to one entry of the last enumeration; an index outside it selects nothing. The former
// DirectInput device is released in every case.
void NDirectInputHandler::SelectJoystick(int32_t index)
{
    ReleaseDevice(gJoystick);
    if (index < 0 || uint32_t(index) >= mDevices.GetCount())
    {
        mSelected = -1;
        mControllerSlot = -1;
        return;
    }
    mSelected = index;
    const NInputDeviceInfo& info = mDevices[uint32_t(index)];
    // A pad with a slot is read through XInput, so no DirectInput device is opened and gJoystick
    // stays null.
    if (info.mControllerSlot >= 0)
    {
        mControllerSlot = info.mControllerSlot;
        return;
    }
    if (gDirectInput)
    {
        gLastResult = gDirectInput->CreateDevice(mInstances[uint32_t(index)].guidInstance, &gJoystick, nullptr);
        if (SUCCEEDED(gLastResult) && gJoystick)
        {
            gJoystick->SetDataFormat(&c_dfDIJoystick2);
            gJoystick->SetCooperativeLevel(gWindow, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
            gJoystick->EnumObjects(&EnumObjectsCallback, gJoystick, DIDFT_ALL);
            gLastResult = gJoystick->Acquire();
            if (FAILED(gLastResult))
                mReacquire = true;
        }
        else
        {
            gJoystick = nullptr;
        }
    }
    mControllerSlot = -1;
    // The next PollFrame records where the new stick's axes rest.
    mResync = 1;
}

// Gives each axis the range -32768 to 32767, which the thresholds in ResyncPrevious and the
// trigger rest in FixDualShock4 rely on. Other objects are passed over, and the first failure ends
// the enumeration.
BOOL NDirectInputHandler::EnumObjectsCallback(const DIDEVICEOBJECTINSTANCEA* object, void* context)
{
    WriteLogLine("NInputHandler::EnumObjectsCallback");
    if (!(object->dwType & (DIDFT_RELAXIS | DIDFT_ABSAXIS)))
        return DIENUM_CONTINUE;
    IDirectInputDevice8A* device = static_cast<IDirectInputDevice8A*>(context);
    DIPROPRANGE range = {};
    range.diph.dwSize = sizeof(DIPROPRANGE);
    range.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    range.diph.dwHow = DIPH_BYID;
    range.diph.dwObj = object->dwType;
    device->GetProperty(DIPROP_RANGE, &range.diph);
    range.lMin = -32768;
    range.lMax = 32767;
    gLastResult = device->SetProperty(DIPROP_RANGE, &range.diph);
    return FAILED(gLastResult) ? DIENUM_STOP : DIENUM_CONTINUE;
}

// Looks up the controller configured first in the system and selects the listed device with the
// same instance GUID. With no match the selection stays as it was.
void NDirectInputHandler::SelectPreferredController()
{
    WriteLogLine("Select preferred controller");
    if (!gDirectInput)
        return;
    void* interface = nullptr;
    gLastResult = gDirectInput->QueryInterface(IID_IDirectInputJoyConfig8, &interface);
    if (FAILED(gLastResult) || !interface)
        return;
    IDirectInputJoyConfig8* config = static_cast<IDirectInputJoyConfig8*>(interface);
    DIJOYCONFIG preferred = {};
    preferred.dwSize = sizeof(DIJOYCONFIG);
    gLastResult = config->GetConfig(0, &preferred, DIJC_GUIDINSTANCE);
    config->Release();
    WriteLogLine("Iterate over known controllers");
    for (uint32_t i = 0; SUCCEEDED(gLastResult) && i < mInstances.GetCount(); ++i)
    {
        if (IsSameDeviceGuid(mInstances[i].guidInstance, preferred.guidInstance))
        {
            WriteLogLine("Found a match");
            SelectJoystick(int32_t(i));
            return;
        }
    }
}

bool NDirectInputHandler::IsJoystickOpen() const
{
    return gJoystick != nullptr;
}

const DIDEVICEINSTANCEA* NDirectInputHandler::GetDeviceInstance(int32_t index) const
{
    return index >= 0 && uint32_t(index) < mInstances.GetCount() ? &mInstances[uint32_t(index)] : nullptr;
}

// ---- The frame ----

void NDirectInputHandler::Poll(float delta)
{
    Poll(delta, NControlMgr::GetInstance()->GetActiveInputKind());
}

// FixDualShock4 has to follow PollFrame, which may have just rewritten the rest block that it
// corrects.
void NDirectInputHandler::Frame(float delta)
{
    Poll(delta);
    PollFrame();
    FixDualShock4();
    if ((mCurrentBlock.mKeys[DIK_RWIN] & 0x80) && !(mPreviousBlock.mKeys[DIK_RWIN] & 0x80))
    {
        WriteLogLine("************************** Windows key **************************");
        UnacquireAll();
    }
}

// Answers whether out holds a fresh reading. DI_NOEFFECT counts as success, being what devices
// that need no polling return. A null device reads at rest without asking for reacquisition.
bool NDirectInputHandler::ReadDevice(IDirectInputDevice8A* device, DWORD size, void* out)
{
    if (device)
    {
        const HRESULT polled = device->Poll();
        if ((polled == DI_OK || polled == DI_NOEFFECT) && SUCCEEDED(device->GetDeviceState(size, out)))
            return true;
        mReacquire = true;
    }
    // A device that stopped answering reads at rest, not as it last was.
    memset(out, 0, size);
    return false;
}

void NDirectInputHandler::Poll(float delta, int32_t activeInputKind)
{
    StoreDelta(delta, delta > 0.0f ? 1.0f / delta : 0.0f);
    // Kept before anything is read, so that IsKeyPressed can compare this frame with the last.
    mPreviousBlock = mCurrentBlock;

    ReadDevice(gMouse, sizeof(DIMOUSESTATE2), &mCurrentBlock.mMouse);
    ReadDevice(gKeyboard, sizeof(mCurrentBlock.mKeys), mCurrentBlock.mKeys);
    ReadKeyPresses();
    MaskWithheldKeys(mCurrentBlock.mKeys);
    if (!ReadDevice(mControllerSlot < 0 ? gJoystick : nullptr, sizeof(DIJOYSTATE2), &mCurrentBlock.mJoystick))
    {
        for (DWORD& pov : mCurrentBlock.mJoystick.rgdwPOV)
            pov = 0xFFFF;
    }

    if (mControllerSlot >= 0 && mControllerSlot < 4 && mPadConnected[mControllerSlot])
    {
        if (XInputGetState(DWORD(mControllerSlot), &mCurrentBlock.mPad) != ERROR_SUCCESS)
        {
            // A pad that stops answering is left alone until DetectXInputPads finds it again.
            mPadConnected[mControllerSlot] = false;
            mCurrentBlock.mPad = XINPUT_STATE{};
        }
        else if (!IsPaused())
        {
            // The clock stands still during a pause, so envelopes resume where they were.
            mRumbleClock += delta;
            if (activeInputKind == NControlBinding::kGameController)
                UpdateRumble();
        }
    }

    mCurrentBlock.mCountdown = mCurrentBlock.mCountdown - delta > 0.0f ? mCurrentBlock.mCountdown - delta : 0.0f;

    // Runs after the reads: a lost device reads at rest this frame and answers again from the next
    // at the earliest. A failed Acquire needs no note, since the next read fails and sets the flag
    // again.
    if (mReacquire)
    {
        if (gMouse)
            gMouse->Acquire();
        if (gKeyboard)
            gKeyboard->Acquire();
        if (gJoystick && SUCCEEDED(gJoystick->Acquire()))
            mResync = 1;
        mReacquire = false;
    }
    if (mFocusGained)
    {
        mFocusGained = 0;
        XInputEnable(TRUE);
        DetectXInputPads();
    }
}

// Turns the keyboard's buffered changes into presses in typing order, each with its modifiers.
// mKeyPressesReported separates a poll without key changes from one where the buffer could not be
// read.
void NDirectInputHandler::ReadKeyPresses()
{
    mKeyPresses.SetCount(0);
    DIDEVICEOBJECTDATA changes[kKeyBufferSize];
    DWORD count = kKeyBufferSize;
    mKeyPressesReported =
        gKeyboard && SUCCEEDED(gKeyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), changes, &count, 0));
    if (!mKeyPressesReported)
        return;
    // The buffer holds every change since the previous poll: the modifiers of
    // each change are those held now with the later changes taken back.
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
    bool capsLock = (GetKeyState(VK_CAPITAL) & 0x0001) != 0;
    NKeyPress presses[kKeyBufferSize];
    DWORD found = 0;
    // Walks from newest to oldest. For Shift down, A down, Shift up with Shift now up: the last
    // change is undone and sets shift, A is recorded with shift, then Shift's own press is
    // recorded and clears it.
    for (DWORD i = count; i-- > 0;)
    {
        const BYTE code = BYTE(changes[i].dwOfs);
        const bool down = (changes[i].dwData & 0x80) != 0;
        if (down)
            presses[found++] = NKeyPress{code, shift, capsLock, ctrl || alt, alt};
        if (code == DIK_LSHIFT || code == DIK_RSHIFT)
            shift = !down;
        else if (code == DIK_LCONTROL || code == DIK_RCONTROL)
            ctrl = !down;
        else if (code == DIK_LMENU || code == DIK_RMENU)
            alt = !down;
        else if (code == DIK_CAPITAL && down)
            capsLock = !capsLock;
    }
    // Collected backwards, so reading them from the end restores the typing order.
    while (found > 0)
        mKeyPresses.Add(presses[--found]);
}

void NDirectInputHandler::PollFrame()
{
    ResyncPrevious();
    // Each count replaces one frame's whole mouse state, buttons included, with the rest block's;
    // this comes before the curve so that the replaced motion is the one curved.
    if (mMouseOverride > 0)
    {
        --mMouseOverride;
        mCurrentBlock.mMouse = mRestBlock.mMouse;
    }
    CurveMouseMotion(mCurrentBlock.mMouse.lX, mCurrentBlock.mMouse.lY, mCurrentBlock.mMouseX, mCurrentBlock.mMouseY);
}

// Takes the current snapshot as the rest position. Each axis snaps to an end or the centre: 20000
// becomes 32767, -20000 becomes -32768 and 300 becomes 0, so a trigger that rests at one end is
// not taken for a centred stick.
void NDirectInputHandler::ResyncPrevious()
{
    if (!mResync)
        return;
    mResync = 0;
    mRestBlock = mCurrentBlock;
    DIJOYSTATE2& rest = mRestBlock.mJoystick;
    for (LONG* axis : {&rest.lX, &rest.lY, &rest.lZ, &rest.lRx, &rest.lRy, &rest.lRz, &rest.lVX, &rest.lVY, &rest.lVZ,
                       &rest.lVRx, &rest.lVRy, &rest.lVRz, &rest.lAX, &rest.lAY, &rest.lAZ, &rest.lARx, &rest.lARy,
                       &rest.lARz, &rest.lFX, &rest.lFY, &rest.lFZ, &rest.lFRx, &rest.lFRy, &rest.lFRz})
        *axis = *axis > 16384 ? 32767 : (*axis < -16384 ? -32768 : 0);
}

void NDirectInputHandler::FixDualShock4()
{
    const NInputDeviceInfo* info = GetSelectedDevice();
    if (!info || info->mVendor != kSony || info->mProduct != kDualShock4)
        return;
    // Its analog triggers also report as buttons 6 and 7; they count only as
    // axes, resting at their minimum.
    mCurrentBlock.mJoystick.rgbButtons[6] = 0;
    mCurrentBlock.mJoystick.rgbButtons[7] = 0;
    mRestBlock.mJoystick.lRx = -32768;
    mRestBlock.mJoystick.lRy = -32768;
}

void NDirectInputHandler::DetectXInputPads()
{
    for (DWORD user = 0; user < 4; ++user)
    {
        XINPUT_STATE state = {};
        mPadConnected[user] = XInputGetState(user, &state) == ERROR_SUCCESS;
    }
}

void NDirectInputHandler::UnacquireAll()
{
    for (IDirectInputDevice8A* device : {gMouse, gKeyboard, gJoystick})
    {
        if (device)
            device->Unacquire();
    }
}

void NDirectInputHandler::ReacquireForWindow(HWND window, bool hideCursor)
{
    for (IDirectInputDevice8A* device : {gMouse, gKeyboard})
    {
        if (!device)
            continue;
        device->Unacquire();
        device->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
        device->Acquire();
    }
    if (!gShowCursor)
        return;
    // The bound only guards against a counter that does not move.
    for (int step = 0; step < kCursorSteps; ++step)
    {
        // ShowCursor answers the new counter, and the cursor shows while it is 0 or more. Hiding
        // from 2 takes three calls, answering 1, 0 and -1.
        const int count = gShowCursor(hideCursor ? FALSE : TRUE);
        if (hideCursor ? count < 0 : count >= 0)
            break;
    }
}

// Sums each motor's strength at time t over the envelopes and drops those finished on both sides.
// The sums can pass 1; UpdateRumble clamps them.
void NDirectInputHandler::MixRumble(NArray<NRumbleEnvelope>& envelopes, float t, float& left, float& right)
{
    // Rises linearly to the peak, holds, then falls to 0. With peak 0.8, sustain end 2 and release
    // end 4, t = 3 gives half the peak, 0.4. An empty phase fails its range test, so nothing
    // divides by zero.
    const auto motor = [t](float start, float peak, float attackEnd, float sustainEnd, float releaseEnd) {
        if (t >= start && t < attackEnd)
            return (t - start) / (attackEnd - start) * peak;
        if (t >= attackEnd && t < sustainEnd)
            return peak;
        if (t >= sustainEnd && t < releaseEnd)
            return (1.0f - (t - sustainEnd) / (releaseEnd - sustainEnd)) * peak;
        return 0.0f;
    };
    left = 0.0f;
    right = 0.0f;
    for (uint32_t i = 0; i < envelopes.GetCount();)
    {
        const NRumbleEnvelope& e = envelopes[i];
        left += motor(e.mStart, e.mLeftPeak, e.mLeftAttackEnd, e.mLeftSustainEnd, e.mLeftReleaseEnd);
        right += motor(e.mStart, e.mRightPeak, e.mRightAttackEnd, e.mRightSustainEnd, e.mRightReleaseEnd);
        if (e.mLeftReleaseEnd < t && e.mRightReleaseEnd < t)
            envelopes.RemoveAt(i);
        else
            ++i;
    }
}

void NDirectInputHandler::UpdateRumble()
{
    if (mControllerSlot < 0 || !mPadConnected[0])
        return;
    float left = 0.0f;
    float right = 0.0f;
    MixRumble(mRumble, mRumbleClock, left, right);
    // Clamps to 0..1 before scaling to the motor's 16 bits: 0.5 gives 32767, and 1.7 gives 65535.
    const auto speed = [](float value) { return WORD((value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value)) * 65535.0f); };
    XINPUT_VIBRATION vibration = {speed(left), speed(right)};
    XInputSetState(0, &vibration);
}

// ---- Keys ----

bool NDirectInputHandler::IsKeyDown(int32_t code) const
{
    return code >= 0 && code < 256 && mCurrentBlock.mKeys[code] != 0;
}

bool NDirectInputHandler::IsKeyPressed(int32_t code) const
{
    // IsKeyDown comes first, as its range check also guards this index.
    return IsKeyDown(code) && mPreviousBlock.mKeys[code] == 0;
}

void NDirectInputHandler::DropKeys()
{
    mKeyPresses.SetCount(0);
    // The frame's keys read up from now on: a key tapped again before the
    // next poll is a press, not the key still held.
    memset(mCurrentBlock.mKeys, 0, sizeof(mCurrentBlock.mKeys));
    if (!gKeyboard)
        return;
    // Without the focus it stays unacquired; the next poll takes it again.
    gKeyboard->Unacquire();
    BYTE down[256] = {};
    // Keys still held are withheld, and Poll masks its readings accordingly; if the keyboard
    // cannot be taken, none are.
    if (SUCCEEDED(gKeyboard->Acquire()) && SUCCEEDED(gKeyboard->GetDeviceState(sizeof(down), down)))
        WithholdKeys(down);
}
