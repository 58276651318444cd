#pragma once
// What the entity layer asks of classes that live in the libraries above it
// (collision, basing, respawn). The program installs one object with the
// engine's registry rows (programs/common/EngineParts.cpp) and checks it is
// there before the game starts; until then (a library test that installs
// none) nothing is done, as for an entity without the components they stand
// for. Main thread only.

#include "core/NArray.h"
#include "core/NServiceSlot.h"

class NEntity;
class NHashedString;
class NRTTIBase;

class NEntityServices
{
public:
    // Marking an entity dead: its collision component disables all its
    // primitives; its basing component drops its riders and leaves its base.
    virtual void DisableCollision(NEntity* entity) = 0;
    virtual void ReleaseBasing(NEntity* entity) = 0;
    // After a spawn: the respawn component remembers the definition list it
    // can rebuild the entity from (a non-empty list only).
    virtual void SetRespawnDefinitions(NEntity* entity, const NArray<NHashedString>& definitions) = 0;
    // The object holding a collision primitive's transform source (the spatial
    // component of the primitive's entity); null for any other object and for
    // a primitive without a source.
    virtual NRTTIBase* CollisionPrimitiveOwner(NRTTIBase* object) = 0;

protected:
    ~NEntityServices() = default;
};

// The process-wide object; null until installed.
inline NEntityServices* GetEntityServices() { return NServiceSlot<NEntityServices>::Get(); }
inline void SetEntityServices(NEntityServices* services) { NServiceSlot<NEntityServices>::Set(services); }
