// Each program on a machine too busy to keep up: every frame of the menu test
// program takes a tenth of a second, and the real X keyboard (xdotool) taps
// its keys for 3 ms, so each key goes down and up again between two frames.
// Every character of a console line typed at that pace must arrive, in order
// and with its Shift, and every menu key must act.

#include "tests/app/e2e/MenuRun.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace e2e;

class FastTaps : public ::testing::TestWithParam<NamedProgram>
{
};

TEST_P(FastTaps, EveryTypedCharacterArrivesAndEveryMenuKeyActsBetweenSlowFrames)
{
    const PrivateDisplay display("1024x768x24");
    if (!display.IsOpen())
        GTEST_SKIP() << "needs Xvfb";
    TempFolder home;
    const std::filesystem::path product = std::filesystem::path(home.Path()) / "My Games" / "Quendle";
    WriteMenuConfig(product);
    MenuRun run(GetParam().mPath, home.Path(), {"VELK_MENU_TEST_FRAME_MS=100"});
    {
        const std::string failure = run.ReachTitle();
        ASSERT_TRUE(failure.empty()) << failure;
    }
    const pid_t pid = run.GetPid();
    const std::filesystem::path& log = run.GetLog();

    // A console line typed as fast as xdotool types, capitals with Shift.
    ASSERT_TRUE(run.Acts("grave", "Menu test: console opened")) << ReadWhole(log);
    const std::filesystem::path memory = product / "Config" / "ConsoleMemory.txt";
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

INSTANTIATE_TEST_SUITE_P(Programs, FastTaps,
                         ::testing::Values(NamedProgram{"Marrowby_TOSK", MARROWBY_TOSK_MENU_TEST_PATH},
                                           NamedProgram{"Marrowby", MARROWBY_MENU_TEST_PATH}),
                         [](const ::testing::TestParamInfo<NamedProgram>& info) { return info.param.mName; });
} // namespace
