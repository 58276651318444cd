#pragma once
// The Win32 window system of the Direct3D build: the game window's class and
// window procedure, the message pump, window modes, sizing and centring,
// focus, the cursor clip and the cursor's place while hidden, the displays,
// the clipboard, the splash window, the system console and the program's
// own engine name. NBaseGame reaches
// it as its platform and hands the game window's handling to it as its window
// shell; the window procedure calls back into the game.
//
// One per program, made before NBaseGame::run and kept until after it
// returns; the window procedure finds it through a process-wide pointer.
// Main thread only.

#include "app/NAppPlatform.h"
#include "app/NWindowShell.h"
#include "d3d9/backend/app/NWin32Window.h"
#include "d3d9/layer/win32/Win32.h"

class NBaseGame;

// True when window or one of its parents is the game's window; false for a
// null handle or a game without a window.
bool IsGameWindowOrChild(HWND window, const NBaseGame* game);

class NWin32Platform : public NAppPlatform, public NWindowShell
{
public:
    static constexpr const char* kWindowClassName = "Default VELK Window Class";

    // reader reads the splash picture (null: no splash window).
    NWin32Platform(NBaseGame& game, NSplashImageReader reader);
    ~NWin32Platform() override;
    NWin32Platform(const NWin32Platform&) = delete;
    NWin32Platform& operator=(const NWin32Platform&) = delete;

    // ---- The window system ----
    bool Init() override;
    void Shutdown() override;
    NString GetLastErrorText() const override;
    NString GetVideoDriverName() const override;
    // Logs "Caching primary monitor dimensions..." first.
    bool CacheDesktopSize(int& width, int& height) override;
    bool GetDesktopSize(int& width, int& height) override;
    bool GetDisplayBounds(int display, NRect& out) override;
    void GetDisplayModes(NArray<NDisplayMode>& out) override;
    // "Default VELK Window Class" (SetupWindowClass); a failure is written
    // to the log ("Class registration failed") and start-up goes on.
    void RegisterWindowClass() override;
    // The hidden game window of the registered class and that client size;
    // null when it cannot be made. Its procedure answers WM_GETMINMAXINFO
    // with the least client size, frame included.
    NWindow* CreateGameWindow(const char* title, int width, int height, int leastWidth, int leastHeight) override;
    // Runs the message pump: every waiting message goes through the window
    // procedures; WM_QUIT is reported as the system's quit.
    bool PollEvent(NAppEvent& out) override;
    void SetRelativeMouseMode(bool relative) override;
    void ShowCursor(bool shown) override;
    void GetMouseState(int& x, int& y) override; // client coordinates
    bool IsPointerButtonDown() override;
    NString GetClipboardText() override;
    void SetClipboardText(const NString& text) override;
    NWindowShell* GetWindowShell() override { return this; }
    const char* GetEngineName() const override { return "VELK Game Engine"; }
    const char* GetLibraryBuildTag() const override { return ""; }
    NWindow* ShowSplashScreen(const char* fileName) override;
    void ToggleSystemConsole() override;
    void StopSystemConsole() override;

    // ---- The game window's handling ----
    bool ShouldUpdate() override;
    void SetWindowMode(bool keepStyle) override;
    void ResizeWindow() override;
    void CenterWindow() override;
    void UpdateCursorLock(bool force, bool cursorShown, bool lockSetting) override;
    void OnCursorVisibilityChanged(bool shown) override;
    bool MayLockAfterClick() override;
    void FocusGameWindow() override;
    void GetClientSize(int& width, int& height) override;

    // Fills the game window's class: the engine's procedure, the game's icon,
    // the arrow cursor and a black background.
    void SetupWindowClass(WNDCLASSEXA& out);
    // The game window's procedure.
    static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Asks the program to end (the window's close button).
    static void PostQuit();
    // The focus window, the active window and the foreground window all
    // belong to the game window.
    bool HasFocus() const;
    bool IsSizingOrMoving() const { return mSizeMove; }

private:
    HWND GetGameHandle() const;
    // The game window's client size from the settings, or the display's size
    // when it covers the display.
    void ChooseClientSize(int& width, int& height);
    // Turns a client rectangle into the window's and moves the window there.
    void PlaceClientRect(RECT rect);
    // Resets the renderer for a new client size, unless a reset is under way.
    void ApplySize(int width, int height);
    LRESULT HandleGameMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    NBaseGame& mGame;
    NSplashImageReader mSplashReader;
    WINDOWPLACEMENT mPlacement{};  // last read
    bool mSizeMove = false;         // between the start and the end of a user's move or resize
    bool mCursorSaved = false;
    POINT mSavedCursor{};           // screen position when the cursor was last hidden
    bool mStarted = false;
    int mLeastWidth = 0;            // the game window's least client size
    int mLeastHeight = 0;
};
