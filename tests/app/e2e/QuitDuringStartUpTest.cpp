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
    std::string mName;
    const char* mProgram;
    const char* mBindingsFile;
    Request mRequest;
    const char* mMoment; // the log line the request follows
};

void PrintTo(const QuitCase& run, std::ostream* out)
{
    *out << run.mName;
}

// Sends pid's splash window, the one it shows that is not the game's, the
// close request; false when it shows none.
bool CloseSplashOf(pid_t pid)
{
    return CloseFoundWindow([pid](Display* display) {
        return FindWindowWhere(display, DefaultRootWindow(display), [&](Window window) {
            XWindowAttributes attributes = {};
            return WindowPid(display, window) == pid && XGetWindowAttributes(display, window, &attributes) &&
                   attributes.map_state == IsViewable && !HasTitle(display, window, "Quendle");
        });
    });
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

// Each program asked at each moment: before the splash shows (its drawing
// once took the request from the queue), as it shows, once it shows, as the
// game window is made, and at the end of start-up.
std::vector<QuitCase> Cases()
{
    const struct
    {
        const char* name;
        const char* path;
        const char* bindingsFile;
    } programs[] = {{"Marrowby_TOSK", MARROWBY_TOSK_PATH, "ControlBindings.bnd"},
                    {"Marrowby", MARROWBY_PATH, "ControlBindings_VELK.bnd"}};
    const struct
    {
        const char* name;
        Request request;
        const char* line;
    } moments[] = {
        {"SigtermBeforeTheSplash", Request::Sigterm, "NBaseGame::preinit\r\n"},
        {"SigtermAsTheSplashShows", Request::Sigterm,
         "#### Show splash screen!!! (This needs to happen as soon as possible!)\r\n"},
        {"SigtermWithTheSplashUp", Request::Sigterm, "#### Load version info.\r\n"},
        {"SigtermAsTheWindowIsMade", Request::Sigterm, "NBaseGame::init\r\n"},
        {"SigtermAtTheEndOfStartUp", Request::Sigterm, "#### Initialization took"},
        {"SplashClosedOnceUp", Request::CloseSplash, "#### Load version info.\r\n"},
        {"SplashClosedAsTheWindowIsMade", Request::CloseSplash, "NBaseGame::init\r\n"},
    };
    std::vector<QuitCase> cases;
    for (const auto& program : programs)
    {
        for (const auto& moment : moments)
            cases.push_back({std::string(program.name) + "_" + moment.name, program.path, program.bindingsFile,
                             moment.request, moment.line});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, QuitDuringStartUp, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<QuitCase>& info) { return info.param.mName; });
} // namespace
