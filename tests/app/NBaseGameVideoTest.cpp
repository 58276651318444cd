#include "app/NBaseGame.h"

#include "app/EngineSettings.h"
#include "app/KeyCodes.h"
#include "app/NResSensListener.h"
#include "app/NVideoLayout.h"
#include "core/NLog.h"
#include "platform/Platform.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/ServiceFakes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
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
    EngineSettings::kFullscreen.Set(false);
    mGame->OpenWindow();
    mGame->ApplyVideoOptions(1280, 720);
    EXPECT_EQ(mGame->GetChosenWidth(), 1280);
    EXPECT_EQ(mGame->GetWindowWidth(), 1280);
    EXPECT_EQ(mGame->GetWindowHeight(), 720);
    EXPECT_EQ(EngineSettings::kWidthWindowed.Get(), 1280);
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
    EngineSettings::kFullscreen.Set(false);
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
    EngineSettings::kFullscreen.Set(false);
    mGame->OpenWindow();
    mGame->ApplyVideoOptions(1920, 1080);
    EXPECT_TRUE(EngineSettings::kFullscreen.Get());
    EXPECT_EQ(EngineSettings::kWidthFullscreen.Get(), -1);
    EXPECT_EQ(EngineSettings::kHeightFullscreen.Get(), -1);
    EXPECT_TRUE(mGame->Window()->mFullscreen);

    // A smaller fullscreen resolution is kept as asked.
    mGame->ApplyVideoOptions(1280, 720);
    EXPECT_EQ(EngineSettings::kWidthFullscreen.Get(), 1280);
    EXPECT_EQ(mGame->GetChosenWidth(), 1280);
    EXPECT_EQ(mGame->GetWindowWidth(), 1920);
}

// In fullscreen a size equal to the display's is kept as -1 x -1, the
// display's own, also when the settings gave that size already.
TEST_F(NBaseGameVideo, AFullscreenSizeEqualToTheDisplayFollowsTheDisplay)
{
    NCoreApp::DestroyInstance(false);
    NConfigVarMgr::DestroyInstance();
    MakeGame()->RegisterSettings(1280, 720);
    EngineSettings::kWidthFullscreen.Set(1280);
    EngineSettings::kHeightFullscreen.Set(720);
    mGame->OpenWindow();
    mGame->ApplyVideoOptions(mGame->GetChosenWidth(), mGame->GetChosenHeight()); // as the start applies it
    EXPECT_EQ(EngineSettings::kWidthFullscreen.Get(), -1);
    EXPECT_EQ(EngineSettings::kHeightFullscreen.Get(), -1);
    EXPECT_EQ(mGame->GetChosenWidth(), 1280);
    mGame->SaveConfig();
    const std::string saved =
        TempFolder::ReadFile(PlatformResolvePath(mGame->BuildUserFilePath("Config.ini").GetText()));
    EXPECT_EQ(saved.find("Fullscreen"), std::string::npos) << saved;
}

// A fullscreen size larger than the display is drawn at: the window covers
// the display, and the final pass fits the picture into it.
TEST_F(NBaseGameVideo, AFullscreenSizeLargerThanTheDisplayIsDrawnAtAndFittedIntoIt)
{
    mGame->OpenWindow();
    SizeRecorder told;
    testing::internal::CaptureStderr();
    mGame->ApplyVideoOptions(2560, 1600);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(mGame->GetChosenWidth(), 2560);
    EXPECT_EQ(mGame->GetChosenHeight(), 1600);
    EXPECT_EQ(told.mSizes.back(), (std::pair<int32_t, int32_t>{2560, 1600})) << "the render targets' size";
    EXPECT_EQ(EngineSettings::kWidthFullscreen.Get(), 2560);
    EXPECT_EQ(EngineSettings::kHeightFullscreen.Get(), 1600);
    EXPECT_EQ(mGame->Window()->mWidth, 1920);
    EXPECT_EQ(mGame->Window()->mHeight, 1080);
    EXPECT_EQ(mGame->mDeviceFake.mWidth, 1920) << "the back buffer: the window";
    EXPECT_EQ(mGame->mDeviceFake.mHeight, 1080);
    // A 16:10 picture on a 16:9 display: bars of 96 pixels at the sides.
    float viewport[4];
    NBaseGame::ComputeFinalPassViewport(mGame->GetLayout().aspect, 1920.0f, 1080.0f, viewport);
    EXPECT_NEAR(viewport[0], 0.05f, 1e-6f);
    EXPECT_NEAR(viewport[1], 0.0f, 1e-6f);
    EXPECT_NEAR(viewport[2], 0.9f, 1e-6f);
    EXPECT_NEAR(viewport[3], 1.0f, 1e-6f);
}

// A fullscreen size with a side longer than the drawing device draws a
// picture at would leave the picture undrawn: the display's size is used for
// the run, one line says so, and the settings keep the player's size.
TEST_F(NBaseGameVideo, AFullscreenSizeTheDrawingDeviceCannotDrawIsNotUsedForTheRunButKept)
{
    EngineSettings::kWidthFullscreen.Set(9000);
    EngineSettings::kHeightFullscreen.Set(5000);
    mGame->mDeviceFake.mLargestSide = 8192;
    mGame->OpenWindow();
    testing::internal::CaptureStderr();
    mGame->ApplyVideoOptions(mGame->GetChosenWidth(), mGame->GetChosenHeight()); // as the start applies it
    mGame->ApplyVideoOptions(8200, 4000);                                      // as "setres" asks
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "The fullscreen size 9000x5000 is larger than the drawing device draws (8192 a side): 1920x1080 is "
              "used for this run, and Config.ini keeps 9000x5000.\n");
    EXPECT_EQ(mGame->GetChosenWidth(), 1920);
    EXPECT_EQ(mGame->GetChosenHeight(), 1080);
    EXPECT_EQ(EngineSettings::kWidthFullscreen.Get(), 9000);
    EXPECT_EQ(EngineSettings::kHeightFullscreen.Get(), 5000);
    // The largest it draws is used.
    mGame->ApplyVideoOptions(8192, 4608);
    EXPECT_EQ(mGame->GetChosenWidth(), 8192);
    EXPECT_EQ(EngineSettings::kWidthFullscreen.Get(), 8192);
}

// A display with a side longer than the drawing device draws: the picture is
// drawn at the display's shape with the longest side the device draws, and
// fitted into the whole display; the fullscreen size keeps following the
// display, and one line says so.
TEST_F(NBaseGameVideo, ADisplayLongerThanTheDrawingDeviceDrawsKeepsTheFullscreenSizeFollowingIt)
{
    const struct
    {
        int32_t displayWidth;
        int32_t displayHeight;
        int32_t largest; // what the device draws; 0 for no limit known
        int32_t usedWidth;
        int32_t usedHeight;
    } cases[] = {
        {16400, 400, 0, 16384, 400},
        {400, 16400, 0, 400, 16384},
        {16400, 400, 8192, 8192, 200},
        {400, 16400, 8192, 200, 8192},
    };
    for (const auto& c : cases)
    {
        const std::string display = std::to_string(c.displayWidth) + "x" + std::to_string(c.displayHeight);
        SCOPED_TRACE(display + ", " + std::to_string(c.largest));
        NCoreApp::DestroyInstance(false);
        NConfigVarMgr::DestroyInstance();
        MakeGame()->RegisterSettings(c.displayWidth, c.displayHeight);
        mGame->mDeviceFake.mLargestSide = c.largest;
        testing::internal::CaptureStderr();
        mGame->OpenWindow();
        // As the start applies the chosen size; then Alt+Enter twice.
        mGame->ApplyVideoOptions(mGame->GetChosenWidth(), mGame->GetChosenHeight());
        mGame->ToggleFullscreen();
        mGame->ToggleFullscreen();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(mGame->GetChosenWidth(), c.usedWidth);
        EXPECT_EQ(mGame->GetChosenHeight(), c.usedHeight);
        EXPECT_EQ(mGame->Window()->mWidth, c.displayWidth) << "over the whole display";
        EXPECT_EQ(mGame->Window()->mHeight, c.displayHeight);
        EXPECT_EQ(EngineSettings::kWidthFullscreen.Get(), -1);
        EXPECT_EQ(EngineSettings::kHeightFullscreen.Get(), -1);
        EXPECT_EQ(said, "The display's size " + display + " is larger than the drawing device draws (" +
                            std::to_string(c.largest > 0 ? c.largest : 16384) + " a side): " +
                            std::to_string(c.usedWidth) + "x" + std::to_string(c.usedHeight) +
                            " is used for this run, fitted into the display, and Config.ini keeps -1x-1.\n");
    }
}

// A window the display shows but with a side longer than the drawing device
// draws (16384 a side, 8192 in Marrowby) would show no picture: it is not
// used for the run, the default window for the display is, one line says
// so, and the settings keep the player's size. The longest side the device
// draws is used as written.
TEST_F(NBaseGameVideo, AWindowLongerThanTheDrawingDeviceDrawsIsNotUsedForTheRunButKept)
{
    const struct
    {
        int32_t width;
        int32_t height;
        int32_t largest; // what the device draws; 0 for no limit known
        bool used;
    } cases[] = {
        {16385, 300, 0, false}, {16384, 300, 0, true},  {300, 16385, 0, false},
        {8193, 300, 8192, false}, {8192, 300, 8192, true}, {300, 8193, 8192, false},
    };
    for (const auto& c : cases)
    {
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        SCOPED_TRACE(size + ", " + std::to_string(c.largest));
        NCoreApp::DestroyInstance(false);
        NConfigVarMgr::DestroyInstance();
        const bool wide = c.width > c.height;
        MakeGame()->RegisterSettings(wide ? 16400 : 400, wide ? 400 : 16400);
        mGame->mDeviceFake.mLargestSide = c.largest;
        EngineSettings::kFullscreen.Set(false);
        EngineSettings::kWidthWindowed.Set(c.width);
        EngineSettings::kHeightWindowed.Set(c.height);
        testing::internal::CaptureStderr();
        mGame->OpenWindow();
        mGame->ApplyVideoOptions(mGame->GetChosenWidth(), mGame->GetChosenHeight());
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(mGame->GetChosenWidth(), c.used ? c.width : 320);
        EXPECT_EQ(mGame->GetChosenHeight(), c.used ? c.height : 240);
        EXPECT_EQ(mGame->Window()->mWidth, mGame->GetChosenWidth());
        EXPECT_EQ(EngineSettings::kWidthWindowed.Get(), c.width);
        EXPECT_EQ(EngineSettings::kHeightWindowed.Get(), c.height);
        const std::string line = "The window size " + size + " is larger than the drawing device draws (" +
                                 std::to_string(c.largest > 0 ? c.largest : 16384) +
                                 " a side): 320x240 is used for this run, and Config.ini keeps " + size + ".\n";
        EXPECT_EQ(said, c.used ? "" : line);
    }
}

TEST_F(NBaseGameVideo, OnlyAWindowPartlyOffTheDisplayIsCentredAgain)
{
    EngineSettings::kFullscreen.Set(false);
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
    EngineSettings::kFullscreen.Set(false);
    mGame->OpenWindow();
    mGame->ApplyVideoOptions(1280, 720);
    const int resets = mGame->mDeviceFake.mResets;
    mGame->ToggleFullscreen();
    EXPECT_TRUE(EngineSettings::kFullscreen.Get());
    EXPECT_TRUE(mGame->Window()->mFullscreen);
    EXPECT_GT(mGame->mDeviceFake.mResets, resets);
    EXPECT_EQ(mGame->mDeviceFake.mWidth, 1920);
    EXPECT_EQ(mGame->mDeviceFake.mSwapInterval, 1);
}

// Alt+Return tapped three times and Alt+keypad Enter once within one slow
// frame: each tap toggles, one a frame from that frame on, so that the mode
// ends as four toggles leave it; frames without taps toggle nothing.
TEST_F(NBaseGameVideo, EachAltEnterTapTogglesFullscreenInTheFramesThatFollow)
{
    EngineSettings::kFullscreen.Set(false);
    mGame->OpenWindow();
    mGame->ApplyVideoOptions(1280, 720);
    FakeKeys keys;
    NKeyServices* const before = mGame->GetServices().keys;
    mGame->GetServices().keys = keys.Use();
    int returns = 3;
    int enters = 1;
    keys.pressesWithAlt = [&](int scancode) {
        int* taps = scancode == kKeyReturn ? &returns : scancode == kKeyKeypadEnter ? &enters : nullptr;
        return taps ? std::exchange(*taps, 0) : 0;
    };
    std::string modes;
    for (int frame = 0; frame < 6; ++frame)
    {
        mGame->RunFrame(0.05);
        modes += EngineSettings::kFullscreen.Get() ? 'F' : 'W';
    }
    EXPECT_EQ(modes, "FWFWWW");
    EXPECT_FALSE(mGame->Window()->mFullscreen);
    mGame->GetServices().keys = before;
}

// The settings file as the game writes it now.
std::string SavedSettings(TestGame& game)
{
    game.SaveConfig();
    return TempFolder::ReadFile(PlatformResolvePath(game.BuildUserFilePath("Config.ini").GetText()));
}

// Alt+Enter from a window of 1000 x 600 on a 1920 x 1080 display, and back:
// a fullscreen the window system does not give (a request that fails is
// followed by the window sized and placed over the display) leaves the
// window it gives, drawn whole at its size for this run only. The player's
// choice of fullscreen and every size the player set stay in the settings,
// one line on stderr says what is used once the next frame has looked at
// the window, and the way back gives the player's window.
TEST_F(NBaseGameVideo, AFullscreenTheWindowSystemDoesNotGiveIsThisRunsWindowOnly)
{
    const struct
    {
        FullscreenAnswer answer;
        int size[2]; // the window in fullscreen
    } cases[] = {
        {FullscreenAnswer::kTakes, {1920, 1080}},
        {FullscreenAnswer::kRefusesSilently, {1000, 600}},
        {FullscreenAnswer::kRefuses, {1920, 1040}},
        {FullscreenAnswer::kShrinks, {1920, 1040}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.answer));
        NCoreApp::DestroyInstance(false);
        NConfigVarMgr::DestroyInstance();
        MakeGame()->RegisterSettings(1920, 1080);
        EngineSettings::kFullscreen.Set(false);
        mGame->mPlatformFake.mFullscreenAnswer = c.answer;
        mGame->OpenWindow();
        mGame->Window()->mLargest[0] = 1920;
        mGame->Window()->mLargest[1] = 1040;
        mGame->ApplyVideoOptions(1000, 600);
        const int stood[2] = {mGame->Window()->mX, mGame->Window()->mY};
        mGame->PumpEvents();
        testing::internal::CaptureStderr();
        mGame->ToggleFullscreen();
        EXPECT_TRUE(mGame->PumpEvents());
        const std::string said = testing::internal::GetCapturedStderr();

        const bool given = c.answer == FullscreenAnswer::kTakes;
        EXPECT_TRUE(EngineSettings::kFullscreen.Get()) << "the player's choice";
        EXPECT_EQ(mGame->WindowCoversDisplay(false), given);
        EXPECT_EQ(mGame->Window()->mWidth, c.size[0]);
        EXPECT_EQ(mGame->Window()->mHeight, c.size[1]);
        EXPECT_EQ(mGame->GetWindowWidth(), c.size[0]) << "drawn at the window's size";
        EXPECT_EQ(mGame->GetWindowHeight(), c.size[1]);
        EXPECT_EQ(mGame->mDeviceFake.mWidth, c.size[0]);
        EXPECT_EQ(mGame->mDeviceFake.mHeight, c.size[1]);
        EXPECT_EQ(mGame->GetChosenWidth(), c.size[0]) << "the whole picture";
        EXPECT_EQ(mGame->GetChosenHeight(), c.size[1]);
        const std::string line = "Fullscreen was not given by the window system: a window of " +
                                 std::to_string(c.size[0]) + "x" + std::to_string(c.size[1]) +
                                 " is used for this run, and Config.ini keeps fullscreen.\n";
        EXPECT_EQ(said, given ? "" : line);
        const std::string saved = SavedSettings(*mGame);
        EXPECT_EQ(saved.find("Fullscreen: false"), std::string::npos) << saved;
        EXPECT_EQ(saved.find("Fullscreen:"), std::string::npos) << "fullscreen, the default: " << saved;
        EXPECT_NE(saved.find("WidthWindowed: 1000\r\nHeightWindowed: 600\r\n"), std::string::npos) << saved;
        EXPECT_EQ(saved.find("WidthFullscreen"), std::string::npos) << saved;

        // The way back: the player's window, where it stood before, or in
        // the middle of the display, away from its edge, after it was placed
        // over the display.
        mGame->ToggleFullscreen();
        EXPECT_TRUE(mGame->PumpEvents());
        const bool placedOver = c.answer == FullscreenAnswer::kRefuses || c.answer == FullscreenAnswer::kShrinks;
        EXPECT_FALSE(EngineSettings::kFullscreen.Get());
        EXPECT_EQ(mGame->Window()->mWidth, 1000);
        EXPECT_EQ(mGame->Window()->mHeight, 600);
        EXPECT_EQ(mGame->Window()->mX, placedOver ? 460 : stood[0]);
        EXPECT_EQ(mGame->Window()->mY, placedOver ? 240 : stood[1]);
        EXPECT_EQ(mGame->mDeviceFake.mWidth, 1000);
        EXPECT_EQ(mGame->GetChosenWidth(), 1000);
        EXPECT_NE(SavedSettings(*mGame).find("Fullscreen: false\r\n"), std::string::npos);
    }
}

// A window manager stopped across two Alt+Enters, to fullscreen and back,
// that answers both once it goes on, the first late: the sizes the window
// has on the way, even the display's, answer nothing the game asked; once it
// has handled both, the window it shows is its answer: the player's window,
// where the window manager put it back. Nothing is said, and the settings
// keep what the player set.
TEST_F(NBaseGameVideo, AWindowManagerThatAnswersLateLeavesThePlayersWindowAsChosen)
{
    EngineSettings::kFullscreen.Set(false);
    mGame->OpenWindow();
    mGame->ApplyVideoOptions(1000, 600);
    mGame->Window()->mX = 100;
    mGame->Window()->mY = 50;
    testing::internal::CaptureStderr();
    mGame->Window()->StopManager();
    mGame->ToggleFullscreen();
    mGame->ToggleFullscreen();
    EXPECT_EQ(mGame->GetWindowWidth(), 1000) << "drawn at the size asked meanwhile";
    EXPECT_EQ(mGame->GetChosenWidth(), 1000);

    mGame->Window()->ContinueManager();
    // The window as the fullscreen answer left it, on the way to the last.
    for (const int width : {1920, 1000})
    {
        mGame->Window()->mWidth = width;
        mGame->Window()->mHeight = width == 1920 ? 1080 : 600;
        NAppEvent resized;
        resized.kind = NAppEvent::kResized;
        mGame->mPlatformFake.mEvents.push_back(resized);
    }
    mGame->Window()->mX = 1;
    mGame->Window()->mY = 20;
    EXPECT_TRUE(mGame->PumpEvents());
    const std::string said = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(EngineSettings::kFullscreen.Get()) << "the player's last choice";
    EXPECT_EQ(mGame->Window()->mWidth, 1000);
    EXPECT_EQ(mGame->Window()->mHeight, 600);
    EXPECT_EQ(mGame->Window()->mX, 1) << "where the window manager put it, wholly on the display";
    EXPECT_EQ(mGame->Window()->mY, 20);
    EXPECT_EQ(mGame->GetChosenWidth(), 1000);
    EXPECT_EQ(mGame->GetChosenHeight(), 600);
    EXPECT_EQ(mGame->mDeviceFake.mWidth, 1000);
    EXPECT_EQ(mGame->mDeviceFake.mHeight, 600);
    EXPECT_EQ(said, "");
    const std::string saved = SavedSettings(*mGame);
    EXPECT_NE(saved.find("WidthWindowed: 1000\r\nHeightWindowed: 600\r\nFullscreen: false\r\n"), std::string::npos)
        << saved;
    EXPECT_EQ(saved.find("WidthFullscreen"), std::string::npos) << saved;
}

// A start in fullscreen (the default) under a window manager that keeps rows
// for a panel: the window it gives, and every size it gives the window
// later, is this run's; the settings keep the player's, and one line says so.
TEST_F(NBaseGameVideo, AStartInAFullscreenTheWindowSystemShrinksKeepsThePlayersSizes)
{
    EngineSettings::kWidthWindowed.Set(1000);
    EngineSettings::kHeightWindowed.Set(700);
    mGame->mPlatformFake.mFullscreenAnswer = FullscreenAnswer::kShrinks;
    mGame->OpenWindow();
    mGame->Window()->mLargest[0] = 1920;
    mGame->Window()->mLargest[1] = 1040;
    testing::internal::CaptureStderr();
    mGame->ApplyVideoOptions(mGame->GetChosenWidth(), mGame->GetChosenHeight()); // as postinit does
    mGame->PumpEvents(); // the first frame's look
    EXPECT_EQ(mGame->GetWindowWidth(), 1920);
    EXPECT_EQ(mGame->GetWindowHeight(), 1040);
    EXPECT_EQ(mGame->mDeviceFake.mHeight, 1040);

    // The window manager sizes the window again, later: drawn at that size.
    mGame->Window()->mHeight = 1000;
    mGame->mPlatformFake.mEvents.push_back(NAppEvent{NAppEvent::kResized});
    mGame->PumpEvents();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(mGame->GetWindowHeight(), 1000);
    EXPECT_EQ(mGame->GetChosenHeight(), 1000);
    EXPECT_EQ(mGame->mDeviceFake.mHeight, 1000);
    EXPECT_EQ(said, "Fullscreen was not given by the window system: a window of 1920x1040 is used for this run, "
                    "and Config.ini keeps fullscreen.\n");
    EXPECT_TRUE(EngineSettings::kFullscreen.Get());
    EXPECT_EQ(EngineSettings::kWidthWindowed.Get(), 1000);
    EXPECT_EQ(EngineSettings::kHeightWindowed.Get(), 700);
    EXPECT_EQ(EngineSettings::kWidthFullscreen.Get(), -1);
    EXPECT_EQ(EngineSettings::kHeightFullscreen.Get(), -1);
}

// A window system that gives the window another size than the one asked
// for (a tile): once the next frame has looked, the game draws at the size
// given for this run, one line says so, and the settings keep the one asked.
// A size the window system gives the window later is its own too; one the
// player drags the window's frame to is the player's.
TEST_F(NBaseGameVideo, AWindowSizeTheWindowSystemChoseIsTheOneDrawnAtForThisRun)
{
    EngineSettings::kFullscreen.Set(false);
    mGame->OpenWindow();
    mGame->Window()->mLargest[0] = 1440;
    mGame->Window()->mLargest[1] = 810;
    testing::internal::CaptureStderr();
    mGame->ApplyVideoOptions(1600, 900);
    mGame->mPlatformFake.mEvents.push_back(NAppEvent{NAppEvent::kResized});
    mGame->PumpEvents();
    EXPECT_EQ(mGame->GetWindowWidth(), 1440);
    EXPECT_EQ(mGame->GetWindowHeight(), 810);
    EXPECT_EQ(mGame->mDeviceFake.mWidth, 1440);
    EXPECT_EQ(mGame->mDeviceFake.mHeight, 810);
    EXPECT_FALSE(EngineSettings::kFullscreen.Get());

    const struct
    {
        bool dragged;
        int size[2];
        int kept[2];
    } changes[] = {{false, {1400, 800}, {1600, 900}}, {true, {1200, 700}, {1200, 700}}};
    for (const auto& change : changes)
    {
        SCOPED_TRACE(change.dragged ? "dragged by the player" : "the window system's own");
        mGame->mPlatformFake.mButtonDown = change.dragged;
        mGame->Window()->mWidth = change.size[0];
        mGame->Window()->mHeight = change.size[1];
        mGame->mPlatformFake.mEvents.push_back(NAppEvent{NAppEvent::kResized});
        mGame->PumpEvents();
        mGame->mPlatformFake.mButtonDown = false;
        mGame->PumpEvents();
        EXPECT_EQ(mGame->GetChosenWidth(), change.size[0]);
        EXPECT_EQ(mGame->mDeviceFake.mWidth, change.size[0]);
        EXPECT_EQ(EngineSettings::kWidthWindowed.Get(), change.kept[0]);
        EXPECT_EQ(EngineSettings::kHeightWindowed.Get(), change.kept[1]);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "The window system gave the window 1440x810 instead of 1600x900: 1440x810 is used for this run, and "
              "Config.ini keeps 1600x900.\n");
}

// The game window is made with the least size the settings keep, which the
// window system is told. A window smaller than that all the same (another
// program sized it, with no window manager to hold it) is no size of the
// player's: the game draws at it for this run, one line says so, and the
// settings keep the player's size. A window of the least size is the player's.
struct SizedByTheWindowSystem
{
    int width;
    int height;
    bool players;
};

void PrintTo(const SizedByTheWindowSystem& size, std::ostream* out)
{
    *out << size.width << "x" << size.height;
}

class NBaseGameLeastWindow : public NBaseGameVideo, public testing::WithParamInterface<SizedByTheWindowSystem>
{
};

TEST_P(NBaseGameLeastWindow, ASmallerWindowIsThisRunsOnlyAndTheSettingsKeepThePlayersSize)
{
    const SizedByTheWindowSystem c = GetParam();
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    EngineSettings::kFullscreen.Set(false);
    EngineSettings::kWidthWindowed.Set(640);
    EngineSettings::kHeightWindowed.Set(360);
    mGame->OpenWindow();
    EXPECT_EQ(mGame->Window()->mLeast[0], 320);
    EXPECT_EQ(mGame->Window()->mLeast[1], 240);
    const int resets = mGame->mDeviceFake.mResets;

    testing::internal::CaptureStderr();
    mGame->Window()->mWidth = c.width;
    mGame->Window()->mHeight = c.height;
    mGame->mPlatformFake.mEvents.push_back(NAppEvent{NAppEvent::kResized});
    mGame->PumpEvents();
    // The same size told again changes nothing and says nothing more.
    mGame->mPlatformFake.mEvents.push_back(NAppEvent{NAppEvent::kResized});
    mGame->PumpEvents();
    const std::string said = testing::internal::GetCapturedStderr();

    EXPECT_EQ(mGame->GetChosenWidth(), c.width);
    EXPECT_EQ(mGame->GetChosenHeight(), c.height);
    EXPECT_EQ(mGame->GetWindowWidth(), c.width);
    EXPECT_EQ(mGame->GetWindowHeight(), c.height);
    EXPECT_GT(mGame->mDeviceFake.mResets, resets);
    EXPECT_EQ(mGame->mDeviceFake.mWidth, c.width);
    EXPECT_EQ(mGame->mDeviceFake.mHeight, c.height);
    EXPECT_EQ(mGame->Window()->mWidth, c.width) << "the window stays as the window system has it";
    EXPECT_FALSE(EngineSettings::kFullscreen.Get());
    EXPECT_EQ(EngineSettings::kWidthWindowed.Get(), c.players ? c.width : 640);
    EXPECT_EQ(EngineSettings::kHeightWindowed.Get(), c.players ? c.height : 360);
    EXPECT_EQ(said, c.players ? std::string()
                              : "The window system gave the window " + size + " instead of 640x360: " + size +
                                    " is used for this run, and Config.ini keeps 640x360.\n");

    // A size the player gives the window afterwards is the player's.
    mGame->Window()->mWidth = 800;
    mGame->Window()->mHeight = 500;
    mGame->mPlatformFake.mEvents.push_back(NAppEvent{NAppEvent::kResized});
    mGame->PumpEvents();
    EXPECT_EQ(mGame->GetChosenWidth(), 800);
    EXPECT_EQ(EngineSettings::kWidthWindowed.Get(), 800);
    EXPECT_EQ(EngineSettings::kHeightWindowed.Get(), 500);
}

INSTANTIATE_TEST_SUITE_P(Sizes, NBaseGameLeastWindow,
                         testing::Values(SizedByTheWindowSystem{1, 1, false}, SizedByTheWindowSystem{200, 150, false},
                                         SizedByTheWindowSystem{319, 600, false},
                                         SizedByTheWindowSystem{800, 239, false},
                                         SizedByTheWindowSystem{320, 240, true}));

// Another program sets the display to other sizes while the game is in
// fullscreen: the window follows each and the game draws at its size, the
// settings keep the display's own size and nothing is said, whether the news
// of the display comes first or the window manager's fullscreen fitted to
// it. In a window the display's news changes nothing.
TEST_F(NBaseGameVideo, FullscreenFollowsEachNewSizeOfTheDisplay)
{
    mGame->OpenWindow();
    mGame->ApplyResolution();
    testing::internal::CaptureStderr();
    const struct
    {
        NAppEvent::Kind news;
        int size[2];
    } steps[] = {
        {NAppEvent::kDisplayChanged, {800, 600}},
        {NAppEvent::kResized, {1280, 1024}},
        {NAppEvent::kDisplayChanged, {1920, 1080}},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.size[0]);
        mGame->mPlatformFake.mDisplay = NRect{0, 0, step.size[0], step.size[1]};
        if (step.news == NAppEvent::kResized)
        {
            mGame->Window()->mWidth = step.size[0];
            mGame->Window()->mHeight = step.size[1];
        }
        mGame->mPlatformFake.mEvents.push_back(NAppEvent{step.news});
        mGame->PumpEvents();
        EXPECT_EQ(mGame->Window()->mWidth, step.size[0]);
        EXPECT_EQ(mGame->Window()->mHeight, step.size[1]);
        EXPECT_EQ(mGame->mDeviceFake.mWidth, step.size[0]) << "drawn at the window's size";
        EXPECT_EQ(mGame->mDeviceFake.mHeight, step.size[1]);
        EXPECT_EQ(mGame->GetChosenWidth(), step.size[0]);
        EXPECT_EQ(mGame->GetChosenHeight(), step.size[1]);
        EXPECT_TRUE(mGame->WindowCoversDisplay(false));
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(EngineSettings::kWidthFullscreen.Get(), -1);
    EXPECT_EQ(EngineSettings::kHeightFullscreen.Get(), -1);

    mGame->ToggleFullscreen();
    mGame->mPlatformFake.mDisplay = NRect{0, 0, 1280, 1024};
    mGame->mPlatformFake.mEvents.push_back(NAppEvent{NAppEvent::kDisplayChanged});
    mGame->PumpEvents();
    EXPECT_FALSE(EngineSettings::kFullscreen.Get());
    EXPECT_FALSE(mGame->Window()->mFullscreen);
}

// A display of another size is another program's choice, never the
// player's: the sizes the player set stay in the settings, and the run draws
// at what they give on each display.
struct DisplayStep
{
    int display[2];
    int chosen[2];
};

struct DisplayChanges
{
    const char* name;
    bool fullscreen;
    std::vector<DisplayStep> steps;
};

void PrintTo(const DisplayChanges& changes, std::ostream* out)
{
    *out << changes.name;
}

class NBaseGameDisplayChange : public NBaseGameVideo, public testing::WithParamInterface<DisplayChanges>
{
};

TEST_P(NBaseGameDisplayChange, KeepsThePlayersSizesAndUsesWhatFitsForTheRun)
{
    const DisplayChanges& c = GetParam();
    EngineSettings::kFullscreen.Set(c.fullscreen);
    EngineSettings::kWidthFullscreen.Set(1280);
    EngineSettings::kHeightFullscreen.Set(720);
    EngineSettings::kWidthWindowed.Set(1024);
    EngineSettings::kHeightWindowed.Set(768);
    mGame->OpenWindow();
    mGame->ApplyResolution();
    for (const DisplayStep& step : c.steps)
    {
        SCOPED_TRACE(step.display[0]);
        mGame->mPlatformFake.mDisplay = NRect{0, 0, step.display[0], step.display[1]};
        mGame->mPlatformFake.mEvents.push_back(NAppEvent{NAppEvent::kDisplayChanged});
        mGame->PumpEvents();
        EXPECT_EQ(mGame->GetChosenWidth(), step.chosen[0]);
        EXPECT_EQ(mGame->GetChosenHeight(), step.chosen[1]);
        EXPECT_EQ(mGame->WindowCoversDisplay(false), c.fullscreen);
        const FakeWindow& window = *mGame->Window();
        EXPECT_EQ(window.mWidth, c.fullscreen ? step.display[0] : step.chosen[0]);
        EXPECT_EQ(window.mHeight, c.fullscreen ? step.display[1] : step.chosen[1]);
        EXPECT_TRUE(window.mX >= 0 && window.mY >= 0 && window.mX + window.mWidth <= step.display[0] &&
                    window.mY + window.mHeight <= step.display[1])
            << window.mX << ", " << window.mY;
        EXPECT_EQ(EngineSettings::kFullscreen.Get(), c.fullscreen);
        EXPECT_EQ(EngineSettings::kWidthFullscreen.Get(), 1280);
        EXPECT_EQ(EngineSettings::kHeightFullscreen.Get(), 720);
        EXPECT_EQ(EngineSettings::kWidthWindowed.Get(), 1024);
        EXPECT_EQ(EngineSettings::kHeightWindowed.Get(), 768);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, NBaseGameDisplayChange,
    testing::Values(DisplayChanges{"FullscreenWhereTheDisplayTakesItsSizeAndGivesItBack",
                                   true,
                                   {{{1280, 720}, {1280, 720}}, {{1920, 1080}, {1280, 720}}}},
                    DisplayChanges{"AWindowTheDisplayGrowsTooSmallForAndLargeAgain",
                                   false,
                                   {{{800, 600}, {640, 480}}, {{1920, 1080}, {1024, 768}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NBaseGameVideo, MousePositionMapsOnlyWhenTheWindowCoversTheDisplay)
{
    mGame->mPlatformFake.mDisplay = NRect{0, 0, 1920, 1200};
    EngineSettings::kWidthFullscreen.Set(1280);
    EngineSettings::kHeightFullscreen.Set(720);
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

namespace
{
// A window size the settings give that this display cannot show is not used
// for the run: the default window is, one line says so, and the settings
// keep the player's size, so the next start on a display that shows it uses
// it. A fullscreen size is drawn at whatever the display, the final pass
// fitting it into the display. A size outside the setting's range (below a
// window's least, past what 32 bits hold) is held to its ends, and kept so.
TEST_F(NBaseGameVideo, ASizeThisDisplayCannotShowIsNotUsedForTheRunButKept)
{
    const struct
    {
        const char* width;
        const char* height;
        bool fullscreen;
        int32_t chosenWidth; // the default window on a 1920 x 1080 desktop, or the display
        int32_t chosenHeight;
        const char* kept; // in the file after the run: "<width> <height>", or null for none
    } cases[] = {
        {"2000000000", "2000000000", false, 1600, 900, "2000000000 2000000000"},
        {"16385", "300", false, 1600, 900, "16385 300"},
        {"2147483648", "300", false, 1600, 900, "2147483647 300"},
        {"640", "1081", false, 1600, 900, "640 1081"},
        {"1921", "600", false, 1600, 900, "1921 600"},
        {"640", "360", false, 640, 360, "640 360"},
        // A window side below the smallest window's is held at it.
        {"0", "-100", false, 320, 240, "320 240"},
        {"640", "-2147483648", false, 640, 240, "640 240"},
        {"0", "0", true, 1920, 1080, nullptr},
        // A fullscreen side longer than a picture is drawn at is kept as
        // written, up to the most 32 bits hold.
        {"16385", "720", true, 1920, 1080, "16385 720"},
        {"2147483647", "2147483647", true, 1920, 1080, "2147483647 2147483647"},
        {"2147483648", "720", true, 1920, 1080, "2147483647 720"},
        {"16384", "720", true, 16384, 720, "16384 720"},
        {"2560", "1440", true, 2560, 1440, "2560 1440"},
        {"1280", "720", true, 1280, 720, "1280 720"},
        {"1920", "1080", true, 1920, 1080, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.width) + " x " + c.height);
        NCoreApp::DestroyInstance(false);
        NConfigVarMgr::DestroyInstance();
        MakeGame()->RegisterSettings(1920, 1080);
        const std::string prefix = c.fullscreen ? "Fullscreen" : "Windowed";
        const std::string path = PlatformResolvePath(mGame->BuildUserFilePath("Config.ini").GetText());
        {
            std::ofstream config(path, std::ios::binary);
            config << "[Video]\r\nFullscreen: " << (c.fullscreen ? "true" : "false") << "\r\nWidth" << prefix << ": "
                   << c.width << "\r\nHeight" << prefix << ": " << c.height << "\r\n";
        }
        NConfigVarMgr::GetInstance().ReadIni(path.c_str());
        testing::internal::CaptureStderr();
        mGame->OpenWindow();
        EXPECT_EQ(mGame->GetChosenWidth(), c.chosenWidth);
        EXPECT_EQ(mGame->GetChosenHeight(), c.chosenHeight);
        if (!c.fullscreen)
        {
            EXPECT_EQ(mGame->Window()->mWidth, c.chosenWidth);
            EXPECT_EQ(mGame->Window()->mHeight, c.chosenHeight);
            EXPECT_EQ(mGame->Window()->mX, (1920 - c.chosenWidth) / 2);
        }
        else
        {
            EXPECT_EQ(mGame->Window()->mWidth, 1920) << "over the whole display";
            EXPECT_EQ(mGame->Window()->mHeight, 1080);
        }
        // As the start applies the chosen size; then Alt+Enter twice.
        mGame->ApplyVideoOptions(mGame->GetChosenWidth(), mGame->GetChosenHeight());
        mGame->ToggleFullscreen();
        mGame->ToggleFullscreen();
        EXPECT_EQ(mGame->GetChosenWidth(), c.chosenWidth);
        EXPECT_EQ(mGame->GetChosenHeight(), c.chosenHeight);
        const std::string said = testing::internal::GetCapturedStderr();
        mGame->SaveConfig();
        const std::string saved = TempFolder::ReadFile(path);
        int keptWidth = 0;
        int keptHeight = 0;
        if (c.kept)
            std::istringstream(c.kept) >> keptWidth >> keptHeight;
        if (c.kept)
        {
            EXPECT_NE(saved.find("Width" + prefix + ": " + std::to_string(keptWidth) + "\r\nHeight" + prefix + ": " +
                                 std::to_string(keptHeight) + "\r\n"),
                      std::string::npos)
                << saved;
        }
        else
        {
            EXPECT_EQ(saved.find("Width" + prefix), std::string::npos) << saved;
        }
        // Said once, with the size used, for a size that does not fit.
        const bool unfit = c.kept && (keptWidth != c.chosenWidth || keptHeight != c.chosenHeight);
        const std::string unfitText = c.fullscreen ? " is larger than the drawing device draws (16384 a side): "
                                                   : " does not fit this display (1920x1080): ";
        const std::string line = std::string("The ") + (c.fullscreen ? "fullscreen" : "window") + " size " +
                                 std::to_string(keptWidth) + "x" + std::to_string(keptHeight) + unfitText +
                                 std::to_string(c.chosenWidth) + "x" + std::to_string(c.chosenHeight) +
                                 " is used for this run, and Config.ini keeps " + std::to_string(keptWidth) + "x" +
                                 std::to_string(keptHeight) + ".\n";
        size_t count = 0;
        for (size_t at = said.find(line); at != std::string::npos; at = said.find(line, at + 1))
            ++count;
        EXPECT_EQ(count, unfit ? 1u : 0u) << said;
        EXPECT_EQ(said.find(c.fullscreen ? "larger than" : "does not fit") != std::string::npos, unfit) << said;
    }
}

// Asking for another size that fits leaves the run's size and the settings'
// own: the player's choice replaces the size kept for another display.
TEST_F(NBaseGameVideo, AFittingSizeAskedForReplacesASizeKeptForAnotherDisplay)
{
    EngineSettings::kFullscreen.Set(false);
    NConfigVarMgr::GetInstance().SetFromText(NHashedString::FromText("Video"), NHashedString::FromText("WidthWindowed"),
                                             "2000");
    mGame->OpenWindow();
    EXPECT_EQ(mGame->GetChosenWidth(), 1600);
    EXPECT_EQ(EngineSettings::kWidthWindowed.Get(), 2000);
    mGame->ApplyVideoOptions(1280, 720);
    EXPECT_EQ(mGame->GetChosenWidth(), 1280);
    EXPECT_EQ(EngineSettings::kWidthWindowed.Get(), 1280);
    EXPECT_EQ(EngineSettings::kHeightWindowed.Get(), 720);
}

TEST_F(NBaseGameVideo, AskingForASizeNoDisplayShowsOpensTheDefaultWindow)
{
    EngineSettings::kFullscreen.Set(false);
    mGame->OpenWindow();
    mGame->ApplyVideoOptions(0, -100);
    EXPECT_EQ(mGame->Window()->mWidth, 1600);
    EXPECT_EQ(mGame->Window()->mHeight, 900);
    EXPECT_EQ(EngineSettings::kWidthWindowed.Get(), 1600);
    EXPECT_EQ(EngineSettings::kHeightWindowed.Get(), 900);
}

TEST(NBaseGameFinalViewport, TheImageKeepsItsAspectInsideTheWindow)
{
    const struct
    {
        float mAspect, mWidth, mHeight;
        float mExpected[4];
    } cases[] = {{16.0f / 9.0f, 1024.0f, 768.0f, {0.0f, 0.125f, 1.0f, 0.75f}},
                 {4.0f / 3.0f, 1280.0f, 720.0f, {0.125f, 0.0f, 0.75f, 1.0f}},
                 {16.0f / 9.0f, 1280.0f, 720.0f, {0.0f, 0.0f, 1.0f, 1.0f}}};
    for (const auto& c : cases)
    {
        float viewport[4];
        NBaseGame::ComputeFinalPassViewport(c.mAspect, c.mWidth, c.mHeight, viewport);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(viewport[i], c.mExpected[i], 1e-6f) << c.mWidth << "x" << c.mHeight << " field " << i;
    }
}
} // namespace
