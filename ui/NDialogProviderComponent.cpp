/*
 * Parses dialog definitions into a tree that is kept, and walks a clone of it from one dialog to
 * the next. Load reads the panels and then the trees, with ParseTree calling itself for nested
 * blocks. Begin makes the clone and calls Advance, which uses Step to reach a dialog node and
 * ShowDialogNode to store its text. Step runs and deletes nodes, and ClimbToNext finds where to go
 * when a branch ends. mCurrent and the option entries point into the clone. mWalking keeps Begin
 * and Advance from running inside a walk, and mRunsLeft limits how long one lasts.
 */
#include "ui/NDialogProviderComponent.h"

#include "core/NCoreApp.h"
#include "core/NLog.h"
#include "core/TextFormat.h"
#include "entity/ComponentAccess.h"
#include "entity/ScriptServices.h"
#include "ui/DialogServices.h"
#include "ui/DialogText.h"
#include "ui/NDialogNode.h"

namespace
{
// Dialog nodes one Advance may show in a chain of "NoStop" nodes; only data
// that keeps feeding itself gets there.
constexpr uint32_t kMaxChainedDialogs = 256;

struct Keys
{
    NHashedString dialogProvider = NHashedString::FromText("DialogProvider");
    NHashedString format = NHashedString::FromText("Format");
    NHashedString panel = NHashedString::FromText("Panel");
    NHashedString tree = NHashedString::FromText("Tree");
    NHashedString event = NHashedString::FromText("Event");
    NHashedString dialog = NHashedString::FromText("Dialog");
    NHashedString option = NHashedString::FromText("Option");
    NHashedString action = NHashedString::FromText("Action");
    NHashedString query = NHashedString::FromText("Query");
    NHashedString tempSrc = NHashedString::FromText("TempSrc");
    NHashedString tempDest = NHashedString::FromText("TempDest");
    NHashedString callback = NHashedString::FromText("Callback");
    NHashedString collection = NHashedString::FromText("Collection");
    NHashedString optDesc = NHashedString::FromText("OptDesc");
    NHashedString trueBlock = NHashedString::FromText("True");
    NHashedString falseBlock = NHashedString::FromText("False");
    NHashedString text = NHashedString::FromText("Text");
    NHashedString section = NHashedString::FromText("Section");
    NHashedString file = NHashedString::FromText("File");
    NHashedString noClose = NHashedString::FromText("NoClose");
    NHashedString noStop = NHashedString::FromText("NoStop");
    NHashedString noBreak = NHashedString::FromText("NoBreak");
    NHashedString noLoc = NHashedString::FromText("NoLoc");
    NHashedString unstack = NHashedString::FromText("Unstack");
    NHashedString isDefault = NHashedString::FromText("Default");
    NHashedString hidden = NHashedString::FromText("Hidden");
    NHashedString noSelect = NHashedString::FromText("NoSelect");
    NHashedString defer = NHashedString::FromText("Defer");
    NHashedString name = NHashedString::FromText("Name");
    NHashedString stack = NHashedString::FromText("Stack");
    NHashedString dynamic = NHashedString::FromText("Dynamic");
    NHashedString usageHint = NHashedString::FromText("UsageHint");
    NHashedString x = NHashedString::FromText("X");
    NHashedString y = NHashedString::FromText("Y");
    NHashedString w = NHashedString::FromText("W");
    NHashedString h = NHashedString::FromText("H");
    NHashedString icon = NHashedString::FromText("Icon");
};

const Keys& GetKeys()
{
    static const Keys keys;
    return keys;
}

// A flag key: its value as a name is "True", in any letter case.
bool Flag(const NDefNode& block, NHashedString key)
{
    static const NHashedString trueId = NHashedString::FromText("True");
    return block.GetAttribute(key).ToHashedString() == trueId;
}

// The text keys of a "Dialog" or "Option" block, and its children:
// "OptDesc" blocks are kept whole, the others become child nodes.
void ParseTextNode(NDialogProviderComponent& provider, const NDefNode& block, NDialogTextNode* node)
{
    const Keys& keys = GetKeys();
    node->mText = block.GetAttribute(keys.text);
    node->mSection = block.GetAttribute(keys.section);
    node->mFile = block.GetAttribute(keys.file);
    node->mNoLoc = Flag(block, keys.noLoc);
    for (const NDefNode& child : block.GetChildren())
    {
        if (child.GetName() == keys.optDesc)
            node->mDescriptions.AddChild(child);
        else if (NDialogNode* made = provider.ParseTree(child, node))
            node->AddChild(made);
    }
}

// ParseTree gives null for block names it does not know and for callbacks that made no node. Those
// are left out, since NextEnterable reads each child without a null check.
void ParseChildren(NDialogProviderComponent& provider, const NDefNode& block, NDialogNode* node)
{
    for (const NDefNode& child : block.GetChildren())
    {
        if (NDialogNode* made = provider.ParseTree(child, node))
            node->AddChild(made);
    }
}

void LogStoppedWalk()
{
    if (NCoreApp::ShouldLog())
        WriteLogLine(FormatTempString("Dialog walk stopped after %u node runs: the tree keeps growing.",
                                      NDialogProviderComponent::kMaxRunsPerWalk));
}
} // namespace

NDialogProviderComponent::NDialogProviderComponent()
{
    static const NHashedString dialogPanel = NHashedString::FromText("Dialog");
    // This panel exists even when no "Format" block is loaded. A "Panel" block named "Dialog"
    // changes just the values it gives and keeps the rest of these.
    NDialogPanel& panel = mPanels.FindOrInsert(dialogPanel);
    panel = NDialogPanel{dialogPanel, dialogPanel, 240.0f, 0.0f, 8.0f, 8.0f};
}

NDialogProviderComponent::~NDialogProviderComponent()
{
    // mCurrent and the options point into mRunning and are not deleted on their own. The copies
    // NDialogTempDestNode puts on the return stack are in no child list, so deleting the trees
    // does not cover them.
    delete mTree;
    delete mRunning;
    ClearReturnStack();
}

NHashedString NDialogProviderComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("DialogProvider");
    return id;
}

void NDialogProviderComponent::Load(const NDefNode& block, NArray<NString>& strings, bool fromSave)
{
    NSerialComponent::Load(block, strings, fromSave);
    const Keys& keys = GetKeys();
    if (block.GetName() != keys.dialogProvider)
        return;
    // Panels are read in a pass of their own, so a callback called while a tree is parsed finds
    // those of this block in place, whatever the order of the child blocks.
    for (const NDefNode& child : block.GetChildren())
    {
        if (child.GetName() == keys.format)
            LoadPanels(child);
    }
    for (const NDefNode& child : block.GetChildren())
    {
        if (child.GetName() == keys.tree)
            AddTree(child);
    }
}

void NDialogProviderComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

void NDialogProviderComponent::LoadPanels(const NDefNode& format)
{
    const Keys& keys = GetKeys();
    for (const NDefNode& child : format.GetChildren())
    {
        if (child.GetName() != keys.panel || !child.HasAttribute(keys.name))
            continue;
        const NHashedString name = child.GetAttribute(keys.name).ToHashedString();
        // A new panel starts with a null usage hint and zeros. A known one keeps its values, and
        // below only the attributes present replace them, so a panel can be given in several
        // parts.
        if (!mPanels.Contains(name))
            mPanels.Set(name, NDialogPanel{name, gNullNameId, 0.0f, 0.0f, 0.0f, 0.0f});
        NDialogPanel& panel = mPanels.FindOrInsert(name);
        if (child.HasAttribute(keys.usageHint))
            panel.usageHint = child.GetAttribute(keys.usageHint).ToHashedString();
        if (child.HasAttribute(keys.x))
            panel.x = child.GetAttribute(keys.x).ToFloat();
        if (child.HasAttribute(keys.y))
            panel.y = child.GetAttribute(keys.y).ToFloat();
        if (child.HasAttribute(keys.w))
            panel.w = child.GetAttribute(keys.w).ToFloat();
        if (child.HasAttribute(keys.h))
            panel.h = child.GetAttribute(keys.h).ToFloat();
    }
}

void NDialogProviderComponent::AddTree(const NDefNode& block)
{
    if (mTree == nullptr)
    {
        mTree = static_cast<NDialogTree*>(ParseTree(block, nullptr));
        return;
    }
    // Later trees add their children to the first one, so the template sources of all of them lie
    // directly under one root, where NDialogTempDestNode looks.
    ParseChildren(*this, block, mTree);
}

// The result is not yet in parent's list: the caller owns it and adds it where it belongs. Null
// means there is nothing to add.
NDialogNode* NDialogProviderComponent::ParseTree(const NDefNode& block, NDialogNode* parent)
{
    const Keys& keys = GetKeys();
    const NHashedString kind = block.GetName();
    NDialogNode* node = nullptr;
    if (kind == keys.tree || kind == keys.dialogProvider)
    {
        node = new NDialogTree();
        ParseChildren(*this, block, node);
    }
    else if (kind == keys.dialog)
    {
        auto* dialog = new NDialogEntryNode();
        dialog->mNoClose = Flag(block, keys.noClose);
        dialog->mNoStop = Flag(block, keys.noStop);
        dialog->mNoBreak = Flag(block, keys.noBreak);
        dialog->mUnstack = Flag(block, keys.unstack);
        ParseTextNode(*this, block, dialog);
        node = dialog;
    }
    else if (kind == keys.option)
    {
        auto* option = new NDialogOptionNode();
        option->mIsDefault = Flag(block, keys.isDefault);
        option->mHidden = Flag(block, keys.hidden);
        option->mNoSelect = Flag(block, keys.noSelect);
        ParseTextNode(*this, block, option);
        node = option;
    }
    else if (kind == keys.action)
    {
        auto* action = new NDialogActionNode();
        action->mText = block.GetAttribute(keys.text);
        action->mDefer = Flag(block, keys.defer);
        node = action;
    }
    else if (kind == keys.query)
    {
        auto* query = new NDialogQueryNode();
        query->mCondition = block;
        for (const NDefNode& child : block.GetChildren())
        {
            // Just the entries inside "True" and "False" become nodes. Other child blocks stay in
            // mCondition, which holds the whole block, for the evaluation.
            NArray<NDialogNode*>* list = child.GetName() == keys.trueBlock    ? &query->mTrueList
                                         : child.GetName() == keys.falseBlock ? &query->mFalseList
                                                                               : nullptr;
            if (list == nullptr)
                continue;
            for (const NDefNode& entry : child.GetChildren())
            {
                if (NDialogNode* made = ParseTree(entry, query))
                    list->Add(made);
            }
        }
        node = query;
    }
    else if (kind == keys.tempSrc)
    {
        auto* source = new NDialogTempSrcNode();
        source->mName = block.GetAttribute(keys.name);
        // A source's name is formatted once, here, while a destination formats its own when it
        // runs, so the choice of a source is made at that time.
        FormatDialogText(this, source->mName);
        if (block.HasAttribute(keys.stack))
            source->mStack = block.GetAttribute(keys.stack).ToBool();
        for (const NDefNode& child : block.GetChildren())
        {
            if (child.GetName() == keys.optDesc)
                source->mDescription = child;
            else if (NDialogNode* made = ParseTree(child, source))
                source->AddChild(made);
        }
        node = source;
    }
    else if (kind == keys.tempDest)
    {
        auto* destination = new NDialogTempDestNode();
        destination->mName = block.GetAttribute(keys.name);
        node = destination;
    }
    else if (kind == keys.callback)
    {
        if (!block.HasAttribute(keys.name))
            return nullptr;
        if (block.GetAttribute(keys.dynamic).ToBool())
        {
            auto* callback = new NDialogCallbackNode();
            callback->mBlock = block;
            node = callback;
        }
        else
        {
            // Called once, while parsing, and the node is then cloned for each dialog; a "Dynamic"
            // callback is called when a walk reaches it. During Load, parent's own mParent is
            // still null here, because it is set after its children are parsed.
            node = InvokeCallbacks(block.GetAttribute(keys.name).ToHashedString(), block, parent);
        }
    }
    else if (kind == keys.collection)
    {
        node = new NDialogCollectionNode();
        ParseChildren(*this, block, node);
    }
    // AddChild would set this too, but the nodes in a query's lists are added directly and get
    // their parent here.
    if (node != nullptr)
        node->mParent = parent;
    return node;
}

void NDialogProviderComponent::Begin()
{
    // Without a tree there is no dialog to start; while the walk runs, an
    // action starting this dialog again would pull the tree from under it.
    if (mTree == nullptr || mWalking)
        return;
    NDialogServices* services = GetDialogServices();
    const NScriptServices& script = GetScriptServices();
    if (script.app != nullptr && services != nullptr)
    {
        if (NEntity* player = Cast<NEntity>(script.app->PlayerHandle()))
            services->ClearPopups(player);
    }
    // The old clone goes together with what points into it: mCurrent here, the option entries when
    // Advance empties mOptions.
    delete mRunning;
    mRunning = nullptr;
    mCurrent = nullptr;
    ClearReturnStack();
    mRunning = static_cast<NDialogTree*>(mTree->Clone(nullptr));
    // Clone leaves mProvider null, and the nodes find their provider by climbing to this tree, so
    // it has to be set before the walk.
    mRunning->mProvider = this;
    Advance(false, false);
}

bool NDialogProviderComponent::Advance(bool append, bool noBreak)
{
    if (mRunning == nullptr || mWalking)
        return false;
    mWalking = true;
    mRunsLeft = kMaxRunsPerWalk;
    bool shown = false;
    // One pass per dialog; a "NoStop" dialog asks for another. With texts A and B, the first of
    // them "NoStop", mText ends as A, a line break and B, or as AB when the first is also
    // "NoBreak". The options are emptied in each pass, so only those met after A remain.
    for (uint32_t chained = 0; chained < kMaxChainedDialogs; ++chained)
    {
        NDialogNode* node = mCurrent != nullptr ? static_cast<NDialogNode*>(mCurrent) : mRunning;
        mOptions.RemoveAll();
        mSelectedOption = 0;
        shown = Step(node);
        if (shown)
        {
            ShowDialogNode(static_cast<NDialogEntryNode*>(node), append, noBreak);
        }
        else
        {
            ClearReturnStack();
            mCurrent = nullptr;
        }
        if (mCurrent == nullptr || !mCurrent->mNoStop)
            break;
        append = true;
        noBreak = mCurrent->mNoBreak;
    }
    mWalking = false;
    return shown;
}

NDialogNode* NDialogProviderComponent::NextEnterable(const NDialogNode* parent, uint32_t index)
{
    for (uint32_t i = index; i < parent->mChildren.GetCount(); ++i)
    {
        if (parent->mChildren[i]->IsEnterable())
            return parent->mChildren[i];
    }
    return nullptr;
}

// Runs nodes from the given one on until a dialog node other than mCurrent is reached, and leaves
// that in node. Gives false, with node null, when the tree is done or the run limit is hit. The
// limit matters because a template source holding a destination with its own name keeps growing
// the tree.
bool NDialogProviderComponent::Step(NDialogNode*& node)
{
    for (;;)
    {
        NDialogNode* finishedParent = nullptr;
        while (node != nullptr)
        {
            if (mRunsLeft == 0)
            {
                LogStoppedWalk();
                node = nullptr;
                return false;
            }
            --mRunsLeft;
            // Kept aside because it is compared after the node has been deleted.
            NDialogNode* parent = node->mParent;
            bool consumed = false;
            NDialogNode* next = node->Run(consumed);
            if (!consumed && next == node)
                break;
            if (consumed)
            {
                if (node->mParent != nullptr)
                    node->mParent->mChildren.RemoveAt(node->mParent->mChildren.IndexOf(node));
                // The destructor takes whatever Run left in the node, so Run has to move out what
                // is to survive.
                delete node;
                // The last child is gone: the walk goes on after the parent
                // instead of going through the parent's children once more.
                if (next != nullptr && next == parent)
                {
                    // With [A, B] under P and B a consumed action without children, Follower(1)
                    // gives P; running P again would enter A a second time.
                    finishedParent = parent;
                    break;
                }
            }
            node = next;
        }
        if (finishedParent != nullptr)
        {
            node = finishedParent;
        }
        else
        {
            if (node == nullptr)
                return false;
            // A continued walk starts at the dialog on show, which must not end it at once; its
            // children are walked instead.
            if (node->GetKind() == NDialogNode::kDialog && node != mCurrent)
                return true;
            if (node->WalksChildren())
            {
                if (NDialogNode* child = NextEnterable(node, 0))
                {
                    node = child;
                    continue;
                }
            }
        }
        if (!ClimbToNext(node, node->mParent))
            return false;
    }
}

// Goes past node without running it or its children. Unlike Advance it does not refill mRunsLeft,
// so Step works with what is left.
bool NDialogProviderComponent::StepToNext(NDialogNode*& node, NDialogNode* parent)
{
    return ClimbToNext(node, parent) && Step(node);
}

// Finds the next node after a finished branch. With T holding [G, C] and G holding [A, B], B has
// no successor in G, so the climb turns to what follows G and gives C.
bool NDialogProviderComponent::ClimbToNext(NDialogNode*& node, NDialogNode* parent)
{
    for (; parent != nullptr; parent = parent->mParent)
    {
        if (parent->WalksChildren())
        {
            const uint32_t index = parent->mChildren.IndexOf(node);
            // A node its parent does not list, such as one from a query's lists, counts as the
            // last child, so the search moves up a level.
            const uint32_t after = index == NArray<NDialogNode*>::kNotFound ? parent->mChildren.GetCount() : index + 1;
            if (NDialogNode* next = NextEnterable(parent, after))
            {
                node = next;
                return true;
            }
        }
        node = parent;
    }
    node = nullptr;
    return false;
}

void NDialogProviderComponent::ShowDialogNode(NDialogEntryNode* dialog, bool append, bool noBreak)
{
    static const NHashedString iconId = NHashedString::FromText("Icon");
    mCurrent = dialog;
    NString shown = dialog->ResolveText();
    FormatDialogText(this, shown);
    shown = PrepareShownText(shown);
    if (!append)
    {
        mText = shown;
    }
    else if (!shown.IsEmpty())
    {
        // An empty text adds no line break either, so a chained dialog without text leaves no
        // blank line.
        if (!noBreak)
            mText += "\n";
        mText += shown;
    }

    mDescription = NString();
    mIcon = NString();
    // The last block gives the description, but the icon comes from the last block that has one:
    // an icon in the first of two blocks is kept if the second names none.
    for (const NDefNode& block : dialog->mDescriptions.GetChildren())
    {
        NString description = ResolveBlockText(block);
        FormatDialogText(this, description);
        mDescription = PrepareShownText(description);
        if (block.HasAttribute(iconId))
            mIcon = block.GetAttribute(iconId);
    }
    FormatDialogText(this, mDescription);
}

void NDialogProviderComponent::AddOption(const NString& text, NDialogOptionNode* option)
{
    mOptions.Add(NDialogOptionEntry{text, option});
}

// Functions for callbacks that are not "Dynamic" must be added before Load, because those are
// called while the tree is parsed.
void NDialogProviderComponent::AddCallback(NHashedString name, NDialogCallbackList::Function function)
{
    mCallbacks.FindOrInsert(name).Add(function);
}

// The result of the last function called counts, even when null. If the functions give M and then
// N, M is deleted and N returned; M and then null deletes M and returns null. The caller owns the
// result.
NDialogNode* NDialogProviderComponent::InvokeCallbacks(NHashedString name, const NDefNode& block, NDialogNode* parent)
{
    const NDialogCallbackList& list = mCallbacks.FindOrInsert(name);
    NDialogNode* result = nullptr;
    for (uint32_t i = 0; i < list.GetCount(); ++i)
    {
        NDialogCallbackList::Function function = list[i];
        if (function == nullptr)
            continue;
        NDialogNode* made = function(this, mConsumerHandle, block, parent, false);
        // Two functions in a row may return the same node, which must then be kept.
        if (result != made)
            delete result;
        result = made;
    }
    return result;
}

void NDialogProviderComponent::ClearReturnStack()
{
    while (mReturnStack.GetCount() != 0)
    {
        const uint32_t top = mReturnStack.GetCount() - 1;
        delete mReturnStack[top].node;
        mReturnStack.RemoveAt(top);
    }
}
