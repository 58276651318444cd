#pragma once
// Riding on a base entity and carrying riders. A rider stands in its base's
// rider list once, in the order it mounted, and points back at its base; the
// script events "OnBased" and "OnUnbased" fire on the base's component with
// that component acting and the rider as the other entity. Short name
// "Basing": the name of its saved state.
//
// The links are plain entity pointers, so both ends let go of each other when
// either is destroyed or its entity is marked dead. Main thread only.

#include "core/NArray.h"
#include "entity/NSerialComponent.h"

class NEntity;

class NBasingComponent : public NRTTIClass<NSerialComponent, "NBasingComponent">
{
public:
    NBasingComponent() = default;
    // Lets go of the riders, then of the base.
    ~NBasingComponent() override;

    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    // When rider is in base's riders: removes it (later riders move down) and
    // fires "OnUnbased" on base. False when it was not there.
    static bool RemoveRider(NBasingComponent* base, NEntity* rider);
    // The entity was marked dead: gives up both roles, drops every rider
    // (removed with RemoveRider, its link cleared) and leaves its base.
    void ReleaseAll();

    const NArray<NEntity*>& GetRiders() const { return mRiders; }
    NArray<NEntity*>& GetRiders() { return mRiders; }
    NEntity* GetBase() const { return mBase; }
    void SetBase(NEntity* base) { mBase = base; }
    bool IsHardAttached() const { return bHardAttached; }
    void SetHardAttached(bool attached) { bHardAttached = attached; }
    bool CanBeParent() const { return bCanBeParent; }
    bool CanBeChild() const { return bCanBeChild; }
    void SetRoles(bool canBeParent, bool canBeChild)
    {
        bCanBeParent = canBeParent;
        bCanBeChild = canBeChild;
    }

private:
    // Leaves the base, when there is one: removed from its riders, link cleared.
    void LeaveBase();
    // Clears the link of a rider that names this entity as its base.
    void UnlinkRider(NEntity* rider) const;

    NArray<NEntity*> mRiders;   // not owned; in mounting order, each once
    NEntity* mBase = nullptr;   // not owned; the entity this one rides on
    bool bHardAttached = false; // the riding is locked
    bool bCanBeParent = false;  // others may ride on this entity
    bool bCanBeChild = false;   // this entity may ride on others
};
