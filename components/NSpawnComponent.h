#pragma once
// Makes its entity a spawner. On a countdown ("FirstSpawn", then "NextSpawn"
// after every spawn) an autonomous spawner, or the script verb "spawn" for
// any spawner, creates an entity from the "Template" definition, within the
// limits on live ("MaxSpawn") and total ("MaxEver") spawns. The entity is
// placed at the best-scoring spawn point (a live entity carrying "Tag", not
// among the "MRU" most recently used) or at the spawner, with a random
// spread and a launch velocity, given the spawner as its handler, and
// remembered across saves while it lives ("OnSpawned" fires with it as the
// other entity). Entities the anim component spawns under one of the "Trap"
// names are adopted the same way.
//
// Counts read from definitions and saved state are held to what the data
// can supply. Short name "Spawn"; ticks in kFixedStepGroup. Main thread only.

#include "core/NArray.h"
#include "core/NTickMgr.h"
#include "core/NVector.h"
#include "entity/NSerialComponent.h"

#include <cstdint>

class NEntity;

struct NSpawnWeights
{
    float OffscreenWeight = -10000.0f;
    float OnscreenWeight = 10000.0f;
    float DistanceWeight = -1.0f;
    float FacingWeight = 128.0f;
    float MovingWeight = 128.0f;
};

// The spawn-point ordering: -1 when a scores at least as high as b, else 1.
// Points further than 136 units from the camera's x count as off screen.
// player, its facing and velocity and the camera may each be missing; their
// terms are then left out.
int CompareSpawnPoints(NEntity* a, NEntity* b, const NSpawnWeights& weights);

class NSpawnComponent : public NRTTIClass<NSerialComponent, "NSpawnComponent">, public NTickable
{
public:
    // The most entries "MRU" may ask for.
    static constexpr int32_t kMaxRecentSpawnPoints = 256;

    NSpawnComponent();

    void Load(const NDefNode& block, NArray<NString>& strings, bool fromSave) override;
    void PostLoad(NHandle spawner, bool restored) override;
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    void Tick(float dt, uint8_t mask) override;
    void LateTick(float /*dt*/, uint8_t /*mask*/) override {}

    NEntity* DoSpawn();
    void AdoptTrapSpawn(NHashedString spawnName, NEntity* entity);
    // The delete component's follower callback of the spawner entity.
    static void OnSpawnedEntityDeleted(NEntity* spawner, NEntity* deleted, int32_t, int32_t, int32_t);
    // Room for count more spawns right now (the script condition "canspawn").
    bool CanSpawn(int32_t count) const;
    uint32_t GetLiveCount() const { return SpawnedHandles.GetCount() + TransientHandles.GetCount(); }

    float SpawnTimer = 0.0f;
    int32_t MaxSpawn = 0;
    int32_t MaxEver = 0; // 0: no limit
    float FirstSpawn = 0.0f;
    float NextSpawn = 0.0f;
    bool bAutonomous = false;
    NString Template;    // with ".ndd"
    bool bInheritLocation = false;
    bool bApplySpawnVel = false;
    bool bOffscreen = false;
    NArray<NHashedString> TrapNames;
    NArray<NHandle> SpawnedHandles;
    NArray<NHandle> TransientHandles;
    int32_t NumEver = 0;
    NHashedString SpawnPointTag = gNullNameId;
    bool bActive = true;
    NHashedString RNGName = gNullNameId;
    NSpawnWeights Weights;
    float Radius = 0.0f;
    float VelX = 0.0f;
    float VelY = -200.0f;
    float VelXRange = 0.0f;
    float VelYRange = 0.0f;
    uint32_t TemplateGUID = 0xFFFFFFFFu;
    NArray<NHandle> RecentSpawnPoints;

private:
    void PostSpawn(NEntity* entity);
    // Two draws from the spawner's generator; false without one.
    bool DrawTwo(float& first, float& second);
    Vec2 RandomPointAround(float x, float y);
    Vec2 SpawnVelocity();
    void PlaceAtSpawnPoint(NEntity* entity);
};
