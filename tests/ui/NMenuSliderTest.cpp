/*
 * Checks the menu slider in two layers: the knob itself, then the slider bound to a configuration
 * setting. The knob tests put the knob somewhere with SetValue, PointAt or a direct target, act on
 * it with Step or Drag, and compare its position in track units or its value. The setting tests
 * build the slider with CreateMenuWidget, which also adds a label and a value text to the menu,
 * and follow steps through to the stored setting and the shown text. The setting has to hold its
 * start value before the widget is built from it.
 */
#include "tests/ui/MenuTestSupport.h"

#include "core/TextFormat.h"
#include "ui/NMenuSlider.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// With the test font a track is 8 glyphs of 10 units (80 wide at scale 1) and
// the knob one glyph: the knob centre runs from 5 to 75, 70 units for the range.
class MenuSliderTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        // Made after the fixture's game: an item asks the game for its group.
        mSlider = std::make_unique<NMenuSlider>();
        mSlider->Place(100.0f, 300.0f, 4, &mFont, 1.0f);
    }

    // The knob's position along its run, 0..1.
    float Position() const { return (mSlider->mKnobX - 5.0f) / 70.0f; }

    void TearDown() override
    {
        // Undoes SetUp in reverse: the slider goes before the base fixture's own teardown.
        mSlider.reset();
        MenuTest::TearDown();
    }

    std::unique_ptr<NMenuSlider> mSlider;
};

TEST_F(MenuSliderTest, TheTrackIsEightGlyphsAndTheKnobOne)
{
    EXPECT_EQ(mSlider->mTrackText.CountChars(-1), 8);
    EXPECT_EQ(mSlider->mWidth, 80.0f);
    EXPECT_EQ(mSlider->GetKnobWidth(), 10.0f);
    EXPECT_EQ(mSlider->mClickKind, NMenuItem::kClickSlider);
    EXPECT_TRUE(mSlider->IsHorizontalValue());
}

// A step is a twentieth of the knob's run, as the value is read over that run.
TEST_F(MenuSliderTest, OneStepIsFivePercentOfTheKnobsRun)
{
    mSlider->SetValue(0.5f);
    // The middle of the run from 5 to 75 is 40; one step is 70 / 20 = 3.5 units.
    EXPECT_FLOAT_EQ(mSlider->mKnobX, 40.0f);
    mSlider->Step(1);
    EXPECT_FLOAT_EQ(mSlider->mKnobX, 43.5f);
    EXPECT_FLOAT_EQ(mSlider->GetValue(), 0.55f);
    EXPECT_FLOAT_EQ(mSlider->mKnobTarget, mSlider->mKnobX) << "a step ends like a drag";
    mSlider->Step(-1);
    mSlider->Step(-1);
    EXPECT_FLOAT_EQ(mSlider->mKnobX, 36.5f);
    EXPECT_FLOAT_EQ(mSlider->GetValue(), 0.45f);
    for (int i = 0; i < 30; ++i)
        mSlider->Step(-1);
    EXPECT_FLOAT_EQ(mSlider->mKnobX, 5.0f) << "held at the end of the track";
    EXPECT_FLOAT_EQ(mSlider->GetValue(), 0.0f);
    for (int i = 0; i < 20; ++i)
        mSlider->Step(1);
    EXPECT_FLOAT_EQ(mSlider->mKnobX, 75.0f) << "twenty steps cross the whole run";
    EXPECT_FLOAT_EQ(mSlider->GetValue(), 1.0f);
}

// A knob between two steps (a value saved by hand, a drag) steps to the
// nearer step ahead, and on from there.
TEST_F(MenuSliderTest, AKnobBetweenStepsStepsOntoTheGrid)
{
    const struct
    {
        float from;
        int32_t step;
        float expected;
    } cases[] = {
        {0.58f, -1, 0.55f}, {0.58f, 1, 0.60f}, {0.6f, 1, 0.65f}, {0.6f, -1, 0.55f},
        {0.6004f, 1, 0.65f}, {0.5996f, -1, 0.55f}, {0.98f, 1, 1.0f}, {0.01f, -1, 0.0f},
    };
    // 0.58 is 11.6 steps of 0.05, so it goes down to step 11 (0.55) or up to step 12 (0.60), not
    // to 0.53 or 0.63. Likewise 0.6004 goes up to 0.65, not 0.6504. Near the ends, 0.98 and 0.01
    // stop at 1 and 0.
    for (const auto& c : cases)
    {
        mSlider->SetValue(c.from);
        mSlider->Step(c.step);
        EXPECT_NEAR(mSlider->GetValue(), c.expected, 1e-5f) << c.from << " " << c.step;
    }
}

TEST_F(MenuSliderTest, SnapPointsCatchOnlyWhatLiesAheadOfTheStep)
{
    // Steps land on 0.50; a snap point 0.01 from there catches the knob
    // only when the step moves towards it.
    const struct
    {
        float snap;
        float from;
        int32_t step;
        float expected;
    } cases[] = {
        {0.51f, 0.45f, 1, 0.51f},  // ahead: caught
        {0.51f, 0.55f, -1, 0.50f}, // passed going down
        {0.49f, 0.55f, -1, 0.49f}, // ahead going down: caught
        {0.49f, 0.45f, 1, 0.50f},  // passed going up
        {0.53f, 0.45f, 1, 0.50f},  // too far to catch
    };
    // Going up from 0.45 the step lands on 0.50 and the point at 0.51 pulls it further; coming
    // down from 0.55 the knob has already passed 0.51 and stays at 0.50. The point at 0.53 is 0.03
    // away, beyond the catching distance.
    for (const auto& c : cases)
    {
        // The slider is shared by all rounds, so the previous round's snap point has to go first.
        mSlider->mSnapPoints.RemoveAll();
        mSlider->AddSnapPoint(c.snap);
        mSlider->SetValue(c.from);
        mSlider->Step(c.step);
        EXPECT_NEAR(Position(), c.expected, 1e-5f) << c.snap << " " << c.from << " " << c.step;
    }
}

TEST_F(MenuSliderTest, AnExponentOfTwoGivesAQuarterAtTheMiddle)
{
    mSlider->mMin = 0.0f;
    mSlider->mMax = 8.0f;
    mSlider->mExponent = 2.0f;
    // The knob is moved through its target, which UpdateKnob turns into position and value: (40 -
    // 5) / 70 = 0.5, squared 0.25, times the range of 8 is 2.
    mSlider->mKnobTarget = 40.0f;
    mSlider->UpdateKnob(NMenuSlider::kNoHint);
    EXPECT_FLOAT_EQ(mSlider->GetValue(), 2.0f);
    // The way back takes the root: 2 / 8 = 0.25, root 0.5, knob at 5 + 0.5 * 70 = 40.
    mSlider->SetValue(2.0f);
    EXPECT_FLOAT_EQ(mSlider->mKnobX, 40.0f);
    // Snap points are given as values but kept as positions along the run, so the range and
    // exponent have to be set before one is added.
    mSlider->AddSnapPoint(2.0f);
    EXPECT_FLOAT_EQ(mSlider->mSnapPoints[0], 0.5f);
}

TEST_F(MenuSliderTest, DragAndPointAtMoveTheKnobWithoutSnappingBack)
{
    mSlider->SetValue(0.0f);
    mSlider->PointAt(mSlider->mLeft + 40.0f);
    EXPECT_FLOAT_EQ(mSlider->mKnobX, 40.0f);
    mSlider->Drag(10.0f);
    EXPECT_FLOAT_EQ(mSlider->mKnobX, 50.0f);
    // The distances add up in mKnobTarget, 50 + 100 = 150, while mKnobX is held at 75. EndDrag
    // brings the target back to the knob, so the next move starts from what is shown.
    mSlider->Drag(100.0f);
    EXPECT_FLOAT_EQ(mSlider->mKnobX, 75.0f);
    EXPECT_FLOAT_EQ(mSlider->mKnobTarget, 150.0f) << "the target runs on until the drag ends";
    mSlider->EndDrag();
    EXPECT_FLOAT_EQ(mSlider->mKnobTarget, 75.0f);
}

TEST_F(MenuSliderTest, LeftAndRightOnASliderStepItInsteadOfMoving)
{
    auto* menu = new TracingMenu("M", nullptr);
    menu->AddItem(new NMenuItem(NString("a"), 400.0f, 300.0f, 0, &mFont, 1.0f, gNullNameId));
    auto* slider = new NMenuSlider();
    slider->Place(600.0f, 300.0f, 4, &mFont, 1.0f);
    slider->SetValue(0.5f);
    menu->AddItem(slider);
    Menus().OpenMenu(menu);
    Settle();
    // From the plain item at 400 the key still moves the selection to the slider on its right. The
    // second press finds the slider selected and goes to its knob, 40 + 3.5.
    Press("NavRight");
    ASSERT_EQ(SelectedIndex(), 1);
    Press("NavRight");
    EXPECT_EQ(SelectedIndex(), 1);
    EXPECT_FLOAT_EQ(slider->mKnobX, 43.5f);
}

class ConfigSliderTest : public MenuTest
{
protected:
    NHashedString Audio() const { return NHashedString::FromText("Audio"); }
    NHashedString Volume() const { return NHashedString::FromText("Volume"); }
};

TEST_F(ConfigSliderTest, CreatingTheWidgetDoesNotWriteTheVariable)
{
    NConfigVar& volume = NConfigVarMgr::GetInstance().GetVar(Audio(), Volume());
    volume.mStep.mFloat = 0.05f;
    volume.mMinimum.mFloat = 0.0f;
    volume.mMaximum.mFloat = 1.0f;
    volume.mValue.mFloat = 0.333f;
    // Static, since the lambda captures nothing; cleared by hand because a static keeps its count
    // if the test runs again in the same process.
    static int writes = 0;
    writes = 0;
    volume.mCallback = [] { ++writes; };

    NMenu menu;
    NMenuConfigSlider* slider = CreateMenuWidget(menu, 300.0f, 400.0f, 1.0f, 1.0f, 1.0f, EngineSettings::kVolume,
                                                 NString("Volume"), NString("Loud\\nor soft"), nullptr, "%.2f", "%.3f");
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(NConfigVarMgr::GetInstance().GetVar(Audio(), Volume()).mHasRange);
    ASSERT_EQ(menu.GetItemCount(), 3);
    EXPECT_EQ(menu.GetItem(2), slider);
    EXPECT_EQ(slider->mLabelItem->mText, "Volume");
    EXPECT_EQ(slider->mLabelItem->mAnchorX, 284.0f);
    EXPECT_EQ(slider->mLabelItem->mAlignment, 5);
    EXPECT_EQ(slider->mValueItem->mAnchorX, 300.0f + 448.0f + 16.0f) << "the track is 56 x 8 units at scale 1";
    EXPECT_EQ(slider->mValueItem->mText, "0.33");
    // The backslash and the n are two characters in the given text; the widget turns them into one
    // line break.
    EXPECT_EQ(slider->mHelpText, "Loud\nor soft");
    EXPECT_FLOAT_EQ(slider->mStep, 0.05f);
    ASSERT_EQ(slider->mSnapPoints.GetCount(), 1u);
    EXPECT_FLOAT_EQ(slider->mSnapPoints[0], 0.7f) << "at the default";

    slider->Step(1);
    EXPECT_EQ(writes, 1);
    EXPECT_NEAR(EngineSettings::kVolume.Get(), slider->GetValue(), 0.001f);
    EXPECT_EQ(slider->mValueItem->mText.GetText(), std::string(FormatTempString("%.2f", slider->GetValue())));
}

// A number declared with no room to move in.
constexpr NSetting<float> kFixed{FixedName<"Test">, FixedName<"Fixed">, 75.0f, {}};

TEST_F(ConfigSliderTest, ASettingWithoutARangeGivesASliderThatCannotMove)
{
    kFixed.Register();
    NMenu menu;
    NMenuConfigSlider* slider = CreateMenuWidget(menu, 300.0f, 400.0f, 1.0f, 1.0f, 1.0f, kFixed,
                                                 NString("Field of view"), NString(),
                                                 nullptr, "%.0f", "%.0f");
    EXPECT_FALSE(slider->IsSelectable());
    EXPECT_EQ(slider->mValueItem->mText, "75");
    // A range of zero width would make the knob's share of it 0 / 0, so the step has to leave the
    // setting alone.
    slider->Step(1);
    EXPECT_EQ(kFixed.Get(), 75.0f) << "no nan is stored";
}

// A setting saved by hand outside its slider's track is kept until the knob
// moves: the knob stands at the track's nearer end, curved or not, and the
// first step stores the value a step in from that end.
TEST_F(ConfigSliderTest, AValueOutsideTheTrackPutsTheKnobAtItsNearerEnd)
{
    const struct
    {
        const NSetting<float>* setting;
        float saved;
        float exponent;
        float shown; // the knob's value
        int32_t step;
        const char* stored;
    } cases[] = {
        {&EngineSettings::kVolume, 3.0f, 1.0f, 1.0f, -1, "0.95"},
        {&EngineSettings::kMouseScalar, -40.0f, 1.0f, -5.0f, 1, "-4.75"},
        {&EngineSettings::kMousePivot, 1e30f, 1.0f, 20.0f, -1, "19.50"},
        {&EngineSettings::kVolume, -2.0f, 2.0f, 0.0f, 0, nullptr},
        {&EngineSettings::kVolume, 3.0f, 2.0f, 1.0f, 0, nullptr},
    };
    // With an exponent of 2 the knob's position is a root. For -2.0 the share of the range is
    // negative and has no real root, so the value has to be held to the range first.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.setting->NameId().GetText()) + " " + std::to_string(c.saved));
        c.setting->Set(c.saved);
        NMenu menu;
        NMenuConfigSlider* slider = CreateMenuWidget(menu, 332.8f, 320.0f, 0.5f, 0.8f, c.exponent, *c.setting,
                                                     NString("Label"), NString(), nullptr, "%.2f", "%.2f");
        NMenu endMenu;
        // A second widget, built the same way on the value at the track's end, shows where the
        // knob ought to stand, so the track need not be worked out by hand.
        c.setting->Set(c.shown);
        const float end = CreateMenuWidget(endMenu, 332.8f, 320.0f, 0.5f, 0.8f, c.exponent, *c.setting,
                                           NString("Label"), NString(), nullptr, "%.2f", "%.2f")
                              ->mKnobX;
        // The reference widget needed another value in the setting; the saved one returns before
        // the first slider is checked and stepped.
        c.setting->Set(c.saved);
        EXPECT_FLOAT_EQ(slider->mKnobX, end);
        EXPECT_FLOAT_EQ(slider->GetValue(), c.shown);
        EXPECT_EQ(c.setting->Get(), c.saved);
        // These cases carry a null pointer as their stored text, which must not reach the string
        // comparison below.
        if (c.step == 0)
            continue;
        slider->Step(c.step);
        EXPECT_EQ(std::string(FormatTempString("%.2f", c.setting->Get())), c.stored);
    }
}

// The settings sliders of the menus with their ranges and steps: from the
// default or a value saved by hand, each key press stores the next value on
// the setting's step.
TEST_F(ConfigSliderTest, EveryKeyStepStoresAValueOnTheSettingsStep)
{
    const struct
    {
        const NSetting<float>* setting;
        const char* format;
        float start;
        // Runs in parallel with the stored texts and needs the same length, as the loop indexes
        // both by the step number.
        std::vector<int32_t> steps;
        std::vector<const char*> stored;
    } cases[] = {
        {&EngineSettings::kBrightness, "%+.2f", 0.0f, {1, 1, 1, 1}, {"+0.05", "+0.10", "+0.15", "+0.20"}},
        {&EngineSettings::kBrightness, "%+.2f", 0.22f, {1, 1, -1}, {"+0.25", "+0.30", "+0.25"}},
        {&EngineSettings::kBrightness, "%+.2f", -0.95f, {-1, -1}, {"-1.00", "-1.00"}},
        {&EngineSettings::kVolume, "%.2f", 0.7f, {-1, -1, -1, -1, -1}, {"0.65", "0.60", "0.55", "0.50", "0.45"}},
        {&EngineSettings::kVolume, "%.2f", 0.58f, {-1, 1, 1}, {"0.55", "0.60", "0.65"}},
        {&EngineSettings::kVolume, "%.2f", 0.98f, {1, 1}, {"1.00", "1.00"}},
        {&EngineSettings::kMouseScalar, "%+.2f", 1.0f, {1, -1, -1}, {"+1.25", "+1.00", "+0.75"}},
        {&EngineSettings::kMouseAccel, "%.2f", 0.0f, {-1, 1, 1}, {"0.00", "0.05", "0.10"}},
        {&EngineSettings::kMousePivot, "%.2f", 10.0f, {-1, -1, 1}, {"9.50", "9.00", "9.50"}},
    };
    // 0.22 lies between two steps and goes to 0.25, not 0.27. Where a press meets the end of the
    // range, as from -1.00 or 1.00, the same text is expected again.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.setting->NameId().GetText()) + " from " + std::to_string(c.start));
        c.setting->Set(c.start);
        NMenu menu;
        NMenuConfigSlider* slider = CreateMenuWidget(menu, 332.8f, 320.0f, 0.5f, 0.8f, 1.0f, *c.setting,
                                                     NString("Label"), NString(), nullptr, c.format, c.format);
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            slider->Step(c.steps[i]);
            // Compared as text in the display format, so float rounding far below the last digit
            // doesn't matter, while a negative zero would print as -0.00 and fail.
            EXPECT_EQ(std::string(FormatTempString(c.format, c.setting->Get())), c.stored[i]) << "step " << i;
            EXPECT_EQ(slider->mValueItem->mText.GetText(), std::string(c.stored[i])) << "step " << i;
        }
    }
}

// The field of view moves a degree a step, within 1 to 179 degrees.
TEST_F(ConfigSliderTest, TheFieldOfViewSliderMovesADegreeAStep)
{
    NMenu menu;
    NMenuConfigSlider* slider = CreateMenuWidget(menu, 300.0f, 400.0f, 1.0f, 1.0f, 1.0f, EngineSettings::kFOV,
                                                 NString("Field of view"), NString(), nullptr, "%.0f", "%.0f");
    EXPECT_TRUE(slider->IsSelectable());
    slider->Step(1);
    EXPECT_EQ(EngineSettings::kFOV.Get(), 76.0f);
    EXPECT_EQ(slider->mValueItem->mText, "76");
    // From 76 the top is 103 steps away; the other 97 press against the end.
    for (int i = 0; i < 200; ++i)
        slider->Step(1);
    EXPECT_EQ(EngineSettings::kFOV.Get(), 179.0f);
}
} // namespace
