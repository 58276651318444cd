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
    // Fullscreen where the window manager makes none: a borderless window,
    // which the engine sizes and places over the display (ResizeWindow,
    // CenterWindow).
    void PlaceOverDisplay();

    SDL_Window* mWindow;
    bool mAskedFullscreen = false;   // the mode last asked
    bool mPlacedOver = false;        // fullscreen by PlaceOverDisplay
    bool mManagerFullscreen = false; // the manager's fullscreen was asked for, its answer not yet read
    // The manager was asked to end its fullscreen, and has yet to: it gives
    // the window back its place and size from before (mStood).
    bool mLeavingManagerFullscreen = false;
    int mStood[4] = {}; // x, y, width, height
    NWindowAnswers mAnswers;
};
