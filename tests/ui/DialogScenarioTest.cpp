// A dialog from start to end as the program runs it: an entity defined in
// NDD-XML starts its dialog with "initdialog" from one of its events, keys
// pressed on a stand-in keyboard move through the engine's "Menus" controls,
// the consumer ticks once a frame, the chosen branch's actions change both
// entities, and the dialog ends with its backdrop hidden.

#include "tests/ui/DialogTestSupport.h"

#include "core/NTickMgr.h"
#include "entity/ScriptEvents.h"
#include "input/EngineControls.h"
#include "tests/input/InputTestSupport.h"

namespace
{
constexpr int kKeyReturn = 40; // SDL scancodes
constexpr int kKeyDown = 81;

class DialogScenarioTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        NInputHandler::SetDevices(&mDevices);
        SetControlAppServices(nullptr);
        CreateEngineControls();
        BindEngineDefaults();
        // The program's connection of the control registry.
        FakeDialogServices& services = Dialogs();
        services.controlPressed = [](NHashedString group, NHashedString control) {
            return NControlMgr::GetInstance()->IsPressed(group, control, 0.5f);
        };
        services.bindingText = [](NHashedString group, NHashedString control, bool& markup) {
            return NControlMgr::GetInstance()->GetBindingText(group, control, markup);
        };
        services.drawDialog = [](const NDialogView& view) { sShown.emplace_back(view.text.GetText()); };
        sShown.clear();
    }

    void TearDown() override
    {
        DialogTest::TearDown();
        NInputRecorder::DestroyInstance();
        NControlMgr::DestroyInstance();
        NInputHandler::DestroyInstance();
        NDeviceTranslations::DestroyTable();
        SetControlAppServices(nullptr);
        NInputHandler::SetDevices(nullptr);
    }

    // One frame of 1/60 s with the key held (or none): the device snapshot,
    // the per-frame controls, tick group 1 and the late update (group 4).
    void Frame(int key = -1)
    {
        constexpr float dt = 1.0f / 60.0f;
        std::fill(std::begin(mDevices.mKeys), std::end(mDevices.mKeys), 0);
        if (key >= 0)
            mDevices.mKeys[key] = 1;
        mTime += dt;
        NInputHandler::GetInstance()->Frame(dt);
        NControlMgr::GetInstance()->Update(dt, mTime, kFrameGroup);
        NTickMgr::GetInstance()->Tick(dt, 1);
        NTickMgr::GetInstance()->Tick(dt, 4);
    }

    // A key pressed for one frame, then released for one.
    void Tap(int key)
    {
        Frame(key);
        Frame();
    }

    FakeInputDevices mDevices;
    float mTime = 0.0f;
    static inline std::vector<std::string> sShown;
};
} // namespace

TEST_F(DialogScenarioTest, TheChosenBranchRunsAndTheDialogEndsWithTheEntitiesAsItSays)
{
    NEntity* keeper = SpawnXml("Keeper.ndd", R"(<Keeper>
  <Data><Datum Name="Mood" Type="Int" Value="0"/><Datum Name="Keys" Type="Int" Value="1"/></Data>
  <DialogProvider>
    <Event Name="OnTalk"><Action Text="initdialog Other"/></Event>
    <Tree>
      <Option Text="Keep walking" NoLoc="True"><Action Text="set Self Mood 2"/><Dialog Text="Suit yourself." NoLoc="True"/></Option>
      <Option Text="Take the key" NoLoc="True">
        <Action Text="set Self Mood 1"/><Action Text="sub Self Keys 1"/><Action Text="set Other HasKey 1"/>
        <Dialog Text="Here, [Keys] left." NoLoc="True"/>
      </Option>
      <Dialog Text="A key for you? Press {Menus:Accept}." NoLoc="True"/>
      <Query Text="Mood eq 1"><True><Dialog Text="Mind the door." NoLoc="True"/></True></Query>
    </Tree>
  </DialogProvider>
</Keeper>)");
    NEntity* player = SpawnXml("Player.ndd", R"(<Player>
  <Data><Datum Name="HasKey" Type="Int" Value="0"/></Data><DialogConsumer/>
</Player>)");
    ASSERT_NE(keeper, nullptr);
    ASSERT_NE(player, nullptr);
    auto* provider = GetComponent<NDialogProviderComponent>(keeper);
    auto* consumer = GetComponent<NDialogConsumerComponent>(player);

    provider->FireEvent(NHashedString::FromText("OnTalk"), keeper->GetHandle(), player->GetHandle());
    ASSERT_NE(provider->GetCurrent(), nullptr);
    EXPECT_EQ(provider->GetConsumerHandle(), consumer->GetHandle());
    EXPECT_EQ(consumer->GetText().Find("{"), -1); // the binding token became the key's name
    EXPECT_EQ(OptionTexts(*provider), (std::vector<std::string>{"Keep walking", "Take the key"}));

    Frame();
    Tap(kKeyReturn); // the whole line at once
    EXPECT_TRUE(consumer->IsTextComplete());
    Tap(kKeyDown);
    EXPECT_EQ(consumer->GetSelected(), 1);
    Tap(kKeyReturn);
    EXPECT_EQ(Datum(keeper, "Mood"), 1);
    EXPECT_EQ(Datum(keeper, "Keys"), 0);
    EXPECT_EQ(Datum(player, "HasKey"), 1);
    EXPECT_STREQ(consumer->GetText().GetText(), "Here, 0 left.");

    for (int frame = 0; frame < 60; ++frame)
        Frame();
    EXPECT_EQ(sShown.back(), "Here, 0 left.");
    Tap(kKeyReturn);
    EXPECT_STREQ(consumer->GetText().GetText(), "Mind the door.");
    Tap(kKeyReturn);
    Tap(kKeyReturn);
    EXPECT_EQ(provider->GetCurrent(), nullptr);
    EXPECT_EQ(consumer->GetPresentation().shown, 0);
    EXPECT_EQ(Datum(keeper, "Mood"), 1);
    EXPECT_EQ(Datum(player, "HasKey"), 1);

    // Nothing moves once the dialog is over.
    const size_t drawn = sShown.size();
    Tap(kKeyReturn);
    EXPECT_EQ(sShown.size(), drawn);
}
