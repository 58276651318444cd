#pragma once
// The pool table, built in code from a small record of measures. The table
// lies in the XY plane centred on the origin, its length along X, Z up, the
// bed at z = 0; units are inches. BuildTableMesh makes three mesh objects:
//   0  the bed with its pocket cut-outs, the cushions and their jaws,
//   1  the six pocket wells down to their floors,
//   2  the rim: rail tops and the four outer sides.
// Every object has the streams POSITION, NORMAL, TEXCOORD 0 and COLOR and a
// 16-bit triangle list wound counter-clockwise seen from the front. The world
// builds the table twice: finely for drawing, coarsely for collision, where
// the objects are merged into one positions-only object for the triangle-mesh
// primitive (BuildTableCollisionMesh). Pieces repeated at the other corners
// and sides are mirrored copies of one base piece. Main thread; no state.

#include "core/NArray.h"
#include "core/NVector.h"

#include <cstdint>

class NCollisionTriMesh;
class NMeshPart;
struct NM3DObject;

struct TableDimensions
{
    float mLength = 0.0f;           // playing surface along X; its width along Y is half of it
    float mRailOffset = 0.0f;       // cushion nose back to the rail line, horizontally
    float mNoseHeight = 0.0f;       // cushion nose above the bed
    float mCushionBase = 0.0f;      // cushion nose back to its foot on the bed
    float mRailWidth = 0.0f;        // rail top outside the rail line
    float mRailHeight = 0.0f;       // rail top and cushion back above the bed
    float mJawOpening = 0.0f;       // between the cushion ends at a side pocket
    float mPocketDiameter = 0.0f;
    float mPocketDepth = 0.0f;      // pocket floors and rim sides below the bed
    int32_t mRenderSegments = 0;    // arc segments of the drawn table
    int32_t mCollisionSegments = 0; // arc segments of the collision table
};

// The lengths every piece of the table is built from.
struct TableFrame
{
    float mL = 0.0f;  // half length of the playing surface
    float mH = 0.0f;  // half width
    float mXR = 0.0f; // end rail line
    float mYR = 0.0f; // side rail line
    float mXC = 0.0f; // end cushion foot line
    float mYC = 0.0f; // side cushion foot line
    float mJ = 0.0f;  // how far each cushion stops short of a playing-surface corner
    float mK = 0.0f;  // corner pocket mouth points back from the rail-line corner
    float mR = 0.0f;  // pocket radius
    float mS = 0.0f;  // half side-pocket opening
    float mZn = 0.0f; // cushion nose height
    float mZt = 0.0f; // rail top height
    float mZb = 0.0f; // pocket floor height (below the bed)
    Vec3 mA;          // (+X, +Y) corner pocket mouth on the end rail line
    Vec3 mB;          // the same pocket's mouth on the side rail line
    Vec3 mM;          // that pocket's centre
};

// Which corner of the stitch chain an arc point is joined to.
struct IndexPair
{
    uint16_t mFirst = 0;  // arc point
    uint16_t mSecond = 0; // chain corner
};

// Arc segment counts the table accepts: below the lower bound a pocket fan
// can skip a corner and leave a hole; above the upper one the merged
// collision object (344 + 42 x segments vertices) outgrows 16-bit indices.
inline constexpr int32_t kMinTableSegments = 3;
inline constexpr int32_t kMaxTableSegments = 1552;

// The table's fixed measures, both segment counts included.
void GetDefaultTableDimensions(TableDimensions& out);
TableFrame ComputeTableFrame(const TableDimensions& dimensions);

// count points of the half circle about centre from start to end = 2 centre -
// start, clockwise seen from above, both ends included, at the centre's
// height; count >= 2.
void TableArc(const Vec3& start, const Vec3& end, const Vec3& centre, uint32_t count, NArray<Vec3>& out);

// The fan between the piece's first arcCount vertices (an arc about centre)
// and the chain of corner vertices after them: each arc point is joined to
// the corner whose direction from it is nearest its outward radius. pairs
// receives (arc point, corner) for every arc point; the triangles are
// appended to the piece.
void SelectStitchCorners(const NMeshPart& piece, uint32_t arcCount, const Vec3& centre, NArray<IndexPair>& pairs);
void TableStitch(NMeshPart& piece, uint32_t arcCount, const Vec3& centre);

// Appends the objects 0, 1 and 2 to objects and answers true; the objects'
// blocks belong to the caller (NM3DObject::Free). A segment count outside
// kMinTableSegments..kMaxTableSegments is refused: logged, nothing appended,
// false. The record's own segment fields are not read.
bool BuildTableMesh(const TableDimensions& dimensions, int32_t segments, NArray<NM3DObject>& objects);

// The collision table: built with the record's collision segment count,
// merged into one positions-only object and handed to the mesh
// (NCollisionTriMesh::BuildFromMesh, which takes the blocks). False, with the
// mesh untouched, when the table cannot be built or merged.
bool BuildTableCollisionMesh(const TableDimensions& dimensions, NCollisionTriMesh& mesh);
