#pragma once
// The static scene around the play: the pool table (built when the world is
// spawned, finely for drawing and coarsely as the collision triangle mesh the
// balls roll on), the sky sphere and a ring of slowly turning clouds. Spawned
// from "BrackwinWorld.ndd" at the start of a game, whose definition gives it
// a spatial, a renderable and a collision component. Main thread only.

#include "core/NArray.h"
#include "core/NTickMgr.h"
#include "core/NVector.h"
#include "entity/NEntity.h"

class NParticleEmitter;

inline constexpr int kCloudClusters = 32;
inline constexpr int kCloudsPerCluster = 96;

class BrackwinWorld : public NRTTIClass<NEntity, "BrackwinWorld">, public NTickable
{
public:
    BrackwinWorld();
    // Releases the render objects' materials and buffers.
    ~BrackwinWorld() override;

    // Builds the table, the sky and the clouds.
    void OnSpawned() override;

    void Tick(float /*dt*/, uint8_t /*mask*/) override {}
    // Moves the clouds (kLateGroup).
    void LateTick(float dt, uint8_t mask) override;

    // Places the cloud particles for the game clock t.
    void PlaceClouds(float t);

    NParticleEmitter* GetCloudEmitter() const { return mCloudEmitter; }
    const NArray<Vec3>& GetClusterDirections() const { return mClusterDirections; }

private:
    NArray<NEntity*> mOwnedObjects;          // deleted with the world
    NParticleEmitter* mCloudEmitter = nullptr; // owned by the renderable component
    NArray<Vec3> mClusterDirections;
    NArray<Vec3> mCloudOffsets;
};

// Enters the world's class in the game's entity table.
void RegisterBrackwinWorld();
// Spawns the world from "BrackwinWorld.ndd" (the caller keeps it and deletes
// it with DeleteEntity); null when the spawn is refused.
BrackwinWorld* SpawnBrackwinWorld();
