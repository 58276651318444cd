/*
 * Lays mesh objects out as the bytes of a model file, all appended to one vector. WriteM3D turns
 * the version into layout switches, writes magic and version, the object count and names where the
 * layout has them, then each object's counts, indices and streams. Counts and component sizes are
 * written as given, so the caller must keep them in step with the stream bytes.
 */
#include "tools/M3DWriter.h"

#include "data/LittleEndian.h"

#include <cstring>
#include <utility>

namespace
{
constexpr uint32_t kUsageColor = 4;

// Writes the low byte first and drops what does not fit: with size 2, index 0x00012345 becomes 45
// 23. indexSize must not exceed 4, as a 32-bit value cannot be shifted by 32 bits or more.
void AppendIndices(std::vector<uint8_t>& out, const std::vector<uint32_t>& indices, uint32_t indexSize)
{
    for (uint32_t index : indices)
    {
        for (uint32_t byte = 0; byte < indexSize; ++byte)
            out.push_back(static_cast<uint8_t>(index >> (8 * byte)));
    }
}

void AppendStreamData(std::vector<uint8_t>& out, const NM3DStreamData& stream)
{
    const size_t start = out.size();
    out.insert(out.end(), stream.mBytes.begin(), stream.mBytes.end());
    if (stream.mUsage != kUsageColor || stream.mComponentSize != 1 || stream.mComponentCount != 4)
        return;
    // Swaps in the copy, so the caller's stream stays red first: 10 20 30 40 is stored as 30 20 10
    // 40.
    for (size_t i = start; i + 3 < out.size(); i += 4)
        std::swap(out[i], out[i + 2]);
}
} // namespace

NM3DStreamData NM3DStreamData::Floats(uint32_t usage, uint32_t count, const std::vector<float>& values)
{
    NM3DStreamData stream;
    stream.mUsage = usage;
    stream.mComponentSize = 4;
    stream.mComponentCount = count;
    stream.mBytes.resize(values.size() * sizeof(float));
    // An empty vector may hand memcpy a null pointer, which it does not allow even for zero bytes.
    if (!values.empty())
        memcpy(stream.mBytes.data(), values.data(), stream.mBytes.size());
    return stream;
}

NM3DStreamData NM3DStreamData::Colours(const std::vector<uint8_t>& rgba)
{
    NM3DStreamData stream;
    stream.mUsage = kUsageColor;
    stream.mComponentSize = 1;
    stream.mComponentCount = 4;
    stream.mBytes = rgba;
    return stream;
}

std::vector<uint8_t> WriteM3D(const std::vector<NM3DObjectData>& objects, const NM3DWriteOptions& options)
{
    // The index size is written once: in the header from 3.1 on, per object before that. Version
    // 1.1 counts as version2 too and so gets the tangent byte.
    const bool version2 = options.mMajor < 3;
    const bool names = options.mMajor > 3 || (options.mMajor == 3 && options.mMinor >= 1);
    const bool objectIndexSize = version2 || (options.mMajor == 3 && options.mMinor == 0);
    const bool tangentFlag = version2 && options.mMinor >= 1;

    std::vector<uint8_t> out = {'.', 'm', '3', 'd', options.mMajor, options.mMinor, 0, 0};
    const size_t objectCount = version2 ? (objects.empty() ? 0 : 1) : objects.size();
    if (!version2)
    {
        AppendLE32(out, static_cast<uint32_t>(objectCount));
        if (names)
        {
            AppendLE32(out, options.mIndexSize);
            for (size_t i = 0; i < objectCount; ++i)
                AppendCountedString(out, objects[i].mName.data(), static_cast<uint32_t>(objects[i].mName.size()));
        }
    }
    for (size_t i = 0; i < objectCount; ++i)
    {
        const NM3DObjectData& object = objects[i];
        AppendLE32(out, static_cast<uint32_t>(object.mStreams.size()));
        AppendLE32(out, object.mVertexCount);
        AppendLE32(out, static_cast<uint32_t>(object.mIndices.size()));
        if (tangentFlag)
            out.push_back(object.mTangentFlag ? 1 : 0);
        if (objectIndexSize)
            AppendLE32(out, options.mIndexSize);
        AppendIndices(out, object.mIndices, options.mIndexSize);
        for (const NM3DStreamData& stream : object.mStreams)
        {
            AppendLE32(out, stream.mUsage);
            if (version2)
                AppendLE32(out, stream.mComponentSize * stream.mComponentCount);
            else
            {
                AppendLE32(out, stream.mComponentSize);
                AppendLE32(out, stream.mComponentCount);
            }
            AppendStreamData(out, stream);
        }
    }
    return out;
}
