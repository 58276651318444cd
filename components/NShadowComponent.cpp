/*
 * Splits the work between the fixed step and the draw, joined by the result of the last sweep.
 * LateTick calls QueryGround, which sweeps and stores the contact, its normal and a rotation;
 * AnswerShaderParam then has Place turn these into a matrix, a scale and an opacity.
 * ComputeShadowMatrix does both at once, for freezing and for a draw that comes before any sweep.
 * Place depends on what Sweep stored, so a failed sweep clears mSwept.
 */
#include "components/NShadowComponent.h"

#include "components/GameplayAppServices.h"
#include "entity/ComponentAccess.h"
#include "physics/CollisionQueries.h"
#include "physics/NCollisionComponent.h"
#include "physics/NCollisionHit.h"
#include "physics/NCollisionMgr.h"
#include "physics/NListLease.h"
#include "physics/NSpatialComponent.h"
#include "physics/PhysicsAppServices.h"

#include <limits>
#include <utility>

namespace
{
constexpr float kTraceDepth = 100.0f;
constexpr float kNominalHeight = 1.125f;
constexpr uint32_t kStopAtFirstContact = 1;

} // namespace

NShadowComponent::NShadowComponent() : NTickable(kFixedStepGroup)
{
    mTickPriority = kTickPriority;
}

NHashedString NShadowComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Shadow");
    return id;
}

void NShadowComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

void NShadowComponent::LateTick(float /*dt*/, uint8_t mask)
{
    if ((mask & kFixedStepGroup) && mFrozen == 0)
        QueryGround();
}

void NShadowComponent::SetFrozen(bool frozen)
{
    // Only the change from unfrozen to frozen computes a matrix; freezing again keeps the first
    // one.
    if (mFrozen == 0 && frozen)
        mCachedMatrix = ComputeShadowMatrix();
    mFrozen = frozen ? 1 : 0;
}

void NShadowComponent::QueryGround()
{
    NSpatialComponent* spatial = GetComponent<NSpatialComponent>(GetOwner());
    if (spatial == nullptr)
    {
        mSwept = false;
        return;
    }
    // Computed as the late update will compute the drawn position. Reading the
    // current state must not announce the body as moved to the broad phase.
    Sweep(Vec3Lerp(spatial->GetPrevious().mPosition, std::as_const(*spatial).GetCurrent().mPosition,
                   PhysicsInterpolationFraction()));
}

NMatrix NShadowComponent::ComputeShadowMatrix()
{
    const NSpatialComponent* spatial = GetComponent<NSpatialComponent>(GetOwner());
    // Sweeping from the drawn position itself means that Place finds no offset and uses the
    // contact unshifted.
    if (spatial == nullptr || !Sweep(spatial->GetRender().mPosition))
        return NMatrix();
    return Place();
}

bool NShadowComponent::Sweep(const Vec3& start)
{
    NEntity* entity = GetOwner();
    const NCollisionComponent* collision = GetComponent<NCollisionComponent>(entity);
    NCollisionInterface* primitive = nullptr;
    if (collision != nullptr)
        primitive = mPrimitiveName == gEmptyNameId || mPrimitiveName == gNullNameId ? collision->GetActivePrimitive()
                                                                                    : collision->GetPrimitive(mPrimitiveName);
    if (primitive == nullptr || GetComponent<NSpatialComponent>(entity) == nullptr)
    {
        mSwept = false;
        return false;
    }

    // A sweep started from a touch callback of another takes a list of its own.
    NHitListLease lease;
    NArray<NCollisionHit>& hits = lease.Get();
    const bool free = SweepPrimitive(primitive, start, start - Vec3(0.0f, 0.0f, kTraceDepth),
                                     NCollisionMgr::GetInstance()->GetPrimitiveList(), hits, kStopAtFirstContact,
                                     0xFFFFFFFFu);
    // A blocked sweep without a recorded hit counts as no ground, because hits[0] is read below.
    mGrounded = !free && hits.GetCount() > 0;
    // Reset first, so that a sweep that meets nothing does not keep the tilt of an earlier one.
    mRotation = NMatrix();
    if (mGrounded)
    {
        mContact = hits[0].mPosition;
        mNormal = hits[0].mNormal;
        Vec3 u;
        // Builds two axes in the ground's plane. For flat ground with normal (0, 0, 1), u becomes
        // (0, 1, 0) and w becomes (1, 0, 0), which leaves the shadow unrotated.
        Vec3Normalize(Vec3Cross(mNormal, Vec3(1.0f, 0.0f, 0.0f)), u);
        Vec3 w;
        Vec3Normalize(Vec3Cross(u, mNormal), w);
        mRotation = NMatrix::FromAxes(w, u, mNormal);
    }
    mSweptFrom = start;
    mSwept = true;
    return true;
}

NMatrix NShadowComponent::Place()
{
    const NSpatialComponent* spatial = GetComponent<NSpatialComponent>(GetOwner());
    if (!mSwept || spatial == nullptr)
        return NMatrix();
    const NSpatialState& render = spatial->GetRender();
    Vec3 ground;
    if (mGrounded)
    {
        // Drawn elsewhere than swept from (a frame between steps): the
        // contact slides along the ground's plane under the drawn position.
        ground = mContact;
        if (!(render.mPosition == mSweptFrom))
        {
            const Vec3 moved = render.mPosition - mSweptFrom;
            // Takes the part along the normal out of the movement. With normal (0, 0, 1) and a
            // movement of (2, 0, 1) the contact shifts by (2, 0, 0) and stays on the plane.
            ground = mContact + moved - mNormal * Vec3Dot(mNormal, moved);
        }
        const float d = Vec3Length(ground - render.mPosition);
        // For mSize 1 a distance of 2.25 gives scale 1.1 and opacity of about 0.83. Closer than
        // the nominal height the shadow shrinks: distance 0 gives scale 0.9 and an opacity above
        // 1.
        mScale = mSize + ((d - kNominalHeight) / kNominalHeight) * (1.1f * mSize - mSize);
        mOpacity = mSize > 0.0f ? (mSize / mScale) * (mSize / mScale) : std::numeric_limits<float>::infinity();
    }
    else
    {
        ground = render.mPosition - Vec3(0.0f, 0.0f, 10000.0f);
        // The opacity keeps its last value here; the zero scale is what hides the shadow.
        mScale = 0.0f;
    }
    // Lowered only after the distance was measured, so the margin moves the shadow without
    // changing its scale or opacity.
    ground.z -= NCollisionMgr::GetInstance()->GetSkinMargin();
    // Scaling and rotation come before the translation, so they act around the shadow's own origin
    // and leave the ground point in place.
    return NMatrix::Scaling(render.mScale * mScale) * mRotation * NMatrix::Translation(ground);
}

bool NShadowComponent::AnswerShaderParam(NHashedString parameter, NShaderParamAnswer& out)
{
    static const NHashedString wvpId = NHashedString::FromText("wvpMat");
    static const NHashedString opacityId = NHashedString::FromText("Opacity");
    if (parameter == wvpId)
    {
        // Drawn before its first step, it sweeps once now.
        NMatrix world;
        // Tested first, because mSwept can still be set from before the freeze and would bring in
        // a new placement.
        if (mFrozen != 0)
            world = mCachedMatrix;
        else if (mSwept)
            world = Place();
        else
            world = ComputeShadowMatrix();
        out.SetMatrix(world * GameplayViewProjection());
        return true;
    }
    if (parameter == opacityId)
    {
        // Called only for its effect on mOpacity, so the answer is right even if the opacity is
        // asked for before the matrix. Frozen or not yet swept, the last value is given.
        if (mFrozen == 0 && mSwept)
            Place();
        out.SetFloat(mOpacity);
        return true;
    }
    return false;
}
