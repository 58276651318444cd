// Drives each program (the menu test build, which logs what a key did) with a
// real X keyboard (xdotool), typing at a fast typist's pace: the grave key
// opens the console, a typed line and Return run it, Alt+Enter switches the
// window mode and Alt+F4 (or the window's close button) ends the program; the
// settings, the console history and the bindings file are checked afterwards.

#include "tests/app/e2e/MenuRun.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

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
};

TEST_P(MarrowbyToskKeys, KeysOpenTheConsoleRunALineAndEndTheProgram)
{
    // A small screen keeps fullscreen frames of the render path quick in
    // software OpenGL.
    const PrivateDisplay display("1024x768x24");
    if (!display.IsOpen())
        GTEST_SKIP() << "needs Xvfb";
    TempFolder home;
    const std::filesystem::path product = std::filesystem::path(home.Path()) / "My Games" / "Quendle";
    const std::filesystem::path config = product / "Config";
    WriteMenuConfig(product);
    MenuRun run(GetParam().mPath, home.Path());
    {
        const std::string failure = run.ReachTitle();
        ASSERT_TRUE(failure.empty()) << failure;
    }
    const pid_t pid = run.GetPid();
    const std::filesystem::path& log = run.GetLog();

    // The first run wrote the default bindings.
    const std::string bindings = ReadWhole(config / GetParam().mBindingsFile);
    ASSERT_GE(bindings.size(), 12u);
    EXPECT_EQ(bindings.substr(0, 12), std::string("xbnd\x05\0\0\0", 8) + GetParam().mBuildTag);

    ASSERT_TRUE(run.Acts("grave", "Menu test: console opened")) << ReadWhole(log);
    ASSERT_TRUE(TypeText("set Video VSync false"));
    ASSERT_TRUE(Tap("Return"));
    ASSERT_TRUE(WaitForText(pid, config / "ConsoleMemory.txt", ": set Video VSync false\r\n", kStepLimit))
        << "the typed line did not run:\n"
        << ReadWhole(log) << ReadWhole(config / "ConsoleMemory.txt");
    EXPECT_NE(ReadWhole(config / "Config.ini").find("VSync: false"), std::string::npos);

    // Without a window manager the focus may stay behind when the new video
    // options rework the window.
    ASSERT_TRUE(Focus(WaitForWindowOf(pid, "Quendle", kStepLimit)));
    ASSERT_TRUE(run.Acts("alt+Return", kAltEnterLine))
        << "Alt+Enter was not seen:\n" << ReadWhole(log);

    int status = 0;
    if (GetParam().mEnd == EndBy::AltF4)
    {
        ASSERT_TRUE(Focus(WaitForWindowOf(pid, "Quendle", kStepLimit)));
        status = run.EndsWith("alt+F4");
        ASSERT_NE(status, -1) << "Alt+F4 did not end the program:\n" << ReadWhole(log);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    else
    {
        ASSERT_NO_FATAL_FAILURE(run.Close());
    }

    const std::string settings = ReadWhole(config / "Config.ini");
    EXPECT_NE(settings.find("VSync: false"), std::string::npos) << settings;
    // Alt+Enter chose fullscreen, the default, which is not written. The
    // display has no window manager: each program's window covers the display
    // itself.
    EXPECT_EQ(settings.find("Fullscreen"), std::string::npos) << settings;
    EXPECT_EQ(ReadWhole(log).find("Fullscreen was not given"), std::string::npos) << ReadWhole(log);
    EXPECT_NE(ReadWhole(config / "ConsoleMemory.txt").find(": set Video VSync false\r\n"), std::string::npos);
    EXPECT_EQ(ReadWhole(config / GetParam().mBindingsFile), bindings);
    EXPECT_NE(ReadWhole(log).find(": Exiting\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(EndRequests, MarrowbyToskKeys,
                         ::testing::Values(KeysRun{"Marrowby_TOSK", MARROWBY_TOSK_MENU_TEST_PATH, "tosk",
                                                   "ControlBindings.bnd", EndBy::AltF4},
                                           KeysRun{"Marrowby_TOSK", MARROWBY_TOSK_MENU_TEST_PATH, "tosk",
                                                   "ControlBindings.bnd", EndBy::CloseWindow},
                                           KeysRun{"Marrowby", MARROWBY_MENU_TEST_PATH, "velk",
                                                   "ControlBindings_VELK.bnd", EndBy::AltF4},
                                           KeysRun{"Marrowby", MARROWBY_MENU_TEST_PATH, "velk",
                                                   "ControlBindings_VELK.bnd", EndBy::CloseWindow}),
                         [](const ::testing::TestParamInfo<KeysRun>& info) {
                             return std::string(info.param.mName) +
                                    (info.param.mEnd == EndBy::AltF4 ? "_AltF4" : "_WindowClosed");
                         });
} // namespace
