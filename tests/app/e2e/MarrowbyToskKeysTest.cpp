// Drives each real program with a real X keyboard (xdotool): the grave key
// opens the console, a typed line and Return run it, Alt+Enter switches the
// window mode and Alt+F4 (or the window's close button) ends the program; the
// settings, the console history and the bindings file are checked afterwards.

#include "tests/app/e2e/E2ESupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using namespace e2e;

enum class EndBy
{
    AltF4,
    CloseWindow,
};

struct KeysRun
{
    const char* mName;
    const char* mPath;
    const char* mBuildTag;     // what the bindings file names the program's input by
    const char* mBindingsFile; // each program's own, in the Config folder
    EndBy mEnd;
};

void PrintTo(const KeysRun& run, std::ostream* out)
{
    *out << run.mName << (run.mEnd == EndBy::AltF4 ? ", Alt+F4" : ", window closed");
}

class MarrowbyToskKeys : public ::testing::TestWithParam<KeysRun>
{
protected:
    // Holds the keys long enough for a slow frame's poll to see them down.
    static bool Press(const char* keys)
    {
        return RunXdotool({"keydown", keys, "sleep", "0.4", "keyup", keys});
    }

    // Types as a person does, each key down for a while (a program that reads
    // the key states sees no key that went down and up between two frames),
    // capitals with Shift.
    static bool TypeLikeAPerson(const std::string& text)
    {
        std::vector<std::string> args;
        for (char c : text)
        {
            const bool capital = c >= 'A' && c <= 'Z';
            const std::string key = c == ' ' ? "space" : std::string(1, capital ? char(c - 'A' + 'a') : c);
            if (capital)
                args.insert(args.end(), {"keydown", "shift"});
            args.insert(args.end(), {"keydown", key, "sleep", "0.15", "keyup", key});
            if (capital)
                args.insert(args.end(), {"keyup", "shift"});
            args.insert(args.end(), {"sleep", "0.05"});
        }
        return RunXdotool(args);
    }
};

TEST_P(MarrowbyToskKeys, KeysOpenTheConsoleRunALineAndEndTheProgram)
{
    // A small screen keeps fullscreen frames of the render path quick in
    // software OpenGL, so that a press spans frames.
    const PrivateDisplay display("1024x768x24");
    if (!display.IsOpen())
        GTEST_SKIP() << "needs Xvfb";
    TempFolder home;
    const std::filesystem::path product = std::filesystem::path(home.Path()) / "My Games" / "Quendle";
    const std::filesystem::path config = product / "Config";
    std::filesystem::create_directories(config);
    {
        std::ofstream file(config / "Config.ini", std::ios::binary);
        // Real time, as a player has it: a key held while typing repeats only
        // after its quarter second.
        file << "DoLogging: true\r\n[Video]\r\nFullscreen: false\r\nWidthWindowed: 640\r\nHeightWindowed: 360\r\n";
    }
    const pid_t pid = Spawn(GetParam().mPath, home.Path());
    ASSERT_GT(pid, 0);
    const std::filesystem::path log = product / "Logs" / "Log.txt";
    auto stop = [pid] { Kill(pid); };
    std::string failure;
    const Window window = WaitUntilRunning(pid, log, "Quendle", failure);
    ASSERT_NE(window, 0u) << failure;
    const std::string id = std::to_string(window);
    ASSERT_TRUE(RunXdotool({"windowfocus", id}));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // The first run wrote the default bindings.
    const std::string bindings = ReadWhole(config / GetParam().mBindingsFile);
    ASSERT_GE(bindings.size(), 12u);
    EXPECT_EQ(bindings.substr(0, 12), std::string("xbnd\x05\0\0\0", 8) + GetParam().mBuildTag);

    // A program that reads the key states each frame can miss a keystroke on
    // a slow machine: a garbled line runs as an unknown command, and the line
    // is typed again.
    ASSERT_TRUE(Press("grave"));
    bool ran = false;
    for (int attempt = 0; attempt < 3 && !ran; ++attempt)
    {
        ASSERT_TRUE(TypeLikeAPerson("set Video VSync false"));
        ASSERT_TRUE(Press("Return"));
        ran = WaitForText(pid, config / "ConsoleMemory.txt", ": set Video VSync false\r\n", std::chrono::seconds(15));
    }
    if (!ran)
    {
        stop();
        FAIL() << "the typed line did not run:\n" << ReadWhole(log);
    }
    EXPECT_NE(ReadWhole(config / "Config.ini").find("VSync: false"), std::string::npos);

    ASSERT_TRUE(Press("alt+Return"));
    if (!WaitForText(pid, log, "************************** Alt + Enter **************************",
                     std::chrono::seconds(30)))
    {
        stop();
        FAIL() << "Alt+Enter was not seen:\n" << ReadWhole(log);
    }

    int status = 0;
    if (GetParam().mEnd == EndBy::AltF4)
    {
        ASSERT_TRUE(RunXdotool({"windowfocus", id}));
        ASSERT_TRUE(Press("alt+F4"));
    }
    else
    {
        EXPECT_TRUE(CloseWindowOf(pid, "Quendle"));
    }
    if (WaitForExit(pid, std::chrono::seconds(60), status) != 0)
    {
        stop();
        FAIL() << "the program did not end:\n" << ReadWhole(log);
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const std::string settings = ReadWhole(config / "Config.ini");
    EXPECT_NE(settings.find("VSync: false"), std::string::npos) << settings;
    // Alt+Enter went to fullscreen, the default, which is not written.
    EXPECT_EQ(settings.find("Fullscreen"), std::string::npos) << settings;
    EXPECT_NE(ReadWhole(config / "ConsoleMemory.txt").find(": set Video VSync false\r\n"), std::string::npos);
    EXPECT_EQ(ReadWhole(config / GetParam().mBindingsFile), bindings);
    EXPECT_NE(ReadWhole(log).find(": Exiting\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(EndRequests, MarrowbyToskKeys,
                         ::testing::Values(KeysRun{"Marrowby_TOSK", MARROWBY_TOSK_PATH, "tosk", "ControlBindings.bnd",
                                                   EndBy::AltF4},
                                           KeysRun{"Marrowby_TOSK", MARROWBY_TOSK_PATH, "tosk", "ControlBindings.bnd",
                                                   EndBy::CloseWindow},
                                           KeysRun{"Marrowby", MARROWBY_PATH, "velk", "ControlBindings_VELK.bnd",
                                                   EndBy::AltF4},
                                           KeysRun{"Marrowby", MARROWBY_PATH, "velk", "ControlBindings_VELK.bnd",
                                                   EndBy::CloseWindow}),
                         [](const ::testing::TestParamInfo<KeysRun>& info) {
                             return std::string(info.param.mName) +
                                    (info.param.mEnd == EndBy::AltF4 ? "_AltF4" : "_WindowClosed");
                         });
} // namespace
