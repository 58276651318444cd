// The "Gameplay" controls: the group before the engine's, its controls with
// their scales, the two sticks and the default bindings of a fresh install.

#include "game/GameControls.h"

#include "d3d9/backend/input/NDirectInputHandler.h"
#include "input/NControlMgr.h"
#include "tests/game/BrackwinAppFixture.h"
#include "tests/support/ServiceFakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using GameControlsTest = BrackwinAppTest;

// The code only means something to the input handler in use: forward is keys 26 and 82 on the
// default handler, but 17 and 200 once the DirectInput handler is installed.
NControlBinding Key(int32_t code)
{
    return NControlBinding::MakeButton(NControlBinding::kKey, code);
}

// Pad numbers depend on the handler in the same way: jump is button 0 by default and the mask
// 0x1000 under DirectInput.
NControlBinding Pad(int32_t button)
{
    return NControlBinding::MakeButton(NControlBinding::kControllerButton, button);
}

// One axis code serves two opposite controls and the sign of direction tells them apart, as with
// axis 35 for MoveForward (-1) and MoveBackward (+1).
NControlBinding Axis(int32_t code, float direction)
{
    return NControlBinding::MakeAxis(code, direction);
}

TEST_F(GameControlsTest, GameplayComesFirstWithItsControlsScalesAndSticks)
{
    // Static, so that the lambda below can set it without a capture. It starts false, so the test
    // also fails if the engine's callback is not called at all.
    static bool engineCreated = false;
    static FakeControls engineControls;
    mApp->GetServices().controls = engineControls.Use();
    engineControls.createControls = [] {
        // The engine's groups follow the game's.
        engineCreated = NControlMgr::GetInstance()->FindGroup(Id("Gameplay")) == 0;
        NControlMgr::GetInstance()->AddGroup(Id("Menus"), false, false, true, false);
    };
    mApp->CreateControls();
    EXPECT_TRUE(engineCreated);

    NControlMgr& controls = *NControlMgr::GetInstance();
    const NControlGroup* group = controls.GetGroup(Id("Gameplay"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->mBlockedByTasks, 1);
    EXPECT_EQ(group->mRebindable, 1);
    EXPECT_EQ(group->mPerFrame, 0);
    EXPECT_EQ(group->mHidden, 0);
    std::vector<std::string> names;
    for (const NControl* control : group->mControls)
        names.push_back(control->mId.GetText());
    // Comparing whole vectors checks the order as well as the names, so adding, dropping or moving
    // a control in the group needs a change here.
    EXPECT_EQ(names, (std::vector<std::string>{"MoveForward", "MoveBackward", "MoveLeft", "MoveRight", "PitchUp",
                                               "PitchDown", "YawLeft", "YawRight", "Jump"}));
    const struct
    {
        const char* control;
        float mouseScale;
        float scale;
    } scales[] = {
        {"PitchUp", 0.0016f, 0.875f}, {"PitchDown", 0.0016f, 0.875f}, {"YawLeft", 0.0016f, 1.0f},
        {"YawRight", 0.0016f, 1.0f},  {"MoveForward", 1.0f, 1.0f},    {"Jump", 1.0f, 1.0f},
    };
    // Pitch is scaled to 0.875 of yaw, while both share one mouse scale. MoveForward and Jump
    // stand for the controls left at 1.
    for (const auto& s : scales)
    {
        const NControl* control = controls.GetControl(Id("Gameplay"), Id(s.control));
        ASSERT_NE(control, nullptr) << s.control;
        EXPECT_FLOAT_EQ(control->mMouseScale, s.mouseScale) << s.control;
        EXPECT_FLOAT_EQ(control->mScale, s.scale) << s.control;
    }

    // The count has to hold before the two references below are taken. The order matters too, with
    // the movement stick first and the look stick second.
    ASSERT_EQ(controls.GetAxisMappings().GetCount(), 2u);
    const NAxisMapping& move = *controls.GetAxisMappings()[0];
    const NAxisMapping& look = *controls.GetAxisMappings()[1];
    EXPECT_EQ(move.mUp, Id("MoveForward"));
    EXPECT_EQ(move.mDown, Id("MoveBackward"));
    EXPECT_EQ(move.mRight, Id("MoveRight"));
    EXPECT_EQ(move.mLeft, Id("MoveLeft"));
    EXPECT_EQ(look.mUp, Id("PitchUp"));
    EXPECT_EQ(look.mDown, Id("PitchDown"));
    EXPECT_EQ(look.mRight, Id("YawRight"));
    EXPECT_EQ(look.mLeft, Id("YawLeft"));
    const struct
    {
        // A reference, so each row reads the manager's own mapping.
        const NAxisMapping& mapping;
        float exponent, cap, threshold, delay, rate, directionChange;
    } curves[] = {
        {move, 4.0f, 1.0f, 1.0f, 0.0f, 1.0f, -0.1f},
        {look, 4.0f, 0.35f, 0.85f, 0.1f, 2.0f, 0.707107f},
    };
    for (const auto& c : curves)
    {
        EXPECT_FLOAT_EQ(c.mapping.mCurve.mExponent, c.exponent);
        EXPECT_FLOAT_EQ(c.mapping.mCurve.mBase, c.cap);
        EXPECT_FLOAT_EQ(c.mapping.mCurve.mThreshold, c.threshold);
        EXPECT_FLOAT_EQ(c.mapping.mCurve.mDelay, c.delay);
        EXPECT_FLOAT_EQ(c.mapping.mCurve.mRate, c.rate);
        EXPECT_FLOAT_EQ(c.mapping.mDirectionChangeThreshold, c.directionChange);
    }
}

TEST_F(GameControlsTest, AFreshInstallMovesWithKeysSticksAndPadsAndJumpsWithSpace)
{
    static int engineDefaults = 0;
    // The initialiser above runs once per process, so a repeated run of this test needs the count
    // set back by hand.
    engineDefaults = 0;
    static FakeControls engineControls;
    mApp->GetServices().controls = engineControls.Use();
    engineControls.bindDefaults = [] { ++engineDefaults; };
    // The controls have to exist before defaults can be bound to them. This makes just the game's
    // own, without going through the app's CreateControls.
    CreateGameControls();
    mApp->SetUpDefaultControlBindings();
    // The table twice: no binding doubles.
    mApp->SetUpDefaultControlBindings();
    // Two calls, two counts: each set-up runs the engine's defaults exactly once beside the
    // game's.
    EXPECT_EQ(engineDefaults, 2);

    // The names describe a vertical axis, but the table uses the same signs sideways: up (-1) is
    // also left, and down (+1) is also right.
    const float up = -1.0f;
    const float down = 1.0f;
    const struct
    {
        const char* control;
        std::vector<NControlBinding> bindings;
    } expected[] = {
        {"MoveForward", {Key(26), Key(82), Axis(35, up), Pad(11), Axis(5, up), Axis(33, up)}},
        {"MoveBackward", {Key(22), Key(81), Axis(35, down), Pad(12), Axis(5, down), Axis(33, down)}},
        {"MoveLeft", {Key(4), Key(80), Axis(34, up), Pad(13), Axis(4, up), Axis(32, up)}},
        {"MoveRight", {Key(7), Key(79), Axis(34, down), Pad(14), Axis(4, down), Axis(32, down)}},
        {"PitchUp", {Axis(2, up), Axis(37, up), Axis(9, up)}},
        {"PitchDown", {Axis(2, down), Axis(37, down), Axis(9, down)}},
        {"YawLeft", {Axis(1, up), Axis(36, up), Axis(6, up)}},
        {"YawRight", {Axis(1, down), Axis(36, down), Axis(6, down)}},
        {"Jump", {Pad(0), NControlBinding::MakeButton(NControlBinding::kJoystickButton, 1), Key(44)}},
    };
    for (const auto& e : expected)
    {
        const NControl* control = NControlMgr::GetInstance()->GetControl(Id("Gameplay"), Id(e.control));
        ASSERT_NE(control, nullptr) << e.control;
        // The exact count is what catches doubled bindings: MoveForward must still have 6 after
        // the second set-up, not 12. It also keeps the indexing below in range.
        ASSERT_EQ(control->mBindings.GetCount(), e.bindings.size()) << e.control;
        for (size_t i = 0; i < e.bindings.size(); ++i)
        {
            const NControlBinding& bound = control->mBindings[uint32_t(i)];
            EXPECT_TRUE(bound.Matches(e.bindings[i])) << e.control << " " << i;
            // Matches compares signs only: the directions are whole.
            if (bound.mKind == NControlBinding::kAxis)
            {
                // A direction of -0.5 would match -1 by sign, so the value itself is compared
                // here.
                EXPECT_FLOAT_EQ(bound.GetDirection(), e.bindings[i].GetDirection()) << e.control << " " << i;
            }
        }
    }
    // No mouse button moves or jumps.
    for (const NControl* control : NControlMgr::GetInstance()->GetGroup(Id("Gameplay"))->mControls)
    {
        // For a button binding mCode names the device (key, pad, joystick or mouse), not the
        // button's number. Axis bindings are let through by the kind test.
        for (const NControlBinding& binding : control->mBindings)
            EXPECT_FALSE(binding.mKind == NControlBinding::kButton && binding.mCode == NControlBinding::kMouseButton);
    }
}

// The Direct3D build binds DirectInput key codes and XInput button masks,
// and a held W there rolls the ball forward.
TEST_F(GameControlsTest, TheDirectInputBuildBindsItsOwnKeyAndPadCodes)
{
    // The other program's handler for this test only.
    struct DirectInputBuild
    {
        // The current handler goes first, so that the next GetInstance call has to make a new one.
        DirectInputBuild()
        {
            NInputHandler::DestroyInstance();
            NDirectInputHandler::Install(nullptr);
        }
        // Runs even when a failed ASSERT leaves the test early, so later tests do not inherit this
        // handler or its factory.
        ~DirectInputBuild()
        {
            NInputHandler::DestroyInstance();
            NInputHandler::SetFactory(nullptr);
        }
    } build;
    ASSERT_STREQ(NInputHandler::GetInstance()->GetBuildTag(), "velk");
    // Controls are made and bound only after the handler swap, since the codes bound depend on the
    // handler.
    CreateGameControls();
    BindGameDefaults();
    const struct
    {
        // Order within a row counts. Jump lists its pad button before its key, unlike the movement
        // rows.
        const char* control;
        std::vector<NControlBinding> buttons; // keyboard keys, then the pad button
    } expected[] = {
        {"MoveForward", {Key(17), Key(200), Pad(0x0001)}},
        {"MoveBackward", {Key(31), Key(208), Pad(0x0002)}},
        {"MoveLeft", {Key(30), Key(203), Pad(0x0004)}},
        {"MoveRight", {Key(32), Key(205), Pad(0x0008)}},
        {"Jump", {Pad(0x1000), Key(57)}},
    };
    NControlMgr& controls = *NControlMgr::GetInstance();
    for (const auto& e : expected)
    {
        NControl* control = controls.GetControl(Id("Gameplay"), Id(e.control));
        ASSERT_NE(control, nullptr) << e.control;
        std::vector<NControlBinding> buttons;
        for (const NControlBinding& bound : control->mBindings)
        {
            // Axes and joystick buttons are left out and the rest keep their order. Jump's pad,
            // joystick and key bindings thus come down to two.
            if (bound.mKind == NControlBinding::kButton && bound.mCode != NControlBinding::kJoystickButton)
                buttons.push_back(bound);
        }
        ASSERT_EQ(buttons.size(), e.buttons.size()) << e.control;
        for (size_t i = 0; i < buttons.size(); ++i)
            EXPECT_TRUE(buttons[i].Matches(e.buttons[i])) << e.control << " " << i << ": " << buttons[i].GetIndex();
    }

    NDInputSnapshot& now = NDirectInputHandler::GetDirectInstance()->GetCurrentBlock();
    // DirectInput marks a held key by the high bit of its byte. Index 17 is the first key bound to
    // MoveForward above.
    now.mKeys[17] = 0x80; // W
    controls.ApplyDeviceTranslations();
    NControl* forward = controls.GetControl(Id("Gameplay"), Id("MoveForward"));
    bool active = false;
    bool mouse = false;
    int32_t kind = 0;
    // The call fills active, mouse and kind. As active starts false, the check below proves that
    // the key reached the control, here at its full value of 1.
    EXPECT_FLOAT_EQ(controls.EvaluateBindings(*forward, active, mouse, kind, 0.0f), 1.0f);
    EXPECT_TRUE(active);
    EXPECT_EQ(kind, NControlBinding::kKeyboardMouse);
}
} // namespace
