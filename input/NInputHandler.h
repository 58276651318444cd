#pragma once
// The input handler: once per frame it turns the input devices into a plain
// snapshot (NInputSnapshot) of keyboard, mouse, joystick and game controller.
// Everything above it (controls and bindings, binding capture, the console's
// keys, the glyph sets of prompts) reads only its snapshots and its joystick
// device list, never the devices.
//
// A joystick recognised as an Xbox-type pad gets a controller slot (0-3) and
// is opened as a game controller, so its sticks, triggers and buttons arrive in
// the fixed game-controller numbering; every other device is opened as a plain
// joystick with its raw axes, buttons, hats and balls. One device is open at a
// time. The devices are reached through NInputDevices, installed once by the
// program (SetDevices); without one every device reads as absent.
//
// The other program reads DirectInput and XInput instead: its handler is a
// subclass (d3d9/backend/input/) that the program makes the one GetInstance
// creates (SetFactory). It keeps its own device snapshots and answers the
// virtual operations below from them; everything above the handler calls
// only those, so both programs' controls, capture and engine keys work the
// same. Key codes are the build's own (SDL scancodes here); KeyCodeOf turns
// an SDL scancode into one.
//
// Ownership: a singleton made on first use and deleted by the input
// de-initialisation and the engine teardown (DestroyInstance); it is made
// anew on its next use. The device-name callbacks are a process-wide list
// that lives until exit. Main thread only.

#include "app/NKeyRepeatState.h"
#include "core/NArray.h"
#include "core/NHashedString.h"
#include "core/NString.h"
#include "input/NControlBinding.h"
#include "input/NInputSnapshot.h"

#include <cstdint>

class NInputDevices;

// One joystick of the device list.
struct NInputDeviceInfo
{
    // The display text: the kind's localized name when the record has a kind
    // and a device-name callback is registered, else the name SDL reported.
    NString GetDisplayName() const;

    NHashedString mName;                                     // as reported; "NULL" when none
    int32_t mControllerSlot = -1;                            // 0-3 for Xbox-type pads
    NHashedString mGlyphSetId = FixedName<"gen">();          // "gen", "xbox" or "ps"
    NHashedString mKindId;                                   // "Xbox360", ... or "NULL"
    NHashedString mDeviceId;                                 // "%04x%04x_%02x": vendor, product, slot
    uint16_t mVendor = 0;
    uint16_t mProduct = 0;
    // The device layer's index of the device: a device that fails to open gets
    // no record, so record positions and device indices can differ.
    int32_t mDeviceIndex = -1;
};

// Device-name callbacks: each is given the kind id and the text so far, and
// its answer replaces that text.
using NDeviceNameCallback = NString (*)(const NString& current, NHashedString kindId);
void LocalizeCallbackListAdd(NDeviceNameCallback callback);
void LocalizeCallbackListClear();
NString GetLocalizedDeviceName(NHashedString kindId);
// Frees the callback list (process exit).
void DestroyInputDeviceList();

class NInputHandler
{
public:
    static constexpr int kMaxControllerSlots = 4;

    static NInputHandler* GetInstance();
    static void DestroyInstance();
    // What GetInstance makes; null: this handler.
    using Factory = NInputHandler* (*)();
    static void SetFactory(Factory make);
    // The device layer every handler reads; null: no devices.
    static void SetDevices(NInputDevices* devices);
    static NInputDevices* GetDevices();

    virtual ~NInputHandler();

    // ---- The build ----
    // The bindings file's build tag (4 bytes) and name, and the device
    // translations' file name without extension.
    virtual const char* GetBuildTag() const { return "tosk"; }
    virtual const char* GetBindingsFileName() const { return "ControlBindings.bnd"; }
    virtual const char* GetTranslationsName() const { return "DeviceTranslations_TOSK"; }
    // This build's key code of an SDL scancode, and game-controller button of
    // an SDL game-controller button.
    virtual int32_t KeyCodeOf(int32_t scancode) const { return scancode; }
    virtual int32_t PadButtonOf(int32_t button) const { return button; }

    // ---- Devices ----
    // Relative mouse mode off, cursor shown, nothing selected, a fresh device
    // list. Devices already open stay open.
    virtual bool InitInputDevices();
    NArray<NInputDeviceInfo> EnumJoysticks(int32_t& slotCounter);
    // Slot, glyph set and kind from the vendor and product ids, then the
    // device id text.
    void IdentifyController(uint16_t vendor, uint16_t product, NInputDeviceInfo& info);
    // The next free controller slot, -1 once four are handed out.
    int32_t NextControllerSlot();
    virtual void SelectJoystick(int32_t index);
    // Start-up's choice when no configured device is attached: the first one.
    virtual void SelectPreferredController();
    // Selects the first record whose device id text equals name (any case);
    // sets notFound when none does. A null or empty name does nothing.
    void SelectJoystickByName(const char* name, bool& notFound);
    NString GetActiveDeviceName() const;
    NArray<NInputDeviceInfo> CopyDeviceList() const { return mDevices; }
    const NArray<NInputDeviceInfo>& GetDeviceList() const { return mDevices; }
    int32_t GetSelectedIndex() const { return mSelected; }
    // The selected record, or null.
    const NInputDeviceInfo* GetSelectedDevice() const;
    // A plain joystick is open (and no game controller is the active device).
    virtual bool IsJoystickOpen() const;
    int32_t GetControllerSlot() const { return mControllerSlot; }
    // "Xbox", "Gen" and "PS" become the selected pad's glyph set.
    void ResolveGlyphSetId(NHashedString& glyphSetId) const;

    // ---- The frame's snapshot ----
    // Poll, baseline resync, mouse override, mouse curve and pad fix-up.
    virtual void Frame(float delta);
    virtual void Poll(float delta);
    void ResyncBaseline();
    void ApplyMouseOverride();
    void ApplyMouseCurve(NInputSnapshot& snapshot) const;
    void FixDualShock4();
    // Engine buttons: 0 left, 1 right, 2 middle, 3 and up extra.
    static bool IsMouseButtonDown(const NInputSnapshot& snapshot, int32_t button);

    const NInputSnapshot& GetCurrent() const { return mCurrent; }
    const NInputSnapshot& GetPrevious() const { return mPrevious; }
    const NInputSnapshot& GetBaseline() const { return mBaseline; }
    NInputSnapshot& GetCurrent() { return mCurrent; }
    NInputSnapshot& GetPrevious() { return mPrevious; }
    NInputSnapshot& GetBaseline() { return mBaseline; }
    virtual bool IsKeyDown(int32_t code) const;
    // Down now and up in the previous snapshot.
    virtual bool IsKeyPressed(int32_t code) const;
    // The keyboard passes from the console back to the controls: what the
    // device layer still holds of presses and releases not yet read is
    // dropped, and each key down now reads up until a poll finds it up or
    // pressed anew, so that no key pressed for the console acts after it and
    // a key held across acts again only when pressed again.
    virtual void DropKeys();
    NKeyRepeatState& GetRepeatState() { return mRepeat; }

    void SetMouseSettings(float scale, float exponent, float pivot);
    void RaiseMouseOverride() { ++mMouseOverride; }
    int32_t GetMouseOverride() const { return mMouseOverride; }
    void SetPaused(bool paused) { mPaused = paused ? 1 : 0; }
    bool IsPaused() const { return mPaused != 0; }
    void SetFocusGained() { mFocusGained = 1; }
    bool HasFocusGained() const { return mFocusGained != 0; }
    float GetDelta() const { return mDelta; }
    float GetInverseDelta() const { return mInverseDelta; }

    // ---- Key text ----
    void BuildKeyTextTable();
    // Plain, with Shift, with Caps Lock, with both (one byte each, lowest
    // first); 0 where the key types nothing.
    uint32_t GetKeyText(int32_t code) const;
    const uint8_t* GetKeyTextEntry(int32_t code) const { return mKeyText[code & 0xFF]; }
    // Shift held and Caps Lock on, from the device layer (both false without one).
    virtual void GetTypingModifiers(bool& shift, bool& capsLock) const;
    // A build whose window system delivers no typed text types from the keys.
    virtual bool TypesFromKeys() const { return false; }
    // Typing from the keys, but for the editing keys (grave, Backspace,
    // Delete, Return, keypad Enter, the arrows, Home, End, Escape, Tab): each
    // key that went down since the previous poll types its key-text character,
    // in the order the keys went down and with the Shift and Caps Lock they
    // went down with, and becomes the key that repeats; a key held on repeats
    // through the shared key repeat. Where the device layer cannot tell the
    // presses, the snapshot's presses type in key-code order with the
    // modifiers of now. Keys that went down with Ctrl or Alt type nothing,
    // and nothing repeats while either is down. With lineEnds, a Return or
    // keypad Enter (without Ctrl or Alt) types a line end ('\r') where it
    // was pressed among the other keys. A key for which untyped (when given)
    // answers true types nothing either. Up to limit characters go to out;
    // answers the count.
    int32_t TypeFromKeys(char* out, int32_t limit, bool lineEnds, bool (*untyped)(int32_t code) = nullptr);
    // The keys that went down since the previous poll, as the device layer
    // reported them; whether it could tell.
    const NArray<NKeyPress>& GetKeyPresses() const { return mKeyPresses; }
    bool KeyPressesReported() const { return mKeyPressesReported; }
    // How many times the key went down with an Alt key held since the
    // previous poll: every tap counts at once, where the snapshots show the
    // taps one frame after another. Where the device layer cannot tell, 1
    // when the snapshot has it pressed with an Alt key down, else 0.
    int32_t CountPressesWithAlt(int32_t code) const;

    // ---- Bindings ----
    // The value of one binding over a snapshot; raises anyActive when the value
    // is nonzero and mouse when a mouse axis moved.
    float GetBindingValue(const NInputSnapshot& current, const NInputSnapshot& baseline, const NControlBinding& binding,
                          bool& anyActive, bool& mouse) const;
    // The same over this frame's (or with previous, the frame before's)
    // snapshot and the baseline.
    virtual float EvaluateBinding(const NControlBinding& binding, bool previous, bool& anyActive, bool& mouse) const;
    // The first input that became active since the previous poll.
    virtual bool CaptureNewInput(NControlBinding& out) const;
    // The language-neutral name of a binding: section and key of the "Input"
    // string table. The section stays "NULL" for malformed bindings.
    static void GetBindingName(const NControlBinding& binding, NHashedString& section, NHashedString& key);
    // GetBindingName with this build's key and game-controller names.
    virtual void NameBinding(const NControlBinding& binding, NHashedString& section, NHashedString& key) const;
    // The name of the reference-layout input a translated binding stands for.
    void GetBindingDisplay(const NControlBinding& binding, NHashedString& section, NHashedString& key) const;

protected:
    NInputHandler() = default;
    bool ControllerActive() const { return mControllerSlot >= 0; }
    // The slot IdentifyController gives an Xbox-type device.
    virtual int32_t AssignControllerSlot(uint16_t vendor, uint16_t product);
    // The character code types on the current layout without modifiers, 0
    // when it types none.
    virtual uint8_t LayoutCharacter(int32_t code) const;
    // The frame delta, its inverse, and the key repeat's countdown.
    void StoreDelta(float delta, float inverse);
    // Mouse motion through the mouse curve, per second.
    void CurveMouseMotion(int32_t x, int32_t y, float& outX, float& outY) const;
    // The keys down in keys are withheld (DropKeys).
    void WithholdKeys(const uint8_t (&keys)[256]);
    // A poll's keys with the withheld ones up; a key found up or pressed anew
    // (mKeyPresses) is withheld no more.
    void MaskWithheldKeys(uint8_t (&keys)[256]);

    int32_t mSlotCounter = 0;        // the next slot an Xbox-type pad receives
    uint8_t mResync = 0;             // the next frame copies the snapshot into the baseline
    int32_t mMouseOverride = 0;      // frames whose mouse comes from the baseline
    uint8_t mFocusGained = 0;        // lasts one poll
    int32_t mControllerSlot = -1;    // of the selected device when open as a game controller
    NArray<NInputDeviceInfo> mDevices;
    int32_t mSelected = -1;          // index into mDevices
    NInputSnapshot mCurrent;
    NInputSnapshot mPrevious;
    NInputSnapshot mBaseline;
    float mMouseScale = 1.0f;
    float mMouseExponent = 1.0f;
    float mMousePivot = 1.0f;
    float mDelta = 0.0f;             // seconds, stored by every poll
    float mInverseDelta = 0.0f;      // 0 when the delta is 0
    uint8_t mPaused = 0;
    uint8_t mKeyText[256][4] = {};
    NKeyRepeatState mRepeat;
    NArray<NKeyPress> mKeyPresses;   // since the previous poll, in order
    bool mKeyPressesReported = false; // the device layer told them
    bool mWithheld[256] = {};        // by key code: down at DropKeys, not up or pressed since
};
