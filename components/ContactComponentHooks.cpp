#include "components/ContactComponentHooks.h"

#include "components/NAIComponent.h"
#include "components/NAttachmentComponent.h"
#include "components/NBasingComponent.h"
#include "components/NFacingComponent.h"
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
    const NFacingComponent* facing = GetComponent<NFacingComponent>(entity);
    if (facing == nullptr)
        return false;
    scale = facing->GetMirrorScale();
    return true;
}

bool Base(NEntity* entity, NEntity*& base)
{
    const NBasingComponent* basing = GetComponent<NBasingComponent>(entity);
    if (basing == nullptr)
        return false;
    base = basing->GetBase();
    return true;
}

bool AttachmentTarget(NEntity* entity, NEntity*& target)
{
    if (GetComponent<NAttachmentComponent>(entity) == nullptr)
        return false;
    target = GetBaseEntity(entity);
    return true;
}

bool OverrideSurface(NEntity* entity, NHashedString& surface)
{
    NSurfaceOverrideComponent* overrides = GetComponent<NSurfaceOverrideComponent>(entity);
    if (overrides == nullptr)
        return false;
    NSurfaceOverrideComponent::Apply(overrides, &surface);
    return true;
}

bool BasingState(NEntity* entity, NBasingState& out)
{
    const NBasingComponent* basing = GetComponent<NBasingComponent>(entity);
    if (basing == nullptr)
        return false;
    out.mComponent = basing->GetHandle();
    out.mBase = basing->GetBase();
    out.mHardAttached = basing->IsHardAttached();
    return true;
}

bool Impart(NEntity* entity, float& out)
{
    const NBasingComponent* basing = GetComponent<NBasingComponent>(entity);
    if (basing == nullptr)
        return false;
    out = basing->GetImpart();
    return true;
}

bool Riders(NEntity* base, NArray<NHandle>& out)
{
    const NBasingComponent* basing = GetComponent<NBasingComponent>(base);
    if (basing == nullptr)
        return false;
    out.RemoveAll();
    for (NEntity* rider : basing->GetRiders())
        out.Add(HandleOf(rider));
    return true;
}

void LeaveBase(NEntity* rider)
{
    NBasingComponent::Unbase(GetComponent<NBasingComponent>(rider), true);
}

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
    const NPusherComponent* pusher = GetComponent<NPusherComponent>(entity);
    if (pusher == nullptr)
        return false;
    canPush = pusher->CanPush();
    canBePushed = pusher->CanBePushed();
    return true;
}

void AddPush(NEntity* pusher, NHandle target, const Vec3& push)
{
    NPusherComponent::AddPush(GetComponent<NPusherComponent>(pusher), target, push);
}

bool TakePushes(NEntity* entity, NArray<NPushRecord>& out)
{
    NPusherComponent* pusher = GetComponent<NPusherComponent>(entity);
    if (pusher == nullptr)
        return false;
    pusher->TakePushes(out);
    return true;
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
    const NFacingComponent* facing = GetComponent<NFacingComponent>(entity);
    if (facing == nullptr)
        return false;
    out = facing->GetFacingVector();
    return true;
}

bool SetFacing(NEntity* entity, int32_t direction)
{
    NFacingComponent* facing = GetComponent<NFacingComponent>(entity);
    if (facing == nullptr)
        return false;
    facing->SetDirection(direction);
    return true;
}

bool FaceToward(NEntity* entity, NHandle target)
{
    NFacingComponent* facing = GetComponent<NFacingComponent>(entity);
    if (facing == nullptr)
        return false;
    NFacingComponent::FaceTowards(facing, target);
    return true;
}

bool IsFacingPlayer(NEntity* entity)
{
    const NAIComponent* ai = GetComponent<NAIComponent>(entity);
    return ai != nullptr && ai->IsFacingPlayer();
}
} // namespace

void InstallContactComponentHooks()
{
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

    NScriptServices& script = GetScriptServices();
    script.facingVector = &FacingVector;
    script.isFacingPlayer = &IsFacingPlayer;
    NVerbServices& verbs = GetVerbServices();
    verbs.basingBase = &BasingBase;
    verbs.basedEntities = &Riders;
    verbs.setFacing = &SetFacing;
    verbs.faceToward = &FaceToward;
}
