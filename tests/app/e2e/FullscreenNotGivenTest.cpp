// Both programs on a screen of 1280 x 720 under a window manager that keeps
// 40 rows at the bottom for a panel and answers no fullscreen request: the
// fullscreen the player asks for, at the start or with Alt+Enter, is not
// given. The window the window manager gives is this run's: the game draws
// the whole picture at its size (the back buffer, read back, is the window's
// size and shows the title screen whole), one line on stderr says what is
// used, and "Config.ini" keeps every size the player set and the player's
// last choice of mode.

#include "tests/app/e2e/MenuRun.h"
#include "tests/app/e2e/TitlePicture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowManagers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{
using namespace e2e;

constexpr int kPanelRows = 40;

struct NotGivenProgram
{
    const char* mName;
    const char* mPicturePath; // the test build that runs a script of console lines
    const char* mMenuPath;    // the test build that logs its menus
};

void PrintTo(const NotGivenProgram& program, std::ostream* out)
{
    *out << program.mName;
}

class FullscreenNotGiven : public ::testing::TestWithParam<NotGivenProgram>
{
protected:
    void SetUp() override
    {
        mDisplay = std::make_unique<PrivateDisplay>("1280x720x24");
        if (!mDisplay->IsOpen())
            GTEST_SKIP() << "needs Xvfb";
        mManager = std::make_unique<RefusingWindowManager>(kPanelRows);
        ASSERT_TRUE(mManager->IsRunning());
    }

    std::string Saved(const char* name) const { return (std::filesystem::path(mHome.Path()) / name).string(); }
    std::filesystem::path Config() const { return mProduct / "Config" / "Config.ini"; }
    std::filesystem::path Log() const { return mProduct / "Logs" / "Log.txt"; }

    std::unique_ptr<PrivateDisplay> mDisplay;
    std::unique_ptr<RefusingWindowManager> mManager;
    TempFolder mHome;
    std::filesystem::path mProduct = std::filesystem::path(mHome.Path()) / "My Games" / "Quendle";
};

// The window over the screen's rows above the panel, its back buffer of the
// same size and showing the title screen whole.
void ExpectWholePictureAbovePanel(const OnScreen& shown, const std::string& backBuffer)
{
    ASSERT_TRUE(shown.mFound);
    EXPECT_EQ(shown.mX, 0);
    EXPECT_EQ(shown.mY, 0);
    EXPECT_EQ(shown.mWidth, 1280);
    EXPECT_EQ(shown.mHeight, 720 - kPanelRows);
    Picture picture;
    ASSERT_TRUE(ReadPicture(backBuffer, picture));
    EXPECT_EQ(picture.mWidth, shown.mWidth) << "drawn at the window's size";
    EXPECT_EQ(picture.mHeight, shown.mHeight);
    ExpectTitleDrawnWhole(picture, 0, picture.mWidth);
}

const char* const kNotGivenLine = "Fullscreen was not given by the window system: a window of 1280x680 is used for "
                                  "this run, and Config.ini keeps fullscreen.\n";

// A start in fullscreen (the settings' own) with a window size of 1000 x 700
// that the rows above the panel cannot show either.
TEST_P(FullscreenNotGiven, AtTheStartTheWindowGivenIsDrawnWholeAndThePlayersSizesStay)
{
    WriteConfig(mProduct, "FixedEngineFPS: 30\r\n[Video]\r\nFullscreen: true\r\nWidthWindowed: 1000\r\n"
                          "HeightWindowed: 700\r\nVSync: false\r\nDelayPresentation: true\r\n");
    const std::string trigger = Saved("go-on");
    std::ofstream(Saved("script.txt"), std::ios::binary)
        << "0 @title\n40 @backbuffer " << Saved("frame.bmp") << "\n41 @hold " << trigger << "\n43 quit\n";
    const std::filesystem::path program = MakeRunFolder(mHome.Path(), GetParam().mPicturePath, IsProgramData);
    const pid_t pid = Spawn(program.string(),
                            ChildEnvironment(mHome.Path(), {"VELK_TEST_SCRIPT=" + Saved("script.txt")}),
                            Saved("stderr.txt"));
    ASSERT_GT(pid, 0);
    const bool held = WaitForText(pid, Log(), "Picture test: holding after frame 41", kStartLimit);
    const OnScreen shown = held ? WindowOf(pid) : OnScreen{};
    std::ofstream(trigger) << "go on";
    int status = 0;
    ASSERT_TRUE(EndsWithin(pid, kRunLimit, status)) << ReadWhole(Log());
    ASSERT_TRUE(held) << ReadWhole(Log());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadWhole(Log());

    ASSERT_NO_FATAL_FAILURE(ExpectWholePictureAbovePanel(shown, Saved("frame.bmp")));
    EXPECT_EQ(ReadWhole(Saved("stderr.txt")), kNotGivenLine);
    const std::string settings = ReadWhole(Config());
    EXPECT_NE(settings.find("WidthWindowed: 1000\r\nHeightWindowed: 700\r\n"), std::string::npos) << settings;
    EXPECT_EQ(settings.find("Fullscreen"), std::string::npos) << "fullscreen, the default, and no size:\n"
                                                              << settings;
}

// Alt+Enter from a window of 1000 x 620 asks for fullscreen, which is not
// given; Alt+Enter again gives the player's window back.
TEST_P(FullscreenNotGiven, AfterAltEnterTheWindowGivenIsDrawnWholeAndThePlayersSizesStay)
{
    WriteConfig(mProduct, "FixedEngineFPS: 30\r\n[Video]\r\nFullscreen: false\r\nWidthWindowed: 1000\r\n"
                          "HeightWindowed: 620\r\nVSync: false\r\nDelayPresentation: true\r\n");
    const std::string capture = Saved("capture");
    MenuRun run(GetParam().mMenuPath, mHome.Path(), {"VELK_MENU_TEST_CAPTURE=" + capture}, Saved("stderr.txt"));
    {
        const std::string failure = run.ReachTitle();
        ASSERT_TRUE(failure.empty()) << failure;
    }
    const std::filesystem::path& log = run.GetLog();
    ASSERT_TRUE(run.SwitchesMode()) << ReadWhole(log);
    ASSERT_TRUE(run.Refocus()) << ReadWhole(log);
    // The next frame's back buffer, asked for in one step.
    const std::string frame = Saved("frame.bmp");
    std::ofstream(capture + ".new") << frame << "\n";
    std::filesystem::rename(capture + ".new", capture);
    ASSERT_TRUE(WaitForText(run.GetPid(), log, "Menu test: back buffer saved to " + frame, kStepLimit))
        << ReadWhole(log);
    ASSERT_NO_FATAL_FAILURE(ExpectWholePictureAbovePanel(WindowOf(run.GetPid()), frame));

    ASSERT_TRUE(run.SwitchesMode()) << ReadWhole(log);
    ASSERT_TRUE(run.Refocus()) << ReadWhole(log);
    const OnScreen back = WindowOf(run.GetPid());
    ASSERT_TRUE(back.mFound);
    EXPECT_EQ(back.mWidth, 1000);
    EXPECT_EQ(back.mHeight, 620);
    EXPECT_EQ(back.mX, (1280 - 1000) / 2) << "centred";
    EXPECT_EQ(back.mY, (720 - 620) / 2);
    ASSERT_NO_FATAL_FAILURE(run.Close());

    EXPECT_EQ(ReadWhole(Saved("stderr.txt")), kNotGivenLine);
    const std::string settings = ReadWhole(Config());
    EXPECT_NE(settings.find("WidthWindowed: 1000\r\nHeightWindowed: 620\r\nFullscreen: false\r\n"), std::string::npos)
        << "the player's window, chosen last:\n"
        << settings;
    EXPECT_EQ(settings.find("WidthFullscreen"), std::string::npos) << settings;
}

const NotGivenProgram kPrograms[] = {
    {"Marrowby_TOSK", MARROWBY_TOSK_PICTURE_TEST_PATH, MARROWBY_TOSK_MENU_TEST_PATH},
    {"Marrowby", MARROWBY_PICTURE_TEST_PATH, MARROWBY_MENU_TEST_PATH},
};

INSTANTIATE_TEST_SUITE_P(BothPrograms, FullscreenNotGiven, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param.mName); });

// A fullscreen the window manager left unanswered is asked for no more in
// that run: Alt+Enter, from the window given back to the player's window of
// 1000 x 620 and on to fullscreen again, takes the window given each time,
// and the window manager hears no further request. From a start in
// fullscreen, and from a start in a window, whose first Alt+Enter asks.
class FullscreenLeftUnanswered : public FullscreenNotGiven
{
};

TEST_P(FullscreenLeftUnanswered, IsNotAskedForAgainAndTheWindowGivenIsTakenEachTime)
{
    for (const bool startFullscreen : {true, false})
    {
        SCOPED_TRACE(startFullscreen ? "a start in fullscreen" : "a start in a window");
        WriteWindowConfig(mProduct, startFullscreen, 1000, 620);
        const int before = mManager->FullscreenRequests();
        MenuRun run(GetParam().mMenuPath, mHome.Path(), {}, Saved("stderr.txt"));
        {
            const std::string failure = run.ReachTitle();
            ASSERT_TRUE(failure.empty()) << failure;
        }
        const std::filesystem::path& log = run.GetLog();
        ASSERT_TRUE(run.WaitForAnswer(0)) << ReadWhole(log);
        int asked = -1; // the requests once the first was left unanswered
        for (int tap = 0; tap <= 4; ++tap)
        {
            if (tap > 0)
            {
                ASSERT_TRUE(run.SwitchesMode()) << ReadWhole(log);
                ASSERT_TRUE(run.Refocus()) << ReadWhole(log);
            }
            const bool fullscreen = (tap % 2 == 0) == startFullscreen;
            SCOPED_TRACE("after " + std::to_string(tap) + " Alt+Enter");
            const OnScreen shown = WindowOf(run.GetPid());
            ASSERT_TRUE(shown.mFound);
            if (fullscreen)
            {
                EXPECT_EQ(shown.mWidth, 1280);
                EXPECT_EQ(shown.mHeight, 720 - kPanelRows);
                if (asked < 0)
                    asked = mManager->FullscreenRequests() - before;
            }
            else
            {
                EXPECT_EQ(shown.mWidth, 1000);
                EXPECT_EQ(shown.mHeight, 620);
            }
            if (HasFailure())
                FAIL() << "log:\n" << ReadWhole(log);
        }
        ASSERT_NO_FATAL_FAILURE(run.Close());
        EXPECT_LE(asked, 1);
        EXPECT_EQ(mManager->FullscreenRequests() - before, asked) << "asked again:\n" << ReadWhole(run.GetLog());
        EXPECT_EQ(ReadWhole(Saved("stderr.txt")), kNotGivenLine);
    }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, FullscreenLeftUnanswered, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param.mName); });
} // namespace
