// The dialog consumer: the snapshot StartDialog takes, the option window,
// and what its destruction puts back.

#include "tests/ui/DialogTestSupport.h"

#include "entity/NRenderableComponent.h"
#include "ui/NDialogBackdrop.h"

namespace
{
class NDialogConsumerTest : public DialogTest
{
protected:
    // count options "O0", "O1", ... (the one at defaultIndex marked "Default")
    // before a dialog node, and the dialog begun and handed to the consumer.
    NDialogProviderComponent* StartWithOptions(int count, int defaultIndex, const char* extra = "")
    {
        // The options come first and the dialog node last. The extra text goes into option 1
        // alone, so it has no effect with fewer than two options, and a defaultIndex of -1 marks
        // none as default.
        std::string tree;
        for (int i = 0; i < count; ++i)
            tree += "<Option Text=\"O" + std::to_string(i) + "\" NoLoc=\"True\"" +
                    (i == defaultIndex ? " Default=\"True\"" : "") + (i == 1 ? extra : "") + "/>";
        tree += "<Dialog Text=\"Pick\" NoLoc=\"True\"><OptDesc NoLoc=\"1\" Text=\"why\" Icon=\"hand\"/></Dialog>";
        NDialogProviderComponent* provider = SpawnSpeaker("<Tree>" + tree + "</Tree>");
        // A helper that returns a value cannot use ASSERT_NE, so it passes the null on and the
        // caller asserts.
        if (provider == nullptr)
            return nullptr;
        // Begin must come first: StartDialog copies the state the provider has at that moment,
        // which has to be the dialog node already.
        provider->Begin();
        Consumer()->StartDialog(provider);
        return provider;
    }

    // A dialog backdrop filed under "Dialog Backdrop", hidden.
    NRenderableComponent* FileBackdrop()
    {
        NEntity* backdrop = SpawnXml("Backdrop.ndd", R"(<Backdrop><Class Name="NDialogBackdrop"/><Renderable/></Backdrop>)");
        if (backdrop == nullptr)
            return nullptr;
        sWorld.named[NHashedString::FromText("Dialog Backdrop").GetId()] = backdrop;
        NRenderableComponent* renderables = GetComponent<NRenderableComponent>(backdrop);
        renderables->SetVisible(false);
        return renderables;
    }
};
} // namespace

TEST_F(NDialogConsumerTest, StartDialogCopiesTheProvidersState)
{
    // The default is option 1 and not 0, so the selection expected below cannot be mistaken for a
    // plain start at the first option.
    NDialogProviderComponent* provider = StartWithOptions(2, 1);
    ASSERT_NE(provider, nullptr);
    const NDialogConsumerComponent& consumer = *Consumer();
    // The link runs both ways: the consumer holds the provider's handle and the provider holds the
    // consumer's.
    EXPECT_EQ(consumer.GetProviderHandle(), provider->GetHandle());
    EXPECT_EQ(provider->GetConsumerHandle(), consumer.GetHandle());
    EXPECT_STREQ(consumer.GetText().GetText(), "Pick");
    EXPECT_STREQ(consumer.GetDescription().GetText(), "why");
    EXPECT_STREQ(consumer.GetIcon().GetText(), "hand");
    EXPECT_EQ(consumer.GetTextProgress(), 0.0f);
    EXPECT_FALSE(consumer.IsTextComplete());
    // The node sets no position or speed, so these are the values a dialog gets without them;
    // before a dialog starts, charsPerSecond is -1 instead of 60.
    EXPECT_EQ(consumer.GetPresentation().x, -1.0f);
    EXPECT_EQ(consumer.GetPresentation().charsPerSecond, 60.0f);
    EXPECT_EQ(consumer.GetPresentation().y, -1.0f);
    EXPECT_EQ(consumer.GetPresentation().shown, 1);
    EXPECT_EQ(consumer.GetSelected(), 1);
    EXPECT_EQ(consumer.GetFirstVisible(), 0);

    // The copy stays as it was while the provider walks on.
    provider->Advance(false, false);
    EXPECT_STREQ(consumer.GetText().GetText(), "Pick");
}

TEST_F(NDialogConsumerTest, AFreshConsumerAndOneWithoutAProvider)
{
    // The empty tree still brings both components to life, but nothing is begun, so the consumer
    // shows its initial state.
    ASSERT_NE(SpawnSpeaker("<Tree/>"), nullptr);
    NDialogConsumerComponent& consumer = *Consumer();
    EXPECT_EQ(consumer.GetSelected(), -1);
    EXPECT_EQ(consumer.GetFirstVisible(), 0);
    EXPECT_EQ(consumer.GetPresentation().charsPerSecond, -1.0f);
    EXPECT_EQ(consumer.GetPresentation().shown, 0);
    // A null provider is accepted and leaves the consumer as it was: no handle, nothing shown, no
    // options to count.
    consumer.StartDialog(nullptr);
    EXPECT_TRUE(consumer.GetProviderHandle().IsNull());
    EXPECT_EQ(consumer.GetPresentation().shown, 0);
    EXPECT_EQ(consumer.CountVisibleOptions(), 0);
}

TEST_F(NDialogConsumerTest, TheOptionWindowKeepsTheSelectionThirdWhenItCan)
{
    struct Case
    {
        int options;
        int selected;
        int firstVisible;
    };
    // The expected values fit a window of five rows that starts at the selection minus 2, held
    // between 0 and the option count minus 5. With 8 options, selection 4 gives 2, while 6 would
    // give 4 but is held at 3. With 5 options or fewer the window stays at 0.
    for (const Case& c : {Case{8, 6, 3}, Case{4, 3, 0}, Case{8, 1, 0}, Case{8, 4, 2}, Case{8, 7, 3}, Case{5, 4, 0}})
    {
        ASSERT_NE(StartWithOptions(c.options, c.selected), nullptr);
        EXPECT_EQ(Consumer()->GetSelected(), c.selected) << c.options << " " << c.selected;
        EXPECT_EQ(Consumer()->GetFirstVisible(), c.firstVisible) << c.options << " " << c.selected;
        // Speaker and listener both go, so the next case starts with a fresh provider and a fresh
        // consumer.
        Delete(mSpeaker);
        Delete(mListener);
    }
}

TEST_F(NDialogConsumerTest, HiddenOptionsCountAsOptionsButAreNotVisible)
{
    // The extra attribute hides option 1 of the three, and no option is marked as default.
    NDialogProviderComponent* provider = StartWithOptions(3, -1, " Hidden=\"True\"");
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(provider->GetOptions().GetCount(), 3u);
    EXPECT_EQ(Consumer()->CountVisibleOptions(), 2);
}

TEST_F(NDialogConsumerTest, ABlankTextIsCompleteAtOnce)
{
    // Without a Text attribute the consumer gets a single space. There is nothing to reveal, so
    // progress is 1 straight away, where "Pick" begins at 0.
    NDialogProviderComponent* provider = SpawnSpeaker("<Tree><Dialog/></Tree>");
    ASSERT_NE(provider, nullptr);
    provider->Begin();
    Consumer()->StartDialog(provider);
    EXPECT_STREQ(Consumer()->GetText().GetText(), " ");
    EXPECT_TRUE(Consumer()->IsTextComplete());
    EXPECT_EQ(Consumer()->GetTextProgress(), 1.0f);
}

TEST_F(NDialogConsumerTest, DestroyingTheConsumerHidesTheBackdropAndResetsTheDilation)
{
    NRenderableComponent* backdrop = FileBackdrop();
    ASSERT_NE(backdrop, nullptr);
    ASSERT_NE(SpawnSpeaker("<Tree/>"), nullptr);
    // FileBackdrop leaves it hidden, so it has to be shown first; otherwise the check below would
    // pass even if the consumer did nothing.
    backdrop->SetVisible(true);
    // No dialog was ever started, so the clean-up does not depend on one having run.
    Delete(mListener);
    EXPECT_FALSE(backdrop->IsVisible());
    ASSERT_EQ(sWorld.timeScales.size(), 1u);
    EXPECT_EQ(sWorld.timeScales[0], (std::pair<std::string, float>{"DialogTimeDilation", 1.0f}));
}
