// Each program on a machine too busy to keep up: every frame of the menu test
// program takes a tenth of a second (or more), and the real X keyboard
// (xdotool) taps its keys for 3 ms or less, so each key goes down and up again
// between two frames. Every character of a console line typed at that pace
// must arrive, in order and with its Shift, a key typed twice in a row
// included; every menu key must act, twice when tapped twice in one frame;
// a Return typed among the keys ends the line there; and the console's key,
// tapped twice within a few frames, opens and closes the console without
// typing.

#include "tests/app/e2e/MenuRun.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{
using namespace e2e;

class FastTaps : public ::testing::TestWithParam<NamedProgram>
{
protected:
    // The program on the test's own display with frames of frameMs
    // milliseconds, at its title menu; skips without Xvfb.
    void ReachTitle(const char* frameMs)
    {
        if (!mDisplay.IsOpen())
            GTEST_SKIP() << "needs Xvfb";
        mProduct = std::filesystem::path(mHome.Path()) / "My Games" / "Quendle";
        WriteMenuConfig(mProduct);
        mRun.emplace(GetParam().mPath, mHome.Path(),
                     std::vector<std::string>{std::string("VELK_MENU_TEST_FRAME_MS=") + frameMs});
        const std::string failure = mRun->ReachTitle();
        ASSERT_TRUE(failure.empty()) << failure;
    }

    // ReachTitle, then the console opened with its key.
    void ReachConsole(const char* frameMs)
    {
        ASSERT_NO_FATAL_FAILURE(ReachTitle(frameMs));
        if (IsSkipped())
            return;
        ASSERT_TRUE(mRun->Acts("grave", "Menu test: console opened")) << ReadWhole(mRun->GetLog());
    }

    std::filesystem::path Memory() const { return mProduct / "Config" / "ConsoleMemory.txt"; }

    const PrivateDisplay mDisplay{"1024x768x24"};
    TempFolder mHome;
    std::filesystem::path mProduct;
    std::optional<MenuRun> mRun;
};

TEST_P(FastTaps, EveryTypedCharacterArrivesAndEveryMenuKeyActsBetweenSlowFrames)
{
    // A console line typed as fast as xdotool types, capitals with Shift.
    ASSERT_NO_FATAL_FAILURE(ReachConsole("100"));
    if (IsSkipped())
        return;
    MenuRun& run = *mRun;
    const pid_t pid = run.GetPid();
    const std::filesystem::path& log = run.GetLog();
    const std::filesystem::path memory = Memory();
    ASSERT_TRUE(TypeText("set Input MouseScalar 2.5"));
    ASSERT_TRUE(Tap("Return"));
    ASSERT_TRUE(WaitForText(pid, memory, "MemoryLine00: ", kStepLimit)) << "no line ran:\n" << ReadWhole(log);
    EXPECT_NE(ReadWhole(memory).find("MemoryLine00: set Input MouseScalar 2.5\r\n"), std::string::npos)
        << ReadWhole(memory);
    ASSERT_TRUE(run.Acts("grave", "Menu test: console closed")) << ReadWhole(log);

    // Each menu key acts: the selection moves, menus open and close.
    ASSERT_TRUE(run.Acts("Down", SelectLine("TitleMenu", 1))) << ReadWhole(log);
    ASSERT_TRUE(run.Acts("Down", SelectLine("TitleMenu", 2))) << ReadWhole(log);
    ASSERT_TRUE(run.Acts("Up", SelectLine("TitleMenu", 1))) << ReadWhole(log);
    ASSERT_TRUE(run.Opens("Return", "OptionsMenu")) << "Return opened no options:\n" << ReadWhole(log);
    ASSERT_TRUE(run.Opens("Escape", "TitleMenu")) << "Escape did not go back:\n" << ReadWhole(log);
    // Options is still selected; Exit is the next one. Its question opens on No.
    ASSERT_TRUE(run.Acts("Down", SelectLine("TitleMenu", 2))) << ReadWhole(log);
    ASSERT_TRUE(run.Opens("Return", "ConfirmationMenu")) << ReadWhole(log);
    ASSERT_TRUE(run.Selects("Left", "ConfirmationMenu")) << ReadWhole(log);
    const int status = run.EndsWith("Return");
    ASSERT_NE(status, -1) << "Yes did not end the program:\n" << ReadWhole(log);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Keys typed twice in a row: SDL's X11 back end loses the release between
// two taps of one key that follow each other at once and calls the second
// press a repeat. Every doubled letter arrives, typed in 3 ms taps and with
// no time between the taps; and two taps of Down within one frame move the
// selection twice.
TEST_P(FastTaps, EveryTapOfAKeyTypedTwiceCounts)
{
    ASSERT_NO_FATAL_FAILURE(ReachTitle("100"));
    if (IsSkipped())
        return;
    MenuRun& run = *mRun;
    const pid_t pid = run.GetPid();
    const std::filesystem::path& log = run.GetLog();

    const size_t ups = CountOf(log, "Menu test: keys up\r\n");
    ASSERT_TRUE(RunXdotool({"key", "--delay", "6", "Down", "Down"}));
    ASSERT_TRUE(WaitForText(pid, log, SelectLine("TitleMenu", 2), kStepLimit)) << ReadWhole(log);
    ASSERT_TRUE(WaitForCount(pid, log, "Menu test: keys up\r\n", ups + 1, kStepLimit)) << ReadWhole(log);

    ASSERT_TRUE(run.Acts("grave", "Menu test: console opened")) << ReadWhole(log);
    const std::filesystem::path memory = Memory();
    const std::string tapped = "debugname aabbccddeeffgghhiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz";
    const std::string rolled = "debugname zzyyxxwwvvuuttssrrqqppoonnmmllkkjjiihhggffeeddccbbaa";
    ASSERT_TRUE(TypeText(tapped));
    ASSERT_TRUE(Tap("Return"));
    ASSERT_TRUE(WaitForText(pid, memory, "MemoryLine00: ", kStepLimit)) << "no line ran:\n" << ReadWhole(log);
    ASSERT_TRUE(RunXdotool({"type", "--delay", "0", rolled}));
    ASSERT_TRUE(Tap("Return"));
    ASSERT_TRUE(WaitForText(pid, memory, "MemoryLine01: ", kStepLimit)) << "no line ran:\n" << ReadWhole(log);
    EXPECT_EQ(ReadWhole(memory), "MemoryLine00: " + tapped + "\r\nMemoryLine01: " + rolled + "\r\n");
    ASSERT_NO_FATAL_FAILURE(run.Close());
}

// Two console lines typed in one go, each ended by Return, within one slow
// frame: each line runs as typed, in turn.
TEST_P(FastTaps, ReturnEndsEachLineWhereItWasTyped)
{
    ASSERT_NO_FATAL_FAILURE(ReachConsole("400"));
    if (IsSkipped())
        return;
    MenuRun& run = *mRun;
    const pid_t pid = run.GetPid();
    const std::filesystem::path& log = run.GetLog();
    const std::filesystem::path memory = Memory();
    // All at once, without Shift: SDL's X11 back end also loses releases of
    // Shift typed that fast, which no typist's fingers are.
    ASSERT_TRUE(RunXdotool({"type", "--delay", "0", "set input mousescalar 2\rset input mouseaccel 1\rset"}));
    ASSERT_TRUE(WaitForText(pid, memory, "MemoryLine01: ", kStepLimit)) << "not two lines:\n" << ReadWhole(log);
    EXPECT_EQ(ReadWhole(memory), "MemoryLine00: set input mousescalar 2\r\nMemoryLine01: set input mouseaccel 1\r\n");
    ASSERT_NO_FATAL_FAILURE(run.Close());
}

// Down tapped five times for the console within a frame of an eighth of a
// second, and the console closed at once: the taps the console left unread
// act on nothing after it, and the title menu keeps its selection.
TEST_P(FastTaps, KeysTappedForTheConsoleActOnNothingAfterItCloses)
{
    ASSERT_NO_FATAL_FAILURE(ReachConsole("125"));
    if (IsSkipped())
        return;
    MenuRun& run = *mRun;
    const std::filesystem::path& log = run.GetLog();
    const std::string closed = "Menu test: console closed\r\n";
    ASSERT_TRUE(RunXdotool({"key", "--delay", "6", "Down", "Down", "Down", "Down", "Down", "grave"}));
    ASSERT_TRUE(WaitForText(run.GetPid(), log, closed, kStepLimit)) << ReadWhole(log);
    // The selections the title menu made since the console closed.
    const auto selections = [&log, &closed] {
        const std::string text = ReadWhole(log);
        std::string made;
        const std::string selects = "Menu test: TitleMenu selects ";
        for (size_t at = text.find(selects, text.find(closed)); at != std::string::npos; at = text.find(selects, at + 1))
            made += text.substr(at + selects.size(), text.find('\r', at) - at - selects.size()) + " ";
        return made;
    };
    // Shift, which nothing acts on, seen down and up twice: four frames after
    // the close, by which every change left unread would have shown.
    for (int tap = 0; tap < 2; ++tap)
        ASSERT_TRUE(run.Acts("shift", "Menu test: pressed Left Shift")) << ReadWhole(log);
    ASSERT_EQ(selections(), "") << ReadWhole(log);

    // The menu still takes its keys: one Down, one line.
    ASSERT_TRUE(run.Acts("Down", SelectLine("TitleMenu", 1))) << ReadWhole(log);
    EXPECT_EQ(selections(), "1 ") << ReadWhole(log);
    ASSERT_NO_FATAL_FAILURE(run.Close());
}

// The console's key tapped twice, the second tap within the frame of the
// first or one, two or three frames after it, on frames of a tenth of a second
// and at the program's own pace: the console opens and closes again, and
// neither tap typed its character, which may come in the frame of the press
// or a frame after it, behind the other's. Opened again each time, the
// console holds just what is typed then.
TEST_P(FastTaps, TheConsolesKeyTappedTwiceWithinAFewFramesTypesNothing)
{
    struct Pace
    {
        const char* frameMs;
        std::vector<const char*> pauses; // seconds between the taps (xdotool's sleep)
    };
    const Pace paces[] = {{"100", {"0", "0.1", "0.2", "0.3"}}, {"0", {"0", "0.02", "0.05"}}};
    for (const Pace& pace : paces)
    {
        size_t count = 0;
        ASSERT_NO_FATAL_FAILURE(ReachTitle(pace.frameMs));
        if (IsSkipped())
            return;
        MenuRun& run = *mRun;
        const pid_t pid = run.GetPid();
        const std::filesystem::path& log = run.GetLog();
        for (const char* pause : pace.pauses)
        {
            const std::string what = std::string(pace.frameMs) + " ms frames, taps " + pause + " s apart";
            const size_t opened = CountOf(log, "Menu test: console opened");
            const size_t closed = CountOf(log, "Menu test: console closed");
            const size_t ups = CountOf(log, "Menu test: keys up\r\n");
            ASSERT_TRUE(RunXdotool({"key", "--delay", "6", "grave", "sleep", pause, "key", "--delay", "6",
                                    "grave"}));
            ASSERT_TRUE(WaitForCount(pid, log, "Menu test: console closed", closed + 1, kStepLimit))
                << what << "\n" << ReadWhole(log);
            // The keyboard reports each tap in frames of its own: down, up, down, up.
            ASSERT_TRUE(WaitForCount(pid, log, "Menu test: keys up\r\n", ups + 2, kStepLimit))
                << what << "\n" << ReadWhole(log);
            EXPECT_EQ(CountOf(log, "Menu test: console opened"), opened + 1) << what << "\n" << ReadWhole(log);

            ASSERT_TRUE(run.Acts("grave", "Menu test: console opened")) << what << "\n" << ReadWhole(log);
            // A line of its own each time: the memory keeps no line twice in a row.
            const std::string typed = std::string("debugname tap") + char('a' + count);
            ASSERT_TRUE(TypeText(typed));
            ASSERT_TRUE(Tap("Return"));
            const std::string line = "MemoryLine0" + std::to_string(count++) + ": ";
            ASSERT_TRUE(WaitForText(pid, Memory(), line, kStepLimit)) << what << ": no line ran\n" << ReadWhole(log);
            EXPECT_NE(ReadWhole(Memory()).find(line + typed + "\r\n"), std::string::npos)
                << what << "\n" << ReadWhole(Memory());
            ASSERT_TRUE(run.Acts("grave", "Menu test: console closed")) << what << "\n" << ReadWhole(log);
        }
        EXPECT_EQ(ReadWhole(log).find("unrecognized"), std::string::npos) << ReadWhole(log);
        ASSERT_NO_FATAL_FAILURE(run.Close());
        // The next run starts with an empty console memory.
        std::filesystem::remove(Memory());
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, FastTaps,
                         ::testing::Values(NamedProgram{"Marrowby_TOSK", MARROWBY_TOSK_MENU_TEST_PATH},
                                           NamedProgram{"Marrowby", MARROWBY_MENU_TEST_PATH}),
                         [](const ::testing::TestParamInfo<NamedProgram>& info) { return info.param.mName; });
} // namespace
