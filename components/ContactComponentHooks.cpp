/*
 * Answers the collision code's questions about an entity by finding the component concerned and
 * reading it, and passes commands back the same way. Each answer is a free function, and
 * InstallContactComponentHooks stores their addresses in the global contact hook table, the script
 * services and the verb services. Queries write to a reference and report through their bool; the
 * basing and push commands return nothing and hand the looked-up component to a static function of
 * its class. No state is kept here.
 */
#include "components/ContactComponentHooks.h"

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
#include "physics/CollisionContactHooks.h"

namespace
{
bool MirrorScale(NEntity* entity, Vec3& scale)
{
    return WithComponent<NFacingComponent>(entity, [&](NFacingComponent& f) { scale = f.GetMirrorScale(); });
}

// True says that the entity has a basing component, not that it stands on something: base can come
// back null with a true result. BasingBase below tests for both.
bool Base(NEntity* entity, NEntity*& base)
{
    return WithComponent<NBasingComponent>(entity, [&](NBasingComponent& b) { base = b.GetBase(); });
}

// The attachment component is only tested for presence; the target itself comes from GetBaseEntity
// on the entity.
bool AttachmentTarget(NEntity* entity, NEntity*& target)
{
    return WithComponent<NAttachmentComponent>(entity, [&](NAttachmentComponent&) { target = GetBaseEntity(entity); });
}

// The surface is passed by address, so Apply works directly on the caller's value.
bool OverrideSurface(NEntity* entity, NHashedString& surface)
{
    return WithComponent<NSurfaceOverrideComponent>(
        entity, [&](NSurfaceOverrideComponent& o) { NSurfaceOverrideComponent::Apply(&o, &surface); });
}

bool BasingState(NEntity* entity, NBasingState& out)
{
    return WithComponent<NBasingComponent>(entity, [&](NBasingComponent& b) {
        // This is the handle of the basing component, not of the entity; mBase on the next line
        // may be null.
        out.mComponent = b.GetHandle();
        out.mBase = b.GetBase();
        out.mHardAttached = b.IsHardAttached();
    });
}

bool Impart(NEntity* entity, float& out)
{
    return WithComponent<NBasingComponent>(entity, [&](NBasingComponent& b) { out = b.GetImpart(); });
}

bool Riders(NEntity* base, NArray<NHandle>& out)
{
    return WithComponent<NBasingComponent>(base, [&](NBasingComponent& b) {
        // Clearing happens inside the callback, so the old contents are replaced only when a
        // basing component is there to answer. An array with 2 stale handles and a base with 3
        // riders ends with 3.
        out.RemoveAll();
        for (NEntity* rider : b.GetRiders())
            out.Add(HandleOf(rider));
    });
}

// Unbase is static and takes the component pointer as found, which is null for a rider without a
// basing component.
void LeaveBase(NEntity* rider)
{
    NBasingComponent::Unbase(GetComponent<NBasingComponent>(rider), true);
}

// Both entities are reduced to their basing components before the call, and either pointer may be
// null; the hit is passed through unchanged.
void TryBase(NEntity* mover, const NCollisionHit& hit, NEntity* other)
{
    NBasingComponent::TryBase(GetComponent<NBasingComponent>(mover), hit, GetComponent<NBasingComponent>(other));
}

void NotifyCarried(NEntity* rider)
{
    NBasingComponent::NotifyCarried(GetComponent<NBasingComponent>(rider));
}

bool PusherRoles(NEntity* entity, bool& canPush, bool& canBePushed)
{
    return WithComponent<NPusherComponent>(entity, [&](NPusherComponent& p) {
        canPush = p.CanPush();
        canBePushed = p.CanBePushed();
    });
}

void AddPush(NEntity* pusher, NHandle target, const Vec3& push)
{
    NPusherComponent::AddPush(GetComponent<NPusherComponent>(pusher), target, push);
}

bool TakePushes(NEntity* entity, NArray<NPushRecord>& out)
{
    return WithComponent<NPusherComponent>(entity, [&](NPusherComponent& p) { p.TakePushes(out); });
}

// The health component that takes the entity's damage, or null.
NHealthComponent* DamageReceiver(NEntity* entity)
{
    // The entity's own health component is only the starting point, so IsDead and
    // CancelKnockbackAgainst act on whichever component the resolver returns.
    return NHealthComponent::ResolveDamageReceiver(GetComponent<NHealthComponent>(entity));
}

// An entity without a damage receiver counts as not dead.
bool IsDead(NEntity* entity)
{
    const NHealthComponent* health = DamageReceiver(entity);
    return health != nullptr && health->IsDead();
}

void CancelKnockbackAgainst(NEntity* entity, float normalX)
{
    if (NHealthComponent* health = DamageReceiver(entity))
        health->CancelKnockbackAgainst(normalX);
}

// ---- Script and verb services ----

bool BasingBase(NEntity* entity, NHandle& out)
{
    const NBasingComponent* basing = GetComponent<NBasingComponent>(entity);
    if (basing == nullptr || basing->GetBase() == nullptr)
        return false;
    out = basing->GetBase()->GetHandle();
    return true;
}

bool FacingVector(NEntity* entity, Vec3& out)
{
    return WithComponent<NFacingComponent>(entity, [&](NFacingComponent& f) { out = f.GetFacingVector(); });
}

bool SetFacing(NEntity* entity, int32_t direction)
{
    return WithComponent<NFacingComponent>(entity, [direction](NFacingComponent& f) { f.SetDirection(direction); });
}

bool FaceToward(NEntity* entity, NHandle target)
{
    return WithComponent<NFacingComponent>(entity,
                                           [target](NFacingComponent& f) { NFacingComponent::FaceTowards(&f, target); });
}

} // namespace

void InstallContactComponentHooks()
{
    // The hook table is a global changed in place; running the function again stores the same
    // pointers.
    NCollisionContactHooks& hooks = gCollisionContactHooks;
    hooks.mGetMirrorScale = &MirrorScale;
    hooks.mGetBase = &Base;
    hooks.mGetAttachmentTarget = &AttachmentTarget;
    hooks.mOverrideSurface = &OverrideSurface;
    hooks.mGetBasingState = &BasingState;
    hooks.mGetImpart = &Impart;
    hooks.mGetRiders = &Riders;
    hooks.mLeaveBase = &LeaveBase;
    hooks.mTryBase = &TryBase;
    hooks.mNotifyCarried = &NotifyCarried;
    hooks.mGetPusherRoles = &PusherRoles;
    hooks.mAddPush = &AddPush;
    hooks.mTakePushes = &TakePushes;
    hooks.mIsDead = &IsDead;
    hooks.mCancelKnockbackAgainst = &CancelKnockbackAgainst;

    NScriptServices& script = GetScriptServices();
    script.facingVector = &FacingVector;
    NVerbServices& verbs = GetVerbServices();
    verbs.basingBase = &BasingBase;
    // One function serves both the contact hook and this verb, so the verb also replaces the
    // array's contents instead of adding to them.
    verbs.basedEntities = &Riders;
    verbs.setFacing = &SetFacing;
    verbs.faceToward = &FaceToward;
}
