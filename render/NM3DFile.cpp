/*
 * Turns the bytes of a mesh file into objects, and the objects into renderer meshes. ReadBytes
 * drives the parse: ReadHeader settles the layout for the file's version, then ReadObject takes
 * each object's counts, indices and streams in file order through one M3DReader, whose offset is
 * the only position kept. A helper that meets bad data logs the reason and returns false up the
 * chain, and ReadBytes frees what was allocated so far. Load keeps the order read, build, free,
 * because meshes are built from the description's blocks and its destructor does not free them.
 */
#include "render/NM3DFile.h"

#include "core/NDelegateList.h"
#include "core/NLog.h"
#include "core/NVector.h"
#include "data/LittleEndian.h"
#include "data/NStreamMgr.h"
#include "platform/Platform.h"
#include "render/NRenderable.h"
#include "render/NRenderer.h"
#include "render/NVertexBuffer.h"
#include "render/TangentFrames.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

// CopyStream copies raw stream bytes straight into Vec3 and Vec2 arrays, so padding in either type
// would shift every value after the first.
static_assert(sizeof(Vec3) == 12 && sizeof(Vec2) == 8, "vertex streams are packed floats");

namespace
{
// The bytes of one file, read front to back; every read says whether the
// bytes were there.
class M3DReader
{
public:
    // Null bytes count as an empty file, so the first read fails instead of touching the pointer.
    M3DReader(const uint8_t* bytes, size_t size, const char* name)
        : mBytes(bytes), mSize(bytes ? size : 0), mName(name ? name : "(unnamed)")
    {
    }

    bool U8(uint8_t& out)
    {
        // The U readers leave out unchanged when the file is too short, so callers keep their
        // initial value.
        const uint8_t* p = Take(1);
        if (p)
            out = *p;
        return p != nullptr;
    }
    bool U16(uint16_t& out)
    {
        const uint8_t* p = Take(2);
        if (p)
            out = LoadLE16(p);
        return p != nullptr;
    }
    bool U32(uint32_t& out)
    {
        const uint8_t* p = Take(4);
        if (p)
            out = LoadLE32(p);
        return p != nullptr;
    }
    // The next count bytes, or null (and nothing taken) when the file is shorter.
    const uint8_t* Take(uint64_t count)
    {
        // Comparing with what remains, rather than adding count to the offset, cannot overflow.
        // The 64-bit count lets callers pass products of two 32-bit file values unwrapped. A count
        // of 0 succeeds even at the end of the file.
        if (count > Remaining())
            return nullptr;
        const uint8_t* p = mBytes + mOffset;
        mOffset += static_cast<size_t>(count);
        return p;
    }

    size_t Remaining() const { return mSize - mOffset; }

    // Logs why the file is refused, at the offset reached; always false.
    bool Refuse(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        // Both buffers are fixed and the printf calls cut longer text to fit, so a long file name
        // shortens the line instead of overrunning it.
        char reason[256];
        va_list args;
        va_start(args, format);
        vsnprintf(reason, sizeof(reason), format, args);
        va_end(args);
        char line[512];
        snprintf(line, sizeof(line), "M3D file %s refused at byte %zu: %s", mName, mOffset, reason);
        ReportFileProblem(line);
        return false;
    }
    bool Truncated(const char* what) { return Refuse("the file ends inside %s", what); }

private:
    const uint8_t* mBytes;
    size_t mSize;
    size_t mOffset = 0;
    const char* mName;
};

// Where a file's version puts its fields.
struct M3DLayout
{
    uint8_t mMajor = 0;
    uint8_t mMinor = 0;

    // The predicates below assume ReadHeader has already raised a major version under 2 to 2.
    bool IsVersion2() const { return mMajor < 3; }
    bool HasNames() const { return mMajor > 3 || (mMajor == 3 && mMinor >= 1); }
    // These files give the index size per object; from 3.1 on the header gives one size for all
    // objects.
    bool HasObjectIndexSize() const { return mMajor == 2 || (mMajor == 3 && mMinor == 0); }
    bool HasTangentFlag() const { return mMajor == 2 && mMinor >= 1; }
};

bool ReadHeader(M3DReader& reader, NM3DFile& file, M3DLayout& layout, uint32_t& indexSize)
{
    // The chain stops at the first field that is missing. The values go straight into the
    // description and decide the layout, until ReadBytes overwrites them at its end.
    if (!reader.U32(file.mMagic) || !reader.U8(file.mMajorVersion) || !reader.U8(file.mMinorVersion) ||
        !reader.U16(file.mReserved))
        return reader.Truncated("the header");
    layout.mMajor = file.mMajorVersion;
    layout.mMinor = file.mMinorVersion;
    if (layout.mMajor < 2)
    {
        PlatformShowMessageBox("Error", "M3D versions below 2.0 are no longer supported.");
        // Only the major number is raised, so a 1.1 file is read as 2.1 and is expected to hold a
        // tangent flag.
        layout.mMajor = 2;
    }
    indexSize = 0;
    if (layout.IsVersion2())
    {
        // Version 2 files store no object count: they hold exactly one object, and mObjectNames
        // stays empty.
        file.mObjectCount = 1;
        return true;
    }
    uint32_t count = 0;
    if (!reader.U32(count))
        return reader.Truncated("the object count");
    if (layout.HasNames() && !reader.U32(indexSize))
        return reader.Truncated("the index size");
    // Each object takes at least its three counts, and its name length or its
    // index size: a count the file cannot hold is refused before anything is
    // made for it.
    constexpr uint64_t kLeastObjectBytes = 16;
    // Dividing the bytes left avoids multiplying the count. With 100 bytes left, 100 / 16 allows 6
    // objects, and a count of 7 is refused.
    if (count > reader.Remaining() / kLeastObjectBytes)
        return reader.Refuse("%u objects cannot fit in the %zu bytes left", count, reader.Remaining());
    file.mObjectCount = static_cast<int32_t>(count);
    // 3.0 files store no names, but still get one default entry per object so that both lists have
    // the same length.
    file.mObjectNames.SetCount(count);
    if (!layout.HasNames())
        return true;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t length = 0;
        if (!reader.U32(length))
            return reader.Truncated("an object name");
        const uint8_t* text = reader.Take(length);
        if (!text)
            return reader.Refuse("object name %u of %u bytes runs past the end", i, length);
        // The text in the file carries its length and no terminator, so the length is passed
        // along, capped to what an int holds.
        file.mObjectNames[i] = NString::FromOutsideText(reinterpret_cast<const char*>(text),
                                                        static_cast<int>(length < INT32_MAX ? length : INT32_MAX));
    }
    return true;
}

// The object's indices as 16-bit values, each below its vertex count.
bool ReadIndices(M3DReader& reader, uint32_t indexSize, NM3DObject& object)
{
    // Checked before the size is used as a stride. For 2.x and 3.0 it comes from the object
    // itself, so it has to be tested per object.
    if (indexSize != 1 && indexSize != 2 && indexSize != 4)
        return reader.Refuse("index size %u; indices of 1, 2 or 4 bytes are read", indexSize);
    const uint8_t* data = reader.Take(uint64_t(object.mIndexCount) * indexSize);
    if (!data)
        return reader.Refuse("%u indices of %u bytes run past the end", object.mIndexCount, indexSize);
    // Without indices mIndexData stays null; AddTangents accepts that only while mIndexCount is 0.
    if (object.mIndexCount == 0)
        return true;
    // The block hangs on the object before the values are checked, so when an index is refused
    // below, ReadBytes still finds it and frees it.
    object.mIndexData = new uint16_t[object.mIndexCount];
    for (uint32_t i = 0; i < object.mIndexCount; ++i)
    {
        const uint8_t* p = data + size_t(i) * indexSize;
        const uint32_t index = indexSize == 1 ? *p : indexSize == 2 ? LoadLE16(p) : LoadLE32(p);
        // The two tests catch different cases: with 80000 vertices, index 70000 passes this one
        // and is refused by the next, because it does not fit in 16 bits.
        if (index >= object.mVertexCount)
            return reader.Refuse("index %u is %u, not below the vertex count %u", i, index, object.mVertexCount);
        if (index > UINT16_MAX)
            return reader.Refuse("index %u is %u, beyond 16 bits", i, index);
        object.mIndexData[i] = static_cast<uint16_t>(index);
    }
    return true;
}

bool ReadStream(M3DReader& reader, const M3DLayout& layout, uint32_t vertexCount, NM3DStream& stream)
{
    if (!reader.U32(stream.mUsage))
        return reader.Truncated("a stream's usage");
    if (layout.IsVersion2())
    {
        uint32_t bytesPerVertex = 0;
        if (!reader.U32(bytesPerVertex))
            return reader.Truncated("a stream's bytes per vertex");
        // Version 2 files give sizes for the usages up to TEXCOORD7 only.
        if (stream.mUsage > kVertexUsageTexCoord0 + 7)
            return reader.Refuse("stream usage %u has no component size in version 2 files", stream.mUsage);
        // Version 2 gives only a total per vertex, so the shape is derived: 12 bytes of positions
        // become 3 components of 4 bytes, 4 bytes of colour become 4 components of 1. A total of
        // 10 for positions leaves a remainder and is refused.
        stream.mComponentSize = stream.mUsage == kVertexUsageColor ? 1 : 4;
        if (bytesPerVertex % stream.mComponentSize != 0)
            return reader.Refuse("%u bytes per vertex for usage %u", bytesPerVertex, stream.mUsage);
        stream.mComponentCount = bytesPerVertex / stream.mComponentSize;
    }
    else if (!reader.U32(stream.mComponentSize) || !reader.U32(stream.mComponentCount))
        return reader.Truncated("a stream's component size and count");

    // The device feeds byte usages as bytes and every other usage as floats.
    const uint32_t expectedSize = IsByteVertexUsage(stream.mUsage) ? 1 : 4;
    if (stream.mUsage > kVertexUsageNone)
        return reader.Refuse("stream usage %u", stream.mUsage);
    // Both versions meet the same limits here, which keeps a vertex to at most 16 bytes and the
    // size computed below far from 64-bit overflow.
    if (stream.mComponentSize != expectedSize || stream.mComponentCount < 1 || stream.mComponentCount > 4)
        return reader.Refuse("stream of usage %u has %u components of %u bytes", stream.mUsage,
                             stream.mComponentCount, stream.mComponentSize);
    // The channel swap below walks the block four bytes at a time, so any other count would put it
    // out of step with the vertices.
    if (stream.mUsage == kVertexUsageColor && stream.mComponentCount != 4)
        return reader.Refuse("colour stream of %u bytes per vertex", stream.mComponentCount);

    // Widened first, because 0x40000000 vertices of 4 bytes would wrap to 0 in 32 bits and pass as
    // an empty stream.
    const uint64_t bytes = uint64_t(vertexCount) * stream.mComponentCount * stream.mComponentSize;
    const uint8_t* data = reader.Take(bytes);
    if (!data)
        return reader.Refuse("stream of usage %u: %u vertices run past the end", stream.mUsage, vertexCount);
    // A stream without vertices keeps a null block, which FindFloatStream accepts when the vertex
    // count is 0.
    if (bytes == 0)
        return true;
    stream.mData = new uint8_t[bytes];
    memcpy(stream.mData, data, bytes);
    if (stream.mUsage == kVertexUsageColor)
    {
        // Stored blue, green, red, alpha.
        for (uint8_t* colour = stream.mData; colour < stream.mData + bytes; colour += 4)
            std::swap(colour[0], colour[2]);
    }
    return true;
}

bool ReadObject(M3DReader& reader, const M3DLayout& layout, uint32_t& indexSize, NM3DObject& object,
                bool& wantsTangents)
{
    if (!reader.U32(object.mStreamCount) || !reader.U32(object.mVertexCount) || !reader.U32(object.mIndexCount))
        return reader.Truncated("an object's counts");
    // Tested before the list is sized, so a bad count cannot cause a large allocation.
    if (object.mStreamCount > NVertexBuffer::kMaxStreams)
        return reader.Refuse("%u streams; a mesh holds at most %u", object.mStreamCount, NVertexBuffer::kMaxStreams);
    uint8_t tangentFlag = 0;
    if (layout.HasTangentFlag() && !reader.U8(tangentFlag))
        return reader.Truncated("an object's tangent flag");
    // Files without the flag leave it 0 and get no tangents.
    wantsTangents = tangentFlag != 0;
    // indexSize is shared across objects: where objects carry their own it is replaced here,
    // otherwise the header's value stays in force.
    if (layout.HasObjectIndexSize() && !reader.U32(indexSize))
        return reader.Truncated("an object's index size");
    if (!ReadIndices(reader, indexSize, object))
        return false;
    // Entries exist before they are read, and each is filled in place, so a failure in a later
    // stream leaves the earlier blocks where Free can reach them.
    object.mStreams.SetCount(object.mStreamCount);
    for (NM3DStream& stream : object.mStreams)
    {
        if (!ReadStream(reader, layout, object.mVertexCount, stream))
            return false;
    }
    return true;
}

// The first stream of usage in [first, last] with count floats per vertex, or null.
const NM3DStream* FindFloatStream(const NM3DObject& object, uint32_t first, uint32_t last, uint32_t count)
{
    // The first stream in the usage range decides. If its shape is wrong the answer is null, even
    // when a later stream in the range would fit.
    for (const NM3DStream& stream : object.mStreams)
    {
        if (stream.mUsage >= first && stream.mUsage <= last)
        {
            const bool shaped = stream.mComponentSize == 4 && stream.mComponentCount == count &&
                                (stream.mData != nullptr || object.mVertexCount == 0);
            return shaped ? &stream : nullptr;
        }
    }
    return nullptr;
}

template <typename T>
std::vector<T> CopyStream(const NM3DStream& stream, uint32_t vertexCount)
{
    // The caller must have matched T to the stream's shape through FindFloatStream, as the copy
    // length comes from T and not from the stream.
    std::vector<T> values(vertexCount);
    if (vertexCount > 0)
        memcpy(values.data(), stream.mData, sizeof(T) * vertexCount);
    return values;
}
} // namespace

bool NM3DFile::ReadBytes(const uint8_t* bytes, size_t size, const char* name, ObjectCallback callback)
{
    // Anything read earlier is released first, so one description can be read into repeatedly.
    FreeObjects();
    M3DReader reader(bytes, size, name);
    M3DLayout layout;
    uint32_t indexSize = 0;
    bool read = ReadHeader(reader, *this, layout, indexSize);
    NDelegateList<void(NM3DObject&)> callbacks;
    if (callback)
        callbacks.Add(callback);
    for (int32_t i = 0; read && i < mObjectCount; ++i)
    {
        NM3DObject object;
        bool wantsTangents = false;
        read = ReadObject(reader, layout, indexSize, object, wantsTangents);
        if (!read)
        {
            // The failed object is not in mObjects yet, so the FreeObjects call below would miss
            // its blocks.
            NM3DObject::Free(object);
            break;
        }
        // The callback runs before the tangents are made, so streams it adds or changes are taken
        // into account, including toward the stream limit.
        callbacks.InvokeVoid(object);
        // Only this object asked for them, and only its own streams make them.
        if (wantsTangents)
            AddTangents(object);
        // The list's copy shares the blocks with the local record, which has no destructor that
        // frees them; from here FreeObjects is responsible for them.
        mObjects.Add(object);
    }
    if (!read)
        FreeObjects();
    mMagic = kMagic;
    mMajorVersion = kMajorVersion;
    mMinorVersion = kMinorVersion;
    mReserved = 0;
    mIndexSize = 2;
    // Counted from the list, so a refused file ends at 0 whatever its header claimed.
    mObjectCount = static_cast<int32_t>(mObjects.GetCount());
    return read;
}

bool NM3DFile::Read(const char* fileName, ObjectCallback callback)
{
    int32_t size = 0;
    std::unique_ptr<char[]> buffer;
    if (!fileName || !NStreamMgr::GetInstance()->ReadFileIfPresent(fileName, false, size, buffer))
    {
        // ReadBytes is not reached on this path, so the previous contents are dropped here.
        FreeObjects();
        return false;
    }
    // The buffer lives only until this returns, which is enough because indices and stream values
    // are copied into blocks of their own.
    return ReadBytes(reinterpret_cast<const uint8_t*>(buffer.get()), static_cast<size_t>(size), fileName, callback);
}

void NM3DFile::FreeObjects()
{
    for (NM3DObject& object : mObjects)
        NM3DObject::Free(object);
    mObjects.Clear();
    mObjectNames.Clear();
    mObjectCount = 0;
}

void NM3DFile::BuildMeshes(NArray<NMesh*>& meshes) const
{
    NRenderer* renderer = NRenderer::GetInstance();
    for (const NM3DObject& object : mObjects)
    {
        NVertexElement elements[NVertexBuffer::kMaxStreams];
        uint32_t count = 0;
        for (const NM3DStream& stream : object.mStreams)
        {
            // Objects built in code or extended by a callback can list more streams than a mesh
            // holds; the surplus is left out of the mesh.
            if (count == NVertexBuffer::kMaxStreams)
                break;
            elements[count++] =
                NVertexElement{stream.mData, stream.mComponentSize, stream.mComponentCount, stream.mUsage, 0};
        }
        auto* mesh = new NMesh();
        mesh->mVertexBuffer = new NVertexBuffer();
        renderer->CreateVertexBuffer(*mesh->mVertexBuffer, elements, count, object.mVertexCount);
        mesh->mIndexBuffer = new NIndexBuffer();
        renderer->CreateIndexBuffer(object.mIndexCount, *mesh->mIndexBuffer, object.mIndexData);
        meshes.Add(mesh);
    }
}

void NM3DFile::Load(NArray<NMesh*>& meshes, ObjectCallback callback, const char* fileName)
{
    NM3DFile file;
    // The result can be ignored: a failed read leaves no objects, so nothing is built.
    file.Read(fileName, callback);
    file.BuildMeshes(meshes);
    file.FreeObjects();
}

bool NM3DFile::LoadIntoMesh(NMesh& mesh, ObjectCallback callback, const char* fileName)
{
    NArray<NMesh*> built;
    Load(built, callback, fileName);
    // Returning before anything is released is what keeps the mesh intact on failure.
    if (built.GetCount() == 0)
        return false;
    NRenderer* renderer = NRenderer::GetInstance();
    renderer->ReleaseMeshBuffers(mesh);
    NMesh* first = built[0];
    // Nulling the temporary mesh's pointers hands the buffers over; otherwise the loop below,
    // which also visits the first mesh, would release them under their new owner.
    mesh.mVertexBuffer = std::exchange(first->mVertexBuffer, nullptr);
    mesh.mIndexBuffer = std::exchange(first->mIndexBuffer, nullptr);
    mesh.mPrimitiveType = first->mPrimitiveType;
    for (NMesh* extra : built)
    {
        renderer->ReleaseMeshBuffers(*extra);
        delete extra;
    }
    return true;
}

bool NM3DFile::AddTangents(NM3DObject& object)
{
    const NM3DStream* positions = FindFloatStream(object, kVertexUsagePosition, kVertexUsagePosition, 3);
    const NM3DStream* normals = FindFloatStream(object, kVertexUsageNormal, kVertexUsageNormal, 3);
    const NM3DStream* texCoords = FindFloatStream(object, kVertexUsageTexCoord0, kVertexUsageTexCoord0 + 7, 2);
    // The new stream needs a free place, so an object already at the limit is turned down too.
    if (!positions || !normals || !texCoords || object.mStreams.GetCount() >= NVertexBuffer::kMaxStreams ||
        (object.mIndexCount > 0 && !object.mIndexData))
    {
        WriteLogLine("M3D tangents skipped: the object has no positions, normals and texture coordinates of "
                     "three, three and two floats");
        return false;
    }
    const uint32_t vertexCount = object.mVertexCount;
    std::vector<Vec3> positionValues = CopyStream<Vec3>(*positions, vertexCount);
    std::vector<Vec3> normalValues = CopyStream<Vec3>(*normals, vertexCount);
    std::vector<Vec2> texCoordValues = CopyStream<Vec2>(*texCoords, vertexCount);
    std::vector<Vec3> tangents(vertexCount);
    std::vector<Vec3> binormals(vertexCount);
    // The frames are computed on copies. Binormals are computed as well but not stored; only the
    // normals and tangents go back into the object.
    ComputeTangentFrames(binormals.data(), tangents.data(), normalValues.data(), texCoordValues.data(), vertexCount,
                         object.mIndexCount, object.mIndexData, positionValues.data());

    const size_t bytes = sizeof(Vec3) * vertexCount;
    if (bytes > 0)
        memcpy(normals->mData, normalValues.data(), bytes);
    // A tangent takes 12 bytes, so 100 vertices need 1200. With no vertices the stream is still
    // added, with a null block.
    NM3DStream tangentStream;
    tangentStream.mUsage = kVertexUsageTangent;
    tangentStream.mComponentSize = 4;
    tangentStream.mComponentCount = 3;
    if (bytes > 0)
    {
        tangentStream.mData = new uint8_t[bytes];
        memcpy(tangentStream.mData, tangents.data(), bytes);
    }
    // The stream pointers found above point into this list, so their last use has to come before
    // it grows.
    object.mStreams.Add(tangentStream);
    object.mStreamCount = object.mStreams.GetCount();
    return true;
}
