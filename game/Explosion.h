#pragma once
// The fireball where a bomb toy exploded, spawned from "Explosion.ndd": 512
// particles fly out from its centre, rise, spin, grow and run from white
// through yellow, orange and red to black; after one second the explosion
// deletes itself. Its definition must give it Spatial and Renderable
// components (and Delete to go by itself). It draws with the emitter the game
// keeps ready (BrackwinApp::TakeExplosionEmitter) and gives it back when it
// goes, so a bomb going off makes no buffers; without a game it makes its own.
// Main thread only.

#include "core/NColor.h"
#include "entity/NActorEntity.h"

class NParticleEmitter;
struct NParticle;

class Explosion : public NRTTIClass<NActorEntity, "Explosion">
{
public:
    static constexpr int32_t kParticleCount = 512;
    static constexpr float kLifetime = 1.0f;

    // Gives the emitter back to the game, or deletes it with its material.
    ~Explosion() override;

    void OnSpawned() override;
    // kLateGroup: the particles; kFixedStepGroup: the age.
    void Tick(float dt, uint8_t mask) override;
    // kFixedStepGroup: gone after its lifetime.
    void LateTick(float dt, uint8_t mask) override;
    // "wvpMat" and "worldMat" from the spatial component's world matrix.
    bool SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin) override;

    // One particle's step of dt seconds.
    static void StepParticle(NParticle& particle, float dt);
    // The colour ramp: white, yellow at 0.35, orange at 0.5, red at 0.65,
    // black from 0.9; alpha rises with t.
    static NColor32 RampColour(float t);
    // Width and height: (1.25 t + 1)^2.
    static float RampSize(float t);

    NParticleEmitter* GetEmitter() const { return mEmitter; }
    float mAge = 0.0f;

private:
    NParticleEmitter* mEmitter = nullptr; // stored in the renderable component, taken back at the end
};

// An emitter with its explosion material (owned by the emitter's holder) and
// its particle list made for kParticleCount particles, kept when emptied.
NParticleEmitter* MakeExplosionEmitter();
