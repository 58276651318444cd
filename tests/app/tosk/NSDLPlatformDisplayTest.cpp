// The SDL platform on a display of the test's own (the clipboard is one per
// display): what it sets on the clipboard it reads back, a clipboard whose
// holder never hands its text over reads as empty and the log says so, and
// a request the X server refuses is said while the program goes on (Xlib's
// own handler would end it, and this test with it). A request to end the
// program is never lost: one that the splash window's drawing meets, and a
// signal the program caught, are the next events. Typed text carries the key
// whose press typed it, and a chord keeps its modifier as the pointer comes
// into the game window. A connection the server cuts while the program
// writes to it ends the program through its lost-display end.

#include "app/NWindow.h"
#include "app/tosk/NSDLPlatform.h"
#include "data/NStreamMgr.h"
#include "platform/Platform.h"
#include "platform/sdl/PlatformSdlEvents.h"
#include "platform/sdl/PlatformSdlVideo.h"
#include "platform/sdl/PlatformSdlWindowManager.h"
#include "tests/support/LoggingApp.h"
#include "tests/support/OwnDisplay.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SdlEvents.h"
#include "tests/support/SilentClipboardOwner.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Xdotool.h"

#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Bool) clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include "platform/sdl/PlatformSdlX11.h"
#include "tests/support/AnotherClient.h"
#include "tests/support/WindowManagers.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
class NSDLPlatformOnDisplay : public testing::Test
{
protected:
    void SetUp() override
    {
        mHome.BecomeDataHome();
        mApp.emplace();
        ASSERT_TRUE(mPlatform.Init()) << mPlatform.GetLastErrorText().GetText();
    }
    void TearDown() override { mPlatform.Shutdown(); }

    TempFolder mHome;
    std::optional<ScopedLoggingApp> mApp;
    // No session bus: SDL's start must not launch one for the test.
    const ScopedEnv mNoSessionBus{"DBUS_SESSION_BUS_ADDRESS", "disabled:"};
    NSDLPlatform mPlatform;
};

TEST_F(NSDLPlatformOnDisplay, AClipboardHolderThatDoesNotAnswerReadsAsEmptyAndTheLogSaysSo)
{
    mPlatform.SetClipboardText(NString("abc"));
    EXPECT_STREQ(mPlatform.GetClipboardText().GetText(), "abc");
    EXPECT_EQ(ScopedLoggingApp::LogText(mHome).find("The clipboard could not be read"), std::string::npos);
    {
        const SilentClipboardOwner other;
        ASSERT_TRUE(other.Owns());
        EXPECT_TRUE(mPlatform.GetClipboardText().IsEmpty());
    }
    EXPECT_NE(ScopedLoggingApp::LogText(mHome).find(
                  "The clipboard could not be read (Selection timeout); it reads as empty."),
              std::string::npos)
        << ScopedLoggingApp::LogText(mHome);
}

// A request the server refuses, on what is no window: no atom has this name.
void AskForANameNoAtomHas(Display* display)
{
    if (char* name = XGetAtomName(display, static_cast<Atom>(0x0FFFFFFF)))
        XFree(name);
}

// A refusal is said and the program goes on; one on a window that went
// before the request reached the server (here another client's, as a window
// manager's frame goes) is no news, and nothing is said. The server cannot
// tell such a window from an id that never named one.
TEST_F(NSDLPlatformOnDisplay, ARequestTheServerRefusesIsSaidAndTheProgramGoesOn)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const struct
    {
        const char* name;
        std::function<void(Display*)> ask;
        std::string said; // empty: nothing
    } cases[] = {
        {"an atom no one made", &AskForANameNoAtomHas,
         "The display server refused a request (17.0): BadAtom (invalid Atom parameter). The game goes on without it.\n"},
        {"a window another client destroyed",
         [](Display* on) {
             Display* other = XOpenDisplay(nullptr);
             ASSERT_NE(other, nullptr);
             const Window gone = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 8, 8, 0, 0, 0);
             XDestroyWindow(other, gone);
             XCloseDisplay(other);
             int x = 0;
             int y = 0;
             Window child = 0;
             XTranslateCoordinates(on, gone, DefaultRootWindow(on), 0, 0, &x, &y, &child);
         },
         ""},
        {"no window was ever", [](Display* on) { XMapWindow(on, static_cast<Window>(1)); }, ""},
        // A window manager's window goes when it does, and the next one's
        // can be given its id before the refusal is read.
        {"one asked about another client's windows",
         [](Display* on) {
             const NAskingAboutOthers others(on);
             AskForANameNoAtomHas(on);
             XSync(on, False);
         },
         ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        c.ask(display);
        XSync(display, False);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
    }
    XCloseDisplay(display);
}

// SDL queues a key's text right after its press: each text is the last
// pressed key's until that key is let go; text after (an input method's)
// has none. Return types a line end of its own.
TEST_F(NSDLPlatformOnDisplay, TypedTextCarriesTheKeyWhosePressTypedIt)
{
    NAppEvent drained;
    while (mPlatform.PollEvent(drained))
    {
    }
    const auto pushText = [](const char* text) {
        SDL_Event event = {};
        event.text.type = SDL_TEXTINPUT;
        std::strncpy(event.text.text, text, sizeof(event.text.text) - 1);
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    };
    PushKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_GRAVE);
    pushText("`");
    PushKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_A);
    pushText("a");
    PushKeyEvent(SDL_KEYUP, SDL_SCANCODE_GRAVE);
    PushKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_NONE, 1); // held: the system's repeat
    pushText("a");
    PushKeyEvent(SDL_KEYUP, SDL_SCANCODE_A);
    pushText("\xC3\xA9");
    PushKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
    PushKeyEvent(SDL_KEYUP, SDL_SCANCODE_RETURN);

    std::vector<std::pair<std::string, int32_t>> typed;
    NAppEvent event;
    while (mPlatform.PollEvent(event))
    {
        if (event.kind == NAppEvent::kTextInput)
            typed.emplace_back(event.text, event.key);
    }
    const std::vector<std::pair<std::string, int32_t>> expected = {{"`", SDL_SCANCODE_GRAVE},
                                                                  {"a", SDL_SCANCODE_A},
                                                                  {"a", SDL_SCANCODE_A},
                                                                  {"\xC3\xA9", 0},
                                                                  {"\r", SDL_SCANCODE_RETURN}};
    EXPECT_EQ(typed, expected);
}

bool ReadTestSplash(const char*, NSplashImage& out)
{
    out.width = 4;
    out.height = 2;
    out.bytesPerPixel = 3;
    out.stride = 12;
    out.pixels.assign(24, 128);
    return true;
}

TEST_F(NSDLPlatformOnDisplay, AQuitTheSplashsDrawingMeetsIsTheNextEvent)
{
    mHome.WriteFile("splash.bmp", "BM");
    NStreamMgr::GetInstance()->AddDirectorySource(mHome.Path().c_str());
    NSDLPlatform platform(&ReadTestSplash);
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    const std::unique_ptr<NWindow> splash(platform.ShowSplashScreen("splash.bmp"));
    NStreamMgr::DestroyInstance();
    ASSERT_NE(splash, nullptr);
    NAppEvent event;
    ASSERT_TRUE(platform.PollEvent(event));
    EXPECT_EQ(event.kind, NAppEvent::kQuit);
    while (platform.PollEvent(event))
        EXPECT_NE(event.kind, NAppEvent::kQuit);
}

// The X11 window behind window.
Window X11WindowOf(const NWindow& window, Display** display = nullptr)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window.GetNativeHandle()), &info) ||
        info.subsystem != SDL_SYSWM_X11)
        return 0;
    if (display)
        *display = info.info.x11.display;
    return info.info.x11.window;
}

// Waits, at most a generous while, for the event of kind to be taken; false
// when it never comes.
bool TakeEventOf(NSDLPlatform& platform, NAppEvent::Kind kind)
{
    const Uint64 end = SDL_GetTicks64() + 60000;
    NAppEvent event;
    while (SDL_GetTicks64() < end)
    {
        while (platform.PollEvent(event))
        {
            if (event.kind == kind)
                return true;
        }
        SDL_Delay(5);
    }
    return false;
}

// Another program may destroy the program's window (xdotool windowclose);
// the window system then answers its requests on it with refusals and never
// with the events SDL waits for as it shows or hides a window. The program
// hears of it as of a close, waits for nothing, and says nothing of the
// refusals. Its own destruction of a window is no close.
TEST_F(NSDLPlatformOnDisplay, AWindowAnotherProgramDestroysIsClosedAndWaitsForNothing)
{
    std::unique_ptr<NWindow> own(mPlatform.CreateGameWindow("Own", 64, 48, 64, 48));
    std::unique_ptr<NWindow> game(mPlatform.CreateGameWindow("Quendle", 64, 48, 64, 48));
    ASSERT_NE(own, nullptr);
    ASSERT_NE(game, nullptr);
    own->Show();
    game->Show();
    Display* display = nullptr;
    const Window gameWindow = X11WindowOf(*game, &display);
    ASSERT_NE(gameWindow, 0u);
    own.reset();
    XSync(display, False);
    NAppEvent event;
    while (mPlatform.PollEvent(event))
        EXPECT_NE(event.kind, NAppEvent::kClose) << "the program's own destruction of a window";

    testing::internal::CaptureStderr();
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XDestroyWindow(other, gameWindow);
    XSync(other, False);
    XCloseDisplay(other);
    // Before the program has read of it, as a frame meets it.
    game->Raise();
    game->Hide();
    game->Show();
    EXPECT_TRUE(game->SetFullscreenDesktop(true));
    int width = 0;
    int height = 0;
    game->GetSize(width, height);
    EXPECT_TRUE(TakeEventOf(mPlatform, NAppEvent::kClose));
    game->Hide();
    game.reset();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("refused"), std::string::npos) << said;
}

// The game window is made with the least size it is given, which the window
// manager is told (WM_NORMAL_HINTS) before the window is shown.
TEST_F(NSDLPlatformOnDisplay, TheGameWindowTellsTheWindowManagerItsLeastSize)
{
    const std::unique_ptr<NWindow> game(mPlatform.CreateGameWindow("Quendle", 640, 360, 320, 240));
    ASSERT_NE(game, nullptr);
    Display* display = nullptr;
    const Window window = X11WindowOf(*game, &display);
    ASSERT_NE(window, 0u);
    XSizeHints* hints = XAllocSizeHints();
    ASSERT_NE(hints, nullptr);
    long given = 0;
    ASSERT_TRUE(XGetWMNormalHints(display, window, hints, &given));
    EXPECT_TRUE(hints->flags & PMinSize);
    EXPECT_EQ(hints->min_width, 320);
    EXPECT_EQ(hints->min_height, 240);
    XFree(hints);
    int width = 0;
    int height = 0;
    game->GetSize(width, height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 360);
}

// A window manager that keeps borders unseen around a window's frame, for
// the pointer to take them (metacity), places the window by the frame it
// says it drew (_NET_FRAME_EXTENTS). A window moved under it goes straight
// to its place: a place on the way is one such a manager keeps, and puts the
// window back to later (after a fullscreen, once it is idle).
TEST_F(NSDLPlatformOnDisplay, AWindowMovedUnderAManagerWithUnseenBordersGoesStraightToItsPlace)
{
    const DebianWindowManager metacity(WindowManagerKind::kMetacity);
    ASSERT_TRUE(metacity.IsRunning()) << "metacity did not start (scripts/setup.sh installs it)";
    const std::unique_ptr<NWindow> game(mPlatform.CreateGameWindow("Quendle", 640, 360, 320, 240));
    ASSERT_NE(game, nullptr);
    Display* display = nullptr;
    const Window handle = X11WindowOf(*game, &display);
    ASSERT_NE(handle, 0u);
    // Pumps until the window has settled on all it asked.
    const auto settle = [&] {
        for (int look = 0; look < 1000; ++look)
        {
            NAppEvent taken;
            while (mPlatform.PollEvent(taken))
            {
            }
            if (game->LookAtNews().settled)
                return true;
            if (!metacity.CaughtUp(std::chrono::seconds(90)))
                return false;
        }
        return false;
    };
    // Placed once as it is shown: the manager may still be taking the window
    // up meanwhile, framing it one way then another.
    game->Show();
    game->SetPosition(100, 100);
    ASSERT_TRUE(settle());
    const Window root = DefaultRootWindow(display);

    // Where the client area stands as the manager moves it: it tells the
    // window itself, in the screen's coordinates, by a ConfigureNotify of its
    // own (a real one is in its frame's). Heard on a connection of the test's.
    Display* watcher = XOpenDisplay(nullptr);
    ASSERT_NE(watcher, nullptr);
    XSelectInput(watcher, handle, StructureNotifyMask);
    XSync(watcher, False);
    game->SetPosition(320, 300);
    ASSERT_TRUE(settle());
    int clientX = 0;
    int clientY = 0;
    Window child = 0;
    XTranslateCoordinates(display, handle, root, 0, 0, &clientX, &clientY, &child);
    EXPECT_EQ(clientX, 320);
    EXPECT_EQ(clientY, 300);
    XSync(watcher, False);
    std::vector<std::pair<int, int>> stood;
    for (XEvent news; XCheckTypedWindowEvent(watcher, handle, ConfigureNotify, &news);)
    {
        const std::pair<int, int> client{news.xconfigure.x, news.xconfigure.y};
        if (news.xconfigure.send_event && (stood.empty() || stood.back() != client))
            stood.push_back(client);
    }
    XCloseDisplay(watcher);
    EXPECT_EQ(stood, (std::vector<std::pair<int, int>>{{320, 300}})) << "the client area's places on the way";
}

// Pumps the platform's events and looks at game until the manager has
// settled on all the program asked, manager caught up with between looks;
// each look in looks. False when it never settles.
bool PumpUntilSettled(NSDLPlatform& platform, NWindow& game, const DebianWindowManager& manager,
                      std::vector<NWindow::Look>& looks)
{
    for (int look = 0; look < 1000; ++look)
    {
        NAppEvent taken;
        while (platform.PollEvent(taken))
        {
        }
        looks.push_back(game.LookAtNews());
        if (looks.back().settled)
            return true;
        if (!manager.CaughtUp(std::chrono::seconds(90)))
            return false;
    }
    return false;
}

// What the window shows answers a request only once the manager has handled
// it: a fullscreen asked of a stopped openbox is neither refused nor taken
// for the desktop's, however often the program looks (each time after the
// display server had all it asked); once openbox goes on, it is given.
TEST_F(NSDLPlatformOnDisplay, AFullscreenAskedOfAStoppedManagerIsReadOnlyOnceTheManagerHasHandledIt)
{
    DebianWindowManager openbox(WindowManagerKind::kOpenbox);
    ASSERT_TRUE(openbox.IsRunning()) << "openbox did not start (scripts/setup.sh installs it)";
    const std::unique_ptr<NWindow> game(mPlatform.CreateGameWindow("Quendle", 640, 360, 320, 240));
    ASSERT_NE(game, nullptr);
    Display* display = nullptr;
    ASSERT_NE(X11WindowOf(*game, &display), 0u);
    game->Show();
    std::vector<NWindow::Look> looks;
    ASSERT_TRUE(PumpUntilSettled(mPlatform, *game, openbox, looks));

    openbox.Stop();
    const bool asked = game->SetFullscreenDesktop(true);
    looks.clear();
    for (int look = 0; look < 30; ++look)
    {
        XSync(display, False);
        NAppEvent taken;
        while (mPlatform.PollEvent(taken))
        {
        }
        looks.push_back(game->LookAtNews());
    }
    openbox.Continue();
    ASSERT_TRUE(asked);
    for (size_t look = 0; look < looks.size(); ++look)
    {
        SCOPED_TRACE("look " + std::to_string(look) + " while openbox was stopped");
        EXPECT_FALSE(looks[look].settled);
        EXPECT_FALSE(looks[look].askAnew);
        EXPECT_FALSE(looks[look].desktopChanged);
    }

    looks.clear();
    ASSERT_TRUE(PumpUntilSettled(mPlatform, *game, openbox, looks));
    for (const NWindow::Look& look : looks)
    {
        EXPECT_FALSE(look.askAnew) << "the fullscreen taken for refused";
        EXPECT_FALSE(look.desktopChanged);
    }
    EXPECT_TRUE(PlatformSdlShownFullscreen(static_cast<SDL_Window*>(game->GetNativeHandle())));
    int width = 0;
    int height = 0;
    game->GetShownSize(width, height);
    EXPECT_EQ(width, DisplayWidth(display, DefaultScreen(display)));
    EXPECT_EQ(height, DisplayHeight(display, DefaultScreen(display)));
}

// A fullscreen another client turns on or off through openbox, with no
// request of the program's waiting, is the player's choice: one look says so
// with the mode the window is in, and none asks for the mode anew. The game
// following it asks openbox for nothing that changes the window.
TEST_F(NSDLPlatformOnDisplay, TheDesktopsFullscreenIsTakenForThePlayersChoiceBothWays)
{
    const DebianWindowManager openbox(WindowManagerKind::kOpenbox);
    ASSERT_TRUE(openbox.IsRunning()) << "openbox did not start (scripts/setup.sh installs it)";
    const std::unique_ptr<NWindow> game(mPlatform.CreateGameWindow("Quendle", 640, 360, 320, 240));
    ASSERT_NE(game, nullptr);
    const Window handle = X11WindowOf(*game);
    ASSERT_NE(handle, 0u);
    SDL_Window* window = static_cast<SDL_Window*>(game->GetNativeHandle());
    game->Show();
    std::vector<NWindow::Look> looks;
    ASSERT_TRUE(PumpUntilSettled(mPlatform, *game, openbox, looks));
    for (const bool fullscreen : {true, false})
    {
        SCOPED_TRACE(fullscreen ? "toggled to fullscreen" : "toggled back");
        ASSERT_TRUE(openbox.ToggleFullscreen(FullscreenToggle::kClientMessage, handle));
        ASSERT_TRUE(openbox.CaughtUp(std::chrono::seconds(90)));
        looks.clear();
        ASSERT_TRUE(PumpUntilSettled(mPlatform, *game, openbox, looks));
        ASSERT_TRUE(looks.back().desktopChanged);
        EXPECT_EQ(looks.back().desktopFullscreen, fullscreen);
        for (const NWindow::Look& look : looks)
            EXPECT_FALSE(look.askAnew);

        // The game takes the mode, as it does twice over at a change of mode.
        ASSERT_TRUE(game->SetFullscreenDesktop(fullscreen));
        ASSERT_TRUE(game->SetFullscreenDesktop(fullscreen));
        ASSERT_TRUE(openbox.CaughtUp(std::chrono::seconds(90)));
        looks.clear();
        ASSERT_TRUE(PumpUntilSettled(mPlatform, *game, openbox, looks));
        for (const NWindow::Look& look : looks)
        {
            EXPECT_FALSE(look.askAnew);
            EXPECT_FALSE(look.desktopChanged);
        }
        EXPECT_EQ(PlatformSdlShownFullscreen(window), fullscreen);
    }
}

// Writes a pattern over the stack below the caller's frame, where the calls
// it makes next keep their locals.
[[gnu::noinline]] void FillStackBelow(unsigned char pattern)
{
    volatile unsigned char below[64 * 1024];
    for (volatile unsigned char& byte : below)
        byte = pattern;
}

// Another program may destroy the window between any look the program takes
// at it and the drawing into it. The drawing library asks for the window's
// size as it takes the window up again (here after a change of viewport),
// and reads the answer whether or not one came: what its stack held (a
// pattern here) became the size of a buffer it cleared, gigabytes, or a few
// bytes cleared far past. A refused request answers as a drawable of one
// pixel would, so the drawing goes into one pixel.
TEST_F(NSDLPlatformOnDisplay, DrawingIntoAWindowAnotherProgramDestroyedGoesIntoOnePixel)
{
    const std::unique_ptr<NWindow> game(mPlatform.CreateGameWindow("Quendle", 64, 48, 64, 48));
    ASSERT_NE(game, nullptr);
    game->Show();
    SDL_Window* native = static_cast<SDL_Window*>(game->GetNativeHandle());
    const SDL_GLContext context = SDL_GL_CreateContext(native);
    ASSERT_NE(context, nullptr) << SDL_GetError();
    const auto viewport = reinterpret_cast<void (*)(int, int, int, int)>(SDL_GL_GetProcAddress("glViewport"));
    const auto clearColour = reinterpret_cast<void (*)(float, float, float, float)>(SDL_GL_GetProcAddress("glClearColor"));
    const auto clear = reinterpret_cast<void (*)(unsigned)>(SDL_GL_GetProcAddress("glClear"));
    const auto readPixels = reinterpret_cast<void (*)(int, int, int, int, unsigned, unsigned, void*)>(
        SDL_GL_GetProcAddress("glReadPixels"));
    ASSERT_TRUE(viewport && clearColour && clear && readPixels);
    constexpr unsigned kColourBits = 0x4000; // GL_COLOR_BUFFER_BIT
    constexpr unsigned kRGBA = 0x1908;       // GL_RGBA
    constexpr unsigned kBytes = 0x1401;      // GL_UNSIGNED_BYTE
    clearColour(1.0f, 0.0f, 0.0f, 1.0f);
    clear(kColourBits);
    SDL_GL_SwapWindow(native);

    Display* display = nullptr;
    const Window window = X11WindowOf(*game, &display);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(DestroyFromAnotherClient(window));

    Window root = 0;
    int x = -7;
    int y = -7;
    unsigned int sizes[4] = {0xA5A5A5A5u, 0xA5A5A5A5u, 0xA5A5A5A5u, 0xA5A5A5A5u};
    EXPECT_EQ(XGetGeometry(display, window, &root, &x, &y, &sizes[0], &sizes[1], &sizes[2], &sizes[3]), 0);
    EXPECT_EQ(root, DefaultRootWindow(display));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(sizes[0], 1u);
    EXPECT_EQ(sizes[1], 1u);
    EXPECT_EQ(sizes[2], 0u);
    EXPECT_EQ(sizes[3], static_cast<unsigned int>(DefaultDepth(display, DefaultScreen(display))));

    FillStackBelow(0xA5);
    viewport(0, 0, 63, 48);
    clearColour(0.0f, 1.0f, 0.0f, 1.0f);
    clear(kColourBits);
    uint8_t inside[4] = {};
    uint8_t outside[4] = {7, 7, 7, 7};
    readPixels(0, 0, 1, 1, kRGBA, kBytes, inside);
    readPixels(1, 1, 1, 1, kRGBA, kBytes, outside);
    EXPECT_EQ(inside[1], 255) << "the pixel there is was cleared";
    EXPECT_EQ(outside[0] + outside[1] + outside[2] + outside[3], 4 * 7) << "a second pixel was read";
    SDL_GL_SwapWindow(native);
    SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext(context);
}

// The key events SDL queued: down or up, the key, the Alt, Ctrl and Shift keys held.
std::vector<std::tuple<bool, int, int>> gKeys;

int SDLCALL NoteKey(void*, SDL_Event* event)
{
    if (event->type == SDL_KEYDOWN || event->type == SDL_KEYUP)
        gKeys.emplace_back(event->type == SDL_KEYDOWN, event->key.keysym.scancode,
                           event->key.keysym.mod & (KMOD_ALT | KMOD_CTRL | KMOD_SHIFT));
    return 0;
}

// Alt+Return tapped as the game window comes under the pointer (as a
// fullscreen window does): the pointer's coming in is read with Alt's press
// still queued and Return's behind it, while the keyboard has let go of both.
// Return goes down with Alt held, as it was.
TEST_F(NSDLPlatformOnDisplay, AChordTappedAsThePointerComesInKeepsItsModifier)
{
    std::unique_ptr<NWindow> game(mPlatform.CreateGameWindow("Quendle", 200, 150, 200, 150));
    ASSERT_NE(game, nullptr);
    game->Show();
    auto* const sdl = static_cast<SDL_Window*>(game->GetNativeHandle());
    ASSERT_TRUE(RunXdotool({"windowfocus", "--sync", std::to_string(X11WindowOf(*game))}));
    NAppEvent event;
    const Uint64 end = SDL_GetTicks64() + 60000;
    while (SDL_GetKeyboardFocus() != sdl && SDL_GetTicks64() < end)
    {
        while (mPlatform.PollEvent(event))
        {
        }
        SDL_Delay(5);
    }
    ASSERT_EQ(SDL_GetKeyboardFocus(), sdl);
    int x = 0;
    int y = 0;
    game->GetPosition(x, y);
    gKeys.clear();
    SDL_AddEventWatch(&NoteKey, nullptr);
    ASSERT_TRUE(TapAltReturnAsThePointerComesIn(x + 100, y + 75));
    while (gKeys.size() < 4 && SDL_GetTicks64() < end)
    {
        while (mPlatform.PollEvent(event))
        {
        }
        SDL_Delay(5);
    }
    SDL_DelEventWatch(&NoteKey, nullptr);
    const std::vector<std::tuple<bool, int, int>> expected = {{true, SDL_SCANCODE_LALT, KMOD_LALT},
                                                              {true, SDL_SCANCODE_RETURN, KMOD_LALT},
                                                              {false, SDL_SCANCODE_LALT, KMOD_NONE},
                                                              {false, SDL_SCANCODE_RETURN, KMOD_NONE}};
    EXPECT_EQ(gKeys, expected) << "Alt down, Return down with Alt held, both let go";
}

TEST_F(NSDLPlatformOnDisplay, ACaughtSignalIsTheNextEventOnce)
{
    PlatformCatchQuitSignals();
    ASSERT_EQ(raise(SIGTERM), 0);
    NAppEvent event;
    ASSERT_TRUE(mPlatform.PollEvent(event));
    EXPECT_EQ(event.kind, NAppEvent::kQuit);
    while (mPlatform.PollEvent(event))
        EXPECT_NE(event.kind, NAppEvent::kQuit);
}

// A window manager's storm of news of the window's place and size (i3 sent
// thousands a second) and of its focus is taken in by one read of the display
// server into a short queue, which SDL walks again for every window event it
// coalesces: the raw events are not queued, the focus changes only a few
// and the last, and the close that follows the storm is among them.
TEST_F(NSDLPlatformOnDisplay, AStormOfWindowNewsIsReadIntoAShortQueueAndTheCloseAfterItComesInTheSameRead)
{
    std::unique_ptr<NWindow> game(mPlatform.CreateGameWindow("Quendle", 64, 48, 640, 360));
    ASSERT_NE(game, nullptr);
    game->Show();
    Display* display = nullptr;
    const Window handle = X11WindowOf(*game, &display);
    ASSERT_NE(handle, 0u);
    NAppEvent taken;
    while (mPlatform.PollEvent(taken))
    {
    }

    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    const int places[][4] = {{2, 18, 1916, 1060}, {2, 18, 956, 1060}, {640, 360, 640, 360}, {0, 0, 800, 600}};
    for (int i = 0; i < 5000; ++i)
    {
        const int* place = places[i % 4];
        XEvent news{};
        news.xconfigure.type = ConfigureNotify;
        news.xconfigure.event = handle;
        news.xconfigure.window = handle;
        news.xconfigure.x = place[0];
        news.xconfigure.y = place[1];
        news.xconfigure.width = place[2];
        news.xconfigure.height = place[3];
        XSendEvent(other, handle, False, StructureNotifyMask, &news);
        // The focus away and back, as a manager hands it about.
        for (const int type : {FocusOut, FocusIn})
        {
            XEvent focus{};
            focus.xfocus.type = type;
            focus.xfocus.window = handle;
            focus.xfocus.mode = NotifyNormal;
            focus.xfocus.detail = NotifyNonlinear;
            XSendEvent(other, handle, False, FocusChangeMask, &focus);
        }
    }
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = handle;
    close.xclient.message_type = XInternAtom(other, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = long(XInternAtom(other, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(other, handle, False, NoEventMask, &close);
    XSync(other, False);
    XCloseDisplay(other);
    // The server answers the program's round trip after all it sent before.
    XSync(display, False);

    NSdlEventDrain read;
    std::vector<SDL_Event> events;
    for (SDL_Event event; read.Next(event);)
        events.push_back(event);
    EXPECT_LT(events.size(), 40u);
    bool closed = false;
    Uint8 focus = 0;
    for (const SDL_Event& event : events)
    {
        EXPECT_NE(event.type, Uint32(SDL_SYSWMEVENT)) << "a raw event of the storm's was queued";
        if (event.type != SDL_WINDOWEVENT)
            continue;
        closed = closed || event.window.event == SDL_WINDOWEVENT_CLOSE;
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            focus = event.window.event;
    }
    EXPECT_TRUE(closed);
    EXPECT_EQ(focus, SDL_WINDOWEVENT_FOCUS_GAINED) << "the last news of the focus";
}

// Once another program has destroyed a window of the program's, which ends
// it, no refusal is said, whatever it names: also one that comes before the
// program has read of the window's end. While its windows stand, one is.
TEST_F(NSDLPlatformOnDisplay, NoRefusalIsSaidOnceAWindowOfTheProgramsIsGone)
{
    for (const bool destroyed : {false, true})
    {
        SCOPED_TRACE(destroyed ? "its window destroyed" : "its window standing");
        std::unique_ptr<NWindow> game(mPlatform.CreateGameWindow("Quendle", 64, 48, 64, 48));
        ASSERT_NE(game, nullptr);
        const Window gameWindow = X11WindowOf(*game);
        ASSERT_NE(gameWindow, 0u);
        Display* other = XOpenDisplay(nullptr);
        ASSERT_NE(other, nullptr);
        if (destroyed)
        {
            XDestroyWindow(other, gameWindow);
            XSync(other, False);
        }
        testing::internal::CaptureStderr();
        AskForANameNoAtomHas(other);
        XSync(other, False);
        const std::string said = testing::internal::GetCapturedStderr();
        XCloseDisplay(other);
        EXPECT_EQ(said.find("The display server refused a request (17.0): BadAtom") != std::string::npos,
                  !destroyed)
            << said;
        game.reset();
    }
}

// A process that starts SDL's video as the programs do, tells ready the id
// of a window of its own and then sends the server images for it, one
// request after another, until its connection is cut.
[[noreturn]] void SendImagesUntilCut(int ready)
{
    std::string error;
    if (!PlatformStartSdlVideo(0, error))
        _exit(2);
    SDL_Window* window = SDL_CreateWindow("Cut", 0, 0, 640, 360, SDL_WINDOW_HIDDEN);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        _exit(2);
    Display* display = info.info.x11.display;
    const Window handle = info.info.x11.window;
    std::vector<char> pixels(640 * 360 * 4);
    XImage* image = XCreateImage(display, DefaultVisual(display, DefaultScreen(display)), 24, ZPixmap, 0,
                                 pixels.data(), 640, 360, 32, 0);
    GC context = XCreateGC(display, handle, 0, nullptr);
    if (!image || write(ready, &handle, sizeof handle) != sizeof handle)
        _exit(2);
    for (;;)
    {
        XPutImage(display, handle, context, image, 0, 0, 0, 0, 640, 360);
        XFlush(display);
    }
}

// Another client has the program's connection cut while the program writes
// to it (held meanwhile, as a busy machine or a debugger holds it, then let
// go): the write fails and the program ends through its lost-display end,
// with exit code 1 and its line, where SIGPIPE would end it at once with its
// files unwritten. Each run is a process of its own; about every other one
// is held in the middle of a write.
TEST(SdlVideoCutConnection, AConnectionCutAsTheProgramWritesEndsItThroughItsLostDisplayEnd)
{
    for (int run = 0; run < 10; ++run)
    {
        SCOPED_TRACE(run);
        int ready[2];
        int said[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(said), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            dup2(said[1], 2);
            close(said[0]);
            close(ready[0]);
            SendImagesUntilCut(ready[1]);
        }
        close(said[1]);
        close(ready[1]);
        Window handle = 0;
        const bool sending = read(ready[0], &handle, sizeof handle) == sizeof handle;
        close(ready[0]);
        Display* other = XOpenDisplay(nullptr);
        const bool cut = sending && other;
        if (cut)
        {
            kill(child, SIGSTOP);
            int stopped = 0;
            waitpid(child, &stopped, WUNTRACED);
            XKillClient(other, handle);
            XSync(other, False);
            kill(child, SIGCONT);
        }
        else
        {
            kill(child, SIGKILL);
        }
        if (other)
            XCloseDisplay(other);
        std::string text;
        char buffer[256];
        for (ssize_t count = 0; (count = read(said[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, size_t(count));
        close(said[0]);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(cut) << text;
        ASSERT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(text, std::string(kPlatformDisplayLostLine) + "\n");
    }
}
} // namespace
