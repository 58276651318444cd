// The dialog walk over running copies of small trees: what each node kind
// does when reached, options and chained texts, templates and the
// return stack, nested trees, callbacks, and data that would make the walk
// lose its tree or run forever.

#include "tests/ui/DialogTestSupport.h"

#include "core/TextFormat.h"

namespace
{
// Spawns a speaker with a small tree and runs its dialog. Begin copies the parsed tree and walks
// to the first dialog node that stops; each Advance walks on from there and returns false once no
// further node is found. Commands in the actions change data on the speaker as "Self" and the
// listener as "Other", so the tests count what ran by reading that data back.
class DialogWalkTest : public DialogTest
{
protected:
    // Spawns the speaker with the tree and begins its dialog.
    NDialogProviderComponent* Begin(const std::string& treeXml)
    {
        NDialogProviderComponent* provider = SpawnSpeaker("<Tree>" + treeXml + "</Tree>");
        // On a failed spawn the null is handed back unchanged, and the calling test asserts on it
        // before using the provider.
        if (provider != nullptr)
            provider->Begin();
        return provider;
    }
};

// Builds a dialog from the block's "Say" key and uses mSection to report its arguments. The first
// digit is 1 when a consumer was given, the second when a parent was given and the flag was false,
// so "1 1" is the expected call from a walk.
NDialogNode* MakeDialog(NDialogProviderComponent*, NHandle consumer, const NDefNode& block, NDialogNode* parent,
                        bool flag)
{
    auto* dialog = new NDialogEntryNode();
    dialog->mNoLoc = true;
    dialog->mText = block.GetAttribute(NHashedString::FromText("Say"));
    // What the function was given, for the test to read.
    dialog->mSection = FormatTempString("%d %d", consumer.IsNull() ? 0 : 1, parent != nullptr && !flag ? 1 : 0);
    return dialog;
}

NDialogNode* MakeNothing(NDialogProviderComponent*, NHandle, const NDefNode&, NDialogNode*, bool)
{
    return nullptr;
}
} // namespace

// Options are not stops. The walk collects them on its way and shows them with the next dialog
// node it reaches.
TEST_F(DialogWalkTest, OptionsBeforeADialogNodeComeWithItAndTheDefaultIsSelected)
{
    const char* options[] = {R"(<Option Text="Left" NoLoc="True"/><Option Text="Right" NoLoc="True" Default="True"/>)",
                             R"(<Option Text="Left" NoLoc="True"/><Option Text="Right" NoLoc="True"/>)"};
    for (int withDefault = 0; withDefault < 2; ++withDefault)
    {
        NDialogProviderComponent* provider =
            Begin(std::string(options[withDefault]) + R"(<Dialog Text="Which way?" NoLoc="True"/>)");
        ASSERT_NE(provider, nullptr);
        ASSERT_NE(provider->GetCurrent(), nullptr);
        EXPECT_EQ(CurrentText(*provider), "Which way?");
        EXPECT_STREQ(provider->GetText().GetText(), "Which way?");
        EXPECT_EQ(OptionTexts(*provider), (std::vector<std::string>{"Left", "Right"}));
        // The first markup has the default, so pass 0 expects index 1, "Right". Pass 1 has none
        // and falls back to index 0.
        EXPECT_EQ(provider->GetSelectedOption(), withDefault == 0 ? 1 : 0);
        // The listed options point at nodes of the running copy and not at the parsed tree, so
        // they are valid only as long as that copy is.
        EXPECT_EQ(provider->GetOptions()[0].option->mParent, provider->GetRunning());
        Delete(mSpeaker);
        Delete(mListener);
    }
}

// A "NoStop" dialog adds its text and lets the walk go on. Options collected up to then are
// discarded, so "Gone" is lost and "Kept" is shown with the dialog that finally stops.
TEST_F(DialogWalkTest, NoStopChainsTheTextsAndDropsTheOptionsOnTheWay)
{
    for (const bool noBreak : {false, true})
    {
        NDialogProviderComponent* provider = Begin(std::string(R"(<Option Text="Gone" NoLoc="True"/>)") +
                                                   R"(<Dialog Text="first" NoLoc="True" NoStop="True" NoBreak=")" +
                                                   (noBreak ? "True" : "False") + R"("/>)" +
                                                   R"(<Option Text="Kept" NoLoc="True"/><Dialog Text="second" NoLoc="True"/>)");
        ASSERT_NE(provider, nullptr);
        // GetText holds the joined texts, with a line break between them unless "NoBreak" is set,
        // whereas the current node still has only its own text.
        EXPECT_STREQ(provider->GetText().GetText(), noBreak ? "firstsecond" : "first\nsecond");
        EXPECT_EQ(CurrentText(*provider), "second");
        EXPECT_EQ(OptionTexts(*provider), (std::vector<std::string>{"Kept"}));
        Delete(mSpeaker);
        Delete(mListener);
    }
}

TEST_F(DialogWalkTest, ATreeOfActionsRunsEachOnceInOrderAndLeavesNothing)
{
    NDialogProviderComponent* provider =
        Begin(R"(<Action Text="set Self Mood 1"/><Action Text="mul Self Mood 10"/><Action Text="add Other Seen 1"/>)"
              R"(<Action Text="add Self Mood 2"/>)");
    ASSERT_NE(provider, nullptr);
    // The order matters for the value: set to 1, times 10 is 10, plus 2 is 12.
    EXPECT_EQ(Datum(mSpeaker, "Mood"), 12);
    EXPECT_EQ(Datum(mListener, "Seen"), 1); // "Other" is the consumer's entity
    EXPECT_EQ(provider->GetCurrent(), nullptr);
    ASSERT_NE(provider->GetRunning(), nullptr);
    // An action is taken out of the running copy once it has run, so a tree made only of actions
    // ends up empty. The running tree itself remains, still tied to its provider.
    EXPECT_EQ(provider->GetRunning()->mChildren.GetCount(), 0u);
    EXPECT_EQ(provider->GetRunning()->mProvider, provider);
    EXPECT_FALSE(provider->Advance(false, false));
    // The parsed tree is untouched: the next dialog runs them again.
    provider->Begin();
    // Mood is 12 again because the first action sets it outright, while Seen is only ever added to
    // and so shows that a second run took place.
    EXPECT_EQ(Datum(mSpeaker, "Mood"), 12);
    EXPECT_EQ(Datum(mListener, "Seen"), 2);
}

// The condition is judged when the walk reaches the query, and only the nodes of the chosen
// outcome enter the running tree. Those of the other outcome are neither run nor shown.
TEST_F(DialogWalkTest, AQueryPutsTheNodesOfItsOutcomeInItsPlace)
{
    const std::string tree = R"(<Query Text="Mood eq 0">
  <True><Dialog Text="calm" NoLoc="True"/></True>
  <False><Action Text="set Self Mood 9"/><Dialog Text="upset" NoLoc="True"/></False>
</Query><Dialog Text="after" NoLoc="True"/>)";
    NDialogProviderComponent* provider = Begin(tree);
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(CurrentText(*provider), "calm");
    // Still 0, which shows that the action in the "False" list did not run.
    EXPECT_EQ(Datum(mSpeaker, "Mood"), 0);
    ASSERT_TRUE(provider->Advance(false, false));
    EXPECT_EQ(CurrentText(*provider), "after");

    ExecuteCommandText("set Self Mood 3", mSpeaker->GetHandle(), NHandle());
    // Starting again makes a new copy with the query back in place, so it is judged afresh with
    // Mood at 3. The "False" action then runs, sets 9 and disappears.
    provider->Begin();
    EXPECT_EQ(CurrentText(*provider), "upset");
    EXPECT_EQ(Datum(mSpeaker, "Mood"), 9);
    EXPECT_EQ(provider->GetRunning()->mChildren.GetCount(), 2u); // "upset" and "after"
}

// Each destination is replaced by its own clones of the source's children. The action taken out
// after the first use belonged to a clone, so the second use still has one to run: Mood goes 1, 2
// and the shown text follows.
TEST_F(DialogWalkTest, TemplatesGiveEachUseFreshClonesAndStackReturnRecords)
{
    NDialogProviderComponent* provider = Begin(R"(
<TempSrc Name="Greet" Stack="yes"><Action Text="add Self Mood 1"/><Dialog Text="Hi [Mood]" NoLoc="True"/></TempSrc>
<TempDest Name="Greet"/><TempDest Name="Greet"/><TempDest Name="Nobody"/>
<Dialog Text="done" NoLoc="True" Unstack="True"/>)");
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(CurrentText(*provider), "Hi 1");
    // With "Stack" set, each use of the template leaves one record on the return stack, so it
    // grows to 1 and then 2.
    EXPECT_EQ(provider->GetReturnStack().GetCount(), 1u);
    ASSERT_TRUE(provider->Advance(false, false));
    EXPECT_EQ(CurrentText(*provider), "Hi 2");
    EXPECT_EQ(provider->GetReturnStack().GetCount(), 2u);
    // The unknown template vanishes; "done" drops one record when reached.
    ASSERT_TRUE(provider->Advance(false, false));
    EXPECT_EQ(CurrentText(*provider), "done");
    ASSERT_EQ(provider->GetReturnStack().GetCount(), 1u);
    EXPECT_EQ(provider->GetReturnStack()[0].node->GetKind(), NDialogNode::kTempDest);
    EXPECT_FALSE(provider->GetReturnStack()[0].flag);
    EXPECT_EQ(provider->GetReturnStack()[0].first, -1);
    // The template source itself is never run or shown.
    EXPECT_EQ(provider->GetRunning()->mChildren[0]->GetKind(), NDialogNode::kTempSrc);
    EXPECT_FALSE(provider->Advance(false, false));
    // The last record is removed as the dialog ends, without any node asking for it.
    EXPECT_EQ(provider->GetReturnStack().GetCount(), 0u);
}

// The nested tree holds no templates, so the lookup for "Line" has to reach the top tree to find
// the source.
TEST_F(DialogWalkTest, ANestedTreeIsWalkedInPlaceAndUsesTheTopsTemplates)
{
    NDialogProviderComponent* provider = Begin(R"(
<TempSrc Name="Line"><Dialog Text="from the top" NoLoc="True"/></TempSrc>
<Tree><Dialog Text="inner" NoLoc="True"/><TempDest Name="Line"/></Tree>
<Collection><Action Text="set Self Mood 4"/><Dialog Text="outer" NoLoc="True"/></Collection>)");
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(CurrentText(*provider), "inner");
    // A nested tree has no provider of its own, so the node gets its answer by way of the top
    // tree.
    EXPECT_EQ(provider->GetCurrent()->GetProvider(), provider);
    ASSERT_TRUE(provider->Advance(false, false));
    EXPECT_EQ(CurrentText(*provider), "from the top");
    ASSERT_TRUE(provider->Advance(false, false));
    EXPECT_EQ(CurrentText(*provider), "outer");
    EXPECT_EQ(Datum(mSpeaker, "Mood"), 4);
    EXPECT_EQ(provider->GetCurrent()->mParent, provider->GetRunning()); // the collection handed it up
}

// The functions are added after the markup was loaded and still take effect, because a dynamic
// callback looks up its function when the walk reaches it. "Empty" has none and "Null" answers
// null; the walk passes over both and stops at "next".
TEST_F(DialogWalkTest, DynamicCallbacksMakeTheirNodeOrVanish)
{
    NDialogProviderComponent* provider = SpawnSpeaker(R"(<Tree>
<Callback Name="Empty" Dynamic="True"/><Callback Name="Null" Dynamic="True"/><Dialog Text="next" NoLoc="True"/>
<Callback Name="Say" Dynamic="True" Say="made"/><Callback Name="Say" Dynamic="True"/>
</Tree>)");
    ASSERT_NE(provider, nullptr);
    provider->AddCallback(NHashedString::FromText("Null"), &MakeNothing);
    provider->AddCallback(NHashedString::FromText("Say"), &MakeDialog);
    provider->Begin();
    EXPECT_EQ(CurrentText(*provider), "next");
    ASSERT_TRUE(provider->Advance(false, false));
    EXPECT_EQ(CurrentText(*provider), "made");
    EXPECT_STREQ(provider->GetCurrent()->mSection.GetText(), "1 1"); // a live consumer, a parent, flag false
    // MakeDialog does not set a parent, so the walk has to link the new node into the running
    // tree; otherwise it could not continue from it.
    EXPECT_EQ(provider->GetCurrent()->mParent, provider->GetRunning());
    ASSERT_TRUE(provider->Advance(false, false)); // no "Say" key: an empty text
    EXPECT_STREQ(provider->GetText().GetText(), "");
    EXPECT_FALSE(provider->Advance(false, false));
}

// Step and StepToNext move the node pointer they are given. On success it is the dialog node
// reached, and on failure it becomes null.
TEST_F(DialogWalkTest, StepStopsOnDialogNodesAndStepToNextGoesOnAfterANode)
{
    NDialogProviderComponent* provider = SpawnSpeaker(R"(<Tree>
<Dialog Text="a" NoLoc="True"><Option Text="o" NoLoc="True"/></Dialog><Dialog Text="b" NoLoc="True"/>
</Tree>)");
    ASSERT_NE(provider, nullptr);
    provider->Begin();
    NDialogNode* a = provider->GetCurrent();
    ASSERT_NE(a, nullptr);
    // From the node shown, the walk goes through its children to the next one.
    NDialogNode* node = a;
    ASSERT_TRUE(provider->Step(node));
    EXPECT_EQ(static_cast<NDialogEntryNode*>(node)->mText, "b");
    EXPECT_EQ(OptionTexts(*provider), (std::vector<std::string>{"o"}));
    node = a->mChildren[0];
    // Starting after the last child of "a", the walk runs out of siblings, climbs to the tree and
    // goes on behind "a", which again leads to "b".
    ASSERT_TRUE(provider->StepToNext(node, a));
    EXPECT_EQ(static_cast<NDialogEntryNode*>(node)->mText, "b");
    NDialogNode* last = node;
    // Nothing follows "b" in the tree, so the climb ends at the top.
    EXPECT_FALSE(provider->StepToNext(last, last->mParent));
    EXPECT_EQ(last, nullptr);
    NDialogNode* none = nullptr;
    // A null start is accepted and simply finds nothing.
    EXPECT_FALSE(provider->Step(none));
}

TEST_F(DialogWalkTest, BeginStartsFromTheTopAndEmptiesThePlayersPopups)
{
    NDialogProviderComponent* provider =
        SpawnSpeaker(R"(<Tree><Action Text="add Self Mood 1"/><Dialog Text="one" NoLoc="True"/></Tree>)");
    ASSERT_NE(provider, nullptr);
    sWorld.player = mListener->GetHandle();
    provider->Begin();
    // The listener was made the player above, and its popups are cleared once as the dialog
    // begins.
    EXPECT_EQ(sWorld.popupsCleared, (std::vector<NEntity*>{mListener}));
    EXPECT_FALSE(provider->Advance(false, false));
    provider->Begin();
    EXPECT_EQ(CurrentText(*provider), "one");
    // The action ran once for each Begin. The parsed tree still has both of its nodes, since only
    // the running copies lose theirs.
    EXPECT_EQ(Datum(mSpeaker, "Mood"), 2);
    EXPECT_EQ(provider->GetTree()->mChildren.GetCount(), 2u);
}

TEST_F(DialogWalkTest, WithoutATreeBeginStartsNothing)
{
    NDialogProviderComponent* provider = SpawnSpeaker("<Format/>");
    ASSERT_NE(provider, nullptr);
    // A player is set so that the empty popup list further down means something: a Begin without a
    // tree returns before touching the player's popups.
    sWorld.player = mListener->GetHandle();
    provider->Begin();
    EXPECT_EQ(provider->GetRunning(), nullptr);
    EXPECT_EQ(provider->GetCurrent(), nullptr);
    EXPECT_TRUE(sWorld.popupsCleared.empty());
    EXPECT_FALSE(provider->Advance(false, false));
    EXPECT_FALSE(provider->Advance(true, true));
}

TEST_F(DialogWalkTest, TheLastActionOfATreeEndsTheDialogInsteadOfReplayingIt)
{
    NDialogProviderComponent* provider = Begin(
        R"(<Dialog Text="one" NoLoc="True"/><Dialog Text="two" NoLoc="True"><Action Text="add Self Mood 1"/></Dialog>)"
        R"(<Action Text="add Self Mood 10"/>)");
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(CurrentText(*provider), "one");
    ASSERT_TRUE(provider->Advance(false, false));
    EXPECT_EQ(CurrentText(*provider), "two");
    EXPECT_FALSE(provider->Advance(false, false));
    // The action inside "two" adds 1 and the one after it adds 10. Any action run a second time
    // would push the total above 11.
    EXPECT_EQ(Datum(mSpeaker, "Mood"), 11);
}

// A deferred action is queued on the consumer as text and not executed on the spot.
TEST_F(DialogWalkTest, DeferredActionsGoToTheConsumerAndAreDroppedWithoutOne)
{
    NDialogProviderComponent* provider =
        Begin(R"(<Action Text="set Self Mood [Mood]5" Defer="True"/><Dialog Text="d" NoLoc="True"/>)");
    ASSERT_NE(provider, nullptr);
    ASSERT_EQ(Consumer()->GetDeferredActions().GetCount(), 1u);
    // The data reference is filled in when the action is queued: Mood is 0 at that point, so
    // "[Mood]5" becomes "05". Later changes to Mood no longer affect the queued text.
    EXPECT_STREQ(Consumer()->GetDeferredActions()[0].GetText(), "set Self Mood 05");
    EXPECT_EQ(Datum(mSpeaker, "Mood"), 0);
    provider->SetConsumerHandle(NHandle());
    provider->Begin();
    // With no consumer the second dialog has nowhere to queue its action, so the count stays at
    // the 1 left by the first.
    EXPECT_EQ(Consumer()->GetDeferredActions().GetCount(), 1u);
}

TEST_F(DialogWalkTest, AnActionStartingTheDialogAgainDoesNotPullTheTreeAway)
{
    NDialogProviderComponent* provider = Begin(
        R"(<Dialog Text="start" NoLoc="True"/><Action Text="initdialog Other"/><Dialog Text="still here" NoLoc="True"/>)");
    ASSERT_NE(provider, nullptr);
    // The action asks for a new dialog while the walk is still inside the running tree. Replacing
    // that tree now would leave the walk holding deleted nodes, and had the dialog started over,
    // "start" would be shown instead.
    ASSERT_TRUE(provider->Advance(false, false));
    EXPECT_EQ(CurrentText(*provider), "still here");
}

// Every expansion of "Loop" brings in another destination for "Loop", so the tree never runs out
// by itself and only the cap on runs ends the walk.
TEST_F(DialogWalkTest, ATemplateUsingItselfStopsAtTheWalksLimit)
{
    NDialogProviderComponent* provider = Begin(R"(
<TempSrc Name="Loop"><Action Text="add Self Mood 1"/><TempDest Name="Loop"/></TempSrc><TempDest Name="Loop"/>)");
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(provider->GetCurrent(), nullptr);
    // Mood counts the actions that ran. The lower bound makes sure long but legitimate chains are
    // not cut off early, and the upper bound ties the count to the provider's own limit.
    EXPECT_GT(Datum(mSpeaker, "Mood"), 1000);
    EXPECT_LE(Datum(mSpeaker, "Mood"), static_cast<int32_t>(NDialogProviderComponent::kMaxRunsPerWalk));

    // Shown nodes chained by "NoStop" that keep coming back end as well.
    NDialogProviderComponent* chained = SpawnSpeaker(R"(<Tree>
<TempSrc Name="Echo"><Dialog Text="x" NoLoc="True" NoStop="True" NoBreak="True"/><TempDest Name="Echo"/></TempSrc>
<TempDest Name="Echo"/></Tree>)");
    ASSERT_NE(chained, nullptr);
    chained->Begin();
    // "NoBreak" keeps line breaks out, so each joined text adds exactly one byte and the length
    // gives the number of texts in the result.
    EXPECT_EQ(chained->GetText().GetByteLength(), 256);
}

TEST_F(DialogWalkTest, DescriptionsAndIconsComeFromTheLastOptDescBlocks)
{
    NDialogProviderComponent* provider = Begin(R"(<Dialog Text="Line\nbreak" NoLoc="True">
  <OptDesc NoLoc="yes" Text="Mood is [Mood]" Icon="face"/><OptDesc Section="Hints" Text="Tip"/>
</Dialog><Dialog/>)");
    ASSERT_NE(provider, nullptr);
    // The markup is a raw string, so the author wrote a backslash and an "n"; the shown text has a
    // real line break in their place.
    EXPECT_STREQ(provider->GetText().GetText(), "Line\nbreak");
    // The second block wins the description. It has no "NoLoc", so the section and text become a
    // string key, where the first block's text would have been used literally.
    EXPECT_STREQ(provider->GetDescription().GetText(), "app:Strings:Hints.Tip");
    // The second block has no icon, and the one from the first is kept: text and icon are each
    // taken from the last block that supplies them.
    EXPECT_STREQ(provider->GetIcon().GetText(), "face");
    ASSERT_TRUE(provider->Advance(false, false));
    // A dialog authored without text and without "NoLoc" shows a single space, unlike the empty
    // text of the node that MakeDialog builds with mNoLoc set. Description and icon start empty
    // again for each dialog shown.
    EXPECT_STREQ(provider->GetText().GetText(), " ");
    EXPECT_STREQ(provider->GetDescription().GetText(), "");
    EXPECT_STREQ(provider->GetIcon().GetText(), "");
}
