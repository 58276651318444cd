// The cursor (display counter, clip, position), monitors, display modes and
// the system's metrics.

#include "d3d9/layer/win32/Win32_Internal.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace
{
// Confines the cursor of each window the clip rectangle falls on; SDL holds
// it only while that window has the input, as Windows gives the clip up when
// another program is switched to.
void ApplyClip()
{
    Win32State& state = GetWin32State();
    if (!state.videoStarted)
        return;
    for (const auto& entry : state.windows)
    {
        const Win32Window& window = *entry.second;
        if (!Win32Reachable(window))
            continue;
        if (!state.clipped)
        {
            SDL_SetWindowMouseRect(window.sdl, nullptr);
            continue;
        }
        POINT origin;
        GetClientOrigin(window, origin);
        int width = 0;
        int height = 0;
        GetClientSize(window, width, height);
        const int left = std::max<int>(state.clip.left - origin.x, 0);
        const int top = std::max<int>(state.clip.top - origin.y, 0);
        const int right = std::min<int>(state.clip.right - origin.x, width);
        const int bottom = std::min<int>(state.clip.bottom - origin.y, height);
        if (right > left && bottom > top)
        {
            const SDL_Rect rect{left, top, right - left, bottom - top};
            SDL_SetWindowMouseRect(window.sdl, &rect);
        }
        else
        {
            SDL_SetWindowMouseRect(window.sdl, nullptr);
        }
    }
}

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
    ApplyClip();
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
    if (SDL_GetDisplayBounds(index, &bounds) != 0)
        return FALSE;
    if (SDL_GetDisplayUsableBounds(index, &usable) != 0)
        usable = bounds;
    out->rcMonitor = RECT{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
    out->rcWork = RECT{usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
    out->dwFlags = index == 0 ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

int GetSystemMetrics(int index)
{
    SDL_Rect bounds;
    if ((index != SM_CXSCREEN && index != SM_CYSCREEN) || !Win32EnsureVideo() ||
        SDL_GetDisplayBounds(0, &bounds) != 0)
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
