/*
 * Ties a primitive's lifetime to its entry in the manager's list, and builds the boxes queries
 * use: GetSweptBounds extends what GetBounds makes from the shape's own virtual box.
 */
#include "physics/NCollisionInterface.h"

#include "physics/NCollisionMgr.h"

#include <cmath>

NCollisionInterface::NCollisionInterface()
{
    // The derived parts do not exist yet, so the manager may only store the pointer here; a
    // virtual call such as GetLocalBounds has no override to reach.
    NCollisionMgr::GetInstance()->AddPrimitive(this);
}

NCollisionInterface::~NCollisionInterface()
{
    // A manager already torn down must not be made again just to unlist.
    if (NCollisionMgr* mgr = NCollisionMgr::GetExistingInstance())
        mgr->RemovePrimitive(this);
}

void NCollisionInterface::FilingChanged() const
{
    if (NCollisionMgr* mgr = NCollisionMgr::GetExistingInstance())
        mgr->GetBroadPhase().MarkChanged(this);
}

void NCollisionInterface::GetBounds(NCollisionBounds& out, uint32_t flags) const
{
    GetLocalBounds(out);
    if (flags & kBoundsFacedOffset)
    {
        Vec3 offset;
        GetFacedOffset(offset);
        out.mMin += offset;
        out.mMax += offset;
    }
    if (flags & kBoundsSkin)
    {
        NCollisionMgr* mgr = NCollisionMgr::GetInstance();
        const Vec3 skin(mgr->GetSkinMargin(), mgr->GetSkinMargin(), mgr->GetSkinMargin());
        out.mMin -= skin;
        out.mMax += skin;
    }
}

void NCollisionInterface::GetSweptBounds(NCollisionBounds& out, const Vec3& from, const Vec3& to,
                                         uint32_t flags) const
{
    GetBounds(out, flags);
    const NCollisionBounds span = NCollisionBounds::Spanning(from, to);
    // Adding corner to corner sums the boxes: -1..1 swept from 0 to 5 gives -1..6.
    out.mMin += span.mMin;
    out.mMax += span.mMax;
}
