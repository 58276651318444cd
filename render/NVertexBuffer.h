#pragma once
// Vertex data as the renderer creates it: each attribute is its own stream
// (one buffer per attribute, tightly packed), described by an NVertexElement;
// a vertex buffer holds up to 16 streams of the same vertex count, and an
// index buffer holds 16-bit indices. The records are the caller's; the
// buffers in them are made and released through NRenderer.

#include "core/NArray.h"
#include "render/NGLResource.h"
#include "render/VertexUsage.h"

#include <cstdint>

// One attribute stream: vertex count x component count x component size
// bytes at mData, read once when the buffer is made.
struct NVertexElement
{
    const void* mData = nullptr;
    uint32_t mComponentSize = 0;  // bytes per component
    uint32_t mComponentCount = 0; // 1 to 4
    uint32_t mUsage = kVertexUsageNone;
    uint8_t mDynamic = 0;         // the stream is rewritten often
};

// The element descriptions a vertex buffer was made from.
class NVertexLayout : public NGLResource
{
public:
    NArray<NVertexElement> mElements;
};

struct NVertexBuffer
{
    static constexpr uint32_t kMaxStreams = 16;

    NVertexBuffer()
    {
        for (uint32_t& usage : mUsages)
            usage = kVertexUsageNone;
    }

    NGLBuffer* mStreams[kMaxStreams] = {};
    uint32_t mComponentSizes[kMaxStreams] = {};
    uint32_t mComponentCounts[kMaxStreams] = {};
    uint32_t mUsages[kMaxStreams];
    uint32_t mVertexCount = 0;
    uint32_t mStreamCount = 0;
    NVertexLayout* mLayout = nullptr;
    bool mDynamic = false; // any stream is dynamic
};

struct NIndexBuffer
{
    NGLBuffer* mBuffer = nullptr;
    uint32_t mIndexCount = 0;
};
