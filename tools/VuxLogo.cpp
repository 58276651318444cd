/*
 * Builds the logo twice from one set of 2D points: as an extruded mesh and as an antialiased
 * picture. BuildVuxLogoModel feeds the convex pieces to ModelBuilder for the front and back faces
 * and the outlines for the side walls. DrawVuxLogoPicture tests sample points against the same
 * pieces. Both take their front colours from FrontColour, and PictureCoords ties mesh to picture,
 * so a change to the points or to the mapping has to keep the two in step.
 */
#include "tools/VuxLogo.h"

#include <cmath>

namespace
{
struct Point
{
    float x;
    float y;
};

struct Rgb
{
    float r;
    float g;
    float b;
};

// Convex pieces, counter-clockwise seen from the front: the left bar, the
// right bar, the foot between them and the diamond.
const std::vector<std::vector<Point>> kPieces = {
    {{-1.0f, 0.8f}, {-0.15f, -0.9f}, {0.0f, -0.35f}, {-0.6f, 0.8f}},
    {{0.6f, 0.8f}, {0.0f, -0.35f}, {0.15f, -0.9f}, {1.0f, 0.8f}},
    {{-0.15f, -0.9f}, {0.15f, -0.9f}, {0.0f, -0.35f}},
    {{0.0f, 0.15f}, {0.22f, 0.45f}, {0.0f, 0.75f}, {-0.22f, 0.45f}},
};
// The diamond's place in kPieces, which selects its colours and its outline; it has to follow any
// reordering. kOutlines copies that entry during start-up, so it must stay defined after kPieces.
constexpr size_t kDiamond = 3;

// The outlines the side walls follow: the "V" as one, and the diamond.
const std::vector<std::vector<Point>> kOutlines = {
    {{-1.0f, 0.8f}, {-0.15f, -0.9f}, {0.15f, -0.9f}, {1.0f, 0.8f}, {0.6f, 0.8f}, {0.0f, -0.35f}, {-0.6f, 0.8f}},
    kPieces[kDiamond],
};

// The faces lie at +0.15 and -0.15, which makes the logo 0.3 deep.
constexpr float kHalfDepth = 0.15f;
// The lowest and highest y of the "V", the two ends of the colour gradient. They have to follow
// the points above.
constexpr float kBottom = -0.9f;
constexpr float kTop = 0.8f;

// Front colours run from the foot to the top.
Rgb FrontColour(bool diamond, float y)
{
    // t is 0 at the foot and 1 at the top; halfway, at y = -0.05, the "V" gets 100, 190, 212.5.
    // The diamond uses the same scale, and as it spans only y 0.15 to 0.75 it shows just the upper
    // part of its gradient.
    const float t = (y - kBottom) / (kTop - kBottom);
    const Rgb low = diamond ? Rgb{255, 190, 40} : Rgb{0, 140, 170};
    const Rgb high = diamond ? Rgb{255, 230, 150} : Rgb{200, 240, 255};
    return {low.r + (high.r - low.r) * t, low.g + (high.g - low.g) * t, low.b + (high.b - low.b) * t};
}

// Where a point of the logo lies on the picture: a square 2.2 units wide
// around the shape, top row at v = 0.
Point PictureCoords(Point p)
{
    // Leaves a margin of 0.1 units at the sides and 0.25 above and below. DrawVuxLogoPicture
    // applies the inverse, so the constants there must change with these.
    return {(p.x + 1.1f) / 2.2f, (1.05f - p.y) / 2.2f};
}

// Tests that the point is on the left of every edge or on it. This holds only for convex pieces
// listed counter-clockwise. A point on an edge counts as inside, so it can belong to two
// neighbouring pieces.
bool Inside(const std::vector<Point>& piece, Point p)
{
    for (size_t i = 0; i < piece.size(); ++i)
    {
        const Point a = piece[i];
        const Point b = piece[(i + 1) % piece.size()];
        if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) < 0.0f)
            return false;
    }
    return true;
}

// Collects vertices in parallel arrays and triangles as indices into them. Faces and walls do not
// share vertices, because the normal and the colour differ where they meet.
class ModelBuilder
{
public:
    // Appends one entry to each array, so that a single index finds all the attributes, and
    // returns that index. Colour channels must lie within 0 to 255 to fit a byte. Wall vertices
    // get texture coordinates from x and y too, so a wall repeats the picture's colours along its
    // outline.
    uint32_t Vertex(float x, float y, float z, float nx, float ny, float nz, Rgb colour)
    {
        const Point uv = PictureCoords({x, y});
        mPositions.insert(mPositions.end(), {x, y, z});
        mNormals.insert(mNormals.end(), {nx, ny, nz});
        mTexCoords.insert(mTexCoords.end(), {uv.x, uv.y});
        mColours.insert(mColours.end(), {static_cast<uint8_t>(std::lround(colour.r)),
                                         static_cast<uint8_t>(std::lround(colour.g)),
                                         static_cast<uint8_t>(std::lround(colour.b)), 255});
        return mVertexCount++;
    }

    // A triangle wound counter-clockwise when seen from where normal points.
    void Triangle(uint32_t a, uint32_t b, uint32_t c, float nx, float ny, float nz)
    {
        auto at = [this](uint32_t v, int axis) { return mPositions[size_t(v) * 3 + axis]; };
        const float e1[3] = {at(b, 0) - at(a, 0), at(b, 1) - at(a, 1), at(b, 2) - at(a, 2)};
        const float e2[3] = {at(c, 0) - at(a, 0), at(c, 1) - at(a, 1), at(c, 2) - at(a, 2)};
        // The cross product of two edges, dotted with the wanted normal. A negative result means
        // the corners run clockwise from that side, and swapping b and c turns them, so callers
        // need not care about the order.
        const float facing = (e1[1] * e2[2] - e1[2] * e2[1]) * nx + (e1[2] * e2[0] - e1[0] * e2[2]) * ny +
                             (e1[0] * e2[1] - e1[1] * e2[0]) * nz;
        if (facing >= 0.0f)
            mIndices.insert(mIndices.end(), {a, b, c});
        else
            mIndices.insert(mIndices.end(), {a, c, b});
    }

    void Face(const std::vector<Point>& piece, float z, Rgb (*colour)(bool, float), bool diamond)
    {
        const float nz = z > 0.0f ? 1.0f : -1.0f;
        const uint32_t first = mVertexCount;
        for (const Point& p : piece)
            Vertex(p.x, p.y, z, 0.0f, 0.0f, nz, colour(diamond, p.y));
        // A fan around the first corner, which is valid because the pieces are convex: four
        // corners give triangles 0 1 2 and 0 2 3. For the back face Triangle reverses the winding.
        for (uint32_t i = 1; i + 1 < piece.size(); ++i)
            Triangle(first, first + i, first + i + 1, 0.0f, 0.0f, nz);
    }

    // Puts one quad on each edge, with four vertices of its own so that the shading stays flat.
    // The outline may be concave, but neighbouring points must differ, as the edge's length
    // divides below.
    void Walls(const std::vector<Point>& outline, Rgb colour)
    {
        for (size_t i = 0; i < outline.size(); ++i)
        {
            const Point p = outline[i];
            const Point q = outline[(i + 1) % outline.size()];
            const float length = std::hypot(q.x - p.x, q.y - p.y);
            // Outward for a counter-clockwise outline.
            const float nx = (q.y - p.y) / length;
            const float ny = (p.x - q.x) / length;
            const uint32_t a = Vertex(p.x, p.y, kHalfDepth, nx, ny, 0.0f, colour);
            const uint32_t b = Vertex(q.x, q.y, kHalfDepth, nx, ny, 0.0f, colour);
            const uint32_t c = Vertex(p.x, p.y, -kHalfDepth, nx, ny, 0.0f, colour);
            const uint32_t d = Vertex(q.x, q.y, -kHalfDepth, nx, ny, 0.0f, colour);
            Triangle(a, c, b, nx, ny, 0.0f);
            Triangle(b, c, d, nx, ny, 0.0f);
        }
    }

    // The component counts 3, 3 and 2 must match what Vertex appends for each vertex.
    NM3DObjectData Finish()
    {
        NM3DObjectData object;
        object.mName = "VUX";
        object.mVertexCount = mVertexCount;
        object.mIndices = mIndices;
        object.mStreams.push_back(NM3DStreamData::Floats(0, 3, mPositions));
        object.mStreams.push_back(NM3DStreamData::Floats(1, 3, mNormals));
        object.mStreams.push_back(NM3DStreamData::Floats(5, 2, mTexCoords));
        object.mStreams.push_back(NM3DStreamData::Colours(mColours));
        return object;
    }

private:
    uint32_t mVertexCount = 0;
    std::vector<float> mPositions;
    std::vector<float> mNormals;
    std::vector<float> mTexCoords;
    std::vector<uint8_t> mColours;
    std::vector<uint32_t> mIndices;
};

// Ignores its arguments; they are there to fit the function pointer that Face takes.
Rgb BackColour(bool, float)
{
    return {20, 50, 60};
}
} // namespace

// The faces come to 30 vertices and 14 triangles, the walls of the 7 + 4 outline edges to 44 and
// 22: 74 vertices and 36 triangles together.
NM3DObjectData BuildVuxLogoModel()
{
    ModelBuilder model;
    for (size_t i = 0; i < kPieces.size(); ++i)
    {
        model.Face(kPieces[i], kHalfDepth, &FrontColour, i == kDiamond);
        model.Face(kPieces[i], -kHalfDepth, &BackColour, i == kDiamond);
    }
    // The three pieces of the "V" share one outline, so no walls are built inside it where they
    // touch.
    model.Walls(kOutlines[0], {40, 110, 130});
    model.Walls(kOutlines[1], {170, 110, 20});
    return model.Finish();
}

// Averages a grid of 4 x 4 samples in each pixel: their coverage becomes alpha, while the colour
// is taken once, at the pixel's centre row.
std::vector<uint8_t> DrawVuxLogoPicture(uint32_t size)
{
    constexpr int kSamples = 4; // per side of a pixel
    std::vector<uint8_t> pixels(size_t(size) * size * 4, 0);
    for (uint32_t row = 0; row < size; ++row)
    {
        for (uint32_t column = 0; column < size; ++column)
        {
            int covered = 0;
            int diamond = 0;
            for (int sy = 0; sy < kSamples; ++sy)
            {
                for (int sx = 0; sx < kSamples; ++sx)
                {
                    const float u = (float(column) + (float(sx) + 0.5f) / kSamples) / float(size);
                    const float v = (float(row) + (float(sy) + 0.5f) / kSamples) / float(size);
                    const Point p{u * 2.2f - 1.1f, 1.05f - v * 2.2f};
                    for (size_t i = 0; i < kPieces.size(); ++i)
                    {
                        if (Inside(kPieces[i], p))
                        {
                            ++covered;
                            diamond += i == kDiamond ? 1 : 0;
                            // A sample on an edge shared by two pieces counts once, which keeps
                            // covered at 16 or below.
                            break;
                        }
                    }
                }
            }
            // The pixel stays transparent black, as the buffer was filled with zeros.
            if (covered == 0)
                continue;
            const float y = 1.05f - (float(row) + 0.5f) / float(size) * 2.2f;
            // The diamond's colour wins only with more than half of the covered samples. The
            // centre of a border pixel can lie just outside the shape, so y is clamped to keep the
            // gradient, and with it the bytes, in range.
            const Rgb colour = FrontColour(2 * diamond > covered, y < kBottom ? kBottom : y > kTop ? kTop : y);
            uint8_t* out = &pixels[(size_t(row) * size + column) * 4];
            out[0] = static_cast<uint8_t>(std::lround(colour.r));
            out[1] = static_cast<uint8_t>(std::lround(colour.g));
            out[2] = static_cast<uint8_t>(std::lround(colour.b));
            // Integer division with half the divisor added to round: 8 of 16 samples give (2040 +
            // 8) / 16 = 128, and all 16 give 255.
            out[3] = static_cast<uint8_t>((covered * 255 + kSamples * kSamples / 2) / (kSamples * kSamples));
        }
    }
    return pixels;
}
