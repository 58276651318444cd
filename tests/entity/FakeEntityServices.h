#pragma once
// The entity layer's hooks as a test fills them: each hook a test sets runs
// its function; the others go to the fallback (the hooks installed before,
// when there are any) or do nothing.

#include "entity/EntityServices.h"

#include <functional>

class FakeEntityServices final : public NEntityServices
{
public:
    NEntityServices* fallback = nullptr;
    std::function<void(NEntity*)> disableCollision;
    std::function<void(NEntity*)> releaseBasing;
    std::function<NRTTIBase*(NRTTIBase*)> collisionPrimitiveOwner;

    void DisableCollision(NEntity* entity) override
    {
        if (disableCollision)
            disableCollision(entity);
        else if (fallback)
            fallback->DisableCollision(entity);
    }
    void ReleaseBasing(NEntity* entity) override
    {
        if (releaseBasing)
            releaseBasing(entity);
        else if (fallback)
            fallback->ReleaseBasing(entity);
    }
    void SetRespawnDefinitions(NEntity* entity, const NArray<NHashedString>& definitions) override
    {
        if (fallback)
            fallback->SetRespawnDefinitions(entity, definitions);
    }
    NRTTIBase* CollisionPrimitiveOwner(NRTTIBase* object) override
    {
        if (collisionPrimitiveOwner)
            return collisionPrimitiveOwner(object);
        return fallback ? fallback->CollisionPrimitiveOwner(object) : nullptr;
    }
};
