// Both programs under a window manager's storm (WindowStorm.h) from their
// start, on a display of their own with no window manager and under openbox,
// a storm of each kind:
// - ConfigureNotify: synthetic ConfigureNotify at up to 20,000 a second and
//   focus changes at 100 a second to each window, and the real keyboard
//   focus handed away and back ten times a second. i3 sent a game window
//   some 2,000 ConfigureNotify a second; at ten times that, a read of the
//   display server that queued each raw event and each change of focus never
//   ended (SDL walks its queue again for each move or size it coalesces).
// - PropertyNotify: _NET_WM_STATE rewritten as it stands, as a misbehaving
//   pager does, or a string property of the storm's own rewritten with
//   other contents each time, 10,000 times a second; 1,000 under openbox,
//   which hears each rewrite too: it fell behind for good at 5,000, and at
//   2,500 answered Alt+Enter late at times, after more than 90 frames.
// - focus: 1,000 synthetic FocusOut/FocusIn pairs a second to each window
//   and the real focus handed away and back ten times a second.
// A frame takes a bounded part of such news, so the frames go on: the title
// comes within a count of frames, the splash is gone by then, the frames
// are kept, and Alt+Enter and then a request to end (SIGTERM, the window's
// close request, Alt+F4 on the keyboard: each under ConfigureNotify, one
// under each other storm) are obeyed within counts of frames.
// The storm's news is no player's: "Config.ini" keeps the player's window
// and nothing is said.
//
// Frames are counted in the log ("Menu test: frame"); the engine's clock
// steps a thirtieth of a second a frame. The bounds:
// - the title: from the first frame to the title menu taking input, the
//   logo's 4.5 s (135 frames) and the start-up's first frames, whose clock
//   stands still until they come steadily, took 150 frames without a storm;
//   600 is room for a start-up slowed by a loaded machine, and ends a
//   program that runs on without reaching the title.
// - the frames kept: frames over spans of the storm's own rounds, stormed,
//   against frames over as many rounds of the storm sending nothing, spans
//   of each kind in turn. At a load of 40 on 8 cores, calm spans against
//   calm spans came to 60-115 % (the frame rate of a program that shares
//   the processors with others swings that much), and a stand-in client
//   that takes in each read only what was queued and looks at
//   _NET_WM_STATE once kept 77-110 % under every storm here; programs that
//   handle each PropertyNotify or change of focus on their own kept 2-31 %,
//   or drew no frame at all. A third, about half the least calm ratio, is
//   kept by a sound program and missed by those.
// - Alt+Enter: heard a few frames after the key; the window manager's
//   answer took up to 32 frames under the storms a program took in, so 90
//   frames (3 s of the engine's clock) leave room.
// - a request to end: the program ends a frame or two after it hears it; 90
//   frames leave room for news of the window taken over several frames
//   before the request.
// A program whose frames stop altogether (the event pump never returns)
// fails on the limits of a broken run (E2ESupport.h) and is killed.

#include "tests/app/e2e/MenuRun.h"
#include "tests/app/e2e/OwnDisplayRun.h"
#include "tests/app/e2e/WindowStorm.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace
{
using namespace e2e;

constexpr size_t kTitleFrames = 600;
constexpr size_t kEndFrames = 90;
constexpr size_t kSwitchFrames = 90;
// Frames the title runs under the storm before the frames kept are counted.
constexpr size_t kStormedFrames = 30;
// Spans of each kind, calm and stormed, the storm's rounds a span lasts, and
// the least share of the calm spans' frames the stormed ones keep.
constexpr int kSpans = 4;
constexpr long kSpanRounds = 50;
constexpr size_t kKeptPercent = 33;

enum class Request
{
    Signal,
    CloseRequest,
    AltF4
};

struct StormKind
{
    const char* mName;
    StormRates mRates;        // with no window manager
    StormRates mManagedRates; // under openbox
    // The one request to end the program that meets this storm, where not
    // each: each meets a storm of every kind of news one way or another.
    std::optional<Request> mEndedBy;
};

const StormKind kStorms[] = {
    {"Configures", {20000, 100, 10, 0, 0}, {20000, 100, 10, 0, 0}, std::nullopt},
    {"States", {0, 0, 0, 10000, 0}, {0, 0, 0, 1000, 0}, Request::CloseRequest},
    {"OwnProperty", {0, 0, 0, 0, 10000}, {0, 0, 0, 0, 1000}, Request::Signal},
    {"Focus", {0, 1000, 10, 0, 0}, {0, 1000, 10, 0, 0}, Request::AltF4},
};

const std::string kFrameLine = "Menu test: frame\r\n";
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;


struct StormCase
{
    const char* mName;
    const char* mPath;
    WindowManagerKind mManager;
    StormKind mStorm;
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
    *out << run.mName << " under " << NameOf(run.mManager) << ", " << run.mStorm.mName << ", " << NameOf(run.mRequest);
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
    return std::to_string(storm.ConfiguresToGame()) + " ConfigureNotify and " + std::to_string(storm.FocusPairsToGame()) +
           " focus pairs sent to the game window, its properties rewritten " + std::to_string(storm.PropertiesOfGame()) +
           " times and its focus handed away " + std::to_string(storm.HandOffs()) + " times in " +
           std::to_string(storm.Rounds()) + " rounds";
}

// All the storm sent the game window so far.
long SentToGame(const WindowStorm& storm)
{
    return storm.ConfiguresToGame() + storm.FocusPairsToGame() + storm.PropertiesOfGame() + storm.HandOffs();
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

    // Frames drawn over a count of the storm's rounds.
    size_t FramesOverRounds(const MenuRun& run, const WindowStorm& storm, long rounds)
    {
        const long from = storm.Rounds();
        const size_t before = CountOf(run.GetLog(), kFrameLine);
        EXPECT_TRUE(storm.WaitForRounds(from + rounds, kStepLimit)) << "the storm's rounds stopped";
        return CountOf(run.GetLog(), kFrameLine) - before;
    }

    // Frames drawn over a count of calm rounds (frames), counted once the
    // program has read all the storm sent before; the storm goes on after.
    void CountCalmFrames(const MenuRun& run, WindowStorm& storm, long rounds, size_t& frames)
    {
        const pid_t pid = run.GetPid();
        ASSERT_TRUE(storm.Calm(true, kStepLimit)) << "the storm did not calm down";
        // The display server hands a client its events in order: once a key
        // typed now is read, so is all the storm sent.
        ASSERT_TRUE(Focus(WaitForWindowOf(pid, "Quendle", kStepLimit)));
        ASSERT_TRUE(WaitForKeyboard(pid, run.GetLog())) << LogEnd(run.GetLog());
        frames = FramesOverRounds(run, storm, rounds);
        ASSERT_TRUE(storm.Calm(false, kStepLimit)) << "the storm did not start again";
    }

    // The frames of kSpans spans of kSpanRounds of the storm's rounds,
    // stormed, keep kKeptPercent at least of those of as many calm spans,
    // each calm one before a stormed one, so that a load that changes
    // meanwhile weighs on both alike.
    void ExpectFramesKept(const MenuRun& run, WindowStorm& storm)
    {
        size_t calm = 0;
        size_t stormed = 0;
        for (int span = 0; span < kSpans; ++span)
        {
            size_t frames = 0;
            ASSERT_NO_FATAL_FAILURE(CountCalmFrames(run, storm, kSpanRounds, frames));
            calm += frames;
            stormed += FramesOverRounds(run, storm, kSpanRounds);
        }
        ASSERT_GT(calm, 0u);
        EXPECT_GE(stormed * 100, calm * kKeptPercent)
            << "frames kept under the storm: " << stormed << " against " << calm << " calm over " << kSpans << " spans of "
            << kSpanRounds << " of the storm's rounds each (" << Sent(storm) << ")";
    }

    // Waits until done answers true within limit frames of the asked-th;
    // false when more frames came first, the frames stopped for kStepLimit
    // or the program ended. frames: the frames since asked.
    template <class Done>
    bool WithinFrames(const MenuRun& run, size_t asked, size_t limit, size_t& frames, Done done)
    {
        auto progress = std::chrono::steady_clock::now();
        for (;;)
        {
            const size_t now = CountOf(run.GetLog(), kFrameLine) - asked;
            if (done())
                return true;
            if (now > limit || Ended(run.GetPid()))
                return false;
            if (now != frames)
            {
                frames = now;
                progress = std::chrono::steady_clock::now();
            }
            if (std::chrono::steady_clock::now() - progress > kStepLimit)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // Alt+Enter under the storm: the program says it heard it, takes its
    // window manager's answer and shows its window over the whole screen (in
    // the manager's fullscreen where there is one), each within
    // kSwitchFrames of the key.
    void ExpectAltEnterObeyed(MenuRun& run, WindowStorm& storm)
    {
        const pid_t pid = run.GetPid();
        const std::filesystem::path& log = run.GetLog();
        // The storm leaves the game window the focus while the player types.
        ASSERT_TRUE(storm.HoldFocusOnGame(kStepLimit));
        ASSERT_TRUE(Focus(WaitForWindowOf(pid, "Quendle", kStepLimit)));
        ASSERT_TRUE(WaitForKeyboard(pid, log)) << LogEnd(log);
        const size_t asked = CountOf(log, kFrameLine);
        const size_t heard = CountOf(log, kAltEnterLine);
        const size_t answers = run.Answers();
        ASSERT_TRUE(Tap("alt+Return"));
        size_t frames = 0;
        ASSERT_TRUE(WithinFrames(run, asked, kSwitchFrames, frames, [&] { return CountOf(log, kAltEnterLine) > heard; }))
            << "Alt+Enter not heard, " << frames << " frames after it under the storm (" << Sent(storm) << "):\n"
            << LogEnd(log);
        // The keys were read: the focus is handed about again while the
        // window manager answers.
        storm.LetFocusGo();
        ASSERT_TRUE(WithinFrames(run, asked, kSwitchFrames, frames, [&] { return run.Answers() > answers; }))
            << "no answer to Alt+Enter, " << frames << " frames after it under the storm (" << Sent(storm)
            << "):\n"
            << LogEnd(log);
        const bool managed = GetParam().mManager != WindowManagerKind::kNone;
        OnScreen shown;
        EXPECT_TRUE(WithinFrames(run, asked, kSwitchFrames, frames, [&] {
            shown = WindowOf(pid);
            return shown.mFound && shown.mX == 0 && shown.mY == 0 && shown.mWidth == kScreenWidth &&
                   shown.mHeight == kScreenHeight && (shown.mFullscreenState || !managed);
        })) << "the window is not in fullscreen " << frames << " frames after Alt+Enter: " << shown.mWidth << "x"
            << shown.mHeight << " at " << shown.mX << "," << shown.mY
            << (shown.mFullscreenState ? ", fullscreen state" : ", no fullscreen state") << " (" << Sent(storm)
            << "):\n"
            << LogEnd(log);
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

TEST_P(UnderAWindowStorm, TheFramesAreKeptAndAltEnterAndARequestToEndAreObeyedWithinCountsOfFrames)
{
    WriteWindowConfig(mProduct, false, 640, 360);
    MenuRun run(GetParam().mPath, mHome.Path(), {"VELK_MENU_TEST_FRAME_LINES=1", "VELK_MENU_TEST_LOGO_RUNS=1"},
                Saved("stderr.txt"));
    ASSERT_GT(run.GetPid(), 0);
    const StormKind& kind = GetParam().mStorm;
    WindowStorm storm(run.GetPid(), GetParam().mManager == WindowManagerKind::kNone ? kind.mRates : kind.mManagedRates);
    ASSERT_TRUE(storm.IsRunning());
    const std::filesystem::path& log = run.GetLog();

    ASSERT_NO_FATAL_FAILURE(ExpectTitleWithinFrames(run, storm));
    ASSERT_GT(SentToGame(storm), 0) << "the storm reached the game window";
    {
        Display* display = OpenTestDisplay();
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(SplashWindowOf(display, run.GetPid()), 0u) << "the splash is still mapped at the title";
        XCloseDisplay(display);
    }

    // The title's frames go on under the storm.
    const long stormed = SentToGame(storm);
    ASSERT_TRUE(WaitForCount(run.GetPid(), log, kFrameLine, CountOf(log, kFrameLine) + kStormedFrames, kStepLimit))
        << "the frames stopped at the title under the storm:\n"
        << LogEnd(log);
    // A storm starved of the processor by a loaded machine may not have
    // gone a round during those frames: the next two are its own.
    ASSERT_TRUE(storm.WaitForRounds(storm.Rounds() + 2, kStepLimit));
    ASSERT_GT(SentToGame(storm), stormed) << "the storm went on";

    ASSERT_NO_FATAL_FAILURE(ExpectFramesKept(run, storm));
    ASSERT_NO_FATAL_FAILURE(ExpectAltEnterObeyed(run, storm));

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
    // Alt+Enter's fullscreen is the game's first choice, which goes unwritten.
    EXPECT_EQ(settings.find("Fullscreen: false\r\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("WidthWindowed: 640\r\nHeightWindowed: 360\r\n"), std::string::npos) << settings;
    EXPECT_EQ(settings.find("WidthFullscreen"), std::string::npos) << settings;
}

std::vector<StormCase> Cases()
{
    std::vector<StormCase> cases;
    for (const NamedProgram program :
         {NamedProgram{"Marrowby_TOSK", MARROWBY_TOSK_MENU_TEST_PATH}, NamedProgram{"Marrowby", MARROWBY_MENU_TEST_PATH}})
        for (const WindowManagerKind manager : {WindowManagerKind::kNone, WindowManagerKind::kOpenbox})
            for (const StormKind& storm : kStorms)
                for (const Request request : {Request::Signal, Request::CloseRequest, Request::AltF4})
                    if (!storm.mEndedBy || *storm.mEndedBy == request)
                        cases.push_back({program.mName, program.mPath, manager, storm, request});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, UnderAWindowStorm, ::testing::ValuesIn(Cases()), [](const auto& info) {
    return std::string(info.param.mName) + "_" + NameOf(info.param.mManager) + "_" + info.param.mStorm.mName + "_" +
           NameOf(info.param.mRequest);
});
} // namespace
