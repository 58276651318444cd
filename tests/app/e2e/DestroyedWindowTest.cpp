// A window that another program destroys (xdotool windowclose: XDestroyWindow
// from another client) ends the program as its close does: the splash while
// the program starts, on a bare display, and the game window once it runs,
// on a bare display and under openbox. Each program is held at a moment of
// its run (when the log shows a line), its window destroyed there, and let
// go: it must end by itself with exit code 0, having written the player's
// files, without a word on stderr of the requests the display server
// refused on the window that is gone. A window manager that dies instead
// leaves the windows be: the game runs on, takes keys, and ends when closed.

#include "tests/app/e2e/OrderlyEnd.h"
#include "tests/support/WindowManagers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <ostream>
#include <string>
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

struct DestroyCase
{
    std::string mName;
    const char* mProgram;
    const char* mBindingsFile;
    Target mTarget;
    bool mOpenbox;
    const char* mMoment; // the log line the destruction follows
};

void PrintTo(const DestroyCase& run, std::ostream* out)
{
    *out << run.mName;
}

class DestroyedWindow : public ::testing::TestWithParam<DestroyCase>
{
};

TEST_P(DestroyedWindow, EndsTheProgramAsItsCloseDoes)
{
    const DestroyCase& run = GetParam();
    const PrivateDisplay display;
    if (!display.IsOpen())
        GTEST_SKIP() << "needs Xvfb";
    std::unique_ptr<Openbox> manager;
    if (run.mOpenbox)
    {
        manager = std::make_unique<Openbox>();
        ASSERT_TRUE(manager->IsRunning());
    }
    const SeededHome home;
    const pid_t pid = Spawn(run.mProgram, ChildEnvironment(home.mHome.Path()), home.mErrors);
    ASSERT_GT(pid, 0);
    if (!WaitForText(pid, home.mLog, run.mMoment, kStartLimit))
    {
        Kill(pid);
        FAIL() << "the log never showed " << run.mMoment << ":\n" << ReadWhole(home.mLog) << ReadWhole(home.mErrors);
    }
    // Held there while its window goes, so the program meets a window that
    // is gone before it reads of it.
    kill(pid, SIGSTOP);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the program ended at " << run.mMoment;
    const bool destroyed = DestroyFoundWindow([&](Display* server) {
        return run.mTarget == Target::kSplash ? SplashWindowOf(server, pid)
                                              : FindWindowOf(server, DefaultRootWindow(server), "Quendle", pid);
    });
    kill(pid, SIGCONT);
    if (!destroyed)
    {
        Kill(pid);
        FAIL() << "no window to destroy at " << run.mMoment;
    }
    ASSERT_NO_FATAL_FAILURE(ExpectEndsByItself(pid, home, std::string("once its window was gone at ") + run.mMoment));
    ExpectPlayersFilesWritten(home, run.mBindingsFile);
    const std::string said = ReadWhole(home.mErrors);
    EXPECT_EQ(said.find("refused a request"), std::string::npos) << said;
}

std::vector<DestroyCase> Cases()
{
    const struct
    {
        const char* name;
        Target target;
        bool openbox;
        const char* line;
    } moments[] = {
        {"SplashDestroyedOnceUp", Target::kSplash, false, "#### Load version info.\r\n"},
        {"SplashDestroyedAsTheWindowIsMade", Target::kSplash, false, "NBaseGame::init\r\n"},
        {"GameWindowDestroyed", Target::kGameWindow, false, "#### Startup throttling threshold reached."},
        {"GameWindowDestroyedUnderOpenbox", Target::kGameWindow, true, "#### Startup throttling threshold reached."},
    };
    std::vector<DestroyCase> cases;
    for (const ProgramFiles& program : kProgramFiles)
    {
        for (const auto& moment : moments)
            cases.push_back({std::string(program.mName) + "_" + moment.name, program.mPath, program.mBindingsFile,
                             moment.target, moment.openbox, moment.line});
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
