/*
 * Answers DirectInput 8 calls for the mouse, the keyboard and joysticks from SDL.
 * DirectInput8Create starts SDL's joysticks and returns the object that lists devices by GUID and
 * turns such a GUID into a Device. A Device needs its data format and cooperative level set before
 * Acquire succeeds, and only an acquired one can be read. Its input comes from two sides: an SDL
 * event watch gathers motion, wheel turns and presses between reads, and each state read merges
 * these with what SDL reports as held at that moment. Losing the window's focus ends an
 * acquisition, which is noticed at the next read or poll.
 */
#include "d3d9/layer/dinput/DInput8.h"

#include "d3d9/layer/dinput/SDLJoysticks.h"
#include "d3d9/layer/win32/ComObject.h"
#include "d3d9/layer/win32/Win32Layer.h"
#include "d3d9/layer/win32/WinFocus.h"
#include "platform/PlatformKeyDownFilter.h"
#include "platform/PlatformPressLatch.h"
#include "platform/sdl/PlatformSdlKeyTimes.h"

#include <SDL.h>

#include <cstddef>
#include <cstring>
#include <deque>

// ---- Key codes ----

namespace
{
// One row of the table that both lookups search, each from its own side.
struct KeyPair
{
    SDL_Scancode scancode;
    BYTE code;
};

// Where two rows share a code, the order matters: DIK_MUTE stands beside both SDL_SCANCODE_MUTE
// and SDL_SCANCODE_AUDIOMUTE, so either key reads as DIK_MUTE, but ScancodeFromDIK gives the
// earlier row, SDL_SCANCODE_MUTE.
constexpr KeyPair kKeyPairs[] = {
    {SDL_SCANCODE_A, DIK_A}, {SDL_SCANCODE_B, DIK_B}, {SDL_SCANCODE_C, DIK_C}, {SDL_SCANCODE_D, DIK_D},
    {SDL_SCANCODE_E, DIK_E}, {SDL_SCANCODE_F, DIK_F}, {SDL_SCANCODE_G, DIK_G}, {SDL_SCANCODE_H, DIK_H},
    {SDL_SCANCODE_I, DIK_I}, {SDL_SCANCODE_J, DIK_J}, {SDL_SCANCODE_K, DIK_K}, {SDL_SCANCODE_L, DIK_L},
    {SDL_SCANCODE_M, DIK_M}, {SDL_SCANCODE_N, DIK_N}, {SDL_SCANCODE_O, DIK_O}, {SDL_SCANCODE_P, DIK_P},
    {SDL_SCANCODE_Q, DIK_Q}, {SDL_SCANCODE_R, DIK_R}, {SDL_SCANCODE_S, DIK_S}, {SDL_SCANCODE_T, DIK_T},
    {SDL_SCANCODE_U, DIK_U}, {SDL_SCANCODE_V, DIK_V}, {SDL_SCANCODE_W, DIK_W}, {SDL_SCANCODE_X, DIK_X},
    {SDL_SCANCODE_Y, DIK_Y}, {SDL_SCANCODE_Z, DIK_Z}, {SDL_SCANCODE_1, DIK_1}, {SDL_SCANCODE_2, DIK_2},
    {SDL_SCANCODE_3, DIK_3}, {SDL_SCANCODE_4, DIK_4}, {SDL_SCANCODE_5, DIK_5}, {SDL_SCANCODE_6, DIK_6},
    {SDL_SCANCODE_7, DIK_7}, {SDL_SCANCODE_8, DIK_8}, {SDL_SCANCODE_9, DIK_9}, {SDL_SCANCODE_0, DIK_0},
    {SDL_SCANCODE_RETURN, DIK_RETURN}, {SDL_SCANCODE_ESCAPE, DIK_ESCAPE}, {SDL_SCANCODE_BACKSPACE, DIK_BACK},
    {SDL_SCANCODE_TAB, DIK_TAB}, {SDL_SCANCODE_SPACE, DIK_SPACE}, {SDL_SCANCODE_MINUS, DIK_MINUS},
    {SDL_SCANCODE_EQUALS, DIK_EQUALS}, {SDL_SCANCODE_LEFTBRACKET, DIK_LBRACKET},
    {SDL_SCANCODE_RIGHTBRACKET, DIK_RBRACKET}, {SDL_SCANCODE_BACKSLASH, DIK_BACKSLASH},
    {SDL_SCANCODE_SEMICOLON, DIK_SEMICOLON}, {SDL_SCANCODE_APOSTROPHE, DIK_APOSTROPHE},
    {SDL_SCANCODE_GRAVE, DIK_GRAVE}, {SDL_SCANCODE_COMMA, DIK_COMMA}, {SDL_SCANCODE_PERIOD, DIK_PERIOD},
    {SDL_SCANCODE_SLASH, DIK_SLASH}, {SDL_SCANCODE_CAPSLOCK, DIK_CAPITAL}, {SDL_SCANCODE_F1, DIK_F1},
    {SDL_SCANCODE_F2, DIK_F2}, {SDL_SCANCODE_F3, DIK_F3}, {SDL_SCANCODE_F4, DIK_F4}, {SDL_SCANCODE_F5, DIK_F5},
    {SDL_SCANCODE_F6, DIK_F6}, {SDL_SCANCODE_F7, DIK_F7}, {SDL_SCANCODE_F8, DIK_F8}, {SDL_SCANCODE_F9, DIK_F9},
    {SDL_SCANCODE_F10, DIK_F10}, {SDL_SCANCODE_F11, DIK_F11}, {SDL_SCANCODE_F12, DIK_F12},
    {SDL_SCANCODE_PRINTSCREEN, DIK_SYSRQ}, {SDL_SCANCODE_SCROLLLOCK, DIK_SCROLL}, {SDL_SCANCODE_PAUSE, DIK_PAUSE},
    {SDL_SCANCODE_INSERT, DIK_INSERT}, {SDL_SCANCODE_HOME, DIK_HOME}, {SDL_SCANCODE_PAGEUP, DIK_PRIOR},
    {SDL_SCANCODE_DELETE, DIK_DELETE}, {SDL_SCANCODE_END, DIK_END}, {SDL_SCANCODE_PAGEDOWN, DIK_NEXT},
    {SDL_SCANCODE_RIGHT, DIK_RIGHT}, {SDL_SCANCODE_LEFT, DIK_LEFT}, {SDL_SCANCODE_DOWN, DIK_DOWN},
    {SDL_SCANCODE_UP, DIK_UP}, {SDL_SCANCODE_NUMLOCKCLEAR, DIK_NUMLOCK}, {SDL_SCANCODE_KP_DIVIDE, DIK_DIVIDE},
    {SDL_SCANCODE_KP_MULTIPLY, DIK_MULTIPLY}, {SDL_SCANCODE_KP_MINUS, DIK_SUBTRACT},
    {SDL_SCANCODE_KP_PLUS, DIK_ADD}, {SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER}, {SDL_SCANCODE_KP_1, DIK_NUMPAD1},
    {SDL_SCANCODE_KP_2, DIK_NUMPAD2}, {SDL_SCANCODE_KP_3, DIK_NUMPAD3}, {SDL_SCANCODE_KP_4, DIK_NUMPAD4},
    {SDL_SCANCODE_KP_5, DIK_NUMPAD5}, {SDL_SCANCODE_KP_6, DIK_NUMPAD6}, {SDL_SCANCODE_KP_7, DIK_NUMPAD7},
    {SDL_SCANCODE_KP_8, DIK_NUMPAD8}, {SDL_SCANCODE_KP_9, DIK_NUMPAD9}, {SDL_SCANCODE_KP_0, DIK_NUMPAD0},
    {SDL_SCANCODE_KP_PERIOD, DIK_DECIMAL}, {SDL_SCANCODE_NONUSBACKSLASH, DIK_OEM_102},
    {SDL_SCANCODE_APPLICATION, DIK_APPS}, {SDL_SCANCODE_POWER, DIK_POWER}, {SDL_SCANCODE_KP_EQUALS, DIK_NUMPADEQUALS},
    {SDL_SCANCODE_F13, DIK_F13}, {SDL_SCANCODE_F14, DIK_F14}, {SDL_SCANCODE_F15, DIK_F15},
    {SDL_SCANCODE_MUTE, DIK_MUTE}, {SDL_SCANCODE_VOLUMEUP, DIK_VOLUMEUP}, {SDL_SCANCODE_VOLUMEDOWN, DIK_VOLUMEDOWN},
    {SDL_SCANCODE_KP_COMMA, DIK_NUMPADCOMMA}, {SDL_SCANCODE_INTERNATIONAL1, DIK_ABNT_C1},
    {SDL_SCANCODE_INTERNATIONAL2, DIK_KANA}, {SDL_SCANCODE_INTERNATIONAL3, DIK_YEN},
    {SDL_SCANCODE_INTERNATIONAL4, DIK_CONVERT}, {SDL_SCANCODE_INTERNATIONAL5, DIK_NOCONVERT},
    {SDL_SCANCODE_LCTRL, DIK_LCONTROL}, {SDL_SCANCODE_LSHIFT, DIK_LSHIFT}, {SDL_SCANCODE_LALT, DIK_LMENU},
    {SDL_SCANCODE_LGUI, DIK_LWIN}, {SDL_SCANCODE_RCTRL, DIK_RCONTROL}, {SDL_SCANCODE_RSHIFT, DIK_RSHIFT},
    {SDL_SCANCODE_RALT, DIK_RMENU}, {SDL_SCANCODE_RGUI, DIK_RWIN}, {SDL_SCANCODE_AUDIONEXT, DIK_NEXTTRACK},
    {SDL_SCANCODE_AUDIOPREV, DIK_PREVTRACK}, {SDL_SCANCODE_AUDIOSTOP, DIK_MEDIASTOP},
    {SDL_SCANCODE_AUDIOPLAY, DIK_PLAYPAUSE}, {SDL_SCANCODE_AUDIOMUTE, DIK_MUTE},
    {SDL_SCANCODE_CALCULATOR, DIK_CALCULATOR}, {SDL_SCANCODE_AC_HOME, DIK_WEBHOME}, {SDL_SCANCODE_SLEEP, DIK_SLEEP},
};
} // namespace

// Searches the table from the top; 0 means that the key has no code here. ReadKeyboard and
// WatchKeyboard both rely on 0 never being a real key.
BYTE DIKFromScancode(int scancode)
{
    for (const KeyPair& pair : kKeyPairs)
    {
        if (pair.scancode == scancode)
            return pair.code;
    }
    return 0;
}

// The reverse search, with -1 for a code outside the table, since 0 is itself a valid SDL scancode
// value (SDL_SCANCODE_UNKNOWN).
int ScancodeFromDIK(BYTE code)
{
    for (const KeyPair& pair : kKeyPairs)
    {
        if (pair.code == code)
            return pair.scancode;
    }
    return -1;
}

// Goes through the scancode to SDL's current keyboard layout, so the same code can give different
// characters on different layouts.
char LayoutCharacterOfDIK(BYTE code)
{
    const int scancode = ScancodeFromDIK(code);
    if (scancode < 0)
        return 0;
    const SDL_Keycode key = SDL_GetKeyFromScancode(SDL_Scancode(scancode));
    // SDL's key codes for keys with a character are that character, unshifted: the A key of a US
    // layout gives 'a', 97. Keys such as F1 have codes far above 127 and give 0, as do characters
    // outside ASCII. Control characters pass, so Return gives 13.
    return key > 0 && key < 128 ? char(key) : 0;
}

// ---- Formats and GUIDs ----

const DIDATAFORMAT c_dfDIMouse2 = {sizeof(DIDATAFORMAT), 16, DIDF_RELAXIS, sizeof(DIMOUSESTATE2), 0, nullptr};
// One byte for each possible key code, hence 256. SetDataFormat recognises these formats by
// address, and GetDeviceState demands exactly their data size, so the object lists stay empty.
const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), 16, DIDF_RELAXIS, 256, 0, nullptr};
const DIDATAFORMAT c_dfDIJoystick2 = {sizeof(DIDATAFORMAT), 16, DIDF_ABSAXIS, sizeof(DIJOYSTATE2), 0, nullptr};

namespace
{
// Builds GUIDs that differ in the number alone, so each number may be used once. They are compared
// only with each other and with joystick GUIDs, and need not equal the system's own values.
constexpr GUID OwnGuid(uint16_t number)
{
    return GUID{0x4B4C4556, 0x4944, number, {'V', 'E', 'L', 'K', 'D', 'I', 'N', '8'}};
}
} // namespace

// CreateDevice tells the mouse and the keyboard from joysticks by this GUID and the next.
const GUID GUID_SysMouse = OwnGuid(1);
const GUID GUID_SysKeyboard = OwnGuid(2);
const GUID GUID_XAxis = OwnGuid(3);
const GUID GUID_YAxis = OwnGuid(4);
const GUID GUID_ZAxis = OwnGuid(5);
const GUID GUID_RxAxis = OwnGuid(6);
const GUID GUID_RyAxis = OwnGuid(7);
const GUID GUID_RzAxis = OwnGuid(8);
const GUID GUID_Slider = OwnGuid(9);
const GUID GUID_Button = OwnGuid(10);
const GUID GUID_POV = OwnGuid(11);
const GUID IID_IDirectInput8A = OwnGuid(12);
const GUID IID_IDirectInputJoyConfig8 = OwnGuid(13);
const GUID DIPROP_RANGE = OwnGuid(14);
const GUID DIPROP_BUFFERSIZE = OwnGuid(15);

namespace
{
// GetConfig's answer to an index past the last joystick, which ends a caller's count upwards.
constexpr HRESULT kNoMoreItems = HRESULT(0x80070103u);
// What one wheel notch adds to lZ, as on Windows.
constexpr LONG kWheelDelta = 120;
// The number of axis fields in kAxisOffsets: four groups of eight. AxisCount clamps to it, so it
// also bounds every index into mRanges.
constexpr int kMaxAxes = 32;
constexpr DWORD kMaxBufferSize = 1024; // changes a keyboard buffers at most
constexpr DWORD kPeek = 1;             // GetDeviceData's DIGDD_PEEK: read without taking
// SDL's mouse buttons in the state's order: left, right, middle, then the extra ones.
constexpr int kSDLMouseButtons[8] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1,
                                     SDL_BUTTON_X2,   6,                7,                 8};
// Shared by all devices and raised before use, so the first change gets 1 and later ones compare
// in order even between two keyboards' buffers.
DWORD gSequence = 0; // of the last buffered change

// The joystick state's axis fields in SDL axis order: the six axes, the two
// sliders, then the velocity, acceleration and force groups alike.
constexpr DWORD kAxisOffsets[kMaxAxes] = {
    offsetof(DIJOYSTATE2, lX),          offsetof(DIJOYSTATE2, lY),
    offsetof(DIJOYSTATE2, lZ),          offsetof(DIJOYSTATE2, lRx),
    offsetof(DIJOYSTATE2, lRy),         offsetof(DIJOYSTATE2, lRz),
    offsetof(DIJOYSTATE2, rglSlider),   offsetof(DIJOYSTATE2, rglSlider) + 4,
    offsetof(DIJOYSTATE2, lVX),         offsetof(DIJOYSTATE2, lVY),
    offsetof(DIJOYSTATE2, lVZ),         offsetof(DIJOYSTATE2, lVRx),
    offsetof(DIJOYSTATE2, lVRy),        offsetof(DIJOYSTATE2, lVRz),
    offsetof(DIJOYSTATE2, rglVSlider),  offsetof(DIJOYSTATE2, rglVSlider) + 4,
    offsetof(DIJOYSTATE2, lAX),         offsetof(DIJOYSTATE2, lAY),
    offsetof(DIJOYSTATE2, lAZ),         offsetof(DIJOYSTATE2, lARx),
    offsetof(DIJOYSTATE2, lARy),        offsetof(DIJOYSTATE2, lARz),
    offsetof(DIJOYSTATE2, rglASlider),  offsetof(DIJOYSTATE2, rglASlider) + 4,
    offsetof(DIJOYSTATE2, lFX),         offsetof(DIJOYSTATE2, lFY),
    offsetof(DIJOYSTATE2, lFZ),         offsetof(DIJOYSTATE2, lFRx),
    offsetof(DIJOYSTATE2, lFRy),        offsetof(DIJOYSTATE2, lFRz),
    offsetof(DIJOYSTATE2, rglFSlider),  offsetof(DIJOYSTATE2, rglFSlider) + 4,
};

// The groups of kAxisOffsets repeat the same eight kinds, so the remainder picks the kind: axis 9
// is 9 % 8 = 1, a Y axis, matching lVY at that place. Places 6 and 7 are both sliders.
const GUID& AxisGuid(int axis)
{
    static const GUID* const kGuids[8] = {&GUID_XAxis,  &GUID_YAxis,  &GUID_ZAxis,  &GUID_RxAxis,
                                          &GUID_RyAxis, &GUID_RzAxis, &GUID_Slider, &GUID_Slider};
    return *kGuids[axis % 8];
}

// Angles are hundredths of a degree clockwise from up, so right is 9000. A centred hat, or a
// combination not listed, gives all bits set, DirectInput's value for no direction.
DWORD PovOfHat(Uint8 hat)
{
    switch (hat)
    {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    default:
        return 0xFFFFFFFFu;
    }
}

// Taking the array by reference keeps its size, so a longer name is cut to 259 characters and a
// terminator. SDL may have no name for a joystick; null becomes an empty string.
void CopyName(CHAR (&out)[260], const char* name)
{
    SDL_strlcpy(out, name ? name : "", sizeof(out));
}

template <typename Interface>
using RefCounted = ComObject<Interface>;

// ---- Devices ----

class Device : public RefCounted<IDirectInputDevice8A>
{
public:
    enum Kind
    {
        kMouse,
        kKeyboard,
        kJoystick,
    };

    // Takes over the open joystick, which the destructor closes; the mouse and the keyboard pass
    // null. Axes start with the range 0..65535 until SetProperty changes it.
    Device(Kind kind, SDL_Joystick* joystick) : mKind(kind), mJoystick(joystick)
    {
        for (DIPROPRANGE& range : mRanges)
        {
            range.lMin = 0;
            range.lMax = 65535;
        }
        // SDL's joystick events carry this instance id, not the index the joystick was opened by.
        mJoystickId = mJoystick ? SDL_JoystickInstanceID(mJoystick) : -1;
        // Comes last because events may reach Watch from here on, and it reads the fields set
        // above. The device hears events before it is acquired; Watch decides which of them count.
        SDL_AddEventWatch(&Watch, this);
    }

    HRESULT QueryInterface(const GUID&, void** object) override
    {
        if (object)
            *object = nullptr;
        return DIERR_NOINTERFACE;
    }

    // Lists axes, then hats, then buttons, as far as the flags ask, until the callback stops it.
    // Each object's dwOfs is the place in DIJOYSTATE2 where ReadJoystick puts its value.
    HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, void* context, DWORD flags) override
    {
        if (!callback)
            return DIERR_INVALIDPARAM;
        if (mKind != kJoystick)
            return DIERR_UNSUPPORTED;
        const int axes = AxisCount();
        const int hats = SDL_JoystickNumHats(mJoystick);
        const int buttons = SDL_JoystickNumButtons(mJoystick);
        // DIDFT_ALL is zero in DirectInput, so it has to be compared as a whole; a bit test would
        // never find it.
        const bool all = flags == DIDFT_ALL;
        // One structure serves all the calls and is overwritten for each object, so a callback
        // must copy what it wants to keep.
        DIDEVICEOBJECTINSTANCEA object = {};
        object.dwSize = sizeof(object);
        for (int i = 0; (all || (flags & DIDFT_AXIS)) && i < axes; ++i)
        {
            object.guidType = AxisGuid(i);
            object.dwOfs = kAxisOffsets[i];
            // The same id that FindRangeAxis builds, so a callback can pass dwType back with
            // DIPH_BYID to set this axis's range.
            object.dwType = DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(DWORD(i));
            SDL_snprintf(object.tszName, sizeof(object.tszName), "Axis %d", i);
            if (callback(&object, context) == DIENUM_STOP)
                return DI_OK;
        }
        // The state has room for four hats; further ones are not listed, just as ReadJoystick does
        // not read them.
        for (int i = 0; (all || (flags & DIDFT_POV)) && i < hats && i < 4; ++i)
        {
            object.guidType = GUID_POV;
            // Each hat takes a 4-byte word, so hat 2 lies 8 bytes past the first.
            object.dwOfs = DWORD(offsetof(DIJOYSTATE2, rgdwPOV) + 4 * i);
            object.dwType = DIDFT_POV | DIDFT_MAKEINSTANCE(DWORD(i));
            SDL_snprintf(object.tszName, sizeof(object.tszName), "Hat %d", i);
            if (callback(&object, context) == DIENUM_STOP)
                return DI_OK;
        }
        // Buttons take one byte each, and the state holds 128.
        for (int i = 0; (all || (flags & DIDFT_BUTTON)) && i < buttons && i < 128; ++i)
        {
            object.guidType = GUID_Button;
            object.dwOfs = DWORD(offsetof(DIJOYSTATE2, rgbButtons) + i);
            object.dwType = DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(DWORD(i));
            SDL_snprintf(object.tszName, sizeof(object.tszName), "Button %d", i);
            if (callback(&object, context) == DIENUM_STOP)
                return DI_OK;
        }
        return DI_OK;
    }

    // Answers the buffer size of a keyboard or the range of a joystick axis. The header check must
    // pass before the cast, as it proves that the caller's structure is large enough to write to.
    HRESULT GetProperty(const GUID& property, DIPROPHEADER* header) override
    {
        if (property == DIPROP_BUFFERSIZE)
        {
            const HRESULT found = CheckBufferSizeHeader(header);
            if (SUCCEEDED(found))
                reinterpret_cast<DIPROPDWORD*>(header)->dwData = mBufferSize;
            return found;
        }
        int axis = 0;
        const HRESULT found = FindRangeAxis(property, header, axis);
        if (FAILED(found))
            return found;
        DIPROPRANGE* range = reinterpret_cast<DIPROPRANGE*>(header);
        // A question about the whole device (axis -1) is answered with the first axis's range,
        // even if other axes were given different ones.
        range->lMin = mRanges[axis < 0 ? 0 : axis].lMin;
        range->lMax = mRanges[axis < 0 ? 0 : axis].lMax;
        return DI_OK;
    }

    // Neither property can change while the device is acquired. The header is checked first, so a
    // malformed one gives its own error even then.
    HRESULT SetProperty(const GUID& property, const DIPROPHEADER* header) override
    {
        if (property == DIPROP_BUFFERSIZE)
        {
            const HRESULT found = CheckBufferSizeHeader(header);
            if (FAILED(found))
                return found;
            if (mAcquired)
                return DIERR_ACQUIRED;
            const DWORD size = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
            // 0 is accepted and turns buffering off; GetDeviceData then answers DIERR_NOTBUFFERED.
            if (size > kMaxBufferSize)
                return DIERR_INVALIDPARAM;
            mBufferSize = size;
            // Drops changes kept under the former size, so the buffer never starts out longer than
            // the new one.
            mBuffer.clear();
            return DI_OK;
        }
        int axis = 0;
        const HRESULT found = FindRangeAxis(property, header, axis);
        if (FAILED(found))
            return found;
        if (mAcquired)
            return DIERR_ACQUIRED;
        const DIPROPRANGE* range = reinterpret_cast<const DIPROPRANGE*>(header);
        // An empty or reversed range is refused, which keeps the span in ReadJoystick above zero.
        if (range->lMin >= range->lMax)
            return DIERR_INVALIDPARAM;
        // A whole-device range goes to all the entries, including those of axes the joystick does
        // not have.
        for (int i = 0; i < kMaxAxes; ++i)
        {
            if (axis < 0 || i == axis)
            {
                mRanges[i].lMin = range->lMin;
                mRanges[i].lMax = range->lMax;
            }
        }
        return DI_OK;
    }

    // Both SetDataFormat and SetCooperativeLevel must have succeeded before. Acquiring twice is
    // harmless and answers DI_NOEFFECT without looking at the focus again.
    HRESULT Acquire() override
    {
        if (!mFormat || !mLevelSet)
            return DIERR_INVALIDPARAM;
        if (mAcquired)
            return DI_NOEFFECT;
        // A refused attempt leaves mLost as it is, so a keyboard waiting for its window keeps the
        // keys it heard until an attempt succeeds.
        if (!HasFocus())
            return DIERR_OTHERAPPHASPRIO;
        if (mKind == kJoystick && !SDL_JoystickGetAttached(mJoystick))
            return DIERR_INPUTLOST;
        mAcquired = true;
        // Motion and presses from before the acquisition belong to no one,
        // but for the keys its window heard since it had the focus back.
        if (!mLost)
            ForgetInput();
        // From here the keys are heard because the device is acquired; mLost is set again only by
        // the next loss of focus.
        mLost = false;
        return DI_OK;
    }

    HRESULT Unacquire() override
    {
        // Cleared even when the device is no longer acquired: a program that releases a device
        // after losing it ends the listening in HeardWhileLost, and the next Acquire starts with
        // nothing held over.
        mLost = false;
        if (!mAcquired)
            return DI_NOEFFECT;
        mAcquired = false;
        return DI_OK;
    }

    // Fills the structure that belongs to the device's kind. The casts below hold because
    // SetDataFormat accepts only the format of that kind and the size must equal that format's.
    HRESULT GetDeviceState(DWORD size, void* data) override
    {
        if (!data || !mFormat || size != mFormat->dwDataSize)
            return DIERR_INVALIDPARAM;
        const HRESULT live = CheckAcquired();
        if (FAILED(live))
            return live;
        // What the readers do not fill stays 0: axes and buttons the joystick lacks, and the
        // keyboard's byte 0.
        memset(data, 0, size);
        switch (mKind)
        {
        case kMouse:
            ReadMouse(*static_cast<DIMOUSESTATE2*>(data));
            break;
        case kKeyboard:
            ReadKeyboard(static_cast<BYTE*>(data));
            break;
        case kJoystick:
            ReadJoystick(*static_cast<DIJOYSTATE2*>(data));
            break;
        }
        return DI_OK;
    }

    // On entry count is the room in data, on return the number of changes copied, oldest first.
    // With 5 changes buffered and room for 3, 3 are copied and 2 stay; with kPeek all 5 stay.
    HRESULT GetDeviceData(DWORD objectSize, DIDEVICEOBJECTDATA* data, DWORD* count, DWORD flags) override
    {
        // Null data is allowed with a count of 0, which copies nothing and only reports whether
        // the buffer overflowed.
        if (!count || objectSize != sizeof(DIDEVICEOBJECTDATA) || (flags & ~kPeek) != 0 || (!data && *count != 0))
            return DIERR_INVALIDPARAM;
        if (!mFormat)
            return DIERR_INVALIDPARAM;
        const HRESULT live = CheckAcquired();
        if (FAILED(live))
            return live;
        // Mouse and joystick devices end here, since SetProperty gives only keyboards a buffer
        // size.
        if (mBufferSize == 0)
            return DIERR_NOTBUFFERED;
        const DWORD taken = *count < mBuffer.size() ? *count : DWORD(mBuffer.size());
        for (DWORD i = 0; i < taken; ++i)
            data[i] = mBuffer[i];
        *count = taken;
        // Saved before it is cleared below, so the first call that is not a peek still reports the
        // lost changes, and later ones do not until more are lost.
        const bool overflowed = mOverflowed;
        if ((flags & kPeek) == 0)
        {
            mBuffer.erase(mBuffer.begin(), mBuffer.begin() + taken);
            mOverflowed = false;
        }
        return overflowed ? DI_BUFFEROVERFLOW : DI_OK;
    }

    // Each kind takes one format, recognised by its address: a copy with equal contents is
    // refused. So mFormat, once set, always fits mKind.
    HRESULT SetDataFormat(const DIDATAFORMAT* format) override
    {
        if (mAcquired)
            return DIERR_ACQUIRED;
        const DIDATAFORMAT* expected =
            mKind == kMouse ? &c_dfDIMouse2 : (mKind == kKeyboard ? &c_dfDIKeyboard : &c_dfDIJoystick2);
        if (format != expected)
            return DIERR_INVALIDPARAM;
        mFormat = format;
        return DI_OK;
    }

    // Exactly one flag of each pair must be given; both or neither is an error. A foreground
    // device also needs a window, whose focus HasFocus compares. The access choice is checked but
    // not kept.
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override
    {
        const DWORD access = flags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE);
        const DWORD focus = flags & (DISCL_FOREGROUND | DISCL_BACKGROUND);
        if ((access != DISCL_EXCLUSIVE && access != DISCL_NONEXCLUSIVE) ||
            (focus != DISCL_FOREGROUND && focus != DISCL_BACKGROUND) || (focus == DISCL_FOREGROUND && !window))
            return DIERR_INVALIDPARAM;
        if (mAcquired)
            return DIERR_ACQUIRED;
        mWindow = window;
        mForeground = focus == DISCL_FOREGROUND;
        mLevelSet = true;
        return DI_OK;
    }

    // Brings a joystick's state up to date and notices that it was unplugged. Mouse and keyboard
    // have nothing to do here, though the focus is still checked for them.
    HRESULT Poll() override
    {
        const HRESULT live = CheckAcquired();
        if (FAILED(live))
            return live;
        if (mKind != kJoystick)
            return DI_NOEFFECT;
        SDL_JoystickUpdate();
        if (!SDL_JoystickGetAttached(mJoystick))
        {
            // mLost stays false here, so once the device can be acquired again, Acquire discards
            // the old presses.
            mAcquired = false;
            return DIERR_INPUTLOST;
        }
        return DI_OK;
    }

protected:
    ~Device() override
    {
        // Removed with the same function and pointer it was added with, and before anything is
        // torn down, so no event reaches a dying device.
        SDL_DelEventWatch(&Watch, this);
        if (mJoystick)
            SDL_JoystickClose(mJoystick);
    }

private:
    // Runs as SDL queues each event: what the state alone would lose between
    // two reads (motion, the wheel, presses and the keyboard's order).
    static int SDLCALL Watch(void* context, SDL_Event* event)
    {
        // The pointer given to SDL_AddEventWatch in the constructor; each device has a watch of
        // its own.
        Device* device = static_cast<Device*>(context);
        // Comes before the test of the acquisition, so that the key times also cover events the
        // device otherwise ignores.
        if (device->mKind == kKeyboard)
            device->mKeyTimes.Note(*event);
        // Two cases pass: the device is acquired, or it is a keyboard whose window is getting keys
        // again before the program has reacquired it.
        if (!device->mAcquired && !device->HeardWhileLost(*event))
            return 0;
        switch (device->mKind)
        {
        case kMouse:
            device->WatchMouse(*event);
            break;
        case kKeyboard:
            device->WatchKeyboard(*event);
            break;
        case kJoystick:
            // SDL queues events for every open joystick, so those of others are told apart by
            // instance id.
            if (event->type == SDL_JOYBUTTONDOWN && event->jbutton.which == device->mJoystickId)
                device->mLatch.Press(event->jbutton.button);
            else if (event->type == SDL_JOYBUTTONUP && event->jbutton.which == device->mJoystickId)
                device->mLatch.Release(event->jbutton.button);
            break;
        }
        // SDL ignores what an event watch returns, so the event stays in the queue in either case.
        return 0;
    }

    // Adds up motion and wheel turns until ReadMouse takes them: moves of 3 and 4 between two
    // reads arrive as 7. Mouse events that SDL makes up from touches are left out throughout.
    void WatchMouse(const SDL_Event& event)
    {
        if (event.type == SDL_MOUSEMOTION && event.motion.which != SDL_TOUCH_MOUSEID)
        {
            mMotionX += event.motion.xrel;
            mMotionY += event.motion.yrel;
        }
        else if (event.type == SDL_MOUSEWHEEL && event.wheel.which != SDL_TOUCH_MOUSEID)
        {
            // SDL marks the direction as flipped when the system reverses scrolling; negating the
            // value gives back the wheel's own direction.
            const int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            // Two notches add 240.
            mWheel += notches * kWheelDelta;
        }
        else if ((event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) &&
                 event.button.which != SDL_TOUCH_MOUSEID)
        {
            // Buttons the state has no place for give -1 and are skipped.
            const int button = MouseButtonIndex(event.button.button);
            if (button >= 0 && event.type == SDL_MOUSEBUTTONDOWN)
                mLatch.Press(uint32_t(button));
            else if (button >= 0)
                mLatch.Release(uint32_t(button));
        }
    }

    // Turns key events into presses and releases for the latch, which GetDeviceState reads, and
    // into changes for the buffer, which GetDeviceData reads.
    void WatchKeyboard(const SDL_Event& event)
    {
        if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP)
            return;
        const SDL_Scancode scancode = event.key.keysym.scancode;
        const BYTE code = DIKFromScancode(scancode);
        // Keys without a code are dropped before the filter, the latch and the buffer, as code 0
        // stands for no key.
        if (code == 0)
            return;
        // Two times are used: the event's own timestamp goes into the buffered change, while the
        // time from mKeyTimes only helps the filter tell presses from repeats.
        const DWORD time = event.key.timestamp;
        const uint32_t happened = mKeyTimes.TimeOf(event.key);
        if (event.type == SDL_KEYUP)
        {
            // The filter goes by SDL scancode and the latch by key code, so the two calls take
            // different numbers for the same key.
            mDownFilter.Release(uint32_t(scancode));
            mLatch.Release(code);
            Buffer(code, false, time);
            return;
        }
        // The system's own repeats change nothing: the key stays down.
        const bool repeat = event.key.repeat != 0;
        if (!mDownFilter.IsPress(uint32_t(scancode), repeat, happened))
            return;
        // A "repeat" that is a new press: its release was lost on the way.
        if (repeat)
        {
            // Supplies the missing release with the new press's time, so a reader of the buffer
            // sees up and then down instead of two downs in a row.
            mLatch.Release(code);
            Buffer(code, false, time);
        }
        // The modifiers held with it read down with its press: a chord
        // tapped faster than the frames still reads as one.
        static constexpr struct
        {
            Uint16 modifier;
            BYTE code;
        } kModifiers[] = {{KMOD_LSHIFT, DIK_LSHIFT}, {KMOD_RSHIFT, DIK_RSHIFT}, {KMOD_LCTRL, DIK_LCONTROL},
                          {KMOD_RCTRL, DIK_RCONTROL}, {KMOD_LALT, DIK_LMENU},   {KMOD_RALT, DIK_RMENU},
                          {KMOD_LGUI, DIK_LWIN},      {KMOD_RGUI, DIK_RWIN}};
        // The event carries the modifiers held at its moment. They go to the latch only; the
        // buffer gets modifier changes from their own key events.
        for (const auto& modifier : kModifiers)
        {
            if (event.key.keysym.mod & modifier.modifier)
                mLatch.PressModifier(modifier.code);
        }
        mLatch.Press(code);
        Buffer(code, true, time);
    }

    // One change for GetDeviceData, when the keyboard buffers.
    void Buffer(BYTE code, bool down, DWORD time)
    {
        if (mBufferSize == 0)
            return;
        // When full, the newest change is dropped and the older ones stay, so what is read remains
        // an unbroken run up to the loss.
        if (mBuffer.size() >= mBufferSize)
        {
            mOverflowed = true;
            return;
        }
        DIDEVICEOBJECTDATA change = {};
        // The key code doubles as the key's byte offset in the 256-byte keyboard state.
        change.dwOfs = code;
        // The high bit means down, as in the state arrays.
        change.dwData = down ? 0x80 : 0;
        change.dwTimeStamp = time;
        change.dwSequence = ++gSequence;
        mBuffer.push_back(change);
    }

    // The state's button of an SDL mouse button; -1 past the eighth.
    static int MouseButtonIndex(int sdlButton)
    {
        // SDL numbers the middle button 2 and the right one 3, while the state wants right before
        // middle: SDL's 3 gives index 1 and its 2 gives index 2.
        for (int i = 0; i < 8; ++i)
        {
            if (kSDLMouseButtons[i] == sdlButton)
                return i;
        }
        return -1;
    }

    // Checks that the header begins a DIPROPDWORD addressed to the whole device, which the
    // callers' casts depend on. A malformed header is reported before the question whether the
    // device can buffer at all.
    HRESULT CheckBufferSizeHeader(const DIPROPHEADER* header) const
    {
        if (!header || header->dwSize != sizeof(DIPROPDWORD) || header->dwHeaderSize != sizeof(DIPROPHEADER) ||
            header->dwHow != DIPH_DEVICE || header->dwObj != 0)
            return DIERR_INVALIDPARAM;
        return mKind == kKeyboard ? DI_OK : DIERR_UNSUPPORTED;
    }

    // A background device counts as focused whatever window is active, so it never loses its input
    // this way.
    bool HasFocus() const { return !mForeground || GetFocusWindow() == mWindow; }

    // A foreground device whose window lost the focus has lost its input,
    // and what it held unread.
    HRESULT CheckAcquired()
    {
        // GetDeviceState, GetDeviceData and Poll come through here first. Nothing else in the
        // device notices a lost focus, so the loss takes effect at the next of these calls.
        if (!mAcquired)
            return DIERR_NOTACQUIRED;
        if (!HasFocus())
        {
            mAcquired = false;
            // Lets Watch go on listening for a keyboard and tells Acquire to keep what was heard.
            // What came before this point is forgotten just below.
            mLost = true;
            ForgetInput();
            return DIERR_INPUTLOST;
        }
        return DI_OK;
    }

    // A key event SDL addresses to the window of a keyboard that lost its
    // input: the window has the focus again. The window layer says so only
    // once it handles the event, after SDL queued the keys behind it, and the
    // program acquires the keyboard again later still.
    bool HeardWhileLost(const SDL_Event& event) const
    {
        // mLost is set only for a foreground device, and SetCooperativeLevel demands a window for
        // those, so mWindow is not null past this test.
        if (!mLost || mKind != kKeyboard || (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP))
            return false;
        SDL_Window* window = Win32GetSdlWindow(mWindow);
        // Keys for another window of the program do not count; without an SDL window there is
        // nothing to compare and the event is ignored.
        return window && event.key.windowID == SDL_GetWindowID(window);
    }

    // Empties all that waits to be read. The filter and the key times are left alone, so they
    // carry on across acquisitions.
    void ForgetInput()
    {
        mMotionX = 0;
        mMotionY = 0;
        mWheel = 0;
        mLatch.Clear();
        mBuffer.clear();
        mOverflowed = false;
    }

    // Always 0..32: SDL reports an error as a negative number, and a joystick with more axes is
    // cut to what the state can hold. Loops up to this count may index kAxisOffsets and mRanges
    // directly.
    int AxisCount() const
    {
        const int axes = mJoystick ? SDL_JoystickNumAxes(mJoystick) : 0;
        return axes < 0 ? 0 : (axes > kMaxAxes ? kMaxAxes : axes);
    }

    // The axis a range property names (-1: every axis).
    HRESULT FindRangeAxis(const GUID& property, const DIPROPHEADER* header, int& axis) const
    {
        // Serves GetProperty and SetProperty alike, so both refuse the same headers with the same
        // errors; axis is only set on success.
        if (!(property == DIPROP_RANGE))
            return DIERR_UNSUPPORTED;
        // The size test is what allows the callers to treat the header as a DIPROPRANGE.
        if (!header || header->dwSize != sizeof(DIPROPRANGE) || header->dwHeaderSize != sizeof(DIPROPHEADER))
            return DIERR_INVALIDPARAM;
        if (mKind != kJoystick)
            return DIERR_UNSUPPORTED;
        if (header->dwHow == DIPH_DEVICE && header->dwObj == 0)
        {
            axis = -1;
            return DI_OK;
        }
        for (int i = 0; i < AxisCount(); ++i)
        {
            // An axis can be named by the id EnumObjects reported or by its offset in the state:
            // DIPH_BYOFFSET with the offset of lZ finds axis 2, provided the joystick has three
            // axes or more.
            const DWORD type = DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(DWORD(i));
            if ((header->dwHow == DIPH_BYID && header->dwObj == type) ||
                (header->dwHow == DIPH_BYOFFSET && header->dwObj == kAxisOffsets[i]))
            {
                axis = i;
                return DI_OK;
            }
        }
        return DIERR_OBJECTNOTFOUND;
    }

    // Motion and wheel are relative, so reading takes them: a second read with no events between
    // gives 0.
    void ReadMouse(DIMOUSESTATE2& state)
    {
        state.lX = mMotionX;
        state.lY = mMotionY;
        state.lZ = mWheel;
        mMotionX = 0;
        mMotionY = 0;
        mWheel = 0;
        const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
        // Opens one round of reads in the latch; the Read calls for all the buttons follow it.
        mLatch.BeginRead();
        // Each button combines its state now with the presses noted by Watch, so a click that
        // began and ended between two reads is not missed.
        for (int i = 0; i < 8; ++i)
            state.rgbButtons[i] = mLatch.Read(uint32_t(i), (buttons & SDL_BUTTON(kSDLMouseButtons[i])) != 0) ? 0x80 : 0;
    }

    // Translates SDL's held keys to key codes first and asks the latch second, because several
    // scancodes can share a code and each code should be read once.
    void ReadKeyboard(BYTE* keys)
    {
        int count = 0;
        const Uint8* state = SDL_GetKeyboardState(&count);
        bool down[256] = {};
        for (int scancode = 0; state && scancode < count; ++scancode)
        {
            // Held keys without a code all land in down[0], which the loop below skips by starting
            // at 1.
            if (state[scancode])
                down[DIKFromScancode(scancode)] = true;
        }
        mLatch.BeginRead();
        for (int code = 1; code < 256; ++code)
            keys[code] = mLatch.Read(uint32_t(code), down[code]) ? 0x80 : 0;
    }

    // Fills axes, hats and buttons at the offsets EnumObjects reports, each limited to what the
    // state holds.
    void ReadJoystick(DIJOYSTATE2& state)
    {
        BYTE* bytes = reinterpret_cast<BYTE*>(&state);
        for (int i = 0; i < AxisCount(); ++i)
        {
            // SDL reads -32768..32767; the axis reports within its range.
            const int64_t raw = int64_t(SDL_JoystickGetAxis(mJoystick, i)) + 32768;
            // Worked in 64 bits because the product exceeds 32: 65535 * 65535 already does. With a
            // range of -1000..1000 a centred axis gives 32768 * 2000 / 65535 = 1000, hence 0;
            // SDL's extremes give raw 0 and 65535, hence exactly lMin and lMax.
            const int64_t span = int64_t(mRanges[i].lMax) - mRanges[i].lMin;
            const LONG value = LONG(mRanges[i].lMin + raw * span / 65535);
            memcpy(bytes + kAxisOffsets[i], &value, sizeof(value));
        }
        const int hats = SDL_JoystickNumHats(mJoystick);
        // Hats the joystick lacks read as centred; the 0 left by the clearing would mean up.
        for (int i = 0; i < 4; ++i)
            state.rgdwPOV[i] = i < hats ? PovOfHat(SDL_JoystickGetHat(mJoystick, i)) : 0xFFFFFFFFu;
        const int buttons = SDL_JoystickNumButtons(mJoystick);
        mLatch.BeginRead();
        for (int i = 0; i < buttons && i < 128; ++i)
            state.rgbButtons[i] = mLatch.Read(uint32_t(i), SDL_JoystickGetButton(mJoystick, i) != 0) ? 0x80 : 0;
    }

    Kind mKind;
    // Owned and closed by the destructor; null unless mKind is kJoystick.
    SDL_Joystick* mJoystick;
    // Null until SetDataFormat succeeds, then one of the global formats; not owned.
    const DIDATAFORMAT* mFormat = nullptr;
    HWND mWindow = nullptr;
    bool mForeground = false;
    // Kept apart from mWindow because a background device may be set up with a null window.
    bool mLevelSet = false;
    bool mAcquired = false;
    bool mLost = false; // lost its input with its window's focus, not released by the program
    LONG mMotionX = 0;
    LONG mMotionY = 0;
    LONG mWheel = 0;
    // Indexed by axis like kAxisOffsets; only lMin and lMax are used.
    DIPROPRANGE mRanges[kMaxAxes] = {};
    SDL_JoystickID mJoystickId = -1;
    // Presses between two reads of the state: keys by key code, mouse and
    // joystick buttons by index.
    NPressLatch mLatch;
    NKeyDownFilter mDownFilter; // by SDL scancode
    NSdlKeyTimes mKeyTimes;     // for mDownFilter
    // In changes, not bytes; 0 means the device does not buffer.
    DWORD mBufferSize = 0;
    std::deque<DIDEVICEOBJECTDATA> mBuffer; // oldest first
    // A change was dropped since the last read that took changes out.
    bool mOverflowed = false;
};

// ---- The joystick settings and the DirectInput object ----

class JoyConfig : public RefCounted<IDirectInputJoyConfig8>
{
public:
    HRESULT QueryInterface(const GUID&, void** object) override
    {
        if (object)
            *object = nullptr;
        return DIERR_NOINTERFACE;
    }

    // The caller sets dwSize beforehand, and a mismatch is refused. Only the instance GUID is ever
    // filled in, when asked for; the other fields keep what they held.
    HRESULT GetConfig(UINT joystick, DIJOYCONFIG* config, DWORD flags) override
    {
        if (!config || config->dwSize != sizeof(DIJOYCONFIG))
            return DIERR_INVALIDPARAM;
        // Compared in 64 bits so that a negative error from SDL stays negative and ends the count,
        // instead of turning into a huge unsigned number.
        if (int64_t(joystick) >= SDL_NumJoysticks())
            return kNoMoreItems;
        if (flags & DIJC_GUIDINSTANCE)
            config->guidInstance = JoystickInstanceGuid(int(joystick));
        return DI_OK;
    }
};

// Lists the devices and creates them. The GUIDs given to the callback in EnumDevices are those
// CreateDevice looks for, so a program can pass them straight on.
class DirectInput : public RefCounted<IDirectInput8A>
{
    static BOOL ListSystemDevice(const GUID& guid, DWORD type, const char* name, LPDIENUMDEVICESCALLBACKA callback,
                                 void* context)
    {
        DIDEVICEINSTANCEA instance = {};
        instance.dwSize = sizeof(instance);
        // There is one mouse and one keyboard, so instance and product share a GUID.
        instance.guidInstance = guid;
        instance.guidProduct = guid;
        instance.dwDevType = type;
        CopyName(instance.tszInstanceName, name);
        CopyName(instance.tszProductName, name);
        return callback(&instance, context);
    }

public:
    HRESULT QueryInterface(const GUID& id, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (id == IID_IDirectInput8A)
        {
            // This hands out the same object again and so needs another reference; the settings
            // object below is a new one on each request.
            AddRef();
            *object = static_cast<IDirectInput8A*>(this);
            return DI_OK;
        }
        if (id == IID_IDirectInputJoyConfig8)
        {
            *object = static_cast<IDirectInputJoyConfig8*>(new JoyConfig());
            return DI_OK;
        }
        return DIERR_NOINTERFACE;
    }

    HRESULT CreateDevice(const GUID& instance, IDirectInputDevice8A** device, IUnknown* outer) override
    {
        // An outer object would mean COM aggregation, which is refused.
        if (!device || outer)
            return DIERR_INVALIDPARAM;
        *device = nullptr;
        if (instance == GUID_SysMouse)
            *device = new Device(Device::kMouse, nullptr);
        else if (instance == GUID_SysKeyboard)
            *device = new Device(Device::kKeyboard, nullptr);
        else
        {
            // Looked up at each creation because SDL's joystick indexes can shift when devices
            // come and go, while the GUID is what the program kept.
            const int index = JoystickIndexOfGuid(instance);
            if (index < 0)
                return DIERR_DEVICENOTREG;
            // The handle passes to the new Device, which closes it.
            SDL_Joystick* joystick = SDL_JoystickOpen(index);
            if (!joystick)
                return DIERR_GENERIC;
            *device = new Device(Device::kJoystick, joystick);
        }
        return DI_OK;
    }

    // Goes through mouse, keyboard and joysticks in that order, as the class asks. DIENUM_STOP
    // from the callback ends the whole listing and still counts as success.
    HRESULT EnumDevices(DWORD deviceClass, LPDIENUMDEVICESCALLBACKA callback, void* context, DWORD) override
    {
        if (!callback)
            return DIERR_INVALIDPARAM;
        const bool all = deviceClass == DI8DEVCLASS_ALL;
        if ((all || deviceClass == DI8DEVCLASS_POINTER) &&
            ListSystemDevice(GUID_SysMouse, DI8DEVTYPE_MOUSE, "Mouse", callback, context) == DIENUM_STOP)
            return DI_OK;
        if ((all || deviceClass == DI8DEVCLASS_KEYBOARD) &&
            ListSystemDevice(GUID_SysKeyboard, DI8DEVTYPE_KEYBOARD, "Keyboard", callback, context) == DIENUM_STOP)
            return DI_OK;
        // An unknown class is no error; it lists nothing.
        if (!all && deviceClass != DI8DEVCLASS_GAMECTRL)
            return DI_OK;
        const int count = SDL_NumJoysticks();
        for (int index = 0; index < count; ++index)
        {
            DIDEVICEINSTANCEA instance = {};
            instance.dwSize = sizeof(instance);
            instance.guidInstance = JoystickInstanceGuid(index);
            instance.guidProduct = JoystickProductGuid(index);
            instance.dwDevType = SDL_IsGameController(index) ? DI8DEVTYPE_GAMEPAD : DI8DEVTYPE_JOYSTICK;
            CopyName(instance.tszInstanceName, SDL_JoystickNameForIndex(index));
            CopyName(instance.tszProductName, SDL_JoystickNameForIndex(index));
            // HID's generic desktop page, on which usage 5 is a game pad and 4 a joystick.
            instance.wUsagePage = 1;
            instance.wUsage = instance.dwDevType == DI8DEVTYPE_GAMEPAD ? 5 : 4;
            if (callback(&instance, context) == DIENUM_STOP)
                break;
        }
        return DI_OK;
    }
};
} // namespace

// Clears the result before the other checks, so each later failure leaves null. Only the exact
// version and the IDirectInput8A interface are accepted.
HRESULT DirectInput8Create(HINSTANCE, DWORD version, const GUID& interfaceId, void** out, IUnknown* outer)
{
    if (!out)
        return DIERR_INVALIDPARAM;
    *out = nullptr;
    if (version != DIRECTINPUT_VERSION || outer)
        return DIERR_INVALIDPARAM;
    if (!(interfaceId == IID_IDirectInput8A))
        return DIERR_NOINTERFACE;
    // Comes before the object exists, since enumerating and opening joysticks through it needs
    // SDL's joysticks running.
    if (!StartSDLJoysticks())
        return DIERR_NOTINITIALIZED;
    *out = static_cast<IDirectInput8A*>(new DirectInput());
    return DI_OK;
}
