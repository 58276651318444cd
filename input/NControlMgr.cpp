/*
 * Keeps groups of named controls, the inputs bound to them and the queries that read their values.
 * Lookups search linearly by hashed id, and the positions they yield are the same ones the value
 * lists store. A binding change edits a control's own list, then rebuilds the resolved list from
 * it with the active device's translations; prompts and key checks read the resolved list. Press,
 * release and hold queries compare values with a threshold, after a gate that makes a blocked
 * group look missing. A group must exist before its controls and axis mappings are added.
 */
#include "input/NControlMgr.h"

#include "core/NSingletonSlot.h"
#include "core/NTaskList.h"
#include "input/NDeviceTranslations.h"
#include "input/NInputDevices.h"
#include "input/NInputHandler.h"

namespace
{
NSingletonSlot<NControlMgr> gRegistry;
} // namespace

// The group owns its controls, so pointers obtained from AddControl or GetControl die with it.
NControlGroup::~NControlGroup()
{
    for (NControl* control : mControls)
        delete control;
}

NControlMgr* NControlMgr::GetInstance()
{
    return gRegistry.GetOrCreate([] { return new NControlMgr(); });
}

void NControlMgr::DestroyInstance()
{
    gRegistry.Destroy();
}


NControlMgr::NControlMgr()
{
    // Takes the starting device kind from the input handler, so that singleton is reached from
    // inside this constructor.
    UpdateInputKind();
}

NControlMgr::~NControlMgr()
{
    for (NControlGroup* group : mGroups)
        delete group;
    for (NAxisMapping* mapping : mAxisMappings)
        delete mapping;
}

// ---- Building the registry ----

NControlGroup* NControlMgr::AddGroup(NHashedString id, bool blockedByTasks, bool rebindable, bool perFrame, bool hidden)
{
    // A duplicate id gives null and leaves the existing group and its flags untouched, so callers
    // must check the result before using it.
    if (FindGroup(id) >= 0)
        return nullptr;
    NControlGroup* group = new NControlGroup();
    group->mHidden = hidden ? 1 : 0;
    group->mId = id;
    group->mBlockedByTasks = blockedByTasks ? 1 : 0;
    group->mRebindable = rebindable ? 1 : 0;
    group->mPerFrame = perFrame ? 1 : 0;
    mGroups.Add(group);
    return group;
}

NControl* NControlMgr::AddControl(NHashedString groupId, NHashedString controlId, bool hidden)
{
    NControlGroup* group = GetGroup(groupId);
    // Null means either an unknown group or a control that is already there. The same control id
    // may be used again in another group.
    if (!group || FindControl(groupId, controlId) >= 0)
        return nullptr;
    NControl* control = new NControl();
    control->mHidden = hidden ? 1 : 0;
    control->mId = controlId;
    group->mControls.Add(control);
    return control;
}

NAxisMapping* NControlMgr::AddAxisMapping(NHashedString groupId, NHashedString up, NHashedString down,
                                          NHashedString right, NHashedString left)
{
    // Only the group is checked; the four control ids are stored as given, whether or not such
    // controls exist yet.
    if (FindGroup(groupId) < 0)
        return nullptr;
    NAxisMapping* mapping = new NAxisMapping();
    mapping->mGroup = groupId;
    mapping->mUp = up;
    mapping->mDown = down;
    mapping->mRight = right;
    mapping->mLeft = left;
    mAxisMappings.Add(mapping);
    return mapping;
}

int32_t NControlMgr::FindGroup(NHashedString id) const
{
    for (uint32_t i = 0; i < mGroups.GetCount(); ++i)
    {
        if (mGroups[i]->mId == id)
            return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t NControlMgr::FindControl(NHashedString groupId, NHashedString controlId) const
{
    const NControlGroup* group = GetGroup(groupId);
    if (!group)
        return -1;
    for (uint32_t i = 0; i < group->mControls.GetCount(); ++i)
    {
        if (group->mControls[i]->mId == controlId)
            return static_cast<int32_t>(i);
    }
    return -1;
}

NHashedString NControlMgr::GetControlIdAt(NHashedString groupId, int32_t index) const
{
    const NControlGroup* group = GetGroup(groupId);
    // The negative test comes before the cast, which would otherwise turn -1 into a huge unsigned
    // index.
    if (!group || index < 0 || static_cast<uint32_t>(index) >= group->mControls.GetCount())
        return gNullNameId;
    return group->mControls[static_cast<uint32_t>(index)]->mId;
}

int32_t NControlMgr::CountVisibleControls(NHashedString groupId) const
{
    const NControlGroup* group = GetGroup(groupId);
    int32_t count = 0;
    if (group)
    {
        for (const NControl* control : group->mControls)
            count += control->mHidden ? 0 : 1;
    }
    return count;
}

NControlGroup* NControlMgr::GetGroup(NHashedString id) const
{
    const int32_t index = FindGroup(id);
    return index >= 0 ? mGroups[static_cast<uint32_t>(index)] : nullptr;
}

NControl* NControlMgr::GetControl(NHashedString groupId, NHashedString controlId) const
{
    const NControlGroup* group = GetGroup(groupId);
    const int32_t index = FindControl(groupId, controlId);
    return group && index >= 0 ? group->mControls[static_cast<uint32_t>(index)] : nullptr;
}

// ---- Bindings ----

// Only the group changed is resolved again: the others' lists still follow
// their bindings and the active device.

void NControlMgr::Bind(NHashedString groupId, NHashedString controlId, const NControlBinding& binding)
{
    NControlGroup* group = GetGroup(groupId);
    NControl* control = GetControl(groupId, controlId);
    if (!group || !control)
        return;
    // Takes the input from every control of the group first, the target included, so afterwards it
    // sits in one binding of the group and binding it twice adds no duplicate. Other groups may
    // still use the same input.
    RemoveInput(*group, binding);
    NControlBinding fresh = binding;
    // Times belong to resolved bindings, so the stored copy carries none.
    fresh.mTime = 0.0f;
    control->mBindings.Add(fresh);
    ResolveGroup(*group, NDeviceTranslations::GetInstance()->GetActiveDevice());
}

// The control id is ignored: the input is taken from the whole group, whichever control holds it.
void NControlMgr::UnbindInputInGroup(NHashedString groupId, NHashedString, const NControlBinding& binding)
{
    if (NControlGroup* group = GetGroup(groupId))
    {
        RemoveInput(*group, binding);
        ResolveGroup(*group, NDeviceTranslations::GetInstance()->GetActiveDevice());
    }
}

void NControlMgr::RemoveInput(NControlGroup& group, const NControlBinding& binding)
{
    for (NControl* control : group.mControls)
    {
        // Runs backwards so that a removal cannot make the loop skip an element it has not looked
        // at yet.
        for (uint32_t i = control->mBindings.GetCount(); i-- > 0;)
        {
            if (control->mBindings[i].Matches(binding))
                control->mBindings.RemoveAt(i);
        }
    }
}

void NControlMgr::ClearBindings(NHashedString groupId, NHashedString controlId)
{
    if (NControl* control = GetControl(groupId, controlId))
    {
        control->mBindings.SetCount(0);
        ResolveGroup(*GetGroup(groupId), NDeviceTranslations::GetInstance()->GetActiveDevice());
    }
}

void NControlMgr::ClearAllBindings(bool rebindableOnly)
{
    if (!rebindableOnly)
        mKeptControls.clear();
    for (NControlGroup* group : mGroups)
    {
        if (rebindableOnly && !group->mRebindable)
            continue;
        for (NControl* control : group->mControls)
            control->mBindings.SetCount(0);
    }
    // The resolved lists must follow the emptied ones, or cleared controls would go on reading
    // their old inputs.
    ApplyDeviceTranslations();
}

void NControlMgr::ApplyDeviceTranslations()
{
    const NDeviceTranslationSet& entry = NDeviceTranslations::GetInstance()->GetActiveDevice();
    for (NControlGroup* group : mGroups)
        ResolveGroup(*group, entry);
}

void NControlMgr::ResolveGroup(NControlGroup& group, const NDeviceTranslationSet& entry)
{
    for (NControl* control : group.mControls)
    {
        // Every element is written below: sized at once, never emptied first,
        // so its storage is not given back and grown again on each rebuild.
        control->mResolved.SetCount(control->mBindings.GetCount());
        for (uint32_t j = 0; j < control->mBindings.GetCount(); ++j)
        {
            const NControlBinding& binding = control->mBindings[j];
            NControlBinding resolved = binding;
            // The first matching row wins, and its input replaces the binding whole, including the
            // size of an axis direction. The result is not looked up again, so two rows that swap
            // two buttons do not undo each other. Without a match the binding stays as it is.
            for (const NDeviceTranslation& row : entry.mRows)
            {
                if (row.mDefaultInput.Matches(binding))
                {
                    resolved = row.mNewInput;
                    break;
                }
            }
            // After a rebuild all times are equal, so the list order decides which binding is
            // preferred until a time changes.
            resolved.mTime = 0.0f;
            control->mResolved[j] = resolved;
        }
    }
}

NControlBinding NControlMgr::GetActiveBinding(NHashedString groupId, NHashedString controlId) const
{
    const NControl* control = GetControl(groupId, controlId);
    return control ? SelectBindingForKind(*control, mActiveInputKind) : NControlBinding();
}

bool NControlMgr::IsKeyBound(NHashedString groupId, NHashedString controlId, int32_t keyCode) const
{
    const NControl* control = GetControl(groupId, controlId);
    if (!control)
        return false;
    // Searches the resolved list, so the answer reflects translations. Blocking of the group plays
    // no part here.
    for (const NControlBinding& binding : control->mResolved)
    {
        if (binding.mKind == NControlBinding::kButton && binding.mCode == NControlBinding::kKey &&
            binding.GetIndex() == keyCode)
            return true;
    }
    return false;
}

NControlBinding NControlMgr::SelectBindingForKind(const NControl& control, int32_t inputKind)
{
    const NControlBinding* best = nullptr;
    // Lies below time 0, so a binding that has not changed yet can still be chosen. The strict
    // comparison keeps the earlier binding on a tie: times 0, 4.5 and 4.5 pick the second one.
    float bestTime = -1.0f;
    for (const NControlBinding& binding : control.mResolved)
    {
        if (binding.GetInputKind() == inputKind && binding.mTime > bestTime)
        {
            best = &binding;
            bestTime = binding.mTime;
        }
    }
    if (best)
        return *best;
    // With no binding of the wanted kind, the first of any kind is used, or an empty binding when
    // the control has none.
    return control.mResolved.GetCount() > 0 ? control.mResolved[0] : NControlBinding();
}

// ---- State and queries ----

void NControlMgr::UpdateInputKind()
{
    const NInputHandler* handler = NInputHandler::GetInstance();
    // A controller slot takes precedence over an open joystick; keyboard and mouse remain when
    // there is neither.
    if (handler->GetControllerSlot() >= 0)
        mActiveInputKind = NControlBinding::kGameController;
    else if (handler->IsJoystickOpen())
        mActiveInputKind = NControlBinding::kJoystick;
    else
        mActiveInputKind = NControlBinding::kKeyboardMouse;
}

bool NControlMgr::IsGroupBlocked(const NControlGroup& group) const
{
    return group.mBlockedByTasks && NTaskList::GetInstance()->IsBlocked();
}

const NControl* NControlMgr::GetLiveControl(NHashedString groupId, NHashedString controlId) const
{
    const NControlGroup* group = GetGroup(groupId);
    // Treating a blocked group like a missing one gives the value and threshold queries their idle
    // answer, 0 or false. A release is not reported during a block either, so code waiting for one
    // must allow for that.
    if (!group || IsGroupBlocked(*group))
        return nullptr;
    return GetControl(groupId, controlId);
}

float NControlMgr::GetValue(NHashedString groupId, NHashedString controlId) const
{
    const NControl* control = GetLiveControl(groupId, controlId);
    return control ? control->mValue : 0.0f;
}

bool NControlMgr::IsPressed(NHashedString groupId, NHashedString controlId, float threshold) const
{
    const NControl* control = GetLiveControl(groupId, controlId);
    // Needs a crossing between the two values: with threshold 0.5, going from 0.2 to 0.6 counts,
    // while 0.5 to 0.6 does not, since 0.5 already reached it.
    return control && control->mPreviousValue < threshold && threshold <= control->mValue;
}

bool NControlMgr::IsReleased(NHashedString groupId, NHashedString controlId, float threshold) const
{
    const NControl* control = GetLiveControl(groupId, controlId);
    // The mirror of IsPressed: with threshold 0.5, going from 0.5 to 0.4 counts as a release.
    return control && control->mValue < threshold && threshold <= control->mPreviousValue;
}

bool NControlMgr::IsHeld(NHashedString groupId, NHashedString controlId, float threshold) const
{
    const NControl* control = GetLiveControl(groupId, controlId);
    return control && threshold <= control->mValue;
}

bool NControlMgr::IsUp(NHashedString groupId, NHashedString controlId, float threshold) const
{
    const NControl* control = GetLiveControl(groupId, controlId);
    return control && control->mPreviousValue < threshold;
}

bool NControlMgr::IsPressedRepeat(NHashedString groupId, NHashedString controlId)
{
    // The cast is valid because controls are created non-const; it is needed because this query
    // writes the repeat timer.
    NControl* control = const_cast<NControl*>(GetLiveControl(groupId, controlId));
    if (!control)
        return false;
    if (IsPressed(groupId, controlId, 0.5f))
    {
        // The first repeat waits 0.35 seconds and later ones 0.075. This method sets and tests the
        // timer but does not count it down.
        control->mRepeatTimer = 0.35f;
        return true;
    }
    if (IsHeld(groupId, controlId, 0.5f) && control->mRepeatTimer <= 0.0f)
    {
        control->mRepeatTimer = 0.075f;
        return true;
    }
    return false;
}

bool NControlMgr::AnyInputActive() const
{
    for (const NControlGroup* group : mGroups)
    {
        for (const NControl* control : group->mControls)
        {
            // Reads the values directly, so controls of blocked groups count too, while negative
            // values do not.
            if (control->mValue > 0.0f)
                return true;
        }
    }
    return false;
}

// ---- Control value lists ----

void NControlMgr::ListControls(NArray<NControlValueEntry>& list, const NArray<NHashedString>& excludedGroups) const
{
    list.SetCount(0);
    for (uint32_t g = 0; g < mGroups.GetCount(); ++g)
    {
        if (excludedGroups.Contains(mGroups[g]->mId))
            continue;
        for (uint32_t c = 0; c < mGroups[g]->mControls.GetCount(); ++c)
        {
            NControlValueEntry entry;
            // Positions refer to the whole registry, not to the filtered list, so leaving groups
            // out does not shift them.
            entry.mGroupIndex = static_cast<int32_t>(g);
            entry.mControlIndex = static_cast<int32_t>(c);
            list.Add(entry);
        }
    }
}

void NControlMgr::SampleValues(NArray<NControlValueEntry>& list) const
{
    for (NControlValueEntry& entry : list)
    {
        // The positions are not checked, so the list must come from ListControls on this registry.
        // AddGroup and AddControl append at the end, which keeps earlier entries on the same
        // controls.
        const NControl* control =
            mGroups[static_cast<uint32_t>(entry.mGroupIndex)]->mControls[static_cast<uint32_t>(entry.mControlIndex)];
        entry.mValue = control->mValue;
        // A value of 0.75 after 0.25 gives a change of 0.5.
        entry.mChange = control->mValue - control->mPreviousValue;
    }
}

// Writes the current value and leaves the previous one alone, so the queries see an applied change
// as an edge: previous 0 with 1 applied is a press at threshold 0.5. Positions must be valid, as
// for SampleValues.
void NControlMgr::ApplyValues(const NArray<NControlValueEntry>& list)
{
    for (const NControlValueEntry& entry : list)
        mGroups[static_cast<uint32_t>(entry.mGroupIndex)]->mControls[static_cast<uint32_t>(entry.mControlIndex)]->mValue =
            entry.mValue;
}
