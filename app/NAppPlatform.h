#pragma once
// What the application framework needs of the window system: start and stop,
// the desktop and its displays, windows, the event queue, the mouse cursor and
// the clipboard. The SDL program installs its implementation (app/tosk/)
// before NBaseGame::run; tests install a fake. Main thread only.

#include "core/NArray.h"
#include "core/NString.h"

#include <cstdint>

class NWindow;
class NWindowShell;

struct NRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    friend bool operator==(const NRect&, const NRect&) = default;
};

struct NDisplayMode
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitsPerPixel = 0;
    uint32_t refreshRate = 0;

    friend bool operator==(const NDisplayMode&, const NDisplayMode&) = default;
};

// One event of the platform's queue, reduced to what the frame loop handles.
struct NAppEvent
{
    enum Kind
    {
        kNone,
        kResized,
        kMaximized,
        kRestored,
        kClose,       // the window's close button
        kQuit,        // the system asks the program to end (SIGTERM, logout)
        kTextEditing,
        kTextInput,
        kDisplayChanged, // a display's size or arrangement changed (another program set its mode)
    };

    Kind kind = kNone;
    uint32_t timestamp = 0; // milliseconds, as the platform counts them
    char text[32] = {};     // UTF-8, zero-terminated (text events)
    // Text input: the key (SDL scancode) whose press typed the text, which
    // may come a frame after the press is seen; 0 when no key press did (an
    // input method's text).
    int32_t key = 0;
    // A close: asked for by Alt+F4, which the window manager took as its close.
    bool altF4 = false;
};

// Says in the log that a message box titled title is shown and waits for the
// player: the window systems' box hooks say it as they show one.
void LogMessageBoxShown(const char* title);

class NAppPlatform
{
public:
    virtual ~NAppPlatform() = default;

    // How the program names its engine in the version line, the console
    // banner and the "version" command, and the build tag of its libraries'
    // configuration lines (empty: the lines carry none). Each program has
    // its own; these are the SDL program's.
    virtual const char* GetEngineName() const { return kToskEngineName; }
    virtual const char* GetLibraryBuildTag() const { return kToskLibraryBuildTag; }

    static constexpr const char* kToskEngineName = "TOSK Game Engine";
    static constexpr const char* kToskLibraryBuildTag = "_TOSK";

    // Starts the window system; false when it cannot run at all.
    virtual bool Init() = 0;
    virtual void Shutdown() = 0;
    // The window system's words for its last failure (a start, a window, a
    // drawing context); empty when it has none.
    virtual NString GetLastErrorText() const { return NString(); }
    // The window system's driver that the program runs on, once started.
    virtual NString GetVideoDriverName() const { return NString(); }

    virtual bool GetDesktopSize(int& width, int& height) = 0;      // display 0
    // Start-up's reading of display 0's size, which a window system may
    // announce in the log (the Win32 shell does).
    virtual bool CacheDesktopSize(int& width, int& height) { return GetDesktopSize(width, height); }
    virtual bool GetDisplayBounds(int display, NRect& out) = 0;
    // Every mode of the primary display, duplicates included.
    virtual void GetDisplayModes(NArray<NDisplayMode>& out) = 0;

    // The game window's class, registered once before the window is made,
    // where the window system has classes (the Win32 shell); SDL has none.
    virtual void RegisterWindowClass() {}
    // A hidden, resizable window with OpenGL support, centred on display 0,
    // whose client area the window system is told to keep no smaller than
    // leastWidth x leastHeight (a window manager holds it there).
    virtual NWindow* CreateGameWindow(const char* title, int width, int height, int leastWidth,
                                      int leastHeight) = 0;

    // Takes the next pending event; false when the queue is empty.
    virtual bool PollEvent(NAppEvent& out) = 0;

    virtual void SetRelativeMouseMode(bool relative) = 0;
    virtual void ShowCursor(bool shown) = 0;
    virtual void GetMouseState(int& x, int& y) = 0;
    // Whether a mouse button is held anywhere on the screen (a window being
    // dragged by its frame); false where the window system does not say.
    virtual bool IsPointerButtonDown() { return false; }

    virtual NString GetClipboardText() = 0;
    virtual void SetClipboardText(const NString& text) = 0;

    // The window system's own handling of the game window, where it has one
    // (the Win32 shell); null leaves it to the engine.
    virtual NWindowShell* GetWindowShell() { return nullptr; }
    // The splash picture in a window of its own, shown at once; null when the
    // picture is missing or the window system shows none.
    virtual NWindow* ShowSplashScreen(const char* /*fileName*/) { return nullptr; }
    // The developer command "console": connects the system console, or
    // disconnects it when connected. Stop disconnects it when connected.
    // Nothing in a window system without one.
    virtual void ToggleSystemConsole() {}
    virtual void StopSystemConsole() {}
};
