// Both programs started twice on one display, as a player does, under no
// window manager and under openbox, xfwm4 and fluxbox (each binds Alt+F4 to
// its close): a start in a window of 640 x 360, Alt+Enter to fullscreen and
// back three times, Alt+F4; then "Config.ini" set to fullscreen and a start
// in fullscreen with the same user folder. The second start reaches the title
// in fullscreen and runs on until the Alt+F4 it is sent. Each run ends with
// exit code 0 and its log names Alt+F4 as what ended it, once.

#include "tests/app/e2e/MenuRun.h"
#include "tests/app/e2e/OwnDisplayRun.h"
#include "tests/support/WindowManagers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <sys/wait.h>
#include <tuple>
#include <vector>

namespace
{
using namespace e2e;

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
constexpr const char* kTitleLine = "#### The title's first frame is on the screen";
// What the programs log for a Windows key, which does nothing else.
constexpr const char* kWindowsKeyLine = "************************** Windows key **************************";
constexpr const char* kEndCause = "The game ends: ";

using SessionCase = std::tuple<NamedProgram, WindowManagerKind>;

class StartAfterAClosedSession : public OwnDisplayRun<SessionCase>
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartDisplay("1920x1080x24", Manager())); }

    const NamedProgram& Program() const { return std::get<0>(GetParam()); }
    WindowManagerKind Manager() const { return std::get<1>(GetParam()); }

    std::string Log() const { return ReadWhole(mRun->GetLog()); }

    // Starts the program in fullscreen or in a window of 640 x 360 and waits
    // for its title on the screen and the window manager's answer to the mode.
    void Start(bool fullscreen)
    {
        WriteWindowConfig(mProduct, fullscreen, 640, 360);
        mRun = std::make_unique<MenuRun>(Program().mPath, mHome.Path());
        const char* start = fullscreen ? "the start in fullscreen" : "the start in a window";
        ASSERT_TRUE(WaitForText(mRun->GetPid(), mRun->GetLog(), kTitleLine, kStartLimit))
            << NameOf(Manager()) << ", " << start << ": no title:\n"
            << Log();
        ASSERT_TRUE(mRun->WaitForAnswer(0)) << NameOf(Manager()) << ", " << start << ":\n" << Log();
    }

    // The window has the focus and the keyboard reaches the program: a
    // Windows key, tapped until the program logs it (it may read the keyboard
    // only a frame after it took the focus).
    void TakeKeyboard()
    {
        const Window window = WaitForWindowOf(mRun->GetPid(), "Quendle", kStepLimit);
        ASSERT_NE(window, 0u) << "no window titled Quendle:\n" << Log();
        ASSERT_TRUE(Focus(window));
        for (int attempt = 0; attempt < 10; ++attempt)
        {
            const size_t before = CountOf(mRun->GetLog(), kWindowsKeyLine);
            ASSERT_TRUE(Tap("super"));
            if (WaitForCount(mRun->GetPid(), mRun->GetLog(), kWindowsKeyLine, before + 1, std::chrono::seconds(10)))
                return;
        }
        FAIL() << NameOf(Manager()) << ": the keyboard does not reach the program:\n" << Log();
    }

    // Alt+Enter, and the window manager's answer to the mode it asks for.
    void SwitchMode()
    {
        const size_t taps = CountOf(mRun->GetLog(), kAltEnterLine);
        const size_t answers = mRun->Answers();
        ASSERT_TRUE(TapFor(mRun->GetPid(), mRun->GetLog(), "alt+Return", kAltEnterLine, taps + 1))
            << NameOf(Manager()) << ": Alt+Enter did not act:\n"
            << Log();
        ASSERT_TRUE(mRun->WaitForAnswer(answers)) << NameOf(Manager()) << ": no answer to Alt+Enter:\n" << Log();
        ASSERT_NO_FATAL_FAILURE(TakeKeyboard());
    }

    // Alt+F4 ends the program with exit code 0, and its log names Alt+F4 (a
    // manager's close taken for it too) as the one cause of its end.
    void EndWithAltF4(const std::string& run)
    {
        const int status = mRun->EndsWith("alt+F4");
        const std::string log = Log();
        ASSERT_NE(status, -1) << run << ": Alt+F4 did not end the program:\n" << log;
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(CountOf(mRun->GetLog(), kEndCause), 1u) << run << ":\n" << log;
        const std::string expected = std::string(kEndCause) + "Alt+F4\r\n";
        EXPECT_NE(log.find(expected), std::string::npos)
            << run << ": the log does not name Alt+F4 as the cause of the end:\n"
            << log.substr(log.find(kEndCause) == std::string::npos ? log.size() : log.find(kEndCause));
    }

    std::unique_ptr<MenuRun> mRun;
};

TEST_P(StartAfterAClosedSession, AStartInFullscreenAfterRoundTripsAndAltF4EndsOnlyOnItsOwnAltF4)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    ASSERT_NO_FATAL_FAILURE(TakeKeyboard());
    for (int tap = 0; tap < 6; ++tap)
        ASSERT_NO_FATAL_FAILURE(SwitchMode());
    ASSERT_NO_FATAL_FAILURE(EndWithAltF4("the start in a window"));

    ASSERT_NO_FATAL_FAILURE(Start(true));
    const OnScreen shown = WaitForWindowWhere(
        mRun->GetPid(),
        [](const OnScreen& at) {
            return at.mX == 0 && at.mY == 0 && at.mWidth == kScreenWidth && at.mHeight == kScreenHeight;
        },
        kStepLimit);
    ASSERT_TRUE(shown.mFound && shown.mWidth == kScreenWidth && shown.mHeight == kScreenHeight)
        << NameOf(Manager()) << ": the second start is not over the whole screen:\n"
        << Log();
    ASSERT_NO_FATAL_FAILURE(TakeKeyboard());
    ASSERT_NO_FATAL_FAILURE(EndWithAltF4("the start in fullscreen"));
}

const NamedProgram kPrograms[] = {
    {"Marrowby_TOSK", MARROWBY_TOSK_PATH},
    {"Marrowby", MARROWBY_PATH},
};

const WindowManagerKind kManagers[] = {WindowManagerKind::kNone, WindowManagerKind::kOpenbox,
                                       WindowManagerKind::kXfwm4, WindowManagerKind::kFluxbox};

INSTANTIATE_TEST_SUITE_P(Managers, StartAfterAClosedSession,
                         ::testing::Combine(::testing::ValuesIn(kPrograms), ::testing::ValuesIn(kManagers)),
                         [](const ::testing::TestParamInfo<SessionCase>& info) {
                             return std::string(std::get<0>(info.param).mName) + "_" +
                                    NameOf(std::get<1>(info.param));
                         });
} // namespace
