// Each program's start and video settings on a display of the test's own: the splash picture is on the screen from the start until
// the game window's first frame is (the screen is read while the test build
// holds after presenting that frame); a window size the display cannot show
// is refused aloud, naming the size kept; "videostats" gives the game
// window's client size where the window system keeps one; the video menu
// asks to apply only when it shows something else than on opening; and
// Alt+Enter and the video menu's Full Screen cover a display without a window
// manager as a start in fullscreen does. The displays have no window manager.

#include "tests/app/e2e/MenuRun.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace e2e;

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 720;

struct StartProgram
{
    const char* mName;
    const char* mPicturePath; // the test build that runs a script of console lines
    const char* mMenuPath;    // the test build that logs its menus
    const char* mClientSize;  // what "videostats" says of the window's client area, from a window of 640 x 360
};

void PrintTo(const StartProgram& program, std::ostream* out)
{
    *out << program.mName;
}

class StartAndVideo : public ::testing::TestWithParam<StartProgram>
{
protected:
    // Runs the picture test build from a folder of its own (with the
    // built "splash.bmp") over script; fullscreen on the whole display, or
    // the window the lines of the [Video] section give.
    pid_t Start(const std::string& script, const std::string& video = "Fullscreen: true\r\n")
    {
        mProduct = std::filesystem::path(mHome.Path()) / "My Games" / "Quendle";
        mProgram = MakeRunFolder(mHome.Path(), GetParam().mPicturePath, IsProgramData);
        WriteConfig(mProduct, "FixedEngineFPS: 30\r\n[Video]\r\n" + video + "VSync: false\r\n");
        const std::string scriptPath = (std::filesystem::path(mHome.Path()) / "script.txt").string();
        std::ofstream(scriptPath, std::ios::binary) << script;
        return Spawn(mProgram.string(), ChildEnvironment(mHome.Path(), {"VELK_TEST_SCRIPT=" + scriptPath}));
    }

    std::filesystem::path Log() const { return mProduct / "Logs" / "Log.txt"; }

    TempFolder mHome;
    std::filesystem::path mProduct;
    std::filesystem::path mProgram;
};

// How many points of a grid over the picture the screen shows in the
// picture's colours, the picture centred on the screen; of how many.
int CountMatchingPoints(Display* display, const Picture& picture, int& points)
{
    const int left = (kScreenWidth - picture.mWidth) / 2;
    const int top = (kScreenHeight - picture.mHeight) / 2;
    XImage* screen =
        XGetImage(display, DefaultRootWindow(display), left, top, unsigned(picture.mWidth), unsigned(picture.mHeight),
                  AllPlanes, ZPixmap);
    points = 0;
    if (!screen)
        return 0;
    int matching = 0;
    for (int y = 4; y < picture.mHeight; y += picture.mHeight / 12)
    {
        for (int x = 4; x < picture.mWidth; x += picture.mWidth / 16)
        {
            const unsigned long pixel = XGetPixel(screen, x, y);
            const std::array<int, 3> shown = {int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF)};
            const std::array<int, 3> drawn = picture.At(x, y);
            bool same = true;
            for (int channel = 0; channel < 3; ++channel)
                same = same && std::abs(shown[channel] - drawn[channel]) <= 8;
            matching += same ? 1 : 0;
            ++points;
        }
    }
    XDestroyImage(screen);
    return matching;
}

TEST_P(StartAndVideo, TheSplashIsOnTheScreenUntilTheFirstFrameIs)
{
    const PrivateDisplay display("1280x720x24");
    if (!display.IsOpen())
        GTEST_SKIP() << "needs Xvfb";
    const std::filesystem::path home(mHome.Path());
    const pid_t pid = Start("0 @hold " + (home / "first").string() + "\n20 @hold " + (home / "later").string() +
                            "\n30 quit\n");
    ASSERT_GT(pid, 0);
    Picture splash;
    ASSERT_TRUE(ReadPicture(mProgram.parent_path() / "splash.bmp", splash));
    // The screen as the first frame left it, then as frame 20 did.
    int matching[2] = {};
    int points[2] = {};
    bool held[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        held[i] = WaitForText(pid, Log(), std::string("Picture test: holding after frame ") + (i == 0 ? "0\r\n" : "20\r\n"),
                              kStepLimit);
        if (held[i])
        {
            Display* screen = OpenTestDisplay();
            ASSERT_NE(screen, nullptr);
            matching[i] = CountMatchingPoints(screen, splash, points[i]);
            XCloseDisplay(screen);
        }
        std::ofstream(home / (i == 0 ? "first" : "later")) << "go";
    }
    int status = 0;
    const bool ended = EndsWithin(pid, kRunLimit, status);
    ASSERT_TRUE(held[0] && held[1]) << ReadWhole(Log());
    EXPECT_GT(points[0], 100);
    EXPECT_GE(matching[0], points[0] * 95 / 100) << "the splash picture over the first frame";
    EXPECT_LT(matching[1], points[1] / 2) << "the splash gone once the game's frames show";
    EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadWhole(Log());
}

TEST_P(StartAndVideo, ASizeTheDisplayCannotShowIsRefusedAloudAndVideostatsGivesTheClientSize)
{
    const PrivateDisplay display("1280x720x24");
    if (!display.IsOpen())
        GTEST_SKIP() << "needs Xvfb";
    const pid_t pid = Start("5 setres 1024 768\n8 videostats\n10 quit\n",
                            "Fullscreen: false\r\nWidthWindowed: 640\r\nHeightWindowed: 360\r\n");
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_TRUE(EndsWithin(pid, kRunLimit, status)) << ReadWhole(Log());
    const std::string log = ReadWhole(Log());
    const std::string refused = "Resolution 1024x768 does not fit the display (1280x720); keeping 640x360.\r\n";
    EXPECT_NE(log.find("Picture test: console output " + refused), std::string::npos) << log;
    EXPECT_EQ(CountOf(Log(), refused), 2u) << "said in the console and the log:\n" << log;
    EXPECT_NE(log.find("Picture test: console output Current game dimensions are 640x360.\r\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find(std::string("Picture test: console output Current window client dimensions are ") +
                       GetParam().mClientSize + ".\r\n"),
              std::string::npos)
        << log;
}

// Sideways on Back, then Escape: nothing to apply, nothing asked.
TEST_P(StartAndVideo, TheVideoMenuAsksOnlyWhenSomethingChanged)
{
    const PrivateDisplay display("1280x720x24");
    if (!display.IsOpen())
        GTEST_SKIP() << "needs Xvfb";
    mProduct = std::filesystem::path(mHome.Path()) / "My Games" / "Quendle";
    WriteMenuConfig(mProduct);
    MenuRun run(GetParam().mMenuPath, mHome.Path());
    {
        const std::string failure = run.ReachTitle();
        ASSERT_TRUE(failure.empty()) << failure;
    }
    const std::filesystem::path& log = run.GetLog();
    ASSERT_TRUE(run.OpensVideoSettings()) << ReadWhole(log);
    ASSERT_TRUE(run.Acts("Right", "Menu test: pressed Right\r\n")) << ReadWhole(log);
    ASSERT_TRUE(run.Acts("Left", "Menu test: pressed Left\r\n")) << ReadWhole(log);
    ASSERT_TRUE(run.Acts("Escape", TopLine("OptionsMenu"))) << ReadWhole(log);
    EXPECT_EQ(CountTops(log, "ConfirmationMenu"), 0u) << ReadWhole(log);
    ASSERT_NO_FATAL_FAILURE(run.Close());
}

// Where pid's game window stands on the screen, and its picture: the top
// menu's texts centred across it.
void ExpectWindow(pid_t pid, int x, int y, int width, int height)
{
    Display* screen = OpenTestDisplay();
    ASSERT_NE(screen, nullptr);
    int shownX = 0;
    int shownY = 0;
    int shownWidth = 0;
    int shownHeight = 0;
    const bool found = WindowOnScreen(screen, pid, shownX, shownY, shownWidth, shownHeight);
    const std::array<int, 4> text =
        found ? TextBox(screen, shownX, shownY, shownWidth, shownHeight) : std::array<int, 4>{};
    XCloseDisplay(screen);
    ASSERT_TRUE(found);
    EXPECT_EQ(shownX, x);
    EXPECT_EQ(shownY, y);
    EXPECT_EQ(shownWidth, width);
    EXPECT_EQ(shownHeight, height);
    ASSERT_GE(text[0], 0) << "the title menu's texts show";
    EXPECT_NEAR((text[0] + text[2]) * 0.5, width * 0.5, width * 0.02)
        << "texts from " << text[0] << " to " << text[2] << " of " << width;
    EXPECT_GT(text[1], 0);
    EXPECT_LT(text[3], height - 1);
}

// Alt+Enter on a display without a window manager, from a window of 1000 x
// 600 on a screen of 1920 x 1080: nobody answers SDL's fullscreen request
// there, so each program places a borderless window over the display, as a
// start in fullscreen does; Alt+Enter again gives the window of "Config.ini"
// back, centred. Three quick presses from the window end in fullscreen too,
// and so does the video menu's Full Screen. Every mode shows the title menu
// in the middle of the window, nothing says fullscreen was refused, and the
// file keeps the player's window.
TEST_P(StartAndVideo, AltEnterAndTheVideoMenuCoverADisplayWithoutAWindowManager)
{
    const PrivateDisplay display("1920x1080x24");
    if (!display.IsOpen())
        GTEST_SKIP() << "needs Xvfb";
    mProduct = std::filesystem::path(mHome.Path()) / "My Games" / "Quendle";
    WriteConfig(mProduct, "FixedEngineFPS: 30\r\n[Video]\r\nFullscreen: false\r\nWidthWindowed: 1000\r\n"
                          "HeightWindowed: 600\r\nVSync: false\r\n");
    MenuRun run(GetParam().mMenuPath, mHome.Path());
    {
        const std::string failure = run.ReachTitle();
        ASSERT_TRUE(failure.empty()) << failure;
    }
    const std::filesystem::path& log = run.GetLog();
    // The frame that saw the keys applied the mode. The window may take the
    // focus anew; a key seen is a frame drawn since.
    const auto covers = [&] { ExpectWindow(run.GetPid(), 0, 0, 1920, 1080); };
    const auto windowed = [&] { ExpectWindow(run.GetPid(), (1920 - 1000) / 2, (1080 - 600) / 2, 1000, 600); };
    const struct
    {
        const char* what;
        int presses;
        std::function<void()> expect;
    } steps[] = {
        {"Alt+Enter", 1, covers},
        {"Alt+Enter again", 1, windowed},
        {"three quick presses", 3, covers},
        {"Alt+Enter back", 1, windowed},
    };
    size_t pressed = 0;
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        std::vector<std::string> keys = {"key", "--delay", "60"};
        keys.insert(keys.end(), size_t(step.presses), "alt+Return");
        ASSERT_TRUE(RunXdotool(keys));
        pressed += size_t(step.presses);
        // Each tap of Alt is a press of its own, however many went by in a
        // frame: later keys come once the last is seen, or one would go
        // with Return.
        ASSERT_TRUE(WaitForCount(run.GetPid(), log, kAltEnterLine, pressed, kStepLimit)) << ReadWhole(log);
        ASSERT_TRUE(WaitForCount(run.GetPid(), log, "Menu test: pressed Left Alt\r\n", pressed, kStepLimit))
            << ReadWhole(log);
        ASSERT_TRUE(run.Refocus()) << ReadWhole(log);
        ASSERT_NO_FATAL_FAILURE(step.expect());
    }

    // Back is selected; up three times reaches the display mode. Escape
    // asks, with Cancel selected: left twice is Yes.
    ASSERT_TRUE(run.OpensVideoSettings()) << ReadWhole(log);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(run.Selects("Up", "VideoMenu")) << ReadWhole(log);
    ASSERT_TRUE(run.Acts("Return", "Menu test: item < Display: Full Screen >\r\n")) << ReadWhole(log);
    ASSERT_TRUE(run.Opens("Escape", "ConfirmationMenu")) << ReadWhole(log);
    ASSERT_TRUE(run.Selects("Left", "ConfirmationMenu")) << ReadWhole(log);
    ASSERT_TRUE(run.Selects("Left", "ConfirmationMenu")) << ReadWhole(log);
    ASSERT_TRUE(run.Opens("Return", "OptionsMenu")) << ReadWhole(log);
    ASSERT_TRUE(run.Refocus()) << ReadWhole(log);
    {
        SCOPED_TRACE("the video menu's Full Screen");
        ASSERT_NO_FATAL_FAILURE(covers());
    }
    EXPECT_EQ(ReadWhole(log).find("Fullscreen was not given"), std::string::npos) << ReadWhole(log);
    ASSERT_NO_FATAL_FAILURE(run.Close());
    // Fullscreen, the default, is left out of the file; the player's window stays in it.
    const std::string settings = ReadWhole(mProduct / "Config" / "Config.ini");
    EXPECT_EQ(settings.find("Fullscreen"), std::string::npos) << settings;
    EXPECT_NE(settings.find("WidthWindowed: 1000\r\nHeightWindowed: 600\r\n"), std::string::npos) << settings;
}

INSTANTIATE_TEST_SUITE_P(Programs, StartAndVideo,
                         ::testing::Values(StartProgram{"Marrowby_TOSK", MARROWBY_TOSK_PICTURE_TEST_PATH,
                                                        MARROWBY_TOSK_MENU_TEST_PATH, "0x0"},
                                           StartProgram{"Marrowby", MARROWBY_PICTURE_TEST_PATH,
                                                        MARROWBY_MENU_TEST_PATH, "640x360"}),
                         [](const ::testing::TestParamInfo<StartProgram>& info) { return info.param.mName; });
} // namespace
