#pragma once
// The rules that take capsule toys out of play and count the player's
// strikes: the pocket radars at the bottoms of the six pocket wells, what a
// pocketed toy does (sounds, healing the healed entity, a one-up taking back
// a strike), what a toy caught in a blast does, and the bomb explosion (the
// blast, a strike that may end the game, the fireball).
//
// A toy leaves play exactly once: the first of pocketing, blast or explosion
// marks it dead and gives its place back to the spawner; a dead toy no longer
// reacts, and a bomb explodes at most once. Main thread only.

#include "entity/NActorEntity.h"

#include <cstdint>

class NEntity;

// The entity whose health pocketed fruit restores.
inline constexpr uint32_t kHealedEntityGuid = 0x80000003u;

// Spawned from "PocketRadar.ndd" at the bottom of each pocket well; its
// collision component's active primitive notices what drops into the
// pocket and stops nothing.
class PocketRadar : public NRTTIClass<NActorEntity, "PocketRadar">
{
public:
    void OnSpawned() override;
    void Tick(float /*dt*/, uint8_t /*mask*/) override {}
    void LateTick(float /*dt*/, uint8_t /*mask*/) override {}
};

// A toy's PocketableComponent callback: the toy dropped into the radar's pocket.
bool ToyPocketed(NEntity* toy, NEntity* radar);
// A toy's VolatileComponent callback: the toy is within the bomb's blast.
bool ToyBlasted(NEntity* toy, NEntity* bomb);
// The bomb goes off: nothing when it is dead already or went off before.
void ExplodeToy(NEntity* bomb);
