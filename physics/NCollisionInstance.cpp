/*
 * Answers what a collision query asks of a primitive by consulting callback lists, and works out
 * where the primitive lies. With empty lists, CanTouch and IsBlockerFor answer no. Positions build
 * up in steps: the offset, its mirroring by GetFacedOffset, then the source's position.
 */
#include "physics/NCollisionInstance.h"

#include "entity/NEntity.h"
#include "physics/CollisionContactServices.h"

#include <cmath>

bool NCollisionInstance::PassesFilter(uint32_t /*flags*/, uint32_t mask) const
{
    // One shared bit is enough: group mask 4 passes a mask of 6 but not 3. A group mask of 0
    // passes none.
    return mEnabled && (mGroupMask & mask) != 0;
}

bool NCollisionInstance::CanTouch(NCollisionInterface* other, const NCollisionHit* /*hit*/)
{
    return mCanTouchQueries.GetCount() != 0 && QueryCanTouch(this, other);
}

bool NCollisionInstance::IsBlockerFor(NCollisionInterface* other, const NCollisionHit* /*hit*/)
{
    return mBlockerQueries.GetCount() != 0 && QueryBlocker(this, other);
}

bool NCollisionInstance::BlocksHit(NCollisionInterface* other, const NCollisionHit* hit)
{
    // The general test comes first, so the per-hit queries can only narrow its answer; a blocker
    // without such queries stops every hit.
    if (!IsBlockerFor(other, hit))
        return false;
    if (mBlocksHitQueries.GetCount() != 0)
        return QueryBlocksHit(this, other, hit);
    return true;
}

void NCollisionInstance::NotifyTouchedOther(NCollisionInterface* self, NCollisionInterface* other,
                                            const NCollisionHit* hit)
{
    mTouchedOtherCallbacks.InvokeVoid(self, other, hit);
}

void NCollisionInstance::NotifyTouchedByOther(NCollisionInterface* self, NCollisionInterface* other,
                                              const NCollisionHit* hit)
{
    mTouchedByOtherCallbacks.InvokeVoid(self, other, hit);
}

bool NCollisionInstance::QueryBlocker(NCollisionInterface* a, NCollisionInterface* b)
{
    return mBlockerQueries.InvokeUntilResult(a, b);
}

bool NCollisionInstance::QueryBlocksHit(NCollisionInterface* a, NCollisionInterface* b, const NCollisionHit* hit)
{
    return mBlocksHitQueries.InvokeUntilResult(a, b, hit);
}

bool NCollisionInstance::QueryCanTouch(NCollisionInterface* a, NCollisionInterface* b)
{
    return mCanTouchQueries.InvokeUntilResult(a, b);
}

void NCollisionInstance::SetDefaultResponse(int32_t code)
{
    mDefaultResponse = code;
    // The current response is overwritten too, so a value set earlier through SetResponse is lost.
    SetResponse(code);
}

void NCollisionInstance::GetFacedOffset(Vec3& out) const
{
    GetOffset(out);
    // A zero offset mirrors to itself: the facing need not be asked.
    NCollisionContactServices* hooks = GetCollisionContactServices();
    if (mTransformSource == nullptr || hooks == nullptr || out == Vec3())
        return;
    NEntity* entity = Cast<NEntity>(mTransformSource->GetOwner());
    Vec3 mirror;
    // Mirrors per axis: offset (2, 0, 1) with mirror (-1, 1, 1) becomes (-2, 0, 1).
    if (entity != nullptr && hooks->GetMirrorScale(entity, mirror))
        out = Vec3(out.x * mirror.x, out.y * mirror.y, out.z * mirror.z);
}

void NCollisionInstance::GetWorldPosition(Vec3& out) const
{
    // The source's scale is not applied to the offset.
    GetFacedOffset(out);
    if (mTransformSource != nullptr)
    {
        Vec3 position;
        mTransformSource->GetPosition(position);
        out += position;
    }
}

Vec3 NCollisionInstance::GetSourceScale() const
{
    Vec3 scale(1.0f, 1.0f, 1.0f);
    if (mTransformSource != nullptr)
        mTransformSource->GetScale(scale);
    return scale;
}

float NCollisionInstance::GetSmallestScale() const
{
    const Vec3 scale = GetSourceScale();
    // Scale (2, 0.5, 1) gives 0.5; fmin passes over a NaN if another component is a number.
    return std::fmin(scale.x, std::fmin(scale.y, scale.z));
}

bool NCollisionInstance::ReportOverlap(bool overlap, NArray<NCollisionHit>& hits) const
{
    if (!overlap)
        return false;
    // Only the primitive is filled in: an overlap has no swept contact, so mFraction stays at
    // infinity.
    NCollisionHit hit;
    hit.mPrimitive = GetHandle();
    hits.Add(hit);
    return true;
}
