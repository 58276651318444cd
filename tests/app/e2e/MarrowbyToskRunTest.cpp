// Starts the real program under the test's display with a temporary user
// folder (with a seeded "Config.ini", or none, as on a new machine), waits
// until its log shows frames running, asks it to end (its window closed as a
// window manager would, or SIGTERM) and checks how it ended and what it saved;
// and starts it where no window can open, which it must say and end.

#include "tests/app/e2e/E2ESupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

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

enum class EndBy
{
    CloseWindow,
    Sigterm,
};

void PrintTo(EndBy how, std::ostream* out)
{
    *out << (how == EndBy::CloseWindow ? "window closed" : "SIGTERM");
}

// Ends the program as asked and waits for it; fails (killing it) when it
// does not end.
void EndThenWait(pid_t pid, EndBy how, int& status);

// Waits for frames in the log at log, ends the program as asked and waits
// for it; fails (killing it) when any step does not happen.
void RunUntilFramesThenEnd(pid_t pid, const std::filesystem::path& log, EndBy how, int& status)
{
    bool running = false;
    bool exitedEarly = false;
    const auto end = std::chrono::steady_clock::now() + kStartLimit;
    while (!running && std::chrono::steady_clock::now() < end)
    {
        if (waitpid(pid, &status, WNOHANG) == pid)
        {
            exitedEarly = true;
            break;
        }
        running = ReadWhole(log).find("#### Startup throttling threshold reached.") != std::string::npos;
        if (!running)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(exitedEarly) << "the program ended by itself:\n" << ReadWhole(log);
    if (!running)
        kill(pid, SIGKILL);
    ASSERT_TRUE(running) << "no frames within the limit:\n" << ReadWhole(log);
    EndThenWait(pid, how, status);
}

void EndThenWait(pid_t pid, EndBy how, int& status)
{
    bool ended = false;
    if (how == EndBy::CloseWindow)
    {
        // The window's title and owner reach the display server a little after
        // the log shows frames, so the request is sent again until it is taken.
        bool windowFound = false;
        const auto closeEnd = std::chrono::steady_clock::now() + kEndLimit;
        while (!ended && std::chrono::steady_clock::now() < closeEnd)
        {
            windowFound = CloseWindowOf(pid, "Quendle") || windowFound;
            ended = WaitForExit(pid, std::chrono::seconds(2), status) == 0;
        }
        if (!ended && !windowFound)
        {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            FAIL() << "the program has no window titled Quendle";
        }
    }
    else
    {
        ASSERT_EQ(kill(pid, SIGTERM), 0);
    }
    if (!ended && WaitForExit(pid, kEndLimit, status) != 0)
    {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the program did not end when asked";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

class MarrowbyToskRun : public ::testing::TestWithParam<EndBy>
{
};

TEST_P(MarrowbyToskRun, StartsRunsFramesAndQuitsCleanly)
{
    if (!getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    TempFolder home;
    const std::filesystem::path product = std::filesystem::path(home.Path()) / "My Games" / "Quendle";
    WriteTestConfig(product, "Language: Deutsch\r\n");
    {
        // Read into slots 5 and 7; the save at shutdown numbers them from 00.
        std::ofstream memory(product / "Config" / "ConsoleMemory.txt", std::ios::binary);
        memory << "MemoryLine05: listconfig\r\nMemoryLine07: set Video VSync \"false\"\r\n";
    }

    const pid_t pid = Spawn(MARROWBY_TOSK_PATH, home.Path());
    ASSERT_GT(pid, 0);
    const std::filesystem::path log = product / "Logs" / "Log.txt";
    int status = 0;
    RunUntilFramesThenEnd(pid, log, GetParam(), status);
    if (HasFatalFailure())
        return;

    const std::string text = ReadWhole(log);
    for (const char* line : {"NBaseGame::preinit", "#### Show splash screen!!! (This needs to happen as soon as possible!)",
                             "#### Load version info.", "Quendle (0.00.0001) TOSK Game Engine (1.13.0001)",
                             "NLocMgr::SetDefaultPath", "    Default INI Load", "NLocMgr::SetLocalizedPath",
                             "NBaseGame::init", "NBaseGame::initSubSystems", "NBaseGame::postinit",
                             "#### Initialization took", "#### Startup throttling threshold reached.", ": Exiting\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;

    const std::string config = ReadWhole(product / "Config" / "Config.ini");
    for (const char* line : {"FixedEngineFPS: 30", "Language: Deutsch", "[Video]", "Fullscreen: false", "WidthWindowed: 640",
                             "HeightWindowed: 360", "VSync: false"})
        EXPECT_NE(config.find(line), std::string::npos) << line << "\n" << config;
    const std::string memory = ReadWhole(product / "Config" / "ConsoleMemory.txt");
    EXPECT_NE(memory.find("MemoryLine00: listconfig\r\n"), std::string::npos) << memory;
    EXPECT_NE(memory.find("MemoryLine01: set Video VSync \"false\"\r\n"), std::string::npos) << memory;
    EXPECT_EQ(memory.find("MemoryLine05"), std::string::npos) << memory;
    // Only values that differ from their defaults are written.
    for (const char* key : {"MinGameFPS", "Volume", "WidthFullscreen"})
        EXPECT_EQ(config.find(key), std::string::npos) << key << "\n" << config;
}

// Whether the window covers the whole screen of the display; waits for it to
// do so, at most limit.
bool WaitUntilCoversScreen(Window window, std::chrono::seconds limit)
{
    Display* display = OpenTestDisplay();
    if (!display)
        return false;
    XWindowAttributes screen = {};
    XGetWindowAttributes(display, DefaultRootWindow(display), &screen);
    bool covers = false;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!covers && std::chrono::steady_clock::now() < end)
    {
        XWindowAttributes own = {};
        covers = XGetWindowAttributes(display, window, &own) && own.width == screen.width &&
                 own.height == screen.height;
        if (!covers)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    XCloseDisplay(display);
    return covers;
}

// A new machine: no settings at all, so the game starts full screen on the
// display with every default, logs its start-up only as far as reading the
// settings (logging is off unless the player's file turns it on) and ends
// cleanly. The display is the test's own: a window over the whole screen
// would be over the other tests' windows too.
TEST(MarrowbyToskDefaults, AFirstRunStartsFullScreenLogsUntilTheSettingsAreReadAndEndsCleanly)
{
    const PrivateDisplay display;
    if (!display.IsOpen())
        GTEST_SKIP() << "needs Xvfb";
    TempFolder home;
    const std::filesystem::path product = std::filesystem::path(home.Path()) / "My Games" / "Quendle";
    const pid_t pid = Spawn(MARROWBY_TOSK_PATH, home.Path());
    ASSERT_GT(pid, 0);
    const std::filesystem::path log = product / "Logs" / "Log.txt";
    // Nothing is logged once it runs: the window shows that it does.
    const Window window = WaitForWindowOf(pid, "Quendle", kStartLimit);
    if (window == 0)
        Kill(pid);
    ASSERT_NE(window, 0u) << "no window titled Quendle:\n" << ReadWhole(log);
    EXPECT_TRUE(WaitUntilCoversScreen(window, kStepLimit));
    int status = 0;
    EndThenWait(pid, EndBy::CloseWindow, status);
    if (HasFatalFailure())
        return;

    const std::string text = ReadWhole(log);
    size_t at = 0;
    for (const char* line : {"NBaseGame::preinit", "NBaseGame::registerConfigVars", "#### Load version info.",
                             "Loading config vars from file...\r\n"})
    {
        const size_t found = text.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << " (in order)\n" << text;
        if (found != std::string::npos)
            at = found;
    }
    EXPECT_TRUE(text.ends_with("Loading config vars from file...\r\n")) << text;
    // Defaults are not written: the settings file holds nothing of them, only
    // what start-up changed, logging turned off.
    const std::string config = ReadWhole(product / "Config" / "Config.ini");
    for (const char* key : {"Fullscreen", "Width", "Height", "Volume"})
        EXPECT_EQ(config.find(key), std::string::npos) << key << "\n" << config;
    EXPECT_TRUE(config.starts_with("DoLogging: false\r\n")) << config;
    EXPECT_TRUE(std::filesystem::exists(product / "Config" / "ConsoleMemory.txt"));
}

// Where no window can open, or none would be seen, the program says why,
// naming the part that failed, and ends at once with exit code 1, writing
// nothing over the player's files.
struct NoWindowCase
{
    const char* mName;
    const char* mProgram;
    std::vector<std::string> mEnvironment;
    const char* mReason; // after "Error: The window system could not start: "
};

void PrintTo(const NoWindowCase& run, std::ostream* out)
{
    *out << run.mName;
}

class MarrowbyToskNoWindow : public ::testing::TestWithParam<NoWindowCase>
{
};

TEST_P(MarrowbyToskNoWindow, ItSaysWhyAndEnds)
{
    TempFolder home;
    const std::filesystem::path product = std::filesystem::path(home.Path()) / "My Games" / "Quendle";
    std::filesystem::create_directories(product / "Config");
    const std::string players = "; tuned by hand\r\n[Audio]\r\nVolume: 0.25\r\n";
    std::ofstream(product / "Config" / "Config.ini", std::ios::binary) << players;
    const std::string errors = home / "stderr.txt";
    const pid_t pid = Spawn(GetParam().mProgram, ChildEnvironment(home.Path(), GetParam().mEnvironment), errors);
    ASSERT_GT(pid, 0);
    int status = 0;
    if (!EndsWithin(pid, kStartLimit, status))
        FAIL() << "the program ran on without a window:\n" << ReadWhole(errors);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string said = ReadWhole(errors);
    EXPECT_NE(said.find(std::string("Error: The window system could not start: ") + GetParam().mReason),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("udio"), std::string::npos) << "the sound has nothing to do with it:\n" << said;
    EXPECT_EQ(said.find("XDG_RUNTIME_DIR"), std::string::npos) << "only the program's own words:\n" << said;
    EXPECT_EQ(ReadWhole(product / "Config" / "Config.ini"), players);
    EXPECT_FALSE(std::filesystem::exists(product / "Config" / "ConsoleMemory.txt"));
}

const std::vector<std::string> kNoDisplayServer = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=",
                                                   "XDG_RUNTIME_DIR="};
// An X11 display that does not answer (a busy one turns new clients away),
// on a desktop without a Wayland session.
const std::vector<std::string> kSilentX11Display = {"DISPLAY=:59999", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=",
                                                    "XDG_RUNTIME_DIR="};
constexpr const char* kNoDisplayReason =
    "video: no display server answered (X11 through DISPLAY, Wayland through WAYLAND_DISPLAY), and on SDL's";

INSTANTIATE_TEST_SUITE_P(
    Programs, MarrowbyToskNoWindow,
    ::testing::Values(NoWindowCase{"Marrowby_TOSK_BogusDriver", MARROWBY_TOSK_PATH, {"SDL_VIDEODRIVER=bogus"},
                                   "video: bogus not available (SDL_VIDEODRIVER asks for \"bogus\")"},
                      NoWindowCase{"Marrowby_TOSK_NoDisplayServer", MARROWBY_TOSK_PATH, kNoDisplayServer,
                                   kNoDisplayReason},
                      NoWindowCase{"Marrowby_BogusDriver", MARROWBY_PATH, {"SDL_VIDEODRIVER=bogus"},
                                   "video: bogus not available (SDL_VIDEODRIVER asks for \"bogus\")"},
                      NoWindowCase{"Marrowby_NoDisplayServer", MARROWBY_PATH, kNoDisplayServer, kNoDisplayReason},
                      NoWindowCase{"Marrowby_TOSK_SilentX11Display", MARROWBY_TOSK_PATH, kSilentX11Display,
                                   kNoDisplayReason},
                      NoWindowCase{"Marrowby_SilentX11Display", MARROWBY_PATH, kSilentX11Display, kNoDisplayReason}),
    [](const ::testing::TestParamInfo<NoWindowCase>& info) { return std::string(info.param.mName); });

// A driver asked for by name is used, display server or not, and the log
// says which one the program runs on. On this driver SDL unloads the system's
// GL driver with the window: in the sanitizer build the run still ends with
// exit code 0 and no leak report.
TEST(MarrowbyToskVideoDriver, ADriverAskedForByNameIsUsedAndNamedInTheLog)
{
    TempFolder home;
    const std::filesystem::path product = std::filesystem::path(home.Path()) / "My Games" / "Quendle";
    WriteTestConfig(product);
    const std::filesystem::path log = product / "Logs" / "Log.txt";
    const std::string errors = home / "stderr.txt";
    const pid_t pid = Spawn(MARROWBY_TOSK_PATH,
                            ChildEnvironment(home.Path(), {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=offscreen"}),
                            errors);
    ASSERT_GT(pid, 0);
    int status = 0;
    RunUntilFramesThenEnd(pid, log, EndBy::Sigterm, status);
    EXPECT_EQ(ReadWhole(errors).find("LeakSanitizer"), std::string::npos) << ReadWhole(errors);
    if (HasFatalFailure())
        return;
    EXPECT_NE(ReadWhole(log).find("Video driver: offscreen\r\n"), std::string::npos) << ReadWhole(log);
}

INSTANTIATE_TEST_SUITE_P(EndRequests, MarrowbyToskRun, ::testing::Values(EndBy::CloseWindow, EndBy::Sigterm),
                         [](const ::testing::TestParamInfo<EndBy>& info) {
                             return info.param == EndBy::CloseWindow ? "WindowClosed" : "Sigterm";
                         });
} // namespace
