/*
 * Exercises the settings screens in two ways: some menus are opened through the menu manager and
 * driven by named presses, others are built on the stack and given input directly. The values a
 * menu starts with are taken when it is built, so a test changes settings, modes or services
 * before creating it. Items are reached by their index in the menu, where Back is item 0. The
 * checks then compare the menu's own fields, the texts it shows and the stored settings, which for
 * the video screen change only after the question is answered with Yes.
 */
#include "tests/support/ServiceFakes.h"
#include "tests/ui/SettingsMenuTestSupport.h"

#include "app/EngineSettings.h"
#include "app/NVideoLayout.h"
#include "render/NRenderable.h"
#include "ui/AboutMenu.h"
#include "ui/AccessibilityMenu.h"
#include "ui/AudioMenu.h"
#include "ui/BrightnessMenu.h"
#include "ui/ConfirmationMenu.h"
#include "ui/GameOptionsMenu.h"
#include "ui/LanguageExportMenu.h"
#include "ui/MouseMenu.h"
#include "ui/NMenuSlider.h"
#include "ui/OptionsMenu.h"
#include "ui/NMenuQuad.h"
#include "ui/VideoMenu.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Starts each test in a window with vertical sync on and the third of four modes chosen, so mode
// index 2, window mode 0 and "On" are the opening values the tests count from.
class VideoMenuTest : public SettingsMenuTest
{
protected:
    void SetUp() override
    {
        SettingsMenuTest::SetUp();
        mPlatform.mDisplay = NRect{0, 0, 2560, 1440};
        EngineSettings::kFullscreen.Set(false);
        EngineSettings::kVSync.Set(true);
        SetModes({{1280, 1024}, {1366, 768}, {1680, 1050}, {1920, 1080}});
        GameAccess::SetChosen(*mGame, 1680, 1050);
    }

    VideoMenu* OpenVideo()
    {
        // The open menu belongs to the manager, so callers must not delete the returned pointer or
        // use it once the menu has closed. It is null if some other menu is on top.
        Menus().OpenMenu(mGame->CreateVideoMenu());
        Settle();
        return dynamic_cast<VideoMenu*>(Menus().GetTopMenu());
    }
};

TEST_F(VideoMenuTest, EachDisplayModeShowsItsAspectRatio)
{
    VideoMenu menu;
    // The ratio comes from dividing by the greatest common divisor: 1280 and 1024 share 256, which
    // gives 5:4, and 1920 and 1080 share 120, which gives 16:9. 1680 by 1050 reduces to 8:5 and is
    // shown as 16:10. 1366 by 768 reduces only to 683:384, so it gets the nearest familiar ratio
    // with a "~".
    const struct
    {
        int32_t index;
        const char* text;
    } cases[] = {
        {0, "< Resolution: 1280x1024 (5:4) >"},
        {1, "< Resolution: 1366x768 (~16:9) >"},
        {2, "< Resolution: 1680x1050 (16:10) >"},
        {3, "< Resolution: 1920x1080 (16:9) >"},
    };
    for (const auto& c : cases)
    {
        menu.mResolutionIndex = c.index;
        EXPECT_EQ(menu.FormatResolution(), c.text);
    }
    // With a zero as the second number the first one is the answer, which is where Euclid's method
    // ends.
    EXPECT_EQ(VideoMenu::GreatestCommonDivisor(7, 0), 7);
}

TEST_F(VideoMenuTest, ItStartsOnTheCurrentModeAndTheSettings)
{
    VideoMenu* menu = OpenVideo();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->mResolutionIndex, 2);
    EXPECT_EQ(menu->mWindowMode, 0);
    EXPECT_TRUE(menu->mVSync);
    // The anchors are in item order, not in row order: Back is item 0 but stands at 496, after the
    // four others at 272 to 440 in steps of 56.
    std::vector<float> rows;
    for (const NMenuItem* item : menu->mItems)
        rows.push_back(item->mAnchorY);
    EXPECT_EQ(rows, (std::vector<float>{496.0f, 272.0f, 328.0f, 384.0f, 440.0f}));
    EXPECT_EQ(menu->mItems[3]->mText, "< VSync: On >");
    EXPECT_EQ(menu->mItems[2]->mText, "< Display: Window >");
    EXPECT_GE(menu->mUnderlays[0]->mWidth, 960.0f);
    EXPECT_TRUE(menu->mCancelLocked);
}

TEST_F(VideoMenuTest, SpinningLeftFromTheFirstModeWrapsToTheLast)
{
    VideoMenu* menu = OpenVideo();
    ASSERT_NE(menu, nullptr);
    menu->SelectItem(1);
    // Writing the index directly does not refresh the item's text; the spin that follows does.
    // Left from 0 wraps to 3, and right from 3 wraps to 0.
    menu->mResolutionIndex = 0;
    Press("NavLeft");
    EXPECT_EQ(menu->mResolutionIndex, 3);
    EXPECT_EQ(menu->mItems[1]->mText, "< Resolution: 1920x1080 (16:9) >");
    Press("NavRight");
    EXPECT_EQ(menu->mResolutionIndex, 0);
    // Index 0 differs from the opening index 2, so there is something to apply.
    EXPECT_TRUE(menu->mChanged);
}

TEST_F(VideoMenuTest, LeavingWithoutAChangeClosesAtOnce)
{
    OpenVideo();
    PressAndSettle("Cancel");
    EXPECT_EQ(Menus().GetTopMenu(), nullptr);
}

// Sideways on Back, and spinners turned round to what they showed on
// opening: there is nothing to apply, and leaving asks nothing.
TEST_F(VideoMenuTest, LeavingWithNothingToApplyAsksNothing)
{
    // Each row ends on the values the menu opened with: the resolution goes 2, 1, 2, the window
    // mode 0, 1, 0, and vertical sync on, off, on. A flag set by every press would fail here,
    // because mChanged has to reflect the difference from the opening values.
    const struct
    {
        const char* what;
        int32_t item;
        std::vector<const char*> presses;
    } rows[] = {
        {"sideways on Back", 0, {"NavRight", "NavLeft"}},
        {"a resolution and back", 1, {"NavLeft", "NavRight"}},
        {"the window mode twice", 2, {"Accept", "Accept"}},
        {"vertical sync twice", 3, {"NavRight", "NavRight"}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Each row gets a new menu, as the Cancel at the end of the previous row closed the last
        // one.
        VideoMenu* menu = OpenVideo();
        ASSERT_NE(menu, nullptr);
        menu->SelectItem(row.item);
        for (const char* press : row.presses)
            PressAndSettle(press);
        EXPECT_FALSE(menu->mChanged);
        PressAndSettle("Cancel");
        EXPECT_EQ(Menus().GetTopMenu(), nullptr) << "closed at once";
    }
}

TEST_F(VideoMenuTest, AChangeAsksWithCancelSelectedAndNoAppliesNothing)
{
    VideoMenu* menu = OpenVideo();
    ASSERT_NE(menu, nullptr);
    menu->SelectItem(3);
    PressAndSettle("Accept");
    EXPECT_FALSE(menu->mVSync);
    EXPECT_TRUE(EngineSettings::kVSync.Get()) << "spinning applies nothing";
    PressAndSettle("Cancel");
    auto* question = dynamic_cast<ConfirmationMenu*>(Menus().GetTopMenu());
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->mWithCancel);
    // Cancel is selected beforehand, so a second hasty Accept returns to the menu and neither
    // applies nor discards the change.
    EXPECT_EQ(question->mSelected, ConfirmationMenu::kCancel);

    // Cancel goes back with the change kept, not applied.
    PressAndSettle("Accept");
    // The same menu object is back on top, so the pointer is still valid and its changed values
    // can be checked.
    EXPECT_EQ(Menus().GetTopMenu(), menu);
    EXPECT_FALSE(menu->mVSync);
    EXPECT_TRUE(EngineSettings::kVSync.Get());

    PressAndSettle("Cancel");
    Press("NavLeft"); // Cancel -> No
    PressAndSettle("Accept");
    // No closes the question and the video menu together, and the setting keeps its old value.
    EXPECT_EQ(Menus().GetTopMenu(), nullptr);
    EXPECT_TRUE(EngineSettings::kVSync.Get());
}

TEST_F(VideoMenuTest, YesAppliesTheModeWindowAndVSyncAndClosesBoth)
{
    VideoMenu* menu = OpenVideo();
    ASSERT_NE(menu, nullptr);
    menu->SelectItem(3);
    PressAndSettle("Accept"); // vertical sync off
    menu->SelectItem(1);
    // One step left from the opening index 2 reaches index 1.
    Press("NavLeft"); // 1366 x 768
    PressAndSettle("Cancel");
    // Window mode 0 is what sends the chosen size to the windowed width and height checked below.
    menu->mWindowMode = 0;
    auto* question = dynamic_cast<ConfirmationMenu*>(Menus().GetTopMenu());
    ASSERT_NE(question, nullptr);
    // The question opens on Cancel, so Yes has to be selected before Accept.
    question->SelectItem(ConfirmationMenu::kYes);
    PressAndSettle("Accept");
    EXPECT_EQ(Menus().GetTopMenu(), nullptr);
    EXPECT_FALSE(EngineSettings::kVSync.Get());
    EXPECT_FALSE(EngineSettings::kFullscreen.Get());
    EXPECT_EQ(EngineSettings::kWidthWindowed.Get(), 1366);
    EXPECT_EQ(EngineSettings::kHeightWindowed.Get(), 768);
}

TEST_F(VideoMenuTest, SwitchingOnlyVSyncKeepsAWindowSizeThatNoModeHas)
{
    // 640 by 360 is in none of the listed modes, so writing back the mode shown by the spinner
    // would lose it. The size must be left alone when the resolution was not changed.
    EngineSettings::kWidthWindowed.Set(640);
    EngineSettings::kHeightWindowed.Set(360);
    VideoMenu* menu = OpenVideo();
    ASSERT_NE(menu, nullptr);
    menu->SelectItem(3);
    PressAndSettle("Accept");
    // Calls the function for Yes directly with the menu as its argument, so no question has to be
    // opened.
    VideoMenu::OnConfirmApply(menu);
    EXPECT_FALSE(EngineSettings::kVSync.Get());
    EXPECT_EQ(EngineSettings::kWidthWindowed.Get(), 640);
    EXPECT_EQ(EngineSettings::kHeightWindowed.Get(), 360);
}

TEST_F(VideoMenuTest, AcceptOnTheWindowSpinnerTogglesAndOnResolutionDoesNothing)
{
    VideoMenu* menu = OpenVideo();
    ASSERT_NE(menu, nullptr);
    menu->SelectItem(2);
    PressAndSettle("Accept");
    EXPECT_EQ(menu->mWindowMode, 1);
    EXPECT_EQ(menu->mItems[2]->mText, "< Display: Full Screen >");
    PressAndSettle("Accept");
    EXPECT_EQ(menu->mWindowMode, 0);
    menu->SelectItem(1);
    // Cleared by hand so that the check below speaks only for the Accept on the resolution item.
    menu->mChanged = false;
    PressAndSettle("Accept");
    EXPECT_EQ(menu->mResolutionIndex, 2);
    EXPECT_FALSE(menu->mChanged);
}

TEST_F(VideoMenuTest, TheBrightnessButtonNeedsHighPerfModeOff)
{
    {
        // This menu ends with its block, before the setting changes. The button's state is decided
        // at construction, so a second menu is needed to see the other case.
        VideoMenu menu;
        EXPECT_TRUE(menu.mItems[4]->mEnabled);
    }
    EngineSettings::kHighPerfMode.Set(true);
    VideoMenu menu;
    EXPECT_FALSE(menu.mItems[4]->mEnabled);
}

// ---- Brightness and accessibility ----

// At each screen size the menu space stands in the middle of the screen,
// touching its top and bottom (and at 4:3 its sides too). The panels of the
// screens laid out to the menu space's edges (the control groups, the help
// on translating) keep off the screen's edges, and a question's panel stands
// in the middle although its Cancel is wider than its Yes.
TEST_F(SettingsMenuTest, PanelsKeepOffTheScreensEdgesAndAQuestionsPanelStandsInTheMiddle)
{
    // These three menus are created but never opened, so the manager does not own them and the
    // test deletes them at the end.
    NMenu* groups = mGame->CreateControlGroupsMenu();
    NMenu* help = new LanguageExportMenu();
    ConfirmationMenu* question = mGame->CreateConfirmationMenu(true);
    question->SetMessage(NString("Apply the new video settings?"));
    const int sizes[][2] = {{800, 600}, {1280, 720}, {1920, 1080}};
    for (const auto& size : sizes)
    {
        SCOPED_TRACE(std::to_string(size[0]) + " x " + std::to_string(size[1]));
        // The layout holds the menu units per pixel and the offset of the menu space. Dividing by
        // the first and subtracting the second turns a menu position into a screen pixel.
        const NVideoLayout layout = NVideoLayout::Compute(size[0], size[1]);
        // A panel's box on the screen, in pixels: left, top, right, bottom.
        const auto onScreen = [&layout](const NMenuUnderlay& panel) {
            float box[4];
            // The box comes back as left, top, width and height, which is why the right and bottom
            // edges are sums.
            panel.GetShownBox(box);
            return std::vector<float>{box[0] / layout.unitsPerPixelX - layout.offsetX,
                                      box[1] / layout.unitsPerPixelY - layout.offsetY,
                                      (box[0] + box[2]) / layout.unitsPerPixelX - layout.offsetX,
                                      (box[1] + box[3]) / layout.unitsPerPixelY - layout.offsetY};
        };
        for (const NMenu* menu : {groups, help})
        {
            // With exactly one underlay, index 0 is sure to be the panel.
            ASSERT_EQ(menu->GetUnderlays().GetCount(), 1u);
            const std::vector<float> box = onScreen(*menu->GetUnderlays()[0]);
            // The menu space is 768 units high, so at 600 pixels 16 units are 12.5 pixels. Larger
            // screens give more, 22.5 at 1080, so the smallest size is the tightest case for this
            // limit.
            const float least = 12.0f; // 16 menu units at 600 pixels high
            EXPECT_GE(box[0], least) << "left";
            EXPECT_GE(box[1], least) << "top";
            EXPECT_LE(box[2], float(size[0]) - least) << "right";
            EXPECT_LE(box[3], float(size[1]) - least) << "bottom";
        }
        ASSERT_EQ(question->GetUnderlays().GetCount(), 1u);
        const std::vector<float> panel = onScreen(*question->GetUnderlays()[0]);
        // Left and right edge are averaged and may miss the middle of the screen by up to one
        // pixel.
        EXPECT_NEAR((panel[0] + panel[2]) * 0.5f, float(size[0]) * 0.5f, 1.0f) << "the question's panel";
        for (int32_t item = 0; item < question->GetItemCount(); ++item)
        {
            // The bounds start inside out, with the least above the most, so the first point added
            // replaces both.
            float least[2] = {10000.0f, 10000.0f};
            float most[2] = {-10000.0f, -10000.0f};
            question->GetItem(item)->ExpandBounds(least, most);
            float box[4];
            // Item bounds and panel box are both in menu units here, so they are compared without
            // conversion.
            question->GetUnderlays()[0]->GetShownBox(box);
            EXPECT_GE(least[0], box[0]) << "item " << item << " inside the panel";
            EXPECT_LE(most[0], box[0] + box[2]) << "item " << item << " inside the panel";
        }
    }
    delete groups;
    delete help;
    delete question;
}

TEST_F(SettingsMenuTest, TheBrightnessPictureShowsOnlyWhileItsMenuIsOnTop)
{
    Menus().OpenMenu(mGame->CreateBrightnessMenu());
    Settle();
    auto* menu = dynamic_cast<BrightnessMenu*>(Menus().GetTopMenu());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->mUnderlays.GetCount(), 2u);
    // The frame: centre 384 - 0.35 x 384, height 0.4 x 768 + 128.
    EXPECT_FLOAT_EQ(menu->mUnderlays[1]->mCenterY, 249.6f);
    EXPECT_FLOAT_EQ(menu->mUnderlays[1]->mHeight, 435.2f);
    EXPECT_GE(menu->mUnderlays[0]->mWidth, 960.0f);
    EXPECT_EQ(menu->mUnderlays[0]->mCenterX, 512.0f);
    EXPECT_TRUE(menu->mPreview.mMesh->IsVisible());
    // The question is opened on top while the brightness menu stays open underneath; the picture's
    // mesh must be hidden then and shown again once the question closes.
    Menus().OpenMenu(mGame->CreateConfirmationMenu(false));
    Settle();
    EXPECT_FALSE(menu->mPreview.mMesh->IsVisible()) << "covered";
    PressAndSettle("Cancel");
    EXPECT_EQ(Menus().GetTopMenu(), menu);
    EXPECT_TRUE(menu->mPreview.mMesh->IsVisible()) << "revealed";
}

TEST_F(SettingsMenuTest, TheBrightnessSliderWritesTheSettingAtEveryStep)
{
    BrightnessMenu menu;
    // A slider takes up three items after Back, with the slider itself last, so the first one is
    // item 3.
    auto* slider = dynamic_cast<NMenuConfigSlider*>(menu.mItems[3]);
    ASSERT_NE(slider, nullptr);
    EXPECT_TRUE(slider->mEnabled);
    menu.SelectItem(3);
    menu.HandleInput(kMenuRight, nullptr);
    // The setting is read straight after the input, with no confirmation between: a step is stored
    // as soon as it is made.
    const float brightness = EngineSettings::kBrightness.Get();
    EXPECT_NEAR(brightness, 0.05f, 0.02f) << "one step of the range -1 to 1";
    char shown[16];
    // The expected text is formatted from the stored value and not from 0.05, so it holds even
    // when the step is not exactly that.
    snprintf(shown, sizeof shown, "%+.2f", brightness);
    EXPECT_EQ(slider->mValueItem->mText, shown);
}

TEST_F(SettingsMenuTest, TheColourModeIsWrittenAndReadBack)
{
    AccessibilityMenu menu;
    // The mode spinner is the last item of this menu.
    menu.SelectItem(menu.GetItemCount() - 1);
    EXPECT_EQ(menu.GetSelectedItem()->mText, "< Mode: Normal >");
    // Left from 0 wraps to 4, whose text is "Grey". Accept then steps forward from 4 and wraps to
    // 0.
    menu.HandleInput(kMenuLeft, nullptr);
    EXPECT_EQ(menu.mColorBlindType, 4) << "the setting's rule wraps it";
    EXPECT_EQ(EngineSettings::kColorBlindType.Get(), 4);
    EXPECT_EQ(menu.GetSelectedItem()->mText, "< Mode: Grey >");
    menu.HandleInput(kMenuAccept, nullptr);
    EXPECT_EQ(menu.mColorBlindType, 0);
}

TEST_F(SettingsMenuTest, HighPerfModeLocksTheColourItems)
{
    // Set before the menu is built, because the items are locked or left open during construction.
    EngineSettings::kHighPerfMode.Set(true);
    AccessibilityMenu menu;
    std::vector<bool> enabled;
    for (const NMenuItem* item : menu.mItems)
    {
        // Both tests are needed: plain labels are left out, while an item that is locked still
        // counts and shows up as false.
        if (item->IsSelectable() || item->IsDisabled())
            enabled.push_back(item->mEnabled);
    }
    // Back, correction, simulation, shake, flashing, mode.
    EXPECT_EQ(enabled, (std::vector<bool>{true, false, false, true, true, false}));
}

// ---- Audio, mouse, game options, about ----

std::vector<std::pair<int32_t, float>> gBusVolumes;

TEST_F(SettingsMenuTest, AudioSlidersStartAtTheSettingsAndReachTheBuses)
{
    gBusVolumes.clear();
    NAppServices& services = mGame->GetServices();
    // Static, because the services keep what Use() returned after this function has ended.
    static FakeAudio audio;
    services.audio = audio.Use(services.audio);
    audio.started = [] { return true; };
    // The lambda captures nothing and records into a global list, so it can also be stored as a
    // plain function pointer.
    audio.setBusVolume = [](NHashedString bus, float volume) {
        gBusVolumes.emplace_back(static_cast<int32_t>(bus.GetId()), volume);
    };
    // The value is put directly into the variable, and before the menu is built, since the slider
    // takes its position from it then.
    EngineSettings::kMusicVolume.Var().mValue.mFloat = 0.5f;
    AudioMenu menu;
    std::vector<float> values;
    for (const NMenuItem* item : menu.mItems)
    {
        if (const auto* slider = dynamic_cast<const NMenuConfigSlider*>(item))
            values.push_back(slider->GetValue());
    }
    // The values are in item order with music in the middle. Only that one was set here; the other
    // two are the settings' defaults.
    EXPECT_EQ(values, (std::vector<float>{0.7f, 0.5f, 0.7f}));
    // Music: Back, then three items per slider; the music slider is item 6.
    menu.SelectItem(6);
    menu.HandleInput(kMenuLeft, nullptr);
    const float music = EngineSettings::kMusicVolume.Get();
    EXPECT_NEAR(music, 0.45f, 0.02f) << "one step down";
    ASSERT_FALSE(gBusVolumes.empty());
    bool musicBus = false;
    // Other calls may have been recorded too, so the whole list is searched for one with the music
    // bus and exactly the stored volume.
    for (const auto& [bus, volume] : gBusVolumes)
        musicBus = musicBus || (bus == static_cast<int32_t>(mGame->GetBGMBusId().GetId()) && volume == music);
    EXPECT_TRUE(musicBus);
}

TEST_F(SettingsMenuTest, MouseSpeedShowsItsSign)
{
    // Speed is set to 1 to make its sign visible; the acceleration slider shows its value without
    // one.
    EngineSettings::kMouseScalar.Var().mValue.mFloat = 1.0f;
    MouseMenu menu;
    auto* speed = dynamic_cast<NMenuConfigSlider*>(menu.mItems[3]);
    auto* accel = dynamic_cast<NMenuConfigSlider*>(menu.mItems[6]);
    ASSERT_NE(speed, nullptr);
    ASSERT_NE(accel, nullptr);
    EXPECT_EQ(speed->mValueItem->mText, "+1.00");
    EXPECT_EQ(accel->mValueItem->mText, "0.00");
    EXPECT_TRUE(speed->mEnabled);
}

TEST_F(SettingsMenuTest, GameOptionsLeaveAtOnceOrAskWhenChanged)
{
    Menus().OpenMenu(mGame->CreateGameOptionsMenu());
    Settle();
    PressAndSettle("Cancel");
    EXPECT_EQ(Menus().GetTopMenu(), nullptr);

    Menus().OpenMenu(mGame->CreateGameOptionsMenu());
    Settle();
    auto* page = dynamic_cast<GameOptionsMenu*>(Menus().GetTopMenu());
    ASSERT_NE(page, nullptr);
    // The flag is set by hand, so the question can be tested without an option that changes
    // something. Accept then leaves through the selected item, where the first half of the test
    // used Cancel.
    page->mChanged = true;
    PressAndSettle("Accept");
    auto* question = dynamic_cast<ConfirmationMenu*>(Menus().GetTopMenu());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->mSelected, ConfirmationMenu::kCancel);
    question->SelectItem(ConfirmationMenu::kYes);
    PressAndSettle("Accept");
    EXPECT_EQ(Menus().GetTopMenu(), nullptr);
}

std::vector<std::string> gOpened;

TEST_F(SettingsMenuTest, TheSiteButtonOpensTheFixedAddressTwiceAndStays)
{
    gOpened.clear();
    // Replaces the call that would open the address in the system, so the test only records it.
    // Returning true reports success.
    mGame->mOpenInShell = [](const char* target) {
        gOpened.emplace_back(target);
        return true;
    };
    Menus().OpenMenu(mGame->CreateAboutMenu());
    Settle();
    NMenu* about = Menus().GetTopMenu();
    ASSERT_NE(dynamic_cast<AboutMenu*>(about), nullptr);
    // Item 2 is the site button and item 0 is Back, which closes the menu below.
    about->SelectItem(2);
    PressAndSettle("Accept");
    PressAndSettle("Accept");
    EXPECT_EQ(gOpened, (std::vector<std::string>{AboutMenu::kSiteAddress, AboutMenu::kSiteAddress}));
    EXPECT_EQ(Menus().GetTopMenu(), about);
    about->SelectItem(0);
    PressAndSettle("Accept");
    EXPECT_EQ(Menus().GetTopMenu(), nullptr);
}

TEST_F(SettingsMenuTest, TheOptionsRowsOpenTheSettingsMenus)
{
    // Each row pairs the id of an options entry with a check of the type of menu it must open. The
    // checks capture nothing, so they fit into a plain function pointer.
    const struct
    {
        const char* id;
        bool (*is)(const NMenu*);
    } cases[] = {
        {"Video", [](const NMenu* m) { return dynamic_cast<const VideoMenu*>(m) != nullptr; }},
        {"Audio", [](const NMenu* m) { return dynamic_cast<const AudioMenu*>(m) != nullptr; }},
        {"Game", [](const NMenu* m) { return dynamic_cast<const GameOptionsMenu*>(m) != nullptr; }},
        {"Accessibility", [](const NMenu* m) { return dynamic_cast<const AccessibilityMenu*>(m) != nullptr; }},
        {"About", [](const NMenu* m) { return dynamic_cast<const AboutMenu*>(m) != nullptr; }},
    };
    for (const auto& c : cases)
    {
        OptionsMenu options;
        // The options menu is used on the stack and never opened itself; choosing an entry opens
        // the settings menu through the manager.
        EXPECT_TRUE(options.OnChoose(NHashedString::FromText(c.id)));
        Settle();
        EXPECT_TRUE(c.is(Menus().GetTopMenu())) << c.id;
        // Closed before the next row, so that the menu found on top there can only be the one that
        // row opened.
        Menus().CloseAll(1);
        Settle();
    }
}
} // namespace
