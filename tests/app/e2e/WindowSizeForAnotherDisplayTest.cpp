// Both programs on a display of 1024 x 768, with a "Config.ini" whose window
// size was made for a larger display: the size is not used for the run (the
// default window for the display, 800 x 600, is: the game draws at it and
// the window has it), one line on stderr and in the log says so, and the
// player's size stays in "Config.ini" after the run. A size past the
// setting's range is held to its end, said to be kept (not used), and kept.
// A window the display shows with a side longer than the drawing device
// draws (16384, 8192 in Marrowby) is not used for the run either: past it
// the picture breaks.

#include "tests/app/e2e/E2ESupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <utility>

namespace
{
using namespace e2e;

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

// A windowed run: whether the script held after frame 7, the game window's
// size then, and whether and how the program ended after it.
struct HeldRun
{
    bool mHeld = false;
    std::pair<int, int> mWindow{0, 0};
    bool mEnded = false;
    int mStatus = 0;
};

class WindowSizeForAnotherDisplay : public ::testing::TestWithParam<NamedProgram>
{
protected:
    std::string Saved(const char* name) const { return (std::filesystem::path(mHome.Path()) / name).string(); }
    std::filesystem::path Config() const { return mProduct / "Config" / "Config.ini"; }
    std::filesystem::path Log() const { return mProduct / "Logs" / "Log.txt"; }

    // Runs the program in a window with the [Video] lines given and the
    // script's lines before its hold after frame 7, then lets it end.
    HeldRun RunWindowed(const std::string& videoLines, const std::string& script)
    {
        WriteConfig(mProduct, "FixedEngineFPS: 30\r\n[Video]\r\nFullscreen: false\r\nVSync: false\r\n"
                              "DelayPresentation: true\r\n" +
                                  videoLines);
        std::filesystem::remove(Log());
        const std::string trigger = Saved("go-on");
        std::filesystem::remove(trigger);
        std::ofstream(Saved("script.txt"), std::ios::binary) << script << "7 @hold " << trigger << "\n9 quit\n";
        HeldRun run;
        const pid_t pid = Spawn(GetParam().mPath,
                                ChildEnvironment(mHome.Path(), {"VELK_TEST_SCRIPT=" + Saved("script.txt")}),
                                Saved("stderr.txt"));
        if (pid <= 0)
            return run;
        run.mHeld = WaitForText(pid, Log(), "Picture test: holding after frame 7", kStartLimit);
        if (!run.mHeld)
        {
            // Ended (and reaped) before it held, or past the limit.
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return run;
        }
        run.mWindow = WindowSizeOf(pid);
        std::ofstream(trigger) << "go on";
        run.mEnded = EndsWithin(pid, kRunLimit, run.mStatus);
        return run;
    }

    TempFolder mHome;
    std::filesystem::path mProduct = std::filesystem::path(mHome.Path()) / "My Games" / "Quendle";
};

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
         "Setting Video.WidthWindowed \"99999999999999999999\" is outside 320 to 2147483647; 2147483647 is kept",
         2147483647},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.width);
        const HeldRun run = RunWindowed(std::string("WidthWindowed: ") + c.width + "\r\nHeightWindowed: 300\r\n",
                                        "5 videostats\n6 @backbuffer " + Saved("frame.bmp") + "\n");
        ASSERT_TRUE(run.mHeld) << ReadWhole(Log());
        ASSERT_TRUE(run.mEnded) << ReadWhole(Log());
        EXPECT_TRUE(WIFEXITED(run.mStatus) && WEXITSTATUS(run.mStatus) == 0) << ReadWhole(Log());

        // The size used: the game's, the frame's and the window's.
        const std::string log = ReadWhole(Log());
        const std::string said = ReadWhole(Saved("stderr.txt"));
        EXPECT_NE(log.find("Picture test: console output Current game dimensions are 800x600.\r\n"), std::string::npos)
            << log;
        Picture frame;
        ASSERT_TRUE(ReadPicture(Saved("frame.bmp"), frame)) << log;
        EXPECT_EQ(frame.mWidth, 800);
        EXPECT_EQ(frame.mHeight, 600);
        EXPECT_EQ(run.mWindow, (std::pair<int, int>{800, 600}));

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

// A window with a side longer than the drawing device draws (16384 a side,
// 8192 in Marrowby) shows no game picture, even on a display that shows it:
// it is not used for the run, the default window for the display is, one
// line says so, and the player's size is kept. A side of the longest the
// device draws is made, used and kept.
TEST_P(WindowSizeForAnotherDisplay, AWindowLongerThanTheDrawingDeviceDrawsIsNotUsedForTheRunButKept)
{
    const int largest = std::string(GetParam().mName) == "Marrowby" ? 8192 : 16384;
    const struct
    {
        const char* screen;
        std::pair<int, int> size;
        bool used;
    } cases[] = {
        {"16400x400x24", {largest + 1, 300}, false},
        {"400x16400x24", {360, largest + 1}, false},
        {"16400x400x24", {largest, 300}, true},
    };
    for (const auto& c : cases)
    {
        const std::string size = std::to_string(c.size.first) + "x" + std::to_string(c.size.second);
        SCOPED_TRACE(std::string(c.screen) + ", " + size);
        const PrivateDisplay display(c.screen);
        if (!display.IsOpen())
            GTEST_SKIP() << "needs Xvfb";
        const HeldRun run = RunWindowed("WidthWindowed: " + std::to_string(c.size.first) + "\r\nHeightWindowed: " +
                                            std::to_string(c.size.second) + "\r\n",
                                        "5 videostats\n");
        const std::string said = ReadWhole(Saved("stderr.txt"));
        ASSERT_TRUE(run.mHeld) << said;
        ASSERT_TRUE(run.mEnded) << said;
        EXPECT_TRUE(WIFEXITED(run.mStatus) && WEXITSTATUS(run.mStatus) == 0) << said;
        const std::pair<int, int> used = c.used ? c.size : std::pair<int, int>{320, 240};
        const std::string usedText = std::to_string(used.first) + "x" + std::to_string(used.second);
        const std::string log = ReadWhole(Log());
        EXPECT_NE(log.find("Picture test: console output Current game dimensions are " + usedText + ".\r\n"),
                  std::string::npos)
            << log;
        EXPECT_EQ(run.mWindow, used);
        const std::string line = "The window size " + size + " is larger than the drawing device draws (" +
                                 std::to_string(largest) + " a side): " + usedText +
                                 " is used for this run, and Config.ini keeps " + size + ".\n";
        EXPECT_EQ(CountOf(Saved("stderr.txt"), line), c.used ? 0u : 1u) << said;
        const std::string config = ReadWhole(Config());
        EXPECT_NE(config.find("WidthWindowed: " + std::to_string(c.size.first) + "\r\nHeightWindowed: " +
                              std::to_string(c.size.second) + "\r\n"),
                  std::string::npos)
            << config;
    }
}

// A fullscreen run on a display longer than the drawing device draws (16384
// a side, 8192 in Marrowby): the picture is drawn at the display's shape with
// that longest side, one line says so, and the fullscreen size stays the
// display's own, which "Config.ini" writes as nothing.
TEST_P(WindowSizeForAnotherDisplay, AFullscreenDisplayLongerThanTheDeviceDrawsStaysTheDisplays)
{
    const PrivateDisplay display("16400x400x24");
    if (!display.IsOpen())
        GTEST_SKIP() << "needs Xvfb";
    const std::string used = std::string(GetParam().mName) == "Marrowby" ? "8192x200" : "16384x400";
    const std::string largest = std::string(GetParam().mName) == "Marrowby" ? "8192" : "16384";
    WriteConfig(mProduct, "FixedEngineFPS: 30\r\n[Video]\r\nFullscreen: true\r\nVSync: false\r\n");
    std::ofstream(Saved("script.txt"), std::ios::binary) << "5 videostats\n7 quit\n";
    const pid_t pid = Spawn(GetParam().mPath,
                            ChildEnvironment(mHome.Path(), {"VELK_TEST_SCRIPT=" + Saved("script.txt")}),
                            Saved("stderr.txt"));
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_TRUE(EndsWithin(pid, kRunLimit, status)) << ReadWhole(Log());
    const std::string said = ReadWhole(Saved("stderr.txt"));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
    const std::string log = ReadWhole(Log());
    EXPECT_NE(log.find("Picture test: console output Current game dimensions are " + used + ".\r\n"),
              std::string::npos)
        << log;
    const std::string line = "The display's size 16400x400 is larger than the drawing device draws (" + largest +
                             " a side): " + used +
                             " is used for this run, fitted into the display, and Config.ini keeps -1x-1.\n";
    EXPECT_EQ(CountOf(Saved("stderr.txt"), line), 1u) << said;
    const std::string config = ReadWhole(Config());
    EXPECT_EQ(config.find("WidthFullscreen"), std::string::npos) << config;
    EXPECT_EQ(config.find("HeightFullscreen"), std::string::npos) << config;
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, WindowSizeForAnotherDisplay,
                         ::testing::Values(NamedProgram{"Marrowby_TOSK", MARROWBY_TOSK_PICTURE_TEST_PATH},
                                           NamedProgram{"Marrowby", MARROWBY_PICTURE_TEST_PATH}),
                         [](const auto& info) { return std::string(info.param.mName); });
} // namespace
