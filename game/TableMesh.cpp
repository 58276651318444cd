/*
 * Turns a record of table measures into triangle meshes. ComputeTableFrame derives the common
 * lengths and corner pocket points; BuildSurface, BuildWells and BuildRim each assemble one object
 * from pieces that are largely made once and repeated by AppendWithCopies. Pieces share no
 * vertices: they meet because they take their edges from the same frame values and the same arc
 * point count, so a changed edge must change in its neighbours too. The collision table takes the
 * same path and then merges the objects.
 */
#include "game/TableMesh.h"

#include "core/MathUtil.h"
#include "core/NLog.h"
#include "game/MeshMerge.h"
#include "game/NMeshPart.h"
#include "physics/NCollisionTriMesh.h"
#include "render/NM3DObject.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <utility>

namespace
{
constexpr uint8_t kWhite = 255;
constexpr uint8_t kLightGrey = 224;
constexpr uint8_t kGrey = 192;
constexpr uint8_t kBlack = 0;
constexpr Vec3 kUp(0.0f, 0.0f, 1.0f);

// How a repeated piece is placed from its base piece.
enum class Copy
{
    kAcrossX,  // y -> -y
    kAcrossY,  // x -> -x
    kHalfTurn, // both
};

// Works on a copy, so one base serves several corners. Positions and normals flip together: with
// kAcrossY a vertex at (45, 20) lands at (-45, 20).
NMeshPart MirroredCopy(const NMeshPart& base, Copy copy)
{
    const float sx = copy == Copy::kAcrossX ? 1.0f : -1.0f;
    const float sy = copy == Copy::kAcrossY ? 1.0f : -1.0f;
    NMeshPart result(base);
    for (NMeshVertex& vertex : result.mVertices)
    {
        vertex.mPosition.x *= sx;
        vertex.mPosition.y *= sy;
        vertex.mNormal.x *= sx;
        vertex.mNormal.y *= sy;
    }
    // One mirrored axis turns the winding over; swapping keeps the copy front-facing.
    if (copy != Copy::kHalfTurn)
    {
        for (uint32_t i = 0; i + 2 < result.mIndices.GetCount(); i += 3)
            std::swap(result.mIndices[i + 1], result.mIndices[i + 2]);
    }
    return result;
}

// The base piece, then its copies in the order given.
void AppendWithCopies(NMeshPart& object, const NMeshPart& base, std::initializer_list<Copy> copies)
{
    object.Append(base);
    for (Copy copy : copies)
        object.Append(MirroredCopy(base, copy));
}

// The triangle wound counter-clockwise seen from the side its vertex normals face.
void AddTriangleFacing(NMeshPart& piece, uint32_t a, uint32_t b, uint32_t c)
{
    const NMeshVertex& va = piece.mVertices[a];
    const NMeshVertex& vb = piece.mVertices[b];
    const NMeshVertex& vc = piece.mVertices[c];
    // The cross product points to the side where a, b, c run counter-clockwise; a negative dot
    // product means the normals face the other way. Exactly zero keeps the given order.
    const Vec3 face = Vec3Cross(vb.mPosition - va.mPosition, vc.mPosition - va.mPosition);
    if (Vec3Dot(face, va.mNormal + vb.mNormal + vc.mNormal) < 0.0f)
        piece.AddTriangle(a, c, b);
    else
        piece.AddTriangle(a, b, c);
}

// A stitched fan: the arc points about centre (at the centre's height), then
// the chain of corners as given.
NMeshPart StitchedFan(const Vec3& start, const Vec3& end, const Vec3& centre, uint32_t n,
                      std::initializer_list<NMeshVertex> corners, uint8_t arcGrey)
{
    // Arc points take indices 0 to n - 1 and chain corners follow from n, the layout TableStitch
    // reads. Arc and chain must both run clockwise seen from above, or the triangles face down.
    NMeshPart piece;
    NArray<Vec3> arc;
    TableArc(start, end, centre, n, arc);
    for (const Vec3& point : arc)
        piece.AddVertex(NMeshVertex(point, kUp, arcGrey));
    for (const NMeshVertex& corner : corners)
        piece.AddVertex(corner);
    TableStitch(piece, n, centre);
    return piece;
}

NMeshVertex Corner(float x, float y, float z, uint8_t grey)
{
    return NMeshVertex(Vec3(x, y, z), kUp, grey);
}

// A flat quad of four vertices with the triangles (0, 2, 1), (1, 2, 3).
NMeshPart FlatQuad(std::initializer_list<NMeshVertex> vertices)
{
    // Callers pass the +X edge, then the -X edge, each with its larger y first; in that order both
    // triangles face up.
    NMeshPart piece;
    for (const NMeshVertex& vertex : vertices)
        piece.AddVertex(vertex);
    piece.AddTriangle(0, 2, 1);
    piece.AddTriangle(1, 2, 3);
    return piece;
}

// Cushion normals in the plane of the cross-section: x towards the table, y up.
struct CushionNormals
{
    Vec2 mLower; // lower face, facing the table and down
    Vec2 mNose1; // lower half of the softened nose crease
    Vec2 mNose2; // upper half
    Vec2 mUpper; // upper face
};

CushionNormals ComputeCushionNormals(const TableDimensions& d)
{
    CushionNormals n;
    // From foot to nose the section moves mCushionBase towards the table and mNoseHeight up, so
    // (height, -base) is perpendicular to it. The default measures give about (0.82, -0.57) here
    // and (0.14, 0.99) for the upper face.
    Vec2Normalize(Vec2(d.mNoseHeight, -d.mCushionBase), n.mLower);
    Vec2Normalize(Vec2(d.mRailHeight - d.mNoseHeight, d.mRailOffset), n.mUpper);
    Vec2 middle;
    Vec2Normalize(n.mLower + n.mUpper, middle);
    constexpr float kMiddleShare = 0.65f;
    // Each nose normal is 35 percent its own face and 65 percent the average, so the shading bends
    // over the crease. The defaults give about (1.00, 0.07) and (0.73, 0.68).
    const float faceShare = 1.0f - kMiddleShare;
    Vec2Normalize(n.mLower * faceShare + middle * kMiddleShare, n.mNose1);
    Vec2Normalize(n.mUpper * faceShare + middle * kMiddleShare, n.mNose2);
    return n;
}

// A cross-section normal placed in space: towards is horizontal and points to the table.
Vec3 PlaceNormal(const Vec2& normal, const Vec3& towards)
{
    return towards * normal.x + kUp * normal.y;
}

// The four profile vertices of a cushion at the nose point (at z 0) whose
// horizontal unit vector away from the table is outward.
void AddProfile(NMeshPart& piece, const TableDimensions& d, const CushionNormals& normals, const Vec3& nose,
                const Vec3& outward)
{
    // Cushion and Jaw use these vertices by index: 0 foot, 1 nose with the lower normal, 2 nose
    // with the upper one, 3 back. The foot takes its z from nose, hence the z of 0.
    const Vec3 towards = -outward;
    const Vec3 foot = nose + outward * d.mCushionBase;
    const Vec3 back = nose + outward * d.mRailOffset;
    piece.AddVertex(NMeshVertex(foot, PlaceNormal(normals.mLower, towards), kLightGrey));
    piece.AddVertex(NMeshVertex(Vec3(nose.x, nose.y, d.mNoseHeight), PlaceNormal(normals.mNose1, towards), kWhite));
    piece.AddVertex(NMeshVertex(Vec3(nose.x, nose.y, d.mNoseHeight), PlaceNormal(normals.mNose2, towards), kWhite));
    piece.AddVertex(NMeshVertex(Vec3(back.x, back.y, d.mRailHeight), PlaceNormal(normals.mUpper, towards), kWhite));
}

// A cushion from the nose point first to the nose point second.
NMeshPart Cushion(const TableDimensions& d, const CushionNormals& normals, const Vec3& first, const Vec3& second,
                  const Vec3& outward)
{
    NMeshPart piece;
    AddProfile(piece, d, normals, first, outward);
    AddProfile(piece, d, normals, second, outward);
    // first must be the left end seen from the table; with the ends swapped both faces would turn
    // away. Vertices 0 to 3 belong to first, 4 to 7 to second.
    piece.AddTriangle(3, 2, 7);
    piece.AddTriangle(7, 2, 6);
    piece.AddTriangle(1, 0, 5);
    piece.AddTriangle(5, 0, 4);
    return piece;
}

// The face that closes a cushion's end at nose towards the pocket mouth point.
NMeshPart Jaw(const TableDimensions& d, const CushionNormals& normals, const Vec3& nose, const Vec3& outward,
              const Vec3& mouth)
{
    NMeshPart piece;
    AddProfile(piece, d, normals, nose, outward);
    const Vec3 along = mouth - nose;
    // A quarter turn of along gives the horizontal normal up to its sign, and the one leaning
    // towards the table is kept. From (cx, mH) to mB along is about (4.04, 2.25), so side starts
    // as (-2.25, 4.04) and flips to (2.25, -4.04).
    Vec3 side(-along.y, along.x, 0.0f);
    if (Vec3Dot(side, -outward) < 0.0f)
        side = -side;
    Vec3 jawNormal;
    Vec3Normalize(side, jawNormal);
    const Vec3 top(mouth.x, mouth.y, d.mRailHeight);
    piece.AddVertex(NMeshVertex(Vec3(mouth.x, mouth.y, 0.0f), jawNormal, kWhite));
    piece.AddVertex(NMeshVertex(top, jawNormal, kWhite));
    piece.AddVertex(NMeshVertex(top, PlaceNormal(normals.mNose2, jawNormal), kWhite));
    piece.AddVertex(NMeshVertex(top, PlaceNormal(normals.mNose1, jawNormal), kWhite));
    // Seen from the table the mouth lies left of some cushion ends and right of others, so no
    // fixed winding fits every jaw; the vertex normals decide.
    AddTriangleFacing(piece, 3, 6, 2);
    AddTriangleFacing(piece, 1, 5, 4);
    AddTriangleFacing(piece, 1, 4, 0);
    return piece;
}

// A pocket well about centre whose table-side half circle runs from start.
NMeshPart Well(const TableFrame& f, const Vec3& centre, const Vec3& start, const Vec3& end, uint32_t n)
{
    NMeshPart piece;
    NArray<Vec3> inner;
    TableArc(start, end, centre, n, inner);
    auto add = [&](const Vec3& point, float z, uint8_t grey) {
        Vec3 normal;
        Vec3Normalize(Vec3(centre.x - point.x, centre.y - point.y, 0.0f), normal);
        piece.AddVertex(NMeshVertex(Vec3(point.x, point.y, z), normal, grey));
    };
    for (const Vec3& p : inner)
    {
        // q is p mirrored through the centre, so a half arc yields the full circle. Each step adds
        // five vertices: 0 and 1 are p at bed and floor, 2 and 3 are q at bed and floor, 4 is q at
        // the rail top. The table side ends at the bed.
        const Vec3 q = centre * 2.0f - p;
        add(p, 0.0f, kLightGrey);
        add(p, f.mZb, kBlack);
        add(q, 0.0f, kLightGrey);
        add(q, f.mZb, kBlack);
        add(q, f.mZt, kWhite);
    }
    for (uint32_t k = 0; k + 1 < n; ++k)
    {
        // b and c start the five vertices of neighbouring arc points, 5 and 10 for k = 1. The
        // pairs of triangles are the table-side wall, the far wall below the bed, and the far wall
        // above it.
        const uint32_t b = 5 * k;
        const uint32_t c = 5 * (k + 1);
        piece.AddTriangle(b, b + 1, c);
        piece.AddTriangle(c, b + 1, c + 1);
        piece.AddTriangle(b + 2, b + 3, c + 2);
        piece.AddTriangle(c + 2, b + 3, c + 3);
        piece.AddTriangle(b + 4, b + 2, c + 4);
        piece.AddTriangle(c + 4, b + 2, c + 2);
    }
    for (uint32_t k = 1; k + 1 < n; ++k)
    {
        // The floor is two half discs fanned from vertices 1 and 3. k starts at 1 because k = 0
        // would use the fan's own vertex twice.
        piece.AddTriangle(1, 5 * (k + 1) + 1, 5 * k + 1);
        piece.AddTriangle(3, 5 * (k + 1) + 3, 5 * k + 3);
    }
    return piece;
}

// The bed and the cushions with their jaws.
NMeshPart BuildSurface(const TableDimensions& d, const TableFrame& f, uint32_t n)
{
    const float cx = f.mL - f.mJ; // where the bed centre ends next to the corner pockets
    const float cy = f.mH - f.mJ;
    NMeshPart object;
    // Flat quads tile the bed between the pocket fans, white in the middle and light grey at the
    // cushion feet. Neighbours repeat the same position and grey where they meet, so the shading
    // runs on across the seam.
    object.Append(FlatQuad({Corner(cx, cy, 0, kWhite), Corner(cx, -cy, 0, kWhite), Corner(-cx, cy, 0, kWhite),
                            Corner(-cx, -cy, 0, kWhite)}));

    object.Append(FlatQuad({Corner(f.mXC, cy, 0, kLightGrey), Corner(f.mXC, -cy, 0, kLightGrey),
                            Corner(cx, cy, 0, kWhite), Corner(cx, -cy, 0, kWhite)}));
    object.Append(FlatQuad({Corner(-cx, cy, 0, kWhite), Corner(-cx, -cy, 0, kWhite),
                            Corner(-f.mXC, cy, 0, kLightGrey), Corner(-f.mXC, -cy, 0, kLightGrey)}));

    object.Append(FlatQuad({Corner(cx, f.mYC, 0, kLightGrey), Corner(cx, cy, 0, kWhite),
                            Corner(f.mS, f.mYC, 0, kLightGrey), Corner(f.mS, cy, 0, kWhite)}));
    object.Append(FlatQuad({Corner(cx, -cy, 0, kWhite), Corner(cx, -f.mYC, 0, kLightGrey),
                            Corner(f.mS, -cy, 0, kWhite), Corner(f.mS, -f.mYC, 0, kLightGrey)}));
    object.Append(FlatQuad({Corner(-f.mS, f.mYC, 0, kLightGrey), Corner(-f.mS, cy, 0, kWhite),
                            Corner(-cx, f.mYC, 0, kLightGrey), Corner(-cx, cy, 0, kWhite)}));
    object.Append(FlatQuad({Corner(-f.mS, -cy, 0, kWhite), Corner(-f.mS, -f.mYC, 0, kLightGrey),
                            Corner(-cx, -cy, 0, kWhite), Corner(-cx, -f.mYC, 0, kLightGrey)}));

    // The arc passes the table side of mM. Points near mA join the first corner, the middle ones
    // (cx, cy) and those near mB the last.
    AppendWithCopies(object,
                     StitchedFan(f.mA, f.mB, f.mM, n,
                                 {Corner(f.mXC, cy, 0, kLightGrey), Corner(cx, cy, 0, kWhite),
                                  Corner(cx, f.mYC, 0, kLightGrey)},
                                 kLightGrey),
                     {Copy::kAcrossX, Copy::kHalfTurn, Copy::kAcrossY});
    AppendWithCopies(object,
                     StitchedFan(Vec3(f.mR, f.mYR, 0), Vec3(-f.mR, f.mYR, 0), Vec3(0, f.mYR, 0), n,
                                 {Corner(f.mS, f.mYC, 0, kLightGrey), Corner(f.mS, cy, 0, kWhite),
                                  Corner(-f.mS, cy, 0, kWhite), Corner(-f.mS, f.mYC, 0, kLightGrey)},
                                 kLightGrey),
                     {Copy::kHalfTurn});

    const CushionNormals normals = ComputeCushionNormals(d);
    const Vec3 outY(0, 1, 0);
    const Vec3 outX(1, 0, 0);
    AppendWithCopies(object, Cushion(d, normals, Vec3(f.mS, f.mH, 0), Vec3(cx, f.mH, 0), outY),
                     {Copy::kAcrossX, Copy::kAcrossY, Copy::kHalfTurn});
    AppendWithCopies(object, Cushion(d, normals, Vec3(f.mL, cy, 0), Vec3(f.mL, -cy, 0), outX), {Copy::kHalfTurn});

    const std::initializer_list<Copy> others = {Copy::kAcrossX, Copy::kAcrossY, Copy::kHalfTurn};
    // Three base jaws in one quarter, each with three copies, give twelve: two for each of the six
    // pockets.
    AppendWithCopies(object, Jaw(d, normals, Vec3(f.mS, f.mH, 0), outY, Vec3(f.mR, f.mYR, 0)), others);
    AppendWithCopies(object, Jaw(d, normals, Vec3(f.mL, cy, 0), outX, f.mA), others);
    AppendWithCopies(object, Jaw(d, normals, Vec3(cx, f.mH, 0), outY, f.mB), others);
    return object;
}

NMeshPart BuildWells(const TableFrame& f, uint32_t n)
{
    NMeshPart object;
    // The bed's fans use the same arcs with the same n, so the wall tops meet the cut-outs point
    // for point.
    AppendWithCopies(object, Well(f, Vec3(0, f.mYR, 0), Vec3(f.mR, f.mYR, 0), Vec3(-f.mR, f.mYR, 0), n),
                     {Copy::kHalfTurn});
    AppendWithCopies(object, Well(f, f.mM, f.mA, f.mB, n), {Copy::kAcrossX, Copy::kAcrossY, Copy::kHalfTurn});
    return object;
}

// The rail tops and the outer sides.
NMeshPart BuildRim(const TableDimensions& d, const TableFrame& f, uint32_t n)
{
    const float w = d.mRailWidth;
    const float zt = f.mZt;
    const float cx = f.mL - f.mJ;
    const float cy = f.mH - f.mJ;
    const float xo = f.mXR + w; // outer edge lines
    const float yo = f.mYR + w;
    NMeshPart object;

    const Vec3 railA(f.mA.x, f.mA.y, zt);
    const Vec3 railB(f.mB.x, f.mB.y, zt);
    const Vec3 railM(f.mM.x, f.mM.y, zt);
    // Start and end are swapped against the bed's fan, so the clockwise arc passes the far side of
    // the pocket, where the well reaches rail height.
    NMeshPart corner = StitchedFan(
        railB, railA, railM, n, {Corner(cx, yo, zt, kWhite), Corner(xo, yo, zt, kWhite), Corner(xo, cy, zt, kWhite)},
        kWhite);
    // Closing points and the strips between the arc's ends and the cushion ends.
    corner.AddVertex(Corner(cx, f.mYR, zt, kWhite));
    corner.AddVertex(Corner(f.mXR, cy, zt, kWhite));
    // Vertices n + 3 and n + 4 were added after the stitching, or SelectStitchCorners would have
    // counted them as chain corners. Arc point 0 is at mB and arc point n - 1 at mA.
    corner.AddTriangle(n, n + 3, 0);
    corner.AddTriangle(n + 2, n - 1, n + 4);
    AppendWithCopies(object, corner, {Copy::kAcrossX, Copy::kAcrossY, Copy::kHalfTurn});

    AppendWithCopies(object,
                     StitchedFan(Vec3(-f.mR, f.mYR, zt), Vec3(f.mR, f.mYR, zt), Vec3(0, f.mYR, zt), n,
                                 {Corner(-f.mS, f.mYR, zt, kWhite), Corner(-f.mS, yo, zt, kWhite),
                                  Corner(f.mS, yo, zt, kWhite), Corner(f.mS, f.mYR, zt, kWhite)},
                                 kWhite),
                     {Copy::kHalfTurn});

    AppendWithCopies(object,
                     FlatQuad({Corner(cx, yo, zt, kWhite), Corner(cx, f.mYR, zt, kWhite), Corner(f.mS, yo, zt, kWhite),
                               Corner(f.mS, f.mYR, zt, kWhite)}),
                     {Copy::kAcrossX, Copy::kAcrossY, Copy::kHalfTurn});
    AppendWithCopies(object,
                     FlatQuad({Corner(xo, cy, zt, kWhite), Corner(xo, -cy, zt, kWhite), Corner(f.mXR, cy, zt, kWhite),
                               Corner(f.mXR, -cy, zt, kWhite)}),
                     {Copy::kHalfTurn});

    struct Side
    {
        Vec2 mFirst;
        Vec2 mSecond;
        Vec3 mNormal;
    };
    // mFirst is the left end seen from outside, which turns the triangles outwards. The sides
    // share no vertices because each needs its own normal. With the defaults xo is 57.25 and yo
    // 32.25.
    const Side sides[] = {
        {Vec2(xo, -yo), Vec2(xo, yo), Vec3(1, 0, 0)},
        {Vec2(-xo, yo), Vec2(-xo, -yo), Vec3(-1, 0, 0)},
        {Vec2(xo, yo), Vec2(-xo, yo), Vec3(0, 1, 0)},
        {Vec2(-xo, -yo), Vec2(xo, -yo), Vec3(0, -1, 0)},
    };
    NMeshPart outer;
    for (uint32_t q = 0; q < 4; ++q)
    {
        const Side& side = sides[q];
        outer.AddVertex(NMeshVertex(Vec3(side.mFirst.x, side.mFirst.y, zt), side.mNormal, kWhite));
        outer.AddVertex(NMeshVertex(Vec3(side.mSecond.x, side.mSecond.y, zt), side.mNormal, kWhite));
        outer.AddVertex(NMeshVertex(Vec3(side.mFirst.x, side.mFirst.y, f.mZb), side.mNormal, kGrey));
        outer.AddVertex(NMeshVertex(Vec3(side.mSecond.x, side.mSecond.y, f.mZb), side.mNormal, kGrey));
        outer.AddTriangle(4 * q, 4 * q + 2, 4 * q + 1);
        outer.AddTriangle(4 * q + 1, 4 * q + 2, 4 * q + 3);
    }
    object.Append(outer);
    return object;
}

// The bed and rim texture follows the final position, so mirrored copies line up.
void ProjectTexCoords(NMeshPart& object)
{
    constexpr float kTexScale = 0.1f;
    // z plays no part, so the top and bottom of an outer side share coordinates. (50, 25) maps to
    // (-5, -2.5).
    for (NMeshVertex& vertex : object.mVertices)
        vertex.mTexCoord = Vec2(-kTexScale * vertex.mPosition.x, -kTexScale * vertex.mPosition.y);
}

void AddObject(const NMeshPart& part, NArray<NM3DObject>& objects)
{
    NM3DObject object;
    part.BuildObject(object, true);
    objects.Add(object);
}
}

void GetDefaultTableDimensions(TableDimensions& out)
{
    out.mLength = 100.0f;
    out.mRailOffset = 2.25f;
    out.mNoseHeight = 1.42875f;
    out.mCushionBase = 1.0f;
    out.mRailWidth = 5.0f;
    out.mRailHeight = 1.75f;
    out.mJawOpening = 6.46875f;
    out.mPocketDiameter = 3.9375f;
    out.mPocketDepth = 5.0625f;
    // BuildTableMesh turns 20 segments into 22 points per half circle and 1184 vertices over the
    // three objects; 4 segments give 6 points and 512 vertices.
    out.mRenderSegments = 20;
    out.mCollisionSegments = 4;
}

TableFrame ComputeTableFrame(const TableDimensions& d)
{
    TableFrame f;
    f.mL = d.mLength * 0.5f;
    f.mH = f.mL * 0.5f;
    f.mXR = f.mL + d.mRailOffset;
    f.mYR = f.mH + d.mRailOffset;
    f.mXC = f.mL + d.mCushionBase;
    f.mYC = f.mH + d.mCushionBase;
    // 2 * sqrt(w * w / 8) equals w / sqrt(2), the leg of a right-angled corner whose diagonal is
    // w. A jaw opening of 6.46875 gives mJ of about 4.574, a pocket diameter of 3.9375 gives mK of
    // about 2.784.
    f.mJ = 2.0f * std::sqrt(d.mJawOpening * d.mJawOpening * 0.125f);
    f.mK = 2.0f * std::sqrt(d.mPocketDiameter * d.mPocketDiameter * 0.125f);
    f.mR = d.mPocketDiameter * 0.5f;
    f.mS = d.mJawOpening * 0.5f;
    f.mZn = d.mNoseHeight;
    f.mZt = d.mRailHeight;
    f.mZb = -d.mPocketDepth;
    f.mA = Vec3(f.mXR, f.mYR - f.mK, 0.0f);
    f.mB = Vec3(f.mXR - f.mK, f.mYR, 0.0f);
    f.mM = Vec3(f.mXR - f.mK * 0.5f, f.mYR - f.mK * 0.5f, 0.0f);
    return f;
}

void TableArc(const Vec3& start, const Vec3& end, const Vec3& centre, uint32_t count, NArray<Vec3>& out)
{
    out.RemoveAll();
    const Vec3 a(start.x - centre.x, start.y - centre.y, 0.0f);
    const Vec3 b(end.x - centre.x, end.y - centre.y, 0.0f);
    auto turn = [](const Vec3& v, float angle) {
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        return Vec3(v.x * c - v.y * s, v.x * s + v.y * c, v.z);
    };
    // A count of 1 would make this 0 and the divisions below 0 / 0.
    const float last = static_cast<float>(count - 1);
    for (uint32_t i = 0; i < count; ++i)
    {
        const float t = static_cast<float>(i) / last;
        const float s = static_cast<float>(count - 1 - i) / last;
        // Turned from both ends and blended, so both ends land exactly.
        const Vec3 fromStart = centre + turn(a, -kPi * t);
        const Vec3 fromEnd = centre + turn(b, kPi * s);
        out.Add(fromStart + (fromEnd - fromStart) * t);
    }
}

void SelectStitchCorners(const NMeshPart& piece, uint32_t arcCount, const Vec3& centre, NArray<IndexPair>& pairs)
{
    pairs.RemoveAll();
    const uint32_t total = piece.mVertices.GetCount();
    for (uint32_t i = 0; i < arcCount && i < total; ++i)
    {
        const Vec3& point = piece.mVertices[i].mPosition;
        Vec3 outward;
        Vec3Normalize(point - centre, outward);
        // Cosines are compared, so larger is nearer, and a tie keeps the earlier corner. For arc
        // point 0 of the bed's corner fan with the default measures, corner 0 scores about 0.47
        // and corner 1 about -0.25, so 0 is chosen.
        float best = -1.0f;
        uint32_t chosen = 0;
        for (uint32_t j = 0; arcCount + j < total; ++j)
        {
            Vec3 towards;
            Vec3Normalize(piece.mVertices[arcCount + j].mPosition - point, towards);
            const float alignment = Vec3Dot(outward, towards);
            if (alignment > best)
            {
                best = alignment;
                chosen = j;
            }
        }
        IndexPair pair;
        pair.mFirst = static_cast<uint16_t>(i);
        pair.mSecond = static_cast<uint16_t>(chosen);
        pairs.Add(pair);
    }
}

void TableStitch(NMeshPart& piece, uint32_t arcCount, const Vec3& centre)
{
    NArray<IndexPair> pairs;
    SelectStitchCorners(piece, arcCount, centre, pairs);
    for (uint32_t i = 0; i + 1 < pairs.GetCount(); ++i)
    {
        const uint32_t corner = arcCount + pairs[i].mSecond;
        piece.AddTriangle(corner, i, i + 1);
        // Where the choice moves on, a second triangle fills the wedge between the two corners.
        // Choices 0, 0, 1 give the triangles (c0, 0, 1), (c0, 1, 2) and (c0, 2, c1), with c0 and
        // c1 the chain corners.
        if (pairs[i + 1].mSecond != pairs[i].mSecond)
            piece.AddTriangle(corner, i + 1, arcCount + pairs[i + 1].mSecond);
    }
}

bool BuildTableMesh(const TableDimensions& dimensions, int32_t segments, NArray<NM3DObject>& objects)
{
    if (segments < kMinTableSegments || segments > kMaxTableSegments)
    {
        char line[128];
        snprintf(line, sizeof(line), "Table mesh not built: %d arc segments, outside %d..%d",
                 static_cast<int>(segments), static_cast<int>(kMinTableSegments),
                 static_cast<int>(kMaxTableSegments));
        WriteLogLine(line);
        return false;
    }
    const TableFrame frame = ComputeTableFrame(dimensions);
    // n counts arc points, not segments, and all three builders must get the same n for their arcs
    // to meet: 4 segments give n = 6.
    const uint32_t n = static_cast<uint32_t>(segments) + 2;

    NMeshPart surface = BuildSurface(dimensions, frame, n);
    ProjectTexCoords(surface);
    AddObject(surface, objects);
    AddObject(BuildWells(frame, n), objects);
    NMeshPart rim = BuildRim(dimensions, frame, n);
    ProjectTexCoords(rim);
    AddObject(rim, objects);
    return true;
}

bool BuildTableCollisionMesh(const TableDimensions& dimensions, NCollisionTriMesh& mesh)
{
    NArray<NM3DObject> objects;
    if (!BuildTableMesh(dimensions, dimensions.mCollisionSegments, objects))
        return false;
    // After a failed merge the blocks still belong to this function, which has to free them before
    // it drops the array.
    if (!MergeMeshObjects(objects))
    {
        for (NM3DObject& object : objects)
            NM3DObject::Free(object);
        return false;
    }
    // The blocks pass to mesh here, which is why this path has no Free.
    return mesh.BuildFromMesh(1, &objects[0]);
}
