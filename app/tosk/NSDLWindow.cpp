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
    if (mPlacedOver)
        PlatformSdlMoveFramelessWindow(mWindow, x, y);
    else
        SDL_SetWindowPosition(mWindow, x, y);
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
        // The window manager gives the window back its size in its own time.
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(mWindow, &width, &height); // the size SDL gives the window back
        if ((SDL_GetWindowFlags(mWindow) & SDL_WINDOW_SHOWN) != 0 && PlatformSdlWindowManagerFullscreens(mWindow))
            PlatformSdlAwaitWindowRect(mWindow, 0, 0, width, height, false, kWindowManagerAnswerMs);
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
    if (SDL_SetWindowFullscreen(mWindow, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        return false;
    // A hidden window is shown fullscreen as it is mapped. SDL waits a moment
    // for the window manager; under load it answers later, and the window's
    // place and size are read as its answer.
    SDL_Rect bounds{};
    if ((SDL_GetWindowFlags(mWindow) & SDL_WINDOW_SHOWN) == 0 ||
        !PlatformSdlDisplayBounds(SDL_GetWindowDisplayIndex(mWindow), bounds) ||
        PlatformSdlAwaitWindowRect(mWindow, bounds.x, bounds.y, bounds.w, bounds.h, true, kWindowManagerAnswerMs))
        return true;
    // No answer: the window is placed over the display, where the window
    // manager may let it be; what it gives instead, the engine takes. It is
    // not asked again.
    PlatformSdlNoteFullscreenUnanswered(mWindow);
    SDL_SetWindowFullscreen(mWindow, 0);
    PlaceOverDisplay();
    return true;
}

void NSDLWindow::PlaceOverDisplay()
{
    PlatformSdlSetWindowBordered(mWindow, false);
    mPlacedOver = true;
}

void NSDLWindow::SetGrab(bool grab)
{
    SDL_SetWindowGrab(mWindow, grab ? SDL_TRUE : SDL_FALSE);
}
