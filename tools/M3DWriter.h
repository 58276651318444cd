#pragma once
// Writing mesh models (".m3d") in any layout the engine's reader knows: 2.x
// (one object, bytes per vertex, the tangent flag from 2.1), 3.0 (object
// count, index size per object), 3.1 and later (index size and object names
// in the header); 1.x files are written in the 2.x layout. Colour streams are
// given red, green, blue, alpha and stored blue, green, red, alpha.

#include <cstdint>
#include <string>
#include <vector>

struct NM3DStreamData
{
    uint32_t mUsage = 16;
    uint32_t mComponentSize = 4;  // bytes per component
    uint32_t mComponentCount = 0;
    std::vector<uint8_t> mBytes;  // vertex count x component count x component size

    // A stream of count floats per vertex.
    static NM3DStreamData Floats(uint32_t usage, uint32_t count, const std::vector<float>& values);
    // A colour stream of four bytes per vertex, red first.
    static NM3DStreamData Colours(const std::vector<uint8_t>& rgba);
};

struct NM3DObjectData
{
    std::string mName;
    uint32_t mVertexCount = 0;
    std::vector<uint32_t> mIndices;
    std::vector<NM3DStreamData> mStreams;
    bool mTangentFlag = false; // written by 2.1 to 2.x only
};

struct NM3DWriteOptions
{
    uint8_t mMajor = 3;
    uint8_t mMinor = 1;
    uint32_t mIndexSize = 2; // 1, 2 or 4 bytes; each index is cut to it
};

// The file's bytes. Layouts below 3.0 hold the first object only.
std::vector<uint8_t> WriteM3D(const std::vector<NM3DObjectData>& objects, const NM3DWriteOptions& options);
