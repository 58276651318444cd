/*
 * Checks the numbers that raw device readings turn into. Some tests fill an NInputSnapshot by hand
 * and ask the handler for one binding's value. The others set fake device readings, run a poll and
 * an update, and read the control's value from the manager. In that second path the order matters:
 * the handler's frame takes the snapshot, then the manager's update evaluates the bindings against
 * it. The expected figures fix the dead zones, the ramp for summed inputs, the mouse scale and the
 * unit-length limit of axis mappings.
 */
#include "tests/input/InputTestSupport.h"

#include "core/NTickMgr.h"

#include <cmath>

namespace
{
class ControlValuesTest : public InputTest
{
protected:
    // The base SetUp goes first so that the fake device layer is installed before the handler and
    // manager are first asked for. Gameplay is a per-frame group, so its controls get their values
    // in Step.
    void SetUp() override
    {
        InputTest::SetUp();
        Controls()->AddGroup(Id("Gameplay"), false, true, true, false);
        for (const char* name : {"Up", "Down", "Right", "Left", "Look"})
            Controls()->AddControl(Id("Gameplay"), Id(name), false);
    }
    NControl* Control(const char* name) { return Controls()->GetControl(Id("Gameplay"), Id(name)); }
    float Value(const char* name) { return Controls()->GetValue(Id("Gameplay"), Id(name)); }

    // The value of one binding over a snapshot and a zero baseline.
    float ValueOf(const NInputSnapshot& snapshot, const NControlBinding& binding, bool* mouse = nullptr)
    {
        // The baseline is left empty, so an axis it does not hold counts as resting at 0.
        NInputSnapshot baseline;
        bool active = false;
        bool mouseFlag = false;
        const float value = Handler()->GetBindingValue(snapshot, baseline, binding, active, mouseFlag);
        // Checked on each call: a binding reports itself active exactly when its value is not
        // zero.
        EXPECT_EQ(active, value != 0.0f);
        if (mouse)
            *mouse = mouseFlag;
        return value;
    }

    void OpenPlainJoystick()
    {
        // This vendor and product pair makes the handler read the pad through its joystick arrays,
        // while the pair in OpenController makes it read the controller arrays.
        mDevices.AddJoystick(0x046d, 0xc216);
        Handler()->InitInputDevices();
        Handler()->SelectJoystick(0);
    }
    void OpenController()
    {
        mDevices.AddJoystick(0x045e, 0x028e);
        Handler()->InitInputDevices();
        Handler()->SelectJoystick(0);
    }
};

TEST_F(ControlValuesTest, StickDeflectionCountsFromTheDeadZoneToFullDeflection)
{
    OpenPlainJoystick();
    struct Row
    {
        int16_t axis;
        float direction;
        float value;
    };
    // The value is the deflection past 8192 divided by the range up to 30720, so 19456 gives
    // (19456 - 8192) / (30720 - 8192) = 11264 / 22528 = 0.5. It is then multiplied by the
    // binding's direction: 0.5 halves it to 0.25, 0 gives 0, and a direction opposite to the stick
    // gives 0 rather than a negative value.
    const Row rows[] = {
        {8192, 1.0f, 0.0f}, {19456, 1.0f, 0.5f}, {30720, 1.0f, 1.0f}, {32767, 1.0f, 1.0f},
        {-19456, -1.0f, 0.5f}, {-19456, 1.0f, 0.0f}, {19456, 0.0f, 0.0f}, {19456, 0.5f, 0.25f},
    };
    NInputSnapshot snapshot;
    snapshot.mJoystickAxes.SetCount(1);
    for (const Row& row : rows)
    {
        snapshot.mJoystickAxes[0] = row.axis;
        // Code 4 is the first joystick axis, element 0 of mJoystickAxes, so code 5 below asks for
        // an element that a one-axis array lacks.
        EXPECT_FLOAT_EQ(ValueOf(snapshot, Axis(4, row.direction)), row.value) << row.axis << " " << row.direction;
    }
    // Axes the snapshot does not have read 0.
    EXPECT_EQ(ValueOf(snapshot, Axis(5, 1.0f)), 0.0f);
}

TEST_F(ControlValuesTest, JoystickAxesAreMeasuredFromTheBaseline)
{
    OpenPlainJoystick();
    NInputSnapshot snapshot;
    NInputSnapshot baseline;
    snapshot.mJoystickAxes.SetCount(1);
    baseline.mJoystickAxes.SetCount(1);
    // The reading is -13312. Less the baseline of -32768 it is 19456, the same half deflection as
    // in the stick test; without the baseline it would be negative and read 0 in this direction.
    snapshot.mJoystickAxes[0] = -32768 + 19456; // a trigger resting at -32768, pulled
    baseline.mJoystickAxes[0] = -32768;
    bool active = false;
    bool mouse = false;
    EXPECT_FLOAT_EQ(Handler()->GetBindingValue(snapshot, baseline, Axis(4, 1.0f), active, mouse), 0.5f);
}

TEST_F(ControlValuesTest, TriggersCountFromTheirDeadZoneToFullPull)
{
    OpenController();
    Handler()->Frame(0.1f);
    NInputSnapshot snapshot;
    snapshot.mControllerAxes.SetCount(6);
    // Triggers have a range of their own, 64 to 240: 152 gives (152 - 64) / (240 - 64) = 88 / 176
    // = 0.5, and 255 is capped at 1.
    const int16_t pulls[] = {64, 152, 240, 255};
    const float values[] = {0.0f, 0.5f, 1.0f, 1.0f};
    for (int i = 0; i < 4; ++i)
    {
        // Codes 38 and 39 read elements 4 and 5 of the controller axes. Code 35 reads element 1,
        // which is a stick and so uses the stick range again.
        snapshot.mControllerAxes[4] = pulls[i];
        snapshot.mControllerAxes[5] = pulls[i];
        EXPECT_FLOAT_EQ(ValueOf(snapshot, Axis(38, 1.0f)), values[i]);
        EXPECT_FLOAT_EQ(ValueOf(snapshot, Axis(39, 1.0f)), values[i]);
    }
    snapshot.mControllerAxes[1] = 19456;
    EXPECT_FLOAT_EQ(ValueOf(snapshot, Axis(35, 1.0f)), 0.5f);
    // A controller's inputs do not read as joystick inputs, and the other way round.
    snapshot.mJoystickAxes.SetCount(1);
    // This reading would give 1 on a plain joystick, so the 0 below comes from the kind of device
    // that is open.
    snapshot.mJoystickAxes[0] = 30720;
    EXPECT_EQ(ValueOf(snapshot, Axis(4, 1.0f)), 0.0f);
}

TEST_F(ControlValuesTest, HatDirectionsAreUnitVectors)
{
    OpenPlainJoystick();
    NInputSnapshot snapshot;
    snapshot.mJoystickHats.SetCount(1);
    // The hat is a bit mask, here 8 for left plus 4 for down. A diagonal is scaled to length 1, so
    // each part is 1 / sqrt(2), about 0.7071. Code 32 is the horizontal part and 33 the vertical
    // one, positive downwards.
    snapshot.mJoystickHats[0] = 12; // left and down
    EXPECT_NEAR(ValueOf(snapshot, Axis(32, -1.0f)), 0.707107f, 1e-6f);
    EXPECT_EQ(ValueOf(snapshot, Axis(32, 1.0f)), 0.0f);
    EXPECT_NEAR(ValueOf(snapshot, Axis(33, 1.0f)), 0.707107f, 1e-6f);
    snapshot.mJoystickHats[0] = 5; // up and down at once: no direction
    EXPECT_EQ(ValueOf(snapshot, Axis(33, 1.0f)), 0.0f);
}

TEST_F(ControlValuesTest, TwoHeldKeysReadOneThenRampTowardsTwo)
{
    Controls()->Bind(Id("Gameplay"), Id("Look"), Key(4));
    Controls()->Bind(Id("Gameplay"), Id("Look"), Key(5));
    mDevices.mKeys[4] = 1;
    mDevices.mKeys[5] = 1;
    Step(0.1f, 0.1f);
    // The raw value is the plain sum of both keys, while the value read is held at 1 in the first
    // frame.
    EXPECT_FLOAT_EQ(Control("Look")->mRawValue, 2.0f);
    EXPECT_FLOAT_EQ(Value("Look"), 1.0f);
    float cap = 1.0f;
    for (int i = 2; i <= 4; ++i)
    {
        Step(0.1f, 0.1f * static_cast<float>(i));
        // Each frame closes a share of 1 - exp(-0.1), about 0.095, of the gap left to 2. The cap
        // goes 1, 1.0952, 1.1813, 1.2592 and approaches 2 without reaching it.
        cap += (1.0f - std::exp(-0.1f)) * (2.0f - cap);
        EXPECT_NEAR(Value("Look"), cap, 1e-5f) << i;
    }
    // Released: the ramp restarts.
    mDevices.mKeys[4] = 0;
    mDevices.mKeys[5] = 0;
    Step(0.1f, 0.5f);
    EXPECT_EQ(Value("Look"), 0.0f);
    // An infinite start time marks a ramp that is not running.
    EXPECT_TRUE(std::isinf(Control("Look")->mCurve.mStartTime));
}

TEST_F(ControlValuesTest, MouseInputBypassesTheCurve)
{
    Controls()->Bind(Id("Gameplay"), Id("Look"), Axis(1, 1.0f));
    Control("Look")->mMouseScale = 0.0016f;
    mDevices.mMouseX = 50;
    Step(0.1f, 0.1f); // 500 pixels per second
    // 500 pixels per second times the scale of 0.0016 is 0.8, with no ramp or dead zone applied.
    EXPECT_FLOAT_EQ(Value("Look"), 0.8f);
    EXPECT_EQ(Control("Look")->mMouseDriven, 1);
    bool mouse = false;
    EXPECT_FLOAT_EQ(ValueOf(Handler()->GetCurrent(), Axis(1, -1.0f), &mouse), 0.0f);
    EXPECT_TRUE(mouse); // the mouse moved, though not in this binding's direction
}

TEST_F(ControlValuesTest, AStickMappingNeverGoesBeyondUnitLength)
{
    NAxisMapping* mapping = Controls()->AddAxisMapping(Id("Gameplay"), Id("Up"), Id("Down"), Id("Right"), Id("Left"));
    ASSERT_NE(mapping, nullptr);
    Controls()->Bind(Id("Gameplay"), Id("Up"), Key(26));
    Controls()->Bind(Id("Gameplay"), Id("Right"), Key(7));
    mDevices.mKeys[26] = 1;
    mDevices.mKeys[7] = 1;
    // Frame and Update are called separately here, as the test needs to look between the two
    // update phases.
    Handler()->Frame(0.1f);
    // Per-frame updates alone leave the mappings alone.
    Controls()->Update(0.1f, 0.1f, kFrameGroup);
    EXPECT_FLOAT_EQ(Value("Up"), 1.0f);
    Controls()->Update(0.1f, 0.1f, kFixedStepGroup);
    // Up and Right both at 1 make a vector of length sqrt(2). The mapping scales it back to length
    // 1, which leaves 0.7071 in each.
    EXPECT_NEAR(Value("Up"), 0.707107f, 1e-6f);
    EXPECT_NEAR(Value("Right"), 0.707107f, 1e-6f);
    EXPECT_EQ(Value("Down"), 0.0f);
    EXPECT_EQ(Value("Left"), 0.0f);
}

TEST_F(ControlValuesTest, TheStepPhaseLeavesPerFrameGroupsAlone)
{
    // The third flag is false here and true for Gameplay; it decides which of the two update
    // phases evaluates the group.
    Controls()->AddGroup(Id("Steps"), false, false, false, false);
    Controls()->AddControl(Id("Steps"), Id("Fire"), false);
    Controls()->Bind(Id("Steps"), Id("Fire"), Key(44));
    Controls()->Bind(Id("Gameplay"), Id("Look"), Key(44));
    mDevices.mKeys[44] = 1;
    Step(0.1f, 0.1f);
    EXPECT_EQ(Value("Look"), 1.0f);
    EXPECT_EQ(Controls()->GetValue(Id("Steps"), Id("Fire")), 0.0f);
    Controls()->Update(0.1f, 0.1f, kFixedStepGroup);
    EXPECT_EQ(Controls()->GetValue(Id("Steps"), Id("Fire")), 1.0f);
}

TEST_F(ControlValuesTest, TheActiveInputKindFollowsTheInputThatChanged)
{
    int changes = 0;
    static int* counter = nullptr;
    // The static pointer is set in a statement of its own because a static's initializer runs only
    // once, which would leave a repeated run with the address of an old local.
    counter = &changes;
    FakeControlAppServices app;
    app.inputKindChanged = [] { ++*counter; };
    SetControlAppServices(&app);

    OpenController();
    Controls()->SetActiveInputKind(NControlBinding::kKeyboardMouse);
    Controls()->Bind(Id("Gameplay"), Id("Look"), NControlBinding::MakeButton(NControlBinding::kControllerButton, 0));
    Controls()->Bind(Id("Gameplay"), Id("Look"), Key(4));
    mDevices.mControllerButtons[0] = 1;
    Step(0.1f, 0.1f);
    EXPECT_EQ(Controls()->GetActiveInputKind(), NControlBinding::kGameController);
    EXPECT_EQ(changes, 1);
    // The binding that changed is stamped with the time passed to the update.
    EXPECT_FLOAT_EQ(Control("Look")->mResolved[0].mTime, 0.1f);
    // Going back to 0 changes nothing.
    mDevices.mControllerButtons[0] = 0;
    Step(0.1f, 0.2f);
    EXPECT_EQ(Controls()->GetActiveInputKind(), NControlBinding::kGameController);
    mDevices.mKeys[4] = 1;
    Step(0.1f, 0.3f);
    // The button is already back at 0, so the key is the only input that changed in this step.
    EXPECT_EQ(Controls()->GetActiveInputKind(), NControlBinding::kKeyboardMouse);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(Controls()->AnyInputActive());
}
} // namespace
