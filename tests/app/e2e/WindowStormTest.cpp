// Both programs under a window manager's storm (WindowStorm.h) from their
// start, on a display of their own with no window manager and under openbox:
// synthetic ConfigureNotify at up to 20,000 a second and focus changes at 100
// a second to each window, and the real keyboard focus handed away and back
// ten times a second. i3 sent a game window some 2,000 ConfigureNotify a
// second; at ten times that, a read of the display server that queued each
// raw event and each change of focus never ended (SDL walks its queue again
// for each move or size it coalesces). A frame takes a bounded part of such
// news, so the frames go on: the title comes within a count of frames, the
// splash is gone by then, and a request to end (SIGTERM, the window's close
// request, Alt+F4 on the keyboard) ends the program in order within a count
// of frames. The storm's news is no player's: "Config.ini" keeps the
// player's window and nothing is said.
//
// Frames are counted in the log ("Menu test: frame"); the engine's clock
// steps a thirtieth of a second a frame. The bounds:
// - the title: from the first frame to the title menu taking input, the
//   logo's 4.5 s (135 frames) and the start-up's first frames, whose clock
//   stands still until they come steadily, took 150 frames without a storm;
//   600 is room for a start-up slowed by a loaded machine, and ends a
//   program that runs on without reaching the title.
// - a request to end: the program ends a frame or two after it hears it; 90
//   frames (3 s of the engine's clock) leave room for news of the window
//   taken over several frames before the request.
// A program whose frames stop altogether (the event pump never returns)
// fails on the limits of a broken run (E2ESupport.h) and is killed.

#include "tests/app/e2e/MenuRun.h"
#include "tests/app/e2e/OwnDisplayRun.h"
#include "tests/app/e2e/WindowStorm.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace
{
using namespace e2e;

constexpr StormRates kStorm{20000, 100, 10};
constexpr size_t kTitleFrames = 600;
constexpr size_t kEndFrames = 90;
// Frames the title runs under the storm before the request to end.
constexpr size_t kStormedFrames = 30;

const std::string kFrameLine = "Menu test: frame\r\n";

enum class Request
{
    Signal,
    CloseRequest,
    AltF4
};

struct StormCase
{
    const char* mName;
    const char* mPath;
    WindowManagerKind mManager;
    Request mRequest;
};

const char* NameOf(Request request)
{
    switch (request)
    {
    case Request::Signal:
        return "SIGTERM";
    case Request::CloseRequest:
        return "CloseRequest";
    case Request::AltF4:
        return "AltF4";
    }
    return "";
}

void PrintTo(const StormCase& run, std::ostream* out)
{
    *out << run.mName << " under " << NameOf(run.mManager) << ", " << NameOf(run.mRequest);
}

// How many times what stands in text before end.
size_t CountIn(const std::string& text, const std::string& what, size_t end = std::string::npos)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos && at < end; at = text.find(what, at + 1))
        ++count;
    return count;
}

// The log's last lines but the frames', enough to see where the program stood.
std::string LogEnd(const std::filesystem::path& log)
{
    std::istringstream text(ReadWhole(log));
    std::string kept;
    for (std::string line; std::getline(text, line);)
    {
        if ((line + "\n").find(kFrameLine) == std::string::npos)
            kept += line + "\n";
    }
    return kept.size() > 3000 ? "...\n" + kept.substr(kept.size() - 3000) : kept;
}

// What the storm did so far.
std::string Sent(const WindowStorm& storm)
{
    return std::to_string(storm.ConfiguresToGame()) + " ConfigureNotify sent to the game window, its focus handed away " +
           std::to_string(storm.HandOffs()) + " times";
}

// Whether the child ended (looked at, not reaped: its run reaps it).
bool Ended(pid_t pid)
{
    siginfo_t ended{};
    return waitid(P_PID, id_t(pid), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 || ended.si_pid != 0;
}

class UnderAWindowStorm : public OwnDisplayRun<StormCase>
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartDisplay("1920x1080x24", GetParam().mManager)); }

    // Waits for the title menu to take input, within kTitleFrames of the
    // first frame; fails when frames stop coming for kStepLimit.
    void ExpectTitleWithinFrames(const MenuRun& run, const WindowStorm& storm)
    {
        const std::filesystem::path& log = run.GetLog();
        // The start-up's last line: the frames follow at once.
        ASSERT_TRUE(WaitForText(run.GetPid(), log, "Running command line arguments (second pass)", kStartLimit))
            << (Ended(run.GetPid()) ? "the program ended" : "the program ran on")
            << " without ending its start-up under the storm (" << Sent(storm) << "):\n"
            << LogEnd(log);
        ASSERT_TRUE(WaitForText(run.GetPid(), log, kFrameLine, kStepLimit))
            << (Ended(run.GetPid()) ? "the program ended" : "the program ran on")
            << " without a frame after its start-up under the storm (" << Sent(storm) << "):\n"
            << LogEnd(log);
        size_t frames = 0;
        auto progress = std::chrono::steady_clock::now();
        for (;;)
        {
            const std::string text = ReadWhole(log);
            const size_t title = text.find(InputLine("TitleMenu"));
            if (title != std::string::npos)
            {
                EXPECT_LE(CountIn(text, kFrameLine, title), kTitleFrames) << "frames before the title";
                return;
            }
            const size_t now = CountIn(text, kFrameLine);
            ASSERT_LE(now, kTitleFrames) << "no title within " << kTitleFrames << " frames:\n" << LogEnd(log);
            ASSERT_FALSE(Ended(run.GetPid())) << "ended before the title:\n" << LogEnd(log);
            if (now != frames)
            {
                frames = now;
                progress = std::chrono::steady_clock::now();
            }
            ASSERT_LT(std::chrono::steady_clock::now() - progress, kStepLimit)
                << "no frame for " << kStepLimit.count() << " s after " << frames
                << " frames, before the title: the frame loop is stuck under the storm (" << Sent(storm) << "):\n"
                << LogEnd(log);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // Asks the program to end as the case says; the frames logged by then.
    size_t RequestEnd(MenuRun& run, WindowStorm& storm)
    {
        const pid_t pid = run.GetPid();
        if (GetParam().mRequest == Request::AltF4)
        {
            // The keys go to the window with the focus: the storm leaves it
            // to the game window, as a window manager does while the player
            // types, and goes on with its ConfigureNotify.
            EXPECT_TRUE(storm.HoldFocusOnGame(kStepLimit));
            EXPECT_TRUE(Focus(WaitForWindowOf(pid, "Quendle", kStepLimit)));
            EXPECT_TRUE(WaitForKeyboard(pid, run.GetLog())) << LogEnd(run.GetLog());
        }
        const size_t frames = CountOf(run.GetLog(), kFrameLine);
        switch (GetParam().mRequest)
        {
        case Request::Signal:
            kill(pid, SIGTERM);
            break;
        case Request::CloseRequest:
            EXPECT_TRUE(CloseWindowOf(pid, "Quendle"));
            break;
        case Request::AltF4:
            EXPECT_TRUE(Tap("alt+F4"));
            break;
        }
        return frames;
    }
};

TEST_P(UnderAWindowStorm, TheTitleComesAndARequestToEndIsObeyedWithinCountsOfFrames)
{
    WriteWindowConfig(mProduct, false, 640, 360);
    MenuRun run(GetParam().mPath, mHome.Path(), {"VELK_MENU_TEST_FRAME_LINES=1", "VELK_MENU_TEST_LOGO_RUNS=1"},
                Saved("stderr.txt"));
    ASSERT_GT(run.GetPid(), 0);
    WindowStorm storm(run.GetPid(), kStorm);
    ASSERT_TRUE(storm.IsRunning());
    const std::filesystem::path& log = run.GetLog();

    ASSERT_NO_FATAL_FAILURE(ExpectTitleWithinFrames(run, storm));
    ASSERT_GT(storm.ConfiguresToGame(), 0) << "the storm reached the game window";
    {
        Display* display = OpenTestDisplay();
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(SplashWindowOf(display, run.GetPid()), 0u) << "the splash is still mapped at the title";
        XCloseDisplay(display);
    }

    // The title's frames go on under the storm.
    const long stormed = storm.ConfiguresToGame();
    ASSERT_TRUE(WaitForCount(run.GetPid(), log, kFrameLine, CountOf(log, kFrameLine) + kStormedFrames, kStepLimit))
        << "the frames stopped at the title under the storm:\n"
        << LogEnd(log);
    ASSERT_GT(storm.ConfiguresToGame(), stormed) << "the storm went on";

    const size_t asked = RequestEnd(run, storm);
    size_t after = 0;
    const int status = run.EndsWhile([&] {
        after = CountOf(log, kFrameLine) - asked;
        return after <= kEndFrames;
    });
    ASSERT_NE(status, -1) << "no end, " << after << " frames after " << NameOf(GetParam().mRequest)
                          << " under the storm (" << Sent(storm) << "):\n"
                          << LogEnd(log);
    EXPECT_LE(CountOf(log, kFrameLine) - asked, kEndFrames) << "frames after " << NameOf(GetParam().mRequest);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(ReadWhole(log).find(": Exiting\r\n"), std::string::npos) << LogEnd(log);

    EXPECT_EQ(ReadWhole(Saved("stderr.txt")), "");
    const std::string settings = ReadWhole(mProduct / "Config" / "Config.ini");
    EXPECT_NE(settings.find("Fullscreen: false\r\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("WidthWindowed: 640\r\nHeightWindowed: 360\r\n"), std::string::npos) << settings;
    EXPECT_EQ(settings.find("WidthFullscreen"), std::string::npos) << settings;
}

std::vector<StormCase> Cases()
{
    std::vector<StormCase> cases;
    for (const NamedProgram program :
         {NamedProgram{"Marrowby_TOSK", MARROWBY_TOSK_MENU_TEST_PATH}, NamedProgram{"Marrowby", MARROWBY_MENU_TEST_PATH}})
        for (const WindowManagerKind manager : {WindowManagerKind::kNone, WindowManagerKind::kOpenbox})
            for (const Request request : {Request::Signal, Request::CloseRequest, Request::AltF4})
                cases.push_back({program.mName, program.mPath, manager, request});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, UnderAWindowStorm, ::testing::ValuesIn(Cases()), [](const auto& info) {
    return std::string(info.param.mName) + "_" + NameOf(info.param.mManager) + "_" + NameOf(info.param.mRequest);
});
} // namespace
