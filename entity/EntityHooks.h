#pragma once
// What the entity layer asks of classes that live in the libraries above it
// (collision, basing, respawn). The program installs the hooks with the
// engine's registry rows; a hook left null does nothing, as for an entity
// without the component it stands for. Main thread only.

#include "core/NArray.h"

class NEntity;
class NHashedString;
class NRTTIBase;

struct NEntityHooks
{
    // Marking an entity dead: its collision component disables all its
    // primitives; its basing component drops its riders and leaves its base.
    void (*disableCollision)(NEntity* entity) = nullptr;
    void (*releaseBasing)(NEntity* entity) = nullptr;
    // After a spawn: the respawn component remembers the definition list it
    // can rebuild the entity from (a non-empty list only).
    void (*setRespawnDefinitions)(NEntity* entity, const NArray<NHashedString>& definitions) = nullptr;
    // The object holding a collision primitive's transform source (the spatial
    // component of the primitive's entity); null for any other object and for
    // a primitive without a source.
    NRTTIBase* (*collisionPrimitiveOwner)(NRTTIBase* object) = nullptr;
};

void SetEntityHooks(const NEntityHooks& hooks);
const NEntityHooks& GetEntityHooks();
