// A request to end the program that comes while it starts is never lost:
// both programs are held at a moment of their start-up (when the log shows
// one of its step lines), asked to end there (SIGTERM, or the splash window
// closed as a window manager or the session's end closes it), and let go.
// Each must end by itself with exit code 0, having written the player's files
// as at any orderly exit: the settings and the console history it read, and
// its bindings.

#include "tests/app/e2e/E2ESupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace
{
using namespace e2e;

enum class Request
{
    Sigterm,
    CloseSplash,
};

struct QuitCase
{
    const char* mName;
    const char* mProgram;
    const char* mBindingsFile;
    Request mRequest;
    const char* mMoment; // the log line the request follows
};

void PrintTo(const QuitCase& run, std::ostream* out)
{
    *out << run.mName;
}

// The window pid shows that is not the game's: the splash, while it is up.
Window FindSplashOf(Display* display, Window window, pid_t pid)
{
    XWindowAttributes attributes = {};
    if (WindowPid(display, window) == pid && XGetWindowAttributes(display, window, &attributes) &&
        attributes.map_state == IsViewable)
    {
        char* name = nullptr;
        const bool game = XFetchName(display, window, &name) && name && std::string(name) == "Quendle";
        if (name)
            XFree(name);
        if (!game)
            return window;
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count))
    {
        for (unsigned int i = 0; i < count && found == 0; ++i)
            found = FindSplashOf(display, children[i], pid);
        if (children)
            XFree(children);
    }
    return found;
}

// Sends pid's splash window the close request; false when it shows none.
bool CloseSplashOf(pid_t pid)
{
    Display* display = OpenTestDisplay();
    if (!display)
        return false;
    const Window splash = FindSplashOf(display, DefaultRootWindow(display), pid);
    if (splash != 0)
        RequestClose(display, splash);
    XCloseDisplay(display);
    return splash != 0;
}

class QuitDuringStartUp : public ::testing::TestWithParam<QuitCase>
{
};

TEST_P(QuitDuringStartUp, EndsCleanlyAndWritesThePlayersFiles)
{
    if (!getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    const QuitCase& run = GetParam();
    TempFolder home;
    const std::filesystem::path product = std::filesystem::path(home.Path()) / "My Games" / "Quendle";
    WriteTestConfig(product, "Language: Deutsch\r\n");
    std::ofstream(product / "Config" / "ConsoleMemory.txt", std::ios::binary) << "MemoryLine05: listconfig\r\n";
    const std::filesystem::path log = product / "Logs" / "Log.txt";
    const std::string errors = home / "stderr.txt";

    const pid_t pid = Spawn(run.mProgram, ChildEnvironment(home.Path()), errors);
    ASSERT_GT(pid, 0);
    if (!WaitForText(pid, log, run.mMoment, kStartLimit))
    {
        Kill(pid);
        FAIL() << "the log never showed " << run.mMoment << ":\n" << ReadWhole(log) << ReadWhole(errors);
    }
    // Held there while it is asked, so the request comes at that moment.
    kill(pid, SIGSTOP);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the program ended at " << run.mMoment;
    if (run.mRequest == Request::Sigterm)
    {
        kill(pid, SIGTERM);
    }
    else if (!CloseSplashOf(pid))
    {
        Kill(pid);
        FAIL() << "no splash window at " << run.mMoment;
    }
    kill(pid, SIGCONT);
    if (WaitForExit(pid, kEndLimit, status) != 0)
    {
        Kill(pid);
        FAIL() << "the program did not end when asked at " << run.mMoment << ":\n" << ReadWhole(log);
    }
    ASSERT_TRUE(WIFEXITED(status)) << ReadWhole(errors);
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadWhole(errors);

    EXPECT_NE(ReadWhole(log).find(": Exiting\r\n"), std::string::npos) << ReadWhole(log);
    const std::string config = ReadWhole(product / "Config" / "Config.ini");
    for (const char* line : {"DoLogging: true\r\n", "Language: Deutsch\r\n", "WidthWindowed: 640\r\n"})
        EXPECT_NE(config.find(line), std::string::npos) << line << "\n" << config;
    EXPECT_EQ(ReadWhole(product / "Config" / "ConsoleMemory.txt"), "MemoryLine00: listconfig\r\n");
    EXPECT_EQ(ReadWhole(product / "Config" / run.mBindingsFile).substr(0, 4), "xbnd");
}

// The moments: before the splash shows (its drawing once took the request
// from the queue), as it shows, once it shows, as the game window is made,
// and at the end of start-up.
constexpr const char* kPreinit = "NBaseGame::preinit\r\n";
constexpr const char* kSplash = "#### Show splash screen!!! (This needs to happen as soon as possible!)\r\n";
constexpr const char* kVersion = "#### Load version info.\r\n";
constexpr const char* kInit = "NBaseGame::init\r\n";
constexpr const char* kDone = "#### Initialization took";

INSTANTIATE_TEST_SUITE_P(
    BothPrograms, QuitDuringStartUp,
    ::testing::Values(
        QuitCase{"Marrowby_TOSK_SigtermBeforeTheSplash", MARROWBY_TOSK_PATH, "ControlBindings.bnd", Request::Sigterm,
                 kPreinit},
        QuitCase{"Marrowby_TOSK_SigtermAsTheSplashShows", MARROWBY_TOSK_PATH, "ControlBindings.bnd", Request::Sigterm,
                 kSplash},
        QuitCase{"Marrowby_TOSK_SigtermWithTheSplashUp", MARROWBY_TOSK_PATH, "ControlBindings.bnd", Request::Sigterm,
                 kVersion},
        QuitCase{"Marrowby_TOSK_SigtermAsTheWindowIsMade", MARROWBY_TOSK_PATH, "ControlBindings.bnd",
                 Request::Sigterm, kInit},
        QuitCase{"Marrowby_TOSK_SigtermAtTheEndOfStartUp", MARROWBY_TOSK_PATH, "ControlBindings.bnd",
                 Request::Sigterm, kDone},
        QuitCase{"Marrowby_TOSK_SplashClosedOnceUp", MARROWBY_TOSK_PATH, "ControlBindings.bnd",
                 Request::CloseSplash, kVersion},
        QuitCase{"Marrowby_TOSK_SplashClosedAsTheWindowIsMade", MARROWBY_TOSK_PATH, "ControlBindings.bnd",
                 Request::CloseSplash, kInit},
        QuitCase{"Marrowby_SigtermBeforeTheSplash", MARROWBY_PATH, "ControlBindings_VELK.bnd", Request::Sigterm,
                 kPreinit},
        QuitCase{"Marrowby_SigtermAsTheSplashShows", MARROWBY_PATH, "ControlBindings_VELK.bnd", Request::Sigterm,
                 kSplash},
        QuitCase{"Marrowby_SigtermWithTheSplashUp", MARROWBY_PATH, "ControlBindings_VELK.bnd", Request::Sigterm,
                 kVersion},
        QuitCase{"Marrowby_SigtermAsTheWindowIsMade", MARROWBY_PATH, "ControlBindings_VELK.bnd", Request::Sigterm,
                 kInit},
        QuitCase{"Marrowby_SigtermAtTheEndOfStartUp", MARROWBY_PATH, "ControlBindings_VELK.bnd", Request::Sigterm,
                 kDone},
        QuitCase{"Marrowby_SplashClosedOnceUp", MARROWBY_PATH, "ControlBindings_VELK.bnd", Request::CloseSplash,
                 kVersion},
        QuitCase{"Marrowby_SplashClosedAsTheWindowIsMade", MARROWBY_PATH, "ControlBindings_VELK.bnd",
                 Request::CloseSplash, kInit}),
    [](const ::testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.mName); });
} // namespace
