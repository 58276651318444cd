/*
 * Turns an indexed triangle mesh into a collision shape. BuildFromMesh gathers objects into local
 * vertices and one 16-bit index list, TransformVertices places them in the world and rebuilds the
 * triangle boxes and their tree, and BuildSweepFeatures asks that tree for the triangles near a
 * sweep and emits them grown by the mover's shape. The placed vertices are a snapshot: once the
 * transform source has moved, TransformVertices must run again before sweeps see the new
 * placement.
 */
#include "physics/NCollisionTriMesh.h"

#include "core/NCoreApp.h"
#include "core/NLog.h"
#include "core/NMatrix.h"
#include "core/NQuat.h"
#include "core/NTreeMap.h"
#include "physics/NCollisionCapsule.h"
#include "physics/NCollisionMgr.h"
#include "physics/NCollisionPoint.h"
#include "physics/NCollisionSphere.h"
#include "physics/NListLease.h"
#include "render/NM3DObject.h"
#include "render/VertexUsage.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace
{
// Which way a triangle faces: 1 up, 2 down, 3 neither (walls and degenerate triangles).
uint8_t FacingFlags(const Vec3& normal)
{
    // The values are made to be ORed: an up and a down triangle sharing an edge give 1 | 2 = 3,
    // the same as a single wall, and nothing added later lowers a 3.
    if (normal.z > 0.0f)
        return 1;
    if (normal.z < 0.0f)
        return 2;
    return 3;
}

NCollisionBounds BoundsOfTriangle(const Vec3 (&v)[3])
{
    NCollisionBounds box = NCollisionBounds::Spanning(v[0], v[1]);
    box.Include(v[2]);
    return box;
}

struct NSharedFacing
{
    uint8_t mFlags = 0;  // OR of the facing flags of the triangles that share it
    Vec3 mNormalSum;     // sum of their normals
};

void Share(NSharedFacing& shared, uint8_t flags, const Vec3& normal)
{
    shared.mFlags |= flags;
    shared.mNormalSum += normal;
}

uint32_t EdgeKey(uint16_t a, uint16_t b)
{
    // The smaller index goes in the high half, so neighbours that walk an edge in opposite
    // directions share one entry: 5 to 2 and 2 to 5 both give 2 << 16 | 5 = 131077.
    return a < b ? (uint32_t(a) << 16) | b : (uint32_t(b) << 16) | a;
}

// The edge between two walls (or a wall and both kinds of face) as the
// capsule sees it: a vertical band pushed out by r along the side that the
// edge's triangles face, and the two horizontal cylinders along its rims.
void AppendEdgeBand(NArray<NCollisionFeature>& features, Vec3 e0, Vec3 e1, const Vec3& normalSum,
                    const Vec3& halfAxis, float r)
{
    Vec3 side;
    // Horizontal and square to the edge. A vertical edge is parallel to the up axis, so its cross
    // product is zero and the facing has to decide below.
    Vec3Normalize(Vec3Cross(gUpVector, e1 - e0), side);
    Vec3 facing;
    Vec3Normalize(Vec3(normalSum.x, normalSum.y, 0.0f), facing);
    const float agreement = Vec3Dot(side, facing);
    if (std::fabs(agreement) >= 0.0001f)
    {
        if (agreement < 0.0f)
        {
            // Side and ends flip together, which keeps side equal to up cross (e1 - e0). The
            // vertex order of the triangles below relies on that to make them face outwards along
            // side.
            side = -side;
            std::swap(e0, e1);
        }
    }
    else
    {
        // Side and facing are at right angles, or one of them has no length, so no sign can be
        // chosen; the band is pushed along the triangles' summed horizontal facing.
        side = facing;
    }
    const Vec3 push = side * r;
    const Vec3 qa = e0 + halfAxis + push;
    const Vec3 qb = e0 - halfAxis + push;
    const Vec3 qc = e1 + halfAxis + push;
    const Vec3 qd = e1 - halfAxis + push;
    // Split along the shorter diagonal.
    if (Vec3LengthSq(qb - qc) < Vec3LengthSq(qa - qd))
    {
        features.Add(NCollisionFeature::Triangle(qa, qc, qb));
        features.Add(NCollisionFeature::Triangle(qb, qc, qd));
    }
    else
    {
        features.Add(NCollisionFeature::Triangle(qa, qc, qd));
        features.Add(NCollisionFeature::Triangle(qa, qd, qb));
    }
    // The rims run along the edge itself, not the pushed one: the cylinder's own radius carries
    // its surface out to meet the band.
    features.Add(NCollisionFeature::Cylinder(e0 - halfAxis, e1 - halfAxis, r));
    features.Add(NCollisionFeature::Cylinder(e0 + halfAxis, e1 + halfAxis, r));
}

// Why an object cannot join a mesh that already holds base vertices, or null.
// position is set to its first POSITION stream, when it has one.
const char* CheckMeshObject(const NM3DObject& object, uint32_t base, const NM3DStream*& position)
{
    position = nullptr;
    if (object.mStreamCount != object.mStreams.GetCount())
        return "stream count disagrees with its stream list";
    for (const NM3DStream& stream : object.mStreams)
    {
        if (stream.mUsage == kVertexUsagePosition)
        {
            position = &stream;
            break;
        }
    }
    // Vertices no 16-bit index can reach are refused before anything is read.
    if (base + uint64_t(object.mVertexCount) > 0x10000u)
        return "vertices beyond 16-bit indices";
    // An object without vertices needs no position stream, but any index it carries fails the
    // range test further down.
    if (object.mVertexCount > 0)
    {
        if (position == nullptr)
            return "no position stream";
        if (position->mComponentSize != sizeof(float) || position->mComponentCount != 3)
            return "position stream is not three floats a vertex";
        if (position->mData == nullptr)
            return "positions missing";
    }
    if (object.mIndexCount > 0 && object.mIndexData == nullptr)
        return "indices missing";
    if (object.mIndexCount % 3 != 0)
        return "index count is no whole number of triangles";
    // One bad index refuses the whole object. This runs before anything is copied, so a refused
    // object leaves no partial data in the mesh.
    for (uint32_t i = 0; i < object.mIndexCount; ++i)
    {
        if (object.mIndexData[i] >= object.mVertexCount)
            return "index past the object's vertices";
    }
    return nullptr;
}
} // namespace

bool NCollisionTriMesh::BuildSweepFeatures(NArray<NCollisionHit>& /*hits*/, NArray<NCollisionFeature>& features,
                                           NCollisionInterface* other, NCollisionInterface* /*mover*/,
                                           const NCollisionBounds& sweptBounds)
{
    const bool isPoint = DynamicCast<NCollisionPoint>(other) != nullptr;
    const auto* sphere = DynamicCast<NCollisionSphere>(other);
    const auto* capsule = DynamicCast<NCollisionCapsule>(other);
    // A box or another mesh gets no features from this mesh and so passes through it, although the
    // answer is still true.
    if (!isPoint && sphere == nullptr && capsule == nullptr)
        return true;
    // A mesh whose owner never placed it is placed now rather than left out of every sweep.
    if (mWorldVertices.GetCount() != mLocalVertices.GetCount() || mTriangleBounds.GetCount() != mIndices.GetCount() / 3)
        TransformVertices();

    const float sphereRadius = sphere != nullptr ? sphere->GetRadius() * sphere->GetSmallestScale() : 0.0f;
    const float capsuleRadius = capsule != nullptr ? capsule->GetRadius() : 0.0f;
    // The capsule is treated as an upright segment, halfAxis to each side of its centre, thickened
    // by capsuleRadius. Adding or subtracting halfAxis below chooses which end of the segment
    // meets the mesh.
    const Vec3 halfAxis = capsule != nullptr ? gUpVector * capsule->GetHalfHeight() : Vec3();
    // Filled only for a capsule. What an edge or corner needs depends on all the nearby triangles
    // sharing it, so their features wait until the loop has seen every one.
    NTreeMap<uint32_t, NSharedFacing> edges;    // key: smaller index << 16 | larger index
    NTreeMap<uint32_t, NSharedFacing> vertices; // key: vertex index

    // In index order, as equal-fraction contacts keep the first feature found.
    NListLease<uint32_t> nearby;
    mTriangleTree.FindOverlapping(sweptBounds, nearby.Get());
    for (const uint32_t triangle : nearby.Get())
    {
        const uint32_t i = triangle * 3;
        const uint16_t index[3] = {mIndices[i], mIndices[i + 1], mIndices[i + 2]};
        const Vec3 v[3] = {mWorldVertices[index[0]], mWorldVertices[index[1]], mWorldVertices[index[2]]};
        Vec3 normal;
        // Vertex order decides the facing: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1), an upward
        // face. For spheres and capsules the face is pushed out on that side only.
        Vec3Normalize(Vec3Cross(v[1] - v[0], v[2] - v[0]), normal);

        if (isPoint)
        {
            features.Add(NCollisionFeature::Triangle(v[0], v[1], v[2]));
        }
        else if (sphere != nullptr)
        {
            // The pushed face covers contact with the flat of the triangle; the corner spheres and
            // edge cylinders round off its border, where the sphere's centre can be within reach
            // without being over the face.
            const Vec3 push = normal * sphereRadius;
            features.Add(NCollisionFeature::Triangle(v[0] + push, v[1] + push, v[2] + push));
            for (int k = 0; k < 3; ++k)
                features.Add(NCollisionFeature::Sphere(v[k], sphereRadius));
            for (int k = 0; k < 3; ++k)
                features.Add(NCollisionFeature::Cylinder(v[k], v[(k + 1) % 3], sphereRadius));
        }
        else
        {
            // A floor meets the capsule's lower end, so the centre rests halfAxis higher; a
            // ceiling is the mirror case and a wall needs the radius alone. A flat floor with
            // radius 0.5 and half height 1 is raised by 1.5.
            const float s = normal.z > 0.0f ? 1.0f : (normal.z < 0.0f ? -1.0f : 0.0f);
            const Vec3 push = normal * capsuleRadius + halfAxis * s;
            features.Add(NCollisionFeature::Triangle(v[0] + push, v[1] + push, v[2] + push));
            const uint8_t flags = FacingFlags(normal);
            for (int k = 0; k < 3; ++k)
            {
                Share(vertices.FindOrInsert(index[k]), flags, normal);
                Share(edges.FindOrInsert(EdgeKey(index[k], index[(k + 1) % 3])), flags, normal);
            }
        }
    }
    if (capsule == nullptr)
        return true;

    for (auto* node = edges.GetFirst(); node != nullptr; node = node->Successor())
    {
        const Vec3 e0 = mWorldVertices[node->GetKey() >> 16];
        const Vec3 e1 = mWorldVertices[node->GetKey() & 0xFFFFu];
        const NSharedFacing& shared = node->GetValue();
        // Where all the nearby faces point up, only the lower end can meet the edge, so one
        // cylinder raised by halfAxis is enough, and 2 mirrors that downwards. With 3 the
        // capsule's side can strike as well, which takes the full band.
        if (shared.mFlags == 1)
            features.Add(NCollisionFeature::Cylinder(e0 + halfAxis, e1 + halfAxis, capsuleRadius));
        else if (shared.mFlags == 2)
            features.Add(NCollisionFeature::Cylinder(e0 - halfAxis, e1 - halfAxis, capsuleRadius));
        else
            AppendEdgeBand(features, e0, e1, shared.mNormalSum, halfAxis, capsuleRadius);
    }
    for (auto* node = vertices.GetFirst(); node != nullptr; node = node->Successor())
    {
        const Vec3 v = mWorldVertices[node->GetKey()];
        const uint8_t flags = node->GetValue().mFlags;
        // These tests are deliberately not exclusive: 3 holds both bits, so such a corner gets the
        // upright cylinder and a sphere at each end of it, while 1 gets only the raised sphere and
        // 2 only the lowered one.
        if (flags == 3)
            features.Add(NCollisionFeature::Cylinder(v + halfAxis, v - halfAxis, capsuleRadius));
        if (flags & 1)
            features.Add(NCollisionFeature::Sphere(v + halfAxis, capsuleRadius));
        if (flags & 2)
            features.Add(NCollisionFeature::Sphere(v - halfAxis, capsuleRadius));
    }
    return true;
}

// Works from the stored mesh box, not the vertices, so the cost does not grow with the mesh. Scale
// and rotation are applied but position is not, as the result is relative to the owner.
void NCollisionTriMesh::GetLocalBounds(NCollisionBounds& out) const
{
    const Vec3 scale = GetSourceScale();
    Quat rotation;
    if (NTransformSource* source = GetTransformSource())
        source->GetRotation(rotation, 0);
    // The same inputs, bit for bit, give the same box.
    LocalBoundsMemo& memo = mLocalBoundsMemo;
    // Every input of the result is compared here, so no setter has to clear the memo. An input
    // added to the calculation must join both this test and the stored record, or stale boxes will
    // be returned.
    if (memo.mValid && std::memcmp(&memo.mScale, &scale, sizeof(scale)) == 0 &&
        std::memcmp(&memo.mRotation, &rotation, sizeof(rotation)) == 0 &&
        std::memcmp(&memo.mMeshBounds, &mLocalBounds, sizeof(mLocalBounds)) == 0)
    {
        out = memo.mResult;
        return;
    }
    const Vec3 lo(mLocalBounds.mMin.x * scale.x, mLocalBounds.mMin.y * scale.y, mLocalBounds.mMin.z * scale.z);
    const Vec3 hi(mLocalBounds.mMax.x * scale.x, mLocalBounds.mMax.y * scale.y, mLocalBounds.mMax.z * scale.z);
    out.mMin = lo;
    out.mMax = hi;
    const NMatrix matrix = rotation.ToMatrix();
    // The three low bits pick the high or low side for each axis: corner 5, binary 101, is hi.x,
    // lo.y, hi.z. The box already holds the unrotated corners, so half sizes 2 by 1 after a
    // quarter turn about Z give 2 by 2.
    for (int corner = 0; corner < 8; ++corner)
    {
        out.Include(matrix.TransformPoint(
            Vec3((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z)));
    }
    memo = LocalBoundsMemo{scale, rotation, mLocalBounds, out, true};
}

// Replaces the whole mesh. A refused object is logged and skipped while the others are still
// taken, so false can come with a usable mesh. Every object is passed to NM3DObject::Free, refused
// or not. The placed vertices stay empty until TransformVertices runs, which the next sweep does
// if the owner has not.
bool NCollisionTriMesh::BuildFromMesh(int32_t count, NM3DObject* objects)
{
    mLocalVertices.Clear();
    mWorldVertices.Clear();
    mIndices.Clear();
    mTriangleBounds.Clear();
    mTriangleTree.Clear();
    bool allTaken = true;
    for (int32_t o = 0; o < count && objects != nullptr; ++o)
    {
        NM3DObject& object = objects[o];
        const uint32_t base = mLocalVertices.GetCount();
        const NM3DStream* position = nullptr;
        if (const char* fault = CheckMeshObject(object, base, position))
        {
            char line[192];
            snprintf(line, sizeof(line), "Collision mesh object %d left out: %s (%u vertices, %u indices)",
                     static_cast<int>(o), fault, static_cast<unsigned>(object.mVertexCount),
                     static_cast<unsigned>(object.mIndexCount));
            ReportFileProblem(line);
            allTaken = false;
        }
        else
        {
            for (uint32_t i = 0; i < object.mVertexCount; ++i)
            {
                float xyz[3];
                // CheckMeshObject has confirmed three floats a vertex, read here as tightly
                // packed: vertex 2 starts at byte 24. Copying bytes puts no alignment demand on
                // the stream.
                std::memcpy(xyz, position->mData + size_t(i) * sizeof(xyz), sizeof(xyz));
                mLocalVertices.Add(Vec3(xyz[0], xyz[1], xyz[2]));
            }
            // Object indices count from the object's own first vertex, so base shifts them to the
            // joined list. The earlier limit keeps the sum within 16 bits: base 60000 with 5536
            // vertices reaches 65535 at most.
            for (uint32_t i = 0; i < object.mIndexCount; ++i)
                mIndices.Add(static_cast<uint16_t>(object.mIndexData[i] + base));
        }
        NM3DObject::Free(object);
    }
    // A count of zero is accepted as an empty mesh, even with a null pointer; only a negative
    // count or missing objects is reported.
    if (count < 0 || (count > 0 && objects == nullptr))
    {
        WriteLogLine("Collision mesh left empty: no objects given");
        allTaken = false;
    }
    ComputeLocalBounds();
    return allTaken;
}

void NCollisionTriMesh::TransformVertices()
{
    const uint32_t count = mLocalVertices.GetCount();
    if (mWorldVertices.GetCount() != count)
        mWorldVertices.SetCount(count);
    if (NTransformSource* source = GetTransformSource())
    {
        Vec3 position;
        Vec3 scale;
        Quat rotation;
        source->GetPosition(position);
        source->GetScale(scale);
        source->GetRotation(rotation, 0);
        const NMatrix matrix = rotation.ToMatrix();
        for (uint32_t i = 0; i < count; ++i)
        {
            const Vec3& v = mLocalVertices[i];
            // Scale works along the mesh's own axes, so it must come before rotation, and position
            // comes last. Vertex (1,0,0) at scale 2, with a turn taking X to Y and position
            // (10,0,0), lands at (10,2,0).
            mWorldVertices[i] = matrix.TransformPoint(Vec3(v.x * scale.x, v.y * scale.y, v.z * scale.z)) + position;
        }
    }
    else
    {
        for (uint32_t i = 0; i < count; ++i)
            mWorldVertices[i] = mLocalVertices[i];
    }
    // Kept with the placed vertices so a sweep's triangle test is one box test.
    const uint32_t triangles = mIndices.GetCount() / 3;
    mTriangleBounds.SetCount(triangles);
    for (uint32_t t = 0; t < triangles; ++t)
    {
        const uint16_t* index = &mIndices[t * 3];
        const Vec3 v[3] = {mWorldVertices[index[0]], mWorldVertices[index[1]], mWorldVertices[index[2]]};
        mTriangleBounds[t] = BoundsOfTriangle(v);
    }
    // Built last, from boxes that are now complete. The tree's answers are positions in this
    // array, which BuildSweepFeatures multiplies by 3 to find a triangle's indices, so both must
    // keep the same order.
    mTriangleTree.Build(mTriangleBounds);
}

void NCollisionTriMesh::ComputeLocalBounds()
{
    // Starts inside out so that the first vertex sets both corners: (3,4,5) alone gives a box of
    // no size there. This relies on coordinates lying within 10000 of the origin.
    NCollisionBounds box{Vec3(10000.0f, 10000.0f, 10000.0f), Vec3(-10000.0f, -10000.0f, -10000.0f)};
    for (const Vec3& v : mLocalVertices)
        box.Include(v);
    mLocalBounds = NCollisionBounds::Spanning(box.mMin, box.mMax);
    FilingChanged();
}
