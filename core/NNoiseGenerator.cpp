/*
 * Produces a smooth wandering 2-D value for callers to sample. Setup sizes the arrays, scatters
 * the octaves and fills the direction table; Tick then moves each octave's position and phase, and
 * Sample blends the curve points found there. Sample changes nothing, so repeated calls between
 * ticks agree.
 */
#include "core/NNoiseGenerator.h"

#include "core/NCubicCurve.h"
#include "platform/Platform.h"

#include <cmath>

namespace
{
// Every generator walks the same fixed directions.
constexpr Vec2 kNoiseDirections[NNoiseGenerator::kTableSize] = {
    {0.032832f, -0.966995f},  {-0.598084f, 0.738534f}, {0.158727f, 0.853432f},   {0.441035f, 0.855660f},
    {0.794373f, -0.501538f},  {0.037485f, -0.754179f}, {0.165503f, -0.162422f},  {0.035394f, -0.936538f},
    {-0.929435f, -0.180989f}, {0.280416f, 0.696548f},  {0.431718f, -0.262603f},  {0.220918f, 0.229557f},
    {0.524335f, 0.116688f},   {0.925003f, 0.127618f},  {0.077406f, 0.038536f},   {-0.139131f, -0.489941f},
    {-0.187347f, -0.612942f}, {-0.236656f, -0.235660f}, {-0.495722f, 0.790523f}, {-0.197163f, 0.654019f},
    {-0.828477f, -0.490973f}, {-0.916552f, -0.338094f}, {-0.223490f, -0.314122f}, {-0.706839f, -0.526964f},
    {0.443113f, 0.110904f},   {-0.606089f, 0.557210f}, {-0.062365f, 0.917354f},  {-0.516632f, 0.729098f},
    {0.702750f, -0.597089f},  {0.691724f, 0.601793f},  {-0.279386f, -0.818231f}, {0.634867f, 0.159026f},
};

Vec3 ToVec3(const Vec2& v)
{
    return Vec3(v.x, v.y, 0.0f);
}
}

NNoiseGenerator::NNoiseGenerator()
    : NTickable(kFrameGroup), mRateFactorA(1.0f), mTableSize(kTableSize), mOctaveCount(kOctaveCount),
      mPersistence(kPersistence), mRateFactorB(1.0f), mNormalizer(1.0f)
{
    Setup();
}

NNoiseGenerator::~NNoiseGenerator() = default;

void NNoiseGenerator::Setup()
{
    mRateFactorA = 1.0f;
    mRateFactorB = 1.0f;
    mOctaveCount = kOctaveCount;
    mTableSize = kTableSize;
    mOctaves.SetCount(uint32_t(mOctaveCount));
    mDirections.SetCount(uint32_t(mTableSize));
    // Must follow the SetCount calls: Randomize scales its draws by the direction count and loops
    // over the octaves that exist.
    Randomize();
    float amplitudeSum = 0.0f;
    for (int i = 0; i < mOctaveCount; ++i)
        amplitudeSum += std::pow(mPersistence, float(i));
    // Makes the octave weights sum to 1. With the default persistence they are 1, 0.618 and 0.382,
    // so the sum is about 2 and the normalizer about 0.5.
    mNormalizer = 1.0f / amplitudeSum;
    for (int k = 0; k < mTableSize; ++k)
        mDirections[uint32_t(k)] = kNoiseDirections[k];
}

void NNoiseGenerator::Randomize()
{
    const float count = float(mDirections.GetCount());
    for (NNoiseOctave& octave : mOctaves)
    {
        // The half-step offset keeps the result inside the table: a draw of 32767 with 32 entries
        // gives 31.9995, which truncates to 31.
        octave.mPosition = int((float(PlatformRand()) + 0.5f) / 32768.0f * count);
        octave.mPhase = float(PlatformRand()) / 32768.0f;
    }
}

void NNoiseGenerator::Tick(float dt, uint8_t /*mask*/)
{
    const float step = dt * mRateFactorB * mRateFactorA;
    for (int i = 0; i < mOctaveCount; ++i)
    {
        NNoiseOctave& octave = mOctaves[uint32_t(i)];
        // With the default persistence, octaves 0, 1 and 2 advance at 1, 1.618 and 2.618 times the
        // step.
        const float phase = octave.mPhase + std::pow(1.0f / mPersistence, float(i)) * step;
        // A non-finite step (a broken clock) would poison the value for good.
        if (!std::isfinite(phase))
            continue;
        octave.mPhase = phase;
        if (phase >= 1.0f)
        {
            // All whole steps at once: a long frame costs no more than a short
            // one, and the subtraction is exact just as repeated -1 would be.
            const float whole = std::floor(phase);
            octave.mPhase = phase - whole;
            // The fmod comes before the cast so that a huge step count still fits an int. A phase
            // of 2.25 at position 31 leaves phase 0.25 and position 33, which the modulo below
            // wraps to 1.
            octave.mPosition += int(std::fmod(whole, float(mTableSize)));
        }
        octave.mPosition %= mTableSize;
    }
}

void NNoiseGenerator::LateTick(float /*dt*/, uint8_t /*mask*/)
{
}

void NNoiseGenerator::Sample(Vec2& out) const
{
    const int n = mTableSize;
    Vec2 sum;
    for (int i = 0; i < mOctaveCount; ++i)
    {
        const NNoiseOctave& octave = mOctaves[uint32_t(i)];
        const int p = octave.mPosition;
        const Vec2 a = mDirections[uint32_t(p)];
        const Vec2 b = mDirections[uint32_t((p + 1) % n)];
        // Adding n before subtracting 1 keeps the index from going negative: position 0 of 32
        // takes entry 31 as its predecessor.
        const Vec2 before = mDirections[uint32_t((p + n - 1) % n)];
        const Vec2 after = mDirections[uint32_t((p + 2) % n)];
        // Each tangent is half the span between an entry's two neighbours. The next segment
        // computes the same tangent at the entry it shares with this one, so the inner control
        // points mirror each other there and the path does not kink as the position advances.
        const Vec2 tangentA = ((a - before) + (b - a)) * 0.5f;
        const Vec2 tangentB = ((b - a) + (after - b)) * 0.5f;
        const NCubicCurve curve(ToVec3(a), ToVec3(a + tangentA), ToVec3(b - tangentB), ToVec3(b));
        const Vec3 point = curve.Evaluate(octave.mPhase);
        sum += Vec2(point.x, point.y) * std::pow(mPersistence, float(i));
    }
    out = sum * mNormalizer;
}
