// Fullscreen and back in each program, on a display of the test's own: with
// Debian's openbox as its window manager, with none, and with one that
// refuses fullscreen. The screen is read while the test build holds after
// presenting the first frame drawn in each mode: that frame shows the whole
// picture in the whole window; under openbox the window is the window
// manager's fullscreen window, over the whole screen, and without a window
// manager a borderless window placed over it. A refused fullscreen leaves a
// window, says so, and leaves the player's choice in "Config.ini".

#include "tests/app/e2e/E2ESupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowManagers.h"

#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{
using namespace e2e;

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;

enum class Manager
{
    kNone,
    kOpenbox,
    kRefusing,
};

struct FullscreenCase
{
    const char* mName;
    const char* mPicturePath; // the test build that runs a script of console lines
    Manager mManager;
    bool mCovers; // the window comes to cover the screen
};

void PrintTo(const FullscreenCase& run, std::ostream* out)
{
    *out << run.mName;
}

// What the screen shows of pid's game window.
struct Shown
{
    bool mFound = false;
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
    bool mFullscreenState = false; // _NET_WM_STATE names _NET_WM_STATE_FULLSCREEN
    std::array<int, 4> mText{};   // the menu texts' box in the window
    int mBlackRows = 0;            // rows at the window's bottom that are wholly black
    int mBottomBrightness = 255;   // the brightest channel near the bottom-left corner
};

int BlackRowsAtTheBottom(Display* display, int x, int y, int width, int height)
{
    XImage* screen = XGetImage(display, DefaultRootWindow(display), x, y, unsigned(width), unsigned(height), AllPlanes,
                               ZPixmap);
    if (!screen)
        return height;
    int rows = 0;
    for (int row = height - 1; row >= 0; --row, ++rows)
    {
        bool black = true;
        for (int column = 0; column < width && black; ++column)
            black = (XGetPixel(screen, column, row) & 0xF0F0F0) == 0;
        if (!black)
            break;
    }
    XDestroyImage(screen);
    return rows;
}

Shown Look(pid_t pid)
{
    Shown shown;
    Display* display = OpenTestDisplay();
    if (!display)
        return shown;
    shown.mFound = WindowOnScreen(display, pid, shown.mX, shown.mY, shown.mWidth, shown.mHeight);
    if (shown.mFound)
    {
        shown.mFullscreenState =
            HasFullscreenState(display, FindWindowOf(display, DefaultRootWindow(display), "Quendle", pid));
        // Only what lies on the screen can be read.
        const int left = std::max(shown.mX, 0);
        const int top = std::max(shown.mY, 0);
        const int right = std::min(shown.mX + shown.mWidth, kScreenWidth);
        const int bottom = std::min(shown.mY + shown.mHeight, kScreenHeight);
        if (right > left && bottom > top)
        {
            shown.mText = TextBox(display, left, top, right - left, bottom - top);
            shown.mBlackRows = BlackRowsAtTheBottom(display, left, top, right - left, bottom - top);
            if (XImage* corner = XGetImage(display, DefaultRootWindow(display), left + (right - left) / 8, bottom - 4,
                                           1, 1, AllPlanes, ZPixmap))
            {
                const unsigned long pixel = XGetPixel(corner, 0, 0);
                shown.mBottomBrightness =
                    int(std::max({(pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF}));
                XDestroyImage(corner);
            }
        }
    }
    XCloseDisplay(display);
    return shown;
}

class Fullscreen : public ::testing::TestWithParam<FullscreenCase>
{
protected:
    void SetUp() override
    {
        mDisplay = std::make_unique<PrivateDisplay>("1920x1080x24");
        if (!mDisplay->IsOpen())
            GTEST_SKIP() << "needs Xvfb";
        if (GetParam().mManager == Manager::kOpenbox)
        {
            mOpenbox = std::make_unique<Openbox>();
            ASSERT_TRUE(mOpenbox->IsRunning()) << "openbox did not start (scripts/setup.sh installs it)";
        }
        if (GetParam().mManager == Manager::kRefusing)
        {
            mRefusing = std::make_unique<RefusingWindowManager>();
            ASSERT_TRUE(mRefusing->IsRunning());
        }
    }

    // Runs the picture test build over script, from a window of 1280 x 720.
    pid_t Start(const std::string& script)
    {
        mProduct = std::filesystem::path(mHome.Path()) / "My Games" / "Quendle";
        mProgram = MakeRunFolder(mHome.Path(), GetParam().mPicturePath, IsProgramData);
        WriteConfig(mProduct, "FixedEngineFPS: 30\r\n[Video]\r\nFullscreen: false\r\nWidthWindowed: 1280\r\n"
                              "HeightWindowed: 720\r\nVSync: false\r\n");
        const std::string scriptPath = (std::filesystem::path(mHome.Path()) / "script.txt").string();
        std::ofstream(scriptPath, std::ios::binary) << script;
        return Spawn(mProgram.string(), ChildEnvironment(mHome.Path(), {"VELK_TEST_SCRIPT=" + scriptPath}),
                     Stderr().string());
    }

    std::filesystem::path Log() const { return mProduct / "Logs" / "Log.txt"; }
    std::filesystem::path Stderr() const { return std::filesystem::path(mHome.Path()) / "stderr.txt"; }
    std::string Trigger(const char* name) const { return (std::filesystem::path(mHome.Path()) / name).string(); }

    // Waits for the hold after frame, reads the screen, lets the program go on.
    Shown LookAfter(pid_t pid, int frame, const char* trigger)
    {
        Shown shown;
        if (WaitForText(pid, Log(), "Picture test: holding after frame " + std::to_string(frame) + "\r\n", kRunLimit))
            shown = Look(pid);
        std::ofstream(Trigger(trigger)) << "go";
        return shown;
    }

    std::unique_ptr<PrivateDisplay> mDisplay;
    std::unique_ptr<Openbox> mOpenbox;
    std::unique_ptr<RefusingWindowManager> mRefusing;
    TempFolder mHome;
    std::filesystem::path mProduct;
    std::filesystem::path mProgram;
};

// The whole picture in the whole window: the menu's texts centred across it,
// no black band at its bottom, and the menus' darkening gradient (three
// quarters black there) down to it rather than the light clear colour.
void ExpectWholePicture(const Shown& shown)
{
    ASSERT_GE(shown.mText[0], 0) << "the title menu's texts show";
    EXPECT_NEAR((shown.mText[0] + shown.mText[2]) * 0.5, shown.mWidth * 0.5, shown.mWidth * 0.02)
        << "texts from " << shown.mText[0] << " to " << shown.mText[2] << " of " << shown.mWidth;
    EXPECT_EQ(shown.mBlackRows, 0);
    EXPECT_LT(shown.mBottomBrightness, 0x50);
}

TEST_P(Fullscreen, TheFirstFrameOfEachModeShowsTheWholePictureInTheWholeWindow)
{
    const pid_t pid = Start("0 @title\n40 set Video Fullscreen true\n40 @hold " + Trigger("full") +
                            "\n80 set Video Fullscreen false\n80 @hold " + Trigger("back") + "\n100 quit\n");
    ASSERT_GT(pid, 0);
    const Shown full = LookAfter(pid, 40, "full");
    const Shown back = LookAfter(pid, 80, "back");
    int status = 0;
    const bool ended = EndsWithin(pid, kRunLimit, status);
    const std::string log = ReadWhole(Log());
    ASSERT_TRUE(full.mFound && back.mFound) << log;

    const bool covers = GetParam().mCovers;
    SCOPED_TRACE("fullscreen");
    if (covers)
    {
        EXPECT_EQ(full.mX, 0);
        EXPECT_EQ(full.mY, 0);
        EXPECT_EQ(full.mWidth, kScreenWidth);
        EXPECT_EQ(full.mHeight, kScreenHeight);
    }
    else
    {
        EXPECT_EQ(full.mWidth, 1280);
        EXPECT_EQ(full.mHeight, 720);
    }
    EXPECT_EQ(full.mFullscreenState, covers && GetParam().mManager == Manager::kOpenbox);
    ExpectWholePicture(full);
    EXPECT_EQ(log.find("Fullscreen was not given by the window system: a window of 1280x720 is used for this run, "
                       "and Config.ini keeps fullscreen.\r\n") != std::string::npos,
              !covers)
        << log;

    SCOPED_TRACE("back to a window");
    EXPECT_EQ(back.mWidth, 1280);
    EXPECT_EQ(back.mHeight, 720);
    EXPECT_FALSE(back.mFullscreenState);
    ExpectWholePicture(back);
    EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;
}

const FullscreenCase kModeCases[] = {
    {"Marrowby_TOSK_Openbox", MARROWBY_TOSK_PICTURE_TEST_PATH, Manager::kOpenbox, true},
    {"Marrowby_Openbox", MARROWBY_PICTURE_TEST_PATH, Manager::kOpenbox, true},
    // Without a window manager nobody answers SDL's fullscreen request: both
    // programs' windows cover the display by being placed over it, as a
    // Windows popup of the display's size does.
    {"Marrowby_TOSK_NoWindowManager", MARROWBY_TOSK_PICTURE_TEST_PATH, Manager::kNone, true},
    {"Marrowby_NoWindowManager", MARROWBY_PICTURE_TEST_PATH, Manager::kNone, true},
};

INSTANTIATE_TEST_SUITE_P(Displays, Fullscreen, ::testing::ValuesIn(kModeCases),
                         [](const ::testing::TestParamInfo<FullscreenCase>& info) { return info.param.mName; });

class RefusedFullscreen : public Fullscreen
{
};

// The player asks for fullscreen from a window; the window system refuses.
TEST_P(RefusedFullscreen, StaysAWindowThatSaysSoAndKeepsThePlayersChoiceInTheSettings)
{
    const pid_t pid = Start("0 @title\n40 set Video Fullscreen true\n40 @hold " + Trigger("full") + "\n60 quit\n");
    ASSERT_GT(pid, 0);
    const Shown full = LookAfter(pid, 40, "full");
    int status = 0;
    const bool ended = EndsWithin(pid, kRunLimit, status);
    const std::string log = ReadWhole(Log());
    ASSERT_TRUE(full.mFound) << log;
    EXPECT_LT(full.mWidth, kScreenWidth);
    EXPECT_FALSE(full.mFullscreenState);
    ExpectWholePicture(full);
    // The window it has, drawn whole at its size, said once.
    const std::string size = std::to_string(full.mWidth) + "x" + std::to_string(full.mHeight);
    EXPECT_EQ(ReadWhole(Stderr()), "Fullscreen was not given by the window system: a window of " + size +
                                       " is used for this run, and Config.ini keeps fullscreen.\n")
        << log;
    EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;
    // Fullscreen, the default, is left out of the file; the window is not in it.
    const std::string settings = ReadWhole(mProduct / "Config" / "Config.ini");
    EXPECT_EQ(settings.find("Fullscreen: false"), std::string::npos) << settings;
}

const FullscreenCase kRefusedCases[] = {
    {"Marrowby_TOSK_RefusingWindowManager", MARROWBY_TOSK_PICTURE_TEST_PATH, Manager::kRefusing, false},
    {"Marrowby_RefusingWindowManager", MARROWBY_PICTURE_TEST_PATH, Manager::kRefusing, false},
};

INSTANTIATE_TEST_SUITE_P(Displays, RefusedFullscreen, ::testing::ValuesIn(kRefusedCases),
                         [](const ::testing::TestParamInfo<FullscreenCase>& info) { return info.param.mName; });
} // namespace
