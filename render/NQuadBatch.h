#pragma once
// The vertex batch fonts and glyph sets draw their quads from: four streams
// (position x, y, z; texture coordinates 0 and 1; colour as red, green, blue,
// alpha bytes) of four vertices per quad (top-left, top-right, bottom-left,
// bottom-right), and a fixed index buffer of six indices per quad
// (4q, 4q+2, 4q+1, 4q+1, 4q+2, 4q+3). The batch is the mesh's vertex and
// index buffer; it is drawn with one indexed call. A batch is laid out
// before its quads are counted, so it is filled in memory shared by all
// batches and handed to the device once the count is known: each stream is
// mapped for the vertices written alone. Main thread only, one batch filled
// at a time.

#include <cstdint>

class NMesh;
class NRenderer;

// The streams of a batch while it is filled.
struct NQuadBatchStreams
{
    float* mPositions = nullptr;  // 3 per vertex
    float* mTexCoords0 = nullptr; // 2 per vertex
    float* mTexCoords1 = nullptr; // 2 per vertex
    uint8_t* mColors = nullptr;   // 4 per vertex

    // Writes the four vertices of quad q: positions from the top-left corner
    // (x0, y0) to the bottom-right (x1, y1) at z 0, texture rectangles, and a
    // colour for the top and one for the bottom corners (red lowest byte).
    void WriteQuad(uint32_t q, float x0, float y0, float x1, float y1, const float uv0[4], const float uv1[4],
                   uint32_t topColor, uint32_t bottomColor);
};

// Gives mesh a batch of quadCount quads (nothing when it has buffers);
// dynamic marks the streams as rewritten often.
void CreateQuadBatch(NMesh& mesh, uint32_t quadCount, bool dynamic);
void ReleaseQuadBatch(NMesh& mesh);
// Opens the batch for writing, at most its vertex count; false when the
// mesh has no batch or the renderer no device.
bool MapQuadBatch(NRenderer& renderer, NMesh& mesh, NQuadBatchStreams& out);
// Hands the first vertexCount vertices written (four per quad) to the
// device, in the streams the current technique pass reads; false when a
// stream could not be mapped, which leaves the batch not to be drawn.
bool UnmapQuadBatch(NRenderer& renderer, NMesh& mesh, uint32_t vertexCount);
// Draws the first vertexCount / 4 quads as triangles; nothing for none.
void DrawQuadBatch(NRenderer& renderer, NMesh& mesh, uint32_t vertexCount);
