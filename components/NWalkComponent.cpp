#include "components/NWalkComponent.h"

#include "audio/NAudioMgr.h"
#include "core/MathUtil.h"
#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"
#include "entity/NEntity.h"
#include "entity/ScriptServices.h"
#include "entity/VerbServices.h"
#include "physics/NCollisionMgr.h"
#include "platform/Platform.h"

#include <cstdio>

NWalkComponent::PhysicsHooks NWalkComponent::sPhysics;

namespace
{
NHashedString SfxBus()
{
    const NVerbServices& verbs = GetVerbServices();
    return verbs.sfxBusId ? verbs.sfxBusId() : gNullNameId;
}

// A variant number from 1 to count.
int32_t PickVariant(int32_t count)
{
    return 1 - int32_t((float(PlatformRand()) + 0.5f) / 32768.0f * float(-count));
}

NHashedString VariantName(const char* format, int32_t variant)
{
    char name[64];
    snprintf(name, sizeof(name), format, variant);
    return NHashedString::FromText(name);
}

NHashedString WalkFootstep()
{
    return VariantName("footstep_concrete_walk_%02d.wav", PickVariant(22));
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
    if (GetOwner() && sPhysics.attachCallbacks)
        sPhysics.attachCallbacks(GetOwner());
}

void NWalkComponent::PlayFootstep(bool testVoice)
{
    NAudioMgr* audio = NAudioMgr::GetInstance();
    const uint32_t voice = audio->CreateVoiceByName(WalkFootstep(), SfxBus());
    if (testVoice && voice == 0)
        return;
    audio->SetVoiceVolume(voice, mFootstepVolume, 0.0f);
    mFootstepVolume += ExpSmoothingFactor(0.25f, 1.0f) * (0.6f - mFootstepVolume);
    audio->PlayVoice(voice, false, 0.0f);
}

bool NWalkComponent::OnGroundMove(NEntity* entity, const Vec3& displacement)
{
    NWalkComponent* walk = GetComponent<NWalkComponent>(entity);
    if (!walk)
        return false;
    const float distance = Vec3Length(displacement);
    if (distance == 0.0f)
    {
        walk->mFootstepVolume = 1.0f;
        return false;
    }
    walk->mStrideCountdown -= distance;
    if (walk->mStrideCountdown > 0.0f)
        return false;
    walk->mStrideCountdown = walk->mStrideLength;
    const NScriptServices& services = GetScriptServices();
    if (services.isGrounded && services.isGrounded(entity))
        walk->PlayFootstep(false);
    return false;
}

bool NWalkComponent::OnJump(NEntity* entity)
{
    if (!GetComponent<NWalkComponent>(entity))
        return false;
    NAudioMgr* audio = NAudioMgr::GetInstance();
    const NHashedString whoosh = VariantName("whoosh_swish_med_%02d.wav", PickVariant(5));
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
    return false;
}

bool NWalkComponent::OnLand(NEntity* entity, const NCollisionHit* /*hit*/, bool effects)
{
    NWalkComponent* walk = GetComponent<NWalkComponent>(entity);
    if (!walk)
        return false;
    if (!effects)
    {
        walk->PlayFootstep(true);
        return false;
    }
    float intensity = 0.0f;
    Vec3 previous;
    Vec3 current;
    float terminal = 0.0f;
    if (sPhysics.landingVelocities && sPhysics.landingVelocities(entity, previous, current, terminal))
    {
        const float before = Vec3Length(Vec3Project(gUpVector, previous));
        const float after = Vec3Length(Vec3Project(gUpVector, current));
        intensity = Clamp01((before > after ? before : after) / terminal);
    }
    walk->mStrideCountdown = walk->mStrideLength;
    if (intensity > walk->mFootstepVolume)
        walk->mFootstepVolume = intensity;
    const NHashedString land = VariantName("footstep_concrete_land_v2_%02d.wav", PickVariant(6));
    NAudioMgr::GetInstance()->PlaySoundEx(land, SfxBus(), false, 0.0f, intensity, 0.0f, 0.0f);
    return false;
}

NComponent* FindOrCreateWalkComponent(NEntity* entity)
{
    return FindOrCreateComponent<NWalkComponent>(entity);
}
