#pragma once
// The input handler of the Marrowby program: keyboard, mouse and joysticks
// through DirectInput 8, Xbox 360 family pads through XInput 1.3 (our layers
// over SDL2 in d3d9/layer/dinput). Each frame it polls the devices into a
// 580-byte snapshot block; bindings read the current, previous and rest
// blocks (NDirectInputHandler_Bindings.cpp). Key codes are DirectInput key
// codes; game-controller buttons are XInput button masks.
//
// A joystick record whose device the raw-input list identifies as an Xbox
// 360 family pad gets the next connected XInput user and is read through
// XInput; every other joystick is opened as a DirectInput device. The device
// list is the base handler's (NInputDeviceInfo: the controller slot is the
// XInput user index), with each record's DirectInput description beside it.
//
// The program installs it (Install) before start-up and tells it the game
// window once the window exists (SetGameWindow); the window layer reports
// focus changes through WinFocus.h, asks for XInput to come back after a
// focus gain (SetFocusGained) and re-acquires keyboard and mouse when the
// cursor is shown or hidden (ReacquireForWindow). The DirectInput objects
// live until the process ends. Main thread only.

#include "d3d9/layer/dinput/DInput8.h"
#include "d3d9/layer/dinput/XInput.h"
#include "input/NInputHandler.h"

#include <cstdint>

// One frame of every device.
struct NDInputSnapshot
{
    BYTE mKeys[256];        // by DirectInput key code, 0x80 while down
    BYTE mUnused[4];
    float mCountdown;       // the engine's countdown, run down by the frame delta
    DIMOUSESTATE2 mMouse;
    DIJOYSTATE2 mJoystick;  // axes within -32768..32767
    XINPUT_STATE mPad;
    float mMouseX;          // mouse motion after the mouse curve
    float mMouseY;
};
static_assert(sizeof(NDInputSnapshot) == 580);

// One vibration: start time, then per motor (left, right) the peak and the
// ends of attack, sustain and release, on the rumble clock.
struct NRumbleEnvelope
{
    float mStart = 0.0f;
    float mLeftPeak = 0.0f;
    float mLeftAttackEnd = 0.0f;
    float mLeftSustainEnd = 0.0f;
    float mLeftReleaseEnd = 0.0f;
    float mRightPeak = 0.0f;
    float mRightAttackEnd = 0.0f;
    float mRightSustainEnd = 0.0f;
    float mRightReleaseEnd = 0.0f;
};
static_assert(sizeof(NRumbleEnvelope) == 36);

class NDirectInputHandler : public NInputHandler
{
public:
    // Makes this the handler NInputHandler::GetInstance creates, and the one
    // that the cursor hook shows and hides the system cursor through (null:
    // the cursor stays as it is).
    static void Install(int (*showCursor)(BOOL show));
    static void SetGameWindow(HWND window, HINSTANCE instance);
    static NDirectInputHandler* GetDirectInstance();

    ~NDirectInputHandler() override;

    // ---- The build ----
    const char* GetBuildTag() const override { return "velk"; }
    const char* GetBindingsFileName() const override { return "ControlBindings_VELK.bnd"; }
    const char* GetTranslationsName() const override { return "DeviceTranslations_VELK"; }
    int32_t KeyCodeOf(int32_t scancode) const override { return DIKFromScancode(scancode); }
    int32_t PadButtonOf(int32_t button) const override;
    // The window system sends no typed text: the console types from the keys,
    // with Shift and Caps Lock from GetKeyState.
    bool TypesFromKeys() const override { return true; }
    void GetTypingModifiers(bool& shift, bool& capsLock) const override;

    // ---- Devices ----
    // Start-up's device step: the pads' connection state, DirectInput and its
    // devices for the game window, then XInput switched on.
    bool InitInputDevices() override;
    bool InitInputDevices(HWND window, HINSTANCE instance);
    NArray<NInputDeviceInfo> EnumJoysticks();
    static BOOL EnumJoysticksCallback(const DIDEVICEINSTANCEA* instance, void* list);
    void SetupXInputDeviceList();
    bool IsXInputDevice(const GUID& product, NInputDeviceInfo& info);
    void CleanupXInputDeviceList();
    void AddJoystickRecord(const NInputDeviceInfo& info, const DIDEVICEINSTANCEA& instance);
    void SelectJoystick(int32_t index) override;
    // The control panel's preferred joystick, when it is in the list.
    void SelectPreferredController() override;
    static BOOL EnumObjectsCallback(const DIDEVICEOBJECTINSTANCEA* object, void* context);
    bool IsJoystickOpen() const override;
    const DIDEVICEINSTANCEA* GetDeviceInstance(int32_t index) const;

    // ---- The frame ----
    // Poll, PollFrame, the DualShock 4 fix-up, and the right Windows key's
    // release of the devices.
    void Frame(float delta) override;
    // The devices only, with the control registry's active input kind.
    void Poll(float delta) override;
    void Poll(float delta, int32_t activeInputKind);
    void PollFrame();
    void ResyncPrevious();
    void FixDualShock4();
    void UnacquireAll();
    void ReacquireForWindow(HWND window, bool hideCursor);
    void DetectXInputPads();
    int32_t NextXInputPad();
    void UpdateRumble();
    // Each motor's summed envelopes at time t; envelopes whose two releases
    // both ended before t are removed.
    static void MixRumble(NArray<NRumbleEnvelope>& envelopes, float t, float& left, float& right);

    bool IsPadConnected(int32_t user) const { return user >= 0 && user < 4 && mPadConnected[user]; }
    void SetPadConnected(int32_t user, bool connected) { mPadConnected[user & 3] = connected; }
    NArray<NRumbleEnvelope>& GetRumbleEnvelopes() { return mRumble; }
    float GetRumbleClock() const { return mRumbleClock; }
    bool NeedsReacquire() const { return mReacquire; }

    NDInputSnapshot& GetCurrentBlock() { return mCurrentBlock; }
    NDInputSnapshot& GetPreviousBlock() { return mPreviousBlock; }
    NDInputSnapshot& GetRestBlock() { return mRestBlock; }

    // ---- Keys ----
    bool IsKeyDown(int32_t code) const override;
    bool IsKeyPressed(int32_t code) const override;
    // The keyboard is acquired anew, which drops what it kept for the next
    // reads, and read at once for the keys to withhold.
    void DropKeys() override;

    // ---- Bindings ----
    float GetBindingValue(const NDInputSnapshot& block, const NDInputSnapshot& rest, const NControlBinding& binding,
                          bool& mouseMoved, bool& active) const;
    float EvaluateBinding(const NControlBinding& binding, bool previous, bool& anyActive, bool& mouse) const override;
    bool CaptureNewInput(NControlBinding& out) const override;
    void NameBinding(const NControlBinding& binding, NHashedString& section, NHashedString& key) const override;

protected:
    NDirectInputHandler();
    int32_t AssignControllerSlot(uint16_t vendor, uint16_t product) override;
    uint8_t LayoutCharacter(int32_t code) const override;

private:
    static NInputHandler* Make();
    // Polls device and reads its state into out; zeros and false when there
    // is no device or it does not answer.
    bool ReadDevice(IDirectInputDevice8A* device, DWORD size, void* out);
    // The keys that went down since the previous poll, from the keyboard's
    // buffered changes.
    void ReadKeyPresses();

    int32_t mNextPad = 0;
    bool mReacquire = false;
    NArray<DIDEVICEINSTANCEA> mInstances; // beside mDevices
    NDInputSnapshot mCurrentBlock = {};
    NDInputSnapshot mPreviousBlock = {};
    NDInputSnapshot mRestBlock = {};
    bool mPadConnected[4] = {};
    NArray<NRumbleEnvelope> mRumble;
    float mRumbleClock = 0.0f;
};
