/*
 * Runs one burst of particles from spawn to self-deletion. OnSpawned obtains an emitter, attaches
 * it to the render group and the renderable component, makes this entity its parameter source and
 * seeds the particles. Tick then moves the particles in one tick group and adds up the age in
 * another, and LateTick acts on that age. The destructor detaches the emitter before handing it
 * on. Without a renderable component mEmitter stays null, and Tick moves nothing.
 */
#include "game/Explosion.h"

#include "app/NAppFrame.h"
#include "core/MathUtil.h"
#include "core/Random.h"
#include "entity/ComponentAccess.h"
#include "entity/NDeleteComponent.h"
#include "entity/NRenderableComponent.h"
#include "game/BrackwinApp.h"
#include "game/GameMaterials.h"
#include "physics/NSpatialComponent.h"
#include "platform/Platform.h"
#include "render/NEffect.h"
#include "render/NParticleEmitter.h"
#include "render/NRenderer.h"

#include <cmath>

namespace
{
// Interned while the program starts, not in the frame of the first bomb.
const NHashedString kEmitterId = NHashedString::FromText("__WORLD_REND_Explosions");
const NHashedString kGroupId = NHashedString::FromText("Explosions Group");

// Clamps before the cast, because converting a float outside the range of uint8_t is undefined in
// C++. Fractions are cut off, so 127.5 gives 127.
uint8_t Byte(float value)
{
    return static_cast<uint8_t>(value <= 0.0f ? 0.0f : (value >= 255.0f ? 255.0f : value));
}
} // namespace

Explosion::~Explosion()
{
    NRenderableComponent* renderables = GetComponent<NRenderableComponent>(this);
    if (renderables == nullptr || mEmitter == nullptr)
        return;
    // The component and the emitter must both let go first: the emitter can outlive this
    // explosion, and a parameter source left in it would point to a destroyed object.
    renderables->TakeRenderable(kEmitterId);
    mEmitter->RemoveParamSource(this);
    mEmitter->mParticles.SetCount(0);
    BrackwinApp* app = BrackwinApp::GetInstance();
    if (app == nullptr || !app->KeepExplosionEmitter(mEmitter))
    {
        // The material is reached through the emitter, so it has to be deleted before it.
        delete mEmitter->mMaterial;
        delete mEmitter;
    }
    mEmitter = nullptr;
}

void Explosion::OnSpawned()
{
    NRenderableComponent* renderables = GetComponent<NRenderableComponent>(this);
    if (renderables == nullptr)
        return;
    BrackwinApp* app = BrackwinApp::GetInstance();
    mEmitter = app != nullptr ? app->TakeExplosionEmitter() : nullptr;
    if (mEmitter == nullptr)
        mEmitter = MakeExplosionEmitter();
    NRenderer::GetInstance()->AddToRenderGroup(mEmitter, kGroupId);
    renderables->AddRenderable(kEmitterId, mEmitter);
    mEmitter->AddParamSource(this);

    mEmitter->mParticles.SetCount(kParticleCount);
    for (NParticle& particle : mEmitter->mParticles)
    {
        // A reused emitter may still hold values from an earlier blast, so each particle starts
        // from defaults.
        particle = NParticle();
        Vec3 direction;
        RandomUnitVec3(direction);
        // The cube root fills the ball evenly.
        const float r = std::cbrt(static_cast<float>(PlatformRand()) / 32767.0f);
        // The first three user values are the velocity, at most 30 sideways and 10 in z, which
        // makes a flattened ball. A random value of 4096 gives r = 0.5, so a direction along x
        // starts at 15.
        particle.mUser[0] = 30.0f * direction.x * r;
        particle.mUser[1] = 30.0f * direction.y * r;
        particle.mUser[2] = 10.0f * direction.z * r;
        particle.mColor = NColor32(255, 128, 0, 255);
        particle.mAngle = static_cast<float>(PlatformRand()) / 32768.0f * kTwoPi;
        // Size stays zero until the first StepParticle sets it from the age.
        particle.mHalfWidth = 0.0f;
        particle.mHalfHeight = 0.0f;
        // The fourth user value is the particle's age, started at random below 1 so that the
        // particles are spread over the colour ramp from the outset.
        particle.mUser[3] = static_cast<float>(PlatformRand()) / 32768.0f;
    }
    mAge = 0.0f;
}

// Neighbouring branches meet at their limits: green is 255 on both sides of 0.35 and 128 on both
// sides of 0.5. At t = 0.175 blue is halfway down, giving (255, 255, 127) with alpha 44.
NColor32 Explosion::RampColour(float t)
{
    NColor32 colour;
    if (t < 0.35f)
        colour = NColor32(255, 255, Byte(255.0f - 255.0f * (t / 0.35f)), 0);
    else if (t < 0.5f)
        colour = NColor32(255, Byte(255.0f - 127.0f * ((t - 0.35f) / 0.15f)), 0, 0);
    else if (t < 0.65f)
        colour = NColor32(255, Byte(128.0f - 128.0f * ((t - 0.5f) / 0.15f)), 0, 0);
    else
        colour = NColor32(Byte(255.0f - 255.0f * Clamp01((t - 0.65f) * 4.0f)), 0, 0, 0);
    colour.a = Byte(t * 255.0f);
    return colour;
}

float Explosion::RampSize(float t)
{
    const float s = 1.25f * t + 1.0f;
    return s * s;
}

// Velocity is updated before position, so the move uses the new speed: with dt = 0.1 a sideways
// speed of 30 drops to 27 and moves the particle 2.7, while z speed gains 1. The spin is two turns
// a second. Age keeps growing past 1, but the clamp holds size and colour at the end of their
// ramps.
void Explosion::StepParticle(NParticle& particle, float dt)
{
    float* velocity = particle.mUser;
    particle.mUser[3] += dt;
    velocity[0] -= dt * velocity[0];
    velocity[1] -= dt * velocity[1];
    velocity[2] += 10.0f * dt;
    particle.mPosition += Vec3(velocity[0], velocity[1], velocity[2]) * dt;
    particle.mAngle -= dt * kTwoPi * 2.0f;
    const float t = Clamp(particle.mUser[3], 0.0f, 1.0f);
    const float size = RampSize(t);
    particle.mHalfWidth = size;
    particle.mHalfHeight = size;
    particle.mColor = RampColour(t);
}

void Explosion::Tick(float dt, uint8_t mask)
{
    if ((mask & kLateGroup) && mEmitter != nullptr)
    {
        for (NParticle& particle : mEmitter->mParticles)
            StepParticle(particle, dt);
    }
    if (mask & kFixedStepGroup)
        mAge += dt;
}

void Explosion::LateTick(float /*dt*/, uint8_t mask)
{
    // An age of exactly kLifetime still counts as alive.
    if (!(mask & kFixedStepGroup) || mAge <= kLifetime)
        return;
    if (NDeleteComponent* deletion = GetComponent<NDeleteComponent>(this))
        deletion->Delete(true);
}

bool Explosion::SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin)
{
    static const NHashedString wvpId = NHashedString::FromText("wvpMat");
    static const NHashedString worldId = NHashedString::FromText("worldMat");
    NSpatialComponent* spatial = GetComponent<NSpatialComponent>(this);
    NAppFrame* game = NAppFrame::Get();
    if (spatial != nullptr && game != nullptr && (parameter->mNameId == wvpId || parameter->mNameId == worldId))
    {
        const NMatrix world = spatial->GetWorldMatrix();
        // The world matrix stands on the left of the product, so it is applied before the view and
        // projection.
        parameter->SetMatrix(parameter->mNameId == wvpId ? world * game->GetViewProjectionMatrix() : world);
        return true;
    }
    return NShaderParamSource::SetShaderParam(parameter, techniqueId, origin);
}

NParticleEmitter* MakeExplosionEmitter()
{
    auto* emitter = new NParticleEmitter();
    emitter->mMaterial = new ExplosionMaterial();
    emitter->mParticles.SetFixed(true);
    emitter->mParticles.Reserve(Explosion::kParticleCount);
    return emitter;
}
