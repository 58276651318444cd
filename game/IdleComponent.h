#pragma once
// Watches for an unattended game in demo mode (a show floor): when no control
// has been touched for 45 seconds of play, or 15 seconds while the pause menu
// is open, it opens the demo idle menu, which counts down and returns the game
// to the title screen unless someone resumes. Any input resets the count; a
// menu other than the pause menu freezes it. Outside demo mode it counts but
// opens nothing. Short name "Idle"; attached by a definition (the world
// tree's, so it runs while a game does). Ticks in kFrameGroup. Main thread only.

#include "core/NTickMgr.h"
#include "entity/NSerialComponent.h"

class IdleComponent : public NRTTIClass<NSerialComponent, "IdleComponent">, public NTickable
{
public:
    static constexpr float kPlayIdleLimit = 45.0f; // seconds
    static constexpr float kMenuIdleLimit = 15.0f; // seconds, while a menu blocks the game

    IdleComponent();

    NHashedString GetComponentName() const override;
    // Nothing of it is saved.
    void Save(NDefNode& /*node*/, NArray<NString>& /*strings*/) override {}

    // The count: reset by input, frozen under a menu that stops it.
    void Tick(float dt, uint8_t mask) override;
    // In demo mode, past the limit: the demo idle menu, and the count from 0.
    void LateTick(float dt, uint8_t mask) override;

    float GetIdleTime() const { return mIdleTime; }

private:
    float mIdleTime = 0.0f; // seconds without input
};
