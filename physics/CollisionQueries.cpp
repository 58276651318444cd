#include "physics/CollisionQueries.h"

#include "core/NCoreApp.h"
#include "core/NLog.h"
#include "core/TextFormat.h"
#include "entity/ComponentAccess.h"
#include "entity/NEntity.h"
#include "physics/CollisionContactServices.h"
#include "physics/NCollisionBox.h"
#include "physics/NCollisionCapsule.h"
#include "physics/NCollisionComponent.h"
#include "physics/NCollisionInterface.h"
#include "physics/NCollisionMgr.h"
#include "physics/NCollisionSphere.h"
#include "physics/NListLease.h"
#include "physics/ShapeTests.h"

#include <algorithm>
#include <cmath>

namespace
{
// The candidates a query looks at: the primitives of the list given, or, when
// that is the collision manager's list, those of them the broad phase finds
// near the query's box and in a group of its mask, in the same order. A
// callback that deletes primitives during the walk leaves the deleted ones out.
class CandidateWalk
{
public:
    CandidateWalk(const NArray<NCollisionInterface*>& candidates, const NCollisionBounds& box, uint32_t mask)
        : mAll(candidates)
    {
        NCollisionMgr* manager = NCollisionMgr::GetExistingInstance();
        if (manager != nullptr && &candidates == &manager->GetPrimitiveList())
        {
            mBroadPhase = &manager->GetBroadPhase();
            mGathered = mBroadPhase->Gather(box, mask, mNear.Get());
            mRemovals = mBroadPhase->GetRemovalCount();
        }
    }

    // The next candidate, or null at the end.
    NCollisionInterface* Next()
    {
        if (!mGathered)
            // Re-read the count: a callback may delete a primitive during the walk.
            return mIndex < mAll.GetCount() ? mAll[mIndex++] : nullptr;
        const NArray<NBroadPhaseCandidate>& near = mNear.Get();
        while (mIndex < near.GetCount())
        {
            const NBroadPhaseCandidate& candidate = near[mIndex++];
            if (mBroadPhase->GetRemovalCount() == mRemovals ||
                DynamicCast<NCollisionInterface>(candidate.mHandle.Get()) == candidate.mPrimitive)
                return candidate.mPrimitive;
        }
        return nullptr;
    }

private:
    const NArray<NCollisionInterface*>& mAll;
    NCollisionBroadPhase* mBroadPhase = nullptr;
    NListLease<NBroadPhaseCandidate> mNear;
    bool mGathered = false;
    uint64_t mRemovals = 0;
    uint32_t mIndex = 0;
};

// What the filter asks of the mover, once for all its candidates: its spatial
// component and entity, and the base it rides on, asked when a candidate's
// entity first needs it.
struct MoverContext
{
    explicit MoverContext(NCollisionInterface* primitive) : mover(primitive)
    {
        if (mover == nullptr || mover->HasNoTransformSource())
            return;
        hasSource = true;
        spatial = mover->GetTransformSource()->GetOwner();
        entity = Cast<NEntity>(spatial);
    }

    // The riding rules: a candidate riding on the mover, or the base a mover
    // rides on and is attached to, never stops the mover.
    bool IsRidingPair(NEntity* candidateEntity) const
    {
        NCollisionContactServices* hooks = GetCollisionContactServices();
        if (candidateEntity == nullptr || entity == nullptr || hooks == nullptr)
            return false;
        if (!baseAsked)
        {
            baseAsked = true;
            rides = hooks->GetBase(entity, base);
        }
        NEntity* candidateBase = nullptr;
        if (!rides || !hooks->GetBase(candidateEntity, candidateBase))
            return false;
        if (candidateBase == entity)
            return true;
        NEntity* target = nullptr;
        return base == candidateEntity && hooks->GetAttachmentTarget(entity, target) && target == candidateEntity;
    }

    NCollisionInterface* mover;
    bool hasSource = false;
    NRTTIBase* spatial = nullptr;
    NEntity* entity = nullptr;
    mutable bool baseAsked = false;
    mutable bool rides = false; // the mover's entity has a basing component
    mutable NEntity* base = nullptr;
};

// SkipCandidate with the mover's part asked already.
bool SkipCandidateOf(const MoverContext& mover, const NArray<NCollisionHit>& hits, NCollisionInterface* candidate,
                     const NCollisionBounds& moverBounds, uint32_t flags, uint32_t mask)
{
    if (candidate == nullptr || candidate == mover.mover || candidate->HasNoTransformSource() ||
        !candidate->PassesFilter(flags, mask))
        return true;

    if (mover.hasSource)
    {
        NRTTIBase* candidateSpatial = candidate->GetTransformSource()->GetOwner();
        NEntity* candidateEntity = Cast<NEntity>(candidateSpatial);
        if ((flags & kQueryBlockersOnly) && candidateEntity != nullptr &&
            GetComponent<NCollisionComponent>(candidateEntity) != nullptr &&
            !candidate->IsBlockerFor(mover.mover, nullptr))
            return true;
        if (mover.spatial != nullptr && mover.spatial == candidateSpatial)
            return true;
        if (mover.entity != nullptr && mover.entity == candidateEntity)
            return true;
        if (mover.IsRidingPair(candidateEntity))
            return true;
    }

    // A touch-only primitive is reported once per sweep.
    const NHandle handle = candidate->GetHandle();
    for (const NCollisionHit& record : hits)
    {
        if (record.mPrimitive == handle && !candidate->IsBlockerFor(mover.mover, &record) &&
            !candidate->AllowsRepeatHit(record))
            return true;
    }

    // Broad phase over X and Y only; touching boxes overlap.
    Vec3 position;
    candidate->GetWorldPosition(position);
    NCollisionBounds bounds;
    candidate->GetSweptBounds(bounds, position, position, kBoundsSkin);
    return !bounds.OverlapsXY(moverBounds);
}

Vec3 ResponseNormal(const NCollisionHit& hit, uint32_t flags)
{
    return (flags & kQuerySurfaceNormal) ? hit.mSurfaceNormal : hit.mNormal;
}

// The slide of the remaining move along the contact plane, blending between
// the plain projection (blend 0) and the full remaining length (blend 1)
// across the ground and along the up axis; in a crease between two surfaces
// facing against each other it runs along the crease.
Vec3 SlideExtra(const NArray<NCollisionHit>& hits, NCollisionInterface* mover, const NCollisionHit& nearest,
                const Vec3& rest, const Vec3& restN, const Vec3& n, uint32_t flags)
{
    const Vec3 restT = rest - restN;
    Vec3 direction;
    Vec3Normalize(restT, direction);
    const Vec3 restK = direction * Vec3Length(rest);
    const Vec3 vT = Vec3Project(gUpVector, restT);
    const Vec3 hT = restT - vT;
    const Vec3 vK = Vec3Project(gUpVector, restK);
    const Vec3 hK = restK - vK;
    float blendH = gSlideBlendHorizontal;
    float blendV = gSlideBlendVertical;
    if (NTransformSource* source = mover->GetTransformSource())
        source->GetSlideBlend(blendH, blendV, nearest, 0);
    Vec3 extra = (hT + (hK - hT) * blendH) + (vT + (vK - vT) * blendV);
    for (uint32_t i = 0; i + 1 < hits.GetCount(); ++i)
    {
        const Vec3 earlier = ResponseNormal(hits[i], flags);
        if (Vec3Dot(n, earlier) < 0.0f)
            extra = Vec3Project(Vec3Cross(n, earlier), extra);
    }
    return extra - Vec3Project(n, extra);
}

// Moves longer than this are cut to it, so that no square of a length
// overflows; far beyond any world a float can hold.
constexpr float kMaxSweepLength = 1e15f;

bool IsFinite(const Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The sizes of the mover's shape; its bounds read a size that is not a
// number as 0, so they cannot tell.
bool HasFiniteSize(const NCollisionInterface& mover)
{
    if (const auto* sphere = DynamicCast<NCollisionSphere>(&mover))
        return std::isfinite(sphere->GetRadius());
    if (const auto* capsule = DynamicCast<NCollisionCapsule>(&mover))
        return std::isfinite(capsule->GetRadius()) && std::isfinite(capsule->GetHalfHeight());
    if (const auto* box = DynamicCast<NCollisionBox>(&mover))
        return IsFinite(box->GetHalfExtents());
    return true;
}

// A sweep needs finite ends and a mover of finite size and scale: with
// anything else every feature test fails and the mover would pass through
// everything.
bool IsSweepable(const NCollisionInterface& mover, const Vec3& start, const Vec3& end)
{
    if (!IsFinite(start) || !IsFinite(end) || !HasFiniteSize(mover))
        return false;
    const NTransformSource* source = mover.GetTransformSource();
    Vec3 scale;
    if (source != nullptr)
        source->GetScale(scale);
    return source == nullptr || IsFinite(scale);
}

void LogUnsweepable(const Vec3& from, const Vec3& to)
{
    static bool logged = false;
    if (logged || !NCoreApp::ShouldLog())
        return;
    logged = true;
    WriteLogLine(FormatTempString("Collision sweep from (%g, %g, %g) to (%g, %g, %g) with a position, size or scale "
                                  "that is not a finite number; the shape stays where it is.",
                                  from.x, from.y, from.z, to.x, to.y, to.z));
}

// Cuts start -> end to kMaxSweepLength along its direction; false when it is not longer.
bool CutToMaxLength(const Vec3& start, Vec3& end)
{
    const float lengthSq = Vec3LengthSq(end - start);
    if (lengthSq <= kMaxSweepLength * kMaxSweepLength)
        return false;
    // Halves, so that the difference itself cannot overflow.
    const Vec3 half = end * 0.5f - start * 0.5f;
    const float largest = std::max({std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)});
    const Vec3 direction = half * (1.0f / largest);
    end = start + direction * (kMaxSweepLength / Vec3Length(direction));
    return true;
}
} // namespace

bool SweepPrimitive(NCollisionInterface* mover, const Vec3& from, const Vec3& to,
                    const NArray<NCollisionInterface*>& candidates, NArray<NCollisionHit>& hits, uint32_t flags,
                    uint32_t mask)
{
    hits.RemoveAll();
    Vec3 offset;
    if (mover != nullptr)
        mover->GetFacedOffset(offset);
    Vec3 start = from + offset;
    Vec3 end = to + offset;
    if (mover != nullptr && !IsSweepable(*mover, start, end))
    {
        LogUnsweepable(from, to);
        NCollisionHit stay;
        stay.mPosition = from;
        hits.Add(stay);
        return false;
    }
    // An absurd move is swept over its first kMaxSweepLength; met by nothing
    // there, it reaches its target.
    const Vec3 target = end;
    const bool cut = CutToMaxLength(start, end);
    const Vec3 cutEnd = end;
    int32_t blockingCount = 0;
    bool done = mover == nullptr;
    // Each touch-only contact takes its primitive out of the rest of the sweep
    // and blocking contacts end it at five, so a sweep needs no more passes
    // than this; the bound only holds callbacks that change their answers
    // mid-sweep from keeping it going, and then the move stops where it is.
    const uint32_t maxPasses = candidates.GetCount() + kMaxBlockingContacts + 1;
    for (uint32_t pass = 0; !done; ++pass)
    {
        if (pass == maxPasses)
        {
            end = start;
            break;
        }
        NCollisionHit nearest;
        NCollisionBounds sweptBounds;
        mover->GetSweptBounds(sweptBounds, start, end, kBoundsSkin);
        CandidateWalk walk(candidates, sweptBounds, mask);
        const MoverContext context(mover);
        while (NCollisionInterface* candidate = walk.Next())
        {
            if (!SkipCandidateOf(context, hits, candidate, sweptBounds, flags, mask))
                SweepAgainstCandidate(mover, hits, candidate, sweptBounds, nearest, start, end);
        }
        if (!(nearest.mFraction <= 1.0f))
            done = true;
        else
            RespondToContact(hits, mover, blockingCount, nearest, start, end, done, flags);
    }
    NCollisionHit last;
    last.mPosition = cut && end == cutEnd ? target : end;
    hits.Add(last);
    for (NCollisionHit& hit : hits)
        hit.mPosition -= offset;
    return hits.GetCount() == 1;
}

bool SkipCandidate(const NArray<NCollisionHit>& hits, NCollisionInterface* candidate, NCollisionInterface* mover,
                   const NCollisionBounds& moverBounds, uint32_t flags, uint32_t mask)
{
    return SkipCandidateOf(MoverContext(mover), hits, candidate, moverBounds, flags, mask);
}

void SweepAgainstCandidate(NCollisionInterface* mover, NArray<NCollisionHit>& hits, NCollisionInterface* candidate,
                           const NCollisionBounds& sweptBounds, NCollisionHit& nearest, const Vec3& start,
                           const Vec3& end)
{
    NListLease<NCollisionFeature> lease;
    NArray<NCollisionFeature>& features = lease.Get();
    if (!candidate->BuildSweepFeatures(hits, features, mover, mover, sweptBounds))
        return;
    NTransformSource* moverSource = mover->GetTransformSource();
    NEntity* moverEntity = moverSource != nullptr ? Cast<NEntity>(moverSource->GetOwner()) : nullptr;
    for (uint32_t i = 0; i < features.GetCount(); ++i)
    {
        const NCollisionFeature feature = features[i];
        NCollisionHit record;
        if (!SweepFeature(feature, start, end, record))
            continue;
        record.mSurfaceNormal = record.mNormal;
        // Equal fractions keep the contact found first.
        if (!(record.mFraction < nearest.mFraction))
            continue;
        record.mPrimitive = candidate->GetHandle();
        record.mFeature = feature;
        NCollisionContactServices* hooks = GetCollisionContactServices();
        if (moverEntity != nullptr && hooks != nullptr)
            hooks->OverrideSurface(moverEntity, record.mFeature.mSurface);
        const bool touches = candidate->CanTouch(mover, &record) && !candidate->IsBlockerFor(mover, &record);
        if (touches || candidate->BlocksHit(mover, &record))
        {
            nearest = record;
            if (moverSource != nullptr)
                moverSource->AdjustHit(nearest);
        }
    }
}

void RespondToContact(NArray<NCollisionHit>& hits, NCollisionInterface* mover, int32_t& blockingCount,
                      const NCollisionHit& nearest, Vec3& start, Vec3& end, bool& done, uint32_t flags)
{
    hits.Add(nearest);
    // A primitive deleted by a callback leaves a stale handle: a touch-only contact.
    NCollisionInterface* primitive = DynamicCast<NCollisionInterface>(nearest.mPrimitive.Get());
    const bool blocking = primitive != nullptr && primitive->BlocksHit(mover, &nearest);
    if (blocking)
        ++blockingCount;
    if (blockingCount >= kMaxBlockingContacts)
        done = true;

    const Vec3 delta = end - start;
    Vec3 moved = delta * nearest.mFraction;
    const Vec3 rest = delta - moved;
    if (done)
    {
        end = start + moved;
    }
    else if (blocking)
    {
        const Vec3 n = ResponseNormal(nearest, flags);
        const Vec3 restN = Vec3Project(n, rest);
        Vec3 extra;
        switch (mover->GetResponse())
        {
        case kResponseSlide:
        case kResponseRedirect:
        case kResponseRoll:
            extra = SlideExtra(hits, mover, nearest, rest, restN, n, flags);
            break;
        case kResponseBounce:
            extra = rest - restN * 2.0f;
            break;
        case kResponsePenetrate:
        {
            Vec3 direction;
            Vec3Normalize(delta, direction);
            moved += direction * (2.0f * NCollisionMgr::GetInstance()->GetSkinMargin());
            extra = end - (start + moved);
            break;
        }
        default: // stop, and codes nobody knows
            break;
        }
        if (flags & kQueryStopAtBlocker)
            extra = Vec3();
        start = start + moved;
        end = start + extra;
    }
    if (Vec3LengthSq(end - start) == 0.0f)
        done = true;
}

bool OverlapPrimitive(const Vec3& position, NArray<NCollisionHit>& hits, NCollisionInterface* primitive,
                      const NArray<NCollisionInterface*>& candidates, uint32_t flags, uint32_t mask)
{
    hits.RemoveAll();
    if (primitive == nullptr)
        return false;
    Vec3 offset;
    primitive->GetFacedOffset(offset);
    const Vec3 centre = position + offset;
    NCollisionBounds bounds;
    primitive->GetSweptBounds(bounds, centre, centre, kBoundsSkin);
    CandidateWalk walk(candidates, bounds, mask);
    const MoverContext context(primitive);
    while (NCollisionInterface* candidate = walk.Next())
    {
        if (!SkipCandidateOf(context, hits, candidate, bounds, flags, mask))
            CollectOverlaps(candidate, hits, primitive, centre);
    }
    return hits.GetCount() != 0;
}

void CollectOverlaps(NCollisionInterface* candidate, NArray<NCollisionHit>& hits, NCollisionInterface* primitive,
                     const Vec3& centre)
{
    candidate->Overlaps(primitive, centre, primitive, hits);
}
