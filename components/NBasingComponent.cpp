/*
 * Links riding entities to the bases under them and keeps both ends of a link in step. A contact
 * enters through TryBase, TryMount checks the roles and the contact normal, and SetBase applies
 * the remaining refusals before it writes the rider's mBase and appends the rider to the base's
 * mRiders. The ways out clear the rider's link first and then take it off the list with
 * RemoveRider, which fires the event. Script lines may run inside that event, so both ends are
 * already in their new state by then.
 */
#include "components/NBasingComponent.h"

#include "components/NFacingComponent.h"
#include "entity/ComponentAccess.h"
#include "entity/NDeleteComponent.h"
#include "entity/NEntity.h"
#include "entity/ScriptServices.h"
#include "physics/NCollisionHit.h"
#include "physics/NCollisionMgr.h"
#include "physics/NSpatialComponent.h"

namespace
{
// A mount needs a contact normal within about 37 degrees of up.
constexpr float kMountNormalUp = 0.8f;

NHashedString Key(const char* text)
{
    return NHashedString::FromText(text);
}

// Whether the two entities' allegiances are hostile; false when either has none.
bool AreHostile(NEntity* a, NEntity* b)
{
    // Without the gameplay service nobody counts as hostile, and IsHostile is asked only once both
    // numbers have been filled in.
    const NScriptServices& services = GetScriptServices();
    int32_t first = 0;
    int32_t second = 0;
    return services.gameplay != nullptr && services.gameplay->Allegiance(a, first) &&
           services.gameplay->Allegiance(b, second) && services.gameplay->IsHostile(first, second);
}
} // namespace

NBasingComponent::~NBasingComponent()
{
    // The entity is going: no event fires on it, the riders only lose their link.
    for (NEntity* rider : mRiders)
        UnlinkRider(rider);
    // Emptied before LeaveBase, whose "OnUnbased" on the base may run script lines; they find no
    // riders here any more.
    mRiders.RemoveAll();
    LeaveBase();
}

NHashedString NBasingComponent::GetComponentName() const
{
    static const NHashedString id = Key("Basing");
    return id;
}

void NBasingComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

void NBasingComponent::Load(const NDefNode& block, NArray<NString>& strings, bool fromSave)
{
    NDefinedComponent::Load(block, strings, fromSave);
    static const NHashedString roleId = Key("Role");
    static const NHashedString hardAttachId = Key("HardAttach");
    static const NHashedString impartId = Key("Impart");
    if (block.HasAttribute(roleId))
    {
        // Roles are only ever granted here, never taken.
        const NString& role = block.GetAttribute(roleId);
        const bool both = role.EqualsNoCase("both") || role.EqualsNoCase("any") || role.EqualsNoCase("either");
        bCanBeParent = bCanBeParent || both || role.EqualsNoCase("parent");
        bCanBeChild = bCanBeChild || both || role.EqualsNoCase("child");
    }
    // The lock may be set while there is no base yet. SetBase lets such an entity mount once and
    // then holds it there; Unbase clears the flag, so a later mount is not locked by it.
    if (block.HasAttribute(hardAttachId))
        bHardAttached = block.GetAttribute(hardAttachId).ToBool();
    if (block.HasAttribute(impartId))
        mImpart = block.GetAttribute(impartId).ToFloat();
}

void NBasingComponent::TryBase(NBasingComponent* mover, const NCollisionHit& hit, NBasingComponent* other)
{
    // The contact normal points from the other primitive towards the mover.
    if (!TryMount(other, mover, hit.mNormal))
        TryMount(mover, other, -hit.mNormal);
}

bool NBasingComponent::TryMount(NBasingComponent* base, NBasingComponent* rider, const Vec3& normal)
{
    // The negated comparison also refuses a NaN normal. A true result means that the roles and the
    // normal allowed the mount; SetBase may still refuse, for instance when the two are hostile.
    if (base == nullptr || rider == nullptr || !rider->bCanBeChild || !base->bCanBeParent ||
        !(Vec3Dot(normal, gUpVector) > kMountNormalUp))
        return false;
    SetBase(rider, base->GetHandle());
    return true;
}

void NBasingComponent::SetBase(NBasingComponent* rider, NHandle base)
{
    NRTTIBase* object = base.Get();
    NBasingComponent* baseBasing = Cast<NBasingComponent>(object);
    const NDeleteComponent* baseDelete = Cast<NDeleteComponent>(object);
    NEntity* baseEntity = Cast<NEntity>(object);
    if (rider == nullptr || (rider->bHardAttached && rider->mBase != nullptr))
        return;
    if (baseEntity == nullptr || AreHostile(rider->GetOwner(), baseEntity))
        return;
    // An entity without a delete component counts as alive.
    if (baseBasing == nullptr || (baseDelete != nullptr && baseDelete->IsDead()))
        return;
    // The old base loses the rider and fires "OnUnbased" before the new link is written. For the
    // same base this is skipped and AddRider finds the rider already listed, so repeated contacts
    // fire nothing.
    if (rider->mBase != nullptr && rider->mBase != baseEntity)
        Unbase(rider, true);
    rider->mBase = baseEntity;
    AddRider(baseBasing, rider->GetOwner());
}

void NBasingComponent::CarryLocked(NBasingComponent* rider, NBasingComponent* base, const Vec3& offset)
{
    if (rider == nullptr || base == nullptr)
        return;
    rider->mBase = base->GetOwner();
    if (!base->mRiders.Contains(rider->GetOwner()))
        base->mRiders.Add(rider->GetOwner());
    rider->bHardAttached = true;
    rider->mAttachOffset = offset;
}

// Changes the list only: the rider's mBase must be set by the caller, as SetBase does just before.
void NBasingComponent::AddRider(NBasingComponent* base, NEntity* rider)
{
    static const NHashedString onBasedId = Key("OnBased");
    if (base == nullptr || rider == nullptr || base->mRiders.Contains(rider))
        return;
    base->mRiders.Add(rider);
    base->FireEvent(onBasedId, base->GetHandle(), HandleOf(rider));
}

bool NBasingComponent::RemoveRider(NBasingComponent* base, NEntity* rider)
{
    static const NHashedString onUnbasedId = Key("OnUnbased");
    if (base == nullptr)
        return false;
    const uint32_t index = base->mRiders.IndexOf(rider);
    if (index == NArray<NEntity*>::kNotFound)
        return false;
    // The event follows the removal, so its script lines see the list without the rider. The
    // rider's own mBase is left alone; callers clear it first.
    base->mRiders.RemoveAt(index);
    base->FireEvent(onUnbasedId, base->GetHandle(), HandleOf(rider));
    return true;
}

bool NBasingComponent::Unbase(NBasingComponent* rider, bool force)
{
    if (rider == nullptr || rider->mBase == nullptr || (rider->bHardAttached && !force))
        return false;
    // The link is cleared before RemoveRider fires its event, so a nested Unbase of this rider
    // returns false and fires no second one.
    NEntity* base = rider->mBase;
    rider->mBase = nullptr;
    rider->bHardAttached = false;
    return RemoveRider(GetComponent<NBasingComponent>(base), rider->GetOwner());
}

void NBasingComponent::ClearRiders(NBasingComponent* base)
{
    if (base == nullptr)
        return;
    // "OnUnbased" may run script lines that change the list: it is read
    // afresh after every removal, and a rider left in place is stepped over.
    uint32_t index = 0;
    // With riders A and B, removing A moves B down to index 0, so the index stays and B is read
    // next. A rider without a basing component or without a link stays listed, and the index
    // passes it.
    while (index < base->mRiders.GetCount())
    {
        NEntity* rider = base->mRiders[index];
        NBasingComponent* riderBasing = rider != nullptr ? GetComponent<NBasingComponent>(rider) : nullptr;
        if (riderBasing != nullptr && riderBasing->mBase != nullptr)
        {
            // The base actually ridden need not be this one. The rider then leaves that other
            // list, and its entry here goes with the final RemoveAll, without an event.
            NEntity* ridden = riderBasing->mBase;
            riderBasing->mBase = nullptr;
            riderBasing->bHardAttached = false;
            RemoveRider(GetComponent<NBasingComponent>(ridden), rider);
        }
        if (index < base->mRiders.GetCount() && base->mRiders[index] == rider)
            ++index;
    }
    base->mRiders.RemoveAll();
}

void NBasingComponent::HardAttachNow(NBasingComponent* rider)
{
    if (rider == nullptr || rider->mBase == nullptr)
        return;
    rider->bHardAttached = true;
    // With the rider at (5, 0, 3) and the base at (4, 0, 1) the offset becomes (1, 0, 2). When
    // either has no spatial component, the lock still holds and the former offset stays.
    const NSpatialComponent* own = Cast<NSpatialComponent>(rider);
    const NSpatialComponent* base = GetComponent<NSpatialComponent>(rider->mBase);
    if (own != nullptr && base != nullptr)
        rider->mAttachOffset = own->GetCurrent().mPosition - base->GetCurrent().mPosition;
}

Vec3 NBasingComponent::GetAttachOffset(const NBasingComponent* rider)
{
    if (rider == nullptr)
        return Vec3();
    Vec3 offset = rider->mAttachOffset;
    if (const NFacingComponent* facing = GetComponent<NFacingComponent>(rider->GetOwner()))
    {
        // A stored (1, 0, 2) is returned as (-1, 0, 2); the stored offset itself does not change.
        if (facing->IsMirrored())
            offset.x = -offset.x;
    }
    return offset;
}

void NBasingComponent::NotifyCarried(NBasingComponent* rider)
{
    if (rider != nullptr && rider->mCarriedHandlers.GetCount() != 0)
        rider->mCarriedHandlers.InvokeVoid(rider->GetOwner(), rider->mBase);
}

void NBasingComponent::ReleaseAll()
{
    // The roles go first, so script lines run by "OnUnbased" during ClearRiders cannot mount
    // anything here through TryMount.
    bCanBeParent = false;
    bCanBeChild = false;
    ClearRiders(this);
    LeaveBase();
}

void NBasingComponent::UnlinkRider(NEntity* rider) const
{
    NBasingComponent* riderBasing = rider != nullptr ? GetComponent<NBasingComponent>(rider) : nullptr;
    // A rider that has since moved to another base keeps that link and its lock.
    if (riderBasing != nullptr && riderBasing->mBase == GetOwner())
    {
        riderBasing->mBase = nullptr;
        riderBasing->bHardAttached = false;
    }
}

void NBasingComponent::LeaveBase()
{
    if (mBase == nullptr)
        return;
    NEntity* base = mBase;
    // Unlike Unbase, this ignores the lock, because the entity is being destroyed or marked dead.
    mBase = nullptr;
    bHardAttached = false;
    RemoveRider(GetComponent<NBasingComponent>(base), GetOwner());
}

NEntity* GetBaseEntity(NRTTIBase* object)
{
    const NBasingComponent* basing = Cast<NBasingComponent>(object);
    return basing != nullptr ? basing->GetBase() : nullptr;
}

void ReleaseEntityBasing(NEntity* entity)
{
    if (NBasingComponent* basing = Cast<NBasingComponent>(entity))
        basing->ReleaseAll();
}
