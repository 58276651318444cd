#pragma once
// Glyph sets: texture atlases of small images (controller buttons, stick
// directions, slider pieces) addressed by name, drawn inline with text. A
// font that meets an image record in a string queues the named cell here at
// its pen (QueueGlyph), which advances the pen; when the glyph set's render
// group is drawn, every image queued in the frame goes out in one batch of at
// most 256 quads, through the glyph set's own material. Sizes are multiples
// of the font's height, so an image scales with the text around it.
//
// Subclasses name their atlas and cells in their constructors (SetTexture,
// AddGlyph) and change nothing else.
//
// Ownership: whoever creates a glyph set owns it (the application's engine
// assets, the game) and takes it out of its render group before deleting it.
// It owns its batch buffers and one reference to its texture; it is a
// device-resource listener, so a renderer reset renews the batch. Main thread
// only.

#include "core/NArray.h"
#include "core/NHashedString.h"
#include "core/NString.h"
#include "core/NTreeMap.h"
#include "render/NRenderable.h"

#include <cstdint>

// A cell of the atlas: its texture rectangle, and its drawn size and offset
// as multiples of the font height.
struct NGlyphCell
{
    float mU = 0.0f;
    float mV = 0.0f;
    float mDU = 0.0f;
    float mDV = 0.0f;
    float mWidthFactor = 0.0f;  // also the pen advance
    float mHeightFactor = 0.0f;
    float mXOffsetFactor = 0.0f;
    float mYOffsetFactor = 0.0f;
};

// One image queued this frame.
struct NQueuedGlyph
{
    NGlyphCell mCell;
    float mPenX = 0.0f;
    float mLineTopY = 0.0f;  // screen direction, downwards
    float mScaleX = 0.0f;
    float mScaleY = 0.0f;
    float mWrapWidth = 0.0f;
    float mMaxHeight = 0.0f;
    float mSpacing = 0.0f;
    float mLineSpacing = 0.0f;
    uint32_t mTopColor = 0xFF000000;    // red in the lowest byte
    uint32_t mBottomColor = 0xFF000000;
    float mFontHeight = 0.0f;
};

class NGlyphSet : public NRTTIClass<NMesh, "NGlyphSet">
{
public:
    static constexpr uint32_t kBatchQuads = 256;
    static constexpr uint32_t kBatchVertices = kBatchQuads * 4;

    // Makes the batch and joins the renderer's device-resource listeners.
    NGlyphSet();
    // Releases the batch and the texture, and leaves the listeners.
    ~NGlyphSet() override;

    // Releases a texture held before, then loads name under id.
    void SetTexture(const char* name, NHashedString id);
    // An id already present keeps its first cell.
    void AddGlyph(NHashedString glyphId, const NGlyphCell& cell);
    // A copy of the cell, or an all-zero cell.
    NGlyphCell GetCell(NHashedString glyphId) const;

    // Queues the image at the pen (penY runs upwards, as in a font's layout)
    // and advances penX by its width; nothing for an unknown glyph.
    void QueueGlyph(NHashedString glyphId, float fontHeight, float& penX, float penY, float scaleX, float scaleY,
                    uint32_t topColor, uint32_t bottomColor, float wrapWidth, float maxHeight, float spacing,
                    float lineSpacing);
    // Adds the image's advance to width; nothing for an unknown glyph.
    void MeasureGlyph(NHashedString glyphId, float fontHeight, float& width, float scaleX, float spacing) const;

    void Draw(NRenderer& renderer, NRenderableInst* instance) override;
    bool HasDrawing() const override { return mQueue.GetCount() > 0; }
    // "elemTex" is the atlas; every other parameter goes to the base.
    bool SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin) override;
    void CreateDeviceResources() override;
    void ReleaseDeviceResources() override;

    const NString& GetTextureName() const { return mTextureName; }
    NHashedString GetTextureId() const { return mTextureId; }
    uint32_t GetCellCount() const { return mCells.GetCount(); }
    const NTreeMap<NHashedString, NGlyphCell>& GetCells() const { return mCells; }
    const NArray<NQueuedGlyph>& GetQueue() const { return mQueue; }

private:
    NString mTextureName;
    NHashedString mTextureId;               // null when none is held
    NTreeMap<NHashedString, NGlyphCell> mCells;
    NArray<NQueuedGlyph> mQueue;            // fixed: never shrinks
};
