#pragma once
// An SDL2 window behind the engine's window interface; deleting it destroys
// the SDL window.

#include "app/NWindow.h"
#include "platform/sdl/PlatformSdlWindowManager.h"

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
    Look LookAtNews() override;
    void GetShownSize(int& width, int& height) const override;

private:
    SDL_Window* mWindow;
    NWindowAnswers mAnswers;
    NWindowFullscreen mFullscreen;
    // Fullscreen where the window manager makes none: a window without a
    // frame, which the engine sizes and places over the display
    // (ResizeWindow, CenterWindow).
    bool mPlacedOver = false;
    // The window was last seen as a plain window at mStood (x, y, width,
    // height): where the manager gives it back once it ends its fullscreen.
    // While the manager is yet to, the window reads as standing there.
    int mStood[4] = {};
    bool mStoodKnown = false;
    bool mLeavingManagerFullscreen = false;
};
