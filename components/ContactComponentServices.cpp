/*
 * Implements the contact, contact verb and script service interfaces on top of the basing, pusher,
 * attachment, facing, surface override and health components. Each method finds the component on
 * the given entity, reads or drives it, and reports a missing one through its result where it has
 * one. The three implementing classes hold no data, so one global object of each serves all
 * entities. GetContactComponentServices returns the first object for the caller to install, while
 * InstallContactComponentServices registers the other two itself.
 */
#include "components/ContactComponentServices.h"

#include "components/NAttachmentComponent.h"
#include "components/NBasingComponent.h"
#include "components/NFacingComponent.h"
#include "components/NHealthComponent.h"
#include "components/NPusherComponent.h"
#include "components/NSurfaceOverrideComponent.h"
#include "entity/ComponentAccess.h"
#include "entity/NEntity.h"
#include "entity/ScriptServices.h"
#include "entity/VerbServices.h"
#include "physics/CollisionContactServices.h"

namespace
{
// Shared by GetRiders and BasedEntities, so both replace the array instead of adding to it. The
// clearing sits inside the callback: with a basing component but no riders the result is true and
// an empty array.
bool Riders(NEntity* base, NArray<NHandle>& out)
{
    return WithComponent<NBasingComponent>(base, [&](NBasingComponent& b) {
        out.RemoveAll();
        for (NEntity* rider : b.GetRiders())
            out.Add(HandleOf(rider));
    });
}

// The health component that takes the entity's damage, or null.
NHealthComponent* DamageReceiver(NEntity* entity)
{
    // The lookup starts at the entity's own health component, but the resolver decides which one
    // answers; IsDead and CancelKnockbackAgainst both go through here so that they agree on it.
    return NHealthComponent::ResolveDamageReceiver(GetComponent<NHealthComponent>(entity));
}

class NContactComponentServices final : public NCollisionContactServices
{
public:
    bool GetMirrorScale(NEntity* entity, Vec3& scale) override
    {
        return WithComponent<NFacingComponent>(entity, [&](NFacingComponent& f) { scale = f.GetMirrorScale(); });
    }

    // A true result can come with a null base, since it only tells that the component exists.
    // Callers must test the pointer as well.
    bool GetBase(NEntity* entity, NEntity*& base) override
    {
        return WithComponent<NBasingComponent>(entity, [&](NBasingComponent& b) { base = b.GetBase(); });
    }

    bool GetAttachmentTarget(NEntity* entity, NEntity*& target) override
    {
        // The component's contents are not read; having one is what lets GetBaseEntity supply the
        // target.
        return WithComponent<NAttachmentComponent>(entity,
                                                   [&](NAttachmentComponent&) { target = GetBaseEntity(entity); });
    }

    bool OverrideSurface(NEntity* entity, NHashedString& surface) override
    {
        return WithComponent<NSurfaceOverrideComponent>(
            entity, [&](NSurfaceOverrideComponent& o) { NSurfaceOverrideComponent::Apply(&o, &surface); });
    }

    bool GetBasingState(NEntity* entity, NBasingState& out) override
    {
        return WithComponent<NBasingComponent>(entity, [&](NBasingComponent& b) {
            // The component's own handle is recorded beside its base, so the caller can refer to
            // the basing component itself and not just to the entity.
            out.mComponent = b.GetHandle();
            out.mBase = b.GetBase();
            out.mHardAttached = b.IsHardAttached();
        });
    }

    bool GetImpart(NEntity* entity, float& out) override
    {
        return WithComponent<NBasingComponent>(entity, [&](NBasingComponent& b) { out = b.GetImpart(); });
    }

    bool GetRiders(NEntity* base, NArray<NHandle>& out) override { return Riders(base, out); }

    // The lookup result goes to the static Unbase untested, so the null of a rider without a
    // basing component is passed on too.
    void LeaveBase(NEntity* rider) override { NBasingComponent::Unbase(GetComponent<NBasingComponent>(rider), true); }

    // Mover and other are both turned into basing components, either of which may be null; TryBase
    // gets them in the order mover, hit, other.
    void TryBase(NEntity* mover, const NCollisionHit& hit, NEntity* other) override
    {
        NBasingComponent::TryBase(GetComponent<NBasingComponent>(mover), hit, GetComponent<NBasingComponent>(other));
    }

    void NotifyCarried(NEntity* rider) override
    {
        NBasingComponent::NotifyCarried(GetComponent<NBasingComponent>(rider));
    }

    bool GetPusherRoles(NEntity* entity, bool& canPush, bool& canBePushed) override
    {
        return WithComponent<NPusherComponent>(entity, [&](NPusherComponent& p) {
            canPush = p.CanPush();
            canBePushed = p.CanBePushed();
        });
    }

    void AddPush(NEntity* pusher, NHandle target, const Vec3& push) override
    {
        NPusherComponent::AddPush(GetComponent<NPusherComponent>(pusher), target, push);
    }

    // True means the entity has a pusher component, not that any push was waiting; check the array
    // for that.
    bool TakePushes(NEntity* entity, NArray<NPushRecord>& out) override
    {
        return WithComponent<NPusherComponent>(entity, [&](NPusherComponent& p) { p.TakePushes(out); });
    }

    bool IsDead(NEntity* entity) override
    {
        const NHealthComponent* health = DamageReceiver(entity);
        // Without a damage receiver the answer is false, so things that have no health are never
        // reported dead.
        return health != nullptr && health->IsDead();
    }

    void CancelKnockbackAgainst(NEntity* entity, float normalX) override
    {
        if (NHealthComponent* health = DamageReceiver(entity))
            health->CancelKnockbackAgainst(normalX);
    }
};

// Static storage keeps this object alive for the whole run, so the reference handed out by
// GetContactComponentServices stays valid.
NContactComponentServices gContactServices;

// ---- Script and verb services ----

class NContactVerbs final : public NContactVerbServices
{
public:
    bool BasingBase(NEntity* entity, NHandle& out) override
    {
        const NBasingComponent* basing = GetComponent<NBasingComponent>(entity);
        // Unlike GetBase above, a component with a null base gives false here, and out keeps its
        // old value; this also guards the GetHandle call.
        if (basing == nullptr || basing->GetBase() == nullptr)
            return false;
        out = basing->GetBase()->GetHandle();
        return true;
    }

    bool BasedEntities(NEntity* entity, NArray<NHandle>& out) override { return Riders(entity, out); }

    bool SetFacing(NEntity* entity, int32_t direction) override
    {
        return WithComponent<NFacingComponent>(entity, [direction](NFacingComponent& f) { f.SetDirection(direction); });
    }

    bool FaceToward(NEntity* entity, NHandle target) override
    {
        return WithComponent<NFacingComponent>(
            entity, [target](NFacingComponent& f) { NFacingComponent::FaceTowards(&f, target); });
    }
};

NContactVerbs gContactVerbs;

class NContactScript final : public NContactScriptServices
{
public:
    bool FacingVector(NEntity* entity, Vec3& out) override
    {
        return WithComponent<NFacingComponent>(entity, [&](NFacingComponent& f) { out = f.GetFacingVector(); });
    }
};

NContactScript gContactScript;
} // namespace

NCollisionContactServices& GetContactComponentServices()
{
    return gContactServices;
}

// Stores pointers to the global objects above, without passing ownership. The collision side is
// not installed here: it has to be taken from GetContactComponentServices.
void InstallContactComponentServices()
{
    GetScriptServices().contact = &gContactScript;
    GetVerbServices().contact = &gContactVerbs;
}
