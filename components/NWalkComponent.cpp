/*
 * Turns the physics component's movement callbacks into sounds. PostLoad loads the variants and
 * hooks three static functions, which find the walk component again from the entity they are
 * given. Ground movement spends a stride countdown and plays a step when it runs out; jumps and
 * landings play their own variants. The footstep volume is shared between them: standing still
 * sets it to 1, a hard landing can raise it, and PlayFootstep pulls it towards 0.6.
 */
#include "components/NWalkComponent.h"

#include "audio/NAudioMgr.h"
#include "core/MathUtil.h"
#include "core/NIndexedNames.h"
#include "entity/ComponentAccess.h"
#include "entity/NEntity.h"
#include "entity/VerbServices.h"
#include "physics/NCollisionMgr.h"
#include "physics/NPhysicsComponent.h"
#include "physics/NSpatialComponent.h"
#include "platform/Platform.h"

#include <cstdio>

namespace
{
constexpr char kWalkFootstep[] = "footstep_concrete_walk_%02d.wav";
constexpr char kWhoosh[] = "whoosh_swish_med_%02d.wav";
constexpr char kLanding[] = "footstep_concrete_land_v2_%02d.wav";

NHashedString SfxBus()
{
    const NVerbServices& verbs = GetVerbServices();
    return verbs.app != nullptr ? verbs.app->SfxBusId() : gNullNameId;
}

// A variant number from 1 to count.
int32_t PickVariant(int32_t count)
{
    // The product is negative and the cast cuts towards zero: with count 22, a rand of 0 gives 1 -
    // 0 = 1 and a rand of 32767 gives 1 - (-21) = 22.
    return 1 - int32_t((float(PlatformRand()) + 0.5f) / 32768.0f * float(-count));
}

NHashedString WalkFootstep()
{
    return IndexedName<kWalkFootstep>(PickVariant(22));
}

// Every variant under the name it is played by; a sound already registered
// is found, not loaded again.
void LoadWalkSounds()
{
    // The counts must agree with those given to PickVariant (22, 5 and 6); a larger one there
    // would pick a name this table does not load.
    static const struct
    {
        const char* mFormat;
        NHashedString (*mName)(int32_t variant);
        int32_t mCount;
    } kSounds[] = {{kWalkFootstep, &IndexedName<kWalkFootstep>, 22},
                   {kWhoosh, &IndexedName<kWhoosh>, 5},
                   {kLanding, &IndexedName<kLanding>, 6}};
    NAudioMgr* audio = NAudioMgr::GetInstance();
    for (const auto& sound : kSounds)
    {
        for (int32_t variant = 1; variant <= sound.mCount; ++variant)
        {
            char file[64];
            snprintf(file, sizeof(file), sound.mFormat, variant);
            audio->LoadSound(file, sound.mName(variant));
        }
    }
}
} // namespace

NHashedString NWalkComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Walk");
    return id;
}

void NWalkComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

void NWalkComponent::PostLoad(NHandle /*spawner*/, bool /*restored*/)
{
    NPhysicsComponent* physics = Cast<NPhysicsComponent>(GetOwner());
    if (physics == nullptr)
        return;
    LoadWalkSounds();
    physics->mGroundMoveCallbacks.Add(&OnGroundMove);
    physics->mJumpCallbacks.Add(&OnJump);
    physics->mLandCallbacks.Add(&OnLand);
}

void NWalkComponent::PlayFootstep(bool testVoice)
{
    NAudioMgr* audio = NAudioMgr::GetInstance();
    const uint32_t voice = audio->CreateVoiceByName(WalkFootstep(), SfxBus());
    // Only the tested call gives up without a voice; the untested one still moves the volume on
    // below.
    if (testVoice && voice == 0)
        return;
    audio->SetVoiceVolume(voice, mFootstepVolume, 0.0f);
    mFootstepVolume += ExpSmoothingFactor(0.25f, 1.0f) * (0.6f - mFootstepVolume);
    audio->PlayVoice(voice, false, 0.0f);
}

void NWalkComponent::OnGroundMove(NEntity* entity, Vec3& displacement)
{
    NWalkComponent* walk = GetComponent<NWalkComponent>(entity);
    if (!walk)
        return;
    const float distance = Vec3Length(displacement);
    if (distance == 0.0f)
    {
        // The first step after a stop is loud again; the distance already walked towards it is
        // kept.
        walk->mFootstepVolume = 1.0f;
        return;
    }
    walk->mStrideCountdown -= distance;
    if (walk->mStrideCountdown > 0.0f)
        return;
    // The overshoot is dropped: with 0.2 left, a move of 0.5 gives -0.3 and the next stride is
    // again the full 6.2. A stride that ends in the air is used up silently.
    walk->mStrideCountdown = walk->mStrideLength;
    const NPhysicsComponent* physics = GetComponent<NPhysicsComponent>(entity);
    if (physics != nullptr && physics->bGrounded)
        walk->PlayFootstep(false);
}

void NWalkComponent::OnJump(NEntity* entity, int32_t /*jump*/)
{
    if (!GetComponent<NWalkComponent>(entity))
        return;
    NAudioMgr* audio = NAudioMgr::GetInstance();
    const NHashedString whoosh = IndexedName<kWhoosh>(PickVariant(5));
    // Each of the two sounds is skipped on its own when it gets no voice; stride and footstep
    // volume stay as they are.
    if (const uint32_t voice = audio->CreateVoiceByName(whoosh, SfxBus()))
    {
        audio->SetVoiceVolume(voice, 0.75f, 0.0f);
        audio->PlayVoice(voice, false, 0.0f);
    }
    if (const uint32_t voice = audio->CreateVoiceByName(WalkFootstep(), SfxBus()))
    {
        audio->SetVoiceVolume(voice, 0.35f, 0.0f);
        audio->PlayVoice(voice, false, 0.0f);
    }
}

void NWalkComponent::OnLand(NEntity* entity, const NCollisionHit& /*hit*/, bool effects)
{
    NWalkComponent* walk = GetComponent<NWalkComponent>(entity);
    if (!walk)
        return;
    if (!effects)
    {
        walk->PlayFootstep(true);
        return;
    }
    float intensity = 0.0f;
    NSpatialComponent* spatial = GetComponent<NSpatialComponent>(entity);
    const NPhysicsComponent* physics = GetComponent<NPhysicsComponent>(entity);
    if (spatial != nullptr && physics != nullptr)
    {
        // The larger vertical speed of the two states counts, so a fall already stopped in the
        // current state is still heard: 30 before, 0 after and a terminal velocity of 60 give 0.5.
        const float before = Vec3Length(Vec3Project(gUpVector, spatial->GetPrevious().mVelocity));
        const float after = Vec3Length(Vec3Project(gUpVector, spatial->GetCurrent().mVelocity));
        intensity = Clamp01((before > after ? before : after) / physics->TERMINAL_VELOCITY);
    }
    walk->mStrideCountdown = walk->mStrideLength;
    // Only ever raised here, so a soft landing does not quieten the following steps.
    if (intensity > walk->mFootstepVolume)
        walk->mFootstepVolume = intensity;
    const NHashedString land = IndexedName<kLanding>(PickVariant(6));
    NAudioMgr::GetInstance()->PlaySoundEx(land, SfxBus(), false, 0.0f, intensity, 0.0f, 0.0f);
}
