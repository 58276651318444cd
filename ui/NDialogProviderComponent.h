#pragma once
// The speaking side of a dialog. Short name "DialogProvider": the name of its
// definition block and of its saved state (nothing is saved).
//
// Loading parses the block's "Tree" children into one dialog tree and its
// "Format" children into panels. Begin runs a fresh clone of the tree: the
// walk runs node after node until it reaches a dialog node other than the
// one shown, which is shown (its text, description and icon) together with
// the options collected on the way. Advance walks on from there; when no
// dialog node is left the dialog is over. The consumer
// (ui/NDialogConsumerComponent.h) takes copies of this state.
//
// Actions run by the walk may start dialogs themselves; a Begin or Advance
// asked for while the walk runs is refused, so the walk never loses the tree
// under it. A walk runs at most kMaxRunsPerWalk nodes.
//
// Ownership: the component owns the parsed tree, the running copy and the
// nodes of the return stack. Main thread only.

#include "core/NArray.h"
#include "core/NDelegateList.h"
#include "core/NHandle.h"
#include "core/NString.h"
#include "core/NTreeMap.h"
#include "entity/NSerialComponent.h"

#include <cstdint>

class NDialogEntryNode;
class NDialogNode;
class NDialogOptionNode;
class NDialogProviderComponent;
class NDialogTree;

// A function making the node for a "Callback" block: given the provider, its
// consumer's handle, the block, the parent the node will have and a flag
// (always false). It returns a new node, which the caller then owns, or null.
using NDialogCallbackList =
    NDelegateList<NDialogNode*(NDialogProviderComponent*, NHandle, const NDefNode&, NDialogNode*, bool)>;

struct NDialogOptionEntry
{
    NString text;
    NDialogOptionNode* option = nullptr; // inside the running copy; not owned
};

struct NDialogStackEntry
{
    NDialogNode* node = nullptr; // owned
    bool flag = false;
    int32_t first = -1;
    int32_t second = -1;
};

struct NDialogPanel
{
    NHashedString name;
    NHashedString usageHint;
    float w = 0.0f;
    float h = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
};

class NDialogProviderComponent : public NRTTIClass<NSerialComponent, "NDialogProviderComponent">
{
public:
    // Node runs one walk may make; only data that keeps feeding itself (a
    // template using itself) gets there.
    static constexpr uint32_t kMaxRunsPerWalk = 100000;

    NDialogProviderComponent();
    ~NDialogProviderComponent() override;

    NHashedString GetComponentName() const override;
    // Events first; then, for a block named "DialogProvider", every "Format"
    // child's panels and every "Tree" child's nodes.
    void Load(const NDefNode& block, NArray<NString>& strings, bool fromSave) override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    // ---- Definition ----
    // The "Panel" children of a "Format" block; a panel without "Name" is skipped.
    void LoadPanels(const NDefNode& format);
    // The first "Tree" becomes the tree; the children of later ones join it.
    void AddTree(const NDefNode& block);
    // The node one block makes, with its subtree, or null.
    NDialogNode* ParseTree(const NDefNode& block, NDialogNode* parent);

    // ---- The walk ----
    // Starts the dialog from the top of a fresh copy; without a tree nothing starts.
    void Begin();
    // Walks to the next dialog node and shows it; true when one was shown.
    bool Advance(bool append, bool noBreak);
    // node ends where the walk stopped: a dialog node to show (true) or null.
    bool Step(NDialogNode*& node);
    bool StepToNext(NDialogNode*& node, NDialogNode* parent);
    void ShowDialogNode(NDialogEntryNode* dialog, bool append, bool noBreak);
    void AddOption(const NString& text, NDialogOptionNode* option);

    // ---- Callbacks ----
    // Adds a node-making function under the name.
    void AddCallback(NHashedString name, NDialogCallbackList::Function function);
    // Calls every function of the name in order (the list is made empty when
    // missing); the last answer is the result and the nodes it replaces are
    // deleted. Null when the name has no functions.
    NDialogNode* InvokeCallbacks(NHashedString name, const NDefNode& block, NDialogNode* parent);

    // ---- State ----
    NHandle GetConsumerHandle() const { return mConsumerHandle; }
    void SetConsumerHandle(NHandle consumer) { mConsumerHandle = consumer; }
    const NString& GetText() const { return mText; }
    const NString& GetDescription() const { return mDescription; }
    const NString& GetIcon() const { return mIcon; }
    const NArray<NDialogOptionEntry>& GetOptions() const { return mOptions; }
    int32_t GetSelectedOption() const { return mSelectedOption; }
    void SetSelectedOption(int32_t index) { mSelectedOption = index; }
    const NDialogTree* GetTree() const { return mTree; }
    NDialogTree* GetRunning() const { return mRunning; }
    NDialogEntryNode* GetCurrent() const { return mCurrent; }
    NArray<NDialogStackEntry>& GetReturnStack() { return mReturnStack; }
    const NTreeMap<NHashedString, NDialogPanel>& GetPanels() const { return mPanels; }

private:
    // Deletes the nodes of the return stack, top first, and empties it.
    void ClearReturnStack();
    // Moves node to the first enterable node after it among parent's children,
    // climbing out of parents that have none left; null and false at the top.
    static bool ClimbToNext(NDialogNode*& node, NDialogNode* parent);
    // The first enterable child at or after index in parent, or null.
    static NDialogNode* NextEnterable(const NDialogNode* parent, uint32_t index);

    NHandle mConsumerHandle;                              // null until a dialog starts
    NTreeMap<NHashedString, NDialogCallbackList> mCallbacks;
    NString mText;                                        // accumulated over chained dialog nodes
    NString mDescription;
    NString mIcon;
    NArray<NDialogOptionEntry> mOptions;                  // in the order collected
    int32_t mSelectedOption = 0;                          // index into mOptions
    NDialogTree* mTree = nullptr;                         // owned; never changed after load
    NDialogTree* mRunning = nullptr;                      // owned; the copy being run
    NDialogEntryNode* mCurrent = nullptr;                 // inside mRunning, or null
    NArray<NDialogStackEntry> mReturnStack;
    NTreeMap<NHashedString, NDialogPanel> mPanels;
    bool mWalking = false;                                // a walk is running
    uint32_t mRunsLeft = 0;                               // of the running walk
};
