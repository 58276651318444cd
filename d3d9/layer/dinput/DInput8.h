#pragma once
// Our DirectInput 8 over SDL2: the names, records, constants and interface
// methods the Direct3D build's input handler calls, and nothing more. The
// system mouse reads SDL's relative motion, its buttons and the wheel; the
// system keyboard reads SDL's key state under DirectInput key codes (PC scan
// codes, set 1); game controllers are SDL's joysticks, listed with product
// GUIDs that carry their USB vendor and product ids. Devices of a foreground
// cooperative level acquire only while their window has the focus
// (WinFocus.h), and lose acquisition when it goes, with what they held
// unread. A keyboard that lost it keeps the keys pressed once its window has
// the focus back, before the program acquires it again: they are the
// window's. A key pressed while another window has the focus never reaches
// it.
//
// Records keep the field layout of the 32-bit platform. GUID values of our
// own identify devices and properties; nothing outside this layer reads them.
// Objects count their references; the interface that DirectInput8Create hands
// out and the devices it makes are released by their last Release. Main
// thread only.
//
// A device's state shows the presses and releases since it was last read
// again (NPressLatch): a key or button that went down and up between two
// reads reads down in one read and up in a later one, in the order the
// changes came, so that no tap between two reads is lost. The keyboard also
// keeps its changes in order as buffered data (DIPROP_BUFFERSIZE,
// GetDeviceData); a key's press that SDL calls a repeat of a key still down
// while its release was lost (NKeyDownFilter) is a release and a press there.

#include "d3d9/layer/win32/WinTypes.h"

inline constexpr DWORD DIRECTINPUT_VERSION = 0x0800;

inline constexpr HRESULT DI_OK = S_OK;
inline constexpr HRESULT DI_NOEFFECT = S_FALSE;
inline constexpr HRESULT DI_BUFFEROVERFLOW = S_FALSE;
inline constexpr HRESULT DIERR_GENERIC = E_FAIL;
inline constexpr HRESULT DIERR_INVALIDPARAM = E_INVALIDARG;
inline constexpr HRESULT DIERR_NOINTERFACE = E_NOINTERFACE;
inline constexpr HRESULT DIERR_UNSUPPORTED = E_NOTIMPL;
inline constexpr HRESULT DIERR_OTHERAPPHASPRIO = E_ACCESSDENIED;
inline constexpr HRESULT DIERR_OBJECTNOTFOUND = HRESULT(0x80070002u);
inline constexpr HRESULT DIERR_NOTACQUIRED = HRESULT(0x8007000Cu);
inline constexpr HRESULT DIERR_NOTINITIALIZED = HRESULT(0x80070015u);
inline constexpr HRESULT DIERR_INPUTLOST = HRESULT(0x8007001Eu);
inline constexpr HRESULT DIERR_ACQUIRED = HRESULT(0x800700AAu);
inline constexpr HRESULT DIERR_DEVICENOTREG = HRESULT(0x80040154u);
inline constexpr HRESULT DIERR_NOTBUFFERED = HRESULT(0x80040207u);

// Device classes and listing flags.
inline constexpr DWORD DI8DEVCLASS_ALL = 0;
inline constexpr DWORD DI8DEVCLASS_POINTER = 2;
inline constexpr DWORD DI8DEVCLASS_KEYBOARD = 3;
inline constexpr DWORD DI8DEVCLASS_GAMECTRL = 4;
inline constexpr DWORD DIEDFL_ATTACHEDONLY = 0x1;
inline constexpr DWORD DI8DEVTYPE_MOUSE = 0x12;
inline constexpr DWORD DI8DEVTYPE_KEYBOARD = 0x13;
inline constexpr DWORD DI8DEVTYPE_JOYSTICK = 0x14;
inline constexpr DWORD DI8DEVTYPE_GAMEPAD = 0x15;

inline constexpr BOOL DIENUM_STOP = 0;
inline constexpr BOOL DIENUM_CONTINUE = 1;

// Cooperative levels.
inline constexpr DWORD DISCL_EXCLUSIVE = 0x1;
inline constexpr DWORD DISCL_NONEXCLUSIVE = 0x2;
inline constexpr DWORD DISCL_FOREGROUND = 0x4;
inline constexpr DWORD DISCL_BACKGROUND = 0x8;

// Object types: the low byte is the kind, bits 8-23 the instance number.
inline constexpr DWORD DIDFT_ALL = 0x0;
inline constexpr DWORD DIDFT_RELAXIS = 0x1;
inline constexpr DWORD DIDFT_ABSAXIS = 0x2;
inline constexpr DWORD DIDFT_AXIS = 0x3;
inline constexpr DWORD DIDFT_PSHBUTTON = 0x4;
inline constexpr DWORD DIDFT_BUTTON = 0xC;
inline constexpr DWORD DIDFT_POV = 0x10;
constexpr DWORD DIDFT_MAKEINSTANCE(DWORD instance)
{
    return (instance & 0xFFFF) << 8;
}
constexpr DWORD DIDFT_GETINSTANCE(DWORD type)
{
    return (type >> 8) & 0xFFFF;
}

// Property headers: how the object is named.
inline constexpr DWORD DIPH_DEVICE = 0;
inline constexpr DWORD DIPH_BYOFFSET = 1;
inline constexpr DWORD DIPH_BYID = 2;

inline constexpr DWORD DIJC_GUIDINSTANCE = 0x1;

// Data-format flags.
inline constexpr DWORD DIDF_ABSAXIS = 0x1;
inline constexpr DWORD DIDF_RELAXIS = 0x2;

// Key codes of the keyboard state (PC scan codes, set 1; extended keys with
// bit 7 set).
enum : BYTE
{
    DIK_ESCAPE = 0x01,
    DIK_1 = 0x02,
    DIK_2 = 0x03,
    DIK_3 = 0x04,
    DIK_4 = 0x05,
    DIK_5 = 0x06,
    DIK_6 = 0x07,
    DIK_7 = 0x08,
    DIK_8 = 0x09,
    DIK_9 = 0x0A,
    DIK_0 = 0x0B,
    DIK_MINUS = 0x0C,
    DIK_EQUALS = 0x0D,
    DIK_BACK = 0x0E,
    DIK_TAB = 0x0F,
    DIK_Q = 0x10,
    DIK_W = 0x11,
    DIK_E = 0x12,
    DIK_R = 0x13,
    DIK_T = 0x14,
    DIK_Y = 0x15,
    DIK_U = 0x16,
    DIK_I = 0x17,
    DIK_O = 0x18,
    DIK_P = 0x19,
    DIK_LBRACKET = 0x1A,
    DIK_RBRACKET = 0x1B,
    DIK_RETURN = 0x1C,
    DIK_LCONTROL = 0x1D,
    DIK_A = 0x1E,
    DIK_S = 0x1F,
    DIK_D = 0x20,
    DIK_F = 0x21,
    DIK_G = 0x22,
    DIK_H = 0x23,
    DIK_J = 0x24,
    DIK_K = 0x25,
    DIK_L = 0x26,
    DIK_SEMICOLON = 0x27,
    DIK_APOSTROPHE = 0x28,
    DIK_GRAVE = 0x29,
    DIK_LSHIFT = 0x2A,
    DIK_BACKSLASH = 0x2B,
    DIK_Z = 0x2C,
    DIK_X = 0x2D,
    DIK_C = 0x2E,
    DIK_V = 0x2F,
    DIK_B = 0x30,
    DIK_N = 0x31,
    DIK_M = 0x32,
    DIK_COMMA = 0x33,
    DIK_PERIOD = 0x34,
    DIK_SLASH = 0x35,
    DIK_RSHIFT = 0x36,
    DIK_MULTIPLY = 0x37,
    DIK_LMENU = 0x38,
    DIK_SPACE = 0x39,
    DIK_CAPITAL = 0x3A,
    DIK_F1 = 0x3B,
    DIK_F2 = 0x3C,
    DIK_F3 = 0x3D,
    DIK_F4 = 0x3E,
    DIK_F5 = 0x3F,
    DIK_F6 = 0x40,
    DIK_F7 = 0x41,
    DIK_F8 = 0x42,
    DIK_F9 = 0x43,
    DIK_F10 = 0x44,
    DIK_NUMLOCK = 0x45,
    DIK_SCROLL = 0x46,
    DIK_NUMPAD7 = 0x47,
    DIK_NUMPAD8 = 0x48,
    DIK_NUMPAD9 = 0x49,
    DIK_SUBTRACT = 0x4A,
    DIK_NUMPAD4 = 0x4B,
    DIK_NUMPAD5 = 0x4C,
    DIK_NUMPAD6 = 0x4D,
    DIK_ADD = 0x4E,
    DIK_NUMPAD1 = 0x4F,
    DIK_NUMPAD2 = 0x50,
    DIK_NUMPAD3 = 0x51,
    DIK_NUMPAD0 = 0x52,
    DIK_DECIMAL = 0x53,
    DIK_OEM_102 = 0x56,
    DIK_F11 = 0x57,
    DIK_F12 = 0x58,
    DIK_F13 = 0x64,
    DIK_F14 = 0x65,
    DIK_F15 = 0x66,
    DIK_KANA = 0x70,
    DIK_ABNT_C1 = 0x73,
    DIK_CONVERT = 0x79,
    DIK_NOCONVERT = 0x7B,
    DIK_YEN = 0x7D,
    DIK_NUMPADEQUALS = 0x8D,
    DIK_PREVTRACK = 0x90,
    DIK_NEXTTRACK = 0x99,
    DIK_NUMPADENTER = 0x9C,
    DIK_RCONTROL = 0x9D,
    DIK_MUTE = 0xA0,
    DIK_CALCULATOR = 0xA1,
    DIK_PLAYPAUSE = 0xA2,
    DIK_MEDIASTOP = 0xA4,
    DIK_VOLUMEDOWN = 0xAE,
    DIK_VOLUMEUP = 0xB0,
    DIK_WEBHOME = 0xB2,
    DIK_NUMPADCOMMA = 0xB3,
    DIK_DIVIDE = 0xB5,
    DIK_SYSRQ = 0xB7,
    DIK_RMENU = 0xB8,
    DIK_PAUSE = 0xC5,
    DIK_HOME = 0xC7,
    DIK_UP = 0xC8,
    DIK_PRIOR = 0xC9,
    DIK_LEFT = 0xCB,
    DIK_RIGHT = 0xCD,
    DIK_END = 0xCF,
    DIK_DOWN = 0xD0,
    DIK_NEXT = 0xD1,
    DIK_INSERT = 0xD2,
    DIK_DELETE = 0xD3,
    DIK_LWIN = 0xDB,
    DIK_RWIN = 0xDC,
    DIK_APPS = 0xDD,
    DIK_POWER = 0xDE,
    DIK_SLEEP = 0xDF,
};

// The DirectInput key code of an SDL scancode, 0 for keys DirectInput has
// no code for; and back, -1 for codes no SDL key produces.
BYTE DIKFromScancode(int scancode);
int ScancodeFromDIK(BYTE code);
// The ASCII character the key of a DirectInput key code types on the current
// keyboard layout without modifiers; 0 when it types none.
char LayoutCharacterOfDIK(BYTE code);

struct DIDATAFORMAT
{
    DWORD dwSize;
    DWORD dwObjSize;
    DWORD dwFlags;
    DWORD dwDataSize; // bytes of the state GetDeviceState fills
    DWORD dwNumObjs;
    const void* rgodf;
};

// Relative mouse with eight buttons (20 bytes), the keyboard (256 bytes), and
// the extended joystick with absolute axes (272 bytes).
extern const DIDATAFORMAT c_dfDIMouse2;
extern const DIDATAFORMAT c_dfDIKeyboard;
extern const DIDATAFORMAT c_dfDIJoystick2;

struct DIMOUSESTATE2
{
    LONG lX;
    LONG lY;
    LONG lZ; // wheel, 120 per notch
    BYTE rgbButtons[8]; // 0x80 while down: left, right, middle, then extra buttons
};
static_assert(sizeof(DIMOUSESTATE2) == 20);

struct DIJOYSTATE2
{
    LONG lX;
    LONG lY;
    LONG lZ;
    LONG lRx;
    LONG lRy;
    LONG lRz;
    LONG rglSlider[2];
    DWORD rgdwPOV[4]; // hundredths of degrees clockwise from north; low word 0xFFFF when centred
    BYTE rgbButtons[128];
    LONG lVX;
    LONG lVY;
    LONG lVZ;
    LONG lVRx;
    LONG lVRy;
    LONG lVRz;
    LONG rglVSlider[2];
    LONG lAX;
    LONG lAY;
    LONG lAZ;
    LONG lARx;
    LONG lARy;
    LONG lARz;
    LONG rglASlider[2];
    LONG lFX;
    LONG lFY;
    LONG lFZ;
    LONG lFRx;
    LONG lFRy;
    LONG lFRz;
    LONG rglFSlider[2];
};
static_assert(sizeof(DIJOYSTATE2) == 272);

struct DIDEVICEINSTANCEA
{
    DWORD dwSize;
    GUID guidInstance;
    // Data1 is the product id times 65536 plus the vendor id.
    GUID guidProduct;
    DWORD dwDevType;
    CHAR tszInstanceName[260];
    CHAR tszProductName[260];
    GUID guidFFDriver;
    WORD wUsagePage;
    WORD wUsage;
};
static_assert(sizeof(DIDEVICEINSTANCEA) == 580);

struct DIDEVICEOBJECTINSTANCEA
{
    DWORD dwSize;
    GUID guidType;
    DWORD dwOfs;  // byte offset of the object in the joystick state
    DWORD dwType; // kind and instance (DIDFT_*)
    DWORD dwFlags;
    CHAR tszName[260];
};

struct DIPROPHEADER
{
    DWORD dwSize;
    DWORD dwHeaderSize;
    DWORD dwObj;
    DWORD dwHow;
};

struct DIPROPRANGE
{
    DIPROPHEADER diph;
    LONG lMin;
    LONG lMax;
};

struct DIPROPDWORD
{
    DIPROPHEADER diph;
    DWORD dwData;
};

// One buffered change of a device object: for the keyboard dwOfs is the key
// code and the high bit of dwData's low byte is set when the key went down.
struct DIDEVICEOBJECTDATA
{
    DWORD dwOfs;
    DWORD dwData;
    DWORD dwTimeStamp; // milliseconds
    DWORD dwSequence;  // rises by one with every change the layer buffers
    uintptr_t uAppData;
};

struct DIJOYRANGE
{
    DWORD jpMin[6];
    DWORD jpMax[6];
    DWORD jpCenter[6];
};

struct DIJOYHWCONFIG
{
    DWORD dwFlags;
    DWORD dwNumButtons;
    DWORD dwUsageSettings;
    DIJOYRANGE jrvHardware;
    DWORD dwPOVValues[4];
    DWORD dwCalFlags;
    DWORD dwType;
    DWORD dwReserved;
};

struct DIJOYCONFIG
{
    DWORD dwSize;
    GUID guidInstance;
    DIJOYHWCONFIG hwc;
    DWORD dwGain;
    WCHAR wszType[256];
    WCHAR wszCallout[256];
    GUID guidGameport;
};
static_assert(sizeof(DIJOYCONFIG) == 1176);

extern const GUID GUID_SysMouse;
extern const GUID GUID_SysKeyboard;
extern const GUID GUID_XAxis;
extern const GUID GUID_YAxis;
extern const GUID GUID_ZAxis;
extern const GUID GUID_RxAxis;
extern const GUID GUID_RyAxis;
extern const GUID GUID_RzAxis;
extern const GUID GUID_Slider;
extern const GUID GUID_Button;
extern const GUID GUID_POV;
extern const GUID IID_IDirectInput8A;
extern const GUID IID_IDirectInputJoyConfig8;
// Axis range of one object (DIPROPRANGE); a new joystick reads 0..65535.
extern const GUID DIPROP_RANGE;
// How many changes the device buffers (DIPROPDWORD of the device, keyboard
// only); 0, the default, buffers none.
extern const GUID DIPROP_BUFFERSIZE;

using LPDIENUMDEVICESCALLBACKA = BOOL (*)(const DIDEVICEINSTANCEA* instance, void* context);
using LPDIENUMDEVICEOBJECTSCALLBACKA = BOOL (*)(const DIDEVICEOBJECTINSTANCEA* object, void* context);

struct IDirectInputDevice8A : IUnknown
{
    // Lists the joystick's axes, POV hats and buttons of the kinds in flags
    // (DIDFT_ALL: every one).
    virtual HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, void* context, DWORD flags) = 0;
    virtual HRESULT GetProperty(const GUID& property, DIPROPHEADER* header) = 0;
    virtual HRESULT SetProperty(const GUID& property, const DIPROPHEADER* header) = 0;
    virtual HRESULT Acquire() = 0;
    virtual HRESULT Unacquire() = 0;
    // size must be the data format's state size.
    virtual HRESULT GetDeviceState(DWORD size, void* data) = 0;
    // Takes up to *count buffered changes, oldest first, into data and sets
    // *count to the number taken. DI_BUFFEROVERFLOW: changes were dropped
    // since the last call because the buffer was full.
    virtual HRESULT GetDeviceData(DWORD objectSize, DIDEVICEOBJECTDATA* data, DWORD* count, DWORD flags) = 0;
    virtual HRESULT SetDataFormat(const DIDATAFORMAT* format) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    virtual HRESULT Poll() = 0;
};

struct IDirectInput8A : IUnknown
{
    virtual HRESULT CreateDevice(const GUID& instance, IDirectInputDevice8A** device, IUnknown* outer) = 0;
    virtual HRESULT EnumDevices(DWORD deviceClass, LPDIENUMDEVICESCALLBACKA callback, void* context,
                                DWORD flags) = 0;
};

// The control panel's joystick settings: joystick 0 is the preferred one,
// here the first attached game controller.
struct IDirectInputJoyConfig8 : IUnknown
{
    virtual HRESULT GetConfig(UINT joystick, DIJOYCONFIG* config, DWORD flags) = 0;
};

// Starts SDL's joystick and game-controller functions when needed.
HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, const GUID& interfaceId, void** out, IUnknown* outer);
