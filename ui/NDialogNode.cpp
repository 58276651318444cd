/*
 * Carries out what each kind of dialog node does when the walk reaches it, copies subtrees, and
 * moves nodes about in the tree. A node that replaces itself works in a fixed order: TakeOut frees
 * its slot and gives the index, the replacements go in at that index, and the next node is looked
 * up there. TakeOut leaves mParent set, because the later steps still climb through it. Run does
 * not delete its own node but sets consumed, which leaves that to the caller. Several Run methods
 * format their texts in place, so they belong on a clone.
 */
#include "ui/NDialogNode.h"

#include "entity/CommandText.h"
#include "entity/ComponentAccess.h"
#include "entity/NDataComponent.h"
#include "entity/ScriptCondition.h"
#include "ui/DialogText.h"
#include "ui/NDialogConsumerComponent.h"
#include "ui/NDialogProviderComponent.h"

namespace
{
NHandle ConsumerOf(const NDialogProviderComponent* provider)
{
    return provider != nullptr ? provider->GetConsumerHandle() : NHandle();
}

// Deletes the nodes and empties the list.
void DeleteNodes(NArray<NDialogNode*>& nodes)
{
    // A node's destructor leaves its parent's list alone, so the list can be read to its end while
    // its nodes are deleted.
    for (NDialogNode* node : nodes)
        delete node;
    nodes.RemoveAll();
}

void CloneList(const NArray<NDialogNode*>& from, NArray<NDialogNode*>& to, NDialogNode* parent)
{
    for (const NDialogNode* node : from)
        to.Add(node->Clone(parent));
}
} // namespace

NDialogNode::~NDialogNode()
{
    DeleteNodes(mChildren);
}

NDialogProviderComponent* NDialogNode::GetProvider() const
{
    return mParent != nullptr ? mParent->GetProvider() : nullptr;
}

NDialogNode* NDialogNode::GetRoot()
{
    return mParent != nullptr ? mParent->GetRoot() : nullptr;
}

NDialogNode* NDialogNode::Run(bool& /*consumed*/)
{
    return this;
}

NDialogNode* NDialogNode::Clone(NDialogNode* parent) const
{
    return FinishClone(new NDialogNode(), parent);
}

void NDialogNode::AddChild(NDialogNode* child)
{
    child->mParent = this;
    mChildren.Add(child);
}

void NDialogNode::InsertNodes(NDialogNode* parent, uint32_t index, NArray<NDialogNode*>& nodes)
{
    NArray<NDialogNode*>& children = parent->mChildren;
    index = index < children.GetCount() ? index : children.GetCount();
    const uint32_t count = nodes.GetCount();
    const uint32_t oldCount = children.GetCount();
    children.SetCount(oldCount + count);
    // Moves from back to front so that no child is overwritten before it has moved. Putting [X, Y]
    // at 1 into [A, B, C] moves C from slot 2 to 4 and B from 1 to 3, and the next loop completes
    // [A, X, Y, B, C].
    for (uint32_t i = oldCount; i > index; --i)
        children[i - 1 + count] = children[i - 1];
    for (uint32_t i = 0; i < count; ++i)
    {
        nodes[i]->mParent = parent;
        children[index + i] = nodes[i];
    }
    // The nodes belong to parent now. A list left full would have them deleted again by the
    // destructor of the node that held it.
    nodes.RemoveAll();
}

// The copy points to parent but is not in its child list; the caller decides which list takes it.
NDialogNode* NDialogNode::FinishClone(NDialogNode* copy, NDialogNode* parent) const
{
    copy->mParent = parent;
    CloneList(mChildren, copy->mChildren, copy);
    return copy;
}

uint32_t NDialogNode::TakeOut()
{
    if (mParent == nullptr)
        return NArray<NDialogNode*>::kNotFound;
    const uint32_t index = mParent->mChildren.IndexOf(this);
    mParent->mChildren.RemoveAt(index);
    return index;
}

void NDialogNode::HandChildrenToParent(uint32_t index)
{
    if (mParent == nullptr)
    {
        DeleteNodes(mChildren);
        return;
    }
    InsertNodes(mParent, index, mChildren);
}

NDialogNode* NDialogNode::Follower(uint32_t index) const
{
    if (mParent == nullptr)
        return nullptr;
    // Step takes the parent as the sign that no sibling is left. With [A, B] remaining, index 1
    // gives B; with only [A], it gives the parent.
    return index < mParent->mChildren.GetCount() ? mParent->mChildren[index] : mParent;
}

NString NDialogTextNode::ResolveText() const
{
    return ResolveDialogText(mNoLoc, mFile, mSection, mText);
}

void NDialogTextNode::CopyTextFields(NDialogTextNode& copy) const
{
    copy.mText = mText;
    copy.mSection = mSection;
    copy.mFile = mFile;
    copy.mNoLoc = mNoLoc;
    copy.mDescriptions = mDescriptions;
}

NDialogNode* NDialogActionNode::Run(bool& consumed)
{
    NDialogProviderComponent* provider = GetProvider();
    FormatDialogText(provider, mText, NDialogTextUse::kCommand);
    const uint32_t index = TakeOut();
    consumed = true;
    if (mDefer)
    {
        // With no live consumer the line has nowhere to go.
        if (auto* consumer = Cast<NDialogConsumerComponent>(ConsumerOf(provider)))
            consumer->AddDeferredAction(mText);
    }
    else
    {
        ExecuteCommandText(mText, HandleOf(provider), ConsumerOf(provider));
    }
    // The children take the freed slot: [P, Action(X), Q] ends as [P, X, Q], and X is next.
    HandChildrenToParent(index);
    return Follower(index);
}

NDialogNode* NDialogActionNode::Clone(NDialogNode* parent) const
{
    auto* copy = new NDialogActionNode();
    copy->mText = mText;
    copy->mDefer = mDefer;
    return FinishClone(copy, parent);
}

// The option stays in the tree and its children are not walked, so the walk moves on to what
// follows it. Options met on the way to a dialog thus gather, in order, for that dialog.
NDialogNode* NDialogOptionNode::Run(bool& /*consumed*/)
{
    NDialogProviderComponent* provider = GetProvider();
    FormatDialogText(provider, mText);
    NString shown = ResolveText();
    FormatDialogText(provider, shown);
    if (provider == nullptr)
        return this;
    provider->AddOption(shown, this);
    // The option was just appended, so its index is the count less one: the third option selects
    // 2.
    if (mIsDefault)
        provider->SetSelectedOption(static_cast<int32_t>(provider->GetOptions().GetCount()) - 1);
    mDataSnapshot.Clear();
    if (const NDataComponent* data = Cast<NDataComponent>(provider))
        mDataSnapshot = data->GetDatums();
    return this;
}

NDialogNode* NDialogOptionNode::Clone(NDialogNode* parent) const
{
    auto* copy = new NDialogOptionNode();
    CopyTextFields(*copy);
    copy->mIsDefault = mIsDefault;
    copy->mHidden = mHidden;
    copy->mNoSelect = mNoSelect;
    return FinishClone(copy, parent);
}

NDialogQueryNode::~NDialogQueryNode()
{
    DeleteNodes(mTrueList);
    DeleteNodes(mFalseList);
}

// One list takes the query's slot. With [A, Query, B], a true list of [T, U] and a condition that
// holds, the result is [A, T, U, B] and T is next; with an empty true list, B is next.
NDialogNode* NDialogQueryNode::Run(bool& consumed)
{
    static const NHashedString textId = NHashedString::FromText("Text");
    NDialogProviderComponent* provider = GetProvider();
    NDefNode condition = mCondition;
    FormatTextAttributes(provider, condition, textId, NDialogTextUse::kCommand);
    const uint32_t index = TakeOut();
    consumed = true;
    const bool holds = EvaluateCondition(condition, HandleOf(provider), ConsumerOf(provider));
    NArray<NDialogNode*>& kept = holds ? mTrueList : mFalseList;
    DeleteNodes(holds ? mFalseList : mTrueList);
    if (mParent != nullptr)
        InsertNodes(mParent, index, kept);
    else
        DeleteNodes(kept);
    DeleteNodes(mChildren);
    if (mParent == nullptr)
        return nullptr;
    if (index < mParent->mChildren.GetCount())
        return mParent->mChildren[index];
    // Follower would return the parent here. Above the top of the tree there is nothing to climb
    // to, so null ends the walk directly.
    return mParent->mParent == nullptr ? nullptr : mParent;
}

NDialogNode* NDialogQueryNode::Clone(NDialogNode* parent) const
{
    auto* copy = new NDialogQueryNode();
    copy->mCondition = mCondition;
    CloneList(mTrueList, copy->mTrueList, copy);
    CloneList(mFalseList, copy->mFalseList, copy);
    return FinishClone(copy, parent);
}

NDialogNode* NDialogEntryNode::Run(bool& /*consumed*/)
{
    NDialogProviderComponent* provider = GetProvider();
    if (mUnstack)
    {
        // The walk runs a shown dialog once more when it continues from it; without this reset
        // that second run would drop another record.
        mUnstack = false;
        if (provider != nullptr && provider->GetReturnStack().GetCount() != 0)
        {
            NArray<NDialogStackEntry>& stack = provider->GetReturnStack();
            const uint32_t top = stack.GetCount() - 1;
            delete stack[top].node;
            stack.RemoveAt(top);
        }
    }
    FormatDialogText(provider, mText);
    return this;
}

NDialogNode* NDialogEntryNode::Clone(NDialogNode* parent) const
{
    auto* copy = new NDialogEntryNode();
    CopyTextFields(*copy);
    copy->mNoClose = mNoClose;
    copy->mNoStop = mNoStop;
    copy->mNoBreak = mNoBreak;
    copy->mUnstack = mUnstack;
    return FinishClone(copy, parent);
}

NDialogProviderComponent* NDialogTree::GetProvider() const
{
    return mProvider != nullptr ? mProvider : NDialogNode::GetProvider();
}

NDialogNode* NDialogTree::GetRoot()
{
    return mParent != nullptr ? mParent->GetRoot() : this;
}

NDialogNode* NDialogTree::Run(bool& /*consumed*/)
{
    return this;
}

NDialogNode* NDialogTree::Clone(NDialogNode* parent) const
{
    return FinishClone(new NDialogTree(), parent);
}

// NextEnterable passes this node over, but the walk can still arrive here when the node before it
// was consumed and Follower returns this one. It stays in place, and its children are not walked.
NDialogNode* NDialogTempSrcNode::Run(bool& /*consumed*/)
{
    FormatDialogText(GetProvider(), mName);
    return this;
}

NDialogNode* NDialogTempSrcNode::Clone(NDialogNode* parent) const
{
    auto* copy = new NDialogTempSrcNode();
    copy->mName = mName;
    copy->mStack = mStack;
    copy->mDescription = mDescription;
    return FinishClone(copy, parent);
}

NDialogNode* NDialogTempDestNode::Run(bool& consumed)
{
    NDialogProviderComponent* provider = GetProvider();
    FormatDialogText(provider, mName);
    const uint32_t index = TakeOut();
    consumed = true;
    DeleteNodes(mChildren);
    if (mParent == nullptr)
        return nullptr;

    const NDialogTempSrcNode* source = nullptr;
    if (const NDialogNode* root = GetRoot())
    {
        // The search covers the root's direct children and stops at the first match, so a source
        // nested deeper is not found and a second one with the same name is not used.
        for (const NDialogNode* child : root->mChildren)
        {
            if (child->GetKind() == kTempSrc && static_cast<const NDialogTempSrcNode*>(child)->mName == mName)
            {
                source = static_cast<const NDialogTempSrcNode*>(child);
                break;
            }
        }
    }
    // A name no template source carries makes the node vanish.
    if (source != nullptr)
    {
        NArray<NDialogNode*> clones;
        CloneList(source->mChildren, clones, mParent);
        InsertNodes(mParent, index, clones);
        // The record gets a copy because this node is deleted after Run. The copy carries the
        // formatted name and no children, and is in no child list: the stack owns it.
        if (source->mStack && provider != nullptr)
            provider->GetReturnStack().Add(NDialogStackEntry{Clone(mParent), false, -1, -1});
    }
    return Follower(index);
}

NDialogNode* NDialogTempDestNode::Clone(NDialogNode* parent) const
{
    auto* copy = new NDialogTempDestNode();
    copy->mName = mName;
    return FinishClone(copy, parent);
}

NDialogNode* NDialogCallbackNode::Run(bool& consumed)
{
    static const NHashedString nameId = NHashedString::FromText("Name");
    NDialogProviderComponent* provider = GetProvider();
    const uint32_t index = TakeOut();
    consumed = true;
    // The children go in first, so a node made below lands before them at the same index: [A,
    // Callback(C), B] becomes [A, C, B] and then [A, M, C, B].
    HandChildrenToParent(index);
    if (mParent == nullptr)
        return nullptr;
    NDialogNode* made = nullptr;
    if (provider != nullptr && mBlock.HasAttribute(nameId))
        made = provider->InvokeCallbacks(mBlock.GetAttribute(nameId).ToHashedString(), mBlock, mParent);
    // Without a node the callback vanishes and the walk goes on.
    if (made == nullptr)
        return Follower(index);
    NArray<NDialogNode*> one;
    one.Add(made);
    InsertNodes(mParent, index, one);
    return made;
}

NDialogNode* NDialogCallbackNode::Clone(NDialogNode* parent) const
{
    auto* copy = new NDialogCallbackNode();
    copy->mBlock = mBlock;
    return FinishClone(copy, parent);
}

NDialogNode* NDialogCollectionNode::Run(bool& consumed)
{
    const uint32_t index = TakeOut();
    consumed = true;
    HandChildrenToParent(index);
    return Follower(index);
}

NDialogNode* NDialogCollectionNode::Clone(NDialogNode* parent) const
{
    return FinishClone(new NDialogCollectionNode(), parent);
}
