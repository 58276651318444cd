#pragma once
// The registry of named controls. Game and engine code never ask for a key or
// a button: they ask whether a control such as "Jump" of group "Gameplay" is
// pressed, held or released, or what its value is. Each control keeps the
// player's bindings and a resolved list in which joystick bindings are
// translated for the selected device (NDeviceTranslations); the control
// update turns the resolved bindings into the control's value through a
// response curve. Four controls of one group can form a two-dimensional stick
// (NAxisMapping). The registry also remembers the kind of device the player
// used last, which decides the prompts shown and whether the cursor shows.
//
// Groups and controls are found by hashed name; every lookup fails soft
// (false, 0, an empty binding). Bindings come from the default table, from
// "ControlBindings.bnd" and from the rebinding menus.
//
// Ownership: a singleton made on first use, owning every group, control and
// axis mapping, deleted by the engine teardown (DestroyInstance). Main thread
// only.

#include "core/NArray.h"
#include "core/NHashedString.h"
#include "core/NString.h"
#include "input/NControlBinding.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct NDeviceTranslationSet;

struct NControlCurve
{
    float mExponent = 1.0f;  // power applied to the input magnitude
    float mBase = 1.0f;      // the value the ramp restarts from
    float mThreshold = 1.0f; // the magnitude that starts the ramp clock
    float mDelay = 0.0f;     // seconds after the start before the ramp grows
    float mRate = 1.0f;      // per second: speed of the ramp's approach
    float mRamp = 1.0f;      // the current cap on the curved magnitude
    float mStartTime = INFINITY; // update clock seconds; infinite while not started
};

struct NControl
{
    NControlCurve mCurve;
    uint8_t mHidden = 0;              // not listed in the bindings menus
    NHashedString mId;
    NArray<NControlBinding> mBindings; // the player's list (what the file stores)
    NArray<NControlBinding> mResolved; // one per binding, translated; read for values
    float mMouseScale = 1.0f;         // on the raw value while a mouse axis drives it
    float mScale = 1.0f;              // on the curved value otherwise
    float mValue = 0.0f;
    float mPreviousValue = 0.0f;
    float mRawValue = 0.0f;           // the plain sum of the resolved bindings' values
    uint8_t mActive = 0;              // a resolved binding was nonzero in the last update
    uint8_t mMouseDriven = 0;         // a mouse axis was nonzero in the last update
    float mRepeatTimer = 0.0f;        // seconds; IsPressedRepeat
};

struct NControlGroup
{
    ~NControlGroup();

    uint8_t mHidden = 0;        // left out of the control-groups menu
    NHashedString mId;
    NArray<NControl*> mControls; // owned, in creation order
    uint8_t mBlockedByTasks = 0; // reads as idle while a blocking task runs
    uint8_t mRebindable = 0;     // the player may edit its bindings
    uint8_t mPerFrame = 0;       // updated once per frame, else in every fixed step
    uint8_t mEngine = 0;         // an engine group: its names are in "EngineControls", not "Controls"
};

// A two-dimensional stick made of four controls of one group.
struct NAxisMapping
{
    NControlCurve mCurve;
    NHashedString mGroup;
    NHashedString mUp;    // negative y
    NHashedString mDown;  // positive y
    NHashedString mRight; // positive x
    NHashedString mLeft;  // negative x
    float mPreviousX = 0.0f; // previous unit direction
    float mPreviousY = 0.0f;
    float mDirectionChangeThreshold = -0.1f; // dot product below which the ramp restarts
};

// One control's value for the input recorder.
struct NControlValueEntry
{
    int32_t mGroupIndex = 0;
    int32_t mControlIndex = 0;
    float mChange = 0.0f;     // value - previous value at the last sample
    float mValue = 0.0f;
    int32_t mReadPosition = 0; // the recorder's playback position
};

// What a control prompt shows: the binding text of a control for the device
// kind in use, rebuilt only when that binding changes. The localized-text
// holder of the menus carries one.
struct NControlPrompt
{
    NHashedString mGroupId;
    NHashedString mControlId;
    uint8_t mBracketed = 0;       // wrap a plain text in "[" and "]"
    NString mText;                // the result
    NControlBinding mLastShown;   // all zero until shown; cleared on a language change
};

class NControlMgr
{
public:
    static NControlMgr* GetInstance();
    static void DestroyInstance();

    ~NControlMgr();

    // ---- Building the registry ----
    NControlGroup* AddGroup(NHashedString id, bool blockedByTasks, bool rebindable, bool perFrame, bool hidden);
    NControl* AddControl(NHashedString groupId, NHashedString controlId, bool hidden);
    NAxisMapping* AddAxisMapping(NHashedString groupId, NHashedString up, NHashedString down, NHashedString right,
                                 NHashedString left);
    int32_t FindGroup(NHashedString id) const;
    int32_t FindControl(NHashedString groupId, NHashedString controlId) const;
    NHashedString GetControlIdAt(NHashedString groupId, int32_t index) const;
    int32_t CountVisibleControls(NHashedString groupId) const;
    NControlGroup* GetGroup(NHashedString id) const;
    NControl* GetControl(NHashedString groupId, NHashedString controlId) const;
    const NArray<NControlGroup*>& GetGroups() const { return mGroups; }
    const NArray<NAxisMapping*>& GetAxisMappings() const { return mAxisMappings; }

    // ---- Bindings ----
    void Bind(NHashedString groupId, NHashedString controlId, const NControlBinding& binding);
    void UnbindInputInGroup(NHashedString groupId, NHashedString controlId, const NControlBinding& binding);
    void ClearBindings(NHashedString groupId, NHashedString controlId);
    // Without rebindableOnly also what a file kept for controls this build lacks.
    void ClearAllBindings(bool rebindableOnly);
    void ApplyDeviceTranslations();
    NControlBinding GetActiveBinding(NHashedString groupId, NHashedString controlId) const;
    // Whether the key (the input handler's code) is one the control reads.
    bool IsKeyBound(NHashedString groupId, NHashedString controlId, int32_t keyCode) const;
    static NControlBinding SelectBindingForKind(const NControl& control, int32_t inputKind);

    // ---- State and queries ----
    void UpdateInputKind();
    int32_t GetActiveInputKind() const { return mActiveInputKind; }
    void SetActiveInputKind(int32_t kind) { mActiveInputKind = kind; }
    float GetValue(NHashedString groupId, NHashedString controlId) const;
    bool IsPressed(NHashedString groupId, NHashedString controlId, float threshold) const;
    bool IsReleased(NHashedString groupId, NHashedString controlId, float threshold) const;
    bool IsHeld(NHashedString groupId, NHashedString controlId, float threshold) const;
    bool IsUp(NHashedString groupId, NHashedString controlId, float threshold) const;
    bool IsPressedRepeat(NHashedString groupId, NHashedString controlId);
    bool AnyInputActive() const;

    // ---- Control value lists (the input recorder) ----
    void ListControls(NArray<NControlValueEntry>& list, const NArray<NHashedString>& excludedGroups) const;
    void SampleValues(NArray<NControlValueEntry>& list) const;
    void ApplyValues(const NArray<NControlValueEntry>& list);

    // ---- Values ----
    float EvaluateBindings(NControl& control, bool& active, bool& mouse, int32_t& activeInputKind, float time);
    // phase: kFrameGroup the per-frame groups, kFixedStepGroup the others and
    // the axis mappings (the tick groups of the frame loop's two phases).
    void Update(float delta, float time, int32_t phase);
    // The handler dropped the keys (NInputHandler::DropKeys): the controls
    // nothing else holds now read at rest, so a key tapped again before the
    // next update presses its control anew.
    void RestDroppedKeys();

    // ---- Texts ----
    // The display text of the control's binding for the kind in use; markup
    // is raised when it names a pad input (its text may hold glyph images).
    NString GetBindingText(NHashedString groupId, NHashedString controlId, bool& markup) const;
    const NString& GetPrimaryBindingText(NControlPrompt& prompt, bool* changed) const;

    // ---- "ControlBindings.bnd" ----
    std::vector<uint8_t> BuildBindingsFile() const;
    bool WriteBindings(const char* path) const;
    // Defaults, then the file over them; a missing file is written with the
    // defaults. A file that is damaged, not a regular file or not this
    // program's (another build's tag, an older or a newer format version) is
    // reported and kept under another name before the next write
    // (core/UserFile.h).
    void ReadBindings(const char* path);
    // The file's bindings over the current ones. 1 applied, 0 ignored (not
    // this program's file), -1 damaged (nothing applied); why, when given,
    // says what the file is or what is wrong with it.
    int32_t ReadBindingsBytes(std::span<const uint8_t> bytes, std::string* why = nullptr);

private:
    NControlMgr();
    bool IsGroupBlocked(const NControlGroup& group) const;
    // The control, or null when missing or its group is blocked.
    const NControl* GetLiveControl(NHashedString groupId, NHashedString controlId) const;
    void UpdateAxisMapping(NAxisMapping& mapping, float delta, float time);
    // Takes the input from every control of the group.
    static void RemoveInput(NControlGroup& group, const NControlBinding& binding);
    // Rebuilds the resolved lists of the group's controls.
    static void ResolveGroup(NControlGroup& group, const NDeviceTranslationSet& entry);
    // Keeps what a file gave a control this build lacks, within what is kept
    // (keptBytes counts it); the last of the same names wins.
    void KeepControl(NControlGroup* group, const std::string& groupName, const std::string& controlName,
                     const NArray<NControlBinding>& bindings, size_t& keptBytes);

    // Bindings a file gave controls this build does not have (another
    // version's), written back as they were read: after the controls of
    // their group, or in groups of their own after the registry's.
    struct NKeptControl
    {
        NControlGroup* group = nullptr; // null: a group the registry lacks
        std::string groupName;          // as the file gave it
        std::string controlName;
        NArray<NControlBinding> bindings;
    };
    std::vector<NKeptControl> mKeptControls;
    uint32_t mDroppedKeptControls = 0; // beyond what is kept, by the last read

    NArray<NControlGroup*> mGroups;      // owned, in creation order
    NArray<NAxisMapping*> mAxisMappings; // owned, in creation order
    int32_t mActiveInputKind = NControlBinding::kKeyboardMouse;
};
