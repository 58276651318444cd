#include "tests/input/InputTestSupport.h"

#include <cfloat>
#include <string>

namespace
{
class NInputHandlerTest : public InputTest
{
};

TEST_F(NInputHandlerTest, MouseMotionBecomesVelocityOverTheFrame)
{
    mDevices.mMouseX = 3;
    mDevices.mMouseY = 4;
    Handler()->Frame(0.02f);
    EXPECT_FLOAT_EQ(Handler()->GetCurrent().mMouseVelocityX, 150.0f);
    EXPECT_FLOAT_EQ(Handler()->GetCurrent().mMouseVelocityY, 200.0f);

    // A frame of no time has no velocity and a reciprocal of 0.
    Handler()->Frame(0.0f);
    EXPECT_EQ(Handler()->GetInverseDelta(), 0.0f);
    EXPECT_EQ(Handler()->GetCurrent().mMouseVelocityX, 0.0f);
    EXPECT_EQ(Handler()->GetCurrent().mMouseVelocityY, 0.0f);
}

TEST_F(NInputHandlerTest, MouseCurveBendsAroundThePivot)
{
    // Scale 1, exponent 2, pivot 10: a motion of 10 pixels is unchanged, 20 doubles.
    Handler()->SetMouseSettings(1.0f, 2.0f, 10.0f);
    mDevices.mMouseX = 10;
    Handler()->Frame(1.0f);
    EXPECT_FLOAT_EQ(Handler()->GetCurrent().mMouseVelocityX, 10.0f);
    mDevices.mMouseX = -20;
    Handler()->Frame(1.0f);
    EXPECT_FLOAT_EQ(Handler()->GetCurrent().mMouseVelocityX, -40.0f);
}

// A steep curve (the settings' "MouseAccel" 40 gives exponent 41) overflows
// on a quick move: the speed stays the largest float, along the motion, and
// an axis the mouse did not move along stays 0 rather than no number.
TEST_F(NInputHandlerTest, ASteepMouseCurveGivesAFiniteVelocity)
{
    Handler()->SetMouseSettings(1.0f, 41.0f, 1.0f);
    const struct
    {
        int32_t x;
        int32_t y;
        float velocityX;
        float velocityY;
    } cases[] = {
        {0, 100, 0.0f, FLT_MAX},
        {-100, 0, -FLT_MAX, 0.0f},
        {30, 40, 0.6f * FLT_MAX, 0.8f * FLT_MAX},
        {1, 0, 50.0f, 0.0f}, // at the pivot: unbent, 1 pixel in 0.02 s
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        mDevices.mMouseX = c.x;
        mDevices.mMouseY = c.y;
        Handler()->Frame(0.02f);
        EXPECT_FLOAT_EQ(Handler()->GetCurrent().mMouseVelocityX, c.velocityX);
        EXPECT_FLOAT_EQ(Handler()->GetCurrent().mMouseVelocityY, c.velocityY);
    }
}

TEST_F(NInputHandlerTest, KeysHeldAndPressedBetweenPolls)
{
    mDevices.mKeys[4] = 1;
    Handler()->Frame(0.1f);
    EXPECT_TRUE(Handler()->IsKeyPressed(4));
    Handler()->Frame(0.1f);
    EXPECT_TRUE(Handler()->IsKeyDown(4));
    EXPECT_FALSE(Handler()->IsKeyPressed(4));
    EXPECT_NE(Handler()->GetPrevious().mKeys[4], 0);
    mDevices.mKeys[4] = 0;
    Handler()->Frame(0.1f);
    EXPECT_FALSE(Handler()->IsKeyDown(4));
}

// The test layout types 'a' + (code - 4) for key codes 4 to 29.
NKeyPress Press(int code, bool shift = false, bool chord = false)
{
    return NKeyPress{static_cast<uint8_t>(code), shift, false, chord};
}

// lineEnds: Return and keypad Enter type '\r'.
std::string Typed(int32_t limit = 32, bool lineEnds = false)
{
    char out[32];
    const int32_t count = NInputHandler::GetInstance()->TypeFromKeys(out, limit, lineEnds);
    return std::string(out, static_cast<size_t>(count));
}

// Alt+Return tapped faster than the frames: each tap the device layer tells
// counts, Return alone and Ctrl+Return none; where it tells none, the
// snapshot's press with an Alt key down is one.
TEST_F(NInputHandlerTest, EveryPressOfAKeyWithAltCounts)
{
    constexpr int kReturn = 40;
    constexpr int kEnter = 88;
    constexpr int kLeftAlt = 226;
    constexpr int kRightAlt = 230;
    const auto withAlt = [](int code) { return NKeyPress{static_cast<uint8_t>(code), false, false, true, true}; };
    const auto withCtrl = [](int code) { return NKeyPress{static_cast<uint8_t>(code), false, false, true, false}; };
    struct Row
    {
        const char* what;
        bool told;
        std::vector<NKeyPress> presses;
        std::vector<int> down; // in the snapshot
        int returns;
        int enters;
    };
    const Row rows[] = {
        {"five taps in a frame", true, {withAlt(kReturn), withAlt(kReturn), withAlt(kReturn), withAlt(kReturn),
                                        withAlt(kReturn)}, {}, 5, 0},
        {"Alt let go before the frame", true, {withAlt(kReturn)}, {kReturn}, 1, 0},
        {"without Alt, and with Ctrl", true, {Press(kReturn), withCtrl(kReturn), withAlt(kEnter)}, {kLeftAlt}, 0, 1},
        {"none told", true, {}, {kLeftAlt, kReturn}, 0, 0},
        {"untold, with the right Alt", false, {}, {kRightAlt, kReturn}, 1, 0},
        {"untold, Return alone", false, {}, {kReturn}, 0, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        memset(mDevices.mKeys, 0, sizeof(mDevices.mKeys));
        Handler()->Frame(0.1f);
        mDevices.mTellsPresses = row.told;
        mDevices.mPresses = row.presses;
        for (int code : row.down)
            mDevices.mKeys[code] = 1;
        Handler()->Frame(0.1f);
        EXPECT_EQ(Handler()->CountPressesWithAlt(kReturn), row.returns);
        EXPECT_EQ(Handler()->CountPressesWithAlt(kEnter), row.enters);
    }
}

// Keys typed faster than the frames all read down in one snapshot; the
// device layer's record of presses gives their order and their Shift.
TEST_F(NInputHandlerTest, KeysTypedWithinOneFrameTypeInTheirOrderOnce)
{
    Handler()->BuildKeyTextTable();
    mDevices.mTellsPresses = true;
    for (int code : {11, 8, 15, 18})
        mDevices.mKeys[code] = 1;
    mDevices.mPresses = {Press(11, true), Press(8), Press(15), Press(15), Press(18)};
    Handler()->Frame(0.5f);
    EXPECT_EQ(Handler()->GetKeyPresses().GetCount(), 5u);
    EXPECT_EQ(Typed(), "Hello");
    memset(mDevices.mKeys, 0, sizeof(mDevices.mKeys));
    Handler()->Frame(0.5f);
    EXPECT_EQ(Typed(), "") << "a tap types once";

    struct Row
    {
        std::vector<NKeyPress> presses;
        std::vector<int> down; // in the snapshot, unreported ones included
        int32_t limit;
        const char* typed;
        bool lineEnds = false;
    };
    const Row rows[] = {
        {{Press(4, false, true), Press(5)}, {4, 5}, 32, "b"}, // Ctrl or Alt held: a chord
        {{Press(6), Press(40), Press(7)}, {6, 7, 40}, 32, "cd"}, // Return edits, it types nothing
        {{Press(9)}, {9, 7, 5}, 32, "f"},                        // told presses alone type
        {{Press(4), Press(5), Press(6)}, {4, 5, 6}, 2, "ab"},    // no more than the room
        // Asked for, each Return and keypad Enter ends a line where it was
        // pressed; Alt+Return (a chord) switches fullscreen instead.
        {{Press(6), Press(40), Press(7), Press(88), Press(40, false, true), Press(8)}, {6, 7, 8, 40, 88}, 32,
         "c\rd\re", true},
        {{Press(6), Press(40), Press(7)}, {6, 7, 40}, 2, "c\r", true}, // a line end takes room too
    };
    for (const Row& row : rows)
    {
        memset(mDevices.mKeys, 0, sizeof(mDevices.mKeys));
        Handler()->Frame(0.5f);
        for (int code : row.down)
            mDevices.mKeys[code] = 1;
        mDevices.mPresses = row.presses;
        Handler()->Frame(0.5f);
        EXPECT_EQ(Typed(row.limit, row.lineEnds), row.typed);
    }

    // A layer that cannot tell: the snapshot's presses type, by key code.
    mDevices.mTellsPresses = false;
    memset(mDevices.mKeys, 0, sizeof(mDevices.mKeys));
    Handler()->Frame(0.5f);
    for (int code : {9, 7, 5})
        mDevices.mKeys[code] = 1;
    Handler()->Frame(0.5f);
    EXPECT_EQ(Typed(), "bdf");
}

// The newest key typed repeats while it is held, a quarter second after it
// went down and then every twentieth.
TEST_F(NInputHandlerTest, TheLastKeyTypedRepeatsWhileHeld)
{
    Handler()->BuildKeyTextTable();
    mDevices.mTellsPresses = true;
    mDevices.mKeys[4] = 1;
    mDevices.mKeys[5] = 1;
    mDevices.mPresses = {Press(5), Press(4)};
    Handler()->Frame(0.1f);
    EXPECT_EQ(Typed(), "ba");
    Handler()->Frame(0.2f);
    EXPECT_EQ(Typed(), "");
    Handler()->Frame(0.06f);
    EXPECT_EQ(Typed(), "a");
    Handler()->Frame(0.06f);
    EXPECT_EQ(Typed(), "a");
    // Left Ctrl goes down, then two letters.
    for (int code : {6, 8, 224})
        mDevices.mKeys[code] = 1;
    mDevices.mPresses = {Press(224), Press(6, false, true), Press(8, false, true)};
    Handler()->Frame(0.3f);
    EXPECT_EQ(Typed(), "") << "nothing repeats or types while Ctrl is down";
}

// Keys typed faster than the frames type at once, from the device layer's
// record, while the snapshots show their presses one frame after another:
// the last key's press shows after its repeat's delay ran out. Going down
// in the snapshot, it is not held on: it types nothing more.
TEST_F(NInputHandlerTest, AKeyWhosePressTheSnapshotShowsLateTypesOnce)
{
    Handler()->BuildKeyTextTable();
    mDevices.mTellsPresses = true;
    mDevices.mKeys[5] = 1;
    mDevices.mPresses = {Press(5), Press(4)};
    Handler()->Frame(0.1f);
    EXPECT_EQ(Typed(), "ba");
    mDevices.mKeys[5] = 0;
    Handler()->Frame(0.2f);
    EXPECT_EQ(Typed(), "");
    mDevices.mKeys[4] = 1;
    Handler()->Frame(0.1f);
    EXPECT_EQ(Typed(), "");
    mDevices.mKeys[4] = 0;
    Handler()->Frame(0.1f);
    EXPECT_EQ(Typed(), "");
}

TEST_F(NInputHandlerTest, ControllersAreIdentifiedByVendorAndProduct)
{
    struct Row
    {
        uint16_t vendor;
        uint16_t product;
        const char* deviceId;
        int32_t slot;
        const char* glyphSet;
        const char* kind;
    };
    const Row rows[] = {
        {0x0000, 0x0000, "045e0000_00", 0, "xbox", "XboxUnk"},  // unidentified Xbox-type pad
        {0x045e, 0x028e, "045e028e_01", 1, "xbox", "Xbox360"},  // the second pad gets slot 1
        {0x054c, 0x05c4, "054c05c4_ff", -1, "ps", "DualShock4"},
        {0x045e, 0x02d1, "045e02d1_02", 2, "xbox", "XboxOne"},
        {0x054c, 0x0268, "054c0268_ff", -1, "ps", "DualShock3"},
        {0x045e, 0x0719, "045e0719_03", 3, "xbox", "Xbox360"},
        {0x045e, 0x1234, "045e1234_ff", -1, "xbox", "XboxUnk"}, // a fifth Xbox pad: no slot left
        {0x0000, 0x0042, "00000042_ff", -1, "gen", "NULL"},
        {0x046d, 0xc216, "046dc216_ff", -1, "gen", "NULL"},
    };
    for (const Row& row : rows)
        mDevices.AddJoystick(row.vendor, row.product);
    Handler()->InitInputDevices();
    const NArray<NInputDeviceInfo>& list = Handler()->GetDeviceList();
    ASSERT_EQ(list.GetCount(), std::size(rows));
    for (uint32_t i = 0; i < list.GetCount(); ++i)
    {
        SCOPED_TRACE(rows[i].deviceId);
        EXPECT_STREQ(list[i].mDeviceId.GetText(), rows[i].deviceId);
        EXPECT_EQ(list[i].mControllerSlot, rows[i].slot);
        // Names compare without regard to case.
        EXPECT_EQ(list[i].mGlyphSetId, Id(rows[i].glyphSet));
        EXPECT_EQ(list[i].mKindId, Id(rows[i].kind));
    }

    // The fifth Xbox pad opens as a plain joystick.
    Handler()->SelectJoystick(6);
    EXPECT_EQ(Handler()->GetControllerSlot(), -1);
    EXPECT_EQ(mDevices.mOpenJoystick, 6);
    Handler()->SelectJoystick(1);
    EXPECT_EQ(Handler()->GetControllerSlot(), 1);
    EXPECT_EQ(mDevices.mOpenController, 1);
    EXPECT_EQ(mDevices.mOpenJoystick, -1);
    // Out of range: nothing selected, both closed.
    Handler()->SelectJoystick(42);
    EXPECT_EQ(Handler()->GetSelectedIndex(), -1);
    EXPECT_EQ(mDevices.mOpenController, -1);
}

TEST_F(NInputHandlerTest, AJoystickThatFailsToOpenNeverOpensAnotherInItsPlace)
{
    mDevices.AddJoystick(0x046d, 0xc216, "Broken", false);
    mDevices.AddJoystick(0x054c, 0x05c4, "Wireless Controller");
    Handler()->InitInputDevices();
    ASSERT_EQ(Handler()->GetDeviceList().GetCount(), 1u);
    Handler()->SelectJoystick(0);
    // Record 0 is the second device: that one opens, not the broken one.
    EXPECT_EQ(mDevices.mOpenJoystick, 1);
}

TEST_F(NInputHandlerTest, SelectingByNameIgnoresCaseAndReportsAMiss)
{
    mDevices.AddJoystick(0x054c, 0x05c4);
    Handler()->InitInputDevices();
    bool notFound = false;
    Handler()->SelectJoystickByName("054C05C4_FF", notFound);
    EXPECT_FALSE(notFound);
    EXPECT_EQ(Handler()->GetSelectedIndex(), 0);
    Handler()->SelectJoystickByName("045e028e_00", notFound);
    EXPECT_TRUE(notFound);
    EXPECT_EQ(Handler()->GetSelectedIndex(), 0);
}

TEST_F(NInputHandlerTest, APlainJoystickIsMeasuredFromItsRestingPositions)
{
    mDevices.AddJoystick(0x046d, 0xc216);
    mDevices.mJoysticks[0].axes = {-32768, 16384, 16385, -16384, -16385, 0};
    Handler()->InitInputDevices();
    Handler()->SelectJoystick(0);
    Handler()->Frame(0.1f);
    const NArray<int16_t>& baseline = Handler()->GetBaseline().mJoystickAxes;
    ASSERT_EQ(baseline.GetCount(), 6u);
    const int16_t expected[] = {-32768, 0, 32767, 0, -32768, 0};
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(baseline[i], expected[i]) << i;
    // Only the frame after the selection resyncs.
    mDevices.mJoysticks[0].axes = {0, 0, 0, 0, 0, 0};
    Handler()->Frame(0.1f);
    EXPECT_EQ(Handler()->GetBaseline().mJoystickAxes[0], -32768);
}

TEST_F(NInputHandlerTest, DualShock4TriggersCountOnlyAsAxes)
{
    mDevices.AddJoystick(0x054c, 0x05c4);
    mDevices.mJoysticks[0].axes = {0, 0, 0, 0, 0, 0};
    mDevices.mJoysticks[0].buttons = std::vector<uint8_t>(13, 1);
    Handler()->InitInputDevices();
    Handler()->SelectJoystick(0);
    Handler()->Frame(0.1f);
    const NInputSnapshot& now = Handler()->GetCurrent();
    EXPECT_EQ(now.mJoystickButtons[6], 0);
    EXPECT_EQ(now.mJoystickButtons[7], 0);
    EXPECT_EQ(now.mJoystickButtons[5], 1);
    EXPECT_EQ(Handler()->GetBaseline().mJoystickAxes[2], -32768);
    EXPECT_EQ(Handler()->GetBaseline().mJoystickAxes[5], -32768);
    EXPECT_EQ(Handler()->GetBaseline().mJoystickAxes[3], 0);
}

TEST_F(NInputHandlerTest, MouseOverrideReplacesTheMotionOfOneFrame)
{
    mDevices.mMouseX = 300; // the jump of entering relative mode
    Handler()->RaiseMouseOverride();
    Handler()->Frame(0.1f);
    EXPECT_EQ(Handler()->GetCurrent().mMouseX, 0);
    EXPECT_EQ(Handler()->GetMouseOverride(), 0);
    Handler()->Frame(0.1f);
    EXPECT_EQ(Handler()->GetCurrent().mMouseX, 300);
}

TEST_F(NInputHandlerTest, EngineMouseButtonsFollowThePlatformOrder)
{
    NInputSnapshot snapshot;
    snapshot.mMouseButtons = 0x4; // SDL's right button
    EXPECT_TRUE(NInputHandler::IsMouseButtonDown(snapshot, 1));
    EXPECT_FALSE(NInputHandler::IsMouseButtonDown(snapshot, 2));
    snapshot.mMouseButtons = 0x2; // middle
    EXPECT_TRUE(NInputHandler::IsMouseButtonDown(snapshot, 2));
    snapshot.mMouseButtons = 0x8;
    EXPECT_TRUE(NInputHandler::IsMouseButtonDown(snapshot, 3));
}

TEST_F(NInputHandlerTest, GlyphSetFollowsTheSelectedPad)
{
    NHashedString id = Id("Xbox");
    Handler()->ResolveGlyphSetId(id);
    EXPECT_EQ(id, Id("Xbox")); // nothing selected
    mDevices.AddJoystick(0x054c, 0x05c4);
    Handler()->InitInputDevices();
    Handler()->SelectJoystick(0);
    Handler()->ResolveGlyphSetId(id);
    EXPECT_EQ(id, Id("ps"));
    NHashedString other = Id("ui");
    Handler()->ResolveGlyphSetId(other);
    EXPECT_EQ(other, Id("ui"));
}

TEST_F(NInputHandlerTest, KeyTextTableHasThePlainShiftedAndCapsForms)
{
    Handler()->BuildKeyTextTable();
    // Key 4 types 'a' on the fake layout.
    EXPECT_EQ(Handler()->GetKeyText(4), static_cast<uint32_t>('a' | 'A' << 8 | 'A' << 16 | 'a' << 24));
    EXPECT_EQ(Handler()->GetKeyText(200), 0u);
}

TEST_F(NInputHandlerTest, DeviceNamesComeFromTheCallbacksWhenTheKindIsKnown)
{
    mDevices.AddJoystick(0x054c, 0x05c4, "Wireless Controller");
    mDevices.AddJoystick(0x046d, 0xc216, nullptr);
    Handler()->InitInputDevices();
    const NArray<NInputDeviceInfo>& list = Handler()->GetDeviceList();
    EXPECT_STREQ(list[0].GetDisplayName().GetText(), "Wireless Controller");
    EXPECT_STREQ(list[1].GetDisplayName().GetText(), "");
    LocalizeCallbackListAdd([](const NString&, NHashedString kind) {
        return NString((std::string("Pad ") + kind.GetText()).c_str());
    });
    EXPECT_STREQ(list[0].GetDisplayName().GetText(), "Pad DualShock4");
    EXPECT_STREQ(list[1].GetDisplayName().GetText(), ""); // no kind
    LocalizeCallbackListClear();
}

TEST_F(NInputHandlerTest, KeyRepeatTimerRunsDownWithEachPoll)
{
    Handler()->GetRepeatState().mTimer = 0.25f;
    Handler()->Frame(0.1f);
    EXPECT_NEAR(Handler()->GetRepeatState().mTimer, 0.15f, 1e-6f);
    Handler()->Frame(0.5f);
    EXPECT_EQ(Handler()->GetRepeatState().mTimer, 0.0f);
}
} // namespace
