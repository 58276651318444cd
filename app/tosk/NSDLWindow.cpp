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
    PlatformSdlRaiseWithoutFocus(mWindow);
    // What was under the windows above it is not kept: a picture window draws
    // its picture again (a drawing context's window draws its next frame).
    if ((SDL_GetWindowFlags(mWindow) & SDL_WINDOW_OPENGL) == 0 && SDL_GetWindowSurface(mWindow))
        SDL_UpdateWindowSurface(mWindow);
}

void NSDLWindow::SetSize(int width, int height)
{
    mAnswers.SizeClient(mWindow, width, height);
}

void NSDLWindow::GetSize(int& width, int& height) const
{
    // The size it is to have once the manager has answered, not the one its
    // fullscreen still gives it meanwhile.
    if (mLeavingManagerFullscreen)
    {
        width = mStood[2];
        height = mStood[3];
        return;
    }
    PlatformSdlWindowSize(mWindow, width, height);
}

void NSDLWindow::GetShownSize(int& width, int& height) const
{
    PlatformSdlWindowSize(mWindow, width, height);
}

void NSDLWindow::SetPosition(int x, int y)
{
    mAnswers.PlaceClient(mWindow, x, y);
}

void NSDLWindow::GetPosition(int& x, int& y) const
{
    // Where it is to stand once the manager has answered, not where its
    // fullscreen still holds it meanwhile.
    if (mLeavingManagerFullscreen)
    {
        x = mStood[0];
        y = mStood[1];
        return;
    }
    int width = 0;
    int height = 0;
    PlatformSdlWindowRect(mWindow, x, y, width, height);
}

int NSDLWindow::GetDisplayIndex() const
{
    return SDL_GetWindowDisplayIndex(mWindow);
}

bool NSDLWindow::SetFullscreenDesktop(bool fullscreen)
{
    mLeavingManagerFullscreen = !fullscreen && mStoodKnown && PlatformSdlShownFullscreen(mWindow);
    if (!mFullscreen.Ask(mWindow, mAnswers, fullscreen))
        return false;
    const bool placeOver = mFullscreen.ByPlace();
    if (placeOver != mPlacedOver && !PlatformSdlWindowGone(mWindow))
    {
        PlatformSdlSetWindowBordered(mWindow, !placeOver);
        // Of the display's size only: a manager that tiles windows lets one
        // of a single size it takes up stand where it asks (xmonad).
        SDL_SetWindowResizable(mWindow, placeOver ? SDL_FALSE : SDL_TRUE);
        mAnswers.NoteRequest(mWindow);
    }
    mPlacedOver = placeOver;
    return true;
}

NWindow::Look NSDLWindow::LookAtNews()
{
    const NWindowAnswers::Look answers = mAnswers.LookAt(mWindow);
    const NWindowFullscreen::Outcome outcome = mFullscreen.Follow(mWindow, answers);
    Look look;
    look.settled = answers.settled;
    // Asked anew: whoever handles the window now, or the window covering
    // the display by its place where the manager refused.
    look.askAnew = answers.managerChanged || outcome.refused;
    look.desktopChanged = outcome.changedByDesktop;
    look.desktopFullscreen = outcome.fullscreen;
    if (answers.settled || answers.managerChanged)
        mLeavingManagerFullscreen = false;
    NShownWindow shown;
    PlatformSdlShown(mWindow, shown);
    if (answers.settled && shown.mapped && !shown.fullscreen && !mPlacedOver)
    {
        mStood[0] = shown.x;
        mStood[1] = shown.y;
        mStood[2] = shown.width;
        mStood[3] = shown.height;
        mStoodKnown = true;
    }
    return look;
}

void NSDLWindow::SetGrab(bool grab)
{
    SDL_SetWindowGrab(mWindow, grab ? SDL_TRUE : SDL_FALSE);
}
