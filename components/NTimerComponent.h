#pragma once
// Named countdown timers. Each timer has a duration, may loop, runs or is
// paused, and runs its "OnElapsed" actions (with the owning entity acting)
// when it runs out. Timers are declared by "Timer" blocks, started, stopped
// and reset by the script verb "timer", counted down in the fixed steps
// (kFixedStepGroup) and saved as "Timer" blocks holding the remaining time and the
// running flag; loading merges a definition block and a saved block of one
// name into one entry. Short name "Timer". Main thread only.

#include "core/NTickMgr.h"
#include "core/NTreeMap.h"
#include "entity/NSerialComponent.h"

struct NTimerEntry
{
    NDefNode OnElapsed = NDefNode::GetNull(); // children: the actions
    float Duration = -1.0f;                   // seconds; only a positive one counts down
    bool Looping = false;
    float Remaining = -1.0f;                  // seconds; negative: never started
    bool Active = false;
};

class NTimerComponent : public NRTTIClass<NSerialComponent, "NTimerComponent">, public NTickable
{
public:
    NTimerComponent();

    void Load(const NDefNode& block, NArray<NString>& strings, bool fromSave) override;
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    void Tick(float dt, uint8_t mask) override;
    void LateTick(float /*dt*/, uint8_t /*mask*/) override {}

    // The entry of the name, made with the defaults when missing.
    NTimerEntry& FindOrInsert(NHashedString name) { return mTimers.FindOrInsert(name); }
    const NTreeMap<NHashedString, NTimerEntry>& GetTimers() const { return mTimers; }

private:
    NTreeMap<NHashedString, NTimerEntry> mTimers; // ascending name id
};
