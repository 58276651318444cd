// A window that another program destroys (xdotool windowclose: XDestroyWindow
// from another client) ends the program as its close does: the splash while
// the program starts, on a bare display, and the game window once it runs,
// on a bare display, under openbox and under a window manager that answers
// no fullscreen request and keeps rows for a panel. The game window goes at
// the moments the window system is busiest with it: the moment it is mapped
// (a run started fullscreen, whose frame is set once it is up), as it is
// shown under openbox, right after Alt+Enter, and during a game. Each
// program is held at its moment (a line of its log, or the news that its
// window was mapped), its window destroyed there, and let go: it must end by
// itself with exit code 0, having written the player's files, without a word
// on stderr of the requests the display server refused once the window is
// gone, and, destroyed during a game or after Alt+Enter, without the memory
// it held growing. A window manager that dies instead leaves the windows be:
// the game runs on, takes keys, and ends when closed.

#include "tests/app/e2e/OrderlyEnd.h"
#include "tests/support/WindowManagers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>
#include <ostream>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace
{
using namespace e2e;

enum class Target
{
    kSplash,
    kGameWindow,
};

enum class Manager
{
    kNone,
    kOpenbox,
    kRefusing, // answers no fullscreen request, keeps rows for a panel
};

enum class When
{
    kAtLogLine,     // once the log shows mMoment
    kAsMapped,      // the moment the display server maps it
    kAfterAltEnter, // once the log shows that Alt+Enter was taken
    kDuringAGame,   // while a game runs
};

struct DestroyCase
{
    std::string mName;
    const char* mProgram;
    const char* mBindingsFile;
    Target mTarget;
    Manager mManager;
    When mWhen;
    const char* mMoment; // for kAtLogLine: the log line the destruction follows
};

void PrintTo(const DestroyCase& run, std::ostream* out)
{
    *out << run.mName;
}

constexpr int kPanelRows = 40;
const std::string kAltEnter = "************************** Alt + Enter **************************";
const std::string kGameStep = "Gameplay CalcUpdate";

class DestroyedWindow : public ::testing::TestWithParam<DestroyCase>
{
};

// Destroys pid's game window the moment watcher (watching the root window's
// children) hears that the display server mapped it; false when it is not
// mapped in time.
bool DestroyAsMapped(Display* watcher, pid_t pid)
{
    const auto end = std::chrono::steady_clock::now() + kStartLimit;
    while (std::chrono::steady_clock::now() < end)
    {
        if (XPending(watcher) == 0)
        {
            pollfd connection{ConnectionNumber(watcher), POLLIN, 0};
            poll(&connection, 1, 100);
            continue;
        }
        XEvent event;
        XNextEvent(watcher, &event);
        if (event.type == MapNotify && HasTitle(watcher, event.xmap.window, "Quendle") &&
            WindowPid(watcher, event.xmap.window) == pid)
        {
            XDestroyWindow(watcher, event.xmap.window);
            XSync(watcher, False);
            return true;
        }
    }
    return false;
}

// Taps keys with pid's game window focused until its log holds line count
// times; false when it never does.
bool TapUntil(pid_t pid, const SeededHome& home, const char* keys, const std::string& line, size_t count)
{
    const Window window = WaitForWindowOf(pid, "Quendle", kStepLimit);
    if (window == 0 || !Focus(window))
        return false;
    // The game may read the keyboard only a frame after it took the focus.
    for (int attempt = 0; attempt < 10; ++attempt)
    {
        if (Tap(keys) && WaitForCount(pid, home.mLog, line, count, std::chrono::seconds(10)))
            return true;
    }
    return false;
}

// The most memory pid has held so far, in kB (its resident high-water mark).
long HeldMemory(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string word;
    long kilobytes = 0;
    while (status >> word)
    {
        if (word == "VmHWM:" && (status >> kilobytes))
            break;
    }
    return kilobytes;
}

// Waits for pid to end by itself, at most kEndLimit: its exit status and the
// most memory it held, in kB; false (pid killed) when it runs on.
bool WaitForEnd(pid_t pid, int& status, long& heldKilobytes)
{
    const auto end = std::chrono::steady_clock::now() + kEndLimit;
    while (std::chrono::steady_clock::now() < end)
    {
        rusage usage{};
        if (wait4(pid, &status, WNOHANG, &usage) == pid)
        {
            heldKilobytes = usage.ru_maxrss;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Kill(pid);
    return false;
}

TEST_P(DestroyedWindow, EndsTheProgramAsItsCloseDoes)
{
    const DestroyCase& run = GetParam();
    const PrivateDisplay display;
    if (!display.IsOpen())
        GTEST_SKIP() << "needs Xvfb";
    std::unique_ptr<Openbox> openbox;
    std::unique_ptr<RefusingWindowManager> refusing;
    if (run.mManager == Manager::kOpenbox)
    {
        openbox = std::make_unique<Openbox>();
        ASSERT_TRUE(openbox->IsRunning());
    }
    else if (run.mManager == Manager::kRefusing)
    {
        refusing = std::make_unique<RefusingWindowManager>(kPanelRows);
        ASSERT_TRUE(refusing->IsRunning());
    }
    const SeededHome home;
    // Started fullscreen, the game sets its window's frame once the window is up.
    if (run.mWhen == When::kAsMapped)
        WriteConfig(home.mProduct, "FixedEngineFPS: 30\r\nLanguage: Deutsch\r\n[Video]\r\nFullscreen: true\r\n"
                                   "WidthWindowed: 640\r\nHeightWindowed: 360\r\nVSync: false\r\n");
    Display* watcher = nullptr;
    if (run.mWhen == When::kAsMapped)
    {
        watcher = OpenTestDisplay();
        ASSERT_NE(watcher, nullptr);
        XSelectInput(watcher, DefaultRootWindow(watcher), SubstructureNotifyMask);
        XSync(watcher, False);
    }
    const pid_t pid = Spawn(run.mProgram, ChildEnvironment(home.mHome.Path()), home.mErrors);
    ASSERT_GT(pid, 0);
    if (run.mWhen == When::kAsMapped)
    {
        const bool destroyed = DestroyAsMapped(watcher, pid);
        XCloseDisplay(watcher);
        if (!destroyed)
        {
            Kill(pid);
            FAIL() << "the game window was never mapped:\n" << ReadWhole(home.mLog) << ReadWhole(home.mErrors);
        }
    }
    long heldBefore = 0;
    if (run.mWhen != When::kAsMapped)
    {
        std::string moment = run.mMoment ? run.mMoment : "#### Startup throttling threshold reached.";
        if (!WaitForText(pid, home.mLog, moment, kStartLimit))
        {
            Kill(pid);
            FAIL() << "the log never showed " << moment << ":\n" << ReadWhole(home.mLog) << ReadWhole(home.mErrors);
        }
        if (run.mWhen == When::kAfterAltEnter && !TapUntil(pid, home, "alt+Return", kAltEnter, 1))
        {
            Kill(pid);
            FAIL() << "Alt+Enter was not taken:\n" << ReadWhole(home.mLog) << ReadWhole(home.mErrors);
        }
        // New Game is the title's first entry; the game then steps on.
        if (run.mWhen == When::kDuringAGame &&
            !(TapUntil(pid, home, "Return", "Unpausing\r\n", 1) &&
              WaitForCount(pid, home.mLog, kGameStep, CountOf(home.mLog, kGameStep) + 10, kStepLimit)))
        {
            Kill(pid);
            FAIL() << "no game ran:\n" << ReadWhole(home.mLog) << ReadWhole(home.mErrors);
        }
        // Held there while its window goes, so the program meets a window
        // that is gone before it reads of it.
        kill(pid, SIGSTOP);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
        ASSERT_TRUE(WIFSTOPPED(status)) << "the program ended at " << moment;
        heldBefore = HeldMemory(pid);
        const bool destroyed = DestroyFoundWindow([&](Display* server) {
            return run.mTarget == Target::kSplash ? SplashWindowOf(server, pid)
                                                  : FindWindowOf(server, DefaultRootWindow(server), "Quendle", pid);
        });
        kill(pid, SIGCONT);
        if (!destroyed)
        {
            Kill(pid);
            FAIL() << "no window to destroy at " << moment;
        }
    }
    int status = 0;
    long held = 0;
    ASSERT_TRUE(WaitForEnd(pid, status, held)) << "the program did not end once its window was gone:\n"
                                               << ReadWhole(home.mLog) << ReadWhole(home.mErrors);
    ASSERT_TRUE(WIFEXITED(status)) << ReadWhole(home.mErrors);
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadWhole(home.mErrors);
    ExpectPlayersFilesWritten(home, run.mBindingsFile);
    const std::string said = ReadWhole(home.mErrors);
    EXPECT_EQ(said.find("refused a request"), std::string::npos) << said;
    // Drawing on into a window that is gone once cleared buffers of a size
    // the display server never gave, gigabytes of them. Held right after
    // Alt+Enter, the program has yet to make its targets at the display's size.
    if (run.mWhen == When::kDuringAGame || run.mWhen == When::kAfterAltEnter)
    {
        const long growth = run.mWhen == When::kAfterAltEnter ? 512 * 1024 : 128 * 1024;
        EXPECT_LT(held, heldBefore + growth) << "held " << heldBefore << " kB before, " << held << " kB at the end";
    }
}

std::vector<DestroyCase> Cases()
{
    const struct
    {
        const char* name;
        Target target;
        Manager manager;
        When when;
        const char* line;
    } moments[] = {
        {"SplashDestroyedOnceUp", Target::kSplash, Manager::kNone, When::kAtLogLine, "#### Load version info.\r\n"},
        {"SplashDestroyedAsTheWindowIsMade", Target::kSplash, Manager::kNone, When::kAtLogLine, "NBaseGame::init\r\n"},
        {"GameWindowDestroyed", Target::kGameWindow, Manager::kNone, When::kAtLogLine,
         "#### Startup throttling threshold reached."},
        {"GameWindowDestroyedUnderOpenbox", Target::kGameWindow, Manager::kOpenbox, When::kAtLogLine,
         "#### Startup throttling threshold reached."},
        // Placed as it is shown, SDL asks after the frame it would have had.
        {"GameWindowDestroyedAsItIsShownUnderOpenbox", Target::kGameWindow, Manager::kOpenbox, When::kAtLogLine,
         "NBaseGame::postinit\r\n"},
        {"GameWindowDestroyedAsItIsMapped", Target::kGameWindow, Manager::kNone, When::kAsMapped, nullptr},
        {"GameWindowDestroyedAsItIsMappedUnderARefusingManager", Target::kGameWindow, Manager::kRefusing,
         When::kAsMapped, nullptr},
        {"GameWindowDestroyedAfterAltEnter", Target::kGameWindow, Manager::kNone, When::kAfterAltEnter, nullptr},
        {"GameWindowDestroyedAfterAltEnterUnderARefusingManager", Target::kGameWindow, Manager::kRefusing,
         When::kAfterAltEnter, nullptr},
        {"GameWindowDestroyedDuringAGame", Target::kGameWindow, Manager::kNone, When::kDuringAGame, nullptr},
    };
    std::vector<DestroyCase> cases;
    for (const ProgramFiles& program : kProgramFiles)
    {
        for (const auto& moment : moments)
            cases.push_back({std::string(program.mName) + "_" + moment.name, program.mPath, program.mBindingsFile,
                             moment.target, moment.manager, moment.when, moment.line});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, DestroyedWindow, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<DestroyCase>& info) { return info.param.mName; });

class WindowManagerDeath : public ::testing::TestWithParam<ProgramFiles>
{
};

// Waits until the display server has put window back on the root window and
// shows it, as it does with the windows of a window manager that ended;
// false when it does not within a step's limit.
bool WaitUntilOnRoot(Window window)
{
    Display* display = OpenTestDisplay();
    if (!display)
        return false;
    const auto end = std::chrono::steady_clock::now() + kStepLimit;
    bool back = false;
    while (!back && std::chrono::steady_clock::now() < end)
    {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        XWindowAttributes attributes{};
        back = XQueryTree(display, window, &root, &parent, &children, &count) && parent == root &&
               XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
        if (children)
            XFree(children);
        if (!back)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XCloseDisplay(display);
    return back;
}

TEST_P(WindowManagerDeath, LeavesTheGameRunning)
{
    const PrivateDisplay display;
    if (!display.IsOpen())
        GTEST_SKIP() << "needs Xvfb";
    Openbox manager;
    ASSERT_TRUE(manager.IsRunning());
    const SeededHome home;
    pid_t pid = 0;
    std::string failure;
    const Window window = StartUntilRunning(GetParam(), home, pid, failure);
    ASSERT_NE(window, 0u) << failure;

    manager.Crash();
    if (!WaitUntilOnRoot(window))
    {
        Kill(pid);
        FAIL() << "the game's window did not come back on the screen by itself";
    }
    // Keys still reach the game: the window is the one it had. The game may
    // read the keyboard only a frame after it took the focus.
    ASSERT_TRUE(Focus(window));
    const std::string windowsKey = "************************** Windows key **************************";
    bool taken = false;
    for (int attempt = 0; attempt < 10 && !taken; ++attempt)
        taken = Tap("Super_R") && WaitForText(pid, home.mLog, windowsKey, std::chrono::seconds(10));
    if (!taken)
    {
        Kill(pid);
        FAIL() << "the game took no key after the window manager's death:\n"
               << ReadWhole(home.mLog) << ReadWhole(home.mErrors);
    }
    ExpectAClosedWindowEndsInOrder(pid, home, GetParam().mBindingsFile);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, WindowManagerDeath, ::testing::ValuesIn(kProgramFiles),
                         [](const ::testing::TestParamInfo<ProgramFiles>& info) { return info.param.mName; });
} // namespace
