// Both programs on a screen of 1920 x 1080 under each window manager players
// run (none, openbox, xfwm4, metacity, i3, twm), as a player plays: a start
// at the title in a window of 640 x 360, Alt+Enter to fullscreen and back
// three times, a drag of the window's corner where the manager offers one,
// Alt+F4; then a start in fullscreen and Alt+F4. Under fluxbox, a start in
// fullscreen, Alt+Enter to a window and back, Alt+F4 (which fluxbox takes for
// its close). Where the manager lets the player toggle fullscreen its own way
// (xfwm4's Alt+F11, i3's command, a pager's EWMH request under openbox and
// metacity), the game follows it both ways as the player's choice, and
// Alt+Enter switches from the state the window is in. At each step the
// display server has the window where it belongs and the screen shows the
// title whole and centred in it:
// - a window: 640 x 360 (under i3 the tile i3 gives, said once on stderr),
//   whole on the screen, its frame too; at the start in the screen's centre,
//   where every manager but i3 places it as asked; back from fullscreen at
//   the place the first round trip left it;
// - fullscreen: over the whole screen, in the manager's fullscreen state
//   where it has one (EWMH), with no title bar on the screen;
// - after the drag: the size dragged to, which "Config.ini" keeps.
// The program ends with exit code 0, says nothing on stderr (but the i3
// tile), and "Config.ini" holds the player's last choice and sizes and
// nothing else changed; a choice made through the desktop is saved as soon
// as the game follows it, as Alt+Enter's is.

#include "tests/app/e2e/MenuRun.h"
#include "tests/app/e2e/OwnDisplayRun.h"
#include "tests/app/e2e/TitlePicture.h"
#include "tests/support/WindowManagers.h"
#include "tests/support/Xdotool.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <tuple>
#include <vector>

namespace
{
using namespace e2e;

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 360;
// The drag of the corner: the window grows by this much.
constexpr int kDragX = 160;
constexpr int kDragY = 90;

using DesktopCase = std::tuple<NamedProgram, WindowManagerKind>;
// The desktop toggles fullscreen under the manager, the way given.
using ToggleCase = std::tuple<NamedProgram, WindowManagerKind, FullscreenToggle>;

// The line each program logs when another window manager takes the window.
constexpr const char* kManagerChangedLine = "The window manager changed";

// Where a window is expected: its client area's top-left corner on the
// screen, and why there.
struct Place
{
    int mX;
    int mY;
    std::string mWhy;
};

std::string Describe(const OnScreen& shown)
{
    if (!shown.mFound)
        return "no window";
    std::ostringstream text;
    text << shown.mWidth << "x" << shown.mHeight << " at " << shown.mX << "," << shown.mY << " (frame "
         << shown.mFrame[2] << "x" << shown.mFrame[3] << " at " << shown.mFrame[0] << "," << shown.mFrame[1] << ")"
         << (shown.mFullscreenState ? ", in the fullscreen state" : "");
    return text.str();
}

bool WholeOnTheScreen(const std::array<int, 4>& box)
{
    return box[0] >= 0 && box[1] >= 0 && box[0] + box[2] <= kScreenWidth && box[1] + box[3] <= kScreenHeight;
}

// The one tile of i3's screen: the window fills the screen but for i3's
// borders, as wide on each side and below, and its title bar above.
bool IsTheLoneTile(const OnScreen& shown)
{
    const int border = shown.mX;
    return border > 0 && shown.mY > border && border * 2 + shown.mWidth == kScreenWidth &&
           shown.mY + shown.mHeight + border == kScreenHeight;
}

// A run of a program (its case's first) under a window manager (its second).
template <class Case>
class DesktopRun : public OwnDisplayRun<Case>
{
protected:
    using OwnDisplayRun<Case>::GetParam;
    using OwnDisplayRun<Case>::StartDisplay;
    using OwnDisplayRun<Case>::Saved;
    using OwnDisplayRun<Case>::Settle;
    using OwnDisplayRun<Case>::mHome;
    using OwnDisplayRun<Case>::mManager;
    using OwnDisplayRun<Case>::mProduct;

    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartDisplay("1920x1080x24", Manager())); }

    const NamedProgram& Program() const { return std::get<0>(GetParam()); }
    WindowManagerKind Manager() const { return std::get<1>(GetParam()); }
    bool Tiles() const { return Manager() == WindowManagerKind::kI3; }
    bool HasFullscreenState() const { return mManager && mManager->HasEwmh(); }

    // Where a window of 640 x 360 starts: the program centres it, and every
    // manager but i3, which tiles, places it as asked.
    std::optional<Place> StartPlace() const
    {
        if (Tiles())
            return std::nullopt;
        return Place{(kScreenWidth - kWindowWidth) / 2, (kScreenHeight - kWindowHeight) / 2, "the screen's centre"};
    }

    // What stderr says of a start in a window shown as start: i3's tile, once.
    std::string TileLine(const OnScreen& start) const
    {
        const std::string tile = std::to_string(start.mWidth) + "x" + std::to_string(start.mHeight);
        return Tiles() ? "The window system gave the window " + tile + " instead of 640x360: " + tile +
                             " is used for this run, and Config.ini keeps 640x360.\n"
                       : "";
    }

    // Starts the program at the title, in fullscreen or in its window of
    // 640 x 360, its stderr into errors.
    void Start(bool fullscreen, const std::string& errors)
    {
        WriteWindowConfig(mProduct, fullscreen, kWindowWidth, kWindowHeight);
        mRun = std::make_unique<MenuRun>(Program().mPath, mHome.Path(), std::vector<std::string>{}, Saved(errors));
        const std::string failure = mRun->ReachTitle();
        ASSERT_TRUE(failure.empty()) << NameOf(Manager()) << ", a start "
                                     << (fullscreen ? "in fullscreen" : "in a window")
                                     << ": the title was not reached: " << failure << "\nstderr:\n"
                                     << ReadWhole(Saved(errors));
    }

    // Taps key, which the program logs as line; then the manager and the
    // program have settled on what it asked.
    void Press(const char* key, const std::string& line)
    {
        ASSERT_TRUE(mRun->Acts(key, line)) << key << " did not act:\n" << ReadWhole(mRun->GetLog());
        ASSERT_NO_FATAL_FAILURE(Settle(*mRun, mManager.get()));
    }

    // Waits until the display server shows the window as expected answers
    // true for (what: the step, said on failure), then until the program
    // drew a frame since; the window then, which must not have moved
    // meanwhile, in shown.
    template <class Expected>
    void WaitForWindow(Expected expected, const std::string& what, OnScreen& shown)
    {
        shown = WaitForWindowWhere(mRun->GetPid(), expected, kStepLimit);
        ASSERT_TRUE(shown.mFound && expected(shown))
            << NameOf(Manager()) << ", " << what << "; the display server has the window " << Describe(shown)
            << "\nlog:\n"
            << ReadWhole(mRun->GetLog());
        ASSERT_TRUE(mRun->Refocus()) << ReadWhole(mRun->GetLog());
        const OnScreen then = WindowOf(mRun->GetPid());
        ASSERT_EQ(Describe(then), Describe(shown)) << NameOf(Manager()) << ", " << what << ": the window moved on";
    }

    // The screen shows the title whole and centred in the window's client area.
    void ExpectTitleShown(const OnScreen& shown, const std::string& what) const
    {
        SCOPED_TRACE(std::string(NameOf(Manager())) + ", " + what + ": the screen in " + Describe(shown));
        Picture screen;
        ASSERT_TRUE(ReadScreen(shown.mX, shown.mY, shown.mWidth, shown.mHeight, screen));
        ExpectTitleDrawnWhole(screen, 0, screen.mWidth);
    }

    // Fullscreen: over the whole screen, in the manager's fullscreen state
    // where it has one; the title shown whole.
    void ExpectFullscreen(const std::string& what)
    {
        const bool state = HasFullscreenState();
        OnScreen shown;
        ASSERT_NO_FATAL_FAILURE(WaitForWindow(
            [state](const OnScreen& at) {
                return at.mX == 0 && at.mY == 0 && at.mWidth == kScreenWidth && at.mHeight == kScreenHeight &&
                       at.mFullscreenState == state;
            },
            what + ": expected over the whole screen" + (state ? " in the fullscreen state" : ""), shown));
        ASSERT_NO_FATAL_FAILURE(ExpectTitleShown(shown, what));
    }

    // A window: width x height (i3: its tile) whole on the screen with its
    // frame, at place where one is given; the title shown whole. Where it
    // stands, in shown.
    void ExpectWindow(const std::string& what, const std::optional<Place>& place, OnScreen& shown,
                      int width = kWindowWidth, int height = kWindowHeight)
    {
        const bool tiles = Tiles();
        ASSERT_NO_FATAL_FAILURE(WaitForWindow(
            [&](const OnScreen& at) {
                const bool sized = tiles ? IsTheLoneTile(at) : at.mWidth == width && at.mHeight == height;
                return sized && !at.mFullscreenState && WholeOnTheScreen(at.mFrame) &&
                       (!place || (at.mX == place->mX && at.mY == place->mY));
            },
            what + ": expected " +
                (tiles ? std::string("i3's tile") : std::to_string(width) + "x" + std::to_string(height)) +
                " whole on the screen" +
                (place ? " at " + std::to_string(place->mX) + "," + std::to_string(place->mY) + ", " +
                             place->mWhy
                       : std::string()),
            shown));
        ASSERT_NO_FATAL_FAILURE(ExpectTitleShown(shown, what));
    }

    // Drags the frame's bottom-right corner by kDragX, kDragY with the
    // pointer (grab: where from its corner, CornerGrab), as the player does:
    // the pointer goes down, moves halfway, the rest of the way, and up,
    // each once the manager has handled the one before (one that reads the
    // pointer's place as it takes a press may find a burst over). Then the
    // pointer goes back to the screen's far corner.
    void DragTheCorner(const OnScreen& shown, int grab) const
    {
        const int x = shown.mFrame[0] + shown.mFrame[2] - 1 + grab;
        const int y = shown.mFrame[1] + shown.mFrame[3] - 1 + grab;
        const std::vector<std::vector<std::string>> steps = {
            {"mousemove", std::to_string(x), std::to_string(y), "mousedown", "1"},
            {"mousemove", std::to_string(x + kDragX / 2), std::to_string(y + kDragY / 2)},
            {"mousemove", std::to_string(x + kDragX), std::to_string(y + kDragY)},
            {"mouseup", "1"},
            {"mousemove", std::to_string(kScreenWidth - 1), std::to_string(kScreenHeight - 1)}};
        for (const std::vector<std::string>& step : steps)
        {
            ASSERT_TRUE(RunXdotool(step));
            ASSERT_TRUE(mManager->CaughtUp(kStepLimit)) << NameOf(Manager()) << " does not answer while dragged";
        }
    }

    // Alt+F4 ends the program in order.
    void EndWithAltF4() const
    {
        const int status = mRun->EndsWith("alt+F4");
        ASSERT_NE(status, -1) << "Alt+F4 did not end the program:\n" << ReadWhole(mRun->GetLog());
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    // "Config.ini" as the program writes it from the test's: only the
    // player's choice of mode and window size may differ (fullscreen, the
    // default, is written as no line).
    void ExpectSettings(bool fullscreen, int width, int height) const
    {
        EXPECT_EQ(ReadWhole(ConfigFile()), SettingsText(fullscreen, width, height));
    }

    std::filesystem::path ConfigFile() const { return mProduct / "Config" / "Config.ini"; }
    static std::string SettingsText(bool fullscreen, int width, int height)
    {
        return "FixedEngineFPS: 30.000000\r\nDoLogging: true\r\n\r\n[Video]\r\nWidthWindowed: " +
               std::to_string(width) + "\r\nHeightWindowed: " + std::to_string(height) + "\r\n" +
               (fullscreen ? "" : "Fullscreen: false\r\n") + "VSync: false\r\n\r\n[Input]\r\nController: NULL\r\n";
    }

    std::unique_ptr<MenuRun> mRun;
};

class Desktops : public DesktopRun<DesktopCase>
{
};

TEST_P(Desktops, AWindowFullscreenAndBackADragAndAStartInFullscreenShowTheTitleWhole)
{
    ASSERT_NO_FATAL_FAILURE(Start(false, "stderr.txt"));
    OnScreen start;
    ASSERT_NO_FATAL_FAILURE(ExpectWindow("at the start", StartPlace(), start));
    std::optional<OnScreen> back;
    std::optional<Place> backPlace;
    for (int round = 1; round <= 3; ++round)
    {
        const std::string trip = "round trip " + std::to_string(round);
        ASSERT_NO_FATAL_FAILURE(Press("alt+Return", kAltEnterLine));
        ASSERT_NO_FATAL_FAILURE(ExpectFullscreen(trip + ", fullscreen"));
        ASSERT_NO_FATAL_FAILURE(Press("alt+Return", kAltEnterLine));
        OnScreen shown;
        ASSERT_NO_FATAL_FAILURE(ExpectWindow(trip + ", back", backPlace, shown));
        if (!back)
        {
            back = shown;
            backPlace = Place{shown.mX, shown.mY, "where the first round trip left it"};
        }
    }
    int width = kWindowWidth;
    int height = kWindowHeight;
    if (const std::optional<int> grab = mManager ? mManager->CornerGrab() : std::nullopt)
    {
        ASSERT_NO_FATAL_FAILURE(DragTheCorner(*back, *grab));
        width += kDragX;
        height += kDragY;
        ASSERT_NO_FATAL_FAILURE(Settle(*mRun, mManager.get()));
        OnScreen dragged;
        ASSERT_NO_FATAL_FAILURE(ExpectWindow("the corner dragged", std::nullopt, dragged, width, height));
    }
    ASSERT_NO_FATAL_FAILURE(EndWithAltF4());
    ExpectSettings(false, width, height);
    EXPECT_EQ(ReadWhole(Saved("stderr.txt")), TileLine(start));

    ASSERT_NO_FATAL_FAILURE(Start(true, "stderr-fullscreen.txt"));
    ASSERT_NO_FATAL_FAILURE(ExpectFullscreen("a start in fullscreen"));
    ASSERT_NO_FATAL_FAILURE(EndWithAltF4());
    ExpectSettings(true, kWindowWidth, kWindowHeight);
    EXPECT_EQ(ReadWhole(Saved("stderr-fullscreen.txt")), "");
}

// A start in fullscreen under a manager new to the game.
class StartsInFullscreen : public DesktopRun<DesktopCase>
{
};

TEST_P(StartsInFullscreen, TheTitleShowsWholeAndAltEnterLeavesFullscreenAndComesBack)
{
    ASSERT_NO_FATAL_FAILURE(Start(true, "stderr.txt"));
    ASSERT_NO_FATAL_FAILURE(ExpectFullscreen("a start in fullscreen"));
    ASSERT_NO_FATAL_FAILURE(Press("alt+Return", kAltEnterLine));
    OnScreen shown;
    ASSERT_NO_FATAL_FAILURE(ExpectWindow("Alt+Enter to a window", std::nullopt, shown));
    ASSERT_NO_FATAL_FAILURE(Press("alt+Return", kAltEnterLine));
    ASSERT_NO_FATAL_FAILURE(ExpectFullscreen("Alt+Enter back to fullscreen"));
    ASSERT_NO_FATAL_FAILURE(EndWithAltF4());
    ExpectSettings(true, kWindowWidth, kWindowHeight);
    EXPECT_EQ(ReadWhole(Saved("stderr.txt")), "");
}

class DesktopToggles : public DesktopRun<ToggleCase>
{
protected:
    FullscreenToggle How() const { return std::get<2>(GetParam()); }

    // The desktop toggles the game window's fullscreen times over; then the
    // manager has handled every toggle and the program drew frames since.
    void ToggleByTheDesktop(int times)
    {
        const Window window = WaitForWindowOf(mRun->GetPid(), "Quendle", kStepLimit);
        ASSERT_NE(window, 0u) << "no game window";
        const std::string passedOn = "Menu test: pressed F11\r\n";
        for (int attempt = 1;; ++attempt)
        {
            const size_t before = CountOf(mRun->GetLog(), passedOn);
            ASSERT_TRUE(mManager->ToggleFullscreen(How(), window, times))
                << NameOf(Manager()) << " was not asked by its " << NameOf(How());
            ASSERT_NO_FATAL_FAILURE(Settle(*mRun, mManager.get()));
            // xfwm4 now and then passes a key it holds on to the window with
            // the focus, acting on nothing: the player presses it again.
            if (times > 1 || attempt == 3 || CountOf(mRun->GetLog(), passedOn) == before)
                break;
        }
    }

    // The game follows the window (fullscreen or not, what: the step) and
    // keeps its mode as the player's choice, saved at once; of what it did
    // it says nothing (stderr holds only what it said before, said), and no
    // manager changed.
    void ExpectFollowed(bool fullscreen, const std::string& what, const std::string& said)
    {
        // The game follows once the manager has settled, which may take it
        // frames past the test's own look; what it asks meanwhile is handled.
        EXPECT_TRUE(WaitForText(mRun->GetPid(), ConfigFile(),
                                SettingsText(fullscreen, kWindowWidth, kWindowHeight), kStepLimit))
            << NameOf(Manager()) << ", " << what << ": the game did not follow";
        ASSERT_NO_FATAL_FAILURE(Settle(*mRun, mManager.get()));
        if (fullscreen)
        {
            ASSERT_NO_FATAL_FAILURE(ExpectFullscreen(what));
        }
        else
        {
            OnScreen shown;
            ASSERT_NO_FATAL_FAILURE(ExpectWindow(what, std::nullopt, shown));
        }
        SCOPED_TRACE(std::string(NameOf(Manager())) + ", " + what);
        ExpectSettings(fullscreen, kWindowWidth, kWindowHeight);
        if (HasFailure())
            ADD_FAILURE() << "log:\n" << ReadWhole(mRun->GetLog());
        EXPECT_EQ(ReadWhole(Saved("stderr.txt")), said);
        EXPECT_EQ(CountOf(mRun->GetLog(), kManagerChangedLine), 0u);
    }
};

TEST_P(DesktopToggles, TheGameFollowsTheWindowAndAltEnterSwitchesFromTheStateItIsIn)
{
    ASSERT_NO_FATAL_FAILURE(Start(false, "stderr.txt"));
    OnScreen start;
    ASSERT_NO_FATAL_FAILURE(ExpectWindow("at the start", StartPlace(), start));
    const std::string said = TileLine(start);

    ASSERT_NO_FATAL_FAILURE(ToggleByTheDesktop(1));
    ASSERT_NO_FATAL_FAILURE(ExpectFollowed(true, "the desktop's toggle to fullscreen", said));
    ASSERT_NO_FATAL_FAILURE(ToggleByTheDesktop(1));
    ASSERT_NO_FATAL_FAILURE(ExpectFollowed(false, "the desktop's toggle back", said));

    ASSERT_NO_FATAL_FAILURE(Press("alt+Return", kAltEnterLine));
    ASSERT_NO_FATAL_FAILURE(ExpectFollowed(true, "Alt+Enter after the desktop's toggles", said));
    ASSERT_NO_FATAL_FAILURE(Press("alt+Return", kAltEnterLine));
    ASSERT_NO_FATAL_FAILURE(ExpectFollowed(false, "Alt+Enter back", said));

    // However the quick toggles race the game's following, the game ends in
    // the state the window ended in.
    ASSERT_NO_FATAL_FAILURE(ToggleByTheDesktop(10));
    const bool fullscreen = WindowOf(mRun->GetPid()).mFullscreenState;
    const std::string quick = std::string("ten quick toggles by the desktop, the window left ") +
                              (fullscreen ? "in fullscreen" : "a window");
    ASSERT_NO_FATAL_FAILURE(ExpectFollowed(fullscreen, quick, said));

    ASSERT_NO_FATAL_FAILURE(EndWithAltF4());
    ExpectSettings(fullscreen, kWindowWidth, kWindowHeight);
    EXPECT_EQ(ReadWhole(Saved("stderr.txt")), said);
}

const NamedProgram kPrograms[] = {
    {"Marrowby_TOSK", MARROWBY_TOSK_MENU_TEST_PATH},
    {"Marrowby", MARROWBY_MENU_TEST_PATH},
};

const WindowManagerKind kManagers[] = {WindowManagerKind::kNone,     WindowManagerKind::kOpenbox,
                                       WindowManagerKind::kXfwm4,    WindowManagerKind::kMetacity,
                                       WindowManagerKind::kI3,       WindowManagerKind::kTwm};

std::string CaseName(const ::testing::TestParamInfo<DesktopCase>& info)
{
    return std::string(std::get<0>(info.param).mName) + "_" + NameOf(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Managers, Desktops,
                         ::testing::Combine(::testing::ValuesIn(kPrograms), ::testing::ValuesIn(kManagers)),
                         CaseName);

INSTANTIATE_TEST_SUITE_P(Fluxbox, StartsInFullscreen,
                         ::testing::Combine(::testing::ValuesIn(kPrograms),
                                            ::testing::Values(WindowManagerKind::kFluxbox)),
                         CaseName);

// The ways each manager lets the player toggle fullscreen: its own key or
// command, or a pager's request where it has neither.
const std::tuple<WindowManagerKind, FullscreenToggle> kToggles[] = {
    {WindowManagerKind::kXfwm4, FullscreenToggle::kKey},
    {WindowManagerKind::kOpenbox, FullscreenToggle::kClientMessage},
    {WindowManagerKind::kMetacity, FullscreenToggle::kClientMessage},
    {WindowManagerKind::kI3, FullscreenToggle::kCommand},
};

std::vector<ToggleCase> ToggleCases()
{
    std::vector<ToggleCase> cases;
    for (const NamedProgram& program : kPrograms)
        for (const auto& [manager, how] : kToggles)
            cases.emplace_back(program, manager, how);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Managers, DesktopToggles, ::testing::ValuesIn(ToggleCases()),
                         [](const ::testing::TestParamInfo<ToggleCase>& info) {
                             return std::string(std::get<0>(info.param).mName) + "_" +
                                    NameOf(std::get<1>(info.param)) + "_" + NameOf(std::get<2>(info.param));
                         });
} // namespace
