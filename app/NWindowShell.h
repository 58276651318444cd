#pragma once
// The window system's own handling of the game window, for a window system
// whose window procedure drives the game (the Win32 shell of the Direct3D
// build): window modes, sizing and centring, the cursor clip, the cursor's
// place while hidden, focus and minimised windows. NBaseGame hands these
// steps over when its platform has a shell (NAppPlatform::GetWindowShell) and
// runs its own otherwise. Main thread only.

class NWindowShell
{
public:
    virtual ~NWindowShell() = default;

    // False while the game window is minimised: the frame then skips the
    // game's work.
    virtual bool ShouldUpdate() = 0;
    // Fits the window's style, size and place to the video settings; with
    // keepStyle nothing changes (the step before a renderer reset).
    virtual void SetWindowMode(bool keepStyle) = 0;
    virtual void ResizeWindow() = 0;
    virtual void CenterWindow() = 0;
    // Clips the cursor to the client area when the lock setting asks for it
    // or the hidden cursor needs it (force, or while the game has the focus);
    // never releases a clip.
    virtual void UpdateCursorLock(bool force, bool cursorShown, bool lockSetting) = 0;
    // After the engine showed or hid the cursor: back to where it was when
    // it was hidden, or that place remembered.
    virtual void OnCursorVisibilityChanged(bool shown) = 0;
    // Whether the click that activated the window may clip the cursor: not
    // when it landed on the frame or the title bar.
    virtual bool MayLockAfterClick() = 0;
    // Gives the game window the keyboard focus.
    virtual void FocusGameWindow() = 0;
    // The game window's client area as the window system has it; 0 x 0
    // without a window.
    virtual void GetClientSize(int& width, int& height) = 0;
};
