// The physics component's movement control: the inertia filter bank that
// turns the controller's input into velocity, the ground and air frictions,
// the collision response chosen for the coming move, and the response of
// bodies that only bounce.

#include "physics/NPhysicsComponent.h"

#include "core/MathUtil.h"
#include "entity/ComponentAccess.h"
#include "entity/NDataComponent.h"
#include "physics/NCollisionComponent.h"
#include "physics/NCollisionInterface.h"
#include "physics/NSpatialComponent.h"
#include "physics/UpAxis.h"

#include <cmath>

namespace
{
// Below this the horizontal input counts as none.
constexpr float kNoInput = 0.0001f;
// An air friction this close to 0 means no steering in the air.
constexpr float kNoAirControl = 0.001f;
// For a unit normal this is the cosine of 60 degrees, so slopes up to that angle count as flat.
constexpr float kFlatGroundUp = 0.5f;

// 2^b of the data value named, b being its float field whatever its kind; 1
// without it. Each +1 doubles the friction looked up.
float ControlScale(NEntity* owner, NHashedString name)
{
    NDataComponent* data = owner != nullptr ? GetComponent<NDataComponent>(owner) : nullptr;
    NDatum bonus;
    if (data == nullptr || !data->GetDatum(name, bonus))
        return 1.0f;
    // A bonus of 1 gives a factor of 2, 0 leaves the friction as it is, and -1 halves it.
    return std::pow(2.0f, bonus.GetValue().floatValue);
}
} // namespace

// False only when an air friction is set and is practically zero. With no air friction set, the
// input drives the air velocity directly, which counts as control.
bool NPhysicsComponent::HasAirControl() const
{
    return !(MyConstants.bHasAirFriction && std::fabs(MyConstants.AirFriction) <= kNoAirControl);
}

// Each tap is a low-pass filter that chases the horizontal input at the rate of its own friction.
// GetInertiaVelocity later reads between the taps, so this must run first in a step.
void NPhysicsComponent::UpdateInertiaTaps(const Vec3& move, float dt)
{
    const Vec3 input = HorizontalPart(move);
    // Exponential decay does not reach zero by itself. Without this cut-off a leftover crawl would
    // keep hasMove true in ApplyMovementControl, and a standing body would not get the stop
    // response.
    if (Vec3Length(input) < kNoInput)
    {
        for (NInertiaTap& tap : mInertiaTaps)
        {
            if (Vec3Length(tap.velocity) < MyConstants.InertiaZeroingThreshold)
                tap.velocity = Vec3();
        }
    }
    for (NInertiaTap& tap : mInertiaTaps)
    {
        // The exponential keeps the filter independent of the step length: two half steps cover as
        // much as one whole. With friction 10 and dt 0.1 the tap closes about 63% of the gap to
        // the input.
        const float follow = Clamp(1.0f - std::exp(-tap.friction * dt), 0.0f, 1.0f);
        tap.velocity += (input - tap.velocity) * follow;
    }
    if (!HasAirControl() && mInertiaTaps.GetCount() != 0)
    {
        // On the ground, or when a query grants steering, the lowest tap takes the input at once
        // instead of easing towards it.
        const bool steers = bGrounded || (mAirSteerQueries.GetCount() != 0 && mAirSteerQueries.InvokeUntilResult(GetOwner()));
        if (steers)
            mInertiaTaps[0].velocity = input;
    }
}

// Reads the filter bank at any friction by blending the two taps around it. The taps must be
// sorted by rising friction for the search and the end cases to hold.
Vec3 NPhysicsComponent::GetInertiaVelocity(float friction, const Vec3& move) const
{
    Vec3 result;
    const uint32_t count = mInertiaTaps.GetCount();
    bool matched = false;
    for (uint32_t i = 0; i + 1 < count; ++i)
    {
        const NInertiaTap& low = mInertiaTaps[i];
        const NInertiaTap& high = mInertiaTaps[i + 1];
        // The half-open range also guarantees a divisor above zero below. Between taps at 4 and 8,
        // a friction of 5 gives t = 0.25.
        if (low.friction <= friction && friction < high.friction)
        {
            const float t = (friction - low.friction) / (high.friction - low.friction);
            result = low.velocity + (high.velocity - low.velocity) * t;
            matched = true;
            break;
        }
    }
    // A friction outside the bank takes the nearest end tap. With fewer than two taps, or an
    // unmatched friction of 0 or less, the horizontal result stays zero.
    if (!matched && count >= 2 && friction > 0.0f)
    {
        if (friction < mInertiaTaps[0].friction)
            result = mInertiaTaps[0].velocity;
        else if (friction >= mInertiaTaps[count - 1].friction)
            result = mInertiaTaps[count - 1].velocity;
    }
    return result + VerticalPart(move);
}

void NPhysicsComponent::ApplyMovementControl(const Vec3& move, bool jumpPressed, bool jumpHeld, float dt)
{
    DownJumpTime = DownJumpTime - dt > 0.0f ? DownJumpTime - dt : 0.0f;
    const float groundScale = ControlScale(GetOwner(), FixedName<"GroundControlBonus">());
    const float airScale = ControlScale(GetOwner(), FixedName<"AirControlBonus">());
    UpdateInertiaTaps(move, dt);
    const Vec3 onGround = GetInertiaVelocity(EffGroundFriction * groundScale, move);
    const Vec3 inAir = GetInertiaVelocity(MyConstants.AirFriction * airScale, move);
    // Velocity left in the filters counts as moving, so a body coasting after the input ends is
    // not stopped short.
    const bool hasMove = Vec3LengthSq(move) > 0.0f || (bGrounded ? Vec3LengthSq(onGround) > 0.0f
                                                                : Vec3LengthSq(inAir) > 0.0f);
    const bool flat = bGrounded && !jumpPressed && UpComponent(GroundNormal) >= kFlatGroundUp;
    bIgnoreStickyWalkingThisTick = jumpPressed;

    // Standing still on flat ground does not slide down it; jumping or
    // sliding bodies are redirected along what they meet.
    if (NCollisionComponent* collision = GetOwner() != nullptr ? GetComponent<NCollisionComponent>(GetOwner()) : nullptr)
    {
        // Standing still wins over a held jump button, because the stop case is tested first.
        int32_t response = collision->GetActiveDefaultResponse();
        if (flat && !hasMove)
            response = kResponseStop;
        else if (jumpPressed || jumpHeld || bSliding)
            response = kResponseRedirect;
        collision->SetResponseAll(response);
    }

    NSpatialComponent* spatial = GetSpatial();
    if (spatial == nullptr)
        return;
    Vec3& velocity = spatial->GetCurrent().mVelocity;
    // Measured before the velocity is overwritten below; PrepareJump uses it to raise the launch
    // speed of a running jump.
    LATERAL_SPEED = Vec3Length(HorizontalPart(velocity));
    const bool filtered = flat ? (MyConstants.bHasGroundFriction || bEffHasGroundFriction) : MyConstants.bHasAirFriction;
    // Input and taps are in units of input, so the movement speed is applied only here, to
    // filtered and raw input alike.
    const Vec3 wanted = (!filtered || bSuppressPhysics ? move : (flat ? onGround : inAir)) * MOVEMENT_SPEED;
    // In the air or on steep ground the vertical velocity is kept, or gravity and jumps would be
    // wiped out at each step.
    if (flat || bSuppressPhysics)
        velocity = wanted;
    else
        velocity = HorizontalPart(wanted) + VerticalPart(velocity);
}

// Bodies that penetrate or roll keep their default response. For others a positive bounce count
// bounces, zero stops, and a negative count leaves the choice to the speed threshold.
void NPhysicsComponent::UpdateBounceResponse()
{
    NCollisionComponent* collision = GetOwner() != nullptr ? GetComponent<NCollisionComponent>(GetOwner()) : nullptr;
    if (collision == nullptr)
        return;
    int32_t response = collision->GetActiveDefaultResponse();
    if (response != kResponsePenetrate && response != kResponseRoll)
    {
        if (BouncesRemaining > 0)
        {
            response = kResponseBounce;
        }
        else if (BouncesRemaining == 0)
        {
            response = kResponseStop;
        }
        else if (BounceThreshold <= 0.0f)
        {
            response = kResponseBounce;
        }
        else
        {
            // Without a spatial component the body counts as still.
            const NSpatialComponent* spatial = GetSpatial();
            const float speed = spatial != nullptr ? Vec3Length(spatial->GetCurrent().mVelocity) : 0.0f;
            // A speed exactly at the threshold stops the body.
            response = speed > BounceThreshold ? kResponseBounce : kResponseStop;
        }
    }
    collision->SetResponseAll(response);
}

void NPhysicsComponent::ZeroInertia()
{
    for (NInertiaTap& tap : mInertiaTaps)
        tap.velocity = Vec3();
}

// Turns round the part of each tap along the normal and keeps the rest: against a normal along x,
// (3, 0, 1) becomes (-3, 0, 1).
void NPhysicsComponent::ReflectInertia(const Vec3& normal)
{
    for (NInertiaTap& tap : mInertiaTaps)
        tap.velocity = tap.velocity - Vec3Project(normal, tap.velocity) * 2.0f;
}

void NPhysicsComponent::RemoveInertiaAlong(const Vec3& normal)
{
    for (NInertiaTap& tap : mInertiaTaps)
        tap.velocity = tap.velocity - Vec3Project(normal, tap.velocity);
}

void NPhysicsComponent::ScaleInertia(float factor)
{
    for (NInertiaTap& tap : mInertiaTaps)
        tap.velocity *= factor;
}

// Shifting the taps equally shifts a blend of them by the same delta. The push then fades as the
// taps return to the input.
void NPhysicsComponent::AddInertia(const Vec3& delta)
{
    for (NInertiaTap& tap : mInertiaTaps)
        tap.velocity += delta;
}
