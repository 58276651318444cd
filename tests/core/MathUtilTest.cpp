/*
 * Pins the results of the scalar, parsing, sine table and aiming helpers, including what they
 * return for NaN, null text, crossed bounds and equations without a solution. Most tests run a
 * local table of inputs and expected values through one helper. Results that must be exact use
 * EXPECT_EQ, while those that pass through roots or trigonometry get a tolerance. Helpers with
 * output parameters start from filler values, so a result that was not written shows up.
 */
#include "core/MathUtil.h"

#include "tests/core/MathTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace
{

// NaN compares unequal even to itself, so it appears in the tables as an input and not as an
// expected value.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

TEST(MathUtil, ScalarHelpersHandleSignsAndNaN)
{
    const struct
    {
        float x;
        float sign;
        float abs;
        float clamp01;
    } cases[] = {
        {2.5f, 1.0f, 2.5f, 1.0f},
        {-2.5f, -1.0f, 2.5f, 0.0f},
        {0.25f, 1.0f, 0.25f, 0.25f},
        {0.0f, 0.0f, 0.0f, 0.0f},
        {-0.0f, 0.0f, 0.0f, 0.0f},
        {1.0f, 1.0f, 1.0f, 1.0f},
        {kNaN, 0.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        // EXPECT_EQ treats 0.0f and -0.0f as equal, so the -0.0f row does not check the sign of a
        // zero result.
        EXPECT_EQ(SignF(c.x), c.sign) << c.x;
        EXPECT_EQ(AbsF(c.x), c.abs) << c.x;
        EXPECT_EQ(Clamp01(c.x), c.clamp01) << c.x;
    }
    EXPECT_EQ(MinF(1.0f, 2.0f), 1.0f);
    EXPECT_EQ(MinF(2.0f, 1.0f), 1.0f);
    EXPECT_EQ(SqrtF(6.25f), 2.5f);
}

// The high bound has the last word. With low 2 and high 1, an x of 0 is raised to 2 and then cut
// to 1, so callers with crossed bounds get the high one.
TEST(MathUtil, ClampPrefersHighWhenBoundsCross)
{
    const struct
    {
        float x;
        float low;
        float high;
        float expected;
    } cases[] = {
        {5.0f, 0.0f, 1.0f, 1.0f},
        {-5.0f, 0.0f, 1.0f, 0.0f},
        {0.5f, 0.0f, 1.0f, 0.5f},
        {0.0f, 2.0f, 1.0f, 1.0f},  // low above high
        {5.0f, 2.0f, 1.0f, 1.0f},
        {kNaN, -1.0f, 1.0f, -1.0f}, // NaN takes the low bound
    };
    for (const auto& c : cases)
        EXPECT_EQ(Clamp(c.x, c.low, c.high), c.expected) << c.x << " in " << c.low << ".." << c.high;
}

TEST(MathUtil, NearlyEqualRelativeScalesWithTheSmallerMagnitude)
{
    const struct
    {
        float a;
        float b;
        bool expected;
    } cases[] = {
        {0.0f, 0.0f, true},
        {0.0f, 0.000001f, false}, // only 0 equals 0
        {100.0f, 100.0005f, true},
        {100.0f, 100.01f, false},
        {-3.0f, 3.0f, false},
        {kNaN, kNaN, false},
        {kNaN, 1.0f, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NearlyEqualRelative(c.a, c.b, 0.00001f), c.expected) << c.a << " vs " << c.b;
}

TEST(MathUtil, ExpSmoothingFactorStaysWithinZeroAndOne)
{
    // The values follow 1 - e^-x: ln 2 gives 1 - 1/2. For 1000 the exponential underflows to 0 and
    // the factor is exactly 1, while -1 would give about -1.72 and is held at 0.
    EXPECT_FLOAT_EQ(ExpSmoothingFactor(std::log(2.0f), 1.0f), 0.5f);
    EXPECT_EQ(ExpSmoothingFactor(0.0f, 1.0f), 0.0f);
    EXPECT_EQ(ExpSmoothingFactor(-1.0f, 1.0f), 0.0f);
    EXPECT_EQ(ExpSmoothingFactor(1000.0f, 1.0f), 1.0f);
    EXPECT_EQ(ExpSmoothingFactor(kNaN, 1.0f), 0.0f);
}

// The first row has discriminant 9 - 8 = 1, so r1 = (3 + 1) / 2 = 2 and r2 = (3 - 1) / 2 = 1.
// Roots are not sorted: a negative a puts the smaller one in r1.
TEST(MathUtil, SolveQuadraticReportsRootsOrZeros)
{
    const struct
    {
        float a, b, c;
        bool solved;
        float r1, r2;
    } cases[] = {
        {1.0f, -3.0f, 2.0f, true, 2.0f, 1.0f},
        {-1.0f, 0.0f, 4.0f, true, -2.0f, 2.0f}, // r1 takes +sqrt, divided by a negative a
        {1.0f, 2.0f, 1.0f, true, -1.0f, -1.0f},
        {0.0f, 2.0f, 1.0f, false, 0.0f, 0.0f},  // not a quadratic
        {1.0f, 0.0f, 1.0f, false, 0.0f, 0.0f},  // negative discriminant
    };
    for (const auto& c : cases)
    {
        // The 99s prove that the outputs are overwritten with 0 when there is no solution, not
        // left as the caller had them.
        float r1 = 99.0f;
        float r2 = 99.0f;
        EXPECT_EQ(SolveQuadratic(c.a, c.b, c.c, r1, r2), c.solved);
        EXPECT_FLOAT_EQ(r1, c.r1);
        EXPECT_FLOAT_EQ(r2, c.r2);
    }
}

TEST(MathUtil, FovForAspectScalesTheHalfAngleTangent)
{
    EXPECT_NEAR(FovForAspect(90.0f, 1.0f), 90.0f, 1e-4f);
    // Half of 90 degrees has tangent 1; doubled by the aspect it becomes 2, and twice atan(2) is
    // about 126.87 degrees. The factor 57.295776 turns radians into degrees.
    EXPECT_NEAR(FovForAspect(90.0f, 2.0f), 2.0f * std::atan(2.0f) * 57.295776f, 1e-4f);
    EXPECT_NEAR(FovForAspect(60.0f, 0.0f), 0.0f, 1e-6f);
}

// Each character shifts the value up by four bits and adds its digit, so \"1g\" is 1 * 16 + 0 =
// 16. Only the last eight characters fit in 32 bits, and a set top bit makes the result negative.
TEST(MathUtil, ParseHexIntCountsOtherCharactersAsZero)
{
    const struct
    {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"ff", 255},
        {"FF", 255},
        {"c0000000", int32_t(0xC0000000u)},
        {"7fffffff", 0x7FFFFFFF},
        {"ffffffff", -1},
        {"1g", 0x10},               // 'g' is the digit 0
        {"0x1F", 0x001F},           // so is 'x'
        {"123456789", 0x23456789},  // a ninth digit pushes the first out
        {"", 0},
        {nullptr, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseHexInt(c.text), c.expected) << (c.text ? c.text : "(null)");
}

// In \"1,2 3\" the comma does not end the first word: it reads as 1, its remainder is dropped, and
// 3 lands in y.
TEST(MathUtil, ParseVec4ReadsUpToFourBlankSeparatedNumbers)
{
    const struct
    {
        const char* text;
        Vec4 expected;
    } cases[] = {
        {"1 2", {1.0f, 2.0f, 0.0f, 0.0f}},
        {"1 2 3 4 5 6", {1.0f, 2.0f, 3.0f, 4.0f}},
        {"  -1.5\t2.25   3 ", {-1.5f, 2.25f, 3.0f, 0.0f}},
        {"0.5", {0.5f, 0.0f, 0.0f, 0.0f}},
        {"1,2 3", {1.0f, 3.0f, 0.0f, 0.0f}}, // only blanks separate
        {"abc 7", {0.0f, 7.0f, 0.0f, 0.0f}}, // a word reads as 0 and still takes a slot
        {"", {}},
        {nullptr, {}},
    };
    for (const auto& c : cases)
    {
        // Starting from 9s shows that components without a number are set to 0 and do not keep
        // their old value.
        Vec4 out(9.0f, 9.0f, 9.0f, 9.0f);
        ParseVec4(c.text, out);
        EXPECT_EQ(out, c.expected) << (c.text ? c.text : "(null)");
    }

    // The largest float is about 3.4e38, so 1e39 overflows to infinity with its sign kept.
    Vec4 out;
    ParseVec4("1e39 -1e39", out);
    EXPECT_EQ(out.x, kInf);
    EXPECT_EQ(out.y, -kInf);
}

// Half a step lies midway between the entries 0 and 0.024541, giving 0.0122705. Thirty-two steps
// are an eighth of a turn, whose sine is 0.707107. Non-finite arguments give 0.
TEST(MathUtil, TableSinIsExactAtTableStepsAndLinearBetween)
{
    const float step = kTwoPi / 256.0f;
    const struct
    {
        float x;
        float expected;
    } cases[] = {
        {0.0f, 0.0f},
        {kPi / 2.0f, 1.0f},
        {-kPi / 2.0f, -1.0f},
        {kPi, 0.0f},
        {3.0f * kPi / 2.0f, -1.0f},
        {step, 0.024541f},
        {0.5f * step, 0.0122705f},     // halfway between entries 0 and 1
        {32.0f * step, 0.707107f},
        {kNaN, 0.0f},
        {kInf, 0.0f},
        {-kInf, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(TableSin(c.x), c.expected, 2e-5f) << c.x;
}

// Oddness is compared exactly, but the period only nearly, because adding kTwoPi rounds the
// argument. Linear interpolation over a step h errs by at most about h * h / 8, here 0.0000753,
// well inside the 0.001 allowed against std::sin.
TEST(MathUtil, TableSinIsOddAndPeriodic)
{
    for (float x = -7.0f; x <= 7.0f; x += 0.37f)
    {
        EXPECT_EQ(TableSin(-x), -TableSin(x)) << x;
        EXPECT_NEAR(TableSin(x + kTwoPi), TableSin(x), 1e-4f) << x;
        EXPECT_NEAR(TableSin(x), std::sin(x), 1e-3f) << x; // linear between 256 samples
    }
    // Floats near 1e20 are trillions apart, so the angle within a turn is meaningless and only the
    // range can be checked.
    const float far = TableSin(1.0e20f);
    EXPECT_LE(AbsF(far), 1.0f); // huge arguments stay in range
}

TEST(MathUtil, SphereSpiralCoversTheSphereInEvenZSteps)
{
    Vec3 directions[kSphereSpiralCount];
    SphereSpiralDirections(directions);
    for (int k = 0; k < kSphereSpiralCount; ++k)
    {
        // Heights start half a step above the lower pole: -1 + 0.0625 / 2 = -0.96875.
        EXPECT_FLOAT_EQ(directions[k].z, -0.96875f + 0.0625f * float(k)) << k;
        EXPECT_NEAR(Vec3Length(directions[k]), 1.0f, 1e-6f) << k;
    }
    EXPECT_FLOAT_EQ(directions[0].x, std::sqrt(1.0f - 0.96875f * 0.96875f)); // azimuth 0
    EXPECT_NEAR(directions[0].y, 0.0f, 1e-7f);
}

// The meeting time t solves |d + v * t| = speed * t, where d runs from shooter to target. In the
// third row 100 + 25 * t * t = 50 * t * t gives t = 2, and (10, 10) / 2 is (5, 5). For the faster
// target the times are -10/9 and -10/11, so the shot goes to the current position.
TEST(MathUtil, InterceptLeadsAMovingTargetOrAimsAtItsPosition)
{
    const struct
    {
        Vec2 shooter, target, velocity;
        float speed;
        Vec2 expected;
    } cases[] = {
        // At rest: straight at the target.
        {{0.0f, 0.0f}, {3.0f, 4.0f}, {0.0f, 0.0f}, 10.0f, {6.0f, 8.0f}},
        {{1.0f, 1.0f}, {1.0f, -4.0f}, {0.0f, 0.0f}, 2.0f, {0.0f, -2.0f}},
        // Meets (10, 10) after 2 time units.
        {{0.0f, 0.0f}, {10.0f, 0.0f}, {0.0f, 5.0f}, std::sqrt(50.0f), {5.0f, 5.0f}},
        // Target outruns the shot: both meeting times lie behind.
        {{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 0.0f}, 1.0f, {1.0f, 0.0f}},
        // Equal speeds (no quadratic): aim at the current position.
        {{0.0f, 0.0f}, {0.0f, 10.0f}, {2.0f, 0.0f}, 2.0f, {0.0f, 2.0f}},
        // Shooter on the target: nothing to aim at.
        {{4.0f, 4.0f}, {4.0f, 4.0f}, {0.0f, 0.0f}, 3.0f, {0.0f, 0.0f}},
    };
    for (const auto& c : cases)
        ExpectVecNear(SolveInterceptVelocity2D(c.shooter, c.target, c.velocity, c.speed), c.expected, 1e-4f);
}

// Flight time comes from the vertical motion: 10 * t - 5 * t * t = 0 gives t = 2, hence 10 / 2 = 5
// across. The proposal's y is replaced by the vertical speed. A height of 100 is out of reach
// because the arc peaks at 10 * 10 / (2 * 10) = 5.
TEST(MathUtil, LaunchVelocityCoversTheDistanceWithinTheLimit)
{
    const struct
    {
        Vec2 start, target, reference;
        float gravity, verticalSpeed;
        Vec2 proposal;
        Vec2 expected;
    } cases[] = {
        // Back at the start height after 2 time units: 10 units in 2.
        {{0.0f, 0.0f}, {10.0f, 0.0f}, {0.0f, 0.0f}, -10.0f, 10.0f, {20.0f, 3.0f}, {5.0f, 10.0f}},
        // The proposal's |x| limits the speed, in both directions.
        {{0.0f, 0.0f}, {10.0f, 0.0f}, {0.0f, 0.0f}, -10.0f, 10.0f, {3.0f, 0.0f}, {3.0f, 10.0f}},
        {{0.0f, 0.0f}, {-10.0f, 0.0f}, {0.0f, 0.0f}, -10.0f, 10.0f, {3.0f, 0.0f}, {-3.0f, 10.0f}},
        // Relative to a moving reference.
        {{0.0f, 0.0f}, {10.0f, 0.0f}, {1.0f, 0.0f}, -10.0f, 10.0f, {20.0f, 0.0f}, {6.0f, 10.0f}},
        // The arc never reaches the target's height: the proposal's x stays.
        {{0.0f, 0.0f}, {10.0f, 100.0f}, {0.0f, 0.0f}, -10.0f, 10.0f, {-2.0f, 0.0f}, {-2.0f, 10.0f}},
    };
    for (const auto& c : cases)
    {
        ExpectVecNear(SolveLaunchVelocity2D(c.start, c.target, c.reference, c.gravity, c.verticalSpeed, c.proposal),
                      c.expected, 1e-4f);
    }
}

} // namespace
