// Both programs in fullscreen on a display without a window manager, with a
// fullscreen size in "Config.ini": one larger than the display is drawn at
// (the render targets "outputrendertargets" saves have that size) in a
// borderless window covering the display, the final pass fitting the picture
// into the back buffer with bars at its sides, and "Config.ini" keeps it; one
// equal to the display's is drawn at and stored as the display's own, so
// that "Config.ini" holds no fullscreen size after the run.

#include "tests/app/e2e/E2ESupport.h"
#include "tests/app/e2e/TitlePicture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
using namespace e2e;

struct SizeCase
{
    const char* mName;
    const char* mPath;   // the test build that runs a script of console lines
    const char* mScreen; // the display's screen
    int mScreenSize[2];
    int mSize[2];    // the fullscreen size in "Config.ini", drawn at
    int mBar;        // the bars' width at each side of the back buffer
    const char* mKept; // the [Video] lines of "Config.ini" after the run
};

void PrintTo(const SizeCase& run, std::ostream* out)
{
    *out << run.mName;
}

class FullscreenSize : public ::testing::TestWithParam<SizeCase>
{
protected:
    std::string Saved(const char* name) const { return (std::filesystem::path(mHome.Path()) / name).string(); }

    TempFolder mHome;
    std::filesystem::path mProduct = std::filesystem::path(mHome.Path()) / "My Games" / "Quendle";
};

TEST_P(FullscreenSize, IsDrawnAtAndFittedIntoTheDisplay)
{
    const SizeCase& c = GetParam();
    const PrivateDisplay display(c.mScreen);
    if (!display.IsOpen())
        GTEST_SKIP() << "needs Xvfb";
    const std::string size = std::to_string(c.mSize[0]) + "x" + std::to_string(c.mSize[1]);
    WriteConfig(mProduct, "FixedEngineFPS: 30\r\n[Video]\r\nWidthFullscreen: " + std::to_string(c.mSize[0]) +
                              "\r\nHeightFullscreen: " + std::to_string(c.mSize[1]) +
                              "\r\nFullscreen: true\r\nVSync: false\r\nDelayPresentation: true\r\n");
    std::ofstream(Saved("script.txt"), std::ios::binary)
        << "0 @title\n30 outputrendertargets\n32 @backbuffer " << Saved("frame.bmp") << "\n33 videostats\n35 quit\n";
    const std::filesystem::path program = MakeRunFolder(mHome.Path(), c.mPath, IsProgramData);
    const pid_t pid = Spawn(program.string(),
                            ChildEnvironment(mHome.Path(), {"VELK_TEST_SCRIPT=" + Saved("script.txt")}),
                            Saved("stderr.txt"));
    ASSERT_GT(pid, 0);
    const std::filesystem::path log = mProduct / "Logs" / "Log.txt";
    int status = 0;
    ASSERT_TRUE(EndsWithin(pid, kRunLimit, status)) << ReadWhole(log);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadWhole(log);
    const std::string logged = ReadWhole(log);
    EXPECT_NE(logged.find("Picture test: console output Current game dimensions are " + size + ".\r\n"),
              std::string::npos)
        << logged;
    EXPECT_EQ(ReadWhole(Saved("stderr.txt")).find(size), std::string::npos) << "the size is used as it is";

    // The frame's render targets are drawn at the size.
    int targets = 0;
    for (int index = 0;; ++index)
    {
        char name[64];
        snprintf(name, sizeof(name), "RENDER_TARGET_OUTPUT_%04d.bmp", index);
        Picture target;
        if (!ReadPicture(program.parent_path() / name, target))
            break;
        ++targets;
        EXPECT_EQ(target.mWidth, c.mSize[0]) << name;
        EXPECT_EQ(target.mHeight, c.mSize[1]) << name;
    }
    EXPECT_GE(targets, 2) << "the scene's and the final pass's targets";

    // The back buffer covers the display: the picture between two bars of
    // the clear colour.
    Picture frame;
    ASSERT_TRUE(ReadPicture(Saved("frame.bmp"), frame));
    EXPECT_EQ(frame.mWidth, c.mScreenSize[0]);
    EXPECT_EQ(frame.mHeight, c.mScreenSize[1]);
    const int middle = frame.mHeight / 2;
    for (int x = 0; x < c.mBar; x += 8)
    {
        EXPECT_EQ(frame.At(x, middle), frame.At(0, middle)) << "the left bar, column " << x;
        EXPECT_EQ(frame.At(frame.mWidth - 1 - x, middle), frame.At(0, middle)) << "the right bar";
    }
    if (c.mBar > 0)
    {
        EXPECT_NE(frame.At(c.mBar + 1, middle), frame.At(0, middle)) << "the picture begins after the bar";
        EXPECT_NE(frame.At(frame.mWidth - c.mBar - 2, middle), frame.At(0, middle)) << "and ends before it";
    }
    ExpectTitleDrawnWhole(frame, c.mBar, frame.mWidth - c.mBar);

    const std::string settings = ReadWhole(mProduct / "Config" / "Config.ini");
    EXPECT_NE(settings.find(std::string("[Video]\r\n") + c.mKept + "VSync: false\r\n"), std::string::npos)
        << settings;
}

// A picture of 2560 x 1600 (16:10) fits a display of 1920 x 1080 (16:9) at
// 1728 x 1080, with bars of 96 pixels at its sides.
const SizeCase kSizeCases[] = {
    {"Marrowby_TOSK_LargerThanTheDisplay", MARROWBY_TOSK_PICTURE_TEST_PATH, "1920x1080x24", {1920, 1080},
     {2560, 1600}, 96, "WidthFullscreen: 2560\r\nHeightFullscreen: 1600\r\n"},
    {"Marrowby_LargerThanTheDisplay", MARROWBY_PICTURE_TEST_PATH, "1920x1080x24", {1920, 1080}, {2560, 1600}, 96,
     "WidthFullscreen: 2560\r\nHeightFullscreen: 1600\r\n"},
    {"Marrowby_TOSK_TheDisplays", MARROWBY_TOSK_PICTURE_TEST_PATH, "1280x720x24", {1280, 720}, {1280, 720}, 0, ""},
    {"Marrowby_TheDisplays", MARROWBY_PICTURE_TEST_PATH, "1280x720x24", {1280, 720}, {1280, 720}, 0, ""},
};

INSTANTIATE_TEST_SUITE_P(BothPrograms, FullscreenSize, ::testing::ValuesIn(kSizeCases),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return info.param.mName; });
} // namespace
