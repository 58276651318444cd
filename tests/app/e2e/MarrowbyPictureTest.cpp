// The Direct3D build draws what the OpenGL build draws: the test builds of
// Marrowby and Marrowby_TOSK run the same script from the same "Config.ini"
// (the render path before any game, then a new game's world) and save their
// back buffers, or their render targets through "outputrendertargets", at the
// same frames; each pair of pictures differs per pixel by little enough that
// the same scene is plainly shown.

#include "tests/app/e2e/E2ESupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{
using namespace e2e;

// Runs program with a fresh user folder under home over script; fails unless
// it ends cleanly.
void RunScript(const char* program, const std::filesystem::path& home, const std::string& script)
{
    const std::filesystem::path product = home / "My Games" / "Quendle";
    WriteTestConfig(product);
    std::ofstream(product / "Config" / "Config.ini", std::ios::binary | std::ios::app)
        << "DelayPresentation: true\r\n";
    const std::string scriptPath = (home / "script.txt").string();
    std::ofstream(scriptPath, std::ios::binary) << script;
    const pid_t pid = Spawn(program, ChildEnvironment(home.string(), {"VELK_TEST_SCRIPT=" + scriptPath}));
    ASSERT_GT(pid, 0);
    int status = 0;
    const std::string log = (product / "Logs" / "Log.txt").string();
    if (WaitForExit(pid, kRunLimit, status) != 0)
    {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << program << " did not end:\n" << ReadWhole(log);
    }
    ASSERT_TRUE(WIFEXITED(status)) << ReadWhole(log);
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadWhole(log);
}

// How a drawn picture differs from the expected one of its size: the mean
// over pixels of the largest channel difference, and the share of pixels
// differing by more than 32. Direct3D puts pixel centres half a pixel from
// OpenGL's, so edges, lines and text land a pixel apart here and there: each
// drawn pixel counts against the closest of the expected pixel and its eight
// neighbours.
struct Difference
{
    double mMean = 0.0;
    double mFarShare = 0.0;
};

int LargestChannelDifference(const std::array<int, 3>& p, const std::array<int, 3>& q)
{
    return std::max({std::abs(p[0] - q[0]), std::abs(p[1] - q[1]), std::abs(p[2] - q[2])});
}

Difference Compare(const Picture& expected, const Picture& drawn)
{
    Difference out;
    size_t far = 0;
    double sum = 0.0;
    for (int y = 0; y < drawn.mHeight; ++y)
    {
        for (int x = 0; x < drawn.mWidth; ++x)
        {
            const auto q = drawn.At(x, y);
            int closest = 255;
            for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, expected.mHeight - 1); ++ny)
            {
                for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, expected.mWidth - 1); ++nx)
                    closest = std::min(closest, LargestChannelDifference(expected.At(nx, ny), q));
            }
            sum += closest;
            far += closest > 32 ? 1 : 0;
        }
    }
    const double pixels = double(drawn.mWidth) * double(drawn.mHeight);
    out.mMean = sum / pixels;
    out.mFarShare = double(far) / pixels;
    return out;
}

// The picture name saved in both homes shows the same scene.
void ExpectSameScene(const std::filesystem::path& toskHome, const std::filesystem::path& d3d9Home,
                     const std::string& name)
{
    Picture expected, drawn;
    ASSERT_TRUE(ReadPicture(toskHome / name, expected)) << name;
    ASSERT_TRUE(ReadPicture(d3d9Home / name, drawn)) << name;
    ASSERT_EQ(drawn.mWidth, expected.mWidth) << name;
    ASSERT_EQ(drawn.mHeight, expected.mHeight) << name;
    const Difference difference = Compare(expected, drawn);
    EXPECT_LT(difference.mMean, 4.0) << name;
    EXPECT_LT(difference.mFarShare, 0.02) << name;
}

// Distinct colours over a grid of the picture: a scene, not a plain fill.
int Colours(const Picture& picture)
{
    std::vector<int> seen;
    for (int y = 0; y < picture.mHeight; y += 8)
    {
        for (int x = 0; x < picture.mWidth; x += 8)
        {
            const auto p = picture.At(x, y);
            const int colour = p[0] << 16 | p[1] << 8 | p[2];
            if (std::find(seen.begin(), seen.end(), colour) == seen.end())
                seen.push_back(colour);
        }
    }
    return int(seen.size());
}

TEST(MarrowbyPicture, TheDirect3DBuildDrawsTheFramesOfTheOpenGLBuild)
{
    if (!getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    TempFolder tosk;
    TempFolder d3d9;
    const auto script = [](const std::filesystem::path& home) {
        return "30 @backbuffer " + (home / "start.bmp").string() + "\n31 @newgame\n" + "90 @backbuffer " +
               (home / "world.bmp").string() + "\n92 quit\n";
    };
    RunScript(MARROWBY_TOSK_PICTURE_TEST_PATH, tosk.Path(), script(tosk.Path()));
    RunScript(MARROWBY_PICTURE_TEST_PATH, d3d9.Path(), script(d3d9.Path()));
    if (HasFatalFailure())
        return;

    for (const char* name : {"start.bmp", "world.bmp"})
        ExpectSameScene(tosk.Path(), d3d9.Path(), name);
    Picture world;
    ASSERT_TRUE(ReadPicture(std::filesystem::path(d3d9.Path()) / "world.bmp", world));
    EXPECT_GT(Colours(world), 16) << "the world is drawn";
}

// "outputrendertargets" saves the same render targets, the same way up, in
// both builds: the frame's captures pair off and differ by little.
TEST(MarrowbyPicture, TheDirect3DBuildSavesTheRenderTargetsOfTheOpenGLBuild)
{
    if (!getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    // The captures land in the program's folder, its current folder: each
    // build runs from a folder of its own.
    const auto capture = [](int index) {
        char name[64];
        snprintf(name, sizeof(name), "RENDER_TARGET_OUTPUT_%04d.bmp", index);
        return std::string(name);
    };
    const std::string script = "31 @newgame\n80 outputrendertargets\n82 quit\n";
    // Runs program from a folder of its own under home; answers that folder.
    const auto run = [&](const char* program, const std::filesystem::path& home) {
        const std::filesystem::path copy = MakeRunFolder(home, program, IsProgramData);
        RunScript(copy.c_str(), home, script);
        return copy.parent_path();
    };
    const auto countCaptures = [&](const std::filesystem::path& folder) {
        int count = 0;
        while (std::filesystem::exists(folder / capture(count)))
            ++count;
        return count;
    };
    TempFolder tosk;
    TempFolder d3d9;
    const std::filesystem::path toskRun = run(MARROWBY_TOSK_PICTURE_TEST_PATH, tosk.Path());
    const std::filesystem::path d3d9Run = run(MARROWBY_PICTURE_TEST_PATH, d3d9.Path());
    if (HasFatalFailure())
        return;
    const int count = countCaptures(toskRun);
    ASSERT_GT(count, 0);
    ASSERT_EQ(countCaptures(d3d9Run), count);
    for (int i = 0; i < count; ++i)
        ExpectSameScene(toskRun, d3d9Run, capture(i));
}

} // namespace
