/*
 * Drives the controls screens with fake devices: the hub, the group list, the capture of a new
 * binding, the joystick list and the controller wizard. The three fixtures build on one another,
 * adding first a Gameplay group with default bindings, then two joysticks, then a selected
 * joystick with its inputs at rest. Some tests open a menu through the menu manager and step it
 * with presses and frames; others build one on the stack and send it events directly. Results are
 * mostly read from the shared control manager, input handler, settings and device translations,
 * which the menus change.
 */
#include "tests/support/ServiceFakes.h"
#include "tests/ui/SettingsMenuTestSupport.h"

#include "app/EngineSettings.h"
#include "input/EngineControls.h"
#include "ui/BindingsMenu.h"
#include "ui/ConfirmationMenu.h"
#include "ui/ControlGroupsMenu.h"
#include "ui/ControllerWizardMenu.h"
#include "ui/ControlsMenu.h"
#include "ui/JoysticksMenu.h"
#include "ui/MouseMenu.h"
#include "ui/NMenuQuad.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
// The same number indexes the fake keyboard's mKeys and names the key in a binding, so one
// constant serves both to press a key and to check what was stored.
constexpr int32_t kKeyA = 4;
constexpr int32_t kKeyJ = 13;
constexpr int32_t kKeyReturn = 40;
constexpr int32_t kKeyEscape = 41;
constexpr int32_t kKeyBackspace = 42;
constexpr int32_t kKeySpace = 44;

NHashedString Id(const char* text)
{
    return NHashedString::FromText(text);
}

class InputMenusTest : public SettingsMenuTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, as the lines below use the game it provides.
        SettingsMenuTest::SetUp();
        NControlMgr* controls = NControlMgr::GetInstance();
        controls->AddGroup(Id("Gameplay"), true, true, false, false);
        controls->AddControl(Id("Gameplay"), Id("Jump"), false);
        // The last argument hides a control from the list. Secret still takes its place in the
        // group, so Roll has index 2 although it is the second one shown.
        controls->AddControl(Id("Gameplay"), Id("Secret"), true);
        controls->AddControl(Id("Gameplay"), Id("Roll"), false);
        // Static, so the fake given to the game's services outlives this function. Its function is
        // set anew for each test.
        static FakeControls fakeControls;
        mGame->GetServices().controls = fakeControls.Use();
        // Used for the bindings made at the end of SetUp, and again when a test resets the
        // controls. Jump gets exactly one binding, Space, which the reset test counts on.
        fakeControls.bindDefaults = [] {
            BindEngineDefaults();
            NControlMgr::GetInstance()->Bind(Id("Gameplay"), Id("Jump"),
                                             NControlBinding::MakeButton(NControlBinding::kKey, kKeySpace));
        };
        mGame->SetUpDefaultControlBindings();
    }

    // Looked up at every call, so a test sees the bindings as they are now. The control must
    // exist, which SetUp sees to.
    static const NControl& Jump() { return *NControlMgr::GetInstance()->GetControl(Id("Gameplay"), Id("Jump")); }

    // Returns null if another menu ended up on top, so callers check the result before they use
    // it.
    ControlGroupsMenu* OpenGroups()
    {
        Menus().OpenMenu(mGame->CreateControlGroupsMenu());
        Settle();
        return dynamic_cast<ControlGroupsMenu*>(Menus().GetTopMenu());
    }

    // The groups screen showing Gameplay (the fourth listed group).
    ControlGroupsMenu* OpenGameplay()
    {
        ControlGroupsMenu* menu = OpenGroups();
        if (!menu)
            return nullptr;
        // Items 0 to 4 are the fixed ones and the group rows start at 5: General, Utility, Menus,
        // Gameplay. The fourth row is therefore item 8.
        menu->SelectItem(5 + 3);
        PressAndSettle("Accept");
        return menu;
    }

    // Opens the capture screen for Jump from the groups screen.
    BindingsMenu* OpenJumpCapture()
    {
        ControlGroupsMenu* menu = OpenGameplay();
        if (!menu)
            return nullptr;
        // The control rows follow the four group rows, so item 9 is the first control of Gameplay,
        // which is Jump.
        menu->SelectItem(5 + 4);
        PressAndSettle("Accept");
        return dynamic_cast<BindingsMenu*>(Menus().GetTopMenu());
    }

    // One frame: the keys down in the input handler, then the menus.
    void CaptureFrame(std::initializer_list<int32_t> keys)
    {
        // The input handler has to take in the keys before the menus run, or the capture screen
        // would see those of the frame before.
        InputFrame(keys);
        Frame();
    }
};

TEST_F(InputMenusTest, TheHubListsItsFourEntriesAndOpensThem)
{
    // This instance serves to read the layout and is never opened; the one that gets the presses
    // comes from the game. The rows stand 56 apart, from 300 to 468.
    ControlsMenu hub;
    std::vector<float> rows;
    for (const NMenuItem* item : hub.mItems)
        rows.push_back(item->mAnchorY);
    EXPECT_EQ(rows, (std::vector<float>{300.0f, 356.0f, 412.0f, 468.0f}));
    Menus().OpenMenu(mGame->CreateControlsMenu());
    Settle();
    // One step down from the entry the hub opens on must reach the mouse menu.
    Press("NavDown");
    PressAndSettle("Accept");
    EXPECT_NE(dynamic_cast<MouseMenu*>(Menus().GetTopMenu()), nullptr);
}

TEST_F(InputMenusTest, TheGroupsScreenOpensOnBackAndWrapsToTheGroupRows)
{
    ControlGroupsMenu* menu = OpenGroups();
    ASSERT_NE(menu, nullptr);
    // Item 2 is the Back button, below the group rows in the wrapping order: up from it leads to
    // the last group and down to the first.
    EXPECT_EQ(menu->mSelected, 2);
    // General, Utility, Menus and Gameplay: hidden groups are not listed.
    EXPECT_EQ(menu->mGroupItems.GetCount(), 4u);
    Press("NavUp");
    EXPECT_EQ(SelectedText(), "Gameplay");
    // Back to the starting item, so that both directions are tried from the same place.
    menu->SelectItem(2);
    Press("NavDown");
    EXPECT_EQ(SelectedText(), "General");
    // Item 6 is the second group row, one step of 33.6 below the first, at 177.6.
    EXPECT_FLOAT_EQ(menu->mItems[6]->mAnchorY, 144.0f + 28.0f * 1.2f);
}

TEST_F(InputMenusTest, AGroupThatCannotBeEditedListsItsControlsAsText)
{
    ControlGroupsMenu* menu = OpenGroups();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->mItems[1]->mText, "Controls of General");
    // The first item after the four group rows. For a group that cannot be edited it is a line of
    // text, and the controls start one item later.
    const NMenuItem* fixed = menu->mItems[9];
    EXPECT_EQ(fixed->mText, "Fixed");
    const NMenuItem* pause = menu->mItems[10];
    EXPECT_FALSE(pause->IsSelectable());
    // Two row steps below 144, at 211.2.
    EXPECT_FLOAT_EQ(pause->mAnchorY, 144.0f + 2.0f * 28.0f * 1.2f);
    // Only the name is compared; what follows it depends on the default bindings.
    EXPECT_EQ(pause->mText.Left(7), "Pause: ");
    EXPECT_EQ(menu->mItems[5]->mNeighbors[NMenu::kRight], -1) << "geometric search";

    EngineSettings::kDevMode.Set(true);
    // The rows are made by Build, so a changed setting shows after the list has been built again.
    menu->Build(false);
    EXPECT_TRUE(menu->mItems[9]->IsSelectable()) << "developer mode edits every group";
}

TEST_F(InputMenusTest, AGroupWithManyControlsKeepsItsRowsAboveTheButtonsUnderThem)
{
    NControlMgr* controls = NControlMgr::GetInstance();
    // With Jump and Roll this makes 26 rows. At the usual step of 33.6 the last would start at 144
    // + 25 x 33.6 = 984, so the spacing has to shrink. The controls are added before the menu
    // opens because its list is built then.
    for (int i = 0; i < 24; ++i)
        controls->AddControl(Id("Gameplay"), Id(("Extra" + std::to_string(i)).c_str()), false);
    ControlGroupsMenu* menu = OpenGameplay();
    ASSERT_NE(menu, nullptr);
    // Items 5 to 8 are the group rows, the control rows follow.
    const NMenuItem* clear = menu->mItems[4];
    const NMenuItem* first = menu->mItems[9];
    EXPECT_EQ(first->mAnchorY, 144.0f);
    EXPECT_LT(first->mTextScale, menu->mItems[5]->mTextScale) << "the rows shrink with their spacing";
    for (int32_t i = 9; i < menu->GetItemCount(); ++i)
    {
        const NMenuItem* row = menu->mItems[static_cast<uint32_t>(i)];
        // The bottom edge of each row is measured, not its anchor, because the rows must not reach
        // into the Clear button.
        EXPECT_LE(row->mTop + row->mHeight, clear->mTop) << "row " << i;
        if (i > 9)
        {
            const NMenuItem* above = menu->mItems[static_cast<uint32_t>(i - 1)];
            // One unit of overlap is allowed: if the row above ends at 160.5, this one may start
            // at 159.5 but no higher.
            EXPECT_GE(row->mTop + 1.0f, above->mTop + above->mHeight) << "row " << i;
        }
    }
}

TEST_F(InputMenusTest, ChoosingAGroupShowsItsControlsKeepingTheSelection)
{
    ControlGroupsMenu* menu = OpenGameplay();
    ASSERT_NE(menu, nullptr);
    // This index counts hidden groups as well, while the selected item counts just the listed
    // ones: group 5 is the fourth row, item 8.
    EXPECT_EQ(menu->mGroupIndex, 5);
    EXPECT_EQ(menu->mSelected, 8);
    EXPECT_EQ(menu->mItems[1]->mText, "Controls of Gameplay");
    // Jump and Roll; the hidden control is left out.
    ASSERT_EQ(menu->GetItemCount(), 11);
    // The first six characters suffice, since the name of the bound key comes after them. Roll has
    // no binding, so its whole text can be compared.
    EXPECT_EQ(menu->mItems[9]->mText.Left(6), "Jump: ");
    EXPECT_EQ(menu->mItems[10]->mText, "Roll: ");
    // The row maps to the control's index in its group, where the hidden Secret counts as 1. Using
    // the row number instead would edit the wrong control.
    EXPECT_EQ(menu->mControlItems.Find(menu->mItems[10]), 2);
    // Right from the chosen group leads to its first control, and down from the last control leads
    // to Back.
    EXPECT_EQ(menu->mItems[8]->mNeighbors[NMenu::kRight], 9);
    EXPECT_EQ(menu->mItems[10]->mNeighbors[NMenu::kDown], 2);
}

TEST_F(InputMenusTest, ACapturedKeyIsAddedAndTheListShowsIt)
{
    BindingsMenu* capture = OpenJumpCapture();
    ASSERT_NE(capture, nullptr);
    EXPECT_TRUE(mGame->IsInputCaptureMenuOpen());
    EXPECT_EQ(capture->mItems[0]->mText, "Press Jump %d %n now\nor Escape") << "the text is no printf format";
    const uint32_t before = Jump().mBindings.GetCount();
    // A frame with nothing pressed comes first, because input already down when the screen opens
    // is not taken.
    CaptureFrame({});
    CaptureFrame({kKeyJ});
    EXPECT_TRUE(capture->mDone);
    Settle();
    EXPECT_FALSE(mGame->IsInputCaptureMenuOpen());
    ASSERT_EQ(Jump().mBindings.GetCount(), before + 1);
    // New bindings go to the end of the list, so the one just captured has the old count as its
    // index.
    EXPECT_FALSE(NControlBinding::Differs(Jump().mBindings[before],
                                          NControlBinding::MakeButton(NControlBinding::kKey, kKeyJ)));
    auto* groups = dynamic_cast<ControlGroupsMenu*>(Menus().GetTopMenu());
    ASSERT_NE(groups, nullptr);
    // The list separates bindings with a comma, so one in the text shows that Space and J both
    // stand there.
    EXPECT_EQ(groups->mItems[9]->mText.Find(NString(",")) > 0, true) << "two bindings listed";
}

TEST_F(InputMenusTest, TheHeldAcceptThatChoseTheControlIsNotCaptured)
{
    // Set before the screen opens, so Return is already down when the capture begins.
    mDevices.mKeys[kKeyReturn] = 1;
    BindingsMenu* capture = OpenJumpCapture();
    ASSERT_NE(capture, nullptr);
    const uint32_t before = Jump().mBindings.GetCount();
    // No frame without keys comes before these two, so Return is never seen as newly pressed, and
    // holding it longer must not change that.
    CaptureFrame({kKeyReturn});
    CaptureFrame({kKeyReturn});
    EXPECT_FALSE(capture->mDone);
    EXPECT_EQ(Jump().mBindings.GetCount(), before);
}

TEST_F(InputMenusTest, EscapeKeepsAndBackspaceClearsTheBindings)
{
    const uint32_t before = Jump().mBindings.GetCount();
    // With no bindings at the start, keeping them and clearing them would look the same.
    ASSERT_GT(before, 0u);
    BindingsMenu* capture = OpenJumpCapture();
    ASSERT_NE(capture, nullptr);
    CaptureFrame({kKeyEscape});
    Settle();
    EXPECT_EQ(Jump().mBindings.GetCount(), before);
    EXPECT_NE(dynamic_cast<ControlGroupsMenu*>(Menus().GetTopMenu()), nullptr);

    // The capture has returned to the groups screen, where Jump is still item 9.
    Menus().GetTopMenu()->SelectItem(9);
    PressAndSettle("Accept");
    ASSERT_NE(dynamic_cast<BindingsMenu*>(Menus().GetTopMenu()), nullptr);
    // The empty frame makes the Backspace that follows a new press.
    CaptureFrame({});
    CaptureFrame({kKeyBackspace});
    Settle();
    EXPECT_EQ(Jump().mBindings.GetCount(), 0u);
}

TEST_F(InputMenusTest, TheCancelControlIsCapturedNotObeyed)
{
    BindingsMenu* capture = OpenJumpCapture();
    ASSERT_NE(capture, nullptr);
    // Drives the menu control itself and not a key, so a screen that obeyed Cancel would no longer
    // be on top after the next frame.
    Press("Cancel");
    Frame();
    EXPECT_EQ(Menus().GetTopMenu(), capture);
}

TEST_F(InputMenusTest, ACapturedPadInputIsStoredAsTheDefaultItStandsFor)
{
    // The row says that this device's button 7 does the work of default button 1. A captured 7
    // must therefore be stored as 1, so that the binding holds for other devices too, while button
    // 3 has no row and stays as it is.
    const NControlBinding standard = NControlBinding::MakeButton(NControlBinding::kJoystickButton, 1);
    const NControlBinding device = NControlBinding::MakeButton(NControlBinding::kJoystickButton, 7);
    NDeviceTranslations::GetInstance()->FindOrAdd(NDeviceTranslations::GetActiveKey()).mRows.Add(
        NDeviceTranslation{standard, device});
    EXPECT_FALSE(NControlBinding::Differs(BindingsMenu::NormaliseCapturedBinding(device), standard));
    const NControlBinding other = NControlBinding::MakeButton(NControlBinding::kJoystickButton, 3);
    EXPECT_FALSE(NControlBinding::Differs(BindingsMenu::NormaliseCapturedBinding(other), other));
}

TEST_F(InputMenusTest, ResetRestoresEveryGroupAndClearEmptiesOnlyEditableOnes)
{
    ControlGroupsMenu* menu = OpenGroups();
    ASSERT_NE(menu, nullptr);
    NControlMgr* controls = NControlMgr::GetInstance();
    // The count to compare with after both operations, so the test does not depend on how many
    // defaults Accept has.
    const uint32_t accepts = controls->GetControl(Id("Menus"), Id("Accept"))->mBindings.GetCount();
    // Item 4 clears and item 3, used further down, resets. Both ask first, and the answer is
    // selected explicitly because the question may open on another one.
    menu->SelectItem(4);
    PressAndSettle("Accept");
    auto* question = dynamic_cast<ConfirmationMenu*>(Menus().GetTopMenu());
    ASSERT_NE(question, nullptr);
    EXPECT_FALSE(question->mWithCancel);
    question->SelectItem(ConfirmationMenu::kYes);
    PressAndSettle("Accept");
    EXPECT_EQ(Jump().mBindings.GetCount(), 0u);
    EXPECT_EQ(controls->GetControl(Id("Utility"), Id("OpenConsole"))->mBindings.GetCount(), 0u);
    EXPECT_EQ(controls->GetControl(Id("Menus"), Id("Accept"))->mBindings.GetCount(), accepts)
        << "a group the player cannot edit keeps its bindings";

    // Clearing from the screen left this group alone, so it is emptied here directly; otherwise
    // the reset would have nothing to restore in it.
    controls->ClearBindings(Id("Menus"), Id("Accept"));
    menu->SelectItem(3);
    PressAndSettle("Accept");
    question = dynamic_cast<ConfirmationMenu*>(Menus().GetTopMenu());
    ASSERT_NE(question, nullptr);
    question->SelectItem(ConfirmationMenu::kYes);
    PressAndSettle("Accept");
    // The same object as before: the groups screen stays open under the question, which is why its
    // pointer could be used again above.
    EXPECT_EQ(Menus().GetTopMenu(), menu);
    // The single default, Space, and nothing left over from before.
    EXPECT_EQ(Jump().mBindings.GetCount(), 1u);
    EXPECT_EQ(controls->GetControl(Id("Menus"), Id("Accept"))->mBindings.GetCount(), accepts);
}

// ---- Joysticks ----

class JoysticksMenuTest : public InputMenusTest
{
protected:
    void SetUp() override
    {
        InputMenusTest::SetUp();
        // The devices are added before InitInputDevices, which is what makes the handler aware of
        // them.
        mDevices.AddJoystick(0x1234, 0x0001, "Stick One");
        mDevices.AddJoystick(0x1234, 0x0002, "Stick Two");
        NInputHandler::GetInstance()->InitInputDevices();
    }
};

TEST_F(JoysticksMenuTest, DeviceRowsNoneAndTheSelectedMark)
{
    // Selected before the menu is made, as the mark is part of the row's text when the rows are
    // built.
    NInputHandler::GetInstance()->SelectJoystick(1);
    JoysticksMenu menu;
    // Items 0 to 2 are fixed, then come the two devices, None and the "Devices" heading: 3 + 2 + 1
    // + 1 = 7.
    ASSERT_EQ(menu.GetItemCount(), 7);
    // The rows stand 36.4 apart. A tolerance is used because these decimals have no exact float
    // value.
    EXPECT_NEAR(menu.mItems[3]->mAnchorY, 168.8f, 1e-3f);
    EXPECT_NEAR(menu.mItems[4]->mAnchorY, 205.2f, 1e-3f);
    EXPECT_NEAR(menu.mItems[5]->mAnchorY, 241.6f, 1e-3f);
    EXPECT_EQ(menu.mItems[3]->mText, "Stick One");
    EXPECT_EQ(menu.mItems[4]->mText, "> Stick Two");
    EXPECT_EQ(menu.mItems[5]->mText, "None");
    EXPECT_EQ(menu.mItems[6]->mText, "Devices");
    EXPECT_EQ(menu.mUnderlays.GetCount(), 2u);
}

TEST_F(JoysticksMenuTest, DeviceIdsAreShownOnRequest)
{
    EngineSettings::kShowDeviceGUIDs.Set(true);
    JoysticksMenu menu;
    const NInputDeviceInfo& device = NInputHandler::GetInstance()->GetDeviceList()[0];
    EXPECT_EQ(menu.mItems[3]->mText,
              NString("Stick One (gen, ") + NString(device.mDeviceId) + ")");
    // No joystick has been selected in this test, so the mark stands at None.
    EXPECT_EQ(menu.mItems[5]->mText, "> None");
}

TEST_F(JoysticksMenuTest, ChoosingADeviceOrNoneIsRemembered)
{
    Menus().OpenMenu(mGame->CreateJoysticksMenu());
    Settle();
    auto* menu = dynamic_cast<JoysticksMenu*>(Menus().GetTopMenu());
    ASSERT_NE(menu, nullptr);
    menu->SelectItem(3);
    PressAndSettle("Accept");
    const NInputHandler* input = NInputHandler::GetInstance();
    EXPECT_EQ(input->GetSelectedIndex(), 0);
    // The setting keeps the device's id and not its index, which could belong to another device
    // once the list changes.
    EXPECT_EQ(EngineSettings::kController.Get(), input->GetDeviceList()[0].mDeviceId);
    EXPECT_EQ(menu->mItems[3]->mText, "> Stick One");
    menu->SelectItem(5);
    PressAndSettle("Accept");
    // Index -1 stands for no joystick. The preference is switched off as well, so that None is
    // remembered as a choice.
    EXPECT_EQ(input->GetSelectedIndex(), -1);
    EXPECT_FALSE(EngineSettings::kUsePreferredController.Get());
    EXPECT_EQ(menu->mItems[5]->mText, "> None");
}

TEST_F(JoysticksMenuTest, TheGlyphOverrideCyclesBothWays)
{
    JoysticksMenu menu;
    menu.SelectItem(1);
    // The choices run from 0 to 3, so left from 0 wraps round to 3, the "gen" glyphs, and right
    // from 3 comes back to 0.
    menu.HandleInput(kMenuLeft, nullptr);
    EXPECT_EQ(menu.mGlyphOverride, 3);
    EXPECT_EQ(EngineSettings::kGlyphSet.Get(), Id("gen"));
    EXPECT_EQ(menu.mItems[1]->mText, "< Glyphs: G >");
    menu.HandleInput(kMenuRight, nullptr);
    EXPECT_EQ(menu.mGlyphOverride, 0);
    // Choice 0 means no override and is stored as the empty name.
    EXPECT_EQ(EngineSettings::kGlyphSet.Get(), gEmptyNameId);
    menu.SelectItem(1);
    menu.HandleInput(kMenuAccept, nullptr);
    EXPECT_EQ(menu.mGlyphOverride, 1) << "accept cycles forward";
}

// ---- Controller wizard ----

class WizardTest : public JoysticksMenuTest
{
protected:
    void SetUp() override
    {
        JoysticksMenuTest::SetUp();
        NInputHandler::GetInstance()->SelectJoystick(0);
        // Every input starts at rest. The sizes also limit the tests: a button number given to
        // WizardFrame must be below 12.
        mDevices.mJoysticks[0].buttons.assign(12, 0);
        mDevices.mJoysticks[0].axes.assign(8, 0);
        mDevices.mJoysticks[0].hats.assign(1, 0);
    }

    // One frame of the wizard with these joystick buttons (and keys) down.
    void WizardFrame(ControllerWizardMenu& wizard, float delta, std::initializer_list<int32_t> buttons,
                     std::initializer_list<int32_t> keys = {})
    {
        // Buttons of the frame before are released first, so a button stays down over two frames
        // only if both calls name it.
        std::fill(mDevices.mJoysticks[0].buttons.begin(), mDevices.mJoysticks[0].buttons.end(), 0);
        for (int32_t button : buttons)
            mDevices.mJoysticks[0].buttons[static_cast<size_t>(button)] = 1;
        InputFrame(keys);
        // The wizard takes its time from the game's clock, so the step has to be set before it
        // handles the frame.
        mGame->GetClock().mEngineDelta = delta;
        wizard.HandleInput(kMenuFrame, nullptr);
    }

    static const NDeviceTranslationSet& Rows()
    {
        return NDeviceTranslations::GetInstance()->Find(NDeviceTranslations::GetActiveKey());
    }
};

TEST_F(WizardTest, ThePanelFramesTheFooterAsWellAsTheItems)
{
    ControllerWizardMenu wizard;
    ASSERT_EQ(wizard.GetUnderlays().GetCount(), 1u);
    const NMenuUnderlay& panel = *wizard.GetUnderlays()[0];
    // The footer, at (128, 576) and half the font's size, is no item.
    float width = 0.0f;
    float height = 0.0f;
    // The footer is not among the items, so its size has to be measured separately, at the half
    // scale it is drawn with.
    NMenuMgr::GetMenuFont()->MeasureText(wizard.footerText, 0.5f, 0.5f, width, height);
    // An empty footer would satisfy the width check below without showing anything.
    ASSERT_GT(width, 0.0f);
    EXPECT_EQ(panel.mLeft, 128.0f - 80.0f);
    // At least this wide, since an item may reach further right than the footer. The left edge is
    // exact: 128 - 80 = 48.
    EXPECT_GE(panel.mLeft + panel.mWidth, 128.0f + width + 80.0f);
    EXPECT_FLOAT_EQ(panel.mTop + panel.mHeight, 576.0f + height + 64.0f);
    for (const NMenuItem* item : wizard.mItems)
    {
        EXPECT_GE(item->mLeft, panel.mLeft);
        EXPECT_GE(item->mTop, panel.mTop);
    }
}

TEST_F(WizardTest, TheStepsFollowThePlainJoystickColumn)
{
    ControllerWizardMenu wizard;
    // One capture slot for each step, so the two lists share their index.
    ASSERT_EQ(wizard.steps.GetCount(), 24u);
    EXPECT_EQ(wizard.captured.GetCount(), 24u);
    EXPECT_EQ(wizard.steps[0].glyphName, "a");
    EXPECT_FALSE(NControlBinding::Differs(wizard.steps[0].defaultBinding,
                                          NControlBinding::MakeButton(NControlBinding::kJoystickButton, 1)));
    EXPECT_FALSE(NControlBinding::Differs(wizard.steps[4].defaultBinding, NControlBinding::MakeAxis(33, -1.0f)));
    EXPECT_FALSE(NControlBinding::Differs(wizard.steps[16].defaultBinding, NControlBinding::MakeAxis(9, -1.0f)));
    EXPECT_EQ(wizard.steps[12].stepKind, 2);
    EXPECT_EQ(wizard.guideItem->mText, "Press the button");
    // Building the wizard is enough to mark input as being captured; it was never opened through
    // the menu manager.
    EXPECT_TRUE(mGame->IsInputCaptureMenuOpen());

    NArray<ControllerWizardStep> pad;
    // The same steps with the defaults of a pad instead of a plain joystick. The list is built
    // without a wizard object.
    ControllerWizardMenu::BuildSteps(true, pad);
    EXPECT_FALSE(NControlBinding::Differs(pad[10].defaultBinding, NControlBinding::MakeAxis(38, 1.0f)));
    EXPECT_FALSE(NControlBinding::Differs(pad[20].defaultBinding,
                                          NControlBinding::MakeButton(NControlBinding::kControllerButton, 7)));
}

TEST_F(WizardTest, SkippingEveryStepStoresNoRowOnlyTheName)
{
    // A row left from an earlier run, which finishing the wizard must remove even when no step was
    // filled.
    NDeviceTranslations::GetInstance()->FindOrAdd(NDeviceTranslations::GetActiveKey()).mRows.Add(
        NDeviceTranslation{});
    ControllerWizardMenu wizard;
    for (int i = 0; i < 24; ++i)
    {
        // The frame without keys lets go of Backspace, so the next one counts as a new press and
        // skips one step.
        WizardFrame(wizard, kFrame, {});
        WizardFrame(wizard, kFrame, {}, {kKeyBackspace});
    }
    EXPECT_EQ(wizard.stepIndex, 24);
    EXPECT_EQ(wizard.guideItem->mText, "");
    EXPECT_EQ(Rows().mRows.GetCount(), 0u);
    EXPECT_EQ(Rows().mName, "Stick One");
}

TEST_F(WizardTest, TheSameButtonTwiceWithinTheCooldownFillsOneStep)
{
    ControllerWizardMenu wizard;
    // Button 5 is down in the very first frame, as if it had just been used to open the wizard,
    // and must not fill a step.
    WizardFrame(wizard, kFrame, {5});
    EXPECT_EQ(wizard.stepIndex, 0) << "the input that opened the wizard";
    // Lets more than the 0.2 s cooldown pass with the button up, so the next press of 5 is
    // accepted.
    WizardFrame(wizard, 0.25f, {});
    WizardFrame(wizard, kFrame, {5});
    EXPECT_EQ(wizard.stepIndex, 1);
    WizardFrame(wizard, kFrame, {});
    // One short frame after its release, button 5 is still within the cooldown and ignored. Button
    // 6 soon after is accepted, so the wait applies to the same input and does not slow down the
    // others.
    WizardFrame(wizard, kFrame, {5});
    EXPECT_EQ(wizard.stepIndex, 1) << "the same button within 0.2 s";
    WizardFrame(wizard, kFrame, {});
    WizardFrame(wizard, kFrame, {6});
    EXPECT_EQ(wizard.stepIndex, 2) << "another one at once";
    WizardFrame(wizard, 0.25f, {}, {kKeyA});
    EXPECT_EQ(wizard.stepIndex, 2) << "keys never fill a step";

    // The translations are written when the last step is done, so the remaining 22 steps are
    // skipped to get there.
    for (int i = 2; i < 24; ++i)
    {
        WizardFrame(wizard, kFrame, {});
        WizardFrame(wizard, kFrame, {}, {kKeyBackspace});
    }
    // Skipped steps leave no row. The first pairs default button 1 with the pressed button 5, the
    // second holds button 6.
    ASSERT_EQ(Rows().mRows.GetCount(), 2u);
    EXPECT_FALSE(NControlBinding::Differs(Rows().mRows[0].mDefaultInput,
                                          NControlBinding::MakeButton(NControlBinding::kJoystickButton, 1)));
    EXPECT_FALSE(NControlBinding::Differs(Rows().mRows[0].mNewInput,
                                          NControlBinding::MakeButton(NControlBinding::kJoystickButton, 5)));
    EXPECT_FALSE(NControlBinding::Differs(Rows().mRows[1].mNewInput,
                                          NControlBinding::MakeButton(NControlBinding::kJoystickButton, 6)));
}

TEST_F(WizardTest, EscapeLeavesTheTranslationsAsTheyWere)
{
    NDeviceTranslations::GetInstance()->FindOrAdd(NDeviceTranslations::GetActiveKey()).mRows.Add(
        NDeviceTranslation{});
    ControllerWizardMenu wizard;
    WizardFrame(wizard, 0.25f, {});
    // Fills a step first, so there is a captured input that leaving must throw away.
    WizardFrame(wizard, kFrame, {5});
    WizardFrame(wizard, kFrame, {}, {kKeyEscape});
    // After Escape the wizard counts as busy and takes no more input: the Backspace below would
    // otherwise skip a step and bring the index to 2.
    EXPECT_TRUE(wizard.busy);
    WizardFrame(wizard, 0.25f, {}, {kKeyBackspace});
    EXPECT_EQ(wizard.stepIndex, 1);
    // Still the row added at the start. Unlike finishing, leaving neither clears the old rows nor
    // stores the captured button.
    EXPECT_EQ(Rows().mRows.GetCount(), 1u);
}
} // namespace
