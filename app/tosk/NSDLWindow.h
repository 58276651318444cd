#pragma once
// An SDL2 window behind the engine's window interface; deleting it destroys
// the SDL window.

#include "app/NWindow.h"
#include "platform/sdl/PlatformSdlVideo.h"

struct SDL_Window;

class NSDLWindow : public NWindow
{
public:
    explicit NSDLWindow(SDL_Window* window) : mWindow(window) {}
    ~NSDLWindow() override;
    NSDLWindow(const NSDLWindow&) = delete;
    NSDLWindow& operator=(const NSDLWindow&) = delete;

    void Show() override;
    void Hide() override;
    void Raise() override;
    void SetSize(int width, int height) override;
    void GetSize(int& width, int& height) const override;
    void SetPosition(int x, int y) override;
    void GetPosition(int& x, int& y) const override;
    int GetDisplayIndex() const override;
    bool SetFullscreenDesktop(bool fullscreen) override;
    void SetGrab(bool grab) override;
    void* GetNativeHandle() const override { return mWindow; }
    bool AwaitsWindowManager() const override { return mManagerWait.IsWaiting(); }
    bool AwaitWindowManager() override { return mManagerWait.Begin(mWindow); }
    bool WindowManagerCaughtUp() override;

private:
    // Fullscreen where SDL's request makes none: a borderless window, which
    // the engine sizes and places over the display (ResizeWindow, CenterWindow).
    void PlaceOverDisplay();

    SDL_Window* mWindow;
    bool mPlacedOver = false; // fullscreen by PlaceOverDisplay
    NWindowManagerWait mManagerWait;
    bool mCaughtUp = false; // the window manager caught up; what it said on the way is still to be read
};
