/*
 * Checks a generated table with pockets from its formulas up to its use in physics: the lengths
 * derived from the default dimensions, the pocket arcs and the stitching around them, the three
 * built objects, and their merge into one collision mesh. The built objects are read back through
 * MeshObjectView and indexed by position: 0 is the surface with its cushions, 1 the six wells, 2
 * the rim. Literal coordinates and counts hold for the default dimensions, so a changed default
 * means new numbers here. The closing fixture turns the merged mesh into a collision primitive and
 * lets a ball drop and roll on it.
 */
#include "game/TableMesh.h"

#include "game/MeshMerge.h"
#include "game/NMeshPart.h"
#include "physics/CollisionQueries.h"
#include "tests/game/MeshObjectView.h"
#include "tests/game/TableDrop.h"
#include "tests/physics/CollisionTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <vector>

namespace
{
TableDimensions Defaults()
{
    TableDimensions dimensions;
    GetDefaultTableDimensions(dimensions);
    return dimensions;
}

// The three objects of the table at segments, read back.
std::vector<MeshObjectView> BuildViews(int32_t segments)
{
    NArray<NM3DObject> objects;
    // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and so cannot
    // stand in a function that returns one. After a failed build the views come back short, and
    // callers that index them may check the size first.
    EXPECT_TRUE(BuildTableMesh(Defaults(), segments, objects));
    std::vector<MeshObjectView> views;
    for (const NM3DObject& object : objects)
        views.emplace_back(object);
    // The callers read the views after this release, so a view has to hold copies of the streams
    // and not point into the objects.
    FreeObjects(objects);
    return views;
}

// Compares component by component, not by distance. The default tolerance suits expected values
// written to four decimals, and a NaN in either vector compares as not near, so it fails a check
// instead of slipping through.
bool Near(const Vec3& a, const Vec3& b, float tolerance = 1e-4f)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

// Searches for position and normal on the same vertex, so a check does not depend on vertex order,
// and vertices that share a position but differ in normal can be told apart.
bool HasVertex(const MeshObjectView& view, const Vec3& position, const Vec3& normal)
{
    for (size_t v = 0; v < view.positions.size(); ++v)
    {
        if (Near(view.positions[v], position) && Near(view.normals[v], normal))
            return true;
    }
    return false;
}

TEST(TableMesh, DefaultsAndDerivedLengths)
{
    const TableDimensions d = Defaults();
    EXPECT_EQ(d.mRenderSegments, 20);
    EXPECT_EQ(d.mCollisionSegments, 4);
    const TableFrame f = ComputeTableFrame(d);
    struct Case
    {
        const char* name;
        float actual;
        float expected;
    };
    // Expected values are rounded to four decimals, hence the 1e-4 below. They hang together: K is
    // r times the square root of 2, 1.96875 * 1.41421 = 2.7842, and the mouth points lie K away
    // from the rail corner (52.25, 27.25), which puts A at (52.25, 24.4658) and B at (49.4658,
    // 27.25).
    const Case cases[] = {
        {"L", f.mL, 50.0f},       {"H", f.mH, 25.0f},          {"XR", f.mXR, 52.25f},     {"YR", f.mYR, 27.25f},
        {"XC", f.mXC, 51.0f},     {"YC", f.mYC, 26.0f},        {"J", f.mJ, 4.5740f},      {"K", f.mK, 2.7842f},
        {"r", f.mR, 1.96875f},    {"S", f.mS, 3.2344f},        {"Zn", f.mZn, 1.42875f},   {"Zt", f.mZt, 1.75f},
        {"Zb", f.mZb, -5.0625f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.actual, c.expected, 1e-4f) << c.name;
    // The corner pocket's mouth points lie on its circle.
    EXPECT_NEAR(Vec3Length(f.mA - f.mM), f.mR, 1e-5f);
    EXPECT_NEAR(Vec3Length(f.mB - f.mM), f.mR, 1e-5f);
}

TEST(TableMesh, VertexAndIndexCountsFollowTheSegmentCount)
{
    struct Case
    {
        int32_t segments;
        uint32_t vertices[3];
        uint32_t indices[3];
    };
    // Vertex and index counts of the three objects as linear functions of the segment count; the
    // index counts are written as three times the triangles. For 3 segments this gives 222, 150
    // and 98 vertices and 336, 540 and 198 indices.
    auto formula = [](int32_t s) {
        const uint32_t u = static_cast<uint32_t>(s);
        return Case{s, {204 + 6 * u, 30 * u + 60, 80 + 6 * u}, {3 * (94 + 6 * u), 3 * (48 * u + 36), 3 * (48 + 6 * u)}};
    };
    // The rows for 20 and 4, the default render and collision counts, are written out as literals
    // so that they do not lean on the formula; 3 is the smallest count the builder is shown to
    // accept.
    const Case cases[] = {
        {20, {324, 660, 200}, {642, 2988, 504}},
        {4, {228, 180, 104}, {354, 684, 216}},
        formula(3),
        formula(7),
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.segments);
        const std::vector<MeshObjectView> views = BuildViews(c.segments);
        // Fatal, since the loop below indexes three views.
        ASSERT_EQ(views.size(), 3u);
        for (int o = 0; o < 3; ++o)
        {
            EXPECT_EQ(views[o].positions.size(), c.vertices[o]) << "object " << o;
            EXPECT_EQ(views[o].indices.size(), c.indices[o]) << "object " << o;
        }
    }
}

TEST(TableMesh, ObjectRecordsCarryFourStreamsInOrder)
{
    NArray<NM3DObject> objects;
    ASSERT_TRUE(BuildTableMesh(Defaults(), 4, objects));
    ASSERT_EQ(objects.GetCount(), 3u);
    // One row per stream: usage, bytes per component, components per vertex. A position thus takes
    // 4 * 3 = 12 bytes and a colour 1 * 4 = 4.
    const uint32_t layout[4][3] = {{kVertexUsagePosition, 4, 3},
                                   {kVertexUsageNormal, 4, 3},
                                   {kVertexUsageTexCoord0, 4, 2},
                                   {kVertexUsageColor, 1, 4}};
    for (const NM3DObject& object : objects)
    {
        ASSERT_EQ(object.mStreamCount, 4u);
        ASSERT_EQ(object.mStreams.GetCount(), 4u);
        for (uint32_t s = 0; s < 4; ++s)
        {
            EXPECT_EQ(object.mStreams[s].mUsage, layout[s][0]);
            EXPECT_EQ(object.mStreams[s].mComponentSize, layout[s][1]);
            EXPECT_EQ(object.mStreams[s].mComponentCount, layout[s][2]);
        }
    }
    FreeObjects(objects);
}

TEST(TableMesh, SegmentCountsOutsideTheStitchAndIndexLimitsAreRefused)
{
    // The three objects together have 344 + 42 * segments vertices. 1553 segments would need
    // 65570, more than the 65536 a 16-bit index can reach, while 1552 need 65528. The two extremes
    // would overflow a 32-bit product, so the range has to be checked before any size is computed
    // from it.
    for (int32_t segments : {INT_MIN, -1, 0, 1, 2, 1553, INT_MAX})
    {
        NArray<NM3DObject> objects;
        EXPECT_FALSE(BuildTableMesh(Defaults(), segments, objects)) << segments;
        // A refused build must leave the array empty, so a caller has nothing to free.
        EXPECT_EQ(objects.GetCount(), 0u) << segments;
    }
    // The largest accepted count still merges into 16-bit indices.
    NArray<NM3DObject> objects;
    ASSERT_TRUE(BuildTableMesh(Defaults(), kMaxTableSegments, objects));
    ASSERT_TRUE(MergeMeshObjects(objects));
    EXPECT_EQ(objects[0].mVertexCount, 344u + 42u * kMaxTableSegments);
    FreeObjects(objects);
}

// A and B are 3.9375 apart, twice the radius, so M is their midpoint and the arc is a half circle.
// Its 22 points are the 20 segments plus 2 and make 21 steps of 180 / 21 = 8.571 degrees.
TEST(TableMesh, CornerArcRunsClockwiseFromMouthToMouth)
{
    const TableFrame f = ComputeTableFrame(Defaults());
    NArray<Vec3> arc;
    TableArc(f.mA, f.mB, f.mM, 22, arc);
    ASSERT_EQ(arc.GetCount(), 22u);
    EXPECT_TRUE(Near(arc[0], Vec3(52.25f, 24.4658f, 0)));
    EXPECT_TRUE(Near(arc[21], Vec3(49.4658f, 27.25f, 0)));
    // A lies at -45 degrees seen from M, so point 5 is at -45 - 5 * 8.571 = -87.86 degrees, the
    // nearest to straight down; point 6 is already at -96.43.
    EXPECT_TRUE(Near(arc[5], Vec3(50.9315f, 23.8905f, 0)));
    for (uint32_t i = 0; i < arc.GetCount(); ++i)
    {
        EXPECT_NEAR(Vec3Length(arc[i] - f.mM), f.mR, 1e-4f) << i;
        EXPECT_GE(arc[i].y, arc[5].y) << "point 5 is the lowest, point " << i;
        if (i > 0)
        {
            // Clockwise seen from above: each step turns towards decreasing angle.
            EXPECT_LT(Vec3Cross(arc[i - 1] - f.mM, arc[i] - f.mM).z, 0.0f) << i;
        }
    }
    // Two points: exactly the mouth points.
    TableArc(f.mA, f.mB, f.mM, 2, arc);
    // The array still held 22 points before this call, so the count also shows that TableArc
    // replaces the contents instead of appending.
    ASSERT_EQ(arc.GetCount(), 2u);
    EXPECT_TRUE(Near(arc[0], f.mA, 1e-5f));
    EXPECT_TRUE(Near(arc[1], f.mB, 1e-5f));
}

// Each fan joins a pocket arc to the outline corners around it. If the pairing skipped a corner or
// stepped back, the strip of triangles would have a gap or an overlap, so the pairs are checked
// first and the triangle count after them.
TEST(TableMesh, EveryFanCornerIsStitchedInOrder)
{
    const TableDimensions d = Defaults();
    const TableFrame f = ComputeTableFrame(d);
    const float cx = f.mL - f.mJ;
    const float cy = f.mH - f.mJ;
    const float xo = f.mXR + d.mRailWidth;
    const float yo = f.mYR + d.mRailWidth;
    struct Fan
    {
        const char* name;
        Vec3 start;
        Vec3 end;
        Vec3 centre;
        std::vector<Vec3> corners;
    };
    // Start and end decide which way the half circle bulges, because TableArc runs clockwise. The
    // bed side arc goes from +r to -r and dips towards the table, down to y = 27.25 - 1.96875 =
    // 25.28125; the rim side arc goes from -r to +r and bulges outwards. The corners are listed in
    // the same sense as their arc.
    const Fan fans[] = {
        {"bed corner", f.mA, f.mB, f.mM, {Vec3(f.mXC, cy, 0), Vec3(cx, cy, 0), Vec3(cx, f.mYC, 0)}},
        {"bed side",
         Vec3(f.mR, f.mYR, 0),
         Vec3(-f.mR, f.mYR, 0),
         Vec3(0, f.mYR, 0),
         {Vec3(f.mS, f.mYC, 0), Vec3(f.mS, cy, 0), Vec3(-f.mS, cy, 0), Vec3(-f.mS, f.mYC, 0)}},
        {"rim corner", f.mB, f.mA, f.mM, {Vec3(cx, yo, 0), Vec3(xo, yo, 0), Vec3(xo, cy, 0)}},
        {"rim side",
         Vec3(-f.mR, f.mYR, 0),
         Vec3(f.mR, f.mYR, 0),
         Vec3(0, f.mYR, 0),
         {Vec3(-f.mS, f.mYR, 0), Vec3(-f.mS, yo, 0), Vec3(f.mS, yo, 0), Vec3(f.mS, f.mYR, 0)}},
    };
    for (int32_t segments : {3, 4, 7, 20, 200})
    {
        const uint32_t n = static_cast<uint32_t>(segments) + 2;
        for (const Fan& fan : fans)
        {
            SCOPED_TRACE(::testing::Message() << fan.name << ", " << segments << " segments");
            NMeshPart piece;
            NArray<Vec3> arc;
            TableArc(fan.start, fan.end, fan.centre, n, arc);
            // Arc points must come first, as vertices 0 to n - 1, with the corners right behind
            // them; the stitch calls are told only n and take the rest as corners.
            for (const Vec3& p : arc)
                piece.AddVertex(NMeshVertex(p, Vec3(0, 0, 1), 255));
            for (const Vec3& q : fan.corners)
                piece.AddVertex(NMeshVertex(q, Vec3(0, 0, 1), 255));
            NArray<IndexPair> pairs;
            SelectStitchCorners(piece, n, fan.centre, pairs);
            // One pair per arc point. mSecond counts from the first corner, not from the first
            // vertex of the piece, so it runs from 0 to corners - 1.
            ASSERT_EQ(pairs.GetCount(), n);
            EXPECT_EQ(pairs[0].mSecond, 0u);
            EXPECT_EQ(pairs[n - 1].mSecond, fan.corners.size() - 1);
            for (uint32_t i = 0; i < n; ++i)
            {
                EXPECT_EQ(pairs[i].mFirst, i);
                if (i > 0)
                {
                    // Never back and at most one corner on: together with the fixed first and last
                    // pair this means no corner is left out.
                    EXPECT_GE(pairs[i].mSecond, pairs[i - 1].mSecond);
                    EXPECT_LE(pairs[i].mSecond, pairs[i - 1].mSecond + 1);
                }
            }
            TableStitch(piece, n, fan.centre);
            // One triangle for each arc edge and one for each edge between corners. With 20
            // segments and 3 corners that is 21 + 2 = 23 triangles, or 69 indices.
            EXPECT_EQ(piece.mIndices.GetCount(), 3 * (n - 1 + fan.corners.size() - 1));
        }
    }
}

TEST(TableMesh, BedCushionAndRimGoldens)
{
    const std::vector<MeshObjectView> views = BuildViews(20);
    const MeshObjectView& surface = views[0];
    const TableFrame f = ComputeTableFrame(Defaults());

    // The bed centre is the first piece.
    const Vec3 centre[4] = {Vec3(45.4259f, 20.4259f, 0), Vec3(45.4259f, -20.4259f, 0),
                            Vec3(-45.4259f, 20.4259f, 0), Vec3(-45.4259f, -20.4259f, 0)};
    for (int v = 0; v < 4; ++v)
        EXPECT_TRUE(Near(surface.positions[v], centre[v])) << v;

    // Cushion profile on the +Y rail (towards the table is -Y): the two nose
    // vertices share a position but not a normal.
    EXPECT_TRUE(HasVertex(surface, Vec3(f.mS, 26.0f, 0), Vec3(0, -0.8193f, -0.5734f)));
    // The foot normal above is square to the face from (y 26, z 0) to (y 25, z 1.42875):
    // (-1.42875, -1) divided by its length 1.7440 gives (-0.8193, -0.5734). The nose normals lie
    // between that one and the top's, turning the shading gradually over the edge.
    EXPECT_TRUE(HasVertex(surface, Vec3(f.mS, 25.0f, 1.42875f), Vec3(0, -0.9979f, 0.0654f)));
    EXPECT_TRUE(HasVertex(surface, Vec3(f.mS, 25.0f, 1.42875f), Vec3(0, -0.7297f, 0.6837f)));
    EXPECT_TRUE(HasVertex(surface, Vec3(f.mS, 27.25f, 1.75f), Vec3(0, -0.1413f, 0.9900f)));
    // And on the -X rail (towards the table is +X).
    EXPECT_TRUE(HasVertex(surface, Vec3(-50.0f, 20.4259f, 1.42875f), Vec3(0.9979f, 0, 0.0654f)));

    // The side pocket's half circle stays behind the nose line.
    for (const Vec3& p : surface.positions)
    {
        // The small margin leaves out the cushion ends at x = +-S, whose nose vertices stand at y
        // = 25 and would fail the bound.
        if (std::fabs(p.x) < f.mS - 1e-3f && p.y > 0.0f)
        {
            EXPECT_GE(p.y, 25.28125f - 1e-4f) << p.x;
        }
    }

    const MeshObjectView& rim = views[2];
    Vec3 low(1e9f, 1e9f, 1e9f);
    Vec3 high(-1e9f, -1e9f, -1e9f);
    for (const Vec3& p : rim.positions)
    {
        low = Vec3(std::fmin(low.x, p.x), std::fmin(low.y, p.y), std::fmin(low.z, p.z));
        high = Vec3(std::fmax(high.x, p.x), std::fmax(high.y, p.y), std::fmax(high.z, p.z));
    }
    EXPECT_TRUE(Near(low, Vec3(-57.25f, -32.25f, -5.0625f)));
    EXPECT_TRUE(Near(high, Vec3(57.25f, 32.25f, 1.75f)));

    // A well's inner half circle starts on the bed arc's first point, its
    // outer one where the rim's arc starts (B for the +X +Y corner).
    const MeshObjectView& wells = views[1];
    // Five rows of 22 points make 110 vertices a well, 660 for the six. The corner well at +X +Y
    // is the third, so it starts at vertex 220.
    const uint32_t wellVertices = 5 * 22;
    EXPECT_TRUE(Near(wells.positions[2 * wellVertices], f.mA));
    EXPECT_TRUE(Near(wells.positions[2 * wellVertices + 2], f.mB));
}

TEST(TableMesh, EveryTriangleFacesItsNormalsAndEveryVertexFollowsTheRules)
{
    const TableFrame f = ComputeTableFrame(Defaults());
    for (int32_t segments : {20, 4, 3, 7})
    {
        const std::vector<MeshObjectView> views = BuildViews(segments);
        for (int o = 0; o < 3; ++o)
        {
            SCOPED_TRACE(::testing::Message() << segments << " segments, object " << o);
            const MeshObjectView& view = views[o];
            const size_t count = view.positions.size();
            ASSERT_EQ(view.normals.size(), count);
            ASSERT_EQ(view.texCoords.size(), count);
            ASSERT_EQ(view.colors.size(), count);
            ASSERT_EQ(view.indices.size() % 3, 0u);
            for (uint16_t index : view.indices)
                ASSERT_LT(index, count);
            int backFacing = 0;
            int degenerate = 0;
            uint32_t floors = 0;
            for (size_t t = 0; t < view.indices.size(); t += 3)
            {
                const uint16_t a = view.indices[t];
                const uint16_t b = view.indices[t + 1];
                const uint16_t c = view.indices[t + 2];
                const Vec3 face =
                    Vec3Cross(view.positions[b] - view.positions[a], view.positions[c] - view.positions[a]);
                if (Vec3Length(face) < 1e-6f)
                {
                    ++degenerate;
                    continue;
                }
                // Positive when the winding agrees with the summed vertex normals. Using the sum
                // lets smoothed normals lean away from the face without failing the check.
                const float facing = Vec3Dot(face, view.normals[a] + view.normals[b] + view.normals[c]);
                // Well floors carry the walls' horizontal normals: seen from above they face up.
                const bool floor = std::fabs(facing) < 1e-4f * Vec3Length(face);
                // A floor triangle gives a dot product near zero, which says nothing about its
                // side, so its winding is judged by the upward z of the face instead.
                if (floor ? face.z <= 0.0f : facing <= 0.0f)
                    ++backFacing;
                floors += floor ? 1 : 0;
            }
            EXPECT_EQ(backFacing, 0);
            // Each of the six wells has a floor in two halves, and a half circle of segments + 2
            // points divides into segments triangles: 6 * 2 * 20 = 240 at 20 segments. A wall
            // wrongly given sideways normals would raise this count.
            EXPECT_EQ(floors, o == 1 ? 6u * 2u * static_cast<uint32_t>(segments) : 0u);
            EXPECT_EQ(degenerate, 0);
            for (size_t v = 0; v < count; ++v)
            {
                const Vec3& p = view.positions[v];
                // Surface and rim share one planar mapping, so the texture runs on across their
                // seam: a vertex at (50, 25) gets (-5, -2.5). The wells keep zero coordinates.
                const Vec2 expectedUv = o == 1 ? Vec2() : Vec2(-0.1f * p.x, -0.1f * p.y);
                ASSERT_EQ(view.texCoords[v], expectedUv) << v;
                const auto& color = view.colors[v];
                ASSERT_EQ(color[3], 255) << v;
                ASSERT_TRUE(color[0] == color[1] && color[1] == color[2]) << v;
                ASSERT_TRUE(color[0] == 255 || color[0] == 224 || color[0] == 192 || color[0] == 0) << v;
                ASSERT_NEAR(Vec3Length(view.normals[v]), 1.0f, 1e-5f) << v;
                // An exact comparison on purpose: bottom vertices are expected to carry mZb
                // itself, not a value computed close to it.
                if (p.z == f.mZb)
                {
                    ASSERT_EQ(color[0], o == 1 ? 0 : 192) << "bottom vertex " << v;
                }
            }
        }
    }
}

TEST(TableMesh, SeenFromAboveTheTableHasNoHoles)
{
    struct Triangle
    {
        Vec2 a;
        Vec2 b;
        Vec2 c;
    };
    // Every face turned up, of all three objects, flattened.
    std::vector<Triangle> faces;
    for (const MeshObjectView& view : BuildViews(4))
    {
        for (size_t t = 0; t < view.indices.size(); t += 3)
        {
            const Vec3& a = view.positions[view.indices[t]];
            const Vec3& b = view.positions[view.indices[t + 1]];
            const Vec3& c = view.positions[view.indices[t + 2]];
            // Keeps the faces that wind counter-clockwise seen from above, which is what the
            // inside test below relies on; vertical walls have no area in this view and drop out.
            if (Vec3Cross(b - a, c - a).z > 1e-6f)
                faces.push_back({Vec2(a.x, a.y), Vec2(b.x, b.y), Vec2(c.x, c.y)});
        }
    }
    // Twice the signed area of p, q, r: positive when r lies left of the line from p to q. A point
    // is inside a counter-clockwise triangle, or on its edge, when all three sides give zero or
    // more.
    auto side = [](const Vec2& p, const Vec2& q, const Vec2& r) {
        return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    };
    int uncovered = 0;
    // A grid off every edge of the table's layout.
    for (float x = -57.25f + 0.137f; x < 57.25f; x += 0.5f)
    {
        for (float y = -32.25f + 0.113f; y < 32.25f; y += 0.5f)
        {
            const Vec2 p(x, y);
            bool covered = false;
            for (const Triangle& face : faces)
            {
                if (side(face.a, face.b, p) >= 0.0f && side(face.b, face.c, p) >= 0.0f &&
                    side(face.c, face.a, p) >= 0.0f)
                {
                    covered = true;
                    break;
                }
            }
            // Every hole is counted, but only the first five are printed, so a missing piece does
            // not flood the log.
            if (!covered && ++uncovered <= 5)
                ADD_FAILURE() << "nothing above or below (" << x << ", " << y << ")";
        }
    }
    EXPECT_EQ(uncovered, 0);
}

TEST(TableMesh, CollisionTableMergesIntoOnePositionsOnlyObject)
{
    NArray<NM3DObject> objects;
    ASSERT_TRUE(BuildTableMesh(Defaults(), 4, objects));
    // Taken before the merge, which replaces the array's contents with the single merged object.
    std::vector<MeshObjectView> before;
    for (const NM3DObject& object : objects)
        before.emplace_back(object);

    ASSERT_TRUE(MergeMeshObjects(objects));
    ASSERT_EQ(objects.GetCount(), 1u);
    const NM3DObject& merged = objects[0];
    EXPECT_EQ(merged.mVertexCount, 512u);
    EXPECT_EQ(merged.mIndexCount, 1254u);
    ASSERT_EQ(merged.mStreamCount, 1u);
    ASSERT_EQ(merged.mStreams.GetCount(), 1u);
    EXPECT_EQ(merged.mStreams[0].mUsage, kVertexUsagePosition);

    const MeshObjectView view(merged);
    // Running vertex totals at 4 segments: 228 for the surface, then 228 + 180 = 408, and 408 +
    // 104 = 512 in all. Indices of a later object must be shifted by its offset, or they would
    // point into the surface.
    const uint32_t offsets[3] = {0, 228, 408};
    size_t next = 0;
    size_t vertex = 0;
    for (int o = 0; o < 3; ++o)
    {
        for (uint16_t index : before[o].indices)
            ASSERT_EQ(view.indices[next++], index + offsets[o]) << "object " << o;
        for (const Vec3& p : before[o].positions)
            ASSERT_EQ(view.positions[vertex++], p);
    }
    EXPECT_EQ(next, 1254u);
    FreeObjects(objects);
}

// Puts the collision mesh of the default table among the fixture's primitives, at the transform of
// a source the fixture owns.
class TableCollisionTest : public CollisionFixture
{
protected:
    void SetUp() override
    {
        CollisionFixture::SetUp();
        mTable = std::make_unique<NCollisionTriMesh>();
        // A fatal failure in SetUp makes gtest skip the test body, so no ball is swept against a
        // half-built mesh.
        ASSERT_TRUE(BuildTableCollisionMesh(Defaults(), *mTable));
        mTable->SetTransformSource(&mTableSource);
        mTable->TransformVertices();
        // The same group the drop helper passes to its sweeps; with another mask the ball would
        // not be tested against the table.
        mTable->SetGroupMask(2);
        MakeBlocker(*mTable);
    }

    void TearDown() override
    {
        // The mesh goes before the base fixture is torn down.
        mTable.reset();
        CollisionFixture::TearDown();
    }

    // Declared before the mesh that refers to it, so that it is destroyed after it.
    TestTransformSource mTableSource;
    std::unique_ptr<NCollisionTriMesh> mTable;
};

TEST_F(TableCollisionTest, CollisionMeshHoldsTheMergedTable)
{
    EXPECT_EQ(mTable->GetVertexCount(), 512);
    EXPECT_EQ(mTable->GetIndexCount(), 1254);
}

TEST_F(TableCollisionTest, DroppedBallRestsOnTheBedAndRollsIntoAPocketWell)
{
    // The helper works out the pocket from the default dimensions itself, so the mesh must be
    // built from them too. The pocket centre is about 57.05 from the table's centre, at least 229
    // of its 400 steps of 0.25, which leaves the rest for the fall into the well.
    ExpectDroppedBallRestsAndRollsIntoAPocket(All());
}
}
