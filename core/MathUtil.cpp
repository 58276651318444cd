/*
 * Holds the out-of-line half of the math helpers: smoothing, field of view, text parsing, the
 * table sine, spiral directions and 2-D aiming. Both aiming functions phrase their problem as a
 * quadratic in time, pass it to SolveQuadratic and take the larger root as the moment of contact.
 * If there is no real root, or that root is not above zero, they fall back to a plain answer. The
 * sine table is the sole shared data and is constant, so calls need no order.
 */
#include "core/MathUtil.h"

#include "core/TextFormat.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace
{
// sin(2*pi*k/256) to six decimals: a constant table, so every build and
// platform returns the same values.
constexpr float kSineTable[256] = {
    0.000000f, 0.024541f, 0.049068f, 0.073565f, 0.098017f, 0.122411f, 0.146730f, 0.170962f,
    0.195090f, 0.219101f, 0.242980f, 0.266713f, 0.290285f, 0.313682f, 0.336890f, 0.359895f,
    0.382683f, 0.405241f, 0.427555f, 0.449611f, 0.471397f, 0.492898f, 0.514103f, 0.534998f,
    0.555570f, 0.575808f, 0.595699f, 0.615232f, 0.634393f, 0.653173f, 0.671559f, 0.689541f,
    0.707107f, 0.724247f, 0.740951f, 0.757209f, 0.773010f, 0.788346f, 0.803208f, 0.817585f,
    0.831470f, 0.844854f, 0.857729f, 0.870087f, 0.881921f, 0.893224f, 0.903989f, 0.914210f,
    0.923880f, 0.932993f, 0.941544f, 0.949528f, 0.956940f, 0.963776f, 0.970031f, 0.975702f,
    0.980785f, 0.985278f, 0.989177f, 0.992480f, 0.995185f, 0.997290f, 0.998795f, 0.999699f,
    1.000000f, 0.999699f, 0.998795f, 0.997290f, 0.995185f, 0.992480f, 0.989177f, 0.985278f,
    0.980785f, 0.975702f, 0.970031f, 0.963776f, 0.956940f, 0.949528f, 0.941544f, 0.932993f,
    0.923880f, 0.914210f, 0.903989f, 0.893224f, 0.881921f, 0.870087f, 0.857729f, 0.844854f,
    0.831470f, 0.817585f, 0.803208f, 0.788346f, 0.773010f, 0.757209f, 0.740951f, 0.724247f,
    0.707107f, 0.689541f, 0.671559f, 0.653173f, 0.634393f, 0.615232f, 0.595699f, 0.575808f,
    0.555570f, 0.534998f, 0.514103f, 0.492898f, 0.471397f, 0.449611f, 0.427555f, 0.405241f,
    0.382683f, 0.359895f, 0.336890f, 0.313682f, 0.290285f, 0.266713f, 0.242980f, 0.219101f,
    0.195090f, 0.170962f, 0.146730f, 0.122411f, 0.098017f, 0.073565f, 0.049068f, 0.024541f,
    0.000000f, -0.024541f, -0.049068f, -0.073565f, -0.098017f, -0.122411f, -0.146730f, -0.170962f,
    -0.195090f, -0.219101f, -0.242980f, -0.266713f, -0.290285f, -0.313682f, -0.336890f, -0.359895f,
    -0.382683f, -0.405241f, -0.427555f, -0.449611f, -0.471397f, -0.492898f, -0.514103f, -0.534998f,
    -0.555570f, -0.575808f, -0.595699f, -0.615232f, -0.634393f, -0.653173f, -0.671559f, -0.689541f,
    -0.707107f, -0.724247f, -0.740951f, -0.757209f, -0.773010f, -0.788346f, -0.803208f, -0.817585f,
    -0.831470f, -0.844854f, -0.857729f, -0.870087f, -0.881921f, -0.893224f, -0.903989f, -0.914210f,
    -0.923880f, -0.932993f, -0.941544f, -0.949528f, -0.956940f, -0.963776f, -0.970031f, -0.975702f,
    -0.980785f, -0.985278f, -0.989177f, -0.992480f, -0.995185f, -0.997290f, -0.998795f, -0.999699f,
    -1.000000f, -0.999699f, -0.998795f, -0.997290f, -0.995185f, -0.992480f, -0.989177f, -0.985278f,
    -0.980785f, -0.975702f, -0.970031f, -0.963776f, -0.956940f, -0.949528f, -0.941544f, -0.932993f,
    -0.923880f, -0.914210f, -0.903989f, -0.893224f, -0.881921f, -0.870087f, -0.857729f, -0.844854f,
    -0.831470f, -0.817585f, -0.803208f, -0.788346f, -0.773010f, -0.757209f, -0.740951f, -0.724247f,
    -0.707107f, -0.689541f, -0.671559f, -0.653173f, -0.634393f, -0.615232f, -0.595699f, -0.575808f,
    -0.555570f, -0.534998f, -0.514103f, -0.492898f, -0.471397f, -0.449611f, -0.427555f, -0.405241f,
    -0.382683f, -0.359895f, -0.336890f, -0.313682f, -0.290285f, -0.266713f, -0.242980f, -0.219101f,
    -0.195090f, -0.170962f, -0.146730f, -0.122411f, -0.098017f, -0.073565f, -0.049068f, -0.024541f,
};

// A newline is not blank here, so ParseVec4 does not end a token at one.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// atof results beyond float range become infinities instead of an undefined
// narrowing.
float NarrowToFloat(double value)
{
    if (value > FLT_MAX)
        return INFINITY;
    if (value < -FLT_MAX)
        return -INFINITY;
    return float(value);
}
}

float ExpSmoothingFactor(float rate, float dt)
{
    // With rate 2 and dt 0.5 this is 1 - e^-1, about 0.632. A negative product would give a
    // negative fraction, which the clamp turns into 0.
    return Clamp01(1.0f - std::exp(-rate * dt));
}

bool SolveQuadratic(float a, float b, float c, float& r1, float& r2)
{
    r1 = 0.0f;
    r2 = 0.0f;
    const float discriminant = b * b - 4.0f * a * c;
    // The negated test also rejects a NaN a, since AbsF turns NaN into 0.
    if (discriminant < 0.0f || !(AbsF(a) > 0.0f))
        return false;
    const float root = std::sqrt(discriminant);
    // r1 is the larger root only when a is positive: a = -1, b = 0, c = 4 gives r1 = -2 and r2 =
    // 2. Callers therefore compare the two.
    r1 = (-b + root) / (2.0f * a);
    r2 = (-b - root) / (2.0f * a);
    return true;
}

float FovForAspect(float fovDegrees, float factor)
{
    // For example, 90 degrees with factor 0.5 gives tan 45 = 1, halved to 0.5, and so about 53.13
    // degrees.
    return 2.0f * std::atan(std::tan(fovDegrees * kDegToRad / 2.0f) * factor) * kRadToDeg;
}

// A "0x" prefix is harmless because the x shifts in a zero digit: "0x1F" gives 31. Eight F digits
// give -1.
int32_t ParseHexInt(const char* text)
{
    if (!text)
        return 0;
    // Unsigned so that long texts shift their first digits out without overflow.
    uint32_t value = 0;
    for (const char* p = text; *p; ++p)
        value = (value << 4) + uint32_t(std::max(HexDigitValue(*p), 0)); // non-digits count as 0
    return int32_t(value);
}

void ParseVec4(const char* text, Vec4& out)
{
    out = Vec4();
    if (!text)
        return;
    float* const fields[4] = {&out.x, &out.y, &out.z, &out.w};
    const char* p = text;
    for (float* field : fields)
    {
        while (IsBlank(*p))
            ++p;
        if (!*p)
            return;
        *field = NarrowToFloat(std::atof(p));
        // Skips the whole token, not just what atof used, so "1,2 3" yields 1 and then 3.
        while (*p && !IsBlank(*p))
            ++p;
    }
}

float TableSin(float x)
{
    const float sign = SignF(x);
    // fmod is exact, so reducing before taking the integer part keeps the
    // fraction unchanged while keeping the index conversion in range.
    const float f = std::fmod(AbsF(x) * 40.743664f, 256.0f);
    // An infinite x, or one whose product overflows, makes fmod return NaN, which must not reach
    // the integer conversion.
    if (!std::isfinite(f))
        return 0.0f;
    const int i = int(f);
    const float frac = f - float(i);
    // For x = 1, f is about 40.7437, so entries 40 and 41 blend to about 0.84142. The mask wraps
    // the neighbour of entry 255 to entry 0.
    return sign * (kSineTable[i & 255] * (1.0f - frac) + kSineTable[(i + 1) & 255] * frac);
}

// out must have room for kSphereSpiralCount vectors.
void SphereSpiralDirections(Vec3* out)
{
    const float turn = (3.0f - std::sqrt(5.0f)) * kPi;
    for (int k = 0; k < kSphereSpiralCount; ++k)
    {
        // Takes the middle of 32 equal slices in z, which cover equal areas of the sphere. z never
        // reaches a pole, so r stays above zero.
        const float z = float(k) / 16.0f - 1.0f + 1.0f / 32.0f;
        const float r = std::sqrt(1.0f - z * z);
        const float a = float(k) * turn;
        out[k] = Vec3(std::cos(a) * r, std::sin(a) * r, z);
    }
}

Vec2 SolveInterceptVelocity2D(const Vec2& shooter, const Vec2& target, const Vec2& targetVelocity,
                              float speed)
{
    const Vec2 offset = target - shooter;
    float r1;
    float r2;
    Vec2 direction;
    // Solves |offset + targetVelocity * t| = speed * t. Offset (10, 0), target velocity (0, 3) and
    // speed 5 give -16t^2 + 100 = 0, so t = 2.5 and the result is (4, 3).
    if (SolveQuadratic(Vec2Dot(targetVelocity, targetVelocity) - speed * speed,
                       2.0f * Vec2Dot(targetVelocity, offset), Vec2Dot(offset, offset), r1, r2))
    {
        const float u = r1 > r2 ? r1 : r2;
        // A NaN root also fails this test and leads to the fallback.
        if (u > 0.0f)
        {
            Vec2Normalize(target + targetVelocity * u - shooter, direction);
            return direction * speed;
        }
    }
    Vec2Normalize(offset, direction);
    return direction * speed;
}

Vec2 SolveLaunchVelocity2D(const Vec2& start, const Vec2& target, const Vec2& referenceVelocity,
                           float gravity, float verticalSpeed, const Vec2& proposal)
{
    Vec2 result(proposal.x, verticalSpeed);
    // The magnitude makes the range symmetric, so the result may point opposite to proposal.x.
    const float limit = AbsF(proposal.x);
    float r1;
    float r2;
    if (!SolveQuadratic(gravity / 2.0f, verticalSpeed - referenceVelocity.y, start.y - target.y, r1, r2))
        return result;
    // The later root is the second crossing of the target's height. With gravity -10, vertical
    // speed 10, equal heights and no reference velocity, the roots are 0 and 2; a target 6 away
    // then needs a horizontal speed of 3, before limiting.
    const float u = r1 > r2 ? r1 : r2;
    if (u > 0.0f)
        result.x = Clamp((target.x - start.x) / u + referenceVelocity.x, -limit, limit);
    return result;
}
