// The ".m3d" reader over files of every layout it knows, what it refuses,
// tangents, per-object callbacks, and meshes built from what it read.

#include "data/LittleEndian.h"
#include "data/NStreamMgr.h"
#include "render/DDSFile.h"
#include "render/NM3DFile.h"
#include "render/NRenderable.h"
#include "render/NVertexBuffer.h"
#include "tests/render/RendererFixture.h"
#include "tests/support/TempFolder.h"
#include "tools/M3DWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A unit quad in the xy plane, u along x and v along y: positions, normals,
// texture coordinates and colours.
NM3DObjectData Quad(const char* name = "Quad")
{
    NM3DObjectData quad;
    quad.mName = name;
    quad.mVertexCount = 4;
    // Two triangles that share the edge between vertices 1 and 2. The highest index is 3, one
    // below the vertex count.
    quad.mIndices = {0, 1, 2, 2, 1, 3};
    quad.mStreams.push_back(NM3DStreamData::Floats(0, 3, {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}));
    // The normals have length 2 on purpose, so that the tangent test can see them being made unit
    // length.
    quad.mStreams.push_back(NM3DStreamData::Floats(1, 3, {0, 0, 2, 0, 0, 2, 0, 0, 2, 0, 0, 2}));
    quad.mStreams.push_back(NM3DStreamData::Floats(5, 2, {0, 0, 1, 0, 0, 1, 1, 1}));
    // Every byte is different, so a swapped channel or a shifted vertex shows up in a comparison.
    // The colours stay last and the normals second, because other tests remove those streams by
    // position.
    quad.mStreams.push_back(NM3DStreamData::Colours({10, 20, 30, 40, 11, 21, 31, 41, 12, 22, 32, 42, 13, 23, 33, 43}));
    return quad;
}

std::vector<uint8_t> Write(const std::vector<NM3DObjectData>& objects, uint8_t major, uint8_t minor,
                           uint32_t indexSize = 2)
{
    return WriteM3D(objects, NM3DWriteOptions{major, minor, indexSize});
}

bool Read(NM3DFile& file, const std::vector<uint8_t>& bytes, NM3DFile::ObjectCallback callback = nullptr)
{
    // The name passed here turns up in the logged refusal, where the refusal test looks for it.
    return file.ReadBytes(bytes.data(), bytes.size(), "test.m3d", callback);
}

std::vector<float> Floats(const NM3DObject& object, uint32_t stream)
{
    const NM3DStream& s = object.mStreams[stream];
    // Works for streams of four-byte components. A colour stream has one-byte components, and this
    // would copy four times the bytes it holds.
    std::vector<float> values(size_t(object.mVertexCount) * s.mComponentCount);
    memcpy(values.data(), s.mData, values.size() * sizeof(float));
    return values;
}

std::vector<uint16_t> Indices(const NM3DObject& object)
{
    return std::vector<uint16_t>(object.mIndexData, object.mIndexData + object.mIndexCount);
}

// Frees what a test read.
struct ReadFile : NM3DFile
{
    // A destructor also runs when a failed ASSERT leaves the test early, so the objects are freed
    // on that path too.
    ~ReadFile() { FreeObjects(); }
};

// What the call printed: the log's lines (standard output) and the message
// boxes (standard error).
template <typename F>
std::string Output(F&& call)
{
    // Google Test allows one capture per stream at a time, so the call must not start its own. A
    // fatal ASSERT inside the lambda would leave just the lambda, which is why callers pass
    // results out through a variable.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    call();
    const std::string printed = testing::internal::GetCapturedStdout();
    // Both outputs are joined, so a search of the result does not tell whether a text was logged
    // or shown in a box.
    return printed + testing::internal::GetCapturedStderr();
}

// The application that logs, with the renderer on the recording device.
using NM3DFileRead = RendererFixture;

TEST_F(NM3DFileRead, ANewDescriptionIsVersion31WithIndexSize2)
{
    NM3DFile file;
    // The magic is the four characters taken as a little-endian number, with the dot in the lowest
    // byte.
    EXPECT_EQ(file.mMagic, LoadLE32(reinterpret_cast<const uint8_t*>(".m3d")));
    EXPECT_EQ(file.mMajorVersion, 3);
    EXPECT_EQ(file.mMinorVersion, 1);
    EXPECT_EQ(file.mObjectCount, 0);
    EXPECT_EQ(file.mIndexSize, 2);
}

TEST_F(NM3DFileRead, EveryAcceptedLayoutReadsTheSameObjectAndEndsAs31)
{
    struct Case
    {
        uint8_t major;
        uint8_t minor;
        uint32_t names;     // entries of the name list
        const char* name;   // the first entry
        bool box;           // the "below 2.0" error box
    };
    // Below 3.0 the name list stays empty. 3.0 gives an entry with no text, and from 3.1 on the
    // entry holds the name. 1.0 raises the error box and is still read.
    const Case cases[] = {
        {1, 0, 0, "", true}, {2, 0, 0, "", false}, {2, 1, 0, "", false},
        {3, 0, 1, "", false}, {3, 1, 1, "Quad", false}, {4, 0, 1, "Quad", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int(c.major) << "." << int(c.minor));
        ReadFile file;
        bool read = false;
        const std::string errors = Output([&] { read = Read(file, Write({Quad()}, c.major, c.minor)); });
        ASSERT_TRUE(read);
        // Comparing two truth values catches a box missing for 1.0 as well as a box raised for
        // another version.
        EXPECT_EQ(errors.find("Error: M3D versions below 2.0 are no longer supported.") != std::string::npos, c.box)
            << errors;

        // After reading, the header fields describe the objects as held in memory, not the file
        // they came from: a 2.0 and a 4.0 file both end up as 3.1.
        EXPECT_EQ(file.mMajorVersion, 3);
        EXPECT_EQ(file.mMinorVersion, 1);
        EXPECT_EQ(file.mIndexSize, 2);
        ASSERT_EQ(file.mObjectCount, 1);
        ASSERT_EQ(file.mObjects.GetCount(), 1u);
        ASSERT_EQ(file.mObjectNames.GetCount(), c.names);
        // The list is empty for versions below 3, so its first entry may be looked at only when
        // one is expected.
        if (c.names > 0)
        {
            EXPECT_STREQ(file.mObjectNames[0].GetText(), c.name);
        }

        const NM3DObject& object = file.mObjects[0];
        EXPECT_EQ(object.mStreamCount, 4u);
        EXPECT_EQ(object.mVertexCount, 4u);
        EXPECT_EQ(Indices(object), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
        // The component sizes and counts must come out the same for version 2, which stores just
        // the bytes per vertex: 12 bytes of positions become 3 components of 4 bytes.
        const uint32_t usages[] = {0, 1, 5, 4};
        const uint32_t sizes[] = {4, 4, 4, 1};
        const uint32_t counts[] = {3, 3, 2, 4};
        for (uint32_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(object.mStreams[i].mUsage, usages[i]);
            EXPECT_EQ(object.mStreams[i].mComponentSize, sizes[i]);
            EXPECT_EQ(object.mStreams[i].mComponentCount, counts[i]);
        }
        EXPECT_EQ(Floats(object, 2), (std::vector<float>{0, 0, 1, 0, 0, 1, 1, 1}));
        // Stored blue first, read back red first.
        EXPECT_EQ(std::vector<uint8_t>(object.mStreams[3].mData, object.mStreams[3].mData + 8),
                  (std::vector<uint8_t>{10, 20, 30, 40, 11, 21, 31, 41}));
    }
}

TEST_F(NM3DFileRead, ColoursAreStoredBlueFirst)
{
    NM3DObjectData object;
    object.mVertexCount = 1;
    object.mStreams.push_back(NM3DStreamData::Colours({1, 2, 3, 4}));
    const std::vector<uint8_t> bytes = Write({object}, 2, 0);
    // Header 8, counts 12, index size 4, usage and bytes per vertex 8.
    ASSERT_EQ(bytes.size(), 36u);
    // The usage lies at 8 + 12 + 4 = 24, the bytes per vertex at 28, and the colour itself starts
    // at 32.
    EXPECT_EQ(LoadLE32(&bytes[28]), 4u) << "bytes per vertex";
    // Red and blue change places, while green and alpha stay where they are.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 32, bytes.end()), (std::vector<uint8_t>{3, 2, 1, 4}));
    ReadFile file;
    ASSERT_TRUE(Read(file, bytes));
    EXPECT_EQ(std::vector<uint8_t>(file.mObjects[0].mStreams[0].mData, file.mObjects[0].mStreams[0].mData + 4),
              (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST_F(NM3DFileRead, TwoNamedObjectsBuildTwoMeshes)
{
    ReadFile file;
    NM3DObjectData second = Quad("Second");
    // Without its colours the second object has three streams, which shows that each object keeps
    // its own stream count.
    second.mStreams.pop_back();
    ASSERT_TRUE(Read(file, Write({Quad("First"), second}, 3, 1)));
    ASSERT_EQ(file.mObjectCount, 2);
    ASSERT_EQ(file.mObjectNames.GetCount(), 2u);
    EXPECT_STREQ(file.mObjectNames[0].GetText(), "First");
    EXPECT_STREQ(file.mObjectNames[1].GetText(), "Second");
    EXPECT_EQ(file.mObjects[1].mStreamCount, 3u);
}

TEST_F(NM3DFileRead, IndicesOfOneAndFourBytesAreReadAs16Bits)
{
    for (uint32_t size : {1u, 2u, 4u})
    {
        SCOPED_TRACE(size);
        for (const uint8_t major : {uint8_t(2), uint8_t(3)})
        {
            ReadFile file;
            ASSERT_TRUE(Read(file, Write({Quad()}, major, 1, size)));
            EXPECT_EQ(Indices(file.mObjects[0]), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
            // Whatever width the file used, the indices are held as 16 bits and the field says so.
            EXPECT_EQ(file.mIndexSize, 2);
        }
    }
}

// A file that breaks one rule, and the words of the logged reason.
struct Refusal
{
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
};

std::vector<Refusal> Refusals()
{
    std::vector<Refusal> out;
    NM3DObjectData quad = Quad();
    // This index was 1. With four vertices the highest allowed index is 3, so 4 is the first value
    // out of range.
    quad.mIndices[4] = 4;
    out.push_back({"index at the vertex count", Write({quad}, 3, 1), "not below the vertex count 4"});
    out.push_back({"index size 3", Write({Quad()}, 3, 1, 3), "index size 3"});
    out.push_back({"index size 0 of a 3.0 object", Write({Quad()}, 3, 0, 0), "index size 0"});

    NM3DObjectData wide;
    // With 70000 vertices the index 69999 passes the vertex count check, which leaves the 16-bit
    // limit of 65535 as the reason for the refusal.
    wide.mVertexCount = 70000;
    wide.mIndices = {0, 1, 69999};
    out.push_back({"four-byte index beyond 16 bits", Write({wide}, 3, 1, 4), "beyond 16 bits"});

    NM3DObjectData many;
    many.mVertexCount = 1;
    // Usage 16 is one below the usage 17 refused further down, and one float is a plain layout, so
    // the number of streams is what must be reported.
    for (int i = 0; i < 17; ++i)
        many.mStreams.push_back(NM3DStreamData::Floats(16, 1, {0}));
    out.push_back({"17 streams", Write({many}, 3, 1), "17 streams"});

    // One vertex with one stream, and the layout it is written in.
    struct OneStream
    {
        const char* what;
        // The braces below give usage, component size, component count and bytes, so {0, 1, 3,
        // ...} is reported as 3 components of 1 bytes.
        NM3DStreamData stream;
        uint8_t major;
        const char* reason;
    };
    // The version 2 rows are judged by bytes per vertex, 1 x 6 = 6 for the positions, and the
    // version 3 rows by component size and count.
    const OneStream streams[] = {
        {"version 2 usage 13", {13, 1, 4, {1, 2, 3, 4}}, 2, "usage 13 has no component size"},
        {"version 2 positions of 6 bytes", {0, 1, 6, {1, 2, 3, 4, 5, 6}}, 2, "6 bytes per vertex for usage 0"},
        {"positions of bytes", {0, 1, 3, {1, 2, 3}}, 3, "has 3 components of 1 bytes"},
        {"colours of floats", NM3DStreamData::Floats(4, 1, {1.0f}), 3, "usage 4 has 1 components of 4 bytes"},
        {"colour of three bytes", {4, 1, 3, {1, 2, 3}}, 3, "colour stream of 3 bytes"},
        {"five components", NM3DStreamData::Floats(5, 5, {1, 2, 3, 4, 5}), 3, "has 5 components"},
        {"usage 17", NM3DStreamData::Floats(17, 1, {1}), 3, "stream usage 17"},
    };
    for (const OneStream& one : streams)
    {
        NM3DObjectData object;
        // One vertex and no indices leave the stream as the part that can be refused.
        object.mVertexCount = 1;
        object.mStreams.push_back(one.stream);
        out.push_back({one.what, Write({object}, one.major, 1), one.reason});
    }

    // The file ends after 16 bytes, so the count has to be weighed against the bytes that are
    // left, not taken at its word.
    std::vector<uint8_t> manyObjects = {'.', 'm', '3', 'd', 3, 1, 0, 0};
    AppendLE32(manyObjects, 0x7FFFFFFF);
    AppendLE32(manyObjects, 2);
    out.push_back({"object count past the file", manyObjects, "objects cannot fit"});

    std::vector<uint8_t> longName = {'.', 'm', '3', 'd', 3, 1, 0, 0};
    AppendLE32(longName, 1);
    AppendLE32(longName, 2);
    // The name claims 1000 bytes while 12 follow.
    AppendLE32(longName, 1000);
    longName.resize(longName.size() + 12);
    out.push_back({"name past the end", longName, "runs past the end"});

    std::vector<uint8_t> hugeVertices = Write({Quad()}, 3, 1);
    // The offset counts on the object's name being the four characters of Quad; a longer name
    // would move the field. At 12 bytes per position this count asks for 51,539,607,540 bytes,
    // more than a 32-bit size can hold.
    StoreLE32(&hugeVertices[8 + 8 + 4 + 4 + 4], 0xFFFFFFFF); // the vertex count
    out.push_back({"vertex count past the file", hugeVertices, "run past the end"});
    return out;
}

TEST_F(NM3DFileRead, FilesThatDoNotHoldTogetherAreRefusedWhole)
{
    for (const Refusal& refusal : Refusals())
    {
        SCOPED_TRACE(refusal.what);
        ReadFile file;
        // Starts as true, so the check below fails unless the read really reported a refusal.
        bool read = true;
        const std::string log = Output([&] { read = Read(file, refusal.bytes); });
        EXPECT_FALSE(read);
        EXPECT_NE(log.find("M3D file test.m3d refused at byte"), std::string::npos) << log;
        EXPECT_NE(log.find(refusal.reason), std::string::npos) << log;
        // A refused file leaves no objects, no names and a count of zero, so a caller cannot pick
        // up half a model.
        EXPECT_EQ(file.mObjectCount, 0);
        EXPECT_EQ(file.mObjects.GetCount(), 0u);
        EXPECT_EQ(file.mObjectNames.GetCount(), 0u);
    }
}

TEST_F(NM3DFileRead, EveryShortenedFileIsRefusedAndAFullOneRead)
{
    for (const uint8_t major : {uint8_t(2), uint8_t(3)})
    {
        const std::vector<uint8_t> bytes = Write({Quad(), Quad("Two")}, major, 1);
        // Runs from no bytes at all to one byte short of the whole. The longer cuts end inside the
        // second object, which shows that a first object already read is dropped too.
        for (size_t size = 0; size < bytes.size(); ++size)
        {
            ReadFile file;
            bool read = true;
            Output([&] { read = file.ReadBytes(bytes.data(), size, "cut.m3d", nullptr); });
            EXPECT_FALSE(read) << size;
            EXPECT_EQ(file.mObjects.GetCount(), 0u);
        }
        ReadFile file;
        // The uncut bytes must be read, or the refusals above would prove nothing about the cuts.
        EXPECT_TRUE(Read(file, bytes));
    }
}

TEST_F(NM3DFileRead, TangentsAreMadeOnlyForAFlaggedObjectWithItsStreams)
{
    NM3DObjectData flagged = Quad();
    flagged.mTangentFlag = true;
    {
        ReadFile file;
        // 2.1 is the layout that carries the tangent flag; the cases below show that 2.0 and 3.1
        // do not pass it on.
        ASSERT_TRUE(Read(file, Write({flagged}, 2, 1)));
        const NM3DObject& object = file.mObjects[0];
        // The file holds four streams. The tangents are added behind them as a fifth, so the
        // earlier streams keep their places.
        ASSERT_EQ(object.mStreamCount, 5u);
        ASSERT_EQ(object.mStreams.GetCount(), 5u);
        EXPECT_EQ(object.mStreams[4].mUsage, 2u);
        EXPECT_EQ(object.mStreams[4].mComponentSize, 4u);
        EXPECT_EQ(object.mStreams[4].mComponentCount, 3u);
        // u runs along x: every tangent is +x; the normals are made unit length.
        EXPECT_EQ(Floats(object, 4), (std::vector<float>{1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0}));
        EXPECT_EQ(Floats(object, 1), (std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}));
    }
    {
        // The same object unflagged, and flagged in a layout without the flag.
        for (const auto& [bytes, what] : {std::pair{Write({Quad()}, 2, 1), "unflagged 2.1"},
                                          std::pair{Write({flagged}, 2, 0), "2.0"},
                                          std::pair{Write({flagged}, 3, 1), "3.1"}})
        {
            ReadFile file;
            ASSERT_TRUE(Read(file, bytes)) << what;
            EXPECT_EQ(file.mObjects[0].mStreamCount, 4u) << what;
        }
    }
    {
        // Flagged, but without normals: read, no tangents, a logged line.
        NM3DObjectData noNormals = flagged;
        // Takes out the normals, the second stream, and leaves positions, texture coordinates and
        // colours.
        noNormals.mStreams.erase(noNormals.mStreams.begin() + 1);
        ReadFile file;
        bool read = false;
        const std::string log = Output([&] { read = Read(file, Write({noNormals}, 2, 1)); });
        ASSERT_TRUE(read);
        EXPECT_NE(log.find("M3D tangents skipped"), std::string::npos) << log;
        // Missing normals are no reason to refuse the file: the object keeps its three streams and
        // goes without tangents.
        EXPECT_EQ(file.mObjects[0].mStreamCount, 3u);
    }
}

// The callback is handed nothing but the object, so it counts its runs here. A test sets this to
// zero before it loads.
int gCallbackRuns = 0;

// Adds a stream of ones, one float per vertex.
void AddOnes(NM3DObject& object)
{
    ++gCallbackRuns;
    NM3DStream ones;
    // The usage after the quad's own texture coordinates, so the two streams do not share one.
    ones.mUsage = kVertexUsageTexCoord0 + 1;
    ones.mComponentSize = 4;
    ones.mComponentCount = 1;
    // The array goes to the object together with the stream and is not freed here.
    ones.mData = new uint8_t[object.mVertexCount * 4];
    const float one = 1.0f;
    for (uint32_t i = 0; i < object.mVertexCount; ++i)
        memcpy(ones.mData + 4 * i, &one, 4);
    object.mStreams.Add(ones);
    // The count is a separate field beside the array, so whoever adds a stream has to bring it up
    // to date.
    object.mStreamCount = object.mStreams.GetCount();
}

class NM3DFileMeshes : public RendererFixture
{
protected:
    // With the temporary folder as a source, the tests can load a model by its bare file name.
    NM3DFileMeshes() { NStreamMgr::GetInstance()->AddDirectorySource(mFiles.Path().c_str()); }

    ~NM3DFileMeshes() override
    {
        for (NMesh* mesh : mMeshes)
        {
            // This body runs before the fixture's own destructor, while the renderer is still
            // there to take the buffers back. The buffers go first, since the mesh is what names
            // them.
            mRenderer->ReleaseMeshBuffers(*mesh);
            delete mesh;
        }
        // Drops the manager with its sources, so the next test does not search this test's folder.
        NStreamMgr::DestroyInstance();
    }

    void WriteModel(const char* name, const std::vector<uint8_t>& bytes)
    {
        // Building the string from a range keeps the zero bytes, at which a plain C string would
        // end.
        mFiles.WriteFile(name, std::string(bytes.begin(), bytes.end()));
    }

    TempFolder mFiles;
    // Load appends to this list, and the destructor deletes what it finds here, so a test need not
    // clean up these meshes itself.
    NArray<NMesh*> mMeshes;
};

TEST_F(NM3DFileMeshes, LoadBuildsOneMeshPerObjectAfterTheCallbacks)
{
    WriteModel("two.m3d", Write({Quad("First"), Quad("Second")}, 3, 1));
    gCallbackRuns = 0;
    NM3DFile::Load(mMeshes, &AddOnes, "two.m3d");
    EXPECT_EQ(gCallbackRuns, 2);
    ASSERT_EQ(mMeshes.GetCount(), 2u);
    for (NMesh* mesh : mMeshes)
    {
        ASSERT_NE(mesh->mVertexBuffer, nullptr);
        ASSERT_NE(mesh->mIndexBuffer, nullptr);
        // The quad's four streams plus the one from the callback: the buffers are made after the
        // callback has changed the object.
        EXPECT_EQ(mesh->mVertexBuffer->mStreamCount, 5u);
        EXPECT_EQ(mesh->mVertexBuffer->mVertexCount, 4u);
        EXPECT_EQ(mesh->mVertexBuffer->mUsages[4], kVertexUsageTexCoord0 + 1);
        EXPECT_EQ(mesh->mVertexBuffer->mComponentSizes[3], 1u);
        EXPECT_EQ(mesh->mIndexBuffer->mIndexCount, 6u);
        EXPECT_EQ(mesh->mPrimitiveType, kPrimitiveTriangleList);
    }
    // Five vertex streams and one index buffer per object, each with its bytes.
    EXPECT_EQ(mBackend.Calls("vertex buffer").size(), 10u);
    EXPECT_EQ(mBackend.Calls("index buffer").size(), 2u);
    const NGLBuffer* indices = mMeshes[1]->mIndexBuffer->mBuffer;
    // The six indices as 16-bit numbers, low byte first, 12 bytes in all.
    EXPECT_EQ(mBackend.mBufferBytes[indices->mName], (std::vector<uint8_t>{0, 0, 1, 0, 2, 0, 2, 0, 1, 0, 3, 0}));
    const NGLBuffer* colours = mMeshes[0]->mVertexBuffer->mStreams[3];
    EXPECT_EQ(mBackend.mBufferBytes[colours->mName][0], 10) << "red first in the device's stream";
}

TEST_F(NM3DFileMeshes, AMissingOrRefusedFileGivesNoMeshAndNoBox)
{
    // The file stops after the magic and the version, which is why the refusal names byte 6.
    WriteModel("bad.m3d", {'.', 'm', '3', 'd', 3, 1});
    const std::string errors = Output([&] {
        NM3DFile::Load(mMeshes, nullptr, "absent.m3d");
        NM3DFile::Load(mMeshes, nullptr, "bad.m3d");
    });
    EXPECT_EQ(mMeshes.GetCount(), 0u);
    // The text of an error box starts with this word, as the 1.0 case above shows. A refusal goes
    // to the log without one.
    EXPECT_EQ(errors.find("Error:"), std::string::npos) << errors;
    EXPECT_NE(errors.find("M3D file bad.m3d refused at byte 6"), std::string::npos) << errors;
    EXPECT_TRUE(mBackend.Calls("vertex buffer").empty());
}

TEST_F(NM3DFileMeshes, LoadIntoMeshGivesTheCallersMeshTheFirstObjectsBuffers)
{
    NM3DObjectData second = Quad("Second");
    // Three indices instead of six, so the count checked below tells which object the mesh
    // received.
    second.mIndices = {3, 2, 1};
    WriteModel("two.m3d", Write({Quad("First"), second}, 3, 1));
    NMesh mesh;
    ASSERT_TRUE(NM3DFile::LoadIntoMesh(mesh, nullptr, "two.m3d"));
    ASSERT_NE(mesh.mVertexBuffer, nullptr);
    ASSERT_NE(mesh.mIndexBuffer, nullptr);
    EXPECT_EQ(mesh.mVertexBuffer->mStreamCount, 4u);
    EXPECT_EQ(mesh.mIndexBuffer->mIndexCount, 6u);
    // The second object's five buffers were made and given back.
    EXPECT_EQ(mBackend.Calls("delete buffer").size(), 5u);

    // Loading again replaces the buffers; a missing file keeps them.
    const NVertexBuffer* first = mesh.mVertexBuffer;
    ASSERT_TRUE(NM3DFile::LoadIntoMesh(mesh, nullptr, "two.m3d"));
    EXPECT_NE(mesh.mVertexBuffer, nullptr);
    // The second load gives back five buffers of the unused object and the five the mesh held
    // before: 5 + 5 + 5 = 15.
    EXPECT_EQ(mBackend.Calls("delete buffer").size(), 15u);
    // The pointer is taken afresh because the load above replaced the buffer it pointed to.
    first = mesh.mVertexBuffer;
    EXPECT_FALSE(NM3DFile::LoadIntoMesh(mesh, nullptr, "absent.m3d"));
    EXPECT_EQ(mesh.mVertexBuffer, first);

    // Drawn, the mesh feeds its indices.
    mesh.Draw(*mRenderer, nullptr);
    EXPECT_EQ(mBackend.Calls("draw triangles 6").size(), 1u);
    // This mesh is a local and not in mMeshes, so the fixture's destructor would not release its
    // buffers.
    mRenderer->ReleaseMeshBuffers(mesh);
}
TEST_F(NM3DFileMeshes, TheEnginePackageHoldsTheLogoModelAndPicture)
{
    NStreamMgr* streams = NStreamMgr::GetInstance();
    streams->AddPackageSource((std::string(VELK_PACKAGE_DIR) + "/Engine.npk").c_str());
    int32_t size = 0;
    std::unique_ptr<char[]> bytes;
    ASSERT_TRUE(streams->ReadFileIfPresent("vux.m3d", false, size, bytes));
    // Makes sure there are enough bytes for the six compared next.
    ASSERT_GE(size, 8);
    // The length is given because the last two bytes are version numbers and not text.
    EXPECT_EQ(std::string(bytes.get(), 6), std::string(".m3d\x03\x01", 6)) << "written as 3.1";

    ReadFile file;
    // This read finds the file by name through the stream manager, unlike the tests that pass
    // bytes directly.
    ASSERT_TRUE(file.Read("vux.m3d", nullptr));
    ASSERT_EQ(file.mObjects.GetCount(), 1u);
    EXPECT_STREQ(file.mObjectNames[0].GetText(), "VUX");
    const NM3DObject& logo = file.mObjects[0];
    // Must hold before the loop below, which looks at four streams.
    ASSERT_EQ(logo.mStreamCount, 4u);
    const uint32_t usages[] = {kVertexUsagePosition, kVertexUsageNormal, kVertexUsageTexCoord0, kVertexUsageColor};
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(logo.mStreams[i].mUsage, usages[i]);
    EXPECT_GT(logo.mVertexCount, 0u);
    // The indices form a triangle list, so a count that is not a multiple of three would leave a
    // triangle unfinished.
    EXPECT_EQ(logo.mIndexCount % 3, 0u);

    ASSERT_TRUE(streams->ReadFileIfPresent("vux.dds", false, size, bytes));
    NDDSInfo picture;
    ASSERT_TRUE(ParseDDS(reinterpret_cast<const uint8_t*>(bytes.get()), static_cast<size_t>(size), picture, "vux.dds"));
    EXPECT_EQ(picture.mWidth, 256);
    EXPECT_EQ(picture.mHeight, 256);
    EXPECT_EQ(picture.mFormat, kTextureFormatARGB8);
    // A full chain: 256 halves eight times to reach 1, which makes nine levels with the first.
    EXPECT_EQ(picture.mMipLevels, 9);
}
} // namespace
