/*
 * Collects glyph images during text layout and draws them later as one batch of quads. QueueGlyph
 * copies the cell and layout values into the queue and moves the caller's pen; Draw turns the
 * queue into vertices and then empties it if the renderer says so. The batch is made and released
 * through the device-resource methods, which the constructor and destructor also call.
 */
#include "render/NGlyphSet.h"

#include "render/NEffect.h"
#include "render/NQuadBatch.h"
#include "render/NRenderBackend.h"
#include "render/NRenderer.h"

namespace
{
const NHashedString& ElemTexId()
{
    static const NHashedString id = NHashedString::FromText("elemTex");
    return id;
}
} // namespace

NGlyphSet::NGlyphSet()
{
    mQueue.SetFixed(true);
    // During construction a virtual call reaches this class's version, even if a subclass
    // overrides it.
    CreateDeviceResources();
    NRenderer::GetInstance()->AddDeviceResourceListener(this);
}

NGlyphSet::~NGlyphSet()
{
    ReleaseDeviceResources();
    // The renderer may already be gone, and then there is no listener or texture reference to give
    // back.
    if (NRenderer* renderer = NRenderer::GetExisting())
    {
        renderer->RemoveDeviceResourceListener(this);
        if (mTextureId != gNullNameId)
            renderer->ReleaseTexture(mTextureId);
    }
}

void NGlyphSet::SetTexture(const char* name, NHashedString id)
{
    NRenderer* renderer = NRenderer::GetInstance();
    // A null id means no reference is held, so the first call releases nothing.
    if (mTextureId != gNullNameId)
        renderer->ReleaseTexture(mTextureId);
    mTextureName = name;
    mTextureId = id;
    renderer->LoadTexture(name, id, nullptr);
}

void NGlyphSet::AddGlyph(NHashedString glyphId, const NGlyphCell& cell)
{
    if (!mCells.Contains(glyphId))
        mCells.Set(glyphId, cell);
}

NGlyphCell NGlyphSet::GetCell(NHashedString glyphId) const
{
    const auto* node = mCells.FindNode(glyphId);
    return node ? node->GetValue() : NGlyphCell();
}

void NGlyphSet::QueueGlyph(NHashedString glyphId, float fontHeight, float& penX, float penY, float scaleX,
                           float scaleY, uint32_t topColor, uint32_t bottomColor, float wrapWidth, float maxHeight,
                           float spacing, float lineSpacing)
{
    const auto* node = mCells.FindNode(glyphId);
    if (!node)
        return;
    NQueuedGlyph glyph;
    glyph.mCell = node->GetValue();
    glyph.mPenX = penX;
    // Stored with its sign flipped, as downward screen direction; Draw flips it back.
    glyph.mLineTopY = -penY;
    glyph.mScaleX = scaleX;
    glyph.mScaleY = scaleY;
    glyph.mWrapWidth = wrapWidth;
    glyph.mMaxHeight = maxHeight;
    glyph.mSpacing = spacing;
    glyph.mLineSpacing = lineSpacing;
    glyph.mTopColor = topColor;
    glyph.mBottomColor = bottomColor;
    glyph.mFontHeight = fontHeight;
    mQueue.Add(glyph);
    // Must stay the same sum as in MeasureGlyph, or measured and drawn text would differ. With
    // width factor 1.5, height 20, scale 1 and spacing 0.1 the pen moves 30 + 2 = 32. The spacing
    // is a fraction of the font height, not of the image's width.
    penX += glyph.mCell.mWidthFactor * fontHeight * scaleX + fontHeight * scaleX * spacing;
}

void NGlyphSet::MeasureGlyph(NHashedString glyphId, float fontHeight, float& width, float scaleX,
                             float spacing) const
{
    if (const auto* node = mCells.FindNode(glyphId))
        width += node->GetValue().mWidthFactor * fontHeight * scaleX + fontHeight * scaleX * spacing;
}

void NGlyphSet::Draw(NRenderer& renderer, NRenderableInst*)
{
    NQuadBatchStreams streams;
    uint32_t vertices = 0;
    // When mapping fails nothing is drawn, yet the queue is still emptied below.
    if (mQueue.GetCount() > 0 && MapQuadBatch(renderer, *this, streams))
    {
        // Direct3D puts pixel centres on integer coordinates: a glyph's edges
        // move half a unit left and up, and its second texture set shrinks
        // towards the middle by half of what its size factors leave out.
        const NRenderBackend* backend = renderer.GetBackend();
        const bool direct3D = backend && backend->UsesDirect3DConventions();
        const float shift = direct3D ? 0.5f : 0.0f;
        // Images beyond the batch are not drawn this frame.
        for (uint32_t i = 0; i < mQueue.GetCount() && vertices < kBatchVertices; ++i, vertices += 4)
        {
            const NQueuedGlyph& g = mQueue[i];
            const NGlyphCell& cell = g.mCell;
            const float h = g.mFontHeight;
            const float x0 = g.mPenX + g.mScaleX * cell.mXOffsetFactor * h - shift;
            // The top edge, with y running upwards: adding the shift moves it up, and a positive
            // offset factor moves it down. For penY 40, height 20, scale 1 and offset 0.25, the
            // top is 40 - 5 = 35 before the shift.
            const float y0 = -g.mLineTopY - g.mScaleY * cell.mYOffsetFactor * h + shift;
            const float w = g.mScaleX * cell.mWidthFactor * h;
            const float ht = g.mScaleY * cell.mHeightFactor * h;
            const float uv[4] = {cell.mU, cell.mV, cell.mU + cell.mDU, cell.mV + cell.mDV};
            // A width factor of 0.8 gives 0.1, so the second set runs from 0.1 to 0.9. A factor
            // above 1 makes the inset negative and widens the range past 0 to 1.
            const float inU = direct3D ? 0.5f * (1.0f - cell.mWidthFactor) : 0.0f;
            const float inV = direct3D ? 0.5f * (1.0f - cell.mHeightFactor) : 0.0f;
            const float uv1[4] = {inU, inV, 1.0f - inU, 1.0f - inV};
            streams.WriteQuad(vertices / 4, x0, y0, x0 + w, y0 - ht, uv, uv1, g.mTopColor, g.mBottomColor);
        }
        if (UnmapQuadBatch(renderer, *this, vertices))
            DrawQuadBatch(renderer, *this, vertices);
    }
    // If the renderer keeps its queues, the same images stay for the next Draw.
    if (renderer.EmptiesDrawQueues())
        mQueue.RemoveAll();
}

bool NGlyphSet::SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin)
{
    if (parameter->mNameId == ElemTexId())
    {
        // Binds by id, so a later SetTexture takes effect the next time the parameter is set.
        parameter->SetTexture(mTextureId);
        return true;
    }
    return NMesh::SetShaderParam(parameter, techniqueId, origin);
}

void NGlyphSet::CreateDeviceResources()
{
    CreateQuadBatch(*this, kBatchQuads, false);
}

void NGlyphSet::ReleaseDeviceResources()
{
    ReleaseQuadBatch(*this);
}
