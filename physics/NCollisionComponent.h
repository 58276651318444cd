#pragma once
// Collision and its primitives. The component owns its entity's collision
// primitives by name; one of them is the active one (the default one until
// another is activated), and exclusive primitives take part only while they
// are the active one. Short name "Collision": the name of its saved state;
// nothing of it is saved. Main thread only.

#include "core/NTreeMap.h"
#include "entity/NSerialComponent.h"

#include <cstdint>

class NCollisionInterface;

class NCollisionComponent : public NRTTIClass<NSerialComponent, "NCollisionComponent">
{
public:
    NCollisionComponent() = default;
    // Deletes the primitives.
    ~NCollisionComponent() override;

    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    // Takes ownership of primitive under name; one already there is deleted.
    void AddPrimitive(NHashedString name, NCollisionInterface* primitive);
    // The primitive of that name (the empty name: the default one), or null.
    NCollisionInterface* GetPrimitive(NHashedString name) const;
    // The active primitive's name: the default one's until another is active.
    NHashedString GetActivePrimitiveId() const;
    NCollisionInterface* GetActivePrimitive() const;
    void SetDefaultPrimitiveId(NHashedString name) { mDefaultPrimitiveId = name; }
    void SetActivePrimitiveId(NHashedString name) { mActivePrimitiveId = name; }
    uint32_t GetSweepMask() const { return mSweepMask; }
    void SetSweepMask(uint32_t mask) { mSweepMask = mask; }

    // Enables or disables every primitive, in name order; an exclusive one
    // is enabled only while it is the active one. A primitive enabled where it
    // overlaps others touches them at once: both sides hear of it.
    void EnablePrimitives(bool enable);
    // Deletes every primitive and empties the map.
    void DeletePrimitives();

private:
    uint32_t mSweepMask = 0xFFFFFFFFu;                 // groups this entity's queries test
    NHashedString mDefaultPrimitiveId = gEmptyNameId;  // the primitive marked "Default"
    NHashedString mActivePrimitiveId = gEmptyNameId;   // the empty name: the default one
    NTreeMap<NHashedString, NCollisionInterface*> mPrimitives; // owned
};
