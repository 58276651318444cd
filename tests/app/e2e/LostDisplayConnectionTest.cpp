// A connection to the display server that the server closes (another client
// has it cut: xdotool windowkill, XKillClient) leaves the program nothing to
// show: it ends at once with exit code 1 and one line on stderr, having
// written the player's files as its orderly end writes them. Each program is
// held at a moment of its run (the splash up, before and after it has read
// the console history and the bindings; the title's first frame; a game
// started from the title), its connection cut there through one of its
// windows, and let go. Files that start-up has not read yet when the
// connection goes are left as the player had them: the program's log says
// how far it had come, which a busy machine can make further than the moment
// the test waited for.

#include "platform/Platform.h"
#include "tests/app/e2e/MenuRun.h"
#include "tests/app/e2e/OrderlyEnd.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{
using namespace e2e;

enum class Moment
{
    kSplash,     // the splash up, before the settings are read
    kSplashRead, // the splash up, the console history and the bindings read
    kTitle,      // the title's first frame on the screen
    kGame,       // a game started from the title (the menu test program)
};

struct LostCase
{
    std::string mName;
    const char* mProgram;
    const char* mBindingsFile;
    Moment mMoment;
};

// The line the program logs just after it has read the console history and
// the bindings: no call to the display server, where it meets the lost
// connection, comes between the reading and the line.
constexpr const char* kPlayersFilesReadLine = "NBaseGame::PreLoadEngineAssets";

void PrintTo(const LostCase& run, std::ostream* out)
{
    *out << run.mName;
}

// Cuts pid's connection through the window find answers, as xdotool
// windowkill does; false when find answers none.
template <class Find>
bool CutConnection(pid_t pid, Find find)
{
    // Held while the server closes the connection, so the program meets a
    // connection that is closed wherever it reads it next.
    kill(pid, SIGSTOP);
    int status = 0;
    if (waitpid(pid, &status, WUNTRACED) != pid || !WIFSTOPPED(status))
        return false;
    const bool cut = ActOnFoundWindow(find, [](Display* display, Window window) { XKillClient(display, window); });
    kill(pid, SIGCONT);
    return cut;
}

class LostDisplayConnection : public ::testing::TestWithParam<LostCase>
{
};

TEST_P(LostDisplayConnection, EndsWithExitCodeOneAndOneLineHavingWrittenThePlayersFiles)
{
    const LostCase& run = GetParam();
    const PrivateDisplay display;
    if (!display.IsOpen())
        GTEST_SKIP() << "needs Xvfb";
    const SeededHome home;
    // No language: its absence from the game's data would be said on stderr.
    WriteTestConfig(home.mProduct);
    const auto gameWindow = [&](pid_t pid) {
        return [pid](Display* server) { return FindWindowOf(server, DefaultRootWindow(server), "Quendle", pid); };
    };
    pid_t pid = -1;
    std::unique_ptr<MenuRun> menus;
    bool cut = false;
    if (run.mMoment == Moment::kGame)
    {
        menus = std::make_unique<MenuRun>(run.mProgram, home.mHome.Path(), std::vector<std::string>{}, home.mErrors);
        pid = menus->GetPid();
        const std::string failure = menus->ReachTitle();
        ASSERT_TRUE(failure.empty()) << failure;
        // New Game is selected first.
        ASSERT_TRUE(menus->Acts("Return", TopLine("none"))) << ReadWhole(home.mLog);
        ASSERT_TRUE(WaitForText(pid, home.mLog, "Menu test: game started with", kStepLimit)) << ReadWhole(home.mLog);
        cut = CutConnection(pid, gameWindow(pid));
    }
    else
    {
        pid = Spawn(run.mProgram, ChildEnvironment(home.mHome.Path()), home.mErrors);
        ASSERT_GT(pid, 0);
        const char* line = run.mMoment == Moment::kSplash       ? "#### Load version info.\r\n"
                           : run.mMoment == Moment::kSplashRead ? kPlayersFilesReadLine
                                                                : "#### The title's first frame is on the screen";
        if (!WaitForText(pid, home.mLog, line, kStartLimit))
        {
            Kill(pid);
            FAIL() << "the log never showed " << line << ":\n" << ReadWhole(home.mLog) << ReadWhole(home.mErrors);
        }
        // A busy machine may have let the program run on past its splash:
        // it is cut through its game window then.
        const auto splashOrGame = [pid, game = gameWindow(pid)](Display* server) {
            const Window splash = SplashWindowOf(server, pid);
            return splash != 0 ? splash : game(server);
        };
        cut = run.mMoment == Moment::kTitle ? CutConnection(pid, gameWindow(pid)) : CutConnection(pid, splashOrGame);
    }
    if (!cut)
    {
        Kill(pid);
        FAIL() << "no window to cut the connection through";
    }

    int status = 0;
    if (menus)
        status = menus->Ends();
    else if (WaitForExit(pid, kEndLimit, status) != 0)
        status = -1;
    if (status == -1)
    {
        Kill(pid);
        FAIL() << "the program ran on without its connection:\n" << ReadWhole(home.mLog) << ReadWhole(home.mErrors);
    }
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n"
                                   << ReadWhole(home.mErrors);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(ReadWhole(home.mErrors), std::string(kPlatformDisplayLostLine) + "\n");

    // The settings as the program writes them, numbers in its own form.
    const std::filesystem::path folder = home.mProduct / "Config";
    const std::string config = ReadWhole(folder / "Config.ini");
    for (const char* line : {"DoLogging: true\r\n", "FixedEngineFPS: 30.000000\r\n", "WidthWindowed: 640\r\n"})
        EXPECT_NE(config.find(line), std::string::npos) << line << "\n" << config;
    // The history and the bindings as the program had them when it met the
    // lost connection: written back once read, else left as seeded.
    const std::string log = ReadWhole(home.mLog);
    const bool playersFilesRead =
        log.substr(0, log.find(kPlatformDisplayLostLine)).find(kPlayersFilesReadLine) != std::string::npos;
    EXPECT_TRUE(playersFilesRead || run.mMoment == Moment::kSplash) << log;
    const std::string memory = ReadWhole(folder / "ConsoleMemory.txt");
    const std::filesystem::path bindings = folder / run.mBindingsFile;
    if (playersFilesRead)
    {
        EXPECT_EQ(memory, "MemoryLine00: listconfig\r\n");
        EXPECT_EQ(ReadWhole(bindings).substr(0, 4), "xbnd");
    }
    else
    {
        EXPECT_EQ(memory, "MemoryLine05: listconfig\r\n");
        EXPECT_FALSE(std::filesystem::exists(bindings));
    }
}

std::vector<LostCase> Cases()
{
    const struct
    {
        const char* program;
        const char* path;
        const char* menuTestPath;
        const char* bindingsFile;
    } programs[] = {
        {"Marrowby_TOSK", MARROWBY_TOSK_PATH, MARROWBY_TOSK_MENU_TEST_PATH, "ControlBindings.bnd"},
        {"Marrowby", MARROWBY_PATH, MARROWBY_MENU_TEST_PATH, "ControlBindings_VELK.bnd"},
    };
    const struct
    {
        const char* name;
        Moment moment;
    } moments[] = {
        {"WithTheSplashUp", Moment::kSplash},
        {"WithTheSplashUpAndThePlayersFilesRead", Moment::kSplashRead},
        {"AtTheTitle", Moment::kTitle},
        {"InAGame", Moment::kGame},
    };
    std::vector<LostCase> cases;
    for (const auto& program : programs)
    {
        for (const auto& moment : moments)
            cases.push_back({std::string(program.program) + "_" + moment.name,
                             moment.moment == Moment::kGame ? program.menuTestPath : program.path,
                             program.bindingsFile, moment.moment});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, LostDisplayConnection, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<LostCase>& info) { return info.param.mName; });
} // namespace
