#pragma once
// What the Win32 layer offers beyond Win32 itself: its release, which the
// program's window system object calls at shutdown and tests between cases,
// the SDL window behind a window handle, on which the Direct3D device makes
// its drawing context, the system's own message box and the text of the
// system's last failure. Main thread only.

#include "d3d9/layer/win32/Win32.h"
#include "platform/Platform.h"

struct SDL_Window;

// The SDL window showing the client area of a top-level window (of its
// top-level window for a child); null for a handle that names no window.
SDL_Window* Win32GetSdlWindow(HWND window);

// Tells the window system the last place and size of each window whose
// record moved since it was last told (the layer tells it as the next
// messages are read otherwise): the end of a change of window mode, whose
// places on the way are no business of the window manager's.
void Win32ApplyDueGeometry();

// Whether the window manager has handled every request on a top-level
// window, as the layer read it last (what the window shows answers them
// only then); true for a handle that names no such window.
bool Win32HasSettled(HWND window);
// Whether the desktop changed a top-level window's fullscreen (the manager's
// own key, a pager) since the last call, with no request of the program's
// waiting; fullscreen: the window's mode now. Once for each change.
bool Win32TakeDesktopMode(HWND window, bool& fullscreen);

// Destroys the windows left, frees the GDI objects and the clipboard's blocks,
// empties the queue and the classes, and stops SDL's video subsystem when the
// layer started it.
void Win32ReleaseLayer();

// Shows a message box of the system below the layer and waits for it to be
// closed (the message box hook a program installs, platform/Platform.h).
void Win32ShowSystemMessageBox(PlatformBoxIcon icon, const char* title, const char* text);

// Why the system below the layer last failed (a window or the video
// subsystem that could not be made); empty when it has not.
const char* Win32GetSystemErrorText();
