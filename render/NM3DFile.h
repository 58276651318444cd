#pragma once
// Mesh models: the ".m3d" format and its in-memory description. A model holds
// one or more objects, each an indexed triangle list with its own vertex
// streams (NM3DObject). The reader fills a description from a file (versions
// 2.x, 3.0, 3.1 and later; 1.x files are reported and read as 2.x), the game
// fills one in code, and BuildMeshes turns every object into a mesh with a
// vertex buffer and a 16-bit index buffer.
//
// File layout (little-endian): u32 magic (not tested), u8 major, u8 minor,
// u16 reserved; from 3.0 the object count, from 3.1 the index size and one
// counted name per object; per object the stream, vertex and index counts, in
// 2.1 to 2.x a tangent flag, in 2.x and 3.0 the index size, the indices, then
// per stream its usage and either its component size and count (3.0 on) or
// its bytes per vertex (2.x), then the values. Colours are stored blue, green,
// red, alpha and kept red, green, blue, alpha in memory.
//
// Files are outside input: every count, size and index is checked against the
// bytes present and the vertex count, and a file that does not hold together
// is refused whole with a logged line (nothing of it is kept). Indices of one
// byte are widened to 16 bits, four-byte indices narrowed when they fit;
// other sizes are refused. After reading, the description is in the 3.1 form
// whatever the file's version was.
//
// Ownership: the description owns its object and name lists; the objects'
// index and stream blocks are freed with NM3DObject::Free by whoever holds
// the description last (Load does it). Built meshes belong to the caller, and
// their buffers to the meshes (released with NRenderer::ReleaseMeshBuffers).
// Main thread only.

#include "core/NArray.h"
#include "core/NString.h"
#include "render/NM3DObject.h"

#include <cstddef>
#include <cstdint>

class NMesh;

class NM3DFile
{
public:
    // Runs on each object read, after its streams, and may change it (add streams).
    using ObjectCallback = void (*)(NM3DObject& object);

    static constexpr uint32_t kMagic = 0x6433'6d2e; // ".m3d"
    static constexpr uint8_t kMajorVersion = 3;
    static constexpr uint8_t kMinorVersion = 1;

    // ".m3d" 3.1, no objects, index size 2. Destruction frees the object and
    // name lists, not the objects' blocks.
    NM3DFile() = default;
    NM3DFile(const NM3DFile&) = delete;
    NM3DFile& operator=(const NM3DFile&) = delete;

    // Reads fileName, appends one mesh per object to meshes and frees the
    // description. A missing or refused file adds nothing.
    static void Load(NArray<NMesh*>& meshes, ObjectCallback callback, const char* fileName);
    // Load into mesh: the first object's buffers replace the mesh's (which are
    // released); further objects are dropped. A missing or refused file
    // leaves the mesh as it was. True when the mesh got buffers.
    static bool LoadIntoMesh(NMesh& mesh, ObjectCallback callback, const char* fileName);

    // Reads the file found through the stream manager (no error box when no
    // source holds it). False, with the description empty, when it is missing
    // or refused.
    bool Read(const char* fileName, ObjectCallback callback);
    // The same from the file's bytes; name is for the log.
    bool ReadBytes(const uint8_t* bytes, size_t size, const char* name, ObjectCallback callback);
    // Appends one mesh per object, in order, with buffers made by the renderer.
    void BuildMeshes(NArray<NMesh*>& meshes) const;
    // NM3DObject::Free on every object and empties both lists.
    void FreeObjects();

    // Adds a TANGENT stream (three floats per vertex) made from the object's
    // POSITION, NORMAL and first texture-coordinate streams and its indices;
    // normalises the normals. False, with a logged line and nothing changed,
    // when those streams are missing or shaped otherwise.
    static bool AddTangents(NM3DObject& object);

    uint32_t mMagic = kMagic;
    uint8_t mMajorVersion = kMajorVersion;
    uint8_t mMinorVersion = kMinorVersion;
    uint16_t mReserved = 0;
    int32_t mObjectCount = 0;
    int32_t mIndexSize = 2;          // bytes per index in memory: always 2
    NArray<NString> mObjectNames;    // one per object from 3.0 on; none for 2.x files
    NArray<NM3DObject> mObjects;
};
