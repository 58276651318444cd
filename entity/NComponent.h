#pragma once
// Components: what an entity is and does comes from the components attached
// to it. Every component class derives from NComponent, most through
// NDefinedComponent (loads from a definition block, keeps "Event" lists) and
// NSerialComponent (also saves its state under a short name and restores it).
//
// Ownership: the entity owns its components. A component is created by
// CreateComponent<T> (entity/ComponentAccess.h), which sets its owner, and is
// destroyed only by NEntity::DeleteComponents; it never removes itself from
// its entity's map. Main thread only.

#include "core/NRTTIBase.h"

#include <cstdint>

class NEntity;

class NComponent : public NRTTIClass<NRTTIBase, "NComponent">
{
public:
    NComponent() = default;
    NComponent(const NComponent&) = delete;
    NComponent& operator=(const NComponent&) = delete;

    // Called once, right after the owner is set and before the component is
    // put into the entity's map.
    virtual void OnAttached() {}

    NEntity* GetOwner() const { return mOwner; }
    // Set once by the create operation; never changed afterwards.
    void SetOwner(NEntity* owner) { mOwner = owner; }

    int32_t GetSortOrder() const { return mSortOrder; }
    void SetSortOrder(int32_t order) { mSortOrder = order; }

private:
    NEntity* mOwner = nullptr; // not owned; null only before attachment
    int32_t mSortOrder = 0;    // ascending order of the restore, post-load and save walks
};
