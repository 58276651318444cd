#pragma once
// Footstep, jump and landing sounds. Short name "Walk": the name of its
// definition block and of its saved state (nothing is saved). After loading it
// follows the entity's movement through the physics component's ground-move,
// jump and land lists; without a physics component it does nothing.
//
// The sounds are played by the hashed ids of their file names on the SFX bus
// ("footstep_concrete_walk_01.wav" .. "_22", "whoosh_swish_med_01.wav" ..
// "_05", "footstep_concrete_land_v2_01.wav" .. "_06"), variants picked with
// the engine's 15-bit rand. The engine's package holds them; the first walk
// component that follows a physics component loads them into memory under
// those names, for every walker after it too. Main thread only.

#include "core/NVector.h"
#include "entity/NSerialComponent.h"

#include <cstdint>

class NEntity;
struct NCollisionHit;

class NWalkComponent : public NRTTIClass<NSerialComponent, "NWalkComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
    void PostLoad(NHandle spawner, bool restored) override;

    // The physics component's callbacks; each gets the moving entity first.
    static void OnGroundMove(NEntity* entity, Vec3& displacement);
    static void OnJump(NEntity* entity, int32_t jump);
    static void OnLand(NEntity* entity, const NCollisionHit& hit, bool effects);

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
