/*
 * Answers script queries and carries out script verbs on an entity by finding its collision,
 * spatial or physics component and acting on that. Two stateless objects implement the two service
 * interfaces, and the install function at the end puts their addresses into the global service
 * tables. Results go out through reference parameters, while the returned bool tells whether there
 * was something to ask or change. CanMove and IsGrounded differ: their bool is the answer itself.
 */
#include "physics/PhysicsScriptServices.h"

#include "entity/ComponentAccess.h"
#include "entity/NEntity.h"
#include "entity/ScriptServices.h"
#include "entity/VerbServices.h"
#include "physics/CollisionQueries.h"
#include "physics/NCollisionComponent.h"
#include "physics/NCollisionInterface.h"
#include "physics/NCollisionMgr.h"
#include "physics/NPhysicsComponent.h"
#include "physics/NSpatialComponent.h"

namespace
{
class NPhysicsScript final : public NPhysicsScriptServices
{
public:
    bool SpatialPosition(NEntity* entity, Vec3& out) override
    {
        return WithComponent<NSpatialComponent>(entity, [&](NSpatialComponent& s) { out = s.GetCurrent().mPosition; });
    }

    // True means that the sweep ran, not that the way was free; that is in out.clear. On false,
    // out keeps what the caller had in it.
    bool SweepPrimitive(NEntity* entity, NHashedString primitive, const Vec3& start, const Vec3& end,
                        uint32_t filterFlags, uint32_t groupMask, NScriptSweep& out) override
    {
        const NCollisionComponent* collision = GetComponent<NCollisionComponent>(entity);
        if (collision == nullptr)
            return false;
        // The empty name selects the active primitive. Either branch may give null, which ends the
        // query below.
        NCollisionInterface* mover =
            primitive == gEmptyNameId ? collision->GetActivePrimitive() : collision->GetPrimitive(primitive);
        if (mover == nullptr)
            return false;
        // Each probe has a list of its own: a query may start another from its callbacks.
        NArray<NCollisionHit> hits;
        // The leading :: is needed: inside this method the plain name finds the member, which
        // hides the free function.
        const bool clear = ::SweepPrimitive(mover, start, end, NCollisionMgr::GetInstance()->GetPrimitiveList(), hits,
                                            filterFlags, groupMask);
        // Reset first, so a clear sweep does not leave an earlier probe's hit in out.
        out = NScriptSweep();
        out.clear = clear;
        // The count is checked as well, so a blocked sweep without a record reports clear as false
        // and keeps the default hit fields.
        if (!clear && hits.GetCount() > 0)
        {
            out.firstHit = hits[0].mPrimitive;
            out.fraction = hits[0].mFraction;
        }
        return true;
    }

    bool MovementSpeed(NEntity* entity, float& out) override
    {
        return WithComponent<NPhysicsComponent>(entity, [&](NPhysicsComponent& p) { out = p.MOVEMENT_SPEED; });
    }

    bool CanMove(NEntity* entity) override
    {
        // An entity without a physics component cannot move by this answer. bPhysicsDisabled is
        // not consulted.
        const NPhysicsComponent* physics = GetComponent<NPhysicsComponent>(entity);
        return physics != nullptr && !physics->bSuppressPhysics;
    }

    bool IsGrounded(NEntity* entity) override
    {
        const NPhysicsComponent* physics = GetComponent<NPhysicsComponent>(entity);
        return physics != nullptr && physics->bGrounded;
    }
};

NPhysicsScript gPhysicsScript;

class NPhysicsVerbs final : public NPhysicsVerbServices
{
public:
    bool EnablePrimitives(NEntity* entity, bool enable) override
    {
        return WithComponent<NCollisionComponent>(entity,
                                                  [enable](NCollisionComponent& c) { c.EnablePrimitives(enable); });
    }

    bool PrimitiveGroupMask(NRTTIBase* object, uint32_t& out) override
    {
        // The object may be of another class; the cast then gives null and out stays unwritten.
        const NCollisionInterface* primitive = DynamicCast<NCollisionInterface>(object);
        if (primitive == nullptr)
            return false;
        out = primitive->GetGroupMask();
        return true;
    }

    bool InitPhysicsConstants(NEntity* entity, float footSpeed, float jumpHeight, float jumpTime,
                              float shortJumpScalar, float effectsThreshold) override
    {
        return WithComponent<NPhysicsComponent>(entity, [&](NPhysicsComponent& p) {
            p.InitPhysics(footSpeed, jumpHeight, jumpTime, shortJumpScalar, effectsThreshold);
        });
    }

    bool ReapplyPhysicsConstants(NEntity* entity) override
    {
        // Takes the component's own MyConstants, not the set that LiveSetName names.
        return WithComponent<NPhysicsComponent>(entity,
                                                [](NPhysicsComponent& p) { p.ApplyConstants(p.MyConstants, false); });
    }

    bool UsePhysicsConstantsSet(NEntity* entity, NHashedString set) override
    {
        return WithComponent<NPhysicsComponent>(entity, [set](NPhysicsComponent& p) {
            // Stored before the set is applied, so whatever ApplyConstants runs already sees the
            // new name.
            p.LiveSetName = set;
            p.ApplyConstants(p.FindOrAddConstantSet(set), false);
        });
    }

    bool ZeroMovement(NEntity* entity) override
    {
        return WithComponent<NSpatialComponent>(entity, [](NSpatialComponent& s) { s.ZeroMovement(); });
    }

    // The flag setters of "rest", "rejump" and "suppressphysics".
    bool SetPhysicsDisabled(NEntity* entity, bool disabled) override
    {
        return SetFlag<&NPhysicsComponent::bPhysicsDisabled>(entity, disabled);
    }

    bool SetAllowRejump(NEntity* entity, bool allow) override
    {
        return SetFlag<&NPhysicsComponent::bAllowRejump>(entity, allow);
    }

    bool SetSuppressPhysics(NEntity* entity, bool suppress) override
    {
        return SetFlag<&NPhysicsComponent::bSuppressPhysics>(entity, suppress);
    }

private:
    // The member pointer is a template argument, so one body serves the three setters. It stores
    // the value and does nothing further.
    template <bool NPhysicsComponent::*Flag>
    static bool SetFlag(NEntity* entity, bool value)
    {
        return WithComponent<NPhysicsComponent>(entity, [value](NPhysicsComponent& p) { p.*Flag = value; });
    }
};

NPhysicsVerbs gPhysicsVerbs;
} // namespace

// Both objects have static storage, so the stored pointers outlive this call, and calling it again
// stores the same ones.
void InstallPhysicsScriptServices()
{
    GetScriptServices().physics = &gPhysicsScript;
    GetVerbServices().physics = &gPhysicsVerbs;
}
