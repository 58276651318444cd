// Both programs on a display of 1024 x 768, with a "Config.ini" whose window
// size was made for a larger display: the size is not used for the run (the
// default window for the display, 800 x 600, is: the game draws at it and
// the window has it), one line on stderr and in the log says so, and the
// player's size stays in "Config.ini" after the run. A size past the
// setting's range is held to its end, said to be kept (not used), and kept.

#include "tests/app/e2e/E2ESupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace
{
using namespace e2e;

class WindowSizeForAnotherDisplay : public ::testing::TestWithParam<NamedProgram>
{
protected:
    std::string Saved(const char* name) const { return (std::filesystem::path(mHome.Path()) / name).string(); }
    std::filesystem::path Config() const { return mProduct / "Config" / "Config.ini"; }
    std::filesystem::path Log() const { return mProduct / "Logs" / "Log.txt"; }

    TempFolder mHome;
    std::filesystem::path mProduct = std::filesystem::path(mHome.Path()) / "My Games" / "Quendle";
};

// The game window of pid on the test's display: its width and height, or 0 x 0.
std::pair<int, int> WindowSizeOf(pid_t pid)
{
    Display* display = OpenTestDisplay();
    int x = 0;
    int y = 0;
    std::pair<int, int> size{0, 0};
    if (display && !WindowOnScreen(display, pid, x, y, size.first, size.second))
        size = {0, 0};
    if (display)
        XCloseDisplay(display);
    return size;
}

TEST_P(WindowSizeForAnotherDisplay, IsNotUsedForTheRunButStaysInTheSettings)
{
    const PrivateDisplay display("1024x768x24");
    if (!display.IsOpen())
        GTEST_SKIP() << "needs Xvfb";
    const struct
    {
        const char* width; // as the file gives it
        const char* said;  // what the settings store says of it; null: nothing
        int kept;          // the width in the settings, and in the file after the run
    } cases[] = {
        {"2000", nullptr, 2000},
        {"99999999999999999999",
         "Setting Video.WidthWindowed \"99999999999999999999\" is outside 320 to 16384; 16384 is kept", 16384},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.width);
        WriteConfig(mProduct, std::string("FixedEngineFPS: 30\r\n[Video]\r\nFullscreen: false\r\nVSync: false\r\n"
                                          "DelayPresentation: true\r\nWidthWindowed: ") +
                                  c.width + "\r\nHeightWindowed: 300\r\n");
        std::filesystem::remove(Log());
        const std::string trigger = Saved("go-on");
        std::filesystem::remove(trigger);
        const std::string script =
            "5 videostats\n6 @backbuffer " + Saved("frame.bmp") + "\n7 @hold " + trigger + "\n9 quit\n";
        std::ofstream(Saved("script.txt"), std::ios::binary) << script;
        const pid_t pid = Spawn(GetParam().mPath,
                                ChildEnvironment(mHome.Path(), {"VELK_TEST_SCRIPT=" + Saved("script.txt")}),
                                Saved("stderr.txt"));
        ASSERT_GT(pid, 0);
        const bool held = WaitForText(pid, Log(), "Picture test: holding after frame 7", kStartLimit);
        const std::pair<int, int> window = held ? WindowSizeOf(pid) : std::pair<int, int>{0, 0};
        std::ofstream(trigger) << "go on";
        int status = 0;
        ASSERT_TRUE(EndsWithin(pid, kRunLimit, status)) << ReadWhole(Log());
        ASSERT_TRUE(held) << ReadWhole(Log());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadWhole(Log());

        // The size used: the game's, the frame's and the window's.
        const std::string log = ReadWhole(Log());
        const std::string said = ReadWhole(Saved("stderr.txt"));
        EXPECT_NE(log.find("Picture test: console output Current game dimensions are 800x600.\r\n"), std::string::npos)
            << log;
        Picture frame;
        ASSERT_TRUE(ReadPicture(Saved("frame.bmp"), frame)) << log;
        EXPECT_EQ(frame.mWidth, 800);
        EXPECT_EQ(frame.mHeight, 600);
        EXPECT_EQ(window, (std::pair<int, int>{800, 600}));

        // Said once in each, with what is used; nothing says the size asked for is used.
        const std::string line = "The window size " + std::to_string(c.kept) +
                                 "x300 does not fit this display (1024x768): 800x600 is used for this run, and "
                                 "Config.ini keeps " +
                                 std::to_string(c.kept) + "x300.";
        EXPECT_EQ(CountOf(Log(), line + "\r\n"), 1u) << log;
        EXPECT_EQ(CountOf(Saved("stderr.txt"), line + "\n"), 1u) << said;
        if (c.said)
        {
            EXPECT_NE(log.find(c.said), std::string::npos) << log;
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        }
        EXPECT_EQ(said.find(std::to_string(c.kept) + " is used"), std::string::npos) << said;

        // The player's size stays in the file.
        const std::string config = ReadWhole(Config());
        EXPECT_NE(config.find("WidthWindowed: " + std::to_string(c.kept) + "\r\nHeightWindowed: 300\r\n"),
                  std::string::npos)
            << config;
    }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, WindowSizeForAnotherDisplay,
                         ::testing::Values(NamedProgram{"Marrowby_TOSK", MARROWBY_TOSK_PICTURE_TEST_PATH},
                                           NamedProgram{"Marrowby", MARROWBY_PICTURE_TEST_PATH}),
                         [](const auto& info) { return std::string(info.param.mName); });
} // namespace
