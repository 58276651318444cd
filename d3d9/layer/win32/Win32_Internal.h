#pragma once
// The Win32 layer's own state: window classes, window records, the message
// queue, activation, the cursor and the GDI objects. Main thread only, like
// the windows; the layer's files share it through Win32State.

#include "d3d9/layer/win32/Win32.h"
#include "platform/PlatformKeyDownFilter.h"
#include "platform/sdl/PlatformSdlEvents.h"
#include "platform/sdl/PlatformSdlKeyTimes.h"
#include "platform/sdl/PlatformSdlVideo.h"
#include "platform/sdl/PlatformSdlWindowManager.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
union SDL_Event;

struct Win32Class
{
    WNDCLASSEXA record{};
    std::string name;     // as registered; looked up without regard to case
    std::string menuName;
};

struct Win32Window
{
    HWND handle = nullptr;
    HINSTANCE instance = nullptr;
    std::string className;
    std::string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    WNDPROC procedure = nullptr;
    HWND parent = nullptr;
    HMENU menu = nullptr;
    RECT rect{};          // window rectangle, screen coordinates
    RECT normalRect{};    // the rectangle while neither minimised nor maximised
    int showState = SW_SHOWNORMAL; // SW_SHOWNORMAL, SW_SHOWMINIMIZED or SW_SHOWMAXIMIZED
    bool visible = false;
    bool topmost = false;
    SDL_Window* sdl = nullptr;     // top-level windows only
    bool framed = false;           // the window manager was asked for a frame around it
    // The record moved since the window system was last told: it is told the
    // last place and size once, as the next messages are read, so that no
    // place on the way (a move before a centring) reaches the window manager.
    bool geometryDue = false;
    // Until the window manager has handled the window's requests, what it
    // shows answers none of them: the record keeps what was asked, and takes
    // what the window system shows as its answer once it has (answerDue).
    NWindowAnswers answers;
    bool answerDue = false;
    // Whether it covers its monitor through the manager's fullscreen.
    NWindowFullscreen cover;
    // The desktop made the window fullscreen or a window (desktopFullscreen)
    // with no request of the program's waiting; the program is yet to hear
    // of it (Win32TakeDesktopMode).
    bool desktopChanged = false;
    bool desktopFullscreen = false;
    // Whether the user may size the window (a style's sizing frame), as SDL
    // was told and as it is to be told: SDL asks for the size and place it
    // holds as it is told, so it is told once that is the window's.
    bool sizable = false;
    bool sizableWanted = false;
    uint32_t sdlId = 0;
    bool hasSurface = false;       // drawn through SDL's window surface (GDI)
    HDC dc = nullptr;
    HGDIOBJ font = nullptr;
    bool altAlone = false;         // Alt went down and no other key since
    bool menuMode = false;         // the window menu is being operated by keyboard
};

// A GDI object or device context.
struct Win32GdiObject
{
    enum Kind
    {
        kBitmap,
        kFont,
        kBrush,
        kWindowDC,
        kMemoryDC,
    };
    Kind kind = kBitmap;
    // Bitmaps: 24 or 32 bits per pixel, stride bytes per row, rows bottom-up
    // unless topDown.
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    int32_t stride = 0;
    bool topDown = false;
    std::vector<uint8_t> pixels;
    LOGFONTA font{};
    COLORREF colour = 0;
    bool stock = false;         // never deleted
    HWND window = nullptr;      // window DCs
    HGDIOBJ selected = nullptr; // memory DCs: the bitmap selected into it
};

struct Win32State
{
    bool videoStarted = false;
    std::string videoError; // why the video did not start, naming it
    std::vector<Win32Class> classes;
    std::map<HWND, std::unique_ptr<Win32Window>> windows;
    uintptr_t nextHandle = 0x1000;
    std::vector<SDL_Window*> retiredWindows; // of destroyed windows, kept for their drawing contexts
    std::map<uintptr_t, std::unique_ptr<Win32GdiObject>> gdi; // HDC and HGDIOBJ values

    // Taken from the front; a vector keeps its storage as messages come and
    // go, where a deque would ask for a new block every few messages.
    std::vector<MSG> queue;
    NSdlEventDrain events;
    bool newsRead = false; // this round of messages has read the window system's news
    bool quitPosted = false;
    int quitCode = 0;

    NKeyDownFilter keyDowns; // tells the keys' presses from their repeats
    NSdlKeyTimes keyTimes;   // for keyDowns
    NSdlAltF4Close altF4;    // tells a close request that Alt+F4 made

    HWND focus = nullptr;
    HWND active = nullptr;
    HWND foreground = nullptr;
    bool appActive = false;

    // The primary display's size as the windows were last told of it
    // (WM_DISPLAYCHANGE).
    int screenWidth = 0;
    int screenHeight = 0;

    int cursorCount = 0;
    bool clipped = false;
    RECT clip{};
    // A window the clip falls on had not settled at the last hold: the
    // news that it has may come with no move or size of its own to tell.
    bool clipWaits = false;
};

Win32State& GetWin32State();
// Starts SDL's video and event subsystems on first use, on a display server
// unless SDL_VIDEODRIVER names another driver (platform/sdl); false, with the
// reason in the state's videoError, when they cannot start.
bool Win32EnsureVideo();
Win32Window* FindWin32Window(HWND window);
Win32Window* FindWin32WindowBySdlId(uint32_t id);
Win32GdiObject* FindGdiObject(const void* handle);
void* AddGdiObject(std::unique_ptr<Win32GdiObject> object);
// The top-level window of window (itself when it has no parent).
HWND Win32TopLevel(HWND window);
void GetClientOrigin(const Win32Window& window, POINT& out);
void GetClientSize(const Win32Window& window, int& width, int& height);

// Activation, as the window system moves it: WM_ACTIVATEAPP when the program
// becomes active, WM_ACTIVATE to the window losing and the one gaining it.
void Win32Activate(HWND topLevel, WPARAM state);
void Win32DeactivateApp();
// Sends a message to every top-level window (a broadcast).
void Win32SendToTopLevel(UINT message, WPARAM wParam, LPARAM lParam);
// Changes the show state and tells the window (WM_SIZE), and the other
// top-level windows when one is maximised or restored from it.
void Win32SetShowState(Win32Window& window, int state);
// Posts what one SDL event means to the queue; geometry is collected until
// Win32FlushGeometry so that one batch of events becomes one sizing step.
void Win32TranslateEvent(const SDL_Event& event);
// Sends the geometry collected to the windows, after WM_DISPLAYCHANGE when
// the primary display took another size meanwhile.
void Win32FlushGeometry();
// Notes the primary display's size, of which the windows are told when it
// changes.
void Win32NoteScreenSize();
// The window manager keeps its fullscreen windows over their monitors,
// whatever size a monitor takes: their records (and WM_SIZE) follow.
void Win32FitFullscreenWindows();
// Hands SDL the cursor clip (ClipCursor) of each window it falls on, as far
// as the window has settled where the display server has it; again whenever
// the window system moves or sizes a window.
void Win32ApplyClip();
// Lets SDL go of the clip of each window whose move, size or frame change
// SDL is yet to take in; true when one was let go of.
bool Win32LetGoOfMovingClips();
// Ends the keyboard's hold on a window menu; true when one was held.
bool Win32EndMenuMode();
// Each top-level window's look at its window manager, once a drain: a
// window whose manager came, went, took another's place or refused its
// fullscreen is placed anew as its record asks; one whose manager has
// settled takes what the window system shows as the answer to what it asked
// or to the desktop's change of its fullscreen (answer: the window's record)
// or as a change of its own, which the caller hands on (Win32FlushGeometry).
// Whether the window has settled.
bool Win32LookAtWindow(Win32Window& window, bool& answer);
// Redraws the window surfaces the window system exposed again.
void Win32RefreshSurface(Win32Window& window);
// The SDL window of a top-level window while no other program has destroyed
// it, else null: each request of the layer to the window system goes to the
// window this gives, since SDL may wait for good for the answer of one that
// is gone.
SDL_Window* Win32Reachable(const Win32Window& window);
// The virtual key of an SDL scancode; 0 for keys without one.
int Win32VirtualKeyOf(int scancode);
// Frees the clipboard's blocks (the layer's release).
void Win32ReleaseClipboard();
