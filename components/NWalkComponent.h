#pragma once
// Footstep, jump and landing sounds. Short name "Walk": the name of its
// definition block and of its saved state (nothing is saved). After loading it
// follows the entity's movement through the physics component's ground-move,
// jump and land callbacks; without a physics component it does nothing.
//
// The sounds are played by the hashed ids of their file names on the SFX bus
// ("footstep_concrete_walk_01.wav" .. "_22", "whoosh_swish_med_01.wav" ..
// "_05", "footstep_concrete_land_v2_01.wav" .. "_06"), variants picked with
// the engine's 15-bit rand. Main thread only.

#include "core/NVector.h"
#include "entity/NSerialComponent.h"

#include <cstdint>

class NEntity;
struct NCollisionHit;

class NWalkComponent : public NRTTIClass<NSerialComponent, "NWalkComponent">
{
public:
    // What the walk component needs of the physics component, whose movement
    // lists are not part of this library yet. Its owner installs the entries;
    // while they are null the entity counts as having no physics component.
    struct PhysicsHooks
    {
        // Appends OnGroundMove, OnJump and OnLand to the entity's physics
        // component's lists; false without a physics component.
        bool (*attachCallbacks)(NEntity* entity) = nullptr;
        // The spatial component's previous and current velocity and the
        // physics component's terminal velocity; false without both.
        bool (*landingVelocities)(NEntity* entity, Vec3& previous, Vec3& current, float& terminal) = nullptr;
    };
    static PhysicsHooks sPhysics;

    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
    void PostLoad(NHandle spawner, bool restored) override;

    // The physics component's callbacks; each gets the moving entity first and
    // answers false.
    static bool OnGroundMove(NEntity* entity, const Vec3& displacement);
    static bool OnJump(NEntity* entity);
    static bool OnLand(NEntity* entity, const NCollisionHit* hit, bool effects);

    float GetStrideCountdown() const { return mStrideCountdown; }
    float GetFootstepVolume() const { return mFootstepVolume; }
    float GetStrideLength() const { return mStrideLength; }

private:
    // Plays a walk footstep at the footstep volume, which then falls towards 0.6.
    void PlayFootstep(bool testVoice);

    float mStrideCountdown = 6.2f;
    float mFootstepVolume = 1.0f;
    float mStrideLength = 6.2f;
};
