#pragma once
// A limited life: the entity is deleted for good once its lifetime has run
// down in the fixed steps, and its renderables blink ever faster over the
// last "Slow" and "Fast" seconds (20 and 40 pi radians per second of render
// time, each entity at its own random phase). Short name "Lifetime"; saves
// the time left and the phase.

#include "core/NTickMgr.h"
#include "entity/NSerialComponent.h"

class NLifetimeComponent : public NRTTIClass<NSerialComponent, "NLifetimeComponent">, public NTickable
{
public:
    NLifetimeComponent();

    void Load(const NDefNode& block, NArray<NString>& strings, bool fromSave) override;
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    void Tick(float dt, uint8_t mask) override;
    void LateTick(float dt, uint8_t mask) override;

    float LifetimeRemaining = 10.0f; // seconds
    float FlickerStagger = 0.0f;     // radians
    float Slow = 3.0f;               // seconds left when the slow blink starts
    float Fast = 1.0f;               // seconds left when the fast blink starts
};
