#pragma once
// Dialog trees. A dialog provider (ui/NDialogProviderComponent.h) parses its
// definition block into one tree of nodes and keeps it unchanged; each dialog
// runs a fresh clone of it, and running consumes the clone: most nodes do
// their work when the walk reaches them and take themselves out, leaving
// their children or their replacement in their place.
//
// One class per definition keyword; GetKind tells them apart (kind 8 is not
// used, the base answers kBase). A node owns its children, and a query node
// the nodes of its two lists; the parent pointer is not owned. What Run does
// per kind is the walk's business and lives with the provider's walk
// (NDialogProviderComponent.cpp). Main thread only.

#include "core/NArray.h"
#include "core/NHashedString.h"
#include "core/NString.h"
#include "core/NTreeMap.h"
#include "data/NDefNode.h"
#include "entity/NDatum.h"

#include <cstdint>

class NDialogProviderComponent;

class NDialogNode
{
public:
    enum Kind : int32_t
    {
        kBase = 0,
        kAction = 1,
        kOption = 2,
        kQuery = 3,
        kDialog = 4,
        kTree = 5,
        kTempSrc = 6,
        kTempDest = 7,
        kCallback = 9,
        kCollection = 10,
    };

    NDialogNode() = default;
    NDialogNode(const NDialogNode&) = delete;
    NDialogNode& operator=(const NDialogNode&) = delete;
    // Deletes every child.
    virtual ~NDialogNode();

    // The provider running the tree: asked of the parent; null without one.
    virtual NDialogProviderComponent* GetProvider() const;
    // The top of the tree: asked of the parent; null without one.
    virtual NDialogNode* GetRoot();
    virtual int32_t GetKind() const { return kBase; }
    // What the node does when the walk reaches it; returns the node at which
    // the walk goes on. consumed is set when the node took itself out of its
    // parent, so that the walk deletes it.
    virtual NDialogNode* Run(bool& consumed);
    virtual bool IsEnterable() const { return true; }
    virtual bool WalksChildren() const { return true; }
    // A new node of the same class with the copied fields, parent set to the
    // given one, and a clone of each child appended in order.
    virtual NDialogNode* Clone(NDialogNode* parent) const;

    // Appends an owned child; its parent becomes this node.
    void AddChild(NDialogNode* child);
    // Moves the nodes into parent's children at index, index + 1, ...
    // (clamped to the end), making parent theirs; the list ends empty.
    static void InsertNodes(NDialogNode* parent, uint32_t index, NArray<NDialogNode*>& nodes);

    NDialogNode* mParent = nullptr;     // not owned; null for the top of a tree
    NArray<NDialogNode*> mChildren;     // owned, in order

protected:
    // Fills copy's parent and clones the children into it; returns copy.
    NDialogNode* FinishClone(NDialogNode* copy, NDialogNode* parent) const;
    // Removes the node from its parent's children; its index there, or
    // NArray::kNotFound without a parent (or when it is no longer there).
    uint32_t TakeOut();
    // Moves the children into the parent's children at index, index + 1, ...
    // (clamped to the end); the node's own list ends empty.
    void HandChildrenToParent(uint32_t index);
    // The parent's child at index when there is one, else the parent.
    NDialogNode* Follower(uint32_t index) const;
};

class NDialogActionNode : public NDialogNode
{
public:
    int32_t GetKind() const override { return kAction; }
    NDialogNode* Run(bool& consumed) override;
    NDialogNode* Clone(NDialogNode* parent) const override;

    NString mText;        // a command line
    bool mDefer = false;  // handed to the consumer instead of run
};

// What option and dialog nodes share: a text given by its localization keys
// (or as written, with noLoc) and "OptDesc" blocks.
class NDialogTextNode : public NDialogNode
{
public:
    // The text the keys stand for (ResolveDialogText).
    NString ResolveText() const;

    NString mText;
    NString mSection;
    NString mFile;
    bool mNoLoc = false;
    NDefNode mDescriptions;  // children: the "OptDesc" blocks

protected:
    // Copies the text fields into copy.
    void CopyTextFields(NDialogTextNode& copy) const;
};

class NDialogOptionNode : public NDialogTextNode
{
public:
    int32_t GetKind() const override { return kOption; }
    NDialogNode* Run(bool& consumed) override;
    bool WalksChildren() const override { return false; }
    NDialogNode* Clone(NDialogNode* parent) const override;

    bool mIsDefault = false;
    bool mHidden = false;
    bool mNoSelect = false;
    NTreeMap<NHashedString, NDatum> mDataSnapshot; // the provider's data values when it last ran; not cloned
};

class NDialogQueryNode : public NDialogNode
{
public:
    ~NDialogQueryNode() override;
    int32_t GetKind() const override { return kQuery; }
    NDialogNode* Run(bool& consumed) override;
    NDialogNode* Clone(NDialogNode* parent) const override;

    NDefNode mCondition;                  // the whole "Query" block
    NArray<NDialogNode*> mTrueList;       // owned
    NArray<NDialogNode*> mFalseList;      // owned
};

class NDialogEntryNode : public NDialogTextNode
{
public:
    int32_t GetKind() const override { return kDialog; }
    NDialogNode* Run(bool& consumed) override;
    NDialogNode* Clone(NDialogNode* parent) const override;

    bool mNoClose = false;
    bool mNoStop = false;    // the walk goes on past it, appending the next text
    bool mNoBreak = false;   // no line break before the text that follows
    bool mUnstack = false;   // drops the top of the return stack once
};

class NDialogTree : public NDialogNode
{
public:
    int32_t GetKind() const override { return kTree; }
    // Its own provider; a tree nested in another without one asks its parent.
    NDialogProviderComponent* GetProvider() const override;
    // The top tree answers itself; a nested tree asks its parent, so template
    // sources at the top serve the whole tree.
    NDialogNode* GetRoot() override;
    NDialogNode* Run(bool& consumed) override;
    NDialogNode* Clone(NDialogNode* parent) const override;

    NDialogProviderComponent* mProvider = nullptr; // set only in the copy a provider runs
};

class NDialogTempSrcNode : public NDialogNode
{
public:
    int32_t GetKind() const override { return kTempSrc; }
    NDialogNode* Run(bool& consumed) override;
    bool IsEnterable() const override { return false; }
    bool WalksChildren() const override { return false; }
    NDialogNode* Clone(NDialogNode* parent) const override;

    NString mName;
    bool mStack = false;   // each use pushes a return-stack record
    NDefNode mDescription; // the last "OptDesc" block
};

class NDialogTempDestNode : public NDialogNode
{
public:
    int32_t GetKind() const override { return kTempDest; }
    NDialogNode* Run(bool& consumed) override;
    NDialogNode* Clone(NDialogNode* parent) const override;

    NString mName;
};

class NDialogCallbackNode : public NDialogNode
{
public:
    int32_t GetKind() const override { return kCallback; }
    NDialogNode* Run(bool& consumed) override;
    NDialogNode* Clone(NDialogNode* parent) const override;

    NDefNode mBlock; // the whole "Callback" block
};

class NDialogCollectionNode : public NDialogNode
{
public:
    int32_t GetKind() const override { return kCollection; }
    NDialogNode* Run(bool& consumed) override;
    NDialogNode* Clone(NDialogNode* parent) const override;
};
