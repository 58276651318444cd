#pragma once
// Window managers for the tests' own displays (DISPLAY at construction):
// those from Debian that players use, each of a kind (DebianWindowManager):
// openbox, xfwm4, metacity and fluxbox, which frame windows and make one
// fullscreen when asked (EWMH), i3, which tiles them (EWMH too), and twm,
// which frames them and knows nothing of EWMH; openbox may also take the
// place of the one running (openbox --replace). The test may toggle a
// window's fullscreen as the desktop does without its program: by the
// manager's own key or command, or by another client's request. And a small
// one of the test's own that says it can (_NET_SUPPORTED lists
// _NET_WM_STATE_FULLSCREEN) but refuses: it maps windows and moves or sizes
// them as asked, except to a size as large as the screen, and leaves every
// fullscreen request unanswered. Given panel rows, it keeps that many rows
// at the screen's bottom for a panel instead (_NET_WORKAREA says so): every
// window is shrunk and moved into the rows above them, a screen-sized one
// too. It may also lose the first request to map each window, as openbox
// loses those that reach it in the moments it sets itself up. It counts the
// requests to make a window fullscreen that it leaves unanswered. Each is
// running once its object is made (IsRunning) and ends with it; a Debian one
// may also crash before. Either can be held still a while, as a window
// manager that hangs, its requests waiting meanwhile; the test can wait
// until a Debian one has caught up with them.

#include "tests/support/TempFolder.h"
#include "tests/support/Xdotool.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <ostream>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

// The window that owner's _NET_SUPPORTING_WM_CHECK names; 0 without one.
inline Window CheckWindowOf(Display* display, Window owner)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    Window named = 0;
    if (XGetWindowProperty(display, owner, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        data && count == 1)
        named = *reinterpret_cast<Window*>(data);
    if (data)
        XFree(data);
    return named;
}

// The window a running window manager names itself by: the one the root
// window names, which names itself (one that ended leaves a name behind);
// 0 without one. Errors must not end the caller (the window may be gone).
inline Window RunningManagerWindow(Display* display)
{
    const Window named = CheckWindowOf(display, DefaultRootWindow(display));
    return named != 0 && CheckWindowOf(display, named) == named ? named : 0;
}

// The window managers a player's desktop may run; kNone for a display
// without one.
enum class WindowManagerKind
{
    kNone,
    kOpenbox,
    kXfwm4,
    kMetacity,
    kI3,
    kTwm,
    kFluxbox,
};

inline const char* NameOf(WindowManagerKind kind)
{
    switch (kind)
    {
    case WindowManagerKind::kOpenbox:
        return "openbox";
    case WindowManagerKind::kXfwm4:
        return "xfwm4";
    case WindowManagerKind::kMetacity:
        return "metacity";
    case WindowManagerKind::kI3:
        return "i3";
    case WindowManagerKind::kTwm:
        return "twm";
    case WindowManagerKind::kFluxbox:
        return "fluxbox";
    case WindowManagerKind::kNone:
        break;
    }
    return "none";
}

inline void PrintTo(WindowManagerKind kind, std::ostream* out)
{
    *out << NameOf(kind);
}

// How the desktop toggles a window's fullscreen without its program: the
// manager's own key (Alt+F11, which xfwm4 and fluxbox bind), the manager's
// own command (i3's, through its socket), or another client's EWMH request,
// as a pager or wmctrl sends it.
enum class FullscreenToggle
{
    kKey,
    kCommand,
    kClientMessage,
};

inline const char* NameOf(FullscreenToggle how)
{
    switch (how)
    {
    case FullscreenToggle::kKey:
        return "key";
    case FullscreenToggle::kCommand:
        return "command";
    case FullscreenToggle::kClientMessage:
        break;
    }
    return "message";
}

inline void PrintTo(FullscreenToggle how, std::ostream* out)
{
    *out << NameOf(how);
}

// Whether a window manager has the root window's SubstructureRedirect, as
// only a window manager takes it: read from the events the root's clients
// select, so the look takes nothing a starting manager could find taken.
inline bool RedirectIsTaken(Display* display)
{
    XWindowAttributes root{};
    return XGetWindowAttributes(display, DefaultRootWindow(display), &root) &&
           (root.all_event_masks & SubstructureRedirectMask) != 0;
}

// A window manager from Debian, started on the display with no session: its
// configuration (none of the user's), its caches and its session bus (xfwm4
// reads its settings from one) are its own, in a folder of its own, and it
// runs in a process group of its own with the helpers it starts, all ended
// with it. What it says goes nowhere.
class DebianWindowManager
{
public:
    // replacing: takes the place of the window manager running (--replace),
    // which lets its windows go and ends; running once it has named itself
    // in that one's place. twm replaces none.
    explicit DebianWindowManager(WindowManagerKind kind, bool replacing = false) : mKind(kind)
    {
        // The window manager replaced goes meanwhile: no error ends the test.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        Display* display = XOpenDisplay(nullptr);
        const Window replaced = display && replacing ? RunningManagerWindow(display) : 0;
        Spawn(replacing);
        const auto end = std::chrono::steady_clock::now() + kStartLimit;
        bool named = false;
        while (display && mPid > 0 && !named && std::chrono::steady_clock::now() < end)
        {
            if (HasEwmh())
            {
                const Window running = RunningManagerWindow(display);
                named = running != 0 && running != replaced;
            }
            else
            {
                named = RedirectIsTaken(display);
            }
            if (!named)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (display)
            XCloseDisplay(display);
        // Named, it may still be setting itself up: it manages windows once
        // it answers a request to the root window.
        mRunning = named && CaughtUp(std::chrono::duration_cast<std::chrono::seconds>(
                                end - std::chrono::steady_clock::now()));
    }
    ~DebianWindowManager() { End(SIGTERM); }
    DebianWindowManager(const DebianWindowManager&) = delete;
    DebianWindowManager& operator=(const DebianWindowManager&) = delete;

    bool IsRunning() const { return mRunning; }
    WindowManagerKind Kind() const { return mKind; }
    // Whether it speaks EWMH: a window's fullscreen is its _NET_WM_STATE.
    bool HasEwmh() const { return mKind != WindowManagerKind::kTwm; }

    // Where the pointer takes a window's bottom-right corner to resize it, in
    // pixels outward from the frame's corner as _NET_FRAME_EXTENTS sets it
    // around the client (negative: inward); none where no corner resizes a
    // window (i3 tiles; twm resizes only while it holds the whole display
    // server, which then hears no other client's pointer).
    std::optional<int> CornerGrab() const
    {
        switch (mKind)
        {
        case WindowManagerKind::kOpenbox:
        case WindowManagerKind::kXfwm4:
            // Inside the border, past the corner's rounding (xfwm4's frame is
            // shaped there).
            return -3;
        case WindowManagerKind::kMetacity:
            // Its frame draws no border: the corner to take is an invisible
            // one around the client.
            return 3;
        default:
            return std::nullopt;
        }
    }

    // Stops it (SIGSTOP) until Continue: the requests it is to answer wait,
    // as behind a window manager that hangs a while.
    void Stop()
    {
        if (mPid > 0)
            kill(-mPid, SIGSTOP);
    }
    void Continue()
    {
        if (mPid > 0)
            kill(-mPid, SIGCONT);
    }

    // Toggles window's fullscreen times over as the desktop does (how), each
    // toggle 20 ms after the one before, as the client that sends them paces
    // itself (the key: as soon as the manager took the one before); true
    // once all were sent. The key goes to the window that has the focus.
    // False where the manager has no such way.
    bool ToggleFullscreen(FullscreenToggle how, Window window, int times = 1) const
    {
        constexpr std::chrono::milliseconds kPace{20};
        switch (how)
        {
        case FullscreenToggle::kKey:
        {
            if (mKind != WindowManagerKind::kXfwm4 && mKind != WindowManagerKind::kFluxbox)
                return false;
            // xfwm4 grabs its keys again once its settings have come, and
            // none meanwhile: the key would reach the window instead.
            if (!WaitUntilHoldsAltF11() || !RunXdotool({"keydown", "alt"}))
                return false;
            // Each F11 is let go of once the manager has handled its press, as
            // a player's key is held: xfwm4 reads Alt as it stands when it
            // handles the press, and passes on a key let go of by then.
            bool pressed = true;
            for (int toggle = 0; toggle < times && pressed; ++toggle)
                pressed = RunXdotool({"keydown", "F11"}) && CaughtUp(kStartLimit) && RunXdotool({"keyup", "F11"});
            return RunXdotool({"keyup", "alt"}) && pressed;
        }
        case FullscreenToggle::kCommand:
        {
            if (mKind != WindowManagerKind::kI3)
                return false;
            const std::string command = "[id=\"" + std::to_string(window) + "\"] fullscreen toggle";
            for (int toggle = 0; toggle < times; ++toggle)
            {
                if (toggle > 0)
                    std::this_thread::sleep_for(kPace);
                if (!RunQuietly({"i3-msg", "-s", mFolder / "ipc", command}))
                    return false;
            }
            return true;
        }
        case FullscreenToggle::kClientMessage:
            break;
        }
        Display* display = XOpenDisplay(nullptr);
        if (!HasEwmh() || !display)
        {
            if (display)
                XCloseDisplay(display);
            return false;
        }
        XEvent request{};
        request.xclient.type = ClientMessage;
        request.xclient.window = window;
        request.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
        request.xclient.format = 32;
        request.xclient.data.l[0] = 2; // toggle
        request.xclient.data.l[1] = long(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
        request.xclient.data.l[3] = 2; // from a pager, which acts for the player
        for (int toggle = 0; toggle < times; ++toggle)
        {
            if (toggle > 0)
                std::this_thread::sleep_for(kPace);
            XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                       &request);
            XFlush(display);
        }
        XSync(display, False);
        XCloseDisplay(display);
        return true;
    }

    // Whether another client holds Alt+F11 on the root window: the display
    // server refuses the test the same grab.
    static bool AltF11IsHeld(Display* display)
    {
        static bool refused;
        refused = false;
        const Window root = DefaultRootWindow(display);
        const int key = XKeysymToKeycode(display, XK_F11);
        XSync(display, False);
        const auto previous = XSetErrorHandler([](Display*, XErrorEvent* error) {
            refused = refused || error->error_code == BadAccess;
            return 0;
        });
        XGrabKey(display, key, Mod1Mask, root, False, GrabModeAsync, GrabModeAsync);
        XSync(display, False);
        if (!refused)
        {
            XUngrabKey(display, key, Mod1Mask, root);
            XSync(display, False);
        }
        XSetErrorHandler(previous);
        return refused;
    }

    // Waits until the manager holds Alt+F11; false when it did not within
    // its start-up limit.
    bool WaitUntilHoldsAltF11() const
    {
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            return false;
        bool held = false;
        const auto end = std::chrono::steady_clock::now() + kStartLimit;
        while (!(held = AltF11IsHeld(display)) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        XCloseDisplay(display);
        return held;
    }

    // Waits until it has handled every request that reached the display
    // server before the call, which it handles in order: it answers one of
    // the test's own made after them (the frame a window would get,
    // _NET_REQUEST_FRAME_EXTENTS, where it answers that for a window it does
    // not manage; else it moves such a window as asked). The request is made
    // again each second meanwhile: one made while it sets itself up, before
    // it takes the requests to the root window, reaches nobody. False when no
    // answer came within limit.
    bool CaughtUp(std::chrono::seconds limit) const
    {
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            return false;
        const Window root = DefaultRootWindow(display);
        const Window probe = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(display, probe, PropertyChangeMask | StructureNotifyMask);
        const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
        XEvent request{};
        request.xclient.type = ClientMessage;
        request.xclient.window = probe;
        request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
        request.xclient.format = 32;
        int moves = 0;
        bool answered = false;
        const auto end = std::chrono::steady_clock::now() + limit;
        auto askAgain = std::chrono::steady_clock::now();
        while (!answered && std::chrono::steady_clock::now() < end)
        {
            if (std::chrono::steady_clock::now() >= askAgain)
            {
                if (AnswersFrameRequests())
                    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
                else
                    XMoveWindow(display, probe, ++moves, 0);
                XFlush(display);
                askAgain += std::chrono::seconds(1);
            }
            if (XPending(display) == 0)
            {
                pollfd connection{ConnectionNumber(display), POLLIN, 0};
                poll(&connection, 1, 20);
                continue;
            }
            XEvent event;
            XNextEvent(display, &event);
            answered = AnswersFrameRequests() ? event.type == PropertyNotify && event.xproperty.atom == extents
                                              : event.type == ConfigureNotify;
        }
        XDestroyWindow(display, probe);
        XCloseDisplay(display);
        return answered;
    }

    // Ends it as a crash does, without its own leave-taking, and waits for it.
    void Crash() { End(SIGKILL); }

private:
    // Limits only a broken run reaches: a start on a loaded machine running
    // the sanitizer build, and the end of one that does not obey SIGTERM
    // (twm holding the display server, a stopped one).
    static constexpr std::chrono::seconds kStartLimit{90};
    static constexpr std::chrono::seconds kEndLimit{20};

    // Whether it answers _NET_REQUEST_FRAME_EXTENTS for a window it does not
    // manage (fluxbox answers only for its own).
    bool AnswersFrameRequests() const { return HasEwmh() && mKind != WindowManagerKind::kFluxbox; }

    // Runs words to their end, saying nothing; true when they succeeded.
    static bool RunQuietly(std::vector<std::string> words)
    {
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        int status = 0;
        const bool ran = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
                         waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        posix_spawn_file_actions_destroy(&actions);
        return ran;
    }

    void Spawn(bool replacing)
    {
        const std::string config = mFolder / "config";
        std::vector<std::string> words;
        std::string home; // the user's, but where a manager keeps its configuration there
        switch (mKind)
        {
        case WindowManagerKind::kOpenbox:
            words = {"openbox", "--sm-disable"};
            break;
        case WindowManagerKind::kXfwm4:
            // xfwm4 reads its settings through xfconfd on a session bus; no
            // compositor, which software drawing makes slow.
            words = {"dbus-run-session", "--", "xfwm4", "--compositor=off"};
            break;
        case WindowManagerKind::kMetacity:
            words = {"metacity", "--sm-disable", "--compositor=none"};
            break;
        case WindowManagerKind::kI3:
            // No bar, no first-start wizard (only the shipped configuration
            // starts one), its socket in its own folder.
            mFolder.WriteFile("config", "# i3 config file (v4)\nfont pango:DejaVu Sans 8\nipc-socket " +
                                            (mFolder / "ipc") + "\n");
            words = {"i3", "-c", config};
            break;
        case WindowManagerKind::kTwm:
            // Windows placed where they ask, or anywhere, never by the user;
            // menus and moves leave the display server to the others.
            mFolder.WriteFile("config", "RandomPlacement\nUsePPosition \"on\"\nNoGrabServer\n");
            words = {"twm", "-f", config};
            break;
        case WindowManagerKind::kFluxbox:
            // It keeps its configuration in the home folder's .fluxbox, which
            // it fills with Debian's (its keys, toolbar and placement) when
            // it finds none there.
            home = mFolder.Path();
            words = {"fluxbox"};
            break;
        case WindowManagerKind::kNone:
            return;
        }
        if (replacing)
            words.push_back("--replace");
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        std::vector<std::string> settings = {
            "XDG_CONFIG_HOME=" + (mFolder / "config-home"), "XDG_CACHE_HOME=" + (mFolder / "cache"),
            "XDG_DATA_HOME=" + (mFolder / "data"),
            // No bus of the user's (metacity then reads its settings' defaults
            // and writes none); GTK's accessibility bus would outlive the
            // manager.
            "DBUS_SESSION_BUS_ADDRESS=disabled:", "NO_AT_BRIDGE=1"};
        if (!home.empty())
            settings.push_back("HOME=" + home);
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry)
        {
            const std::string text = *entry;
            if (std::none_of(settings.begin(), settings.end(), [&](const std::string& setting) {
                    return text.rfind(setting.substr(0, setting.find('=') + 1), 0) == 0;
                }))
                environment.push_back(text);
        }
        environment.insert(environment.end(), settings.begin(), settings.end());
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        if (posix_spawnp(&mPid, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0)
            mPid = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }

    // Sends its process group signal (going on if stopped) and waits for it;
    // one that runs on past the limit is killed. What the group started
    // (the session bus, xfconfd) goes with it.
    void End(int signal)
    {
        if (mPid <= 0)
            return;
        kill(-mPid, signal);
        kill(-mPid, SIGCONT);
        int status = 0;
        const auto end = std::chrono::steady_clock::now() + kEndLimit;
        while (waitpid(mPid, &status, WNOHANG) == 0)
        {
            if (std::chrono::steady_clock::now() >= end)
            {
                kill(-mPid, SIGKILL);
                waitpid(mPid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(-mPid, SIGKILL);
        mPid = -1;
        mRunning = false;
    }

    WindowManagerKind mKind;
    TempFolder mFolder; // its configuration, caches and socket
    pid_t mPid = -1;    // the leader of its process group
    bool mRunning = false;
};

// Debian's openbox.
class Openbox : public DebianWindowManager
{
public:
    explicit Openbox(bool replacing = false) : DebianWindowManager(WindowManagerKind::kOpenbox, replacing) {}
};

class RefusingWindowManager
{
public:
    explicit RefusingWindowManager(int panelRows = 0, bool losesFirstMapRequests = false)
        : mDisplay(XOpenDisplay(nullptr)), mPanelRows(panelRows), mLosesFirstMapRequests(losesFirstMapRequests)
    {
        if (!mDisplay)
            return;
        // A window may go while its request is read: no error ends the test.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        const Window root = DefaultRootWindow(mDisplay);
        XSync(mDisplay, False);
        XSelectInput(mDisplay, root, SubstructureRedirectMask | SubstructureNotifyMask);
        XSync(mDisplay, False);
        mCheck = XCreateSimpleWindow(mDisplay, root, -10, -10, 1, 1, 0, 0, 0);
        const Atom check = XInternAtom(mDisplay, "_NET_SUPPORTING_WM_CHECK", False);
        for (const Window owner : {root, mCheck})
            XChangeProperty(mDisplay, owner, check, XA_WINDOW, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&mCheck), 1);
        const Atom supported[] = {XInternAtom(mDisplay, "_NET_WM_STATE", False),
                                  XInternAtom(mDisplay, "_NET_WM_STATE_FULLSCREEN", False)};
        XChangeProperty(mDisplay, root, XInternAtom(mDisplay, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(supported), 2);
        mWmState = supported[0];
        mFullscreenState = supported[1];
        if (mPanelRows > 0)
        {
            const long workArea[4] = {0, 0, DisplayWidth(mDisplay, DefaultScreen(mDisplay)),
                                      DisplayHeight(mDisplay, DefaultScreen(mDisplay)) - mPanelRows};
            XChangeProperty(mDisplay, root, XInternAtom(mDisplay, "_NET_WORKAREA", False), XA_CARDINAL, 32,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(workArea), 4);
        }
        XSync(mDisplay, False);
        mThread = std::thread([this] { Run(); });
    }
    ~RefusingWindowManager()
    {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
        if (mDisplay)
            XCloseDisplay(mDisplay);
    }
    RefusingWindowManager(const RefusingWindowManager&) = delete;
    RefusingWindowManager& operator=(const RefusingWindowManager&) = delete;

    bool IsRunning() const { return mThread.joinable(); }
    // Reads no request until Resume, as a window manager that hangs a while:
    // the requests wait in the display server. Resume answers them in order.
    void Pause() { mPaused = true; }
    void Resume() { mPaused = false; }
    // The requests to make a mapped window fullscreen (_NET_WM_STATE client
    // messages that add _NET_WM_STATE_FULLSCREEN) it had so far.
    int FullscreenRequests() const { return mFullscreenRequests; }

private:
    void Run()
    {
        const int screenWidth = DisplayWidth(mDisplay, DefaultScreen(mDisplay));
        const int screenHeight = DisplayHeight(mDisplay, DefaultScreen(mDisplay));
        while (!mStop)
        {
            if (mPaused)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            if (XPending(mDisplay) == 0)
            {
                pollfd connection{ConnectionNumber(mDisplay), POLLIN, 0};
                poll(&connection, 1, 20);
                continue;
            }
            XEvent event;
            XNextEvent(mDisplay, &event);
            if (event.type == MapRequest &&
                !(mLosesFirstMapRequests && mAskedToMap.insert(event.xmaprequest.window).second))
            {
                if (mPanelRows > 0)
                {
                    XWindowAttributes now{};
                    XGetWindowAttributes(mDisplay, event.xmaprequest.window, &now);
                    XWindowChanges changes{now.x, now.y, now.width, now.height, 0, 0, 0};
                    KeepOffThePanel(changes, screenWidth, screenHeight);
                    XConfigureWindow(mDisplay, event.xmaprequest.window, CWX | CWY | CWWidth | CWHeight, &changes);
                }
                XMapWindow(mDisplay, event.xmaprequest.window);
            }
            else if (event.type == ClientMessage && event.xclient.message_type == mWmState &&
                     event.xclient.data.l[0] == 1 &&
                     (Atom(event.xclient.data.l[1]) == mFullscreenState ||
                      Atom(event.xclient.data.l[2]) == mFullscreenState))
            {
                ++mFullscreenRequests;
            }
            else if (event.type == ConfigureRequest)
            {
                const XConfigureRequestEvent& request = event.xconfigurerequest;
                XWindowAttributes now{};
                XGetWindowAttributes(mDisplay, request.window, &now);
                XWindowChanges changes{};
                changes.x = (request.value_mask & CWX) ? request.x : now.x;
                changes.y = (request.value_mask & CWY) ? request.y : now.y;
                changes.width = (request.value_mask & CWWidth) ? request.width : now.width;
                changes.height = (request.value_mask & CWHeight) ? request.height : now.height;
                if (mPanelRows > 0)
                {
                    KeepOffThePanel(changes, screenWidth, screenHeight);
                }
                else if (changes.width >= screenWidth && changes.height >= screenHeight)
                {
                    // No window as large as the screen.
                    changes.width = now.width;
                    changes.height = now.height;
                }
                XConfigureWindow(mDisplay, request.window, CWX | CWY | CWWidth | CWHeight, &changes);
            }
            XFlush(mDisplay);
        }
    }

    // Within the rows above the panel: shrunk to them, then moved into them.
    void KeepOffThePanel(XWindowChanges& changes, int screenWidth, int screenHeight) const
    {
        const int rows = screenHeight - mPanelRows;
        changes.width = std::min(changes.width, screenWidth);
        changes.height = std::min(changes.height, rows);
        changes.x = std::clamp(changes.x, 0, screenWidth - changes.width);
        changes.y = std::clamp(changes.y, 0, rows - changes.height);
    }

    Display* mDisplay;
    int mPanelRows;
    bool mLosesFirstMapRequests;
    std::set<Window> mAskedToMap; // windows whose first map request was lost
    Window mCheck = 0;
    Atom mWmState = None;
    Atom mFullscreenState = None;
    std::atomic<int> mFullscreenRequests{0};
    std::atomic<bool> mStop{false};
    std::atomic<bool> mPaused{false};
    std::thread mThread;
};
