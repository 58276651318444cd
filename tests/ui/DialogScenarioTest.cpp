// A dialog as the program runs it: an entity defined in NDD-XML starts its
// dialog with "initdialog" from one of its events, the walk runs the actions
// before the first dialog node and shows that node with a binding token of
// the engine's "Menus" controls, and the listener's consumer takes its copy.
// That is all: frames with keys pressed on a stand-in keyboard neither reveal
// the text nor move the selection, choose an option or walk on.

#include "tests/ui/DialogTestSupport.h"

#include "core/NTickMgr.h"
#include "entity/NRenderableComponent.h"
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
        services.bindingText = [](NHashedString group, NHashedString control, bool& markup) {
            return NControlMgr::GetInstance()->GetBindingText(group, control, markup);
        };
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
};
} // namespace

TEST_F(DialogScenarioTest, TheDialogRunsToItsFirstNodeAndStaysThereWhateverIsPressed)
{
    NEntity* keeper = SpawnXml("Keeper.ndd", R"(<Keeper>
  <Data><Datum Name="Mood" Type="Int" Value="0"/><Datum Name="Keys" Type="Int" Value="1"/></Data>
  <DialogProvider>
    <Event Name="OnTalk"><Action Text="initdialog Other"/></Event>
    <Tree>
      <Action Text="set Self Mood 3"/>
      <Option Text="Keep walking" NoLoc="True"><Action Text="set Self Mood 2"/><Dialog Text="Suit yourself." NoLoc="True"/></Option>
      <Option Text="Take the key" NoLoc="True" Default="True">
        <Action Text="sub Self Keys 1"/><Action Text="set Other HasKey 1"/><Dialog Text="Here." NoLoc="True"/>
      </Option>
      <Dialog Text="A key for you? Press {Menus:Accept}." NoLoc="True"/>
      <Dialog Text="Mind the door." NoLoc="True"/>
    </Tree>
  </DialogProvider>
</Keeper>)");
    NEntity* player = SpawnXml("Player.ndd", R"(<Player>
  <Data><Datum Name="HasKey" Type="Int" Value="0"/></Data><DialogConsumer/>
</Player>)");
    NEntity* backdrop = SpawnXml("Backdrop.ndd", R"(<Backdrop><Class Name="NDialogBackdrop"/><Renderable/></Backdrop>)");
    ASSERT_NE(keeper, nullptr);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(backdrop, nullptr);
    sWorld.named[NHashedString::FromText("Dialog Backdrop").GetId()] = backdrop;
    NRenderableComponent* backdropRenderables = GetComponent<NRenderableComponent>(backdrop);
    backdropRenderables->SetVisible(false);
    auto* provider = GetComponent<NDialogProviderComponent>(keeper);
    auto* consumer = GetComponent<NDialogConsumerComponent>(player);

    provider->FireEvent(NHashedString::FromText("OnTalk"), keeper->GetHandle(), player->GetHandle());
    ASSERT_NE(provider->GetCurrent(), nullptr);
    EXPECT_EQ(provider->GetConsumerHandle(), consumer->GetHandle());
    EXPECT_EQ(consumer->GetProviderHandle(), provider->GetHandle());
    EXPECT_EQ(Datum(keeper, "Mood"), 3);
    EXPECT_EQ(OptionTexts(*provider), (std::vector<std::string>{"Keep walking", "Take the key"}));
    const std::string text = consumer->GetText().GetText();
    EXPECT_EQ(text.rfind("A key for you? Press ", 0), 0u) << text;
    EXPECT_EQ(text.find("{"), std::string::npos) << "the binding token became the key's name: " << text;
    EXPECT_EQ(consumer->GetSelected(), 1);

    Frame();
    for (int round = 0; round < 3; ++round)
    {
        Tap(kKeyReturn);
        Tap(kKeyDown);
    }
    for (int frame = 0; frame < 60; ++frame)
        Frame();

    EXPECT_EQ(consumer->GetText().GetText(), text);
    EXPECT_EQ(consumer->GetTextProgress(), 0.0f);
    EXPECT_FALSE(consumer->IsTextComplete());
    EXPECT_EQ(consumer->GetSelected(), 1);
    EXPECT_STREQ(provider->GetText().GetText(), text.c_str());
    EXPECT_EQ(provider->GetOptions().GetCount(), 2u);
    EXPECT_EQ(Datum(keeper, "Mood"), 3);
    EXPECT_EQ(Datum(keeper, "Keys"), 1);
    EXPECT_EQ(Datum(player, "HasKey"), 0);
    EXPECT_FALSE(backdropRenderables->IsVisible());
}
