#pragma once
// A particle emitter draws a list of particles, each a rectangle around its
// centre, turned by its own angle and drawn in one colour, in one draw call
// per batch of up to 8192 particles. The emitter keeps one vertex buffer of
// four vertices per batch slot, made once: the centre, a second vector (fed
// as the vertex normal) and the colour of each particle, the fixed corner
// coordinates (0, 0), (1, 0), (0, 1), (1, 1), and each corner's offset from
// the centre in the particle's plane (second texture coordinate). The
// effect's vertex program places the corners; which plane is its choice.
//
// What the particles do belongs to the game, which sizes and fills the
// particle list and updates it every frame; the emitter only reads it when
// it draws. The emitter owns the list and its device buffers, and renews the
// buffers after a renderer reset (it registers itself for that). Main thread
// only.

#include "core/NColor.h"
#include "core/NVector.h"
#include "render/NRenderable.h"

#include <cstdint>

// One particle: fourteen 32-bit values.
struct NParticle
{
    Vec3 mPosition;                          // the centre
    Vec3 mNormal;                            // handed to the effect as the vertex normal
    float mUser[4] = {};                     // the game's (velocity, age); not read here
    float mAngle = 0.0f;                     // radians, counter-clockwise
    float mHalfWidth = 1.0f;
    float mHalfHeight = 1.0f;
    NColor32 mColor{255, 255, 255, 255};     // red, green, blue, alpha, as the COLOR stream takes them
};

static_assert(sizeof(NParticle) == 56, "a particle is fourteen 32-bit values");

class NParticleEmitter : public NRTTIClass<NMesh, "NParticleEmitter">
{
public:
    static constexpr uint32_t kParticleCapacity = 8192;

    // Makes the buffers at once (the renderer must run).
    NParticleEmitter();
    // Releases the buffers and leaves the renderer's reset list.
    ~NParticleEmitter() override;

    // Draws the particle list in batches: each rewrites the per-particle
    // streams the technique pass reads, from slot 0 for its particles alone,
    // and draws 6 indices per particle of the batch.
    void Draw(NRenderer& renderer, NRenderableInst* instance) override;
    bool HasDrawing() const override { return mVertexBuffer && mIndexBuffer && mParticles.GetCount() > 0; }
    // Makes the vertex and index buffers (releasing any it holds) and joins
    // the renderer's reset list.
    void CreateDeviceResources() override;

    NArray<NParticle> mParticles;
    uint32_t mParticleCapacity = kParticleCapacity; // particles per batch
    uint32_t mVertexCapacity = 0;                   // 4 per particle slot
    uint32_t mIndexCount = 0;                       // 6 per particle slot
};

// The sine of the particle rotation: the table sine of the core library,
// linear between its 256 entries (so TableSinFixed(-x) = -TableSinFixed(x)).
float TableSinFixed(float x);
