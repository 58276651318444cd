// Both programs idle at the title in a window of 640 x 360, VSync off, on a
// display with no window manager, under openbox and under i3: over 100
// frames in which no X event arrives, the main thread waits for no X reply
// that the program's own code asked for. With no news of the window there is
// nothing to ask the display server; what it says comes as events. The GL
// driver's own waits (Mesa's software drawing asks for the drawable's size
// as it starts a frame and waits for the server to take each picture) are
// counted apart and allowed.
//
// The X reply counter (tests/support/XReplyCounter.h) goes into the program
// with LD_PRELOAD, after the sanitizer's runtime in a build that has one (it
// must come first); the program logs its counts each frame. The failure
// message has the counts a frame, the program's and the driver's.

#include "tests/app/e2e/MenuRun.h"
#include "tests/app/e2e/OwnDisplayRun.h"
#include "tests/support/WindowManagers.h"
#include "tests/support/XReplyCounter.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <vector>

namespace
{
using namespace e2e;

constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 360;
constexpr size_t kFrames = 100;
// Frames after the title settled that may pass before kFrames without an
// event: a window that hears news all the time never goes idle.
constexpr size_t kFrameLimit = 2000;

using IdleCase = std::tuple<NamedProgram, WindowManagerKind>;

// The counts the run logged, one a frame, in order.
std::vector<XReplyCounts> ReadCounts(const std::filesystem::path& log)
{
    std::istringstream text(ReadWhole(log));
    std::vector<XReplyCounts> counts;
    for (std::string line; std::getline(text, line);)
    {
        // After the line's time.
        const size_t at = line.find("Menu test: X so far: ");
        unsigned long long ours = 0;
        unsigned long long driver = 0;
        unsigned long long events = 0;
        if (at != std::string::npos && std::sscanf(line.c_str() + at,
                                                   "Menu test: X so far: %llu replies waited for by ours, "
                                                   "%llu by the GL driver, %llu events read",
                                                   &ours, &driver, &events) == 3)
            counts.push_back({ours, driver, events});
    }
    return counts;
}

// The first of kFrames frames in a row from first on that read no event;
// counts.size() when there is none yet.
size_t QuietSpan(const std::vector<XReplyCounts>& counts, size_t first)
{
    for (size_t at = first; at + kFrames < counts.size(); ++at)
    {
        if (counts[at + kFrames].mEvents == counts[at].mEvents)
            return at;
    }
    return counts.size();
}

// What member (&XReplyCounts::mOurs, ...) counted over the kFrames frames
// from at: in all, and the least and most in a frame.
std::string Tally(const std::vector<XReplyCounts>& counts, size_t at, uint64_t XReplyCounts::*member)
{
    uint64_t least = UINT64_MAX;
    uint64_t most = 0;
    for (size_t frame = at; frame < at + kFrames; ++frame)
    {
        const uint64_t one = counts[frame + 1].*member - counts[frame].*member;
        least = std::min(least, one);
        most = std::max(most, one);
    }
    const uint64_t all = counts[at + kFrames].*member - counts[at].*member;
    return std::to_string(all) + " (" + std::to_string(least) + (most == least ? "" : " to " + std::to_string(most)) +
           " a frame)";
}

// The events each frame read, of the last frames logged.
std::string EventsOfLastFrames(const std::vector<XReplyCounts>& counts)
{
    std::string text;
    for (size_t frame = counts.size() > 40 ? counts.size() - 40 : 1; frame < counts.size(); ++frame)
        text += std::to_string(counts[frame].mEvents - counts[frame - 1].mEvents) + " ";
    return text;
}

// Whether the child ended (looked at, not reaped: its run reaps it).
bool Ended(pid_t pid)
{
    siginfo_t ended{};
    return waitid(P_PID, id_t(pid), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 || ended.si_pid != 0;
}

// The child's LD_PRELOAD: the counter, after the sanitizer's runtime where
// this build has one (the programs are built as the test is).
std::string Preload()
{
    std::string preload = "LD_PRELOAD=";
    Dl_info info{};
    void* sanitizer = dlsym(RTLD_DEFAULT, "__asan_init");
    if (sanitizer && dladdr(sanitizer, &info) && info.dli_fname)
        preload += std::string(info.dli_fname) + " ";
    return preload + VELK_X_REPLY_COUNTER_PATH;
}

class IdleRoundTrips : public OwnDisplayRun<IdleCase>
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartDisplay("800x600x24", Manager())); }

    const NamedProgram& Program() const { return std::get<0>(GetParam()); }
    WindowManagerKind Manager() const { return std::get<1>(GetParam()); }

    std::string Where() const
    {
        return std::string(Program().mName) +
               (mManager ? std::string(" under ") + NameOf(Manager()) : " with no window manager");
    }
};

TEST_P(IdleRoundTrips, AtTheTitleTheProgramWaitsForNoXReplyOfItsOwn)
{
    WriteWindowConfig(mProduct, false, kWindowWidth, kWindowHeight);
    MenuRun run(Program().mPath, mHome.Path(), {"VELK_MENU_TEST_FRAME_LINES=1", Preload()}, Saved("stderr.txt"));
    const std::string failure = run.ReachTitle();
    ASSERT_TRUE(failure.empty()) << Where() << ": the title was not reached: " << failure << "\nstderr:\n"
                                 << ReadWhole(Saved("stderr.txt"));
    ASSERT_NO_FATAL_FAILURE(Settle(run, mManager.get()));

    // The counter is in: the start made the window and the GL context,
    // which ask the display server, and the keys that reached the title
    // came as events.
    const std::vector<XReplyCounts> settled = ReadCounts(run.GetLog());
    ASSERT_FALSE(settled.empty()) << Where() << ": no counts logged (the counter is not loaded)\nstderr:\n"
                                  << ReadWhole(Saved("stderr.txt"));
    ASSERT_GT(settled.front().mOurs, 0u) << Where() << ": the counter counts none of the program's waits";
    ASSERT_GT(settled.front().mDriver, 0u) << Where() << ": the counter counts none of the GL driver's waits";
    ASSERT_GT(settled.back().mEvents, 0u) << Where() << ": the counter counts no events";

    std::vector<XReplyCounts> counts = settled;
    size_t at = counts.size();
    const auto end = std::chrono::steady_clock::now() + kStepLimit;
    while (std::chrono::steady_clock::now() < end && counts.size() < settled.size() + kFrameLimit &&
           !Ended(run.GetPid()))
    {
        counts = ReadCounts(run.GetLog());
        at = QuietSpan(counts, settled.size());
        if (at < counts.size())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_LT(at, counts.size()) << Where() << ": no " << kFrames << " frames in a row without an X event in "
                                 << counts.size() - settled.size()
                                 << " frames after the title; events of the last frames: " << EventsOfLastFrames(counts)
                                 << (Ended(run.GetPid()) ? "; the program ended" : "");

    const uint64_t ours = counts[at + kFrames].mOurs - counts[at].mOurs;
    const std::string tally = "the program's own code " + Tally(counts, at, &XReplyCounts::mOurs) + ", the GL driver " +
                              Tally(counts, at, &XReplyCounts::mDriver);
    RecordProperty("XRepliesWaitedFor", tally);
    EXPECT_EQ(ours, 0u) << Where() << ", " << kFrames << " idle frames at the title: X replies waited for by " << tally;
}

const NamedProgram kPrograms[] = {
    {"Marrowby_TOSK", MARROWBY_TOSK_MENU_TEST_PATH},
    {"Marrowby", MARROWBY_MENU_TEST_PATH},
};

const WindowManagerKind kManagers[] = {WindowManagerKind::kNone, WindowManagerKind::kOpenbox, WindowManagerKind::kI3};

INSTANTIATE_TEST_SUITE_P(Managers, IdleRoundTrips,
                         ::testing::Combine(::testing::ValuesIn(kPrograms), ::testing::ValuesIn(kManagers)),
                         [](const ::testing::TestParamInfo<IdleCase>& info) {
                             return std::string(std::get<0>(info.param).mName) + "_" + NameOf(std::get<1>(info.param));
                         });
} // namespace
