// The Win32 layer over SDL: the frame model, windows and their rectangles,
// styles, show states, the queue and its storage, the window menu, malformed text
// conversions, key states, the computer name and the entry.

#include "d3d9/layer/win32/Win32Layer.h"
#include "d3d9/layer/win32/Win32_Internal.h"
#include "d3d9/layer/win32/WinFocus.h"
#include "platform/Platform.h"
#include "tests/d3d9/layer/win32/Win32TestWindows.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/OwnDisplay.h"
#include "tests/support/Xdotool.h"

#include <SDL.h>
#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Bool) clash with its names.
#include <SDL_syswm.h>
#include <X11/Xutil.h>
#include "tests/support/WindowManagers.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
std::vector<MSG> gSeen; // what RecordingProc received

LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    gSeen.push_back(MSG{window, message, wParam, lParam, 0, POINT{0, 0}});
    return DefWindowProcA(window, message, wParam, lParam);
}

bool Saw(UINT message, WPARAM wParam)
{
    for (const MSG& seen : gSeen)
    {
        if (seen.message == message && seen.wParam == wParam)
            return true;
    }
    return false;
}

class Win32LayerTest : public Win32WindowTest
{
protected:
    Win32LayerTest() : Win32WindowTest(&RecordingProc) {}

    void SetUp() override
    {
        gSeen.clear();
        Win32WindowTest::SetUp();
    }

    // Takes and dispatches every waiting message.
    static void Pump()
    {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) && message.message != WM_QUIT)
            DispatchMessageA(&message);
    }
};

struct FrameCase
{
    DWORD style;
    DWORD exStyle;
    BOOL menu;
    RECT expected; // of the client rectangle (10, 20, 110, 70)
};

TEST_F(Win32LayerTest, AdjustWindowRectAddsTheFrameAroundTheClientArea)
{
    const FrameCase cases[] = {
        {WS_OVERLAPPEDWINDOW, 0, FALSE, RECT{2, -11, 118, 78}},       // thick frame 8, caption 23
        {WS_CAPTION | WS_SYSMENU, 0, FALSE, RECT{7, -6, 113, 73}},    // thin frame 3, caption 23
        {WS_CAPTION, 0, TRUE, RECT{7, -26, 113, 73}},                 // and a menu bar of 20
        {WS_CAPTION, WS_EX_TOOLWINDOW, FALSE, RECT{7, 0, 113, 73}},   // a tool window's caption of 17
        {WS_POPUP, WS_EX_TOOLWINDOW, FALSE, RECT{10, 20, 110, 70}},   // no frame at all
        {WS_POPUP | WS_SYSMENU, 0, FALSE, RECT{10, 20, 110, 70}},
    };
    for (const FrameCase& c : cases)
    {
        RECT rect{10, 20, 110, 70};
        ASSERT_TRUE(AdjustWindowRectEx(&rect, c.style, c.menu, c.exStyle));
        EXPECT_EQ(rect.left, c.expected.left) << std::hex << c.style;
        EXPECT_EQ(rect.top, c.expected.top) << std::hex << c.style;
        EXPECT_EQ(rect.right, c.expected.right) << std::hex << c.style;
        EXPECT_EQ(rect.bottom, c.expected.bottom) << std::hex << c.style;
    }
}

TEST_F(Win32LayerTest, TheSdlWindowShowsTheClientAreaOfTheWindowRectangle)
{
    const HWND window = Make(WS_OVERLAPPEDWINDOW, 100, 100, 416, 339);
    ASSERT_NE(window, nullptr);
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 300);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    EXPECT_EQ(origin.x, 108);
    EXPECT_EQ(origin.y, 131);
    SDL_Window* sdl = Win32GetSdlWindow(window);
    ASSERT_EQ(sdl, FindWin32Window(window)->sdl);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(sdl, &width, &height);
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 300);
    EXPECT_TRUE(Saw(WM_CREATE, 0));

    // Moving tells the window its new size and place at once, and the window
    // system its last place and size as the next messages are read.
    gSeen.clear();
    ASSERT_TRUE(MoveWindow(window, 50, 60, 216, 139, TRUE));
    EXPECT_TRUE(Saw(WM_SIZE, SIZE_RESTORED));
    EXPECT_EQ(gSeen.front().lParam, MAKELPARAM(200, 100));
    EXPECT_TRUE(Saw(WM_MOVE, 0));
    Pump();
    SDL_GetWindowSize(sdl, &width, &height);
    EXPECT_EQ(width, 200);
    EXPECT_EQ(height, 100);
}

// Whether the window asks the window manager for a frame: the decorations of
// its Motif hints, which window managers draw the frame from.
bool AsksForAFrame(SDL_Window* sdl)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    Display* display = info.info.x11.display;
    const Atom hints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool framed = false;
    if (XGetWindowProperty(display, info.info.x11.window, hints, 0, 5, False, hints, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 32 && count >= 3)
    {
        const long* values = reinterpret_cast<const long*>(data);
        framed = (values[0] & 2) != 0 && values[2] != 0;
    }
    if (data)
        XFree(data);
    return framed;
}

TEST_F(Win32LayerTest, AStyleChangeKeepsTheWindowRectangleAndChangesTheFrame)
{
    // A shown window too: the frame is asked for without waiting for the
    // window manager to put the window on the screen again.
    for (const bool shown : {false, true})
    {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        const HWND window = Make(WS_OVERLAPPEDWINDOW, 0, 0, 416, 339);
        if (shown)
        {
            ShowWindow(window, SW_SHOWNORMAL);
            Pump();
        }
        SDL_Window* sdl = FindWin32Window(window)->sdl;
        EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_RESIZABLE);

        SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_SYSMENU));
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & ~WS_VISIBLE, WS_POPUP | WS_SYSMENU);
        RECT client{};
        GetClientRect(window, &client);
        EXPECT_EQ(client.right, 416);
        EXPECT_EQ(client.bottom, 339);
        EXPECT_FALSE(AsksForAFrame(sdl));
        EXPECT_FALSE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_RESIZABLE);

        SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX));
        GetClientRect(window, &client);
        EXPECT_EQ(client.right, 400);
        EXPECT_EQ(client.bottom, 300);
        EXPECT_TRUE(AsksForAFrame(sdl));
        EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_RESIZABLE);
        DestroyWindow(window);
    }
}

// A procedure that allows a client area of no less than 300 x 200, whatever
// the frame, as the game window's does.
LRESULT LeastSizeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    gSeen.push_back(MSG{window, message, wParam, lParam, 0, POINT{0, 0}});
    if (message != WM_GETMINMAXINFO)
        return DefWindowProcA(window, message, wParam, lParam);
    RECT least{0, 0, 300, 200};
    AdjustWindowRect(&least, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), FALSE);
    reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{least.right - least.left, least.bottom - least.top};
    return 0;
}

class Win32LeastSizeTest : public Win32WindowTest
{
protected:
    Win32LeastSizeTest() : Win32WindowTest(&LeastSizeProc) {}

    void SetUp() override
    {
        gSeen.clear();
        Win32WindowTest::SetUp();
    }
};

// The least size the window manager is given for the window
// (WM_NORMAL_HINTS), "none" without one.
std::string LeastSizeHint(SDL_Window* sdl)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11)
        return "no X11 window";
    XSizeHints* hints = XAllocSizeHints();
    long given = 0;
    std::string least = "none";
    if (hints && XGetWMNormalHints(info.info.x11.display, info.info.x11.window, hints, &given) &&
        (hints->flags & PMinSize))
        least = std::to_string(hints->min_width) + "x" + std::to_string(hints->min_height);
    if (hints)
        XFree(hints);
    return least;
}

// Where message stands among those seen; -1 when it was not.
long IndexSeen(UINT message)
{
    for (size_t i = 0; i < gSeen.size(); ++i)
    {
        if (gSeen[i].message == message)
            return static_cast<long>(i);
    }
    return -1;
}

// A window the user can size is asked its least size (WM_GETMINMAXINFO)
// before WM_CREATE and again as its style changes; it is made no smaller,
// and the window manager is given the least client area. A window the user
// cannot size is not asked.
TEST_F(Win32LeastSizeTest, TheWindowManagerHasTheLeastSizeTheProcedureAllows)
{
    const HWND window = Make(WS_OVERLAPPEDWINDOW, 0, 0, 116, 89); // a client area of 100 x 50
    ASSERT_NE(window, nullptr);
    ASSERT_GE(IndexSeen(WM_GETMINMAXINFO), 0);
    EXPECT_LT(IndexSeen(WM_GETMINMAXINFO), IndexSeen(WM_CREATE));
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 200);
    SDL_Window* sdl = FindWin32Window(window)->sdl;
    int width = 0;
    int height = 0;
    SDL_GetWindowMinimumSize(sdl, &width, &height);
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 200);
    EXPECT_EQ(LeastSizeHint(sdl), "300x200");

    gSeen.clear();
    SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_SYSMENU));
    EXPECT_LT(IndexSeen(WM_GETMINMAXINFO), 0) << "a window the user cannot size";
    SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX));
    EXPECT_GE(IndexSeen(WM_GETMINMAXINFO), 0);
    EXPECT_EQ(LeastSizeHint(sdl), "300x200");

    gSeen.clear();
    const HWND popup = Make(WS_POPUP, 0, 0, 100, 50);
    ASSERT_NE(popup, nullptr);
    EXPECT_LT(IndexSeen(WM_GETMINMAXINFO), 0);
    GetClientRect(popup, &client);
    EXPECT_EQ(client.right, 100);
    EXPECT_EQ(client.bottom, 50);
    SDL_GetWindowMinimumSize(FindWin32Window(popup)->sdl, &width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
}

TEST_F(Win32LayerTest, ShowStatesAreToldAndPlaced)
{
    const HWND window = Make(WS_OVERLAPPEDWINDOW, 0, 0, 416, 339);
    EXPECT_FALSE(ShowWindow(window, SW_SHOWNORMAL));
    EXPECT_TRUE(Saw(WM_ACTIVATEAPP, TRUE));
    EXPECT_TRUE(Saw(WM_ACTIVATE, WA_ACTIVE));
    EXPECT_EQ(GetActiveWindow(), window);

    gSeen.clear();
    EXPECT_TRUE(ShowWindow(window, SW_SHOWMINIMIZED));
    EXPECT_TRUE(Saw(WM_SIZE, SIZE_MINIMIZED));
    WINDOWPLACEMENT placement{};
    placement.length = kWindowPlacementSize;
    ASSERT_TRUE(GetWindowPlacement(window, &placement));
    EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 0);

    gSeen.clear();
    ShowWindow(window, SW_SHOWNORMAL);
    EXPECT_TRUE(Saw(WM_SIZE, SIZE_RESTORED));
    GetWindowPlacement(window, &placement);
    EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 400);

    // A placement record of the wrong size is refused.
    placement.length = 40;
    EXPECT_FALSE(GetWindowPlacement(window, &placement));
}

TEST_F(Win32LayerTest, AltAloneOpensTheWindowMenuOfAPlainWindow)
{
    const HWND window = Make(WS_OVERLAPPEDWINDOW, 0, 0, 200, 200);
    SetFocus(window);
    // Alt with another key is a shortcut, not the menu.
    PostMessageA(window, WM_SYSKEYDOWN, VK_MENU, 1 << 29);
    PostMessageA(window, WM_SYSKEYDOWN, 'X', 1 << 29);
    PostMessageA(window, WM_SYSKEYUP, 'X', static_cast<LPARAM>(0xE0000001u));
    PostMessageA(window, WM_SYSKEYUP, VK_MENU, static_cast<LPARAM>(0xC0000001u));
    Pump();
    EXPECT_FALSE(Saw(WM_SYSCOMMAND, SC_KEYMENU));
    EXPECT_FALSE(FindWin32Window(window)->menuMode);

    PostMessageA(window, WM_SYSKEYDOWN, VK_MENU, 1 << 29);
    PostMessageA(window, WM_SYSKEYUP, VK_MENU, static_cast<LPARAM>(0xC0000001u));
    Pump();
    EXPECT_TRUE(Saw(WM_SYSCOMMAND, SC_KEYMENU));
    EXPECT_TRUE(Saw(WM_ENTERMENULOOP, FALSE));
    EXPECT_TRUE(FindWin32Window(window)->menuMode);
    EXPECT_TRUE(Win32EndMenuMode());
    EXPECT_TRUE(Saw(WM_EXITMENULOOP, FALSE));
}

// Puts an SDL window event on SDL's queue, as the window system would.
void PushWindowEvent(HWND window, Uint8 kind, int data1 = 0, int data2 = 0)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = FindWin32Window(window)->sdlId;
    event.window.event = kind;
    event.window.data1 = data1;
    event.window.data2 = data2;
    SDL_PushEvent(&event);
}

TEST_F(Win32LayerTest, AResizeByTheUserIsOneSizingStep)
{
    const HWND window = Make(WS_OVERLAPPEDWINDOW, 100, 100, 416, 339);
    ShowWindow(window, SW_SHOWNORMAL);
    Pump();
    gSeen.clear();
    // The window system has the window at 500 x 400 and says so: its news
    // is read.
    SDL_Window* sdl = FindWin32Window(window)->sdl;
    SDL_SetWindowSize(sdl, 500, 400);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(sdl, &info));
    XSync(info.info.x11.display, False);
    PushWindowEvent(window, SDL_WINDOWEVENT_RESIZED, 500, 400);
    Pump();
    std::vector<UINT> sizing;
    for (const MSG& seen : gSeen)
    {
        if (seen.message == WM_ENTERSIZEMOVE || seen.message == WM_SIZE || seen.message == WM_EXITSIZEMOVE)
            sizing.push_back(seen.message);
    }
    EXPECT_EQ(sizing, (std::vector<UINT>{WM_ENTERSIZEMOVE, WM_SIZE, WM_EXITSIZEMOVE}));
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 500);
    EXPECT_EQ(client.bottom, 400);
    RECT frame{};
    GetWindowRect(window, &frame);
    EXPECT_EQ(frame.right - frame.left, 516);

    // The echo of a size the layer set itself is no sizing step.
    gSeen.clear();
    PushWindowEvent(window, SDL_WINDOWEVENT_RESIZED, 500, 400);
    Pump();
    EXPECT_FALSE(Saw(WM_ENTERSIZEMOVE, 0));
}

// The cursor clip SDL holds, relative to the window ("x,y wxh"); "none".
std::string HeldClip(HWND window)
{
    const SDL_Rect* rect = SDL_GetWindowMouseRect(FindWin32Window(window)->sdl);
    if (!rect)
        return "none";
    return std::to_string(rect->x) + "," + std::to_string(rect->y) + " " + std::to_string(rect->w) + "x" +
           std::to_string(rect->h);
}

// A clip is held where the display server takes its pointer barriers: on
// the window's own client area as the server has it, on the screen. A
// window partly above the screen holds the cursor in its rows on the screen
// (the server refuses a barrier above it); one the window manager has not
// yet moved where it was asked holds it nowhere until it is there.
TEST_F(Win32LayerTest, TheCursorIsClippedToTheWindowsOwnAreaOnTheScreenOnceItIsThere)
{
    const HWND window = Make(WS_POPUP, 100, 100, 400, 300);
    ShowWindow(window, SW_SHOWNORMAL);
    Pump();
    const RECT placed{100, 100, 500, 400};
    ClipCursor(&placed);
    EXPECT_EQ(HeldClip(window), "0,0 400x300");
    // Only what falls on the window.
    const RECT wider{50, 150, 450, 600};
    ClipCursor(&wider);
    EXPECT_EQ(HeldClip(window), "0,50 350x250");

    ASSERT_TRUE(MoveWindow(window, 100, -11, 400, 300, TRUE));
    Pump();
    const RECT above{100, -11, 500, 289};
    ClipCursor(&above);
    EXPECT_EQ(HeldClip(window), "0,11 400x289");

    RefusingWindowManager manager;
    ASSERT_TRUE(manager.IsRunning());
    manager.Pause();
    ASSERT_TRUE(MoveWindow(window, 300, 200, 420, 320, TRUE));
    const RECT asked{300, 200, 720, 520};
    ClipCursor(&asked);
    EXPECT_EQ(HeldClip(window), "none") << "held before the window is there";
    manager.Resume();
    // The manager answers the size and the move one at a time: between them
    // the window settles where it was put, and the clip holds there a while.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (HeldClip(window) != "0,0 420x320" && std::chrono::steady_clock::now() < end)
    {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    RECT settled{};
    GetWindowRect(window, &settled);
    EXPECT_EQ(settled.left, 300);
    EXPECT_EQ(settled.top, 200);
    EXPECT_EQ(settled.right, 720);
    EXPECT_EQ(settled.bottom, 520);
    EXPECT_EQ(HeldClip(window), "0,0 420x320");

    ClipCursor(nullptr);
    EXPECT_EQ(HeldClip(window), "none");
}

TEST_F(Win32LayerTest, WindowSystemEventsBecomeMessages)
{
    const HWND window = Make(WS_OVERLAPPEDWINDOW, 0, 0, 216, 239);
    ShowWindow(window, SW_SHOWNORMAL);
    Pump();
    // The window system gives the new window the input whenever it gets to
    // it: the test starts from an active window, whatever came first.
    PushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED);
    Pump();

    // Another program takes the input, then the user clicks back.
    gSeen.clear();
    PushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_LOST);
    Pump();
    if (!SDL_GetKeyboardFocus())
    {
        EXPECT_TRUE(Saw(WM_ACTIVATE, WA_INACTIVE));
        EXPECT_TRUE(Saw(WM_ACTIVATEAPP, FALSE));
        EXPECT_EQ(GetForegroundWindow(), nullptr);
        EXPECT_EQ(GetActiveWindow(), nullptr);
        EXPECT_EQ(GetFocusWindow(), nullptr) << "DirectInput's foreground devices let go";
    }
    gSeen.clear();
    PushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED);
    Pump();
    EXPECT_EQ(GetForegroundWindow(), window);
    EXPECT_EQ(GetActiveWindow(), window);
    // DirectInput's foreground devices (the keyboard, the mouse) read this window's input.
    EXPECT_EQ(GetFocusWindow(), window);

    // Minimised and restored by the user.
    gSeen.clear();
    PushWindowEvent(window, SDL_WINDOWEVENT_MINIMIZED);
    Pump();
    EXPECT_TRUE(Saw(WM_SIZE, SIZE_MINIMIZED));
    PushWindowEvent(window, SDL_WINDOWEVENT_RESTORED);
    Pump();
    EXPECT_TRUE(Saw(WM_SIZE, SIZE_RESTORED));

    // A pad plugged in, the close button, the session ending.
    gSeen.clear();
    SDL_Event device{};
    device.type = SDL_CONTROLLERDEVICEADDED;
    SDL_PushEvent(&device);
    PushWindowEvent(window, SDL_WINDOWEVENT_CLOSE);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    MSG message{};
    std::vector<UINT> taken;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        taken.push_back(message.message);
    EXPECT_TRUE(Saw(WM_DEVICECHANGE, DBT_DEVNODES_CHANGED));
    EXPECT_EQ(taken, (std::vector<UINT>{WM_CLOSE, WM_QUIT}));
}

TEST_F(Win32LayerTest, KeysGoToTheFocusWindowAsWindowsKeys)
{
    const HWND window = Make(WS_OVERLAPPEDWINDOW, 0, 0, 200, 200);
    SetFocus(window);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_LALT;
    key.key.keysym.mod = KMOD_LALT;
    SDL_PushEvent(&key);
    key.type = SDL_KEYUP;
    SDL_PushEvent(&key);
    gSeen.clear();
    Pump();
    std::vector<std::pair<UINT, WPARAM>> keys;
    for (const MSG& seen : gSeen)
    {
        if (seen.message >= WM_KEYDOWN && seen.message <= WM_SYSKEYUP)
            keys.emplace_back(seen.message, seen.wParam);
    }
    const std::vector<std::pair<UINT, WPARAM>> expected = {{WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYUP, VK_MENU}};
    EXPECT_EQ(keys, expected);
    EXPECT_TRUE(Saw(WM_ENTERMENULOOP, FALSE)); // Alt alone opened the window menu

    // The next key goes to the menu, which it closes.
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_A;
    key.key.keysym.mod = KMOD_NONE;
    SDL_PushEvent(&key);
    gSeen.clear();
    Pump();
    EXPECT_TRUE(Saw(WM_EXITMENULOOP, FALSE));
    EXPECT_FALSE(Saw(WM_KEYDOWN, 'A'));
    key.type = SDL_KEYUP;
    SDL_PushEvent(&key);
    gSeen.clear();
    Pump();
    EXPECT_TRUE(Saw(WM_KEYUP, 'A'));
}

// Alt+Return tapped as the window comes under the pointer (as a fullscreen
// window does): the pointer's coming in is read with Alt's press still queued
// and Return's behind it, while the keyboard has let go of both. The window
// sees Return go down with Alt held, as it was.
TEST_F(Win32LayerTest, AChordTappedAsThePointerComesInKeepsItsModifier)
{
    const HWND window = Make(WS_OVERLAPPEDWINDOW, 300, 300, 200, 200);
    ShowWindow(window, SW_SHOWNORMAL);
    SDL_Window* const sdl = FindWin32Window(window)->sdl;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(sdl, &info));
    ASSERT_TRUE(RunXdotool({"windowfocus", "--sync", std::to_string(info.info.x11.window)}));
    const Uint64 end = SDL_GetTicks64() + 60000;
    while (SDL_GetKeyboardFocus() != sdl && SDL_GetTicks64() < end)
    {
        Pump();
        SDL_Delay(5);
    }
    ASSERT_EQ(SDL_GetKeyboardFocus(), sdl);
    gSeen.clear();
    ASSERT_TRUE(TapAltReturnAsThePointerComesIn(400, 400));
    std::vector<std::pair<UINT, WPARAM>> keys;
    while (keys.size() < 4 && SDL_GetTicks64() < end)
    {
        Pump();
        for (const MSG& seen : gSeen)
        {
            if (seen.message >= WM_KEYDOWN && seen.message <= WM_SYSKEYUP)
                keys.emplace_back(seen.message, seen.wParam);
        }
        gSeen.clear();
        SDL_Delay(5);
    }
    const std::vector<std::pair<UINT, WPARAM>> expected = {
        {WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYDOWN, VK_RETURN}, {WM_SYSKEYUP, VK_MENU}, {WM_KEYUP, VK_RETURN}};
    EXPECT_EQ(keys, expected) << "Alt down, Return down with Alt held, both let go";
}

// "aa" as SDL's X11 back end reports it when the second tap follows the
// first's release at once: the release is lost and the second press is marked
// a repeat, which no system sends this soon. The window sees both taps whole,
// each press with its key up before it (bit 30 clear).
TEST_F(Win32LayerTest, ATapRightAfterATapOfTheSameKeyIsAPressOfItsOwn)
{
    const HWND window = Make(WS_OVERLAPPEDWINDOW, 0, 0, 200, 200);
    SetFocus(window);
    SDL_Event key{};
    key.key.keysym.scancode = SDL_SCANCODE_A;
    for (const auto& [type, repeat] : {std::pair<Uint32, Uint8>{SDL_KEYDOWN, 0}, {SDL_KEYDOWN, 1}, {SDL_KEYUP, 0}})
    {
        key.type = type;
        key.key.repeat = repeat;
        SDL_PushEvent(&key);
    }
    gSeen.clear();
    Pump();
    std::string seen;
    for (const MSG& message : gSeen)
    {
        if (message.message == WM_KEYDOWN && message.wParam == 'A')
            seen += (message.lParam & (LPARAM{1} << 30)) ? "repeat " : "down ";
        else if (message.message == WM_KEYUP && message.wParam == 'A')
            seen += "up ";
    }
    EXPECT_EQ(seen, "down up down up ");
}

// Posted, or asked by a signal the program caught (as the session's end asks),
// the quit message comes once the queue holds nothing else, and once.
TEST_F(Win32LayerTest, QuitComesOnceTheQueueHoldsNothingElse)
{
    const HWND window = Make(WS_OVERLAPPEDWINDOW, 0, 0, 200, 200);
    PlatformCatchQuitSignals();
    const struct
    {
        const char* what;
        void (*ask)();
        WPARAM code;
    } cases[] = {
        {"posted", [] { PostQuitMessage(3); }, 3},
        {"a caught signal", [] { ASSERT_EQ(raise(SIGTERM), 0); }, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.ask();
        PostMessageA(window, WM_CLOSE, 0, 0);
        MSG message{};
        ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(message.message, WM_CLOSE);
        ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(message.message, WM_QUIT);
        EXPECT_EQ(message.wParam, c.code);
        EXPECT_EQ(message.hwnd, nullptr);
        EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    }
}

// Messages going through the queue a few at a time, as a frame's input does,
// reuse its storage, and the program losing and taking back the focus sends
// its messages without copying the window list: a frame of play pumping them
// asks the heap for nothing.
TEST_F(Win32LayerTest, MessagesPassingThroughTheQueueAndFocusChangesAskForNoMemory)
{
    const HWND window = Make(WS_OVERLAPPEDWINDOW, 0, 0, 200, 200);
    const auto passMessages = [window] {
        gSeen.clear(); // room kept: recording the sent messages asks for none
        for (int frame = 0; frame < 100; ++frame)
        {
            Win32DeactivateApp();
            Win32Activate(window, WA_ACTIVE);
            PostMessageA(window, WM_KEYDOWN, 'A', 1);
            PostMessageA(window, WM_KEYUP, 'A', static_cast<LPARAM>(0xC0000001u));
            PostMessageA(window, WM_ACTIVATE, WA_INACTIVE, 0);
            MSG message{};
            int taken = 0;
            while (PeekMessageA(&message, window, 0, 0, PM_REMOVE))
                ++taken;
            ASSERT_EQ(taken, 3) << frame;
        }
    };
    passMessages();
    AllocationCount count;
    passMessages();
    EXPECT_EQ(count.Stop(), 0u);
    EXPECT_TRUE(Saw(WM_ACTIVATEAPP, FALSE));
    EXPECT_TRUE(Saw(WM_ACTIVATE, WA_ACTIVE));
}

TEST_F(Win32LayerTest, ClosingByDefaultDestroysTheWindow)
{
    const HWND window = Make(WS_OVERLAPPEDWINDOW, 0, 0, 200, 200);
    SendMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(Saw(WM_DESTROY, 0));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(ShowWindow(window, SW_SHOWNORMAL));
}

// Another program may destroy a window's window in the window system
// (xdotool windowclose), which then answers requests on it with refusals and
// never with the events SDL waits for as it shows or hides a window, nor is
// the window ever on the screen again, which SDL waits for as it changes a
// shown window's frame. The window hears of it as of its close button, and
// showing, hiding, placing, restyling, raising, maximising and restoring it
// and destroying it wait for nothing and say nothing.
TEST_F(Win32LayerTest, AWindowAnotherProgramDestroysIsClosedAndWaitsForNothing)
{
    const HWND window = Make(WS_OVERLAPPEDWINDOW, 0, 0, 200, 200);
    ShowWindow(window, SW_SHOWNORMAL);
    Pump();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(FindWin32Window(window)->sdl, &info));
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);

    testing::internal::CaptureStderr();
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XDestroyWindow(other, info.info.x11.window);
    XSync(other, False);
    XCloseDisplay(other);
    // Before the layer has read of it.
    ShowWindow(window, SW_HIDE);
    ShowWindow(window, SW_SHOWNORMAL);
    MoveWindow(window, 10, 10, 300, 200, TRUE);
    SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_SYSMENU));
    SetWindowLongA(window, GWL_EXSTYLE, static_cast<LONG>(WS_EX_TOPMOST));
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(window);
    ShowWindow(window, SW_SHOWMAXIMIZED);
    ShowWindow(window, SW_RESTORE);
    gSeen.clear();
    const Uint64 end = SDL_GetTicks64() + 60000;
    while (!Saw(WM_CLOSE, 0) && SDL_GetTicks64() < end)
    {
        Pump();
        SDL_Delay(5);
    }
    EXPECT_TRUE(Saw(WM_CLOSE, 0));
    // Closing by default destroyed it; the layer's release ends its SDL window.
    EXPECT_FALSE(IsWindow(window));
    Win32ReleaseLayer();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("refused"), std::string::npos) << said;
}

TEST_F(Win32LayerTest, MalformedTextConvertsToReplacementCharacters)
{
    // A lone lead byte, an overlong slash and an encoded surrogate.
    const char* broken = "\xC3" "x" "\xC0\xAF" "\xED\xA0\x80";
    WCHAR out[16] = {};
    const int count = MultiByteToWideChar(CP_UTF8, 0, broken, -1, out, 16);
    const std::u16string expected = u"\uFFFDx\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD";
    ASSERT_EQ(count, static_cast<int>(expected.size()) + 1);
    EXPECT_EQ(std::u16string(out), expected);

    const WCHAR lone[] = {u'a', 0xD800, u'b', 0};
    char narrow[16] = {};
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, lone, -1, narrow, 16, nullptr, nullptr), 6);
    EXPECT_STREQ(narrow, "a\xEF\xBF\xBD" "b");
    // Too small a buffer converts nothing.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, lone, -1, narrow, 3, nullptr, nullptr), 0);
}

TEST_F(Win32LayerTest, KeyStatesFollowShiftAndCapsLock)
{
    SDL_SetModState(KMOD_CAPS);
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    SDL_SetModState(KMOD_LSHIFT);
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
    SDL_SetModState(KMOD_NONE);
}

TEST_F(Win32LayerTest, TheComputerNameIsTheHostNameCutToFifteen)
{
    std::string expected = PlatformComputerName().substr(0, MAX_COMPUTERNAME_LENGTH);
    DWORD size = 1;
    char small[1];
    EXPECT_FALSE(GetComputerNameA(small, &size));
    EXPECT_EQ(GetLastError(), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(size, expected.size() + 1);
    char name[MAX_COMPUTERNAME_LENGTH + 1];
    size = sizeof(name);
    ASSERT_TRUE(GetComputerNameA(name, &size));
    EXPECT_EQ(std::string(name), expected);
    EXPECT_EQ(size, expected.size());
}

int gEntryShow = 0;
std::string gEntryLine;

int RecordEntry(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand)
{
    gEntryShow = showCommand;
    gEntryLine = commandLine;
    return instance && !previous ? 7 : -1;
}

TEST_F(Win32LayerTest, MainHandsItsWordsToTheWindowsEntry)
{
    char program[] = "Marrowby";
    char first[] = "-TestLoc";
    char second[] = "two words";
    char* argv[] = {program, first, second, nullptr};
    EXPECT_EQ(RunWinMain(3, argv, &RecordEntry), 7);
    EXPECT_EQ(gEntryShow, SW_SHOWDEFAULT);
    EXPECT_EQ(gEntryLine, "-TestLoc \"two words\"");
    EXPECT_EQ(RunWinMain(1, argv, &RecordEntry), 7);
    EXPECT_EQ(gEntryLine, "");
}

TEST_F(Win32LayerTest, ABitmapCopiedOntoAWindowShowsItsPixels)
{
    const HWND window = Make(WS_POPUP, 0, 0, 4, 2, WS_EX_TOOLWINDOW);
    ShowWindow(window, SW_SHOWNORMAL);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 3;
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    HDC memory = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    // Rows of 9 bytes padded to 12; the first row in memory is the bottom one.
    auto* pixels = static_cast<uint8_t*>(bits);
    pixels[0] = 255;       // bottom-left blue
    pixels[12 + 2] = 255;  // top-left red
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    ASSERT_TRUE(BitBlt(GetDC(window), 0, 0, 3, 2, memory, 0, 0, SRCCOPY));
    EXPECT_FALSE(DeleteObject(bitmap)); // still selected
    SelectObject(memory, previous);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteDC(memory));

    SDL_Surface* surface = SDL_GetWindowSurface(FindWin32Window(window)->sdl);
    ASSERT_NE(surface, nullptr);
    const auto pixelAt = [surface](int x, int y) {
        Uint32 value = 0;
        memcpy(&value, static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + x * surface->format->BytesPerPixel,
               surface->format->BytesPerPixel);
        Uint8 r = 0;
        Uint8 g = 0;
        Uint8 b = 0;
        SDL_GetRGB(value, surface->format, &r, &g, &b);
        return std::vector<int>{r, g, b};
    };
    EXPECT_EQ(pixelAt(0, 0), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(pixelAt(0, 1), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(pixelAt(1, 1), (std::vector<int>{0, 0, 0}));
}
} // namespace
