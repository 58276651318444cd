// Both programs at the title on a screen of 1920 x 1080 under openbox, with a
// window of 640 x 360 kept for the way back from fullscreen, while openbox
// answers late, twice or never: it is stopped (SIGSTOP) across Alt+Enter and
// goes on, handling in order every request it kept; or it is killed while
// stopped; or another openbox takes its place. Meanwhile the game draws at
// the window's size as the display server has it. Whatever openbox answers,
// and when, each program ends in the mode the player last asked for:
// fullscreen over the whole screen, or the player's window at the player's
// size where it stood before fullscreen (in the middle of the screen after a
// start in fullscreen, and in Marrowby, which centres a window back from
// fullscreen), its picture drawn whole at the window's size and shown there;
// nothing is said on stderr (the window system gave what was asked in the
// end), and "Config.ini" holds the player's sizes and last choice of mode.

#include "tests/app/e2e/MenuRun.h"
#include "tests/app/e2e/OwnDisplayRun.h"
#include "tests/app/e2e/TitlePicture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowManagers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using namespace e2e;

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 360;

struct LateProgram : NamedProgram
{
    // Back from fullscreen its window is centred on the screen (Marrowby,
    // as a Windows program's is), else it stands where it stood before.
    bool mBackCentred;
};

void PrintTo(const LateProgram& program, std::ostream* out)
{
    *out << program.mName;
}

class WindowManagerAnswersLate : public OwnDisplayRun<LateProgram>
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartDisplay("1920x1080x24", WindowManagerKind::kOpenbox)); }

    // Starts the program at the title, in fullscreen or in its window.
    void Start(bool fullscreen)
    {
        WriteWindowConfig(mProduct, fullscreen, kWindowWidth, kWindowHeight, true);
        mRun = std::make_unique<MenuRun>(GetParam().mPath, mHome.Path(),
                                         std::vector<std::string>{"VELK_MENU_TEST_CAPTURE=" + Saved("capture")},
                                         Saved("stderr.txt"));
        const std::string failure = mRun->ReachTitle();
        ASSERT_TRUE(failure.empty()) << failure;
    }

    // Starts the program at the title in its window; where the window stands.
    OnScreen StartInAWindow()
    {
        Start(false);
        const OnScreen stood = mRun ? WindowOf(mRun->GetPid()) : OnScreen{};
        EXPECT_TRUE(stood.mFound);
        return stood;
    }

    // Alt+Enter, its frame over: with openbox stopped, the program has given
    // up waiting for its answer.
    void AltEnter() const { ASSERT_TRUE(mRun->Acts("alt+Return", kAltEnterLine)) << ReadWhole(mRun->GetLog()); }

    // The window at x, y of width x height, in openbox's fullscreen or not,
    // and the game's next frame drawn whole at the window's size and shown
    // there as drawn.
    void ExpectWholePictureAt(int x, int y, int width, int height, bool fullscreenState, const std::string& frame)
    {
        const OnScreen shown = WindowOf(mRun->GetPid());
        ASSERT_TRUE(shown.mFound);
        EXPECT_EQ(shown.mX, x);
        EXPECT_EQ(shown.mY, y);
        EXPECT_EQ(shown.mWidth, width);
        EXPECT_EQ(shown.mHeight, height);
        EXPECT_EQ(shown.mFullscreenState, fullscreenState);
        ASSERT_TRUE(shown.mWidth == width && shown.mHeight == height) << "the window's size is the one to draw at";
        Picture drawn;
        ASSERT_TRUE(mRun->CaptureFrame(Saved("capture"), Saved(frame), drawn)) << ReadWhole(mRun->GetLog());
        ASSERT_EQ(drawn.mWidth, width) << "drawn at the window's size";
        ASSERT_EQ(drawn.mHeight, height);
        ExpectTitleDrawnWhole(drawn, 0, drawn.mWidth);
        Picture screen;
        ASSERT_TRUE(ReadScreen(x, y, width, height, screen));
        ExpectScreenShowsDrawn(screen, drawn);
    }

    void ExpectFullscreen(bool fullscreenState, const std::string& frame)
    {
        ExpectWholePictureAt(0, 0, kScreenWidth, kScreenHeight, fullscreenState, frame);
    }

    // The player's window back from fullscreen, where it stood before (place,
    // as WindowOf read it), or in the middle of the screen.
    void ExpectPlayersWindow(const std::string& frame, const OnScreen& place = Centred())
    {
        const OnScreen back = GetParam().mBackCentred ? Centred() : place;
        ExpectWholePictureAt(back.mX, back.mY, kWindowWidth, kWindowHeight, false, frame);
    }
    static OnScreen Centred()
    {
        OnScreen centred;
        centred.mX = (kScreenWidth - kWindowWidth) / 2;
        centred.mY = (kScreenHeight - kWindowHeight) / 2;
        return centred;
    }

    // Closes the program; nothing was said, and the settings hold the
    // player's window and last choice of mode.
    void CloseAndExpectSettings(bool fullscreen)
    {
        ASSERT_NO_FATAL_FAILURE(mRun->Close());
        EXPECT_EQ(ReadWhole(Saved("stderr.txt")), "");
        const std::string log = ReadWhole(mRun->GetLog());
        EXPECT_EQ(log.find("Fullscreen was not given"), std::string::npos) << log;
        EXPECT_EQ(log.find("The window system gave the window"), std::string::npos) << log;
        const std::string settings = ReadWhole(mProduct / "Config" / "Config.ini");
        EXPECT_NE(settings.find("WidthWindowed: 640\r\nHeightWindowed: 360\r\n"), std::string::npos) << settings;
        EXPECT_EQ(settings.find("WidthFullscreen"), std::string::npos) << settings;
        EXPECT_EQ(settings.find("Fullscreen: false") != std::string::npos, !fullscreen) << settings;
    }

    std::unique_ptr<MenuRun> mRun;
};

// A: from fullscreen back to the window while openbox is stopped; a frame
// drawn meanwhile; openbox goes on.
TEST_P(WindowManagerAnswersLate, TheWindowAskedWhileTheManagerIsStoppedIsDrawnWholeOnceItGoesOn)
{
    ASSERT_NO_FATAL_FAILURE(Start(true));
    mManager->Stop();
    ASSERT_NO_FATAL_FAILURE(AltEnter());
    // Meanwhile the window is the fullscreen one the stopped manager keeps:
    // the game draws whole at its size as the display server has it.
    Picture meanwhile;
    ASSERT_TRUE(mRun->CaptureFrame(Saved("capture"), Saved("meanwhile.bmp"), meanwhile)) << ReadWhole(mRun->GetLog());
    const OnScreen kept = WindowOf(mRun->GetPid());
    EXPECT_EQ(kept.mWidth, kScreenWidth);
    EXPECT_EQ(kept.mHeight, kScreenHeight);
    EXPECT_EQ(meanwhile.mWidth, kept.mWidth);
    EXPECT_EQ(meanwhile.mHeight, kept.mHeight);
    ExpectTitleDrawnWhole(meanwhile, 0, meanwhile.mWidth);
    mManager->Continue();
    ASSERT_NO_FATAL_FAILURE(Settle(*mRun, mManager.get()));
    ASSERT_NO_FATAL_FAILURE(ExpectPlayersWindow("window.bmp"));
    ASSERT_NO_FATAL_FAILURE(CloseAndExpectSettings(false));
}

// B: to fullscreen and back to the window while openbox is stopped; openbox
// goes on and answers both. The window stays the player's, where it stood.
TEST_P(WindowManagerAnswersLate, FullscreenAndBackWhileTheManagerIsStoppedEndInThePlayersWindowWhereItStood)
{
    OnScreen stood;
    ASSERT_NO_FATAL_FAILURE(stood = StartInAWindow());
    mManager->Stop();
    ASSERT_NO_FATAL_FAILURE(AltEnter());
    ASSERT_NO_FATAL_FAILURE(AltEnter());
    mManager->Continue();
    ASSERT_NO_FATAL_FAILURE(Settle(*mRun, mManager.get()));
    ASSERT_NO_FATAL_FAILURE(ExpectPlayersWindow("window.bmp", stood));
    // And keeps it: no switch of its own after another look.
    ASSERT_NO_FATAL_FAILURE(Settle(*mRun, mManager.get()));
    ASSERT_NO_FATAL_FAILURE(ExpectPlayersWindow("again.bmp", stood));
    EXPECT_EQ(CountOf(mRun->GetLog(), "ToggleFullscreen() called"), 2u);
    ASSERT_NO_FATAL_FAILURE(CloseAndExpectSettings(false));
}

// C: to fullscreen while openbox is stopped; openbox is killed before it
// answers. The program places its window over the screen as on a display
// without a window manager, and Alt+Enter gives the player's window back
// where it stood.
TEST_P(WindowManagerAnswersLate, FullscreenLeftUnansweredByAManagerKilledCoversTheScreen)
{
    OnScreen stood;
    ASSERT_NO_FATAL_FAILURE(stood = StartInAWindow());
    mManager->Stop();
    ASSERT_NO_FATAL_FAILURE(AltEnter());
    mManager->Crash();
    ASSERT_NO_FATAL_FAILURE(Settle(*mRun, nullptr));
    ASSERT_NO_FATAL_FAILURE(ExpectFullscreen(false, "fullscreen.bmp"));
    ASSERT_NO_FATAL_FAILURE(AltEnter());
    ASSERT_NO_FATAL_FAILURE(Settle(*mRun, nullptr));
    ASSERT_NO_FATAL_FAILURE(ExpectPlayersWindow("window.bmp", stood));
    ASSERT_NO_FATAL_FAILURE(CloseAndExpectSettings(false));
}

// D: in fullscreen, which Alt+Enter asked for, another openbox takes the
// running one's place; the one replaced gives the window back its size from
// before fullscreen as it lets it go.
TEST_P(WindowManagerAnswersLate, FullscreenStaysWhenAnotherManagerTakesThePlace)
{
    ASSERT_NO_FATAL_FAILURE(StartInAWindow());
    ASSERT_NO_FATAL_FAILURE(AltEnter());
    ASSERT_NO_FATAL_FAILURE(Settle(*mRun, mManager.get()));
    ASSERT_NO_FATAL_FAILURE(ExpectFullscreen(true, "before.bmp"));
    const Openbox replacement(true);
    ASSERT_TRUE(replacement.IsRunning());
    ASSERT_NO_FATAL_FAILURE(Settle(*mRun, &replacement));
    ASSERT_NO_FATAL_FAILURE(ExpectFullscreen(true, "after.bmp"));
    ASSERT_NO_FATAL_FAILURE(CloseAndExpectSettings(true));
}

const LateProgram kPrograms[] = {
    {{"Marrowby_TOSK", MARROWBY_TOSK_MENU_TEST_PATH}, false},
    {{"Marrowby", MARROWBY_MENU_TEST_PATH}, true},
};

INSTANTIATE_TEST_SUITE_P(BothPrograms, WindowManagerAnswersLate, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param.mName); });
} // namespace
