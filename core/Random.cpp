#include "core/Random.h"

#include "core/MathUtil.h"
#include "platform/Platform.h"

#include <cmath>

namespace
{
// Below 1: the "rand() / 32768" fraction.
float RandFraction()
{
    return float(PlatformRand()) / 32768.0f;
}

// Up to and including 1: the "rand() / 32767" fraction.
float RandUnitInclusive()
{
    return float(PlatformRand()) / float(kPlatformRandMax);
}
}

void RandomUnitVec2(Vec2& out)
{
    const float theta = RandFraction() * kTwoPi;
    Vec2Normalize(Vec2(std::cos(theta), std::sin(theta)), out);
}

void RandomInUnitDisc(Vec2& out)
{
    RandomUnitVec2(out);
    // The square root spreads the radius so that area, not distance, is uniform.
    out *= std::sqrt(RandUnitInclusive());
}

void RandomUnitVec3(Vec3& out)
{
    const float theta = RandFraction() * kTwoPi;
    const float u = 2.0f * RandUnitInclusive() - 1.0f;
    const float phi = std::acos(u);
    Vec3Normalize(Vec3(std::cos(theta) * std::sin(phi), std::sin(theta) * std::sin(phi), std::cos(phi)), out);
}

NWeightedEntry* PickWeightedRandom(NArray<NWeightedEntry>& entries)
{
    return PickWeighted(entries, PlatformRand());
}

NWeightedEntry* PickWeighted(NArray<NWeightedEntry>& entries, int draw)
{
    float total = 0.0f;
    for (NWeightedEntry& entry : entries)
    {
        total += entry.mWeight;
        entry.mRunningSum = total;
    }
    // rand() never reaches 32768, so r stays below a positive total and the
    // last entry of positive weight always qualifies.
    const float fraction = float(draw * (1.0 / 32768.0));
    const float r = fraction * total;
    for (NWeightedEntry& entry : entries)
    {
        if (entry.mRunningSum > r)
            return &entry;
    }
    return nullptr;
}
