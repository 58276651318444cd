#pragma once
// Window managers for the tests' own displays (DISPLAY at construction):
// Debian's openbox, which makes a window fullscreen when asked (EWMH) and
// may take the place of the one running (openbox --replace), and
// a small one of the test's own that says it can (_NET_SUPPORTED lists
// _NET_WM_STATE_FULLSCREEN) but refuses: it maps windows and moves or sizes
// them as asked, except to a size as large as the screen, and leaves every
// fullscreen request unanswered. Given panel rows, it keeps that many rows
// at the screen's bottom for a panel instead (_NET_WORKAREA says so): every
// window is shrunk and moved into the rows above them, a screen-sized one
// too. It may also lose the first request to map each window, as openbox
// loses those that reach it in the moments it sets itself up. It counts the
// requests to make a window fullscreen that it leaves unanswered. Each is
// running once its object is made (IsRunning) and ends with it; openbox may
// also crash before. Either can be held still a while, as a window manager
// that hangs, its requests waiting meanwhile; the test can wait until
// openbox has caught up with them.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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

// Whether a window manager named itself on the root window of display.
inline bool WindowManagerIsUp(Display* display)
{
    return CheckWindowOf(display, DefaultRootWindow(display)) != 0;
}

// The window a running window manager names itself by: the one the root
// window names, which names itself (one that ended leaves a name behind);
// 0 without one. Errors must not end the caller (the window may be gone).
inline Window RunningManagerWindow(Display* display)
{
    const Window named = CheckWindowOf(display, DefaultRootWindow(display));
    return named != 0 && CheckWindowOf(display, named) == named ? named : 0;
}

class Openbox
{
public:
    // replacing: takes the place of the window manager running (openbox
    // --replace), which lets its windows go and ends; running once it has
    // named itself in that one's place.
    explicit Openbox(bool replacing = false)
    {
        // The window manager replaced goes meanwhile: no error ends the test.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        Display* display = XOpenDisplay(nullptr);
        const Window replaced = display && replacing ? RunningManagerWindow(display) : 0;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        char name[] = "openbox";
        char noSession[] = "--sm-disable";
        char replace[] = "--replace";
        char* argv[] = {name, noSession, replacing ? replace : nullptr, nullptr};
        if (posix_spawnp(&mPid, "openbox", &actions, nullptr, argv, environ) != 0)
            mPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (display && mPid > 0 && !mRunning && std::chrono::steady_clock::now() < end)
        {
            const Window running = replacing ? RunningManagerWindow(display) : 0;
            mRunning = replacing ? running != 0 && running != replaced : WindowManagerIsUp(display);
            if (!mRunning)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (display)
            XCloseDisplay(display);
    }
    ~Openbox()
    {
        if (mPid <= 0)
            return;
        kill(mPid, SIGTERM);
        int status = 0;
        waitpid(mPid, &status, 0);
    }
    Openbox(const Openbox&) = delete;
    Openbox& operator=(const Openbox&) = delete;

    bool IsRunning() const { return mRunning; }

    // Stops it (SIGSTOP) until Continue: the requests it is to answer wait,
    // as behind a window manager that hangs a while.
    void Stop()
    {
        if (mPid > 0)
            kill(mPid, SIGSTOP);
    }
    void Continue()
    {
        if (mPid > 0)
            kill(mPid, SIGCONT);
    }

    // Waits until it has handled every request that reached the display
    // server before the call, which it handles in order: it answers one of
    // the test's own made after them (the frame a window would get,
    // _NET_REQUEST_FRAME_EXTENTS). The request is made again each second
    // meanwhile: one made while it sets itself up, before it takes the
    // requests to the root window, reaches nobody. False when no answer came
    // within limit.
    bool CaughtUp(std::chrono::seconds limit) const
    {
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            return false;
        const Window root = DefaultRootWindow(display);
        const Window probe = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(display, probe, PropertyChangeMask);
        const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
        XEvent request{};
        request.xclient.type = ClientMessage;
        request.xclient.window = probe;
        request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
        request.xclient.format = 32;
        bool answered = false;
        const auto end = std::chrono::steady_clock::now() + limit;
        auto askAgain = std::chrono::steady_clock::now();
        while (!answered && std::chrono::steady_clock::now() < end)
        {
            if (std::chrono::steady_clock::now() >= askAgain)
            {
                XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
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
            answered = event.type == PropertyNotify && event.xproperty.atom == extents;
        }
        XDestroyWindow(display, probe);
        XCloseDisplay(display);
        return answered;
    }

    // Ends it as a crash does, without its own leave-taking, and waits for it.
    void Crash()
    {
        if (mPid <= 0)
            return;
        kill(mPid, SIGKILL);
        int status = 0;
        waitpid(mPid, &status, 0);
        mPid = -1;
        mRunning = false;
    }

private:
    pid_t mPid = -1;
    bool mRunning = false;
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
