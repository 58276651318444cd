/*
 * Checks the control manager's bookkeeping: who owns a binding, how queries compare values with a
 * threshold, which binding counts as the active one, and how failed lookups answer. Each control
 * keeps two parallel lists, mBindings as the player bound them and mResolved as they are read on
 * the selected device. Several tests write a control's value fields directly and then query the
 * manager, which leaves polling and updating out of the result. The translation tests need a fixed
 * order: add pads and rows, initialize the devices, select one, then apply the translations.
 */
#include "tests/input/InputTestSupport.h"

namespace
{
class NControlMgrTest : public InputTest
{
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        Controls()->AddGroup(Id("Gameplay"), false, true, true, false);
        // The order matters to the lookup test: Jump gets position 0 and Interact position 1.
        for (const char* name : {"Jump", "Interact"})
            Controls()->AddControl(Id("Gameplay"), Id(name), false);
    }
    NControl* Control(const char* name) { return Controls()->GetControl(Id("Gameplay"), Id(name)); }
};

TEST_F(NControlMgrTest, AnInputDrivesOneControlOfAGroupOnly)
{
    Controls()->Bind(Id("Gameplay"), Id("Interact"), Key(44));
    Controls()->Bind(Id("Gameplay"), Id("Jump"), Key(30));
    // Key 44 belongs to Interact at this point. Binding it to Jump takes it away there, since both
    // controls are in the same group.
    Controls()->Bind(Id("Gameplay"), Id("Jump"), Key(44));
    EXPECT_EQ(Control("Interact")->mBindings.GetCount(), 0u);
    ASSERT_EQ(Control("Jump")->mBindings.GetCount(), 2u);
    // Bound again: one copy, moved to the end.
    Controls()->Bind(Id("Gameplay"), Id("Jump"), Key(30));
    // The list was 30, 44. Binding 30 again removes the old entry and appends it, which gives 44,
    // 30.
    ASSERT_EQ(Control("Jump")->mBindings.GetCount(), 2u);
    EXPECT_EQ(Control("Jump")->mBindings[0].GetIndex(), 44);
    EXPECT_EQ(Control("Jump")->mBindings[1].GetIndex(), 30);
    // The resolved list must stay as long as the binding list, because the two are matched by
    // position.
    EXPECT_EQ(Control("Jump")->mResolved.GetCount(), 2u);
}

TEST_F(NControlMgrTest, BindingsMatchBySignOfDirection)
{
    struct Row
    {
        NControlBinding a;
        NControlBinding b;
        bool equal;
    };
    // Two axis bindings match when code and sign agree, whatever the size: 1 and 0.5 match, 1 and
    // -1 do not. A direction of 0 matches only another 0. The same number on a key, a mouse button
    // and an axis stands for different inputs.
    const Row rows[] = {
        {Axis(34, 1.0f), Axis(34, 0.5f), true},
        {Axis(34, 1.0f), Axis(34, -1.0f), false},
        {Axis(34, 0.0f), Axis(34, 0.0f), true},
        {Axis(34, 0.0f), Axis(34, 1.0f), false},
        {Axis(34, 1.0f), Axis(35, 1.0f), false},
        {Key(4), Key(4), true},
        {Key(4), NControlBinding::MakeButton(NControlBinding::kMouseButton, 4), false},
        {Key(4), Axis(4, 1.0f), false},
        {NControlBinding(), NControlBinding(), true},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(row.a.Matches(row.b), row.equal);
        EXPECT_EQ(NControlBinding::Differs(row.a, row.b), !row.equal);
    }
}

TEST_F(NControlMgrTest, PressedReleasedHeldAndUpCompareWithTheThreshold)
{
    struct Row
    {
        float previous;
        float value;
        bool pressed;
        bool released;
        bool held;
        bool up;
    };
    // With a threshold of 0.5, a value equal to it counts as held. Pressed means it was below and
    // no longer is (0.4 to 0.5), released the reverse (0.5 to 0.4). In these rows IsUp goes with
    // the previous value: it is still true in the frame of the press and still false in the frame
    // of the release.
    const Row rows[] = {
        {0.5f, 0.6f, false, false, true, false},
        {0.4f, 0.5f, true, false, true, true},
        {0.5f, 0.4f, false, true, false, false},
        {0.0f, 0.0f, false, false, false, true},
    };
    for (const Row& row : rows)
    {
        // Both values are written directly, so no update runs that would move the current value
        // into the previous one.
        Control("Jump")->mPreviousValue = row.previous;
        Control("Jump")->mValue = row.value;
        EXPECT_EQ(Controls()->IsPressed(Id("Gameplay"), Id("Jump"), 0.5f), row.pressed);
        EXPECT_EQ(Controls()->IsReleased(Id("Gameplay"), Id("Jump"), 0.5f), row.released);
        EXPECT_EQ(Controls()->IsHeld(Id("Gameplay"), Id("Jump"), 0.5f), row.held);
        EXPECT_EQ(Controls()->IsUp(Id("Gameplay"), Id("Jump"), 0.5f), row.up);
    }
    // A threshold of 0 is the telling case: an existing control at 0 would reach it, but one that
    // is missing must still answer false.
    EXPECT_FALSE(Controls()->IsHeld(Id("Gameplay"), Id("Missing"), 0.0f));
    EXPECT_EQ(Controls()->GetValue(Id("Nowhere"), Id("Jump")), 0.0f);
}

TEST_F(NControlMgrTest, AHeldInputRepeatsAfterTheFirstDelay)
{
    Controls()->Bind(Id("Gameplay"), Id("Jump"), Key(44));
    mDevices.mKeys[44] = 1;
    std::vector<bool> answers;
    for (int i = 0; i < 7; ++i)
    {
        Step(0.1f, 0.1f * static_cast<float>(i + 1));
        answers.push_back(Controls()->IsPressedRepeat(Id("Gameplay"), Id("Jump")));
    }
    // The press answers at 0.1 s, then the key is silent until 0.5 s, when the first delay has run
    // out. From there the repeat interval is short enough for each 0.1 s frame to answer again.
    EXPECT_EQ(answers, (std::vector<bool>{true, false, false, false, true, true, true}));
}

TEST_F(NControlMgrTest, ActiveBindingFollowsTheActiveInputKind)
{
    Controls()->Bind(Id("Gameplay"), Id("Jump"), Key(44));
    Controls()->Bind(Id("Gameplay"), Id("Jump"), NControlBinding::MakeButton(NControlBinding::kControllerButton, 0));
    // The key was used most recently.
    Control("Jump")->mResolved[0].mTime = 5.0f;
    Controls()->SetActiveInputKind(NControlBinding::kGameController);
    const NControlBinding active = Controls()->GetActiveBinding(Id("Gameplay"), Id("Jump"));
    EXPECT_EQ(active.mCode, NControlBinding::kControllerButton);
    // No binding of the kind: the first one.
    Controls()->SetActiveInputKind(NControlBinding::kJoystick);
    EXPECT_EQ(Controls()->GetActiveBinding(Id("Gameplay"), Id("Jump")).mCode, NControlBinding::kKey);
    // No bindings at all: an empty binding.
    const NControlBinding empty = Controls()->GetActiveBinding(Id("Gameplay"), Id("Interact"));
    EXPECT_EQ(empty.mKind, 0);
    EXPECT_EQ(empty.mCode, 0);
    EXPECT_EQ(empty.mValue, 0u);
}

TEST_F(NControlMgrTest, ClearingRebindableGroupsOnlyKeepsTheOthers)
{
    // Differs from Gameplay only in the second flag, which says whether the player may rebind the
    // group. Passing true to ClearAllBindings skips groups without it, and false clears them as
    // well.
    Controls()->AddGroup(Id("Fixed"), false, false, true, false);
    Controls()->AddControl(Id("Fixed"), Id("Pause"), false);
    Controls()->Bind(Id("Fixed"), Id("Pause"), Key(41));
    Controls()->Bind(Id("Gameplay"), Id("Jump"), Key(44));
    Controls()->ClearAllBindings(true);
    EXPECT_EQ(Control("Jump")->mBindings.GetCount(), 0u);
    EXPECT_EQ(Controls()->GetControl(Id("Fixed"), Id("Pause"))->mBindings.GetCount(), 1u);
    Controls()->ClearAllBindings(false);
    EXPECT_EQ(Controls()->GetControl(Id("Fixed"), Id("Pause"))->mBindings.GetCount(), 0u);
}

TEST_F(NControlMgrTest, DuplicatesAreRefusedAndLookupsFailSoft)
{
    NControl* first = Control("Jump");
    // A refused duplicate returns null and leaves the existing control as it was: the second call
    // asks for a hidden control, yet mHidden stays 0 below.
    EXPECT_EQ(Controls()->AddControl(Id("Gameplay"), Id("Jump"), true), nullptr);
    EXPECT_EQ(Control("Jump"), first);
    EXPECT_EQ(first->mHidden, 0);
    EXPECT_EQ(Controls()->AddGroup(Id("Gameplay"), true, true, true, true), nullptr);
    EXPECT_EQ(Controls()->AddControl(Id("Nowhere"), Id("Jump"), false), nullptr);
    EXPECT_EQ(Controls()->AddAxisMapping(Id("Nowhere"), Id("a"), Id("b"), Id("c"), Id("d")), nullptr);
    EXPECT_EQ(Controls()->GetControlIdAt(Id("Gameplay"), 1), Id("Interact"));
    // Position 2 is one past the end with two controls, and the answer is the null id.
    EXPECT_EQ(Controls()->GetControlIdAt(Id("Gameplay"), 2), gNullNameId);
    Controls()->AddControl(Id("Gameplay"), Id("Secret"), true);
    // The group now has three controls, and the hidden one is not counted.
    EXPECT_EQ(Controls()->CountVisibleControls(Id("Gameplay")), 2);
    EXPECT_EQ(Controls()->CountVisibleControls(Id("Nowhere")), 0);
}

TEST_F(NControlMgrTest, BlockedGroupsReadIdleWhileABlockingTaskRuns)
{
    // The first flag, false for Gameplay, makes the group read as idle while a blocking task runs.
    Controls()->AddGroup(Id("General"), true, false, true, false);
    Controls()->AddControl(Id("General"), Id("Pause"), false);
    Controls()->GetControl(Id("General"), Id("Pause"))->mValue = 1.0f;
    EXPECT_EQ(Controls()->GetValue(Id("General"), Id("Pause")), 1.0f);

    class BlockingTask : public NTask
    {
    public:
        BlockingTask()
        {
            // This flag is what makes IsBlocked answer true; the task does no work and only has to
            // be in the list.
            mBlocking = 1;
            mDefaultId = NHashedString::FromText("BlockingTask");
        }
        void Begin() override {}
        void End(bool) override {}
        bool Update(float, float) override { return true; }
        bool WantsUpdates() override { return true; }
    };
    NTaskList::GetInstance()->AddTask(new BlockingTask());
    ASSERT_TRUE(NTaskList::GetInstance()->IsBlocked());
    // Only the queries are masked. The control's mValue was set to 1 above and nothing here
    // changes it.
    EXPECT_EQ(Controls()->GetValue(Id("General"), Id("Pause")), 0.0f);
    EXPECT_FALSE(Controls()->IsHeld(Id("General"), Id("Pause"), 0.5f));
    // The fixture's TearDown does not reset the task list, so the task has to be ended here or
    // later tests would run blocked.
    NTaskList::GetInstance()->EndAll(true);
    EXPECT_FALSE(NTaskList::GetInstance()->IsBlocked());
}

TEST_F(NControlMgrTest, TranslationsReplaceJoystickInputsOfTheSelectedDevice)
{
    mDevices.AddJoystick(0x054c, 0x05c4);
    mDevices.AddJoystick(0x046d, 0xc216);
    // On both pads button 0 is up and button 1 is down. Jump is bound to button 0, so it can read
    // 1 only if the translation to button 1 is applied.
    mDevices.mJoysticks[0].buttons = {0, 1};
    mDevices.mJoysticks[1].buttons = {0, 1};
    // Rows are filed under a key made from vendor and product, so they apply to the first pad and
    // not to the second. In each row the first binding is the input to replace and the second is
    // what is read instead.
    NDeviceTranslationSet& entry = NDeviceTranslations::GetInstance()->FindOrAdd(NDeviceTranslations::MakeKey(0x054c, 0x05c4));
    const NControlBinding button0 = NControlBinding::MakeButton(NControlBinding::kJoystickButton, 0);
    const NControlBinding button1 = NControlBinding::MakeButton(NControlBinding::kJoystickButton, 1);
    entry.mRows.Add(NDeviceTranslation{button0, button1});
    entry.mRows.Add(NDeviceTranslation{button0, Key(4)}); // a second row for the same input: never used
    Controls()->Bind(Id("Gameplay"), Id("Jump"), button0);

    Handler()->InitInputDevices();
    Handler()->SelectJoystick(0);
    Controls()->ApplyDeviceTranslations();
    // The translation changes only the resolved entry. The binding itself stays at button 0, so
    // another device can be resolved from it later.
    EXPECT_EQ(Control("Jump")->mResolved[0].GetIndex(), 1);
    EXPECT_EQ(Control("Jump")->mBindings[0].GetIndex(), 0);
    Step(0.1f, 0.1f);
    EXPECT_EQ(Controls()->GetValue(Id("Gameplay"), Id("Jump")), 1.0f);

    // Another device has no rows: its button 0 reads as itself.
    Handler()->SelectJoystick(1);
    // Selecting a device is followed by applying the translations again; this call is what returns
    // the resolved entry from button 1 to button 0.
    Controls()->ApplyDeviceTranslations();
    EXPECT_EQ(Control("Jump")->mResolved[0].GetIndex(), 0);
}

TEST_F(NControlMgrTest, AxisRowsMatchAnyDirectionOfTheSameSign)
{
    mDevices.AddJoystick(0x054c, 0x05c4);
    // One row, from axis 6 negative to axis 7 negative. Jump's direction of -0.5 has the row's
    // sign and is moved to 7, while Interact's direction of 1 has the other sign and stays on 6.
    NDeviceTranslations::GetInstance()->FindOrAdd(NDeviceTranslations::MakeKey(0x054c, 0x05c4))
        .mRows.Add(NDeviceTranslation{Axis(6, -1.0f), Axis(7, -1.0f)});
    Controls()->Bind(Id("Gameplay"), Id("Jump"), Axis(6, -0.5f));
    Controls()->Bind(Id("Gameplay"), Id("Interact"), Axis(6, 1.0f));
    Handler()->InitInputDevices();
    Handler()->SelectJoystick(0);
    Controls()->ApplyDeviceTranslations();
    EXPECT_EQ(Control("Jump")->mResolved[0].mCode, 7);
    EXPECT_EQ(Control("Interact")->mResolved[0].mCode, 6);
}
} // namespace
