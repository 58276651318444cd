#pragma once
// Random directions and weighted choices drawn from the engine's shared
// 15-bit generator (PlatformRand, 0..32767). That generator has one global
// state, so these belong to the main thread.

#include "core/NArray.h"
#include "core/NVector.h"

#include <cstdint>

// Uniform direction in the plane.
void RandomUnitVec2(Vec2& out);
// Uniform point in the unit disc.
void RandomInUnitDisc(Vec2& out);
// Uniform direction over the unit sphere.
void RandomUnitVec3(Vec3& out);

// One candidate of a weighted choice.
struct NWeightedEntry
{
    uint32_t mValue = 0;      // the caller's tag (an index or id); the choice never reads it
    float mWeight = 0.0f;     // relative chance; 0 is never chosen
    float mRunningSum = 0.0f; // written by PickWeightedRandom: sum of weights up to this entry
};

// Picks an entry with a chance proportional to its weight and returns it, or
// null when the array is empty or the weights add up to 0. Every entry's
// running sum is rewritten. Always draws exactly one PlatformRand value, so
// the shared sequence advances the same way whatever the weights.
NWeightedEntry* PickWeightedRandom(NArray<NWeightedEntry>& entries);
// The same choice for a given draw of the generator (0..32767), for callers
// that take their numbers from a source of their own.
NWeightedEntry* PickWeighted(NArray<NWeightedEntry>& entries, int draw);
