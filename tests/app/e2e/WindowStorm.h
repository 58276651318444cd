#pragma once
// A window manager's storm on the windows of a program, from a connection and
// a thread of the test's own, from the moment it is made until it is stopped:
// every window the program shows (found by _NET_WM_PID: the splash, then the
// game's) gets bursts of synthetic ConfigureNotify events, sizes and places
// that vary and repeat as a tiling manager's answers do, and synthetic
// FocusOut/FocusIn pairs; and the real keyboard focus is handed from the game
// window (titled "Quendle") to a window of the storm's own and back. Each
// window's properties are rewritten too, each rewrite a PropertyNotify to the
// program (SDL selects PropertyChangeMask): its _NET_WM_STATE as it stands,
// as a misbehaving pager does, and a string property of the storm's own. The
// rates say which of these a storm sends. Made before the program's windows
// exist, it waits for them and storms them as they come.
//
// Rates are per second and per window. A burst (a round of the storm) goes
// every 10 ms and ends with XSync, so the storm never runs ahead of the
// display server: on a busy machine it sends less, never a backlog. A calm
// storm goes on with its rounds at the same pace and sends nothing, so that
// a span of rounds can be compared, stormed and calm. i3 answered a game
// window with about 2,000 synthetic ConfigureNotify a second.

#include "tests/app/e2e/E2ESupport.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace e2e
{
struct StormRates
{
    int mConfigures = 2000; // synthetic ConfigureNotify a second, to each window
    int mFocusPairs = 100;  // synthetic FocusOut and FocusIn pairs a second, to each window
    int mHandOffs = 10;     // the real focus handed away from the game window and back, a second
    int mStates = 0;        // _NET_WM_STATE rewritten as it stands, a second, on each window
    int mOwnProperties = 0; // the storm's own string property rewritten, a second, on each window
};

class WindowStorm
{
public:
    explicit WindowStorm(pid_t pid, StormRates rates = {}) : mPid(pid), mRates(rates), mDisplay(XOpenDisplay(nullptr))
    {
        if (!mDisplay || pid <= 0)
            return;
        // The program's windows go while they are stormed: no error ends the test.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        mState = XInternAtom(mDisplay, "_NET_WM_STATE", False);
        mOwnProperty = XInternAtom(mDisplay, "VELK_WINDOW_STORM", False);
        const Window root = DefaultRootWindow(mDisplay);
        const int width = DisplayWidth(mDisplay, DefaultScreen(mDisplay));
        const int height = DisplayHeight(mDisplay, DefaultScreen(mDisplay));
        // The window the focus is handed to: one pixel in the screen's last
        // corner, where no picture test looks, and no window manager's.
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        mOwn = XCreateWindow(mDisplay, root, width - 1, height - 1, 1, 1, 0, CopyFromParent, InputOutput,
                             CopyFromParent, CWOverrideRedirect, &attributes);
        XMapWindow(mDisplay, mOwn);
        XSync(mDisplay, False);
        // A tile of the whole screen, of either half, a window in the middle
        // and one at the corner, and the screen itself.
        mPlaces = {{{2, 18, width - 4, height - 20},
                    {2, 18, width / 2 - 4, height - 20},
                    {width / 2 + 2, 18, width / 2 - 4, height - 20},
                    {(width - 640) / 2, (height - 360) / 2, 640, 360},
                    {0, 0, 800, 600},
                    {0, 0, width, height}}};
        mThread = std::thread([this] { Run(); });
    }
    ~WindowStorm() { Stop(); }
    WindowStorm(const WindowStorm&) = delete;
    WindowStorm& operator=(const WindowStorm&) = delete;

    bool IsRunning() const { return mThread.joinable(); }

    void Stop()
    {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
        if (mDisplay)
        {
            XCloseDisplay(mDisplay);
            mDisplay = nullptr;
        }
    }

    // The focus is handed away no more, for real or in synthetic events:
    // the game window keeps it, as a window manager leaves it while the
    // player types (a FocusOut lets go of every key held, a chord's too).
    // Answers once the storm has given it the focus (false when there is no
    // game window, or the storm did not answer within limit); the synthetic
    // ConfigureNotify go on.
    bool HoldFocusOnGame(std::chrono::seconds limit)
    {
        mHold = true;
        const long asked = mBursts;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (mBursts < asked + 2 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return mBursts >= asked + 2 && mHeldOnGame;
    }

    // The focus is handed away again, for real and in synthetic events, as
    // the rates say.
    void LetFocusGo() { mHold = false; }

    // Calm: the storm sends nothing from its next round on, its rounds going
    // on at their pace; else it storms again. Answers once a whole round went
    // by as asked (false when the storm did not answer within limit), so the
    // display server has handled all it sent before a calm.
    bool Calm(bool calm, std::chrono::seconds limit)
    {
        mCalm = calm;
        const long asked = mBursts;
        return WaitForRounds(asked + 2, limit);
    }

    // The storm's rounds so far.
    long Rounds() const { return mBursts; }

    // Waits until the storm has gone count rounds; false when it did not
    // within limit.
    bool WaitForRounds(long count, std::chrono::seconds limit) const
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (mBursts < count && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return mBursts >= count;
    }

    // Synthetic ConfigureNotify sent to the game window so far.
    long ConfiguresToGame() const { return mConfiguresToGame; }
    // Synthetic FocusOut and FocusIn pairs sent to the game window so far.
    long FocusPairsToGame() const { return mFocusPairsToGame; }
    // Real hand-offs of the focus away from the game window so far.
    long HandOffs() const { return mHandOffs; }
    // Rewrites of the game window's properties so far.
    long PropertiesOfGame() const { return mPropertiesOfGame; }

private:
    struct Place
    {
        int mX, mY, mWidth, mHeight;
    };

    static constexpr std::chrono::milliseconds kBurst{10};

    // Each burst's count of what is sent rate times a second.
    static int PerBurst(int rate) { return rate <= 0 ? 0 : std::max(1, rate * int(kBurst.count()) / 1000); }

    // The program's viewable windows; game: the one titled "Quendle", 0 for none.
    std::vector<Window> FindTargets(Window& game) const
    {
        std::vector<Window> targets;
        game = 0;
        FindWindowWhere(mDisplay, DefaultRootWindow(mDisplay), [&](Window window) {
            XWindowAttributes attributes{};
            if (WindowPid(mDisplay, window) == mPid && XGetWindowAttributes(mDisplay, window, &attributes) &&
                attributes.map_state == IsViewable)
            {
                targets.push_back(window);
                if (HasTitle(mDisplay, window, "Quendle"))
                    game = window;
            }
            return false;
        });
        return targets;
    }

    // Counts the round and waits for the next one's time.
    void EndRound(std::chrono::steady_clock::time_point& next, long& burst)
    {
        ++burst;
        ++mBursts;
        // On time, or at once when behind: never a backlog.
        next += kBurst;
        const auto now = std::chrono::steady_clock::now();
        if (next < now)
            next = now;
        std::this_thread::sleep_until(next);
    }

    void SendConfigure(Window window, const Place& place) const
    {
        XEvent event{};
        event.xconfigure.type = ConfigureNotify;
        event.xconfigure.event = window;
        event.xconfigure.window = window;
        event.xconfigure.x = place.mX;
        event.xconfigure.y = place.mY;
        event.xconfigure.width = place.mWidth;
        event.xconfigure.height = place.mHeight;
        event.xconfigure.above = None;
        XSendEvent(mDisplay, window, False, StructureNotifyMask, &event);
    }

    void SendFocusPair(Window window) const
    {
        for (const int type : {FocusOut, FocusIn})
        {
            XEvent event{};
            event.xfocus.type = type;
            event.xfocus.window = window;
            event.xfocus.mode = NotifyNormal;
            event.xfocus.detail = NotifyNonlinear;
            XSendEvent(mDisplay, window, False, FocusChangeMask, &event);
        }
    }

    // A pager's write of the state it read: appending nothing rewrites the
    // property as it stands in one request, so no change the window manager
    // makes meanwhile is written over, and is a PropertyNotify all the same.
    void RewriteState(Window window) const
    {
        const long nothing = 0;
        XChangeProperty(mDisplay, window, mState, XA_ATOM, 32, PropModeAppend,
                        reinterpret_cast<const unsigned char*>(&nothing), 0);
    }

    // The storm's own property, of two contents in turn.
    void RewriteOwnProperty(Window window, long count) const
    {
        static constexpr const char* kContents[] = {"calm", "stormy"};
        const char* text = kContents[count % 2];
        XChangeProperty(mDisplay, window, mOwnProperty, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text), int(std::strlen(text)));
    }

    void Run()
    {
        std::vector<Window> targets;
        Window game = 0;
        size_t place = 0;
        bool away = false;
        Window heldOn = 0; // the game window given the focus to keep
        long burst = 0;
        long rewrites = 0; // of the storm's own property
        // A hand-off every so many bursts; the focus comes back the burst after.
        const long handOffEvery = mRates.mHandOffs > 0 ? std::max(2L, 1000L / (kBurst.count() * mRates.mHandOffs)) : 0;
        auto next = std::chrono::steady_clock::now();
        while (!mStop)
        {
            const bool hold = mHold;
            // The windows are looked for anew each 100 ms, and each burst
            // while there are none yet.
            if (targets.empty() || burst % 10 == 0)
                targets = FindTargets(game);
            if (mCalm)
            {
                XSync(mDisplay, False);
                EndRound(next, burst);
                continue;
            }
            for (int i = 0; i < PerBurst(mRates.mConfigures); ++i)
            {
                const Place& at = mPlaces[place++ % mPlaces.size()];
                for (const Window window : targets)
                    SendConfigure(window, at);
                if (game != 0)
                    ++mConfiguresToGame;
            }
            for (int i = 0; i < (hold ? 0 : PerBurst(mRates.mFocusPairs)); ++i)
            {
                for (const Window window : targets)
                    SendFocusPair(window);
                if (game != 0)
                    ++mFocusPairsToGame;
            }
            for (int i = 0; i < PerBurst(mRates.mStates); ++i)
            {
                for (const Window window : targets)
                    RewriteState(window);
                if (game != 0)
                    ++mPropertiesOfGame;
            }
            for (int i = 0; i < PerBurst(mRates.mOwnProperties); ++i, ++rewrites)
            {
                for (const Window window : targets)
                    RewriteOwnProperty(window, rewrites);
                if (game != 0)
                    ++mPropertiesOfGame;
            }
            // The real focus last, so each burst leaves it as the storm means.
            if (game != 0 && (away || (hold && heldOn != game)))
            {
                XSetInputFocus(mDisplay, game, RevertToPointerRoot, CurrentTime);
                away = false;
                heldOn = hold ? game : 0;
            }
            else if (game != 0 && !hold && handOffEvery > 0 && burst % handOffEvery == 0)
            {
                XSetInputFocus(mDisplay, mOwn, RevertToPointerRoot, CurrentTime);
                away = true;
                ++mHandOffs;
            }
            XSync(mDisplay, False);
            mHeldOnGame = hold && game != 0 && !away;
            EndRound(next, burst);
        }
        XDestroyWindow(mDisplay, mOwn);
        XSync(mDisplay, False);
    }

    pid_t mPid;
    StormRates mRates;
    Display* mDisplay;
    Window mOwn = 0;
    Atom mState = None;
    Atom mOwnProperty = None;
    std::array<Place, 6> mPlaces{};
    std::atomic<bool> mStop{false};
    std::atomic<bool> mHold{false};
    std::atomic<bool> mCalm{false};
    std::atomic<bool> mHeldOnGame{false};
    std::atomic<long> mBursts{0};
    std::atomic<long> mConfiguresToGame{0};
    std::atomic<long> mFocusPairsToGame{0};
    std::atomic<long> mHandOffs{0};
    std::atomic<long> mPropertiesOfGame{0};
    std::thread mThread;
};
} // namespace e2e
