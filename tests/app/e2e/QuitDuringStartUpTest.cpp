// A request to end the program that comes while it starts is never lost:
// both programs are held at a moment of their start-up (when the log shows
// one of its step lines), asked to end there (SIGTERM, or the splash window
// closed as a window manager or the session's end closes it), and let go.
// Each must end by itself with exit code 0, having written the player's files
// as at any orderly exit: the settings and the console history it read, and
// its bindings.

#include "tests/app/e2e/OrderlyEnd.h"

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
    return CloseFoundWindow([pid](Display* display) { return SplashWindowOf(display, pid); });
}

class QuitDuringStartUp : public ::testing::TestWithParam<QuitCase>
{
};

TEST_P(QuitDuringStartUp, EndsCleanlyAndWritesThePlayersFiles)
{
    if (!getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    const QuitCase& run = GetParam();
    const SeededHome home;
    const std::filesystem::path& log = home.mLog;
    const std::string& errors = home.mErrors;

    const pid_t pid = Spawn(run.mProgram, ChildEnvironment(home.mHome.Path()), errors);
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
    ASSERT_NO_FATAL_FAILURE(ExpectEndsByItself(pid, home, std::string("when asked at ") + run.mMoment));
    ExpectPlayersFilesWritten(home, run.mBindingsFile);
}

// Each program asked at each moment: before the splash shows (its drawing
// once took the request from the queue), as it shows, once it shows, as the
// game window is made, and at the end of start-up.
std::vector<QuitCase> Cases()
{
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
    for (const ProgramFiles& program : kProgramFiles)
    {
        for (const auto& moment : moments)
            cases.push_back({std::string(program.mName) + "_" + moment.name, program.mPath, program.mBindingsFile,
                             moment.request, moment.line});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, QuitDuringStartUp, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<QuitCase>& info) { return info.param.mName; });
} // namespace
