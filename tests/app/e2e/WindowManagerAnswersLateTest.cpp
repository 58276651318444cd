// Both programs at the title on a screen of 1920 x 1080 under openbox, with a
// window of 640 x 360 kept for the way back from fullscreen, while openbox
// answers late, twice or never: it is stopped (SIGSTOP) across Alt+Enter (one,
// two or four quick ones) or the console's "setres" and goes on, handling in
// order every request it kept; or it is killed while stopped, and another may
// start; or other openboxes take its place. Meanwhile the game draws at
// the window's size as the display server has it. Whatever openbox answers,
// and when, each program ends in the mode the player last asked for:
// fullscreen over the whole screen, or the player's window at the player's
// size where it stood before fullscreen (in the middle of the screen after a
// start in fullscreen, and in Marrowby, which centres a window back from
// fullscreen), its picture drawn whole at the window's size and shown there,
// the title whole on the screen; nothing is said on stderr (the window system gave what was asked in the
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

    // Starts the program at the title, in fullscreen or in its window;
    // extra: more settings of its environment.
    void Start(bool fullscreen, const std::vector<std::string>& extra = {})
    {
        WriteWindowConfig(mProduct, fullscreen, kWindowWidth, kWindowHeight, true);
        std::vector<std::string> environment = {"VELK_MENU_TEST_CAPTURE=" + Saved("capture")};
        environment.insert(environment.end(), extra.begin(), extra.end());
        mRun = std::make_unique<MenuRun>(GetParam().mPath, mHome.Path(), environment, Saved("stderr.txt"));
        const std::string failure = mRun->ReachTitle();
        ASSERT_TRUE(failure.empty()) << failure;
    }

    // Starts the program at the title in its window; where the window stands.
    OnScreen StartInAWindow(const std::vector<std::string>& extra = {})
    {
        Start(false, extra);
        const OnScreen stood = mRun ? WindowOf(mRun->GetPid()) : OnScreen{};
        EXPECT_TRUE(stood.mFound);
        return stood;
    }

    // Alt+Enter, its frame over: with openbox stopped, the program has given
    // up waiting for its answer.
    void AltEnter() const { ASSERT_TRUE(mRun->Acts("alt+Return", kAltEnterLine)) << ReadWhole(mRun->GetLog()); }

    // The window at x, y of width x height, in openbox's fullscreen or not,
    // the title whole on the screen in it, and the game's next frame drawn
    // whole at the window's size and shown there as drawn.
    void ExpectWholePictureAt(int x, int y, int width, int height, bool fullscreenState, const std::string& frame)
    {
        SCOPED_TRACE(frame);
        const OnScreen shown = WindowOf(mRun->GetPid());
        ASSERT_TRUE(shown.mFound);
        EXPECT_EQ(shown.mX, x);
        EXPECT_EQ(shown.mY, y);
        EXPECT_EQ(shown.mWidth, width);
        EXPECT_EQ(shown.mHeight, height);
        EXPECT_EQ(shown.mFullscreenState, fullscreenState);
        ASSERT_TRUE(shown.mWidth == width && shown.mHeight == height) << "the window's size is the one to draw at";
        Picture screen;
        ASSERT_TRUE(ReadScreen(shown.mX, shown.mY, width, height, screen)) << "the window is not whole on the screen";
        {
            SCOPED_TRACE("on the screen");
            ExpectTitleDrawnWhole(screen, 0, screen.mWidth);
        }
        Picture drawn;
        ASSERT_TRUE(mRun->CaptureFrame(Saved("capture"), Saved(frame), drawn)) << ReadWhole(mRun->GetLog());
        ASSERT_EQ(drawn.mWidth, width) << "drawn at the window's size";
        ASSERT_EQ(drawn.mHeight, height);
        ExpectTitleDrawnWhole(drawn, 0, drawn.mWidth);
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

    // The window of width x height wherever it stands, whole on the screen,
    // not in openbox's fullscreen, with the game's picture drawn whole at its
    // size and shown there.
    void ExpectWindowWholeOnTheScreen(int width, int height, const std::string& frame)
    {
        const OnScreen shown = WindowOf(mRun->GetPid());
        ASSERT_TRUE(shown.mFound);
        EXPECT_TRUE(shown.mX >= 0 && shown.mY >= 0 && shown.mX + shown.mWidth <= kScreenWidth &&
                    shown.mY + shown.mHeight <= kScreenHeight)
            << "at " << shown.mX << ", " << shown.mY << ", " << shown.mWidth << " x " << shown.mHeight;
        ExpectWholePictureAt(shown.mX, shown.mY, width, height, false, frame);
    }

    // Runs the console's line and waits until it applied the video options
    // it asks for.
    void RunAtTheConsole(const std::string& line) const
    {
        const size_t applied = CountOf(mRun->GetLog(), "SetAllVideoOptions() called");
        ASSERT_TRUE(mRun->Acts("grave", "Menu test: console opened")) << ReadWhole(mRun->GetLog());
        ASSERT_TRUE(TypeText(line));
        ASSERT_TRUE(Tap("Return"));
        ASSERT_TRUE(WaitForCount(mRun->GetPid(), mRun->GetLog(), "SetAllVideoOptions() called", applied + 1,
                                 kStepLimit))
            << ReadWhole(mRun->GetLog());
        ASSERT_TRUE(mRun->Acts("Escape", "Menu test: console closed")) << ReadWhole(mRun->GetLog());
    }

    // In fullscreen, which Alt+Enter asked for, count openboxes take the
    // place one after the other, each 0.5 s after the one before is up:
    // fullscreen stays over the whole screen.
    void ExpectFullscreenAsManagersTakeThePlace(int count)
    {
        ASSERT_NO_FATAL_FAILURE(StartInAWindow());
        ASSERT_NO_FATAL_FAILURE(AltEnter());
        ASSERT_NO_FATAL_FAILURE(Settle(*mRun, mManager.get()));
        ASSERT_NO_FATAL_FAILURE(ExpectFullscreen(true, "before.bmp"));
        std::vector<std::unique_ptr<Openbox>> replacements;
        for (int i = 0; i < count; ++i)
        {
            // The spacing is the input tested: xdotool's own delay.
            if (i > 0)
            {
                ASSERT_TRUE(RunXdotool({"sleep", "0.5"}));
            }
            replacements.push_back(std::make_unique<Openbox>(true));
            ASSERT_TRUE(replacements.back()->IsRunning());
        }
        ASSERT_NO_FATAL_FAILURE(Settle(*mRun, replacements.back().get()));
        ASSERT_NO_FATAL_FAILURE(ExpectFullscreen(true, "after.bmp"));
        ASSERT_NO_FATAL_FAILURE(CloseAndExpectSettings(true));
    }

    // The console's "setres 800 600" in the window, openbox stopped across it
    // or running: the window takes the size, as the player asked.
    void SetResolutionAtTheConsole(bool managerStopped)
    {
        ASSERT_NO_FATAL_FAILURE(StartInAWindow());
        if (managerStopped)
            mManager->Stop();
        ASSERT_NO_FATAL_FAILURE(RunAtTheConsole("setres 800 600"));
        mManager->Continue();
        ASSERT_NO_FATAL_FAILURE(Settle(*mRun, mManager.get()));
        ASSERT_NO_FATAL_FAILURE(ExpectWindowWholeOnTheScreen(800, 600, "window.bmp"));
        ASSERT_NO_FATAL_FAILURE(CloseAndExpectSettings(false, 800, 600));
    }

    // Closes the program; nothing was said, and the settings hold the
    // player's window (width x height) and last choice of mode.
    void CloseAndExpectSettings(bool fullscreen, int width = kWindowWidth, int height = kWindowHeight)
    {
        ASSERT_NO_FATAL_FAILURE(mRun->Close());
        EXPECT_EQ(ReadWhole(Saved("stderr.txt")), "");
        const std::string log = ReadWhole(mRun->GetLog());
        EXPECT_EQ(log.find("Fullscreen was not given"), std::string::npos) << log;
        EXPECT_EQ(log.find("The window system gave the window"), std::string::npos) << log;
        const std::string settings = ReadWhole(mProduct / "Config" / "Config.ini");
        EXPECT_NE(settings.find("WidthWindowed: " + std::to_string(width) + "\r\nHeightWindowed: " +
                                std::to_string(height) + "\r\n"),
                  std::string::npos)
            << settings;
        EXPECT_EQ(settings.find("WidthFullscreen"), std::string::npos) << settings;
        EXPECT_EQ(settings.find("Fullscreen: false") != std::string::npos, !fullscreen) << settings;
    }

    std::unique_ptr<MenuRun> mRun;
};

// A: from fullscreen back to the window while openbox is stopped; a frame
// drawn meanwhile; openbox goes on.
TEST_P(WindowManagerAnswersLate, TheWindowAskedWhileTheManagerIsStoppedIsDrawnWholeOnceItGoesOn)
{
    ASSERT_NO_FATAL_FAILURE(Start(true, {"VELK_MENU_TEST_FRAME_LINES=1"}));
    mManager->Stop();
    // Held right after a frame drawn, the program is sent Alt+Enter. The
    // frame looked at is the first it draws at its window's size once it
    // goes on: the first after Alt+Enter's resets, to the window asked and
    // back to the fullscreen window the stopped manager keeps.
    const std::filesystem::path& log = mRun->GetLog();
    Picture meanwhile;
    MenuRun::AskForFrame(Saved("capture"), Saved("before.bmp"), true);
    ASSERT_TRUE(mRun->WaitForFrame(Saved("before.bmp"), meanwhile)) << ReadWhole(log);
    ASSERT_TRUE(mRun->WaitUntilHeld()) << ReadWhole(log);
    ASSERT_TRUE(Tap("alt+Return"));
    MenuRun::AskForFrame(Saved("capture"), Saved("meanwhile.bmp"), false);
    mRun->Continue();
    ASSERT_TRUE(mRun->WaitForFrame(Saved("meanwhile.bmp"), meanwhile)) << ReadWhole(log);
    {
        const std::string text = ReadWhole(log);
        const size_t asked = text.find(kAltEnterLine);
        const size_t saved = text.find("Menu test: back buffer saved to " + Saved("meanwhile.bmp"));
        ASSERT_LT(asked, saved) << text;
        const size_t next = text.find("Menu test: frame", asked);
        EXPECT_LT(next, saved) << text;
        EXPECT_EQ(text.find("Menu test: frame", next + 1), text.find("Menu test: frame", saved))
            << "the first frame drawn after Alt+Enter's:\n" << text;
    }
    // Meanwhile the window is the fullscreen one the stopped manager keeps:
    // the game draws whole at its size as the display server has it.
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
    ExpectFullscreenAsManagersTakeThePlace(1);
}

// E: in fullscreen from the start, back to the window while openbox is
// stopped; openbox is killed before it answers, and another one starts. The
// program ends in the player's window, which the new openbox manages.
TEST_P(WindowManagerAnswersLate, TheWindowAskedOfAManagerKilledIsThePlayersUnderTheNextOne)
{
    ASSERT_NO_FATAL_FAILURE(Start(true));
    mManager->Stop();
    ASSERT_NO_FATAL_FAILURE(AltEnter());
    mManager->Crash();
    mManager = std::make_unique<Openbox>();
    ASSERT_TRUE(mManager->IsRunning());
    ASSERT_NO_FATAL_FAILURE(Settle(*mRun, mManager.get()));
    ASSERT_NO_FATAL_FAILURE(ExpectWindowWholeOnTheScreen(kWindowWidth, kWindowHeight, "window.bmp"));
    ASSERT_NO_FATAL_FAILURE(CloseAndExpectSettings(false));
}

// F: four Alt+Enters 0.05 s apart in the window while openbox is stopped; it
// goes on. One switch a frame: four, back to the window where it stood, and
// none more at the close.
TEST_P(WindowManagerAnswersLate, FourQuickAltEntersWhileTheManagerIsStoppedEndInThePlayersWindow)
{
    const std::string toggle = "ToggleFullscreen() called";
    OnScreen stood;
    ASSERT_NO_FATAL_FAILURE(stood = StartInAWindow({"VELK_MENU_TEST_FRAME_LINES=1"}));
    mManager->Stop();
    // xdotool's delay is from tap to tap, the key down for half of it.
    ASSERT_TRUE(RunXdotool({"key", "--delay", "50", "alt+Return", "alt+Return", "alt+Return", "alt+Return"}));
    ASSERT_TRUE(WaitForCount(mRun->GetPid(), mRun->GetLog(), toggle, 4, kStepLimit)) << ReadWhole(mRun->GetLog());
    const std::string log = ReadWhole(mRun->GetLog());
    for (size_t at = log.find(toggle), next = log.find(toggle, at + 1); next != std::string::npos;
         at = next, next = log.find(toggle, at + 1))
        EXPECT_NE(log.substr(at, next - at).find("Menu test: frame\r\n"), std::string::npos)
            << "two switches in one frame:\n"
            << log.substr(at, next - at);
    const std::string settings = ReadWhole(mProduct / "Config" / "Config.ini");
    EXPECT_EQ(settings.find("WidthWindowed: 800"), std::string::npos) << settings;
    EXPECT_EQ(settings.find("HeightWindowed: 600"), std::string::npos) << settings;
    mManager->Continue();
    ASSERT_NO_FATAL_FAILURE(Settle(*mRun, mManager.get()));
    ASSERT_NO_FATAL_FAILURE(ExpectPlayersWindow("window.bmp", stood));
    ASSERT_NO_FATAL_FAILURE(CloseAndExpectSettings(false));
    EXPECT_EQ(CountOf(mRun->GetLog(), toggle), 4u);
}

// G: in fullscreen, which Alt+Enter asked for, one openbox takes the running
// one's place and another takes its place 0.5 s later. Fullscreen stays,
// over the whole screen.
TEST_P(WindowManagerAnswersLate, FullscreenStaysWhenTwoManagersTakeThePlaceOneAfterTheOther)
{
    ExpectFullscreenAsManagersTakeThePlace(2);
}

// H: "setres 800 600" at the console in the window, openbox stopped across
// it, then running.
TEST_P(WindowManagerAnswersLate, TheConsolesResolutionIsTheWindowsAfterTheManagerWasStopped)
{
    SetResolutionAtTheConsole(true);
}

TEST_P(WindowManagerAnswersLate, TheConsolesResolutionIsTheWindows)
{
    SetResolutionAtTheConsole(false);
}

const LateProgram kPrograms[] = {
    {{"Marrowby_TOSK", MARROWBY_TOSK_MENU_TEST_PATH}, false},
    {{"Marrowby", MARROWBY_MENU_TEST_PATH}, true},
};

INSTANTIATE_TEST_SUITE_P(BothPrograms, WindowManagerAnswersLate, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param.mName); });
} // namespace
