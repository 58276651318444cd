// What the real Marrowby_TOSK program's frames ask of OpenGL, on the title
// and in a game: at most 30 calls a draw, no call that sets a state to the
// value it holds, nothing read back, no texture unit selected for nothing,
// and vertex bytes mapped at most 1.25 times the bytes the draws read.

#include "tests/app/e2e/E2ESupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <string>

namespace
{
using namespace e2e;

struct FrameBudget
{
    int frames = 0;
    uint64_t draws = 0;
    uint64_t calls = 0;
    uint64_t redundant = 0;
    uint64_t redundantUniforms = 0;
    uint64_t gets = 0;
    uint64_t unitSelections = 0;
    uint64_t unused = 0;
    uint64_t mapped = 0;
    uint64_t drawn = 0;
};

// The figures the program logged for moment; false when it logged none.
bool ReadBudget(const std::string& log, const std::string& moment, FrameBudget& out)
{
    const std::string start = "Frame budget: " + moment + " frames ";
    const size_t at = log.find(start);
    if (at == std::string::npos)
        return false;
    const std::string format = start + "%d draws %" SCNu64 " calls %" SCNu64 " redundant %" SCNu64
                               " redundant uniforms %" SCNu64 " gets %" SCNu64 " unit selections %" SCNu64
                               " unused %" SCNu64 " mapped %" SCNu64 " drawn %" SCNu64;
    return std::sscanf(log.c_str() + at, format.c_str(), &out.frames, &out.draws, &out.calls, &out.redundant,
                       &out.redundantUniforms, &out.gets, &out.unitSelections, &out.unused, &out.mapped,
                       &out.drawn) == 10;
}

TEST(FrameBudget, TitleAndGameFramesDrawWithFewCallsAndMapOnlyWhatTheyDraw)
{
    if (!getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    TempFolder home;
    const std::filesystem::path product = std::filesystem::path(home.Path()) / "My Games" / "Quendle";
    WriteTestConfig(product);
    const pid_t pid = Spawn(MARROWBY_TOSK_FRAME_BUDGET_TEST_PATH, home.Path());
    ASSERT_GT(pid, 0);
    int status = 0;
    const bool ended = EndsWithin(pid, std::chrono::seconds(300), status);
    const std::string text = ReadWhole(product / "Logs" / "Log.txt");
    ASSERT_TRUE(ended) << text;
    ASSERT_TRUE(WIFEXITED(status)) << text;
    EXPECT_EQ(WEXITSTATUS(status), 0);

    for (const char* moment : {"title", "game"})
    {
        SCOPED_TRACE(moment);
        FrameBudget budget;
        ASSERT_TRUE(ReadBudget(text, moment, budget)) << text;
        EXPECT_GT(budget.frames, 0);
        ASSERT_GT(budget.draws, 0u);
        EXPECT_LE(budget.calls, 30 * budget.draws) << budget.calls << " calls for " << budget.draws << " draws";
        EXPECT_EQ(budget.redundant, 0u);
        EXPECT_EQ(budget.redundantUniforms, 0u);
        EXPECT_EQ(budget.gets, 0u);
        EXPECT_EQ(budget.unused, 0u) << "of " << budget.unitSelections << " unit selections";
        // Both moments draw text, so something is mapped and drawn.
        ASSERT_GT(budget.drawn, 0u);
        EXPECT_LE(budget.mapped * 4, budget.drawn * 5) << budget.mapped << " bytes mapped, " << budget.drawn
                                                       << " drawn";
    }
}
} // namespace
