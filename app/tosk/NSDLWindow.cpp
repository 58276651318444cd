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
    mAnswers.Release(mWindow);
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
    // A settled window that has the size already (the player gave it) is
    // asked for nothing: a request could only take back a sizing still going
    // on. What a window manager has yet to catch up with shows nothing of
    // what the window will be.
    int shownWidth = 0;
    int shownHeight = 0;
    PlatformSdlWindowSize(mWindow, shownWidth, shownHeight);
    if (mAnswers.IsSettled() && shownWidth == width && shownHeight == height)
        return;
    SDL_SetWindowSize(mWindow, width, height);
    mAnswers.NoteRequest();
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
    // A window another program destroyed takes no request: none is turned
    // down.
    if (PlatformSdlWindowGone(mWindow))
        return true;
    const bool sdlFullscreen = (SDL_GetWindowFlags(mWindow) & SDL_WINDOW_FULLSCREEN) != 0;
    const bool shownFullscreen = PlatformSdlShownFullscreen(mWindow);
    if (fullscreen != mAskedFullscreen)
        mAnswers.ForgetPlace();
    mAskedFullscreen = fullscreen;
    if (!fullscreen || !PlatformSdlWindowManagerFullscreens(mWindow))
    {
        mManagerFullscreen = false;
        mLeavingManagerFullscreen = shownFullscreen;
        if (sdlFullscreen && SDL_SetWindowFullscreen(mWindow, 0) != 0)
            return false;
        // A manager that took another's place shows the window as that one
        // left it, whatever SDL asked last.
        if (sdlFullscreen || PlatformSdlAskFullscreenState(mWindow, false))
            mAnswers.NoteRequest();
        if (fullscreen)
            PlaceOverDisplay();
        else if (mPlacedOver)
        {
            PlatformSdlSetWindowBordered(mWindow, true);
            mPlacedOver = false;
            mAnswers.NoteRequest();
        }
        return true;
    }
    // Asked already: its answer is still to be read.
    if (mManagerFullscreen)
        return true;
    if (mPlacedOver)
    {
        PlatformSdlSetWindowBordered(mWindow, true);
        mPlacedOver = false;
    }
    else if (!shownFullscreen && !mLeavingManagerFullscreen)
    {
        PlatformSdlWindowRect(mWindow, mStood[0], mStood[1], mStood[2], mStood[3]);
    }
    mLeavingManagerFullscreen = false;
    // SDL takes the window for fullscreen for as long as it last asked so: a
    // window its manager does not show so is asked for anew.
    if (sdlFullscreen && !shownFullscreen)
        SDL_SetWindowFullscreen(mWindow, 0);
    if (SDL_SetWindowFullscreen(mWindow, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        return false;
    mManagerFullscreen = true;
    mAnswers.NoteRequest();
    return true;
}

NWindow::Look NSDLWindow::LookAtNews()
{
    const NWindowAnswers::Look answers = mAnswers.LookAt(mWindow);
    Look look{answers.settled, answers.managerChanged};
    if (answers.settled || answers.managerChanged)
        mLeavingManagerFullscreen = false;
    if (!answers.settled || !mManagerFullscreen)
        return look;
    mManagerFullscreen = false;
    // The manager handled the request and left the window as it was: asked
    // anew, the window covers the display by its place.
    if (!PlatformSdlShownFullscreen(mWindow))
    {
        PlatformSdlNoteFullscreenRefused(mWindow);
        look.askAnew = true;
    }
    return look;
}

void NSDLWindow::PlaceOverDisplay()
{
    PlatformSdlSetWindowBordered(mWindow, false);
    mPlacedOver = true;
    mAnswers.NoteRequest();
}

void NSDLWindow::SetGrab(bool grab)
{
    SDL_SetWindowGrab(mWindow, grab ? SDL_TRUE : SDL_FALSE);
}
