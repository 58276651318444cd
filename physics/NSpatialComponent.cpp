/*
 * Moves an entity through the world in fixed steps and blends the result for drawing. UpdateMotion
 * integrates the current state, then Move sweeps the path, tells both sides of each contact,
 * corrects position and velocity, and reports landings, walls and pushes. Back in UpdateMotion the
 * queued pushes and the riders are moved through Displace, which runs Move on the other entity.
 * The previous state marks the start of the step and the current one its end; LateTick
 * interpolates between them into the render state. Callbacks can delete objects along the way, so
 * primitives and components are looked up again after them.
 */
#include "physics/NSpatialComponent.h"

#include "core/MathUtil.h"
#include "core/NLog.h"
#include "entity/ComponentAccess.h"
#include "entity/EZNode.h"
#include "entity/NodeReading.h"
#include "physics/CollisionContactServices.h"
#include "physics/CollisionQueries.h"
#include "physics/NCollisionComponent.h"
#include "physics/NCollisionInterface.h"
#include "physics/NCollisionMgr.h"
#include "physics/NListLease.h"
#include "physics/NPhysicsComponent.h"
#include "physics/PhysicsAppServices.h"
#include "physics/UnitConversion.h"
#include "physics/UpAxis.h"

#include <cmath>
#include <cstdio>

namespace
{
// A contact normal closer than 15 degrees to horizontal is a wall.
constexpr float kWallNormalUp = 0.258819f;

NHashedString Key(const char* text)
{
    return NHashedString::FromText(text);
}

bool IsFinite(const Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Like ReadXYZInto, but a value that is no finite number is logged and left out.
void ReadFiniteXYZInto(Vec3& vector, const NDefNode& node, const char* what)
{
    // Seeded with the present values, so a component that the reader leaves alone is written back
    // unchanged.
    Vec3 read = vector;
    ReadXYZInto(read, node);
    float* const target[3] = {&vector.x, &vector.y, &vector.z};
    const float values[3] = {read.x, read.y, read.z};
    for (int i = 0; i < 3; ++i)
    {
        if (std::isfinite(values[i]))
        {
            *target[i] = values[i];
        }
        else
        {
            char line[128];
            snprintf(line, sizeof(line), "Spatial: %s component %d is no finite number; kept at %f", what, i,
                     static_cast<double>(*target[i]));
            ReportFileProblem(line);
        }
    }
}

// The contact's primitive when it is still a live collision primitive.
NCollisionInterface* HitPrimitive(const NCollisionHit& hit)
{
    return DynamicCast<NCollisionInterface>(hit.mPrimitive.Get());
}
} // namespace

NSpatialComponent::NSpatialComponent() : NTickable(kFixedAndLateGroups)
{
}

NHashedString NSpatialComponent::GetComponentName() const
{
    static const NHashedString id = Key("Spatial");
    return id;
}

// The order of the steps matters: block values first, then the unit factor, then saved values,
// which Save wrote after scaling and which must not be scaled again.
void NSpatialComponent::Load(const NDefNode& block, NArray<NString>& strings, bool fromSave)
{
    NDefinedComponent::Load(block, strings, fromSave);
    static const NHashedString unitsId = Key("Units");
    static const NHashedString vectorId = Key("Vector");
    static const NHashedString rotationId = Key("Rotation");
    static const NHashedString axisId = Key("Axis");
    static const NHashedString angleId = Key("Angle");
    // One row ties a block name and a saved attribute to a state field, and the three loops below
    // share the table. Save names its attributes separately, so a new or renamed row needs the
    // matching change there.
    static const struct
    {
        NHashedString block;
        NHashedString saved;
        Vec3 NSpatialState::*field;
        const char* name;
    } kVectors[] = {
        {FixedName<"Position">(), FixedName<"Game_Curr.Position">(), &NSpatialState::mPosition, "Position"},
        {FixedName<"Velocity">(), FixedName<"Game_Curr.Velocity">(), &NSpatialState::mVelocity, "Velocity"},
        {FixedName<"Acceleration">(), FixedName<"Game_Curr.Acceleration">(), &NSpatialState::mAcceleration,
         "Acceleration"},
        {FixedName<"Scale">(), FixedName<"Game_Curr.Scale">(), &NSpatialState::mScale, "Scale"},
    };

    // A missing or non-finite unit factor counts as 1, which leaves the lengths as read.
    float units = block.HasAttribute(unitsId) ? ConvertUnits(block.GetAttribute(unitsId).ToHashedString()) : 1.0f;
    if (!std::isfinite(units))
        units = 1.0f;
    for (const auto& v : kVectors)
    {
        const NDefNode& child = block.FindChild(0, v.block);
        if (!child.IsNull())
            ReadFiniteXYZInto(mCurrent.*v.field, child.FindChild(0, vectorId), v.name);
    }
    const NDefNode& rotation = block.FindChild(0, rotationId).FindChild(0, vectorId);
    if (!rotation.IsNull())
    {
        const Vec3 axis = ReadXYZ(rotation.FindChild(0, axisId));
        const float angle = rotation.GetAttribute(angleId).ToFloat();
        Vec3 unit;
        Vec3Normalize(axis, unit);
        // An axis without length, or one holding NaN, fails this comparison, and the rotation is
        // then reset instead of keeping its earlier value.
        if (Vec3LengthSq(unit) > 0.0f && std::isfinite(angle))
            mCurrent.mRotation = Quat::FromAxisAngle(unit, angle);
        else
            mCurrent.mRotation = Quat();
    }
    // The tolerance shrinks with small factors. A factor of 1.000005 is off by less than 0.00001
    // and is skipped; a factor of 2 turns position (1, 2, 3) into (2, 4, 6). It applies to every
    // vector of the table, whether or not the block supplied it.
    if (std::fabs(units - 1.0f) > 0.00001f * MinF(std::fabs(units), 1.0f))
    {
        for (const auto& v : kVectors)
            mCurrent.*v.field *= units;
    }
    for (const auto& v : kVectors)
    {
        Vec3 saved;
        // A saved vector counts as a whole: one non-finite component rejects it and the block's
        // value stays.
        if (EZNode::GetVec3(block, v.saved, saved) && IsFinite(saved))
            mCurrent.*v.field = saved;
    }
    // Without this the first frames would blend from the state before loading.
    SnapToCurrent();
}

// Writes the simulated state and not the interpolated one, so loading resumes from the last step's
// result.
void NSpatialComponent::Save(NDefNode& node, NArray<NString>& /*strings*/)
{
    EZNode::SetVec3(node, FixedName<"Game_Curr.Position">(), mCurrent.mPosition);
    EZNode::SetVec3(node, FixedName<"Game_Curr.Velocity">(), mCurrent.mVelocity);
    EZNode::SetVec3(node, FixedName<"Game_Curr.Acceleration">(), mCurrent.mAcceleration);
    EZNode::SetVec3(node, FixedName<"Game_Curr.Scale">(), mCurrent.mScale);
}

// A hit stays as the sweep made it when the entity has no physics component.
void NSpatialComponent::AdjustHit(NCollisionHit& hit)
{
    if (NPhysicsComponent* physics = GetComponent<NPhysicsComponent>(GetEntity()))
        physics->AdjustHit(hit);
}

// The caller must fill both factors beforehand, since without a physics component they are left
// untouched.
void NSpatialComponent::GetSlideBlend(float& horizontal, float& vertical, const NCollisionHit& hit, int32_t flag)
{
    if (NPhysicsComponent* physics = GetComponent<NPhysicsComponent>(GetEntity()))
        physics->GetSlideBlend(horizontal, vertical, hit, flag);
}

void NSpatialComponent::LateTick(float /*dt*/, uint8_t mask)
{
    // Only the render state is refreshed here. The fixed step does nothing in this method, as
    // motion comes through UpdateMotion.
    if (mask & kLateGroup)
        UpdateRenderState(PhysicsInterpolationFraction());
}

void NSpatialComponent::SnapToCurrent()
{
    // After a teleport: whatever the caller wrote counts from here.
    AnnounceChange();
    // With all snapshots equal, interpolation yields the same place at any fraction, so a teleport
    // is not drawn as a glide.
    mPrevious = mCurrent;
    mPrevRender = mCurrent;
    mRender = mCurrent;
}

void NSpatialComponent::ZeroMovement()
{
    mCurrent.mVelocity = Vec3();
    mCurrent.mAcceleration = Vec3();
    SnapToCurrent();
}

// Position advances by the current velocity and the previous acceleration, velocity by the mean of
// both accelerations. With velocity 10, both accelerations -20 and dt 0.5, the displacement is 5 -
// 2.5 = 2.5 and the velocity falls by 10 to 0.
void NSpatialComponent::UpdateMotion(float dt)
{
    // Must be taken before the previous state is overwritten below; it is the rotation made since
    // the last step, and riders receive it too.
    const Quat turn = mCurrent.mRotation * mPrevious.mRotation.Inverse();
    const Vec3 displacement = mCurrent.mVelocity * dt + mPrevious.mAcceleration * (0.5f * dt * dt);
    const Vec3 velocityChange = (mPrevious.mAcceleration + mCurrent.mAcceleration) * (0.5f * dt);
    // All results are tested before any is stored, so the position keeps its last finite value.
    if (!IsFinite(displacement) || !IsFinite(mCurrent.mVelocity + velocityChange) ||
        !IsFinite(mCurrent.mPosition + displacement))
    {
        // What the collision queries would read next is no longer a number:
        // the entity stops where it is instead.
        if (!mReportedNonFinite)
        {
            // Logged once per component, as the condition could recur in each step.
            WriteLogLine("Spatial: velocity or acceleration is no finite number; the entity stops");
            mReportedNonFinite = true;
        }
        mCurrent.mVelocity = Vec3();
        mCurrent.mAcceleration = Vec3();
        mPrevious = mCurrent;
        mExternalDisplacements.RemoveAll();
        return;
    }

    // From here on the previous state is the start of this step; the roll response, the crease
    // search and the carry all measure from it.
    mPrevious = mCurrent;
    mCurrent.mPosition += displacement;
    mCurrent.mVelocity += velocityChange;
    AnnounceChange();

    NEntity* entity = GetEntity();
    if (Vec3LengthSq(displacement) > 0.0f && entity != nullptr)
    {
        if (NPhysicsComponent* physics = GetComponent<NPhysicsComponent>(entity))
            physics->BeforeMove();
        Move(mPrevious.mPosition, mCurrent.mPosition, dt);
        // The component is looked up anew because callbacks during the move may have removed it.
        // It gets the distance really covered, which collisions may have cut short.
        if (NPhysicsComponent* physics = GetComponent<NPhysicsComponent>(entity))
            physics->AfterMove(mCurrent.mPosition - mPrevious.mPosition);

        NCollisionContactServices* hooks = GetCollisionContactServices();
        NArray<NPushRecord> pushes;
        // Takes the pushes that Move queued, now that its walk over the contacts has ended.
        if (hooks != nullptr && hooks->TakePushes(entity, pushes))
        {
            for (const NPushRecord& push : pushes)
                Displace(Cast<NSpatialComponent>(push.mTarget), push.mPush, dt);
        }

        // Riders are kept as handles for the walk: a rider deleted or unbased
        // by an event of an earlier carry is passed over.
        NArray<NHandle> riders;
        if (hooks != nullptr && hooks->GetRiders(entity, riders))
        {
            // Riders follow the distance achieved, not the one requested: a platform stopped after
            // 1 of 3 units carries them 1.
            const Vec3 carry = mCurrent.mPosition - mPrevious.mPosition;
            for (NHandle handle : riders)
            {
                NEntity* rider = DynamicCast<NEntity>(handle.Get());
                NSpatialComponent* riderSpatial = rider != nullptr ? GetComponent<NSpatialComponent>(rider) : nullptr;
                NBasingState state;
                if (riderSpatial == nullptr || !hooks->GetBasingState(rider, state) || state.mBase != entity)
                    continue;
                // A hard-attached rider is not displaced here, yet it still receives the turn
                // below.
                if (!state.mHardAttached && Vec3LengthSq(carry) > 0.0f)
                {
                    Displace(riderSpatial, carry, dt);
                    // The carry runs the rider's own contact callbacks, which may delete it; the
                    // handle tells whether the pointer still holds.
                    if (handle.Get() == rider)
                        hooks->NotifyCarried(rider);
                }
                if (handle.Get() == rider)
                    riderSpatial->GetCurrent().mRotation = riderSpatial->mCurrent.mRotation * turn;
            }
        }
    }

    // Moves the start of the interpolation back over displacements caused by others. If a push
    // took the entity from 10 to 12 and its own step leads to 13, the previous position becomes 10
    // and drawing covers the whole way. This comes last because the carry above needs the
    // unshifted start.
    for (const Vec3& v : mExternalDisplacements)
        mPrevious.mPosition -= v;
    mExternalDisplacements.RemoveAll();
}

// The offset is swept like any other move, so a pushed or carried entity can be stopped by walls.
// What is recorded is the distance covered: an offset of 2 blocked after 0.5 records 0.5.
void NSpatialComponent::Displace(NSpatialComponent* target, const Vec3& offset, float dt)
{
    if (target == nullptr)
        return;
    const Vec3 from = target->mCurrent.mPosition;
    target->Move(from, from + offset, dt);
    target->AddExternalDisplacement(target->mCurrent.mPosition - from);
}

// Works in fixed phases: sweep, touches and basing, velocity responses, landings and walls, then
// handlers and pushes. After a blocked sweep the last entry of the list is the end of the path and
// not a contact, which is why the loops run while i + 1 is below the count; that form also holds
// for an empty list.
void NSpatialComponent::Move(const Vec3& start, const Vec3& end, float dt)
{
    NHitListLease lease;
    NArray<NCollisionHit>& hits = lease.Get();
    NEntity* entity = GetEntity();
    NCollisionComponent* collision = entity != nullptr ? GetComponent<NCollisionComponent>(entity) : nullptr;
    if (collision == nullptr)
        return;
    NCollisionInterface* active = collision->GetActivePrimitive();
    // Kept as a handle so the primitive can be resolved again after each callback, which may
    // destroy it.
    const NHandle activeHandle = active != nullptr ? active->GetHandle() : NHandle();
    NCollisionContactServices* hooks = GetCollisionContactServices();

    if (active != nullptr)
    {
        const bool clear = SweepPrimitive(active, start, end, NCollisionMgr::GetInstance()->GetPrimitiveList(), hits,
                                          0, collision->GetSweepMask());
        if (clear)
        {
            GetCurrent().mPosition = end;
            // An empty list makes all the contact loops further down pass without work.
            hits.RemoveAll();
        }
        else
        {
            // Touches and basing. A callback may take the primitive away.
            for (uint32_t i = 0; i + 1 < hits.GetCount(); ++i)
            {
                const NCollisionHit record = hits[i];
                NCollisionInterface* other = HitPrimitive(record);
                if (other == nullptr || (active = DynamicCast<NCollisionInterface>(activeHandle.Get())) == nullptr)
                    continue;
                active->NotifyTouchedOther(active, other, &record);
                // The first notification may have deleted the other side, so it is resolved again
                // before its own is sent.
                if ((other = HitPrimitive(record)) == nullptr)
                    continue;
                if ((active = DynamicCast<NCollisionInterface>(activeHandle.Get())) != nullptr)
                    other->NotifyTouchedByOther(other, active, &record);
                NEntity* otherEntity = Cast<NEntity>(HitPrimitive(record));
                NBasingState moverBasing;
                NBasingState otherBasing;
                // Basing needs a basing state on both entities. The other's physics component can
                // refuse the contact; without one it is allowed.
                if (otherEntity == nullptr || hooks == nullptr ||
                    !hooks->GetBasingState(entity, moverBasing) || !hooks->GetBasingState(otherEntity, otherBasing))
                    continue;
                NPhysicsComponent* otherPhysics = GetComponent<NPhysicsComponent>(otherEntity);
                if (otherPhysics == nullptr || otherPhysics->AllowsBasingContact(otherEntity, entity))
                    hooks->TryBase(entity, record, otherEntity);
            }
            // The end of the sweep becomes the position before any response runs, since the roll
            // response measures the distance covered.
            GetCurrent().mPosition = hits[hits.GetCount() - 1].mPosition;

            active = DynamicCast<NCollisionInterface>(activeHandle.Get());
            for (uint32_t i = 0; active != nullptr && i + 1 < hits.GetCount(); ++i)
            {
                NCollisionInterface* other = HitPrimitive(hits[i]);
                if (other == nullptr || !other->BlocksHit(active, &hits[i]))
                    continue;
                // The code applied can differ from the one asked for: a roll comes back as slide
                // or bounce, and a slide made from a roll also gets the crease check.
                const int32_t applied = RespondToHit(hits[i], active->GetResponse(), dt);
                if (applied == kResponseSlide || applied == kResponseRedirect)
                    ResolveCrease(hits, start);
            }
        }
    }

    // Landings, then walls.
    NPhysicsComponent* physics = GetComponent<NPhysicsComponent>(entity);
    // The entity cannot be null here, because its collision component was found through it.
    if (physics != nullptr && !physics->bSuppressPhysics)
    {
        // Two passes let every landing be reported before any wall, whatever order the sweep met
        // them in.
        for (int pass = 0; pass < 2; ++pass)
        {
            for (uint32_t i = 0; i + 1 < hits.GetCount(); ++i)
            {
                active = DynamicCast<NCollisionInterface>(activeHandle.Get());
                NCollisionInterface* other = HitPrimitive(hits[i]);
                if (active == nullptr || other == nullptr || !other->BlocksHit(active, &hits[i]))
                    continue;
                // This sorting uses the surface normal, while the velocity response uses the
                // contact normal. An up part of 0.1 counts in both passes, as landing and as wall;
                // a ceiling at -0.9 counts in neither.
                const float up = UpComponent(hits[i].mSurfaceNormal);
                if (pass == 0 && up > 0.0f)
                    physics->Land(hits[i]);
                else if (pass == 1 && std::fabs(up) < kWallNormalUp)
                    physics->HitWall(hits[i]);
            }
        }
    }

    // Contacts and pushes.
    for (uint32_t i = 0; i + 1 < hits.GetCount(); ++i)
    {
        const NCollisionHit& record = hits[i];
        // Handlers hear of contacts that do not block as well, and the primitives are resolved
        // again afterwards.
        if (mHitHandlers.GetCount() != 0)
            mHitHandlers.InvokeVoid(entity, record);
        active = DynamicCast<NCollisionInterface>(activeHandle.Get());
        NCollisionInterface* other = HitPrimitive(record);
        if (active == nullptr || other == nullptr || !other->CanTouch(active, nullptr))
            continue;
        NEntity* touched = Cast<NEntity>(other);
        bool canPush = false;
        bool canBePushed = false;
        bool unused = false;
        // The mover must be able to push and the touched entity to be pushed; the other half of
        // each answer is discarded.
        if (touched == nullptr || hooks == nullptr ||
            !hooks->GetPusherRoles(entity, canPush, unused) || !canPush ||
            !hooks->GetPusherRoles(touched, unused, canBePushed) || !canBePushed)
            continue;
        // The push points into the surface and covers the unspent part of the step at the speed
        // left after the responses. Stopped at fraction 0.75 with dt 0.1 and speed 4, it is 0.25 *
        // 0.1 * 4 = 0.1 long.
        const Vec3 push = -record.mNormal * ((1.0f - record.mFraction) * dt * Vec3Length(mCurrent.mVelocity));
        if (Vec3LengthSq(push) > 0.0f)
            hooks->AddPush(entity, touched->GetHandle(), push);
    }
}

// Changes only the velocity and the bounce count, and returns the response really applied. A roll
// is first resolved into slide or bounce, so the switch has no case for it.
int32_t NSpatialComponent::RespondToHit(const NCollisionHit& hit, int32_t response, float dt)
{
    Vec3& v = mCurrent.mVelocity;
    const Vec3& n = hit.mNormal;
    NPhysicsComponent* physics = GetComponent<NPhysicsComponent>(GetEntity());
    if (response == kResponseRoll)
    {
        // A floor or slope rolls on; a wall is bounced off when met fast enough.
        response = kResponseSlide;
        if (std::fabs(UpComponent(n)) < kWallNormalUp)
        {
            // The speed into the wall comes from the distance covered in this step, not from the
            // stored velocity, which earlier contacts may already have changed. A dt of 0 measures
            // as no speed and therefore slides, unless the threshold is negative.
            const Vec3 measured = dt > 0.0f ? (mCurrent.mPosition - mPrevious.mPosition) * (1.0f / dt) : Vec3();
            const float threshold =
                physics != nullptr ? physics->MyConstants.RollBounceSlideVelocityThreshold : 0.0f;
            if (std::fabs(Vec3Dot(measured, n)) > threshold)
                response = kResponseBounce;
        }
    }
    switch (response)
    {
    case kResponseStop:
        v = Vec3();
        break;
    case kResponseSlide:
    case kResponseRedirect:
    {
        // The velocity without its part along the normal is the pure slide. The blend factors give
        // back some of what was lost, separately for the flat and the vertical part: 0 slides
        // fully, 1 keeps the old velocity. For velocity (4, 3, 0), normal (-1, 0, 0) and a
        // horizontal factor of 0.25, the result is (1, 3, 0).
        const Vec3 vt = v - Vec3Project(n, v);
        const Vec3 vtUp = VerticalPart(vt);
        const Vec3 vtFlat = vt - vtUp;
        const Vec3 vUp = VerticalPart(v);
        const Vec3 vFlat = v - vUp;
        // The global factors are the defaults that stand when no physics component replaces them.
        float horizontal = gSlideBlendHorizontal;
        float vertical = gSlideBlendVertical;
        GetSlideBlend(horizontal, vertical, hit, 1);
        v = (vtUp + (vUp - vtUp) * vertical) + (vtFlat + (vFlat - vtFlat) * horizontal);
        break;
    }
    case kResponseBounce:
        v = v - Vec3Project(n, v) * 2.0f;
        // A positive count is used up one per bounce, a negative one never runs out, and at zero
        // the reflection keeps its full speed.
        if (physics != nullptr && physics->BouncesRemaining != 0)
        {
            if (physics->BouncesRemaining > 0)
                --physics->BouncesRemaining;
            v *= physics->BounceDampening;
        }
        break;
    default: // penetrate and unknown codes leave the velocity
        break;
    }
    return response;
}

// When a grounded, sliding entity is caught between two surfaces, its motion is redirected along
// the line where they meet. This takes two contacts and the end entry, hence at least three
// entries, which also keeps the index arithmetic below from wrapping.
void NSpatialComponent::ResolveCrease(const NArray<NCollisionHit>& hits, const Vec3& start)
{
    NPhysicsComponent* physics = GetComponent<NPhysicsComponent>(GetEntity());
    NCollisionComponent* collision = GetComponent<NCollisionComponent>(GetEntity());
    if (physics == nullptr || collision == nullptr || !physics->bSliding ||
        !(physics->bGrounded || physics->bOldGrounded) || hits.GetCount() <= 2)
        return;
    const float skin = NCollisionMgr::GetInstance()->GetSkinMargin();
    const float height = UpComponent(mPrevious.mPosition);
    for (uint32_t j = hits.GetCount() - 2; j >= 1; --j)
    {
        // Only a contact within the skin margin of the height at which the step began qualifies;
        // squaring covers gaps above and below alike.
        const float gap = height - UpComponent(hits[j].mPosition);
        if (gap * gap > skin * skin)
            continue;
        // The cross product of the normals runs along both surfaces. A wall (1, 0, 0) and a floor
        // (0, 0, 1) give (0, -1, 0), so a displacement of (2, 3, 0) becomes (0, 3, 0); the sign of
        // the axis does not matter to the projection.
        const Vec3 axis = Vec3Cross(hits[j - 1].mNormal, hits[j].mNormal);
        const Vec3 target = mPrevious.mPosition + Vec3Project(axis, mCurrent.mPosition - mPrevious.mPosition);
        NCollisionInterface* active = collision->GetActivePrimitive();
        if (active == nullptr)
            return;
        // A separate list is needed because Move is still walking the caller's hits. The new path
        // may be blocked too, and then its end entry gives the position.
        NHitListLease lease;
        const bool clear = SweepPrimitive(active, start, target, NCollisionMgr::GetInstance()->GetPrimitiveList(),
                                          lease.Get(), 0, collision->GetSweepMask());
        GetCurrent().mPosition = clear ? target : lease.Get()[lease.Get().GetCount() - 1].mPosition;
        // One pair settles the matter; the search runs from the latest contact backwards.
        return;
    }
}

void NSpatialComponent::UpdateRenderState(float fraction)
{
    mPrevRender = mRender;
    mRender.mPosition = Vec3Lerp(mPrevious.mPosition, mCurrent.mPosition, fraction);
    mRender.mScale = Vec3Lerp(mPrevious.mScale, mCurrent.mScale, fraction);
    mRender.mVelocity = Vec3Lerp(mPrevious.mVelocity, mCurrent.mVelocity, fraction);
    mRender.mAcceleration = Vec3Lerp(mPrevious.mAcceleration, mCurrent.mAcceleration, fraction);
    mRender.mRotation = Quat::Slerp(mPrevious.mRotation, mCurrent.mRotation, fraction);
}

NMatrix NSpatialComponent::GetWorldMatrix() const
{
    Quat rotation = mRender.mRotation;
    return NMatrix::Scaling(mRender.mScale) * rotation.ToMatrix(true) * NMatrix::Translation(mRender.mPosition);
}

// Rounds x and y to whole units in step with an anchor; z stays as it is.
NMatrix NSpatialComponent::GetSnappedWorldMatrix(float anchorX, float anchorY) const
{
    auto snap = [](float value, float anchor) {
        float whole = 0.0f;
        const float fraction = std::modf(value, &whole);
        float anchorWhole = 0.0f;
        const float anchorFraction = std::modf(anchor, &anchorWhole);
        // Picks the nearest value that shares the anchor's fraction, then rounds it. For 10.8 and
        // anchor 0.25 the fractions differ by 0.55, so the whole part rises to 11 and 11.25 rounds
        // to 11. For 10.3 and anchor 0.9 it drops to 9, and 9.9 rounds to 10.
        if (std::fabs(anchorFraction - fraction) > 0.5f)
            whole += anchorFraction <= fraction ? 1.0f : -1.0f;
        return std::floor(whole + anchorFraction + 0.5f);
    };
    Quat rotation = mRender.mRotation;
    const Vec3 position(snap(mRender.mPosition.x, anchorX), snap(mRender.mPosition.y, anchorY), mRender.mPosition.z);
    return NMatrix::Scaling(mRender.mScale) * rotation.ToMatrix(true) * NMatrix::Translation(position);
}
