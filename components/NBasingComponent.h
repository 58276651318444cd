#pragma once
// Riding on a base entity and carrying riders. When a move meets another
// entity from above and their roles allow it ("Role": parent, child, both),
// the upper one becomes a rider of the lower one: the base's spatial
// component carries it along and hands on its rotation changes. A rider
// stands in its base's rider list once, in the order it mounted, and points
// back at its base; "OnBased" and "OnUnbased" fire on the base's component
// with that component acting and the rider as the other entity. A locked
// ("hard-attached") rider keeps its base until it is unbased with force and
// is placed by its attachment component at a fixed offset instead.
//
// The links are plain entity pointers, so both ends let go of each other when
// either is destroyed or its entity is marked dead. Short name "Basing"
// (also "Base"); nothing of it is saved. Main thread only.

#include "core/NArray.h"
#include "core/NDelegateList.h"
#include "core/NVector.h"
#include "entity/NSerialComponent.h"

class NEntity;
struct NCollisionHit;

class NBasingComponent : public NRTTIClass<NSerialComponent, "NBasingComponent">
{
public:
    // (rider entity, base entity) after the base carried the rider one step.
    using CarriedHandlers = NDelegateList<void(NEntity*, NEntity*)>;

    NBasingComponent() = default;
    // Drops the riders, then leaves the base.
    ~NBasingComponent() override;

    void Load(const NDefNode& block, NArray<NString>& strings, bool fromSave) override;
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    // A contact of mover's move with other: the mover mounts other when it
    // touched it from above, else other mounts the mover when it came from below.
    static void TryBase(NBasingComponent* mover, const NCollisionHit& hit, NBasingComponent* other);
    // rider mounts base when their roles allow and the normal is within about
    // 37 degrees of up.
    static bool TryMount(NBasingComponent* base, NBasingComponent* rider, const Vec3& normal);
    // Makes rider ride on the object behind the handle, unless rider is locked
    // to a base, the two are hostile, or the new base has no basing component
    // or is dead.
    static void SetBase(NBasingComponent* rider, NHandle base);
    // Appends the entity once and fires "OnBased".
    static void AddRider(NBasingComponent* base, NEntity* rider);
    // When rider is in base's riders: removes it (later riders move down) and
    // fires "OnUnbased" on base. False when it was not there.
    static bool RemoveRider(NBasingComponent* base, NEntity* rider);
    // Leaves the current base unless locked (force leaves anyway); true when
    // a rider was removed.
    static bool Unbase(NBasingComponent* rider, bool force);
    // Every rider leaves.
    static void ClearRiders(NBasingComponent* base);
    // Locks rider to its base at the current distance between the two.
    static void HardAttachNow(NBasingComponent* rider);
    // Makes rider ride on base locked at offset from the base's origin, as a
    // carried object: a plain link of both ends, without the rider events.
    static void CarryLocked(NBasingComponent* rider, NBasingComponent* base, const Vec3& offset);
    // The locked offset, its x mirrored when rider faces the other way than its source.
    static Vec3 GetAttachOffset(const NBasingComponent* rider);
    static void NotifyCarried(NBasingComponent* rider);

    // The entity was marked dead: gives up both roles, drops every rider
    // (removed with RemoveRider, its link cleared) and leaves its base.
    void ReleaseAll();

    const NArray<NEntity*>& GetRiders() const { return mRiders; }
    NEntity* GetBase() const { return mBase; }
    bool IsHardAttached() const { return bHardAttached; }
    bool CanBeParent() const { return bCanBeParent; }
    bool CanBeChild() const { return bCanBeChild; }
    void SetRoles(bool canBeParent, bool canBeChild)
    {
        bCanBeParent = canBeParent;
        bCanBeChild = canBeChild;
    }
    float GetImpart() const { return mImpart; }
    // Moves the locked offset on the ground plane; its height stays.
    void SetAttachOffsetXY(float x, float y)
    {
        mAttachOffset.x = x;
        mAttachOffset.y = y;
    }
    CarriedHandlers& GetCarriedHandlers() { return mCarriedHandlers; }

private:
    // Leaves the base, when there is one: removed from its riders, link cleared.
    void LeaveBase();
    // Clears the link of a rider that names this entity as its base.
    void UnlinkRider(NEntity* rider) const;

    NArray<NEntity*> mRiders;   // not owned; in mounting order, each once
    NEntity* mBase = nullptr;   // not owned; the entity this one rides on
    bool bHardAttached = false; // the riding is locked
    Vec3 mAttachOffset;         // position relative to the base, taken by HardAttachNow
    CarriedHandlers mCarriedHandlers;
    bool bCanBeParent = false;  // others may ride on this entity
    bool bCanBeChild = false;   // this entity may ride on others
    float mImpart = 0.0f;       // share of the base's upward velocity a rider jumping off takes
};

// The entity the basing component reached from object rides on, or null.
NEntity* GetBaseEntity(NRTTIBase* object);
// Marking an entity dead (an entity hook): its basing component drops its
// riders and leaves its base.
void ReleaseEntityBasing(NEntity* entity);
