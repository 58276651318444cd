#pragma once
// The Win32 interface of the Direct3D build, as far as the program uses it:
// window classes and windows, the message queue, window rectangles and
// placement, focus, the cursor, monitors, the bits of GDI the splash window
// draws with, the clipboard with global memory and UTF-8 / UTF-16
// conversion, key states, the computer name, message boxes, the standard
// handles of the console bridge and the Windows-shaped entry.
//
// Our own layer over SDL2: every top-level window is an SDL window showing its
// client area; the frame around it is a fixed model (AdjustWindowRect), so
// window and client rectangles follow from each other exactly. The message
// queue is fed from SDL's events each time it is read. Message boxes go to the
// platform's one message-box path, which never blocks an unattended run.
//
// Pointers are 64-bit here: handles are opaque pointers and the message
// parameters pointer-sized. Structures whose size field a caller fills carry
// the sizes of the 32-bit program (WNDCLASSEXA 48, NONCLIENTMETRICSA 340,
// MONITORINFO 40, WINDOWPLACEMENT 44, DEVMODEA 156); calls check that field.
//
// Threads: the main thread only, like the windows themselves; the code-page
// conversions, global memory and the console handles from any thread.

#include "d3d9/layer/win32/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

// ---- Basic types: d3d9/layer/win32/WinTypes.h ----

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct POINT
{
    LONG x;
    LONG y;
};

struct RECT
{
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct MSG
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

struct WNDCLASSEXA
{
    UINT cbSize; // 48
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
};
inline constexpr UINT kWndClassExSize = 48;

struct WINDOWPLACEMENT
{
    UINT length; // 44
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};
inline constexpr UINT kWindowPlacementSize = 44;

struct MONITORINFO
{
    DWORD cbSize; // 40
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
};
inline constexpr DWORD kMonitorInfoSize = 40;

// What WM_GETMINMAXINFO asks of a window procedure (lParam points to it).
// The layer fills and reads only ptMinTrackSize: the smallest window, frame
// included, that the user can size the window to; the default is the frame
// around a client area of a pixel.
struct MINMAXINFO
{
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

struct LOGFONTA
{
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[32];
};

struct NONCLIENTMETRICSA
{
    UINT cbSize; // 340
    int iBorderWidth;
    int iScrollWidth;
    int iScrollHeight;
    int iCaptionWidth;
    int iCaptionHeight;
    LOGFONTA lfCaptionFont;
    int iSmCaptionWidth;
    int iSmCaptionHeight;
    LOGFONTA lfSmCaptionFont;
    int iMenuWidth;
    int iMenuHeight;
    LOGFONTA lfMenuFont;
    LOGFONTA lfStatusFont;
    LOGFONTA lfMessageFont;
};
inline constexpr UINT kNonClientMetricsSize = 340;

struct DEVMODEA
{
    WORD dmSize; // 156
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFrequency;
};
inline constexpr WORD kDevModeSize = 156;

struct BITMAPINFOHEADER
{
    DWORD biSize; // 40
    LONG biWidth;
    LONG biHeight; // positive: rows bottom-up
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

struct RGBQUAD
{
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO
{
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

// The header of a control's notification (WM_NOTIFY).
struct NMHDR
{
    HWND hwndFrom;
    uintptr_t idFrom;
    UINT code;
};

// ---- Constants ----

// Window messages.
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_ACTIVATEAPP = 0x001C;
inline constexpr UINT WM_GETMINMAXINFO = 0x0024;
inline constexpr UINT WM_SETFONT = 0x0030;
inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr UINT WM_DISPLAYCHANGE = 0x007E;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_ENTERMENULOOP = 0x0211;
inline constexpr UINT WM_EXITMENULOOP = 0x0212;
inline constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
inline constexpr UINT WM_EXITSIZEMOVE = 0x0232;
inline constexpr UINT WM_DEVICECHANGE = 0x0219;

// WM_SIZE kinds.
inline constexpr WPARAM SIZE_RESTORED = 0;
inline constexpr WPARAM SIZE_MINIMIZED = 1;
inline constexpr WPARAM SIZE_MAXIMIZED = 2;
inline constexpr WPARAM SIZE_MAXSHOW = 3; // another window was restored
inline constexpr WPARAM SIZE_MAXHIDE = 4; // another window was maximised

// WM_ACTIVATE states (low word of wParam).
inline constexpr WPARAM WA_INACTIVE = 0;
inline constexpr WPARAM WA_ACTIVE = 1;
inline constexpr WPARAM WA_CLICKACTIVE = 2;

inline constexpr WPARAM SC_CLOSE = 0xF060;
inline constexpr WPARAM SC_KEYMENU = 0xF100;
inline constexpr WPARAM DBT_DEVNODES_CHANGED = 0x0007;

// Control notifications of the window layer's callback maps.
inline constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);
inline constexpr UINT NM_RELEASEDCAPTURE = static_cast<UINT>(-16);
inline constexpr WORD EN_CHANGE = 0x0300;
inline constexpr UINT TCM_GETCURSEL = 0x130B;
inline constexpr UINT TBM_GETPOS = 0x0400;
inline constexpr UINT TBM_GETRANGEMIN = 0x0401;
inline constexpr UINT TBM_GETRANGEMAX = 0x0402;

// Window styles.
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_CAPTION = WS_BORDER | WS_DLGFRAME;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
inline constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;
inline constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
// Never made the foreground window by the window manager: it takes no
// keyboard focus (a splash picture).
inline constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;

// Class styles.
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;

inline constexpr int GWLP_WNDPROC = -4;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;

// ShowWindow commands (also WINDOWPLACEMENT::showCmd).
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_RESTORE = 9;
inline constexpr int SW_SHOWDEFAULT = 10;

// SetWindowPos.
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(intptr_t{-1});
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(intptr_t{-2});
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;

inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;

inline constexpr DWORD MONITOR_DEFAULTTONULL = 0;
inline constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
inline constexpr DWORD MONITORINFOF_PRIMARY = 1;

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr UINT SPI_GETNONCLIENTMETRICS = 0x0029;
inline constexpr int COLOR_WINDOW = 5;

// MessageBoxA.
inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_ICONERROR = 0x00000010;
inline constexpr UINT MB_ICONWARNING = 0x00000030;
inline constexpr UINT MB_ICONINFORMATION = 0x00000040;
inline constexpr int IDOK = 1;

// Resources: an identifier in place of a name.
inline LPCSTR MAKEINTRESOURCEA(int id)
{
    return reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(static_cast<WORD>(id)));
}
inline const LPCSTR IDC_ARROW = MAKEINTRESOURCEA(32512);

// GDI.
inline constexpr DWORD BI_RGB = 0;
inline constexpr UINT DIB_RGB_COLORS = 0;
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}

// Clipboard and global memory.
inline constexpr UINT CF_UNICODETEXT = 13;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT CP_UTF8 = 65001;

// Virtual keys.
inline constexpr int VK_LBUTTON = 0x01;
inline constexpr int VK_RBUTTON = 0x02;
inline constexpr int VK_MBUTTON = 0x04;
inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12; // Alt
inline constexpr int VK_CAPITAL = 0x14;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_DELETE = 0x2E;
inline constexpr int VK_F1 = 0x70;
inline constexpr int VK_F10 = 0x79;
inline constexpr int VK_NUMLOCK = 0x90;

inline constexpr DWORD MAX_COMPUTERNAME_LENGTH = 15;

// Standard handles.
inline constexpr DWORD STD_INPUT_HANDLE = static_cast<DWORD>(-10);
inline constexpr DWORD STD_OUTPUT_HANDLE = static_cast<DWORD>(-11);
inline constexpr DWORD STD_ERROR_HANDLE = static_cast<DWORD>(-12);
inline constexpr int _O_TEXT = 0x4000;

inline WORD LOWORD(uintptr_t value)
{
    return static_cast<WORD>(value & 0xFFFF);
}
inline WORD HIWORD(uintptr_t value)
{
    return static_cast<WORD>((value >> 16) & 0xFFFF);
}
inline LPARAM MAKELPARAM(int low, int high)
{
    return static_cast<LPARAM>((static_cast<uint32_t>(static_cast<WORD>(low))) |
                               (static_cast<uint32_t>(static_cast<WORD>(high)) << 16));
}
inline WPARAM MAKEWPARAM(int low, int high)
{
    return static_cast<WPARAM>(MAKELPARAM(low, high)) & 0xFFFFFFFFu;
}

// ---- Process ----

// The program's instance; the same non-null handle for every module.
HMODULE GetModuleHandleA(LPCSTR moduleName);
DWORD GetLastError();
void SetLastError(DWORD error);
// The host name, cut to MAX_COMPUTERNAME_LENGTH. size: in, the buffer's
// characters; out, the characters written (without the NUL), or the size
// needed (with it) when the buffer is too small.
BOOL GetComputerNameA(LPSTR buffer, DWORD* size);
BOOL SwitchToThread();

// Builds the command line from main's arguments (words with blanks quoted)
// and calls entry with the program's instance, no previous instance, that
// text and SW_SHOWDEFAULT; returns its result.
using WinMainEntry = int (*)(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
int RunWinMain(int argc, char** argv, WinMainEntry entry);

// ---- Window classes and windows ----

BOOL GetClassInfoExA(HINSTANCE instance, LPCSTR className, WNDCLASSEXA* out);
// 0 (last error ERROR_CLASS_ALREADY_EXISTS) when the instance already has it.
ATOM RegisterClassExA(const WNDCLASSEXA* windowClass);
// Every window this layer makes is an SDL window with OpenGL support, hidden
// until shown; its procedure receives WM_GETMINMAXINFO, then WM_CREATE, before
// the call returns. The least size a window the user can size (WS_THICKFRAME)
// may have, as its procedure answers WM_GETMINMAXINFO, is the window
// manager's least size for it; the layer asks again as the style changes.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
                     HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// The handle is gone at once; the SDL window stays, hidden, until the layer
// is released, so a drawing context made on it stays usable.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
HWND GetParent(HWND window);
HMENU GetMenu(HWND window);
LONG GetWindowLongA(HWND window, int index);
// A style change takes effect at once: the window keeps its rectangle and the
// client area follows the new frame.
LONG SetWindowLongA(HWND window, int index, LONG value);
// GWLP_WNDPROC: the window's procedure.
LONG_PTR GetWindowLongPtrA(HWND window, int index);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
// Sends WM_SIZE and WM_MOVE, as the window's size or position changes.
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL ShowWindow(HWND window, int command);
BOOL UpdateWindow(HWND window);
BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* out);
BOOL GetWindowRect(HWND window, RECT* out);
BOOL GetClientRect(HWND window, RECT* out);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);
// The fixed frame model: thick frame 8, thin frame 3, caption 23 (17 for a
// tool window), menu bar 20 pixels.
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);

// ---- Messages ----

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Reads SDL's events into the queue first; SDL_QUIT and a request to end the
// program that its signal handler noted (PlatformCatchQuitSignals) post the
// quit message. WM_QUIT comes once the queue holds nothing else.
BOOL PeekMessageA(MSG* out, HWND window, UINT filterMin, UINT filterMax, UINT remove);
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessageA(const MSG* message);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Focus and activation ----

// Gives window the keyboard focus and activates its top-level window.
HWND SetFocus(HWND window);
HWND GetFocus();
HWND GetActiveWindow();
// The window with the user's input: null while another program has it.
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND window);

// ---- Cursor ----

// The display counter: the cursor shows while it is 0 or more.
int ShowCursor(BOOL show);
// Confines the cursor to the rectangle (screen coordinates); null frees it.
BOOL ClipCursor(const RECT* rect);
BOOL GetClipCursor(RECT* out);
BOOL GetCursorPos(POINT* out);
BOOL SetCursorPos(int x, int y);

// ---- Monitors and system values ----

HMONITOR MonitorFromWindow(HWND window, DWORD flags);
BOOL GetMonitorInfoA(HMONITOR monitor, MONITORINFO* out);
int GetSystemMetrics(int index);
BOOL SystemParametersInfoA(UINT action, UINT param, LPVOID data, UINT winIni);
// Modes of the primary display, index 0 upward; FALSE past the last.
BOOL EnumDisplaySettingsA(LPCSTR deviceName, DWORD modeIndex, DEVMODEA* out);

// ---- Keyboard ----

// High bit: the key is down; low bit: its toggle (Caps Lock, Num Lock) is on.
SHORT GetKeyState(int virtualKey);
// The mouse buttons (VK_LBUTTON, VK_RBUTTON, VK_MBUTTON) as they are held
// now, anywhere on the screen; the high bit set while held.
SHORT GetAsyncKeyState(int virtualKey);

// ---- GDI ----

HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// 24- and 32-bit bottom-up bitmaps; bits receives the pixel memory, rows
// padded to four bytes.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
// Copies from a memory context's bitmap onto a window and shows the result.
BOOL BitBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);
HFONT CreateFontIndirectA(const LOGFONTA* font);
HBRUSH CreateSolidBrush(COLORREF colour);
HBRUSH GetSysColorBrush(int index);

// ---- Clipboard and global memory ----

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
HGLOBAL GlobalFree(HGLOBAL memory);
LPVOID GlobalLock(HGLOBAL memory);
BOOL GlobalUnlock(HGLOBAL memory);
SIZE_T GlobalSize(HGLOBAL memory);

// The clipboard is SDL's, which holds UTF-8; CF_UNICODETEXT is its UTF-16 form.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// Takes the block over (CF_UNICODETEXT only).
HANDLE SetClipboardData(UINT format, HANDLE data);
// The clipboard's block, valid until the clipboard is closed.
HANDLE GetClipboardData(UINT format);

// UTF-8 only. A count of -1 converts through the terminating NUL (counted in
// the result); a zero output size asks for the size needed. Malformed input
// becomes U+FFFD.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int bytes, LPWSTR out, int outChars);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int chars, LPSTR out, int outBytes,
                        LPCSTR defaultChar, BOOL* usedDefault);

// ---- Message boxes ----

// Always logged on stderr; shown only when the run is interactive.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// ---- Console and the C runtime's streams ----

using PHANDLER_ROUTINE = BOOL (*)(DWORD controlType);
BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add);
// The process's standard handles: the descriptors it was started with.
HANDLE GetStdHandle(DWORD which);
BOOL FreeConsole();
// A new C runtime descriptor for the handle; -1 when it has none.
int _open_osfhandle(intptr_t handle, int flags);
FILE* _fdopen(int descriptor, const char* mode);

// The C runtime's standard stream (0 input, 1 output, 2 error) as a record
// that can be saved and put back: its descriptor, kept open by a copy.
struct CrtStreamRecord
{
    int descriptor = -1;
};
CrtStreamRecord SaveCrtStream(int which);
// stdin, stdout or stderr for 0, 1 or 2.
FILE* CrtStandardStream(int which);
// Makes the standard stream which read and write through stream's descriptor;
// stream itself is closed.
void ReplaceCrtStream(int which, FILE* stream);
// Puts a saved record back over the standard stream and releases the copy.
void RestoreCrtStream(int which, CrtStreamRecord& record);
