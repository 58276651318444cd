#pragma once
// Which window has the keyboard focus, as the window layer reports it. Our
// DirectInput acquires foreground devices only for that window, and our
// DirectSound mutes the buffers of another window's device that did not ask
// for global focus. The window layer sets it on every activation change;
// null means no window of this program has the focus. Any thread may read it.

#include "d3d9/layer/win32/WinTypes.h"

#include <atomic>

inline std::atomic<HWND>& FocusWindowSlot()
{
    static std::atomic<HWND> window{nullptr};
    return window;
}

inline void SetFocusWindow(HWND window)
{
    FocusWindowSlot().store(window);
}

inline HWND GetFocusWindow()
{
    return FocusWindowSlot().load();
}
