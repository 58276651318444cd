// Dialog trees from "DialogProvider" blocks authored in NDD-XML: every node
// kind with its keys, the flag and truth readings, joined trees, panels and
// callbacks, and clones.

#include "tests/ui/DialogTestSupport.h"

#include <memory>

namespace
{
// Compiles a block of markup and loads it into a bare provider, so the tests can inspect parsed
// nodes with no entity and no walk. A test that needs callbacks fills mCallbacks first and then
// calls Load. The provider owns the tree the test reads, so it has to stay in scope while any node
// from it is used.
class DialogTreeTest : public DialogTest
{
protected:
    // A provider loaded from the block, outside any entity.
    std::unique_ptr<NDialogProviderComponent> Load(std::string_view providerXml)
    {
        auto provider = std::make_unique<NDialogProviderComponent>();
        // The functions go in before the block is loaded because a callback that is not dynamic is
        // resolved during parsing. Added afterwards, "Made" would find no function and leave no
        // node in the tree.
        for (auto [name, function] : mCallbacks)
            provider->AddCallback(NHashedString::FromText(name), function);
        NArray<NString> strings;
        provider->Load(Compile(providerXml), strings, false);
        return provider;
    }

    // A list of pairs rather than a map: the same name may appear twice, and the order of the
    // entries is the order of registration. The callback list test depends on both.
    std::vector<std::pair<const char*, NDialogCallbackList::Function>> mCallbacks;
};

// Reduces a child list to its kind numbers, so one comparison checks the count, the order and the
// kinds together. In the expectations here 1 is an action, 2 an option, 3 a query, 4 a dialog, 5 a
// tree, 6 a template source, 7 a template destination, 9 a callback and 10 a collection.
std::vector<int32_t> Kinds(const NArray<NDialogNode*>& nodes)
{
    std::vector<int32_t> kinds;
    for (const NDialogNode* node : nodes)
        kinds.push_back(node->GetKind());
    return kinds;
}

// The cast is unchecked, so the node's kind has to be known first, usually from a Kinds
// comparison; a wrong T is undefined behaviour. The reference points at the node inside its tree
// and ends with that tree.
template <class T>
const T& As(const NDialogNode* node)
{
    return *static_cast<const T*>(node);
}

// Returns a plain action node, whatever the name suggests, so its result counts as kind 1 in a
// child list. It leaves mParent alone; setting that is up to the code that calls the function.
NDialogNode* MakeCollection(NDialogProviderComponent*, NHandle, const NDefNode& block, NDialogNode*, bool)
{
    // Marks the node with the block's "Tag" so the test can tell it was made here.
    auto* node = new NDialogActionNode();
    node->mText = block.GetAttribute(NHashedString::FromText("Tag"));
    return node;
}

// Stands for a function that is registered but answers with no node, which is a different case
// from a name with no function at all.
NDialogNode* MakeNothing(NDialogProviderComponent*, NHandle, const NDefNode&, NDialogNode*, bool)
{
    return nullptr;
}
} // namespace

// One block holds every keyword along with elements that must leave no trace. The checks first fix
// the list of kinds and then cast each child by its index, so adding or moving an element in the
// markup shifts the indices of all the checks after it.
TEST_F(DialogTreeTest, EveryKeywordMakesItsNodeWithItsKeys)
{
    mCallbacks = {{"Made", &MakeCollection}};
    const auto provider = Load(R"(<DialogProvider>
  <Event Name="OnTalk"><Action Text="set Self Mood 1"/></Event>
  <Tree>
    <Event Name="Ignored"/>
    <Panel Name="Ignored"/>
    <Whatever Text="x"/>
    <Dialog Text="Hello" Section="S" File="F" NoClose="True" NoStop="TRUE" NoBreak="true" NoLoc="True" Unstack="true">
      <OptDesc Text="first"/><OptDesc Text="second" Icon="star"/>
      <Action Text="set Self Mood 2"/>
    </Dialog>
    <Option Text="Yes" Section="O" File="G" Default="True" NoLoc="true" Hidden="TRUE" NoSelect="True" HasDesc="True">
      <OptDesc Text="why"/><Dialog Text="Then yes"/>
    </Option>
    <Action Text="set Self Mood 3" Defer="True"/>
    <Query Text="Mood eq 0"><True><Dialog Text="zero"/></True><False/></Query>
    <TempSrc Name="Greeting" Stack="yes"><OptDesc Text="a"/><OptDesc Text="b"/><Dialog Text="Hi"/></TempSrc>
    <TempDest Name="Greeting"/>
    <Callback Name="Later" Dynamic="1" Tag="d"/>
    <Callback Dynamic="1"/>
    <Callback Name="Made" Tag="made here"/>
    <Callback Name="NobodyHome"/>
    <Collection><Action Text="a"/><Panel/><Action Text="b"/></Collection>
    <Tree><Dialog Text="nested"/></Tree>
  </Tree>
</DialogProvider>)");

    const NDialogTree* tree = provider->GetTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->mParent, nullptr);
    // The parsed tree carries no provider. It serves as the source for running copies, and the
    // walk tests see mProvider set on such a copy instead.
    EXPECT_EQ(tree->mProvider, nullptr);
    // Fifteen elements give ten nodes. The event, the panel, the unknown keyword, the callback
    // without a name and "NobodyHome", which has no function and is not dynamic, are all dropped.
    // "Made" appears as 1 because its function returned an action node in place of a callback
    // node.
    EXPECT_EQ(Kinds(tree->mChildren), (std::vector<int32_t>{4, 2, 1, 3, 6, 7, 9, 1, 10, 5}));
    for (const NDialogNode* child : tree->mChildren)
        EXPECT_EQ(child->mParent, tree);

    const auto& dialog = As<NDialogEntryNode>(tree->mChildren[0]);
    EXPECT_STREQ(dialog.mText.GetText(), "Hello");
    EXPECT_STREQ(dialog.mSection.GetText(), "S");
    EXPECT_STREQ(dialog.mFile.GetText(), "F");
    EXPECT_TRUE(dialog.mNoClose && dialog.mNoStop && dialog.mNoBreak && dialog.mNoLoc && dialog.mUnstack);
    // Description blocks are data of the dialog and not nodes: both are kept in authored order,
    // while the child list below holds just the action.
    ASSERT_EQ(dialog.mDescriptions.GetChildCount(), 2u);
    EXPECT_STREQ(dialog.mDescriptions.GetChild(1).GetAttribute(NHashedString::FromText("Icon")).GetText(), "star");
    EXPECT_EQ(Kinds(dialog.mChildren), (std::vector<int32_t>{1}));

    const auto& option = As<NDialogOptionNode>(tree->mChildren[1]);
    EXPECT_STREQ(option.mText.GetText(), "Yes");
    EXPECT_STREQ(option.mSection.GetText(), "O");
    EXPECT_STREQ(option.mFile.GetText(), "G");
    EXPECT_TRUE(option.mIsDefault && option.mNoLoc && option.mHidden && option.mNoSelect);
    EXPECT_EQ(option.mDescriptions.GetChildCount(), 1u);
    EXPECT_EQ(Kinds(option.mChildren), (std::vector<int32_t>{4}));

    const auto& action = As<NDialogActionNode>(tree->mChildren[2]);
    EXPECT_STREQ(action.mText.GetText(), "set Self Mood 3");
    EXPECT_TRUE(action.mDefer);

    const auto& query = As<NDialogQueryNode>(tree->mChildren[3]);
    // The query keeps its whole block as the condition, so the "True" and "False" elements still
    // count as its two children there. Their contents are also parsed into two separate lists.
    EXPECT_STREQ(query.mCondition.GetAttribute(NHashedString::FromText("Text")).GetText(), "Mood eq 0");
    EXPECT_EQ(query.mCondition.GetChildCount(), 2u);
    EXPECT_EQ(Kinds(query.mTrueList), (std::vector<int32_t>{4}));
    // Nodes in an outcome list have the query as parent although they are absent from mChildren,
    // so code that looks for a node among its parent's children will not find these.
    EXPECT_EQ(query.mTrueList[0]->mParent, &query);
    EXPECT_TRUE(query.mFalseList.GetCount() == 0 && query.mChildren.GetCount() == 0);

    const auto& source = As<NDialogTempSrcNode>(tree->mChildren[4]);
    EXPECT_STREQ(source.mName.GetText(), "Greeting");
    EXPECT_TRUE(source.mStack);
    // A template source has room for one description, so the later block "b" replaces "a". A
    // dialog keeps them all.
    EXPECT_STREQ(source.mDescription.GetAttribute(NHashedString::FromText("Text")).GetText(), "b");
    EXPECT_EQ(Kinds(source.mChildren), (std::vector<int32_t>{4}));
    // Not enterable means the walk passes the source by; its contents are reached through clones
    // made for a template destination.
    EXPECT_FALSE(source.IsEnterable());

    EXPECT_STREQ(As<NDialogTempDestNode>(tree->mChildren[5]).mName.GetText(), "Greeting");
    // "Later" has no function registered either, but being dynamic it stays as a callback node. It
    // keeps its block so that the keys are still there when the function is called during a walk.
    EXPECT_STREQ(As<NDialogCallbackNode>(tree->mChildren[6]).mBlock.GetAttribute(NHashedString::FromText("Tag")).GetText(),
                 "d");
    // The registered function made a node for the block, with the tree as parent.
    EXPECT_STREQ(As<NDialogActionNode>(tree->mChildren[7]).mText.GetText(), "made here");
    EXPECT_EQ(tree->mChildren[7]->mParent, tree);
    // The same filtering applies inside a collection: the panel between the two actions leaves no
    // node.
    EXPECT_EQ(Kinds(tree->mChildren[8]->mChildren), (std::vector<int32_t>{1, 1}));

    // A nested tree has no provider of its own; its nodes reach the top's.
    const NDialogNode* nested = tree->mChildren[9];
    EXPECT_EQ(As<NDialogTree>(nested).mProvider, nullptr);
    EXPECT_EQ(nested->mChildren[0]->GetRoot(), tree);
}

// Two readings of a boolean key exist side by side. A flag is true just for the word "true" in
// either letter case tried here, while a truth word also accepts "1" and "yes". Swapping one
// reading for the other would change what existing markup means.
TEST_F(DialogTreeTest, FlagsAreTheNameTrueAndTruthWordsAreReadAsText)
{
    struct Case
    {
        const char* value;
        bool flag;  // "NoStop" of a dialog
        bool truth; // "Stack" of a template source, "Dynamic" of a callback
    };
    // The last row separates the readings by a leading space: " true" is no longer the name
    // "true", so the flag is false, yet as a truth word it still counts as true.
    for (const Case& c : {Case{"TRUE", true, true}, Case{"true", true, true}, Case{"1", false, true},
                          Case{"yes", false, true}, Case{"no", false, false}, Case{"0", false, false},
                          Case{" true", false, true}})
    {
        // A std::string is needed for the concatenation below, since two character pointers cannot
        // be added.
        const std::string value = c.value;
        const auto provider = Load("<DialogProvider><Tree><Dialog NoStop=\"" + value + "\"/><TempSrc Stack=\"" + value +
                                   "\"/><Callback Name=\"X\" Dynamic=\"" + value + "\"/></Tree></DialogProvider>");
        const NDialogTree* tree = provider->GetTree();
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(As<NDialogEntryNode>(tree->mChildren[0]).mNoStop, c.flag) << c.value;
        EXPECT_EQ(As<NDialogTempSrcNode>(tree->mChildren[1]).mStack, c.truth) << c.value;
        // A callback that is not dynamic and has no functions makes no node.
        EXPECT_EQ(tree->mChildren.GetCount(), c.truth ? 3u : 2u) << c.value;
    }
}

TEST_F(DialogTreeTest, LaterTreesJoinTheFirstAndOtherBlocksLoadOnlyEvents)
{
    // The "Format" block between the trees does not start a new one: the second tree's dialog and
    // action are appended behind "one", giving 4, 4, 1 in a single tree.
    const auto provider = Load(R"(<DialogProvider>
  <Tree><Dialog Text="one"/></Tree>
  <Format/>
  <Tree><Dialog Text="two"/><Action Text="three"/></Tree>
</DialogProvider>)");
    const NDialogTree* tree = provider->GetTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(Kinds(tree->mChildren), (std::vector<int32_t>{4, 4, 1}));
    EXPECT_STREQ(As<NDialogEntryNode>(tree->mChildren[1]).mText.GetText(), "two");

    // The block's own name decides what is read. Under "Talk" the event is still loaded, but the
    // tree element is ignored and GetTree stays null.
    const auto other = Load(R"(<Talk><Event Name="OnTalk"/><Tree><Dialog/></Tree></Talk>)");
    EXPECT_EQ(other->GetTree(), nullptr);
    EXPECT_EQ(other->GetEvents().GetCount(), 1u);
}

TEST_F(DialogTreeTest, PanelsStartWithTheDialogPanelAndUpdateInPlace)
{
    const auto provider = Load(R"(<DialogProvider>
  <Format><Panel Name="Dialog" W="300"/><Panel Name="Side" X="4.5" UsageHint="Portrait"/><Panel X="9"/><Other/></Format>
  <Format><Panel Name="Side" Y="2"/></Format>
</DialogProvider>)");
    const auto& panels = provider->GetPanels();
    // Four panel elements leave two panels. The one without a name is skipped, and the second
    // "Side" updates the first instead of adding another.
    ASSERT_EQ(panels.GetCount(), 2u);
    const NDialogPanel& dialog = panels.Find(NHashedString::FromText("Dialog"));
    EXPECT_EQ(dialog.usageHint, NHashedString::FromText("Dialog"));
    EXPECT_EQ(dialog.w, 300.0f);
    EXPECT_EQ(dialog.h, 0.0f);
    // The markup gives this panel only a width, so the position 8, 8 comes from the panel the
    // provider already had before loading.
    EXPECT_EQ(dialog.x, 8.0f);
    EXPECT_EQ(dialog.y, 8.0f);
    const NDialogPanel& side = panels.Find(NHashedString::FromText("Side"));
    // The second "Side" block sets only Y. The hint and X from the first block survive, so an
    // update writes the keys that are present and leaves the others as they were.
    EXPECT_EQ(side.usageHint, NHashedString::FromText("Portrait"));
    EXPECT_EQ(side.x, 4.5f);
    EXPECT_EQ(side.y, 2.0f);
    EXPECT_EQ(side.w, 0.0f);
}

TEST_F(DialogTreeTest, ClonesCopyEveryFieldAndSubtreeButTheOptionSnapshot)
{
    const auto provider = Load(R"(<DialogProvider><Tree>
  <Dialog Text="d" NoBreak="True"><OptDesc Text="o"/><Action Text="a" Defer="True"/></Dialog>
  <Option Text="opt" Default="True" Hidden="True"><Dialog Text="after"/></Option>
  <Query Text="q"><True><Action Text="t"/></True><False><Action Text="f"/></False></Query>
  <TempSrc Name="T" Stack="1"><OptDesc Text="desc"/><Dialog/></TempSrc>
  <TempDest Name="T"/><Callback Name="C" Dynamic="true"/><Collection><Dialog/></Collection>
</Tree></DialogProvider>)");
    auto* option = static_cast<NDialogOptionNode*>(provider->GetTree()->mChildren[1]);
    // The snapshot is filled on the original first. Without this an empty snapshot on the copy
    // would prove nothing, as a freshly parsed option might have none anyway.
    option->mDataSnapshot.Set(NHashedString::FromText("Mood"), NDatum::MakeInt(4));

    // The copy gets no parent and belongs to the caller, which is why it goes straight into a
    // unique_ptr.
    std::unique_ptr<NDialogNode> copy(provider->GetTree()->Clone(nullptr));
    ASSERT_EQ(copy->GetKind(), NDialogNode::kTree);
    EXPECT_EQ(Kinds(copy->mChildren), Kinds(provider->GetTree()->mChildren));
    // Parents must point into the copy. One left pointing at the original would lead a climb from
    // a cloned node back into the parsed tree.
    for (const NDialogNode* child : copy->mChildren)
        EXPECT_EQ(child->mParent, copy.get());

    const auto& dialog = As<NDialogEntryNode>(copy->mChildren[0]);
    EXPECT_TRUE(dialog.mNoBreak);
    EXPECT_EQ(dialog.mDescriptions.GetChildCount(), 1u);
    EXPECT_TRUE(As<NDialogActionNode>(dialog.mChildren[0]).mDefer);
    EXPECT_EQ(dialog.mChildren[0]->mParent, &dialog);

    const auto& optionCopy = As<NDialogOptionNode>(copy->mChildren[1]);
    EXPECT_TRUE(optionCopy.mIsDefault && optionCopy.mHidden);
    // The one field that is deliberately left behind: the original holds one entry here and the
    // copy none.
    EXPECT_EQ(optionCopy.mDataSnapshot.GetCount(), 0u);
    EXPECT_STREQ(As<NDialogEntryNode>(optionCopy.mChildren[0]).mText.GetText(), "after");

    const auto& query = As<NDialogQueryNode>(copy->mChildren[2]);
    ASSERT_EQ(query.mTrueList.GetCount(), 1u);
    ASSERT_EQ(query.mFalseList.GetCount(), 1u);
    EXPECT_EQ(query.mTrueList[0]->mParent, &query);
    EXPECT_STREQ(As<NDialogActionNode>(query.mFalseList[0]).mText.GetText(), "f");
    // The outcome lists must be cloned deeply too. If copy and original shared these nodes,
    // running one dialog would alter the tree that later dialogs are copied from.
    EXPECT_NE(query.mTrueList[0], As<NDialogQueryNode>(provider->GetTree()->mChildren[2]).mTrueList[0]);

    const auto& source = As<NDialogTempSrcNode>(copy->mChildren[3]);
    EXPECT_TRUE(source.mStack);
    EXPECT_STREQ(source.mDescription.GetAttribute(NHashedString::FromText("Text")).GetText(), "desc");
    EXPECT_STREQ(As<NDialogTempDestNode>(copy->mChildren[4]).mName.GetText(), "T");
    EXPECT_TRUE(As<NDialogCallbackNode>(copy->mChildren[5]).mBlock.HasAttribute(NHashedString::FromText("Dynamic")));
    EXPECT_EQ(Kinds(copy->mChildren[6]->mChildren), (std::vector<int32_t>{4}));
}

// Functions registered under one name are all called in order, and each answer replaces the one
// before, even when the new answer is null.
TEST_F(DialogTreeTest, ACallbackListKeepsOnlyTheLastAnswer)
{
    // The first function's node is replaced by the last one's null answer.
    mCallbacks = {{"Both", &MakeCollection}, {"Both", &MakeNothing}, {"Last", &MakeNothing}, {"Last", &MakeCollection}};
    const auto provider = Load(R"(<DialogProvider><Tree>
  <Callback Name="Both" Tag="lost"/><Callback Name="Last" Tag="kept"/>
</Tree></DialogProvider>)");
    // "Both" makes a node and then answers null, so nothing is added for it. "Last" answers null
    // and then makes a node, so that single child carries the tag "kept".
    ASSERT_EQ(provider->GetTree()->mChildren.GetCount(), 1u);
    EXPECT_STREQ(As<NDialogActionNode>(provider->GetTree()->mChildren[0]).mText.GetText(), "kept");
}
