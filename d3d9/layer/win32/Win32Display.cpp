// The cursor (display counter, clip, position), monitors, display modes and
// the system's metrics.

#include "d3d9/layer/win32/Win32_Internal.h"
#include "platform/sdl/PlatformSdlVideo.h"

#include <SDL.h>

#include <cstring>

namespace
{
// The screen: every display, as one rectangle.
SDL_Rect ScreenArea()
{
    SDL_Rect screen{0, 0, 0, 0};
    for (int index = 0; index < SDL_GetNumVideoDisplays(); ++index)
    {
        SDL_Rect bounds;
        if (PlatformSdlDisplayBounds(index, bounds))
            SDL_UnionRect(&screen, &bounds, &screen);
    }
    return screen;
}

// What of the clip SDL is to hold window's cursor in, relative to window as
// SDL has it: the part of the clip on the window's own client area and on
// the screen, where the display server has the window. None while the
// window has not settled: while the server has it elsewhere than its record
// says (the window system has yet to do a move or size asked of it) or than
// SDL places its pointer barriers by, or SDL's idea of the window does not
// hold that part. The server refuses a barrier off the screen, and one
// elsewhere would hold the cursor where the window is not.
enum class ClipFit
{
    kHeld,      // out holds the part
    kOffWindow, // the clip does not fall on the window
    kUnsettled, // the window is yet to settle
};
ClipFit ClipOnWindow(const Win32Window& window, const RECT& clip, SDL_Rect& out)
{
    SDL_Rect shown;
    PlatformSdlWindowRect(window.sdl, shown.x, shown.y, shown.w, shown.h);
    POINT origin;
    GetClientOrigin(window, origin);
    SDL_Rect own{origin.x, origin.y, 0, 0};
    GetClientSize(window, own.w, own.h);
    SDL_Rect sdl;
    SDL_GetWindowPosition(window.sdl, &sdl.x, &sdl.y);
    SDL_GetWindowSize(window.sdl, &sdl.w, &sdl.h);
    if (!SDL_RectEquals(&shown, &own) || shown.x != sdl.x || shown.y != sdl.y)
        return ClipFit::kUnsettled;
    SDL_Rect part{int(clip.left), int(clip.top), int(clip.right - clip.left), int(clip.bottom - clip.top)};
    const SDL_Rect screen = ScreenArea();
    if (!SDL_IntersectRect(&part, &shown, &part) || !SDL_IntersectRect(&part, &screen, &part) ||
        !SDL_IntersectRect(&part, &sdl, &part))
        return ClipFit::kOffWindow;
    out = SDL_Rect{part.x - sdl.x, part.y - sdl.y, part.w, part.h};
    return ClipFit::kHeld;
}
} // namespace

void Win32ApplyClip()
{
    Win32State& state = GetWin32State();
    state.clipWaits = false;
    if (!state.videoStarted)
        return;
    for (const auto& entry : state.windows)
    {
        const Win32Window& window = *entry.second;
        if (!Win32Reachable(window))
            continue;
        SDL_Rect rect;
        const ClipFit fit = state.clipped ? ClipOnWindow(window, state.clip, rect) : ClipFit::kOffWindow;
        state.clipWaits = state.clipWaits || fit == ClipFit::kUnsettled;
        const bool held = fit == ClipFit::kHeld;
        // SDL holds the cursor only while the window has the input, as
        // Windows gives the clip up when another program is switched to.
        SDL_SetWindowMouseRect(window.sdl, held ? &rect : nullptr);
    }
}

bool Win32LetGoOfMovingClips()
{
    Win32State& state = GetWin32State();
    bool letGo = false;
    for (const auto& entry : state.windows)
    {
        SDL_Window* sdl = Win32Reachable(*entry.second);
        if (sdl && SDL_GetWindowMouseRect(sdl) && PlatformSdlWindowNewsWaits(sdl))
        {
            SDL_SetWindowMouseRect(sdl, nullptr);
            letGo = true;
        }
    }
    return letGo;
}

namespace
{
int DisplayOf(HMONITOR monitor)
{
    const int index = static_cast<int>(reinterpret_cast<uintptr_t>(monitor)) - 1;
    return index >= 0 && index < SDL_GetNumVideoDisplays() ? index : -1;
}

void FillFont(LOGFONTA& font)
{
    font = LOGFONTA{};
    font.lfHeight = -12;
    font.lfWeight = 400;
    strncpy(font.lfFaceName, "Sans", sizeof(font.lfFaceName) - 1);
}
} // namespace

int ShowCursor(BOOL show)
{
    Win32State& state = GetWin32State();
    state.cursorCount += show ? 1 : -1;
    if (state.videoStarted)
        SDL_ShowCursor(state.cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return state.cursorCount;
}

BOOL ClipCursor(const RECT* rect)
{
    Win32State& state = GetWin32State();
    state.clipped = rect != nullptr;
    if (rect)
        state.clip = *rect;
    Win32ApplyClip();
    return TRUE;
}

BOOL GetClipCursor(RECT* out)
{
    if (!out)
        return FALSE;
    Win32State& state = GetWin32State();
    if (state.clipped)
    {
        *out = state.clip;
        return TRUE;
    }
    *out = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return TRUE;
}

BOOL GetCursorPos(POINT* out)
{
    if (!out || !Win32EnsureVideo())
        return FALSE;
    int x = 0;
    int y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    *out = POINT{x, y};
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    if (!Win32EnsureVideo())
        return FALSE;
    return SDL_WarpMouseGlobal(x, y) == 0 ? TRUE : FALSE;
}

HMONITOR MonitorFromWindow(HWND window, DWORD flags)
{
    if (!Win32EnsureVideo())
        return nullptr;
    const Win32Window* record = FindWin32Window(Win32TopLevel(window));
    int index = record && record->sdl ? SDL_GetWindowDisplayIndex(record->sdl) : -1;
    if (index < 0)
    {
        if (flags == MONITOR_DEFAULTTONULL)
            return nullptr;
        index = 0;
    }
    return reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(index + 1));
}

BOOL GetMonitorInfoA(HMONITOR monitor, MONITORINFO* out)
{
    const int index = DisplayOf(monitor);
    if (!out || out->cbSize != kMonitorInfoSize || index < 0)
        return FALSE;
    SDL_Rect bounds;
    SDL_Rect usable;
    if (!PlatformSdlDisplayBounds(index, bounds))
        return FALSE;
    // SDL's work area lies within the display's size as SDL read it first.
    if (SDL_GetDisplayUsableBounds(index, &usable) != 0 || !SDL_IntersectRect(&usable, &bounds, &usable))
        usable = bounds;
    out->rcMonitor = RECT{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
    out->rcWork = RECT{usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
    out->dwFlags = index == 0 ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

int GetSystemMetrics(int index)
{
    SDL_Rect bounds;
    if ((index != SM_CXSCREEN && index != SM_CYSCREEN) || !Win32EnsureVideo() || !PlatformSdlDisplayBounds(0, bounds))
        return 0;
    return index == SM_CXSCREEN ? bounds.w : bounds.h;
}

BOOL SystemParametersInfoA(UINT action, UINT param, LPVOID data, UINT)
{
    auto* metrics = static_cast<NONCLIENTMETRICSA*>(data);
    if (action != SPI_GETNONCLIENTMETRICS || !metrics || param != kNonClientMetricsSize ||
        metrics->cbSize != kNonClientMetricsSize)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    metrics->iBorderWidth = 1;
    metrics->iScrollWidth = 17;
    metrics->iScrollHeight = 17;
    metrics->iCaptionWidth = 23;
    metrics->iCaptionHeight = 23;
    metrics->iSmCaptionWidth = 17;
    metrics->iSmCaptionHeight = 17;
    metrics->iMenuWidth = 19;
    metrics->iMenuHeight = 19;
    FillFont(metrics->lfCaptionFont);
    FillFont(metrics->lfSmCaptionFont);
    FillFont(metrics->lfMenuFont);
    FillFont(metrics->lfStatusFont);
    FillFont(metrics->lfMessageFont);
    return TRUE;
}

BOOL EnumDisplaySettingsA(LPCSTR deviceName, DWORD modeIndex, DEVMODEA* out)
{
    if (deviceName || !out || out->dmSize != kDevModeSize || !Win32EnsureVideo())
        return FALSE;
    SDL_DisplayMode mode;
    if (modeIndex > static_cast<DWORD>(INT32_MAX) || SDL_GetDisplayMode(0, static_cast<int>(modeIndex), &mode) != 0)
        return FALSE;
    out->dmBitsPerPel = SDL_BITSPERPIXEL(mode.format);
    out->dmPelsWidth = static_cast<DWORD>(mode.w);
    out->dmPelsHeight = static_cast<DWORD>(mode.h);
    out->dmDisplayFrequency = static_cast<DWORD>(mode.refresh_rate);
    return TRUE;
}
