/*
 * Builds, frame by frame, the keyboard, mouse and pad state that the rest of the program reads,
 * and keeps the list of attached pads with the one selected. InitInputDevices fills that list, and
 * SelectJoystick opens one record either as a plain joystick or as a game controller, a choice
 * that Poll follows through mControllerSlot. Frame then moves the last snapshot to mPrevious,
 * reads a new mCurrent and corrects it against mBaseline. Presses are found by comparing the two
 * snapshots or taken from the device layer's own reports, and TypeFromKeys turns them into text
 * through a table that BuildKeyTextTable must have filled first.
 */
#include "input/NInputHandler.h"

#include "core/AsciiCase.h"
#include "core/NLog.h"
#include "core/NSingletonSlot.h"
#include "core/NVector.h"
#include "input/NInputDevices.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
NSingletonSlot<NInputHandler> gHandler;
NInputHandler::Factory gFactory = nullptr;
// Static and shared by every handler, so it survives DestroyInstance. It is never deleted here:
// whoever installs the layer must keep it alive while handlers can poll.
NInputDevices* gDevices = nullptr;
NArray<NDeviceNameCallback> gDeviceNameCallbacks;

constexpr uint16_t kMicrosoft = 0x045e;
constexpr uint16_t kSony = 0x054c;

bool IsOneOf(uint16_t value, std::initializer_list<uint16_t> values)
{
    for (uint16_t v : values)
    {
        if (v == value)
            return true;
    }
    return false;
}

// The character Shift makes of a key on the reference layout; letters are
// upper-cased, other keys type what they type unshifted.
uint8_t ShiftedCharacter(uint8_t c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<uint8_t>(c - 'a' + 'A');
    static const char kPlain[] = "1234567890-=[]\\;',./`";
    static const char kShifted[] = "!@#$%^&*()_+{}|:\"<>?~";
    // Both strings run in parallel, so the position found in one indexes the other: ';' is at 15
    // in kPlain, and kShifted[15] is ':'. A character added to one needs its partner at the same
    // place in the other.
    const char* at = c != 0 ? strchr(kPlain, c) : nullptr;
    return at ? static_cast<uint8_t>(kShifted[at - kPlain]) : c;
}

uint8_t CapsCharacter(uint8_t c)
{
    return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}
} // namespace

// ---- Device records and their names ----

NString NInputDeviceInfo::GetDisplayName() const
{
    // Once a kind and a callback exist, the callbacks' answer is final: an empty answer is
    // returned as it is, without falling back to the reported name.
    if (mKindId != gNullNameId && gDeviceNameCallbacks.GetCount() > 0)
        return GetLocalizedDeviceName(mKindId);
    const char* text = mName != gNullNameId ? mName.GetText() : nullptr;
    return NString(text ? text : "");
}

void LocalizeCallbackListAdd(NDeviceNameCallback callback)
{
    if (callback)
        gDeviceNameCallbacks.Add(callback);
}

void LocalizeCallbackListClear()
{
    gDeviceNameCallbacks.SetCount(0);
}

NString GetLocalizedDeviceName(NHashedString kindId)
{
    // The text starts empty and passes through the callbacks in the order they were added, so the
    // last one has the final word and may keep or replace what came before.
    NString text;
    for (NDeviceNameCallback callback : gDeviceNameCallbacks)
        text = callback(text, kindId);
    return text;
}

void DestroyInputDeviceList()
{
    gDeviceNameCallbacks.Clear();
}

// ---- The handler ----

NInputHandler* NInputHandler::GetInstance()
{
    // The factory is consulted only when an instance has to be made. SetFactory therefore has to
    // run before the first GetInstance; later it takes effect only after DestroyInstance.
    return gHandler.GetOrCreate([] { return gFactory ? gFactory() : new NInputHandler(); });
}

void NInputHandler::SetFactory(Factory make)
{
    gFactory = make;
}

void NInputHandler::DestroyInstance()
{
    gHandler.Destroy();
}

void NInputHandler::SetDevices(NInputDevices* devices)
{
    gDevices = devices;
}

NInputDevices* NInputHandler::GetDevices()
{
    return gDevices;
}

NInputHandler::~NInputHandler() = default;

bool NInputHandler::InitInputDevices()
{
    WriteLogLine("NInputHandler::InitInputDevices");
    if (gDevices)
    {
        gDevices->SetRelativeMouseMode(false);
        gDevices->ShowCursor(true);
    }
    // The selection is an index into mDevices, so it is dropped before the list is replaced.
    // mControllerSlot is left as it was until the next SelectJoystick.
    mSelected = -1;
    WriteLogLine("Enumerate joysticks");
    mDevices = EnumJoysticks(mSlotCounter);
    return true;
}

NArray<NInputDeviceInfo> NInputHandler::EnumJoysticks(int32_t& slotCounter)
{
    WriteLogLine("NInputHandler::EnumJoysticks");
    // InitInputDevices passes mSlotCounter itself here, and NextControllerSlot draws from that
    // same member through IdentifyController. Resetting it makes a new enumeration hand out slots
    // from 0 again.
    slotCounter = 0;
    NArray<NInputDeviceInfo> list;
    const int32_t count = gDevices ? gDevices->CountJoysticks() : 0;
    for (int32_t index = 0; index < count; ++index)
    {
        NJoystickProbe probe;
        // A device that fails its probe is skipped but still uses up its index. If device 0 fails,
        // device 1 becomes record 0 with mDeviceIndex 1, so opening must go by mDeviceIndex and
        // not by list position.
        if (!gDevices->ProbeJoystick(index, probe))
            continue;
        NInputDeviceInfo info;
        info.mDeviceIndex = index;
        // Only a first guess at the glyphs: IdentifyController replaces it for vendors it knows. A
        // controller of another vendor keeps "xbox" glyphs yet gets no slot, and so is opened as a
        // plain joystick.
        if (probe.mIsGameController)
            info.mGlyphSetId = FixedName<"xbox">();
        info.mName = probe.mHasName ? NHashedString::FromText(probe.mName.GetText()) : gNullNameId;
        IdentifyController(probe.mVendor, probe.mProduct, info);
        list.Add(info);
    }
    return list;
}

void NInputHandler::IdentifyController(uint16_t vendor, uint16_t product, NInputDeviceInfo& info)
{
    NHashedString kind = gNullNameId;
    if (vendor == 0 && product == 0)
    {
        // An unidentified Xbox-type pad.
        vendor = kMicrosoft;
        // The substituted vendor is also what gets stored below, so with slot 0 such a pad has the
        // device id "045e0000_00".
        info.mControllerSlot = AssignControllerSlot(vendor, product);
        info.mGlyphSetId = FixedName<"xbox">();
        kind = FixedName<"XboxUnk">();
    }
    else if (vendor == kMicrosoft)
    {
        info.mControllerSlot = AssignControllerSlot(vendor, product);
        info.mGlyphSetId = FixedName<"xbox">();
        if (IsOneOf(product, {0x028e, 0x028f, 0x0719, 0x0291, 0x02a1}))
            kind = FixedName<"Xbox360">();
        else if (IsOneOf(product, {0x02d1, 0x02dd, 0x02e3, 0x02ff}))
            kind = FixedName<"XboxOne">();
        else
            kind = FixedName<"XboxUnk">();
    }
    else if (vendor == kSony)
    {
        // No slot is assigned on this branch, so these pads keep -1 and are read as plain
        // joysticks. A product not listed keeps its kind as it was and is shown under its reported
        // name.
        info.mGlyphSetId = FixedName<"ps">();
        if (product == 0x0268)
            kind = FixedName<"DualShock3">();
        else if (product == 0x05c4 || product == 0x0ba0)
            kind = FixedName<"DualShock4">();
    }
    if (kind != gNullNameId)
        info.mKindId = kind;
    info.mVendor = vendor;
    info.mProduct = product;
    char id[32];
    // This text is what SelectJoystickByName matches. A missing slot prints as 255, so a pad with
    // ids 054c and 05c4 becomes "054c05c4_ff". The slot depends on enumeration order, so the same
    // Xbox-type pad can get another id when other pads are attached.
    snprintf(id, sizeof(id), "%04x%04x_%02x", vendor, product,
             info.mControllerSlot < 0 ? 255 : static_cast<unsigned>(info.mControllerSlot));
    info.mDeviceId = NHashedString::FromText(id);
}

int32_t NInputHandler::AssignControllerSlot(uint16_t, uint16_t)
{
    return NextControllerSlot();
}

int32_t NInputHandler::NextControllerSlot()
{
    // The counter stops at four, so a fifth Xbox-type pad gets -1 and SelectJoystick opens it as a
    // plain joystick.
    if (mSlotCounter >= kMaxControllerSlots)
        return -1;
    return mSlotCounter++;
}

void NInputHandler::SelectJoystick(int32_t index)
{
    // Any index outside the list means "select nothing" and closes both kinds of device. The
    // negative test comes first because the cast would turn -1 into a huge unsigned number.
    if (index < 0 || static_cast<uint32_t>(index) >= mDevices.GetCount())
    {
        mSelected = -1;
        mControllerSlot = -1;
        if (gDevices)
        {
            gDevices->CloseJoystick();
            gDevices->CloseGameController();
        }
        return;
    }
    mSelected = index;
    const NInputDeviceInfo& info = mDevices[static_cast<uint32_t>(index)];
    if (info.mControllerSlot < 0)
    {
        if (gDevices)
        {
            // The other kind of device is closed before this one is opened, which keeps a single
            // pad open at a time.
            gDevices->CloseGameController();
            gDevices->OpenJoystick(info.mDeviceIndex);
        }
        mControllerSlot = -1;
        // Raw axes have no known resting position, so the next Frame takes a new baseline from
        // whatever the joystick reads then.
        mResync = 1;
        return;
    }
    if (gDevices)
    {
        gDevices->CloseJoystick();
        gDevices->OpenGameController(info.mDeviceIndex);
    }
    // A slot of 0 or more is what makes Poll read the game controller and leave the joystick
    // arrays empty.
    mControllerSlot = info.mControllerSlot;
}

void NInputHandler::SelectPreferredController()
{
    if (mDevices.GetCount() > 0)
        SelectJoystick(0);
}

void NInputHandler::SelectJoystickByName(const char* name, bool& notFound)
{
    if (!name || name[0] == '\0')
        return;
    for (uint32_t i = 0; i < mDevices.GetCount(); ++i)
    {
        const char* id = mDevices[i].mDeviceId.GetText();
        if (id && EqualsAsciiNoCase(id, name))
        {
            SelectJoystick(static_cast<int32_t>(i));
            return;
        }
    }
    // Set only on failure and never cleared, so the caller must start it at false.
    notFound = true;
}

NString NInputHandler::GetActiveDeviceName() const
{
    const NInputDeviceInfo* info = GetSelectedDevice();
    return info ? info->GetDisplayName() : NString();
}

const NInputDeviceInfo* NInputHandler::GetSelectedDevice() const
{
    if (mSelected < 0 || static_cast<uint32_t>(mSelected) >= mDevices.GetCount())
        return nullptr;
    // Points into mDevices, so the pointer must not be kept across a new InitInputDevices.
    return &mDevices[static_cast<uint32_t>(mSelected)];
}

bool NInputHandler::IsJoystickOpen() const
{
    return gDevices && gDevices->IsJoystickOpen();
}

void NInputHandler::ResolveGlyphSetId(NHashedString& glyphSetId) const
{
    const NInputDeviceInfo* info = GetSelectedDevice();
    if (!info)
        return;
    const char* text = glyphSetId.GetText();
    if (text && (EqualsAsciiNoCase(text, "Xbox") || EqualsAsciiNoCase(text, "Gen") || EqualsAsciiNoCase(text, "PS")))
        glyphSetId = info->mGlyphSetId;
}

// ---- The frame's snapshot ----

void NInputHandler::Frame(float delta)
{
    // The order matters. Poll supplies the snapshot and the delta; the resync comes before the
    // override, which copies from the baseline; the curve follows the override so that velocities
    // match the mouse counts finally used; and the pad fix-up comes last because a resync would
    // overwrite the baseline axes it sets.
    Poll(delta);
    ResyncBaseline();
    ApplyMouseOverride();
    ApplyMouseCurve(mCurrent);
    FixDualShock4();
}

void NInputHandler::Poll(float delta)
{
    StoreDelta(delta, delta != 0.0f ? 1.0f / delta : 0.0f);
    // The old snapshot must be saved before any read, since IsKeyPressed depends on the difference
    // between the two.
    mPrevious = mCurrent;
    if (gDevices)
    {
        mCurrent.mMouseButtons = gDevices->ReadRelativeMouse(mCurrent.mMouseX, mCurrent.mMouseY);
        gDevices->ReadKeyboard(mCurrent.mKeys);
        // The presses are fetched before the masking, because MaskWithheldKeys uses them to
        // release keys that were pressed anew.
        mKeyPressesReported = gDevices->ReadKeyPresses(mKeyPresses);
        MaskWithheldKeys(mCurrent.mKeys);
    }
    else
    {
        mKeyPresses.SetCount(0);
        mKeyPressesReported = false;
    }
    if (gDevices && gDevices->IsJoystickOpen() && mControllerSlot < 0)
    {
        gDevices->ReadJoystick(mCurrent);
    }
    else
    {
        // Emptying the arrays keeps values of a device no longer read from lingering in the
        // snapshot.
        mCurrent.mJoystickAxes.SetCount(0);
        mCurrent.mJoystickButtons.SetCount(0);
        mCurrent.mJoystickHats.SetCount(0);
        mCurrent.mJoystickBalls.SetCount(0);
    }
    if (mControllerSlot >= 0)
    {
        // ReadGameController expects these arrays to be sized already, so the counts are set
        // before the call.
        mCurrent.mControllerAxes.SetCount(NInputSnapshot::kControllerAxes);
        mCurrent.mControllerButtons.SetCount(NInputSnapshot::kControllerButtons);
        if (gDevices)
            gDevices->ReadGameController(mCurrent);
    }
    else
    {
        mCurrent.mControllerAxes.SetCount(0);
        mCurrent.mControllerButtons.SetCount(0);
    }
    mFocusGained = 0;
}

// The repeat timer counts down and stops at 0, where TypeFromKeys may repeat. With a delta of 0.1,
// a timer of 0.25 goes to 0.15, 0.05 and then 0.
void NInputHandler::StoreDelta(float delta, float inverse)
{
    mDelta = delta;
    mInverseDelta = inverse;
    // The shared key repeat runs on the same clock.
    mRepeat.mTimer = mRepeat.mTimer - delta > 0.0f ? mRepeat.mTimer - delta : 0.0f;
}

void NInputHandler::ResyncBaseline()
{
    if (!mResync)
        return;
    mResync = 0;
    mBaseline = mCurrent;
    // Each raw axis is snapped to the nearest of low end, centre and high end, so that slight
    // drift does not become the reference: 20000 gives 32767, -20000 gives -32768 and 300 gives 0.
    // Exactly 16384 still counts as centre. Only the baseline is snapped; mCurrent keeps the raw
    // values.
    for (int16_t& axis : mBaseline.mJoystickAxes)
        axis = axis > 16384 ? 32767 : (axis < -16384 ? -32768 : 0);
}

void NInputHandler::ApplyMouseOverride()
{
    if (mMouseOverride < 1)
        return;
    // Each RaiseMouseOverride pays for one frame, so several raises add up to as many frames of
    // baseline mouse.
    --mMouseOverride;
    mCurrent.mMouseX = mBaseline.mMouseX;
    mCurrent.mMouseY = mBaseline.mMouseY;
    mCurrent.mMouseButtons = mBaseline.mMouseButtons;
}

void NInputHandler::ApplyMouseCurve(NInputSnapshot& snapshot) const
{
    CurveMouseMotion(snapshot.mMouseX, snapshot.mMouseY, snapshot.mMouseVelocityX, snapshot.mMouseVelocityY);
}

void NInputHandler::CurveMouseMotion(int32_t x, int32_t y, float& outX, float& outY) const
{
    const Vec2 motion(static_cast<float>(x), static_cast<float>(y));
    const float magnitude = std::sqrt(motion.x * motion.x + motion.y * motion.y);
    // The scaled motion is measured in units of the pivot, raised to the exponent and scaled back,
    // then turned into a rate. With scale 1, pivot 10 and exponent 2, a motion of (30, 40) has
    // length 50 and becomes 5 * 5 * 10 = 250; at a delta of 0.02 that is 12500 per second, or
    // (7500, 10000). An exponent of 1 makes the pivot cancel out. The pivot is a divisor and must
    // not be 0.
    float speed = std::pow(magnitude * mMouseScale / mMousePivot, mMouseExponent) * mMousePivot * mInverseDelta;
    // A steep curve (a large "MouseAccel") overflows on a quick move: an
    // infinite speed would turn the view by no number at all.
    if (speed > FLT_MAX)
        speed = FLT_MAX;
    Vec2 unit;
    Vec2Normalize(motion, unit);
    outX = unit.x * speed;
    outY = unit.y * speed;
}

void NInputHandler::FixDualShock4()
{
    const NInputDeviceInfo* info = GetSelectedDevice();
    if (!info || info->mVendor != kSony || info->mProduct != 0x05c4)
        return;
    // The pad's analog triggers also arrive as buttons 6 and 7; they count
    // only as axes, measured from their resting position. The system's driver
    // reports them as axes 2 and 5 (3 and 4 are the right stick there).
    for (uint32_t button : {6u, 7u})
    {
        if (button < mCurrent.mJoystickButtons.GetCount())
            mCurrent.mJoystickButtons[button] = 0;
    }
    for (uint32_t axis : {2u, 5u})
    {
        // A released trigger rests at the low end of its range, not at the centre. Setting this
        // every frame keeps it true after a resync that caught the axis elsewhere.
        if (axis < mBaseline.mJoystickAxes.GetCount())
            mBaseline.mJoystickAxes[axis] = -32768;
    }
}

bool NInputHandler::IsMouseButtonDown(const NInputSnapshot& snapshot, int32_t button)
{
    // The mask has 32 bits, and a shift outside 0 to 31 would be undefined.
    if (button < 0 || button > 31)
        return false;
    // The device mask holds left, middle, right in bits 0, 1, 2, while the engine counts left,
    // right, middle. Engine button 1 therefore tests bit 2, the value 4.
    static constexpr int32_t kFirstThree[3] = {0, 2, 1};
    const int32_t bit = button < 3 ? kFirstThree[button] : button;
    return (snapshot.mMouseButtons & (1u << bit)) != 0;
}

bool NInputHandler::IsKeyDown(int32_t code) const
{
    return code >= 0 && code < NInputSnapshot::kKeyCount && mCurrent.mKeys[code] != 0;
}

bool NInputHandler::IsKeyPressed(int32_t code) const
{
    // IsKeyDown must stay first: its range check is what protects the index into mPrevious.
    return IsKeyDown(code) && mPrevious.mKeys[code] == 0;
}

void NInputHandler::DropKeys()
{
    mKeyPresses.SetCount(0);
    // The frame's keys read up from now on: a key tapped again before the
    // next poll is a press, not the key still held.
    memset(mCurrent.mKeys, 0, sizeof(mCurrent.mKeys));
    if (!gDevices)
        return;
    uint8_t down[256];
    gDevices->DropKeys(down);
    // Clearing mCurrent is not enough, as the next poll would read a key still held as a new
    // press. Withholding hides it until it is released or pressed again.
    WithholdKeys(down);
}

void NInputHandler::WithholdKeys(const uint8_t (&keys)[256])
{
    // Writes all 256 marks, so a second DropKeys replaces the earlier set instead of adding to it.
    for (int code = 0; code < 256; ++code)
        mWithheld[code] = keys[code] != 0;
}

void NInputHandler::MaskWithheldKeys(uint8_t (&keys)[256])
{
    // A key released and tapped again between two polls can read down in both. Only the press
    // report shows that it was let go, so reports lift the mark before the states are looked at.
    for (const NKeyPress& press : mKeyPresses)
        mWithheld[press.mCode] = false;
    for (int code = 0; code < 256; ++code)
    {
        if (!mWithheld[code])
            continue;
        // A key found up loses its mark and shows normally from the next poll on; one still down
        // keeps the mark and is reported up.
        if (keys[code] == 0)
            mWithheld[code] = false;
        else
            keys[code] = 0;
    }
}

void NInputHandler::SetMouseSettings(float scale, float exponent, float pivot)
{
    mMouseScale = scale;
    mMouseExponent = exponent;
    mMousePivot = pivot;
}

// ---- Key text ----

void NInputHandler::BuildKeyTextTable()
{
    // Takes the layout as it is at the time of the call, so a changed layout needs another call. A
    // key typing 'a' gets a, A, A, a and one typing '1' gets 1, !, 1, !, because Caps Lock affects
    // letters only.
    for (int32_t code = 0; code < 256; ++code)
    {
        const uint8_t plain = LayoutCharacter(code);
        const uint8_t shifted = ShiftedCharacter(plain);
        const uint8_t caps = CapsCharacter(plain);
        // Shift with Caps Lock types the lower-case letter.
        const uint8_t both = plain >= 'a' && plain <= 'z' ? plain : shifted;
        mKeyText[code][0] = plain;
        mKeyText[code][1] = shifted;
        mKeyText[code][2] = caps;
        mKeyText[code][3] = both;
    }
}

uint8_t NInputHandler::LayoutCharacter(int32_t code) const
{
    return gDevices ? gDevices->GetLayoutCharacter(code) : 0;
}

void NInputHandler::GetTypingModifiers(bool& shift, bool& capsLock) const
{
    shift = false;
    capsLock = false;
    if (gDevices)
        gDevices->GetTypingModifiers(shift, capsLock);
}

int32_t NInputHandler::TypeFromKeys(char* out, int32_t limit, bool lineEnds, bool (*untyped)(int32_t code))
{
    // SDL scancodes of Ctrl and Alt, then of the keys that edit or leave a
    // line, then of the two that end one.
    static constexpr int32_t kChords[] = {224, 228, 226, 230};
    static constexpr int32_t kEditing[] = {53, 42, 76, 40, 88, 82, 81, 80, 79, 74, 77, 41, 43};
    static constexpr int32_t kLineEnds[] = {40, 88};
    bool chordHeld = false;
    for (int32_t scancode : kChords)
        chordHeld = chordHeld || IsKeyDown(KeyCodeOf(scancode));
    // These keys are kept from typing their table character and from becoming the repeating key.
    // Return and keypad Enter are among them, so they can put out text only through endsLine.
    bool editing[256] = {};
    for (int32_t scancode : kEditing)
        editing[KeyCodeOf(scancode) & 0xFF] = true;
    bool endsLine[256] = {};
    for (int32_t scancode : kLineEnds)
        endsLine[KeyCodeOf(scancode) & 0xFF] = lineEnds;
    bool shift = false;
    bool capsLock = false;
    GetTypingModifiers(shift, capsLock);

    // What went down since the previous poll: the device layer's reports, or
    // where it cannot tell, the snapshot's presses. Its reports alone count:
    // they hold every press, where a key typed twice in one frame shows once
    // in the snapshots.
    NArray<NKeyPress> presses = mKeyPresses;
    // Runs only when the layer reported nothing about presses. The entries then carry the
    // modifiers of this moment, since those at the press are not known.
    for (int32_t code = 0; !mKeyPressesReported && code < 256; ++code)
    {
        if (IsKeyPressed(code))
            presses.Add(NKeyPress{static_cast<uint8_t>(code), shift, capsLock, chordHeld});
    }

    int32_t typed = 0;
    const auto type = [&](int32_t code, bool withShift, bool withCapsLock) {
        // Shift adds 1 and Caps Lock adds 2, matching the column order of BuildKeyTextTable, so
        // both together pick column 3. Characters beyond limit are dropped, and no terminating
        // zero is written: the caller must go by the returned count.
        const char character = static_cast<char>(mKeyText[code][(withShift ? 1 : 0) + (withCapsLock ? 2 : 0)]);
        if (character != 0 && typed < limit)
            out[typed++] = character;
    };
    for (const NKeyPress& press : presses)
    {
        if (endsLine[press.mCode] && !press.mChord && typed < limit)
            out[typed++] = '\r';
        if (editing[press.mCode] || press.mChord || (untyped && untyped(press.mCode)))
            continue;
        // The last key typed in a frame is the one that repeats, after a first wait of 0.25
        // seconds. This is set even when the key has no character or out is full.
        mRepeat.mKey = press.mCode;
        mRepeat.mTimer = 0.25f;
        type(press.mCode, press.mShift, press.mCapsLock);
    }
    // A key the snapshot shows going down again is a press it shows late, as
    // it shows every press in turn: it typed from the reports already.
    const int32_t held = mRepeat.mKey;
    if (!chordHeld && held >= 0 && held < 256 && !editing[held] && IsKeyDown(held) && !IsKeyPressed(held) &&
        mRepeat.mTimer <= 0.0f)
    {
        // Later repeats come 0.05 seconds apart, at most one per call, so a long frame does not
        // release a burst of characters. They use the modifiers held now, so pressing Shift during
        // a repeat changes what is typed.
        mRepeat.mTimer = 0.05f;
        type(held, shift, capsLock);
    }
    return typed;
}

int32_t NInputHandler::CountPressesWithAlt(int32_t code) const
{
    if (!mKeyPressesReported)
    {
        // SDL scancodes of the left and right Alt keys.
        const bool alt = IsKeyDown(KeyCodeOf(226)) || IsKeyDown(KeyCodeOf(230));
        return alt && IsKeyPressed(code) ? 1 : 0;
    }
    int32_t count = 0;
    // Each report carries the Alt state of its own press, so a tap still counts when Alt was let
    // go before the poll.
    for (const NKeyPress& press : mKeyPresses)
        count += press.mCode == code && press.mAlt ? 1 : 0;
    return count;
}

uint32_t NInputHandler::GetKeyText(int32_t code) const
{
    // The mask keeps any code inside the table, so 256 reads entry 0. A key typing 'a' packs its
    // bytes 61, 41, 41, 61 into 0x61414161, and the shifts make that independent of the machine's
    // byte order.
    const uint8_t* entry = mKeyText[code & 0xFF];
    return static_cast<uint32_t>(entry[0]) | static_cast<uint32_t>(entry[1]) << 8 |
           static_cast<uint32_t>(entry[2]) << 16 | static_cast<uint32_t>(entry[3]) << 24;
}
