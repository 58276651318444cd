// Mesh models come from files next to the program or from packages: any
// bytes must read or be refused whole, and a model that reads must hold
// together: 16-bit indices below the vertex count, streams shaped as the
// device feeds them, and every byte of every block there to be read.

#include "fuzz/FuzzInput.h"

#include "render/NM3DFile.h"
#include "render/NVertexBuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

int FuzzOneInput(const uint8_t* data, size_t size)
{
    NM3DFile file;
    const bool read = file.ReadBytes(data, size, "fuzz.m3d", nullptr);
    if ((!read && file.mObjects.GetCount() != 0) || file.mMajorVersion != 3 || file.mMinorVersion != 1 ||
        file.mIndexSize != 2 || file.mObjectCount != static_cast<int32_t>(file.mObjects.GetCount()))
        std::abort();
    // Every byte is read, so that a block shorter than its counts shows.
    unsigned sum = 0;
    for (const NM3DObject& object : file.mObjects)
    {
        // The stream count follows the list, tangents added included.
        if (object.mStreamCount != object.mStreams.GetCount() || object.mStreamCount > NVertexBuffer::kMaxStreams)
            std::abort();
        for (uint32_t i = 0; i < object.mIndexCount; ++i)
        {
            if (object.mIndexData[i] >= object.mVertexCount)
                std::abort();
        }
        for (const NM3DStream& stream : object.mStreams)
        {
            const uint32_t expected = IsByteVertexUsage(stream.mUsage) ? 1 : 4;
            if (stream.mComponentSize != expected || stream.mComponentCount < 1 || stream.mComponentCount > 4 ||
                stream.mUsage > kVertexUsageNone)
                std::abort();
            const uint64_t bytes = uint64_t(object.mVertexCount) * stream.mComponentCount * stream.mComponentSize;
            if (bytes > 0 && !stream.mData)
                std::abort();
            for (uint64_t i = 0; i < bytes; ++i)
                sum += stream.mData[i];
        }
    }
    file.FreeObjects();
    // Keeps the reads of every byte.
    if (sum == 1 && size == 0)
        std::abort();
    return 0;
}
