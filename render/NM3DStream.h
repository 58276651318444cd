#pragma once
// One vertex stream of a mesh object in memory: which usage it carries, how
// each vertex's value is laid out, and the block of values, one vertex after
// the other. The block belongs to the object that lists the stream; copies of
// the record share it (see NM3DObject).

#include "render/VertexUsage.h"

#include <cstdint>

struct NM3DStream
{
    uint32_t mUsage = kVertexUsageNone;
    uint32_t mComponentSize = 0;  // bytes per component
    uint32_t mComponentCount = 0; // components per vertex
    uint8_t* mData = nullptr;     // vertex count x component count x component size bytes, from new uint8_t[]
};
