#pragma once
// Our Win32 raw-input device list over SDL2: the system mouse and keyboard,
// and one HID device per attached SDL joystick carrying its USB vendor and
// product ids. A device handle stays valid while its device is attached.
// Main thread only.

#include "d3d9/layer/win32/WinTypes.h"

inline constexpr DWORD RIM_TYPEMOUSE = 0;
inline constexpr DWORD RIM_TYPEKEYBOARD = 1;
inline constexpr DWORD RIM_TYPEHID = 2;
inline constexpr UINT RIDI_DEVICEINFO = 0x2000000b;

struct RAWINPUTDEVICELIST
{
    HANDLE hDevice;
    DWORD dwType;
};

struct RID_DEVICE_INFO_MOUSE
{
    DWORD dwId;
    DWORD dwNumberOfButtons;
    DWORD dwSampleRate;
    BOOL fHasHorizontalWheel;
};

struct RID_DEVICE_INFO_KEYBOARD
{
    DWORD dwType;
    DWORD dwSubType;
    DWORD dwKeyboardMode;
    DWORD dwNumberOfFunctionKeys;
    DWORD dwNumberOfIndicators;
    DWORD dwNumberOfKeysTotal;
};

struct RID_DEVICE_INFO_HID
{
    DWORD dwVendorId;
    DWORD dwProductId;
    DWORD dwVersionNumber;
    WORD usUsagePage;
    WORD usUsage;
};

struct RID_DEVICE_INFO
{
    DWORD cbSize;
    DWORD dwType;
    union
    {
        RID_DEVICE_INFO_MOUSE mouse;
        RID_DEVICE_INFO_KEYBOARD keyboard;
        RID_DEVICE_INFO_HID hid;
    };
};
static_assert(sizeof(RID_DEVICE_INFO) == 32);

// With a null list: the device count into count, answer 0. Otherwise the
// devices, answering their number; (UINT)-1 with the needed count when count
// is too small or entrySize is not a list entry's size.
UINT GetRawInputDeviceList(RAWINPUTDEVICELIST* list, UINT* count, UINT entrySize);
// RIDI_DEVICEINFO only: with null data the needed size into size, answer 0;
// else the bytes written, or (UINT)-1 for a short buffer, an unknown device
// or another command.
UINT GetRawInputDeviceInfoA(HANDLE device, UINT command, void* data, UINT* size);
