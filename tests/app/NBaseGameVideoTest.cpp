#include "app/NBaseGame.h"

#include "app/EngineSettings.h"
#include "app/NResSensListener.h"
#include "app/NVideoLayout.h"
#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
TEST(NVideoLayout, PlacesTheDesignAreaWithBarsOnTwoSides)
{
    struct Case
    {
        int32_t width, height;
        float scaleX, scaleY, sideBarX, barY, unitsPerPixel, offsetX, offsetY;
    };
    const Case cases[] = {
        {1920, 1080, 9.0f / 6144.0f, 1.0f / 384.0f, 0.25f, 0.0f, 768.0f / 1080.0f, -240.0f, 0.0f},
        {1280, 1024, 1.0f / 512.0f, 0.00244140625f, 0.0f, 0.0625f, 0.8f, 0.0f, -32.0f},
        {1024, 768, 1.0f / 512.0f, 1.0f / 384.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        const NVideoLayout layout = NVideoLayout::Compute(c.width, c.height);
        EXPECT_FLOAT_EQ(layout.scaleX, c.scaleX);
        EXPECT_FLOAT_EQ(layout.scaleY, c.scaleY);
        EXPECT_FLOAT_EQ(layout.sideBarX, c.sideBarX);
        EXPECT_FLOAT_EQ(layout.barY, c.barY);
        EXPECT_FLOAT_EQ(layout.unitsPerPixelX, c.unitsPerPixel);
        EXPECT_FLOAT_EQ(layout.unitsPerPixelY, c.unitsPerPixel);
        EXPECT_FLOAT_EQ(layout.offsetX, c.offsetX);
        EXPECT_FLOAT_EQ(layout.offsetY, c.offsetY);
    }
}

TEST(NVideoLayout, MouseMapsIntoTheLetterboxedResolution)
{
    float x = 960.0f;
    float y = 600.0f;
    MapMouseToResolution(x, y, 1920, 1200, 1280, 720);
    EXPECT_FLOAT_EQ(x, 640.0f);
    EXPECT_FLOAT_EQ(y, 360.0f);
    // Side bars: a 4:3 picture on a wide display.
    x = 240.0f;
    y = 0.0f;
    MapMouseToResolution(x, y, 1920, 1080, 1440, 1080);
    EXPECT_NEAR(x, 0.0f, 1e-3f);
    EXPECT_NEAR(y, 0.0f, 1e-3f);
}

TEST(NVideoLayout, ResolutionsAreDistinctAndSorted)
{
    NArray<NDisplayMode> modes;
    for (const NDisplayMode& mode : {NDisplayMode{1920, 1080, 32, 60}, NDisplayMode{800, 600, 32, 60},
                                     NDisplayMode{1920, 1080, 32, 60}, NDisplayMode{1920, 1080, 16, 75},
                                     NDisplayMode{800, 480, 32, 60}, NDisplayMode{1280, 720, 32, 60}})
        modes.Add(mode);
    NArray<NResolution> out;
    CollectResolutions(modes, out);
    const NResolution expected[] = {{800, 480}, {800, 600}, {1280, 720}, {1920, 1080}};
    ASSERT_EQ(out.GetCount(), 4u);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], expected[i]);
}

class NBaseGameVideo : public AppTest
{
protected:
    NBaseGameVideo() { MakeGame()->RegisterSettings(1920, 1080); }
};

TEST_F(NBaseGameVideo, FullscreenDefaultRendersAtTheDisplaySize)
{
    mGame->OpenWindow();
    EXPECT_EQ(mGame->GetChosenWidth(), 1920);
    EXPECT_EQ(mGame->GetChosenHeight(), 1080);
    EXPECT_EQ(mGame->GetWindowWidth(), 1920);
    EXPECT_EQ(mGame->GetWindowHeight(), 1080);
    EXPECT_TRUE(mGame->WindowCoversDisplay(false));
}

TEST_F(NBaseGameVideo, WindowedSizeComesFromTheSettings)
{
    EngineSettings::SetBool("Video", "Fullscreen", false);
    mGame->OpenWindow();
    mGame->ApplyVideoOptions(1280, 720);
    EXPECT_EQ(mGame->GetChosenWidth(), 1280);
    EXPECT_EQ(mGame->GetWindowWidth(), 1280);
    EXPECT_EQ(mGame->GetWindowHeight(), 720);
    EXPECT_EQ(EngineSettings::GetInt("Video", "WidthWindowed"), 1280);
    EXPECT_EQ(mGame->Window()->mWidth, 1280);
    EXPECT_FALSE(mGame->Window()->mFullscreen);
    EXPECT_FLOAT_EQ(mGame->GetLayout().offsetX, -(1280.0f - 960.0f) / 2.0f);
}

class SizeRecorder : public NResSensListener
{
public:
    void OnResolutionChanged(int32_t width, int32_t height) override { mSizes.push_back({width, height}); }
    std::vector<std::pair<int32_t, int32_t>> mSizes;
};

TEST_F(NBaseGameVideo, ResolutionListenersHearEveryChosenSizeUntilTheyGo)
{
    EngineSettings::SetBool("Video", "Fullscreen", false);
    mGame->OpenWindow();
    auto* first = new SizeRecorder();
    SizeRecorder second;
    mGame->ApplyVideoOptions(1280, 720);
    mGame->ApplyVideoOptions(1366, 768);
    const std::vector<std::pair<int32_t, int32_t>> expected = {{1280, 720}, {1366, 768}};
    EXPECT_EQ(first->mSizes, expected);
    EXPECT_EQ(second.mSizes, expected);
    // A listener that is gone hears nothing more.
    delete first;
    mGame->ApplyVideoOptions(800, 600);
    EXPECT_EQ(second.mSizes.back(), (std::pair<int32_t, int32_t>{800, 600}));
}

TEST_F(NBaseGameVideo, AWindowOfTheDisplaySizeBecomesFullscreenFollowingTheDisplay)
{
    EngineSettings::SetBool("Video", "Fullscreen", false);
    mGame->OpenWindow();
    mGame->ApplyVideoOptions(1920, 1080);
    EXPECT_TRUE(EngineSettings::GetBool("Video", "Fullscreen"));
    EXPECT_EQ(EngineSettings::GetInt("Video", "WidthFullscreen"), -1);
    EXPECT_EQ(EngineSettings::GetInt("Video", "HeightFullscreen"), -1);
    EXPECT_TRUE(mGame->Window()->mFullscreen);

    // A smaller fullscreen resolution is kept as asked.
    mGame->ApplyVideoOptions(1280, 720);
    EXPECT_EQ(EngineSettings::GetInt("Video", "WidthFullscreen"), 1280);
    EXPECT_EQ(mGame->GetChosenWidth(), 1280);
    EXPECT_EQ(mGame->GetWindowWidth(), 1920);
}

TEST_F(NBaseGameVideo, OnlyAWindowPartlyOffTheDisplayIsCentredAgain)
{
    EngineSettings::SetBool("Video", "Fullscreen", false);
    mGame->OpenWindow();
    // At the display's edge (x = 0) the window counts as partly off it.
    mGame->Window()->mX = 0;
    mGame->ApplyVideoOptions(800, 600);
    EXPECT_EQ(mGame->Window()->mX, (1920 - 800) / 2);
    EXPECT_EQ(mGame->Window()->mY, (1080 - 600) / 2);

    mGame->Window()->mX = 100;
    mGame->Window()->mY = 50;
    mGame->ApplyVideoOptions(800, 600);
    EXPECT_EQ(mGame->Window()->mX, 100);
    EXPECT_EQ(mGame->Window()->mY, 50);

    mGame->Window()->mX = 1500;
    mGame->ApplyVideoOptions(800, 600);
    EXPECT_EQ(mGame->Window()->mX, 560);
    EXPECT_EQ(mGame->Window()->mY, 240);
}

TEST_F(NBaseGameVideo, ToggleFullscreenFlipsSavesAndApplies)
{
    EngineSettings::SetBool("Video", "Fullscreen", false);
    mGame->OpenWindow();
    mGame->ApplyVideoOptions(1280, 720);
    const int resets = mGame->mDeviceFake.mResets;
    mGame->ToggleFullscreen();
    EXPECT_TRUE(EngineSettings::GetBool("Video", "Fullscreen"));
    EXPECT_TRUE(mGame->Window()->mFullscreen);
    EXPECT_GT(mGame->mDeviceFake.mResets, resets);
    EXPECT_EQ(mGame->mDeviceFake.mWidth, 1920);
    EXPECT_EQ(mGame->mDeviceFake.mSwapInterval, 1);
}

TEST_F(NBaseGameVideo, MousePositionMapsOnlyWhenTheWindowCoversTheDisplay)
{
    mGame->mPlatformFake.mDisplay = NRect{0, 0, 1920, 1200};
    EngineSettings::SetInt("Video", "WidthFullscreen", 1280);
    EngineSettings::SetInt("Video", "HeightFullscreen", 720);
    mGame->OpenWindow();
    mGame->ChooseResolution();
    mGame->mPlatformFake.mMouseX = 960;
    mGame->mPlatformFake.mMouseY = 600;
    float position[2];
    mGame->GetMousePosition(position);
    EXPECT_FLOAT_EQ(position[0], 640.0f);
    EXPECT_FLOAT_EQ(position[1], 360.0f);
}
} // namespace
