#pragma once
// A triangle-mesh primitive: the table the ball rolls on. Built once from
// mesh data (BuildFromMesh), it keeps the vertices in mesh space and a copy
// placed by the owner's transform (TransformVertices, again whenever the
// owner moves). Triangles are one-sided, wound counter-clockwise seen from
// their front. Spheres, points and capsules collide with it; a sweep only
// looks at the triangles inside the mover's swept bounds, which a tree over
// the placed triangles finds. It reports no overlaps.

#include "core/NArray.h"
#include "physics/NCollisionInstance.h"
#include "physics/NTriangleTree.h"

#include <cstdint>

struct NM3DObject;

class NCollisionTriMesh : public NRTTIClass<NCollisionInstance, "NCollisionTriMesh">
{
public:
    bool BuildSweepFeatures(NArray<NCollisionHit>& hits, NArray<NCollisionFeature>& features,
                            NCollisionInterface* other, NCollisionInterface* mover,
                            const NCollisionBounds& sweptBounds) override;
    bool Overlaps(NCollisionInterface* /*other*/, const Vec3& /*otherCentre*/, NCollisionInterface* /*mover*/,
                  NArray<NCollisionHit>& /*hits*/) override
    {
        return false;
    }
    // The mesh-space box scaled by the owner's scale and united with its
    // rotated corners.
    void GetLocalBounds(NCollisionBounds& out) const override;

    // Replaces the mesh with the objects' triangles, in order; each object's
    // indices are shifted by the vertices collected before it. Positions come
    // from each object's POSITION stream (packed Vec3). The build takes the
    // objects' blocks: every object's index block and stream data blocks are
    // released (NM3DObject::Free), whether or not it was used. Mesh data is
    // outside input: an object whose stream count disagrees with its stream
    // list, that has vertices but no POSITION stream of three 4-byte
    // components with data, whose index block is missing, whose index count is
    // no whole number of triangles, whose indices reach past its own vertices
    // or whose vertices no longer fit 16-bit indices after those collected
    // before it is left out with a logged line. False when any was left out.
    bool BuildFromMesh(int32_t count, NM3DObject* objects);
    // Places the mesh-space vertices by the owner's scale, rotation and
    // position (copies them without a source).
    void TransformVertices();
    // The box of the mesh-space vertices; -10000..10000 on every axis when
    // there are none.
    void ComputeLocalBounds();

    int32_t GetVertexCount() const { return static_cast<int32_t>(mLocalVertices.GetCount()); }
    int32_t GetIndexCount() const { return static_cast<int32_t>(mIndices.GetCount()); }
    const NArray<Vec3>& GetLocalVertices() const { return mLocalVertices; }
    const NArray<Vec3>& GetWorldVertices() const { return mWorldVertices; }
    const NArray<uint16_t>& GetIndices() const { return mIndices; }
    const NCollisionBounds& GetMeshBounds() const { return mLocalBounds; }

private:
    NArray<Vec3> mLocalVertices;   // mesh space
    NArray<Vec3> mWorldVertices;   // placed; empty until the first transform
    NArray<uint16_t> mIndices;     // three per triangle, each below the vertex count
    NCollisionBounds mLocalBounds; // of mLocalVertices
    NArray<NCollisionBounds> mTriangleBounds; // of each placed triangle, made with mWorldVertices
    NTriangleTree mTriangleTree;              // over mTriangleBounds

    // GetLocalBounds of the last scale and rotation it was asked with: the
    // world's mesh stands still while every query asks for its box.
    struct LocalBoundsMemo
    {
        Vec3 mScale;
        Quat mRotation;
        NCollisionBounds mMeshBounds;
        NCollisionBounds mResult;
        bool mValid = false;
    };
    mutable LocalBoundsMemo mLocalBoundsMemo;
};
