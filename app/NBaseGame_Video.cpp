// Video options, the window and the display: the chosen resolution, window or
// fullscreen, window size and position, the renderer reset, the mouse grab and
// the display's resolutions.

#include "app/EngineSettings.h"
#include "app/NBaseGame.h"
#include "app/NConsoleSystem.h"
#include "app/NRenderDevice.h"
#include "app/NResSensListener.h"
#include "app/NWindow.h"
#include "app/NWindowShell.h"
#include "core/NLog.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace
{
int gVideoOptionsNesting = 0; // guards SetAllVideoOptions against its own callbacks

// Longest side accepted while the display's size is not known.
constexpr int32_t kMaxUnknownDisplaySide = 16384;

NRect DisplaySizeOf(const NRect& bounds)
{
    return NRect{0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top};
}

// Whether a line about said differs from the last one said (last), which it
// then becomes: each such line is said once.
bool IsNewToSay(const int32_t (&said)[5], int32_t (&last)[5])
{
    if (std::equal(said, said + 5, last))
        return false;
    std::copy(said, said + 5, last);
    return true;
}

// A size the display can show: at least one pixel and no larger than it.
bool FitsDisplay(int32_t width, int32_t height, const NRect& display)
{
    const int32_t maxWidth = display.right > 0 ? display.right : kMaxUnknownDisplaySide;
    const int32_t maxHeight = display.bottom > 0 ? display.bottom : kMaxUnknownDisplaySide;
    return width >= 1 && height >= 1 && width <= maxWidth && height <= maxHeight;
}

// A size the drawing device can draw at: no side longer than largest.
bool DrawnWhole(int32_t width, int32_t height, int32_t largest)
{
    return width >= 1 && height >= 1 && width <= largest && height <= largest;
}

// A size the mode can use on this display: one the drawing device can draw
// at, for a window no larger than the display; fullscreen at any such size,
// the final pass fitting it into the display.
bool UsableOn(bool fullscreen, int32_t width, int32_t height, const NRect& display, int32_t largest)
{
    return DrawnWhole(width, height, largest) && (fullscreen || FitsDisplay(width, height, display));
}

// The display's shape with no side longer than largest: the largest picture
// the drawing device draws that the final pass fits into the whole display.
void DisplayShapeWithin(const NRect& display, int32_t largest, int32_t& width, int32_t& height)
{
    const int64_t longest = std::max(display.right, display.bottom);
    width = display.right;
    height = display.bottom;
    if (longest <= largest)
        return;
    width = static_cast<int32_t>(std::max<int64_t>(1, (int64_t{display.right} * largest + longest / 2) / longest));
    height = static_cast<int32_t>(std::max<int64_t>(1, (int64_t{display.bottom} * largest + longest / 2) / longest));
}
} // namespace

bool NBaseGame::SizeForDisplay(bool fullscreen, const NRect& display, int32_t& width, int32_t& height) const
{
    width = (fullscreen ? EngineSettings::kWidthFullscreen : EngineSettings::kWidthWindowed).Get();
    height = (fullscreen ? EngineSettings::kHeightFullscreen : EngineSettings::kHeightWindowed).Get();
    const int32_t largest = LargestDrawnSide();
    // A negative side means the display's own size (none while it is not known).
    if (fullscreen && (width < 0 || height < 0))
    {
        width = display.right;
        height = display.bottom;
        if (width <= largest && height <= largest)
            return true;
    }
    else if (UsableOn(fullscreen, width, height, display, largest))
    {
        return true;
    }
    const bool knownDisplay = display.right > 0 && display.bottom > 0;
    if (fullscreen && knownDisplay)
    {
        DisplayShapeWithin(display, largest, width, height);
    }
    else
    {
        DefaultWindowSize(knownDisplay ? display.right : mDesktopWidth, knownDisplay ? display.bottom : mDesktopHeight,
                          width, height);
    }
    return false;
}

void NBaseGame::SayUnfitSize(bool fullscreen, const NRect& display, int32_t usedWidth, int32_t usedHeight)
{
    const int32_t width = (fullscreen ? EngineSettings::kWidthFullscreen : EngineSettings::kWidthWindowed).Get();
    const int32_t height = (fullscreen ? EngineSettings::kHeightFullscreen : EngineSettings::kHeightWindowed).Get();
    // Unfit for the drawing device, whose longest side is known once it is made.
    const bool pastDevice = fullscreen || FitsDisplay(width, height, display);
    if (pastDevice && !(mDevice && mDevice->IsInitialised()))
        return;
    const int32_t said[5] = {fullscreen ? 1 : 0, width, height, display.right, display.bottom};
    if (!IsNewToSay(said, mUnfitSizeSaid))
        return;
    char line[224];
    if (fullscreen && (width < 0 || height < 0))
        snprintf(line, sizeof(line),
                 "The display's size %dx%d is larger than the drawing device draws (%d a side): %dx%d is used "
                 "for this run, fitted into the display, and Config.ini keeps %dx%d.",
                 display.right, display.bottom, LargestDrawnSide(), usedWidth, usedHeight, width, height);
    else if (pastDevice)
        snprintf(line, sizeof(line),
                 "The %s size %dx%d is larger than the drawing device draws (%d a side): %dx%d is used "
                 "for this run, and Config.ini keeps %dx%d.",
                 fullscreen ? "fullscreen" : "window", width, height, LargestDrawnSide(), usedWidth, usedHeight,
                 width, height);
    else
        snprintf(line, sizeof(line),
                 "The window size %dx%d does not fit this display (%dx%d): %dx%d is used for this run, and "
                 "Config.ini keeps %dx%d.",
                 width, height, display.right, display.bottom, usedWidth, usedHeight, width, height);
    ReportFileProblem(line);
}

int32_t NBaseGame::LargestDrawnSide() const
{
    const int32_t device = mDevice && mDevice->IsInitialised() ? mDevice->GetLargestTargetSide() : 0;
    return device > 0 ? std::min(device, kMaxUnknownDisplaySide) : kMaxUnknownDisplaySide;
}

void NBaseGame::ApplyVideoOptions(int32_t width, int32_t height)
{
    SetAllVideoOptions(width, height, EngineSettings::kVSync.Get(),
                       EngineSettings::kFullscreen.Get());
}

void NBaseGame::ApplyResolution()
{
    // The mode's size in the settings, or the one used for it on this display.
    NRect bounds;
    int32_t width = 0;
    int32_t height = 0;
    SizeForDisplay(EngineSettings::kFullscreen.Get(), DisplaySizeOf(GetDisplayBounds(bounds, false)), width, height);
    SetAllVideoOptions(width, height, EngineSettings::kVSync.Get(),
                       EngineSettings::kFullscreen.Get());
}

void NBaseGame::SetAllVideoOptions(int32_t width, int32_t height, bool vsync, bool fullscreen)
{
    if (gVideoOptionsNesting > 0)
        return;
    ++gVideoOptionsNesting;
    NConfigVarMgr& vars = NConfigVarMgr::GetInstance();
    vars.SetDeferCallbacks(true);
    LogLine("SetAllVideoOptions() called");
    EngineSettings::kVSync.Set(vsync);
    EngineSettings::kFullscreen.Set(fullscreen);
    vars.SetDeferCallbacks(false);

    NRect bounds;
    const NRect display = DisplaySizeOf(GetDisplayBounds(bounds, false));
    if (!UsableOn(EngineSettings::kFullscreen.Get(), width, height, display, LargestDrawnSide()))
        KeepFittingSize(display, width, height);
    const bool displaySized = width == display.right && height == display.bottom;
    if (!EngineSettings::kFullscreen.Get() && displaySized)
        EngineSettings::kFullscreen.Set(true);
    const bool fullscreenNow = EngineSettings::kFullscreen.Get();
    // The size used in place of the settings' own on this display changes
    // none of them: a size the player keeps for another display (or drawing
    // device) stays.
    int32_t usedWidth = 0;
    int32_t usedHeight = 0;
    const bool ownSize = SizeForDisplay(fullscreenNow, display, usedWidth, usedHeight);
    if (ownSize || width != usedWidth || height != usedHeight)
    {
        // The display's own size follows the display.
        (fullscreenNow ? EngineSettings::kWidthFullscreen : EngineSettings::kWidthWindowed)
            .Set(fullscreenNow && displaySized ? -1 : width);
        (fullscreenNow ? EngineSettings::kHeightFullscreen : EngineSettings::kHeightWindowed)
            .Set(fullscreenNow && displaySized ? -1 : height);
    }
    ApplyMode();
    --gVideoOptionsNesting;
}

void NBaseGame::ApplyMode()
{
    // The pre-HUD pass gets a new material once the renderer has been reset.
    NRenderObject* preHUDQuad = mServices.render ? mServices.render->DetachPreHUDMaterial() : nullptr;
    NRect bounds;
    const NRect display = DisplaySizeOf(GetDisplayBounds(bounds, false));
    const bool fullscreenNow = EngineSettings::kFullscreen.Get();
    // A window the window system gave in place of what the settings still
    // ask stands; anything else asked for, it is asked for anew.
    int32_t askedWidth = 0;
    int32_t askedHeight = 0;
    SizeForDisplay(fullscreenNow, display, askedWidth, askedHeight);
    const int32_t asked[3] = {fullscreenNow ? 1 : 0, askedWidth, askedHeight};
    if (!std::equal(asked, asked + 3, mGivenFor))
    {
        mGivenWidth = 0;
        mGivenHeight = 0;
    }

    ChooseResolution();
    LogLine("Setting window style on video options applied. (Pre-reset)", true);
    SetWindowMode(true);
    LogLine("Resetting renderer (SetAllVideoOptions())");
    ResetRenderer();
    // The OpenGL swap interval; the Direct3D device took VSync with the reset.
    if (mDevice && mDevice->IsInitialised())
        mDevice->SetSwapInterval(EngineSettings::kVSync.Get() ? 1 : 0);
    LogLine("Setting window style on video options applied. (Post-reset)", true);
    SetWindowMode(false);
    if (preHUDQuad && mServices.render)
        mServices.render->AttachPreHUDMaterial(preHUDQuad, CreatePreHUDPassMaterial());
    UpdateCursorLock(false);
    mAnswerDue = mWindow && !mWindowAsSized;
}

void NBaseGame::KeepFittingSize(const NRect& display, int32_t& width, int32_t& height)
{
    const int32_t askedWidth = width;
    const int32_t askedHeight = height;
    // The size the mode has now; the default window while no display is known.
    const bool fullscreen = EngineSettings::kFullscreen.Get();
    const int32_t largest = LargestDrawnSide();
    SizeForDisplay(fullscreen, display, width, height);
    if (!UsableOn(fullscreen, width, height, display, largest))
        DefaultWindowSize(mDesktopWidth, mDesktopHeight, width, height);
    const bool knownDisplay = display.right > 0 && display.bottom > 0;
    char line[160];
    const bool pastDevice =
        fullscreen ? askedWidth >= 1 && askedHeight >= 1 : FitsDisplay(askedWidth, askedHeight, display);
    if (pastDevice)
        snprintf(line, sizeof(line),
                 "Resolution %dx%d is larger than the drawing device draws (%d a side); keeping %dx%d.", askedWidth,
                 askedHeight, largest, width, height);
    else if (knownDisplay)
        snprintf(line, sizeof(line), "Resolution %dx%d does not fit the display (%dx%d); keeping %dx%d.", askedWidth,
                 askedHeight, display.right, display.bottom, width, height);
    else
        snprintf(line, sizeof(line), "Resolution %dx%d does not fit the display; keeping %dx%d.", askedWidth,
                 askedHeight, width, height);
    LogLine(line);
    ConsolePrint(line);
}

bool NBaseGame::ReadClientSize(int& width, int& height) const
{
    width = 0;
    height = 0;
    if (NWindowShell* shell = GetWindowShell())
        shell->GetClientSize(width, height);
    else if (mWindow)
        mWindow->GetSize(width, height);
    return width > 0 && height > 0;
}

void NBaseGame::FollowWindowSystem(bool displayNews)
{
    if (!mWindow || gVideoOptionsNesting > 0)
        return;
    if (displayNews)
        HandleDisplayChange();
    const NWindow::Look look = mWindow->LookAtNews();
    if (look.askAnew)
    {
        // Whoever handles the window now (another manager, or the program
        // itself placing it over the display) is asked for the mode anew.
        ++gVideoOptionsNesting;
        LogLine("The window manager changed: the video mode is asked for anew");
        mGivenWidth = 0;
        mGivenHeight = 0;
        mManagerTakesSizes = true;
        ApplyMode();
        --gVideoOptionsNesting;
    }
    else if (look.desktopChanged)
    {
        FollowDesktopMode(look.desktopFullscreen);
    }
    else if (look.settled)
    {
        // Only now does what the window shows answer the program's requests.
        int width = 0;
        int height = 0;
        mWindow->GetShownSize(width, height);
        if (mAnswerDue)
        {
            mAnswerDue = false;
            TakeAnswer(width, height);
        }
        else if (!GetWindowShell() && (width != mSeenWidth || height != mSeenHeight))
        {
            // The Win32 shell hears of the player's sizing from its window procedure.
            TakeClientSize(width, height);
        }
        else
        {
            mPlayerSizing = false; // a drag, if there was one, holds still or is over
        }
        mSeenWidth = width;
        mSeenHeight = height;
    }
    FollowShownSize();
}

void NBaseGame::FollowDesktopMode(bool fullscreen)
{
    // The player's choice, made through the desktop: kept as Alt+Enter keeps
    // it, and said nowhere.
    LogLine(fullscreen ? "The desktop made the game window fullscreen: the game follows"
                       : "The desktop made the game window a window: the game follows");
    EngineSettings::kFullscreen.Set(fullscreen);
    SaveConfig();
    ApplyResolution();
}

void NBaseGame::TakeAnswer(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    char line[96];
    snprintf(line, sizeof(line), "The window manager answered: the game window is %dx%d", width, height);
    LogLine(line);
    const bool asAsked = width == mWindowWidth && height == mWindowHeight;
    if (!HasGivenWindow())
        mManagerTakesSizes = asAsked;
    if (asAsked)
        return;
    TakeGivenWindow(width, height);
    ResetRenderer();
}

void NBaseGame::TakeClientSize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    // The window system's window as it was taken already.
    if (HasGivenWindow() && width == mGivenWidth && height == mGivenHeight)
        return;
    // A window dragged by the player, whose window manager sizes it its own
    // way otherwise too (a tile's border), is the player's all the same.
    if (mPlatform && mPlatform->IsPointerButtonDown())
        mPlayerSizing = true;
    if (!EngineSettings::kFullscreen.Get() && (mManagerTakesSizes || mPlayerSizing))
    {
        int leastWidth = 0;
        int leastHeight = 0;
        GetLeastWindowSize(leastWidth, leastHeight);
        if (width >= leastWidth && height >= leastHeight)
        {
            // The player sized the window: it has the size, and no request
            // may take back a sizing still going on.
            mWindowAsSized = true;
            ApplyVideoOptions(width, height);
            mWindowAsSized = false;
            return;
        }
    }
    // A window manager fits its fullscreen to a display of a new size, maybe
    // before the program hears of the display.
    if (EngineSettings::kFullscreen.Get() && DisplaySizeChanged())
        return HandleDisplayChange();
    if (!HasGivenWindow() && width == mWindowWidth && height == mWindowHeight)
        return; // the window as asked
    // Smaller than any size the settings keep (no window manager held it to
    // its least size), a tile, or a fullscreen the window lost.
    TakeGivenWindow(width, height);
    ResetRenderer();
}

void NBaseGame::FollowShownSize()
{
    int width = 0;
    int height = 0;
    mWindow->GetShownSize(width, height);
    if (width > 0 && height > 0 && (width != mDrawnWidth || height != mDrawnHeight))
        ResetRendererAt(width, height);
}

bool NBaseGame::DrawnForTheWindow() const
{
    int width = 0;
    int height = 0;
    if (mWindow)
        mWindow->GetShownSize(width, height);
    return DrawnFor(width, height);
}

bool NBaseGame::DrawnFor(int width, int height) const
{
    // A window without an area shows nothing whatever is presented.
    return width <= 0 || height <= 0 || (width == mFrameWidth && height == mFrameHeight);
}

void NBaseGame::GetLeastWindowSize(int& width, int& height)
{
    width = static_cast<int>(EngineSettings::kWindowWidthRange.mLowest);
    height = static_cast<int>(EngineSettings::kWindowHeightRange.mLowest);
}

void NBaseGame::HandleDisplayChange()
{
    // Another program's display mode is no choice of the player's: the mode
    // is applied anew for this display, and the settings keep their sizes.
    if (!mWindow || gVideoOptionsNesting > 0 || !DisplaySizeChanged())
        return;
    ++gVideoOptionsNesting;
    LogLine("The display's size changed: the video mode is applied again");
    ApplyMode();
    // A window the display no longer shows whole is placed on it anew.
    if (!WindowCoversDisplay(false) && !HasGivenWindow() && !WindowWithinDisplay())
        CenterWindow();
    --gVideoOptionsNesting;
}

NRect NBaseGame::ClientAreaOnScreen() const
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    mWindow->GetPosition(x, y);
    mWindow->GetSize(width, height);
    return NRect{x, y, x + width, y + height};
}

bool NBaseGame::WindowWithinDisplay()
{
    const NRect client = ClientAreaOnScreen();
    NRect bounds;
    GetDisplayBounds(bounds, false);
    return client.left >= bounds.left && client.top >= bounds.top && client.right <= bounds.right &&
           client.bottom <= bounds.bottom;
}

bool NBaseGame::DisplaySizeChanged()
{
    NRect bounds;
    const NRect display = DisplaySizeOf(GetDisplayBounds(bounds, false));
    return display.right > 0 && display.bottom > 0 &&
           (display.right != mChosenForDisplay[0] || display.bottom != mChosenForDisplay[1]);
}

void NBaseGame::TakeGivenWindow(int width, int height)
{
    if (!HasGivenWindow())
    {
        const bool fullscreen = EngineSettings::kFullscreen.Get();
        mGivenFor[0] = fullscreen ? 1 : 0;
        mGivenFor[1] = mChosenWidth;
        mGivenFor[2] = mChosenHeight;
        // Said once for each window given in place of each size asked.
        const int32_t said[5] = {fullscreen ? 1 : 0, width, height, mChosenWidth, mChosenHeight};
        if (IsNewToSay(said, mGivenWindowSaid))
        {
            char line[224];
            if (fullscreen)
                snprintf(line, sizeof(line),
                         "Fullscreen was not given by the window system: a window of %dx%d is used for this run, "
                         "and Config.ini keeps fullscreen.",
                         width, height);
            else
                snprintf(line, sizeof(line),
                         "The window system gave the window %dx%d instead of %dx%d: %dx%d is used for this run, "
                         "and Config.ini keeps %dx%d.",
                         width, height, mChosenWidth, mChosenHeight, width, height, EngineSettings::kWidthWindowed.Get(),
                         EngineSettings::kHeightWindowed.Get());
            ReportFileProblem(line);
            ConsolePrint(line);
        }
    }
    mGivenWidth = width;
    mGivenHeight = height;
    ChooseResolution();
}

void NBaseGame::ComputeFinalPassViewport(float aspect, float windowWidth, float windowHeight, float out[4])
{
    if (aspect > windowWidth / windowHeight)
    {
        // Narrower output than the image: bars above and below.
        const float y = (windowHeight - windowWidth / aspect) * 0.5f / windowHeight;
        out[0] = 0.0f;
        out[1] = y;
        out[2] = 1.0f;
        out[3] = 1.0f - 2.0f * y;
        return;
    }
    const float x = (windowWidth - aspect * windowHeight) * 0.5f / windowWidth;
    out[0] = x;
    out[1] = 0.0f;
    out[2] = 1.0f - 2.0f * x;
    out[3] = 1.0f;
}

void NBaseGame::SetFinalPassViewport()
{
    // Fitted into what is drawn: the window as it is, or as asked before the
    // drawing is made.
    const int32_t width = mDrawnWidth > 0 ? mDrawnWidth : mWindowWidth;
    const int32_t height = mDrawnHeight > 0 ? mDrawnHeight : mWindowHeight;
    if (!mServices.render || width <= 0 || height <= 0)
        return;
    float viewport[4];
    ComputeFinalPassViewport(mLayout.aspect, static_cast<float>(width), static_cast<float>(height), viewport);
    mServices.render->SetFinalPassViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void NBaseGame::ToggleFullscreen()
{
    LogLine("ToggleFullscreen() called");
    EngineSettings::kFullscreen.Set(!EngineSettings::kFullscreen.Get());
    SaveConfig();
    ApplyResolution();
}

void NBaseGame::ResetRenderer()
{
    ResetRendererAt(mWindowWidth, mWindowHeight);
}

void NBaseGame::ResetRendererAt(int width, int height)
{
    if (!mDevice || !mDevice->IsInitialised())
        return;
    const bool other = width != mDrawnWidth || height != mDrawnHeight;
    mDrawnWidth = width;
    mDrawnHeight = height;
    // The pre-HUD pass reads a target the reset makes anew: it gets a new
    // material (ApplyMode has taken it off already around its own reset).
    NRenderObject* preHUDQuad = mServices.render ? mServices.render->DetachPreHUDMaterial() : nullptr;
    mDevice->Reset(mWindow, width, height);
    if (preHUDQuad && mServices.render)
        mServices.render->AttachPreHUDMaterial(preHUDQuad, CreatePreHUDPassMaterial());
    // The final picture keeps its aspect inside what is drawn.
    if (other)
        UpdateFinalPassViewport();
}

void NBaseGame::ChooseResolution()
{
    NRect bounds;
    const NRect display = DisplaySizeOf(GetDisplayBounds(bounds, false));
    const bool fullscreen = EngineSettings::kFullscreen.Get();
    mChosenForDisplay[0] = display.right;
    mChosenForDisplay[1] = display.bottom;
    if (HasGivenWindow())
    {
        mChosenWidth = mGivenWidth;
        mChosenHeight = mGivenHeight;
    }
    else if (!SizeForDisplay(fullscreen, display, mChosenWidth, mChosenHeight))
    {
        SayUnfitSize(fullscreen, display, mChosenWidth, mChosenHeight);
    }
    if (WindowCoversDisplay(false))
    {
        mWindowWidth = display.right;
        mWindowHeight = display.bottom;
    }
    else
    {
        mWindowWidth = mChosenWidth;
        mWindowHeight = mChosenHeight;
    }
    mResolutionWidth = mChosenWidth;
    mResolutionHeight = mChosenHeight;
    // A zero height (no display known yet) leaves the layout as it was.
    if (mChosenWidth > 0 && mChosenHeight > 0)
        mLayout = NVideoLayout::Compute(mChosenWidth, mChosenHeight);
    UpdateFinalPassViewport();
    // Indexed: a listener may make another one while it is told.
    for (uint32_t i = 0; i < mResolutionListeners.GetCount(); ++i)
        mResolutionListeners[i]->OnResolutionChanged(mChosenWidth, mChosenHeight);
}

void NBaseGame::RemoveResolutionListener(NResSensListener* listener)
{
    const uint32_t index = mResolutionListeners.IndexOf(listener);
    if (index != NArray<NResSensListener*>::kNotFound)
        mResolutionListeners.RemoveAt(index);
}

void NBaseGame::SetWindowMode(bool beforeReset)
{
    // The window system's own window stays as it gave it, and one the player
    // sized as the player sized it.
    if (HasGivenWindow() || (mWindowAsSized && !EngineSettings::kFullscreen.Get()))
        return;
    if (NWindowShell* shell = GetWindowShell())
        return shell->SetWindowMode(beforeReset);
    if (!mWindow)
        return;
    if (!beforeReset)
    {
        if (WindowCoversDisplay(false))
        {
            ResizeWindow();
            CenterWindow();
        }
        else if (!EngineSettings::kFullscreen.Get())
        {
            // A window wholly inside its display keeps its place.
            const NRect stood = ClientAreaOnScreen();
            NRect bounds;
            const NRect display = DisplaySizeOf(GetDisplayBounds(bounds, false));
            const bool fits = stood.left > 0 && stood.top > 0 && stood.right < display.right &&
                              stood.bottom < display.bottom;
            ResizeWindow();
            if (!fits)
                CenterWindow();
        }
    }
    LogLine("SDLDEBUG: Setting fullscreen mode to windowed, maybe?", true);
    bool fullscreen = false;
    if (EngineSettings::kFullscreen.Get())
    {
        LogLine("SDLDEBUG: Nope, fullscreen windowed!", true);
        fullscreen = true;
    }
    // A window system may also leave the window as it was, or give it another
    // size, without saying so: its window, once its manager has settled,
    // answers (FollowWindowSystem).
    if (beforeReset)
        mWindow->SetFullscreenDesktop(fullscreen);
}

void NBaseGame::ResizeWindow()
{
    if (NWindowShell* shell = GetWindowShell())
        return shell->ResizeWindow();
    if (!mWindow)
        return;
    LogLine("Window adjustment (resize)");
    LogLine("SDLDEBUG: Setting window size.", true);
    int32_t w = mResolutionWidth;
    int32_t h = mResolutionHeight;
    if (WindowCoversDisplay(false))
    {
        LogLine("SDLDEBUG: Setting window size AND we're fullscreen windowed.", true);
        NRect bounds;
        const NRect display = DisplaySizeOf(GetDisplayBounds(bounds, false));
        w = display.right;
        h = display.bottom;
    }
    char text[96];
    snprintf(text, sizeof(text), "SDLDEBUG: Setting window size to %dx%d.", w, h);
    LogLine(text, true);
    mWindow->SetSize(w, h);
    UpdateCursorLock(false);
}

void NBaseGame::CenterWindow()
{
    if (NWindowShell* shell = GetWindowShell())
        return shell->CenterWindow();
    if (!mWindow)
        return;
    LogLine("Window adjustment (center)");
    NRect bounds;
    GetDisplayBounds(bounds, false);
    const NRect display = DisplaySizeOf(bounds);
    int32_t w = mWindowWidth;
    int32_t h = mWindowHeight;
    if (WindowCoversDisplay(false))
    {
        w = display.right;
        h = display.bottom;
    }
    // In 64 bits: no side of any size can overflow the centring.
    const int64_t x = bounds.left + (int64_t{display.right} - w) / 2;
    const int64_t y = bounds.top + (int64_t{display.bottom} - h) / 2;
    mWindow->SetPosition(static_cast<int>(x), static_cast<int>(y));
}

NRect NBaseGame::GetDisplayBounds(NRect& out, bool useCached)
{
    out = NRect{};
    if (!useCached && mWindow && mPlatform && mWindow->GetDisplayIndex() >= 0)
    {
        NRect fresh;
        if (mPlatform->GetDisplayBounds(mWindow->GetDisplayIndex(), fresh))
        {
            mDisplayBounds = fresh;
            out = fresh;
            return out;
        }
    }
    out = mDisplayBounds;
    return out;
}

bool NBaseGame::WindowCoversDisplay(bool useCached)
{
    // The window system's own window covers what it covers.
    if (HasGivenWindow())
        return false;
    if (EngineSettings::kFullscreen.Get())
        return true;
    NRect bounds;
    const NRect display = DisplaySizeOf(GetDisplayBounds(bounds, useCached));
    return mChosenWidth == display.right && mChosenHeight == display.bottom;
}

void NBaseGame::UpdateCursorLock(bool force)
{
    const bool lockSetting = EngineSettings::kLockCursor.Get();
    if (NWindowShell* shell = GetWindowShell())
        return shell->UpdateCursorLock(force, mCursorShown, lockSetting);
    if (!mRunning || !mWindow)
        return;
    if (lockSetting || !mCursorShown)
        mWindow->SetGrab(true);
}

void NBaseGame::GetMousePosition(float out[2])
{
    out[0] = 0.0f;
    out[1] = 0.0f;
    if (!mPlatform || !mWindow)
        return;
    int x = 0;
    int y = 0;
    mPlatform->GetMouseState(x, y);
    out[0] = static_cast<float>(x);
    out[1] = static_cast<float>(y);
    if (WindowCoversDisplay(true))
        MapMouseToResolution(out[0], out[1], mDrawnWidth > 0 ? mDrawnWidth : mWindowWidth,
                             mDrawnHeight > 0 ? mDrawnHeight : mWindowHeight, mResolutionWidth, mResolutionHeight);
}

void NBaseGame::EnumScreenModes(NArray<NResolution>& out)
{
    if (!mPlatform)
        return;
    NArray<NDisplayMode> modes;
    mPlatform->GetDisplayModes(modes);
    CollectResolutions(modes, out);
}
