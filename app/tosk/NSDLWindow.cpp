#include "app/tosk/NSDLWindow.h"

#include "platform/Platform.h"
#include "platform/sdl/PlatformSdlVideo.h"

#include <SDL.h>

NSDLWindow::~NSDLWindow()
{
#ifdef __SANITIZE_ADDRESS__
    // SDL unloads the GL driver with the last GL window, before the platform's
    // leak check runs; what the driver still holds would then look lost.
    PlatformKeepLoadedLibraries();
#endif
    PlatformSdlDestroyWindow(mWindow);
}

// A window another program destroyed is neither shown nor hidden: SDL would
// wait for the display server's answer for good.
void NSDLWindow::Show()
{
    if (!PlatformSdlWindowGone(mWindow))
        PlatformSdlShowWindow(mWindow);
}

void NSDLWindow::Hide()
{
    if (!PlatformSdlWindowGone(mWindow))
        SDL_HideWindow(mWindow);
}

void NSDLWindow::Raise()
{
    SDL_RaiseWindow(mWindow);
    // What was under the windows above it is not kept: a picture window draws
    // its picture again (a drawing context's window draws its next frame).
    if ((SDL_GetWindowFlags(mWindow) & SDL_WINDOW_OPENGL) == 0 && SDL_GetWindowSurface(mWindow))
        SDL_UpdateWindowSurface(mWindow);
}

void NSDLWindow::SetSize(int width, int height)
{
    SDL_SetWindowSize(mWindow, width, height);
}

void NSDLWindow::GetSize(int& width, int& height) const
{
    PlatformSdlWindowSize(mWindow, width, height);
}

void NSDLWindow::SetPosition(int x, int y)
{
    PlatformSdlMoveWindow(mWindow, x, y, !mPlacedOver);
}

void NSDLWindow::GetPosition(int& x, int& y) const
{
    SDL_GetWindowPosition(mWindow, &x, &y);
}

int NSDLWindow::GetDisplayIndex() const
{
    return SDL_GetWindowDisplayIndex(mWindow);
}

bool NSDLWindow::SetFullscreenDesktop(bool fullscreen)
{
    // A window another program destroyed takes no request: none is turned
    // down, and no answer is waited for.
    if (PlatformSdlWindowGone(mWindow))
        return true;
    if (!fullscreen)
    {
        if (mPlacedOver)
            PlatformSdlSetWindowBordered(mWindow, true);
        mPlacedOver = false;
        if ((SDL_GetWindowFlags(mWindow) & SDL_WINDOW_FULLSCREEN) == 0)
            return true;
        if (SDL_SetWindowFullscreen(mWindow, 0) != 0)
            return false;
        // The window manager ends the fullscreen and gives the window back its
        // size in its own time.
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(mWindow, &width, &height); // the size SDL gives the window back
        if ((SDL_GetWindowFlags(mWindow) & SDL_WINDOW_SHOWN) != 0 && PlatformSdlWindowManagerFullscreens(mWindow) &&
            !(PlatformSdlAwaitFullscreenState(mWindow, false, kWindowManagerAnswerMs) &&
              PlatformSdlAwaitWindowRect(mWindow, 0, 0, width, height, false, kWindowManagerAnswerMs)))
            mManagerWait.Begin(mWindow);
        return true;
    }
    // Without a window manager that answers it (none at all, on a bare
    // display, or one that left it unanswered before), SDL's request changes
    // nothing.
    if (!PlatformSdlWindowManagerFullscreens(mWindow))
    {
        PlaceOverDisplay();
        return true;
    }
    // A hidden window is shown fullscreen as it is mapped. SDL waits a moment
    // for the window manager; under load it answers later, and the window's
    // place and size are read as its answer.
    SDL_Rect bounds{};
    const bool shown = (SDL_GetWindowFlags(mWindow) & SDL_WINDOW_SHOWN) != 0;
    const bool known = PlatformSdlDisplayBounds(SDL_GetWindowDisplayIndex(mWindow), bounds);
    // SDL takes the window for fullscreen for as long as it last asked so: a
    // window no longer shown so (another window manager took the place of
    // the one that did) is asked for anew.
    if (shown && known && (SDL_GetWindowFlags(mWindow) & SDL_WINDOW_FULLSCREEN) != 0 &&
        !PlatformSdlAwaitWindowRect(mWindow, bounds.x, bounds.y, bounds.w, bounds.h, true, 0))
        SDL_SetWindowFullscreen(mWindow, 0);
    if (SDL_SetWindowFullscreen(mWindow, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        return false;
    if (!shown || !known ||
        PlatformSdlAwaitWindowRect(mWindow, bounds.x, bounds.y, bounds.w, bounds.h, true, kWindowManagerAnswerMs))
        return true;
    // No answer: the window is placed over the display, where the window
    // manager may let it be, and it is not asked again. What it gives
    // instead, the engine takes, once it has caught up with the requests.
    PlatformSdlNoteFullscreenUnanswered(mWindow);
    PlaceOverDisplay();
    mManagerWait.Begin(mWindow);
    return true;
}

bool NSDLWindow::WindowManagerCaughtUp()
{
    if (!mCaughtUp)
    {
        if (!mManagerWait.CaughtUp(mWindow))
            return false;
        mCaughtUp = true;
        // What the window system said of the window before the window
        // manager told is read first, still as no answer; keys and the mouse
        // coming all the while hold nothing back.
        SDL_PumpEvents();
        if (SDL_HasEvent(SDL_WINDOWEVENT))
            return false;
    }
    mCaughtUp = false;
    mManagerWait.End();
    return true;
}

void NSDLWindow::PlaceOverDisplay()
{
    // SDL sizes no window it takes for fullscreen.
    if ((SDL_GetWindowFlags(mWindow) & SDL_WINDOW_FULLSCREEN) != 0)
        SDL_SetWindowFullscreen(mWindow, 0);
    PlatformSdlSetWindowBordered(mWindow, false);
    mPlacedOver = true;
}

void NSDLWindow::SetGrab(bool grab)
{
    SDL_SetWindowGrab(mWindow, grab ? SDL_TRUE : SDL_FALSE);
}
