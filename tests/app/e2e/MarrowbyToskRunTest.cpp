// Starts the real program under the test's display with a temporary user
// folder (with a seeded "Config.ini", or none, as on a new machine), waits
// until its log shows frames running, asks it to end (its window closed as a
// window manager would, or SIGTERM) and checks how it ended and what it saved;
// and starts it where no window can open, which it must say and end.

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fcntl.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
std::string ReadWhole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The child's environment: ours with the user folder and the unattended
// switches set, and the extra settings given.
std::vector<std::string> ChildEnvironment(const std::string& home, const std::vector<std::string>& extra = {})
{
    std::vector<std::string> out;
    for (char** entry = environ; *entry; ++entry)
    {
        const std::string text = *entry;
        bool replaced = false;
        for (const std::string& own : {std::string("XDG_DATA_HOME="), std::string("VELK_UNATTENDED="),
                                       std::string("SDL_AUDIODRIVER="), std::string("DBUS_SESSION_BUS_ADDRESS=")})
            replaced = replaced || text.rfind(own, 0) == 0;
        for (const std::string& setting : extra)
            replaced = replaced || text.rfind(setting.substr(0, setting.find('=') + 1), 0) == 0;
        if (!replaced)
            out.push_back(text);
    }
    out.push_back("XDG_DATA_HOME=" + home);
    out.push_back("VELK_UNATTENDED=1");
    out.push_back("SDL_AUDIODRIVER=dummy");
    // No session bus: SDL's start must not launch one for the test.
    out.push_back("DBUS_SESSION_BUS_ADDRESS=disabled:");
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
}

// Starts the program with that environment, its standard error going to
// errorFile when one is named; 0 when it could not be started.
pid_t StartProgram(std::vector<std::string> environment, const std::string& errorFile = std::string())
{
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = MARROWBY_TOSK_PATH;
    char* argv[] = {program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!errorFile.empty())
        posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int result = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : 0;
}

// Waits for the child to end, at most limit; -1 when it is still running.
int WaitForExit(pid_t pid, std::chrono::seconds limit, int& status)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end)
    {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
}

// The process that made a window, as it announced itself; -1 when unknown.
long WindowPid(Display* display, Window window)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None)
        return -1;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 32 && count == 1)
        pid = *reinterpret_cast<long*>(data);
    if (data)
        XFree(data);
    return pid;
}

// The window titled title that process pid made. Other programs may share the
// display (tests run side by side), so the title alone is not enough.
Window FindWindowOf(Display* display, Window window, const char* title, pid_t pid)
{
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name)
    {
        const bool match = strcmp(name, title) == 0 && WindowPid(display, window) == pid;
        XFree(name);
        if (match)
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
            found = FindWindowOf(display, children[i], title, pid);
        if (children)
            XFree(children);
    }
    return found;
}

// Sends pid's window titled title the close request a window manager sends
// when its close button is pressed; false when there is no such window.
bool CloseWindowOf(pid_t pid, const char* title)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const Window window = FindWindowOf(display, DefaultRootWindow(display), title, pid);
    if (window != 0)
    {
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
    }
    XCloseDisplay(display);
    return window != 0;
}

enum class EndBy
{
    CloseWindow,
    Sigterm,
};

void PrintTo(EndBy how, std::ostream* out)
{
    *out << (how == EndBy::CloseWindow ? "window closed" : "SIGTERM");
}

// Waits for frames in the log at log, ends the program as asked and waits
// for it; fails (killing it) when any step does not happen.
void RunUntilFramesThenEnd(pid_t pid, const std::filesystem::path& log, EndBy how, int& status)
{
    bool running = false;
    bool exitedEarly = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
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

    bool ended = false;
    if (how == EndBy::CloseWindow)
    {
        // The window's title and owner reach the display server a little after
        // the log shows frames, so the request is sent again until it is taken.
        bool windowFound = false;
        const auto closeEnd = std::chrono::steady_clock::now() + std::chrono::seconds(60);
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
    if (!ended && WaitForExit(pid, std::chrono::seconds(60), status) != 0)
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
    std::filesystem::create_directories(product / "Config");
    {
        std::ofstream config(product / "Config" / "Config.ini", std::ios::binary);
        config << "DoLogging: true\r\nFixedEngineFPS: 30\r\n[Video]\r\nFullscreen: false\r\nWidthWindowed: 640\r\n"
                  "HeightWindowed: 360\r\nVSync: false\r\n";
    }
    {
        // Read into slots 5 and 7; the save at shutdown numbers them from 00.
        std::ofstream memory(product / "Config" / "ConsoleMemory.txt", std::ios::binary);
        memory << "MemoryLine05: listconfig\r\nMemoryLine07: set Video VSync \"false\"\r\n";
    }

    const pid_t pid = StartProgram(ChildEnvironment(home.Path()));
    ASSERT_NE(pid, 0);
    const std::filesystem::path log = product / "Logs" / "Log.txt";
    int status = 0;
    RunUntilFramesThenEnd(pid, log, GetParam(), status);
    if (HasFatalFailure())
        return;

    const std::string text = ReadWhole(log);
    for (const char* line : {"NBaseGame::preinit", "#### Show splash screen!!! (This needs to happen as soon as possible!)",
                             "#### Load version info.", "Quendle (0.00.0001) TOSK Game Engine (1.13.0001)",
                             "NBaseGame::init", "NBaseGame::initSubSystems", "NBaseGame::postinit",
                             "#### Initialization took", "#### Startup throttling threshold reached.", ": Exiting\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;

    const std::string config = ReadWhole(product / "Config" / "Config.ini");
    for (const char* line : {"FixedEngineFPS: 30", "[Video]", "Fullscreen: false", "WidthWindowed: 640",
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

// A new machine: no settings at all, so the game starts full screen on the
// display with every default, logs its whole start-up and ends cleanly.
TEST(MarrowbyToskDefaults, AFirstRunStartsFullScreenLogsItsWholeStartUpAndEndsCleanly)
{
    if (!getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    TempFolder home;
    const std::filesystem::path product = std::filesystem::path(home.Path()) / "My Games" / "Quendle";
    const pid_t pid = StartProgram(ChildEnvironment(home.Path()));
    ASSERT_NE(pid, 0);
    const std::filesystem::path log = product / "Logs" / "Log.txt";
    int status = 0;
    RunUntilFramesThenEnd(pid, log, EndBy::CloseWindow, status);
    if (HasFatalFailure())
        return;

    const std::string text = ReadWhole(log);
    size_t at = 0;
    // Every phase, in order, also after the settings were read.
    for (const char* line :
         {"NBaseGame::preinit", "NBaseGame::registerConfigVars", "#### Load version info.",
          "Loading config vars from file...", "Initializing localization... (CRITICAL)",
          "Registering console command callbacks...", "Running command line arguments (first pass)...",
          "Get and parse screen modes...", "Initializing localization... (NON-CRITICAL)", "NBaseGame::init",
          "Set current screen res...", "Setting up windows...", "NBaseGame::setupWindow",
          "SDLDEBUG: Setting window size AND we're fullscreen windowed.", "NBaseGame::initSubSystems",
          " -- Init renderer", "Presenting a blank scene", " -- Init audio", "Initialize console...",
          "Load console memory...", "NBaseGame::CreateRenderPasses", "NBaseGame::LoadControlBindings",
          "NBaseGame::postinit", "SetAllVideoOptions() called", "SDLDEBUG: Nope, fullscreen windowed!",
          "#### Initialization took", "Running command line arguments (second pass)...",
          "#### Startup throttling threshold reached.", ": Exiting\r\n"})
    {
        const size_t found = text.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << " (in order)\n" << text;
        if (found != std::string::npos)
            at = found;
    }
    // Defaults are not written: the settings file holds nothing of them.
    const std::string config = ReadWhole(product / "Config" / "Config.ini");
    for (const char* key : {"DoLogging", "Fullscreen", "Width", "Height", "Volume"})
        EXPECT_EQ(config.find(key), std::string::npos) << key << "\n" << config;
    EXPECT_TRUE(std::filesystem::exists(product / "Config" / "ConsoleMemory.txt"));
}

// Where no window can open, the program says why and ends at once with a
// failure, writing nothing over the player's files.
TEST(MarrowbyToskNoWindow, WithoutAWindowSystemItSaysWhyAndEnds)
{
    TempFolder home;
    const std::filesystem::path product = std::filesystem::path(home.Path()) / "My Games" / "Quendle";
    std::filesystem::create_directories(product / "Config");
    const std::string players = "; tuned by hand\r\n[Audio]\r\nVolume: 0.25\r\n";
    std::ofstream(product / "Config" / "Config.ini", std::ios::binary) << players;
    const std::string errors = home / "stderr.txt";
    const pid_t pid = StartProgram(ChildEnvironment(home.Path(), {"SDL_VIDEODRIVER=bogus"}), errors);
    ASSERT_NE(pid, 0);
    int status = 0;
    if (WaitForExit(pid, std::chrono::seconds(30), status) != 0)
    {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the program ran on without a window:\n" << ReadWhole(errors);
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    const std::string said = ReadWhole(errors);
    EXPECT_NE(said.find("Error: The window system could not start: "), std::string::npos) << said;
    EXPECT_NE(said.find("bogus"), std::string::npos) << said; // SDL's own words name the driver
    EXPECT_EQ(ReadWhole(product / "Config" / "Config.ini"), players);
    EXPECT_FALSE(std::filesystem::exists(product / "Config" / "ConsoleMemory.txt"));
}

INSTANTIATE_TEST_SUITE_P(EndRequests, MarrowbyToskRun, ::testing::Values(EndBy::CloseWindow, EndBy::Sigterm),
                         [](const ::testing::TestParamInfo<EndBy>& info) {
                             return info.param == EndBy::CloseWindow ? "WindowClosed" : "Sigterm";
                         });
} // namespace
