/*
 * Runs named countdowns and executes a timer's actions when its time is up. Load merges blocks
 * into mTimers by name, and Save writes just Remaining and Active, so duration, looping and
 * actions must come from the definition again. Tick brings a timer's state up to date before
 * running its actions, because those may change the same timer.
 */
#include "components/NTimerComponent.h"

#include "components/BlockReading.h"
#include "entity/ComponentAccess.h"

#include <cmath>
#include <cstdio>

NTimerComponent::NTimerComponent() : NTickable(kFixedAndLateGroups)
{
}

void NTimerComponent::Load(const NDefNode& block, NArray<NString>& strings, bool fromSave)
{
    NSerialComponent::Load(block, strings, fromSave);
    static const NHashedString timerId = NHashedString::FromText("Timer");
    static const NHashedString nameId = NHashedString::FromText("Name");
    static const NHashedString loopingId = NHashedString::FromText("Looping");
    static const NHashedString onElapsedId = NHashedString::FromText("OnElapsed");
    ForEachChildNamed(block, timerId, [this](const NDefNode& timer) {
        if (!timer.HasAttribute(nameId))
            return;
        NTimerEntry& entry = FindOrInsert(timer.GetAttribute(nameId).ToHashedString());
        float duration = 0.0f;
        // For example, a 10 second timer with 4 left has run 6, so a new duration of 8 leaves 2.
        // Duration is overwritten last because that sum needs the old one.
        if (ReadBlockFloat(timer, FixedName<"Duration">(), duration))
        {
            // A new duration keeps the time already run.
            entry.Remaining = entry.Remaining < 0.0f ? duration : duration - (entry.Duration - entry.Remaining);
            entry.Duration = duration;
        }
        if (timer.HasAttribute(loopingId))
            entry.Looping = timer.GetAttribute(loopingId).EqualsNoCase("true");
        const NDefNode& onElapsed = timer.FindChild(0, onElapsedId);
        if (!onElapsed.IsNull())
            entry.OnElapsed = onElapsed;
        // Read after the duration, so a saved remaining time replaces the one worked out above.
        ReadBlockFloat(timer, FixedName<"Remaining">(), entry.Remaining);
        ReadBlockBool(timer, FixedName<"Active">(), entry.Active);
    });
}

NHashedString NTimerComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Timer");
    return id;
}

void NTimerComponent::Save(NDefNode& node, NArray<NString>& /*strings*/)
{
    static const NHashedString timerId = NHashedString::FromText("Timer");
    static const NHashedString nameId = NHashedString::FromText("Name");
    static const NHashedString remainingId = NHashedString::FromText("Remaining");
    static const NHashedString activeId = NHashedString::FromText("Active");
    for (const auto* entry = mTimers.GetFirst(); entry != nullptr; entry = entry->Successor())
    {
        NDefNode timer;
        timer.SetName(timerId);
        timer.SetAttribute(nameId, entry->GetKey().GetText());
        char remaining[64];
        snprintf(remaining, sizeof(remaining), "%f", entry->GetValue().Remaining);
        timer.SetAttribute(remainingId, remaining);
        timer.SetAttribute(activeId, entry->GetValue().Active ? "true" : "false");
        node.AddChild(timer);
    }
}

void NTimerComponent::Tick(float dt, uint8_t mask)
{
    // The constructor registers for the late group too; counting dt there as well would run the
    // timers too fast.
    if ((mask & kFixedStepGroup) == 0)
        return;
    // The names first: an elapsed timer's actions may add timers. One list
    // serves every timer component: ticks never nest.
    static NArray<NHashedString> names = [] {
        NArray<NHashedString> fixed;
        fixed.SetFixed(true);
        return fixed;
    }();
    names.RemoveAll();
    for (const auto* entry = mTimers.GetFirst(); entry != nullptr; entry = entry->Successor())
        names.Add(entry->GetKey());
    const NHandle self = HandleOf(GetOwner());
    for (const NHashedString name : names)
    {
        // Looked up afresh for each name, since the actions of an earlier timer may have changed
        // the map.
        NTimerEntry* entry = &mTimers.FindOrInsert(name);
        // The duration test also keeps a zero divisor from fmod below, which would yield NaN.
        if (!entry->Active || entry->Duration <= 0.0f)
            continue;
        entry->Remaining -= dt;
        if (entry->Remaining > 0.0f)
            continue;
        // Done before the actions run, so a one-shot timer that restarts itself stays active.
        entry->Active = entry->Looping;
        // Whole missed periods at once: a long step on a short timer fires once
        // and never spins.
        entry->Remaining = std::fmod(entry->Remaining, entry->Duration);
        // fmod keeps the sign of its first argument: with a duration of 2, -5 becomes -1 and then
        // 1. An exact 0 becomes a full period, so Remaining ends above 0 and a stopped one-shot is
        // refilled too.
        if (entry->Remaining <= 0.0f)
            entry->Remaining += entry->Duration;
        // A copy: the actions may restart or reload this very timer.
        const NDefNode actions = entry->OnElapsed;
        RunActions(actions, self, NHandle());
    }
}
