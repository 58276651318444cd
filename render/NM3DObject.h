#pragma once
// One object of mesh data in memory: an indexed triangle list with any number
// of vertex streams. The model reader fills these from mesh files and the
// game's table builder fills them in code; mesh building and the collision
// mesh build read them.
//
// The record is plain data and copies share its blocks: the index block and
// every stream's data block belong to whoever holds the object last, who
// releases them once with Free (the collision mesh build does so itself).
// Blocks come from new[] (uint16_t indices, uint8_t stream bytes).

#include "core/NArray.h"
#include "render/NM3DStream.h"

#include <cstdint>

struct NM3DObject
{
    // Releases the index block and every stream's data block and clears the
    // pointers, so a second call does nothing. The counts and the stream
    // list stay.
    static void Free(NM3DObject& object);

    uint32_t mStreamCount = 0;       // entries of mStreams
    uint32_t mVertexCount = 0;
    uint32_t mIndexCount = 0;        // three per triangle
    uint16_t* mIndexData = nullptr;  // mIndexCount indices below mVertexCount
    NArray<NM3DStream> mStreams;
};
