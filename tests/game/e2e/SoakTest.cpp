// A short soak: the soak program replays the recorded game for a few seconds
// of game time, logs its memory at the game's start, at the mark and at the
// end, and quits by itself. The ten-minute soak is the same program run by
// hand with VELK_SOAK_MINUTES=10.

#include "tests/app/e2e/E2ESupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace
{
using namespace e2e;

TEST(Soak, AShortSoakReplaysItsRecordingLogsMemoryAndEndsByItself)
{
    if (!getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    TempFolder home;
    const std::filesystem::path product = std::filesystem::path(home.Path()) / "My Games" / "Quendle";
    WriteTestConfig(product);
    const pid_t pid = Spawn(MARROWBY_TOSK_SOAK_PATH, ChildEnvironment(home.Path(), {"VELK_SOAK_MINUTES=0.15"}));
    ASSERT_GT(pid, 0);
    int status = 0;
    const bool ended = WaitForExit(pid, kRunLimit, status) == 0;
    if (!ended)
    {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    const std::string text = ReadWhole(product / "Logs" / "Log.txt");
    ASSERT_TRUE(ended) << text;
    ASSERT_TRUE(WIFEXITED(status)) << text;
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const size_t title = text.find("Soak: title after ");
    const size_t mark = text.find("Soak: first mark at 4.5 s game time, RSS ");
    const size_t end = text.find("Soak: end at 9.0 s game time, RSS ");
    const size_t game = text.find("Soak: game 1 at 0.0 s game time, RSS ");
    ASSERT_NE(title, std::string::npos) << text;
    ASSERT_NE(game, std::string::npos) << text;
    ASSERT_NE(mark, std::string::npos) << text;
    ASSERT_NE(end, std::string::npos) << text;
    EXPECT_LT(title, game);
    EXPECT_LT(game, mark);
    // The title menu still closing over the game's first frames starts no second game.
    EXPECT_EQ(text.find("Soak: game 2 at 0.0 s"), std::string::npos) << text;
    EXPECT_LT(mark, end);
    // The recorded game played from its start.
    EXPECT_EQ(text.find(" 0 replays", end), std::string::npos) << text;
    EXPECT_NE(text.find(" replays", end), std::string::npos) << text;
    EXPECT_NE(text.find("Soak: done"), std::string::npos) << text;
}
} // namespace
