/*
 * Answers the contact queries of collision code under test, so a test can script one entity's
 * mirror scale, base, attachment target, surface or death without real components. Those five
 * queries try the test's function first, then the fallback, and otherwise return false. The
 * remaining calls have no function to set and only pass through to the fallback. The object
 * records nothing itself, so pushes and riders exist only where a fallback keeps them.
 */
#pragma once
// The contact hooks as a test fills them: each query a test sets answers
// through its function; the others ask the fallback (the contact components'
// own hooks, when the test runs with them) or answer as an entity without the
// components would.

#include "physics/CollisionContactServices.h"

#include <functional>

class FakeCollisionContactServices final : public NCollisionContactServices
{
public:
    // Not owned: nothing here deletes it, so it must outlive the calls made through this object.
    // It must not point back at this object, or a forwarded call would recurse without end.
    NCollisionContactServices* fallback = nullptr;
    std::function<bool(NEntity*, Vec3&)> getMirrorScale;
    std::function<bool(NEntity*, NEntity*&)> getBase;
    std::function<bool(NEntity*, NEntity*&)> getAttachmentTarget;
    std::function<bool(NEntity*, NHashedString&)> overrideSurface;
    std::function<bool(NEntity*)> isDead;

    bool GetMirrorScale(NEntity* entity, Vec3& scale) override
    {
        // The conditional binds looser than &&, so a set function has the last word: if it returns
        // false, the fallback is not asked.
        return getMirrorScale ? getMirrorScale(entity, scale) : fallback && fallback->GetMirrorScale(entity, scale);
    }
    bool GetBase(NEntity* entity, NEntity*& base) override
    {
        return getBase ? getBase(entity, base) : fallback && fallback->GetBase(entity, base);
    }
    bool GetAttachmentTarget(NEntity* entity, NEntity*& target) override
    {
        return getAttachmentTarget ? getAttachmentTarget(entity, target)
                                   : fallback && fallback->GetAttachmentTarget(entity, target);
    }
    bool OverrideSurface(NEntity* entity, NHashedString& surface) override
    {
        return overrideSurface ? overrideSurface(entity, surface) : fallback && fallback->OverrideSurface(entity, surface);
    }
    bool GetBasingState(NEntity* entity, NBasingState& out) override
    {
        // With no fallback this returns false and leaves out as the caller passed it.
        return fallback && fallback->GetBasingState(entity, out);
    }
    bool GetImpart(NEntity* entity, float& out) override { return fallback && fallback->GetImpart(entity, out); }
    bool GetRiders(NEntity* base, NArray<NHandle>& out) override { return fallback && fallback->GetRiders(base, out); }
    void LeaveBase(NEntity* rider) override
    {
        if (fallback)
            fallback->LeaveBase(rider);
    }
    void TryBase(NEntity* mover, const NCollisionHit& hit, NEntity* other) override
    {
        if (fallback)
            fallback->TryBase(mover, hit, other);
    }
    void NotifyCarried(NEntity* rider) override
    {
        if (fallback)
            fallback->NotifyCarried(rider);
    }
    bool GetPusherRoles(NEntity* entity, bool& canPush, bool& canBePushed) override
    {
        return fallback && fallback->GetPusherRoles(entity, canPush, canBePushed);
    }
    void AddPush(NEntity* pusher, NHandle target, const Vec3& push) override
    {
        if (fallback)
            fallback->AddPush(pusher, target, push);
    }
    bool TakePushes(NEntity* pusher, NArray<NPushRecord>& out) override
    {
        // Without a fallback, AddPush drops its push, so a later TakePushes returns false and adds
        // nothing to out.
        return fallback && fallback->TakePushes(pusher, out);
    }
    bool IsDead(NEntity* entity) override { return isDead ? isDead(entity) : fallback && fallback->IsDead(entity); }
    void CancelKnockbackAgainst(NEntity* entity, float normalX) override
    {
        if (fallback)
            fallback->CancelKnockbackAgainst(entity, normalX);
    }
};
