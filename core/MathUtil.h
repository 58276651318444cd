#pragma once
// Scalar helpers, text-to-number readers, the table sine, the sphere spiral
// and the 2-D aiming solvers. All single precision and free of state, so any
// thread may call them.
//
// NaN handling is part of the contract: SignF, AbsF and Clamp01 give 0 for
// NaN, Clamp gives low, and TableSin gives 0.

#include "core/NVector.h"

#include <cmath>
#include <cstdint>

inline constexpr float kPi = 3.14159265f;
inline constexpr float kTwoPi = 6.28318531f;
inline constexpr float kDegToRad = 0.017453292f;
inline constexpr float kRadToDeg = 57.295776f;

// 1 above zero, -1 below, else 0 (also for NaN).
inline constexpr float SignF(float x) { return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f); }

// 0 for NaN.
inline constexpr float AbsF(float x) { return x >= 0.0f ? x : (x < 0.0f ? -x : 0.0f); }

inline constexpr float MinF(float a, float b) { return b > a ? a : b; }

inline float SqrtF(float x) { return std::sqrt(x); }

// The smaller of high and the larger of x and low: high wins when the bounds
// cross, and a NaN x gives low.
inline constexpr float Clamp(float x, float low, float high)
{
    const float lowered = x > low ? x : low;
    return lowered < high ? lowered : high;
}

inline constexpr float Clamp01(float x) { return x >= 1.0f ? 1.0f : (x > 0.0f ? x : 0.0f); }

// True when |a - b| <= tolerance * min(|a|, |b|); a value is only ever equal
// to 0 when it is 0 itself, and NaN equals nothing.
inline bool NearlyEqualRelative(float a, float b, float tolerance)
{
    return std::fabs(a - b) <= tolerance * MinF(std::fabs(a), std::fabs(b));
}

// The fraction of the way toward a target to move this step when closing the
// gap at a constant exponential rate: 1 - e^(-rate*dt), kept within 0..1.
float ExpSmoothingFactor(float rate, float dt);

// Roots of a*x^2 + b*x + c. Both outs are 0 and the result false when the
// discriminant is negative or a is 0; otherwise r1 takes the +sqrt root.
bool SolveQuadratic(float a, float b, float c, float& r1, float& r2);

// The field of view (degrees) whose half-angle tangent is scaled by factor.
float FovForAspect(float fovDegrees, float factor);

// Hexadecimal digits until NUL; any other character counts as the digit 0.
// Digits beyond the eighth push the first ones out. Null text gives 0.
int32_t ParseHexInt(const char* text);

// Up to four blank-separated numbers (as atof reads them); missing ones are 0.
// A null text gives four zeros.
void ParseVec4(const char* text, Vec4& out);

// Sine from a 256-entry table, linear between entries; exact at multiples of
// 2*pi/256 and odd in x. Non-finite input gives 0.
float TableSin(float x);

// 32 unit directions spread over the sphere on a golden-angle spiral,
// z from -0.96875 to 0.96875 in steps of 0.0625.
inline constexpr int kSphereSpiralCount = 32;
void SphereSpiralDirections(Vec3* out);

// Velocity of length speed from shooter that meets a target starting at
// target and moving with targetVelocity; when no meeting time lies ahead,
// aims at where the target is now.
Vec2 SolveInterceptVelocity2D(const Vec2& shooter, const Vec2& target, const Vec2& targetVelocity,
                              float speed);

// A launch velocity whose vertical part is verticalSpeed and whose horizontal
// part covers the distance to target by the time the arc under gravity
// reaches the target's height, relative to referenceVelocity and limited to
// |proposal.x|. Keeps proposal.x when the height is never reached.
Vec2 SolveLaunchVelocity2D(const Vec2& start, const Vec2& target, const Vec2& referenceVelocity,
                           float gravity, float verticalSpeed, const Vec2& proposal);
