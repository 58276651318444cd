#pragma once
// Bitmap fonts. An NFont owns one or more styles (a texture and the glyph map
// of a ".uv" file, NFontMap.h) and a per-frame queue of text. During the frame
// game, menu, HUD and console code queue strings (DrawText and its shadowed
// and item forms) and measure them (MeasureText); when the font's render
// group is drawn, every queued string is laid out and drawn as textured quads
// in batches of 512 glyphs. Strings are UTF-8 and may carry inline records
// (core/NInlineTextRecord.h): colour runs, style tags that switch the style,
// and images that the glyph sets draw (NGlyphSet.h, NGlyphAliasMap.h).
//
// Layout space has y upwards: a string queued at screen (x, y) starts its
// first line's top at (x, -y). A line is the metrics' height plus external
// leading high. With a wrap width, a word that does not fit the rest of the
// line starts a new one; with a maximum height, the lines that would reach
// below it are dropped. Queued strings are copied into a fixed buffer of
// 8192 bytes a frame; a string that does not fit is dropped and logged once
// per frame. The queue is emptied by the late tick of kFrameGroup at the
// start of the next frame.
//
// The walk over a string is bounded by the string's own length: a 0x7F byte
// that starts no complete record is stepped over as one byte.
//
// Ownership: whoever creates a font owns it and takes it out of its render
// group before deleting it. A font owns its glyph batch, its styles and one
// reference to each style's texture; it is a device-resource listener and a
// tickable of kFrameGroup. Main thread only; drawing and measuring are not
// re-entrant.

#include "core/NArray.h"
#include "core/NDelegateList.h"
#include "core/NHashedString.h"
#include "core/NString.h"
#include "core/NTickMgr.h"
#include "core/NTreeMap.h"
#include "render/NFontMap.h"
#include "render/NRenderable.h"

#include <cstdint>

class NGlyphSet;
struct NInlineTextRecord;
struct NQuadBatchStreams;

// Colours are 32-bit words with red in the lowest byte (core/NColor.h PackRGBA).
inline constexpr uint32_t kFontOpaqueBlack = 0xFF000000;
inline constexpr uint32_t kFontWhite = 0xFFFFFFFF;

// One queued string.
struct NQueuedText
{
    float mX = 0.0f;
    float mY = 0.0f;              // screen position of the first line's top-left, y downwards
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    float mWrapWidth = 0.0f;      // 0: no wrapping
    float mMaxHeight = 0.0f;      // 0: no height limit
    float mSpacing = 0.0f;        // extra advance per character, in font heights
    float mLineSpacing = 1.0f;    // factor on the line height
    uint32_t mTopColor = kFontOpaqueBlack;
    uint32_t mBottomColor = kFontOpaqueBlack;
    const char* mText = nullptr;  // the copy in the character buffer
    int32_t mStart = 0;           // offset in the copy where drawing starts
    int32_t mByteLength = 0;      // bytes of the copy, records included: the walk's bound
};

// A positioned text with its own settings, as HUD and menu code keep them.
struct NTextItem
{
    NString mText;
    int32_t mLengthLimit = -1;    // -1: the whole text
    float mX = 0.0f;
    float mY = 0.0f;
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    uint32_t mTopColor = kFontWhite;
    uint32_t mBottomColor = kFontWhite;
    uint8_t mGradient = 0;
    float mWrapWidth = 0.0f;
    float mMaxHeight = 0.0f;
    uint8_t mInsertBreaks = 0;    // measuring turns the blank before each wrapped word into a line feed
    float mSpacing = 0.0f;
    float mLineSpacing = 1.0f;
    float mShadowX = 0.0f;
    float mShadowY = 0.0f;
    uint32_t mShadowColor = kFontOpaqueBlack;
};

// Handlers of the records whose kind has kInlineRecordExtensionKindBit: given
// a record, they may add texts to stand in its place; measuring measures those
// texts, drawing offers the record and discards them. The engine registers
// none.
using NTextRecordHandlerList = NDelegateList<bool(const NInlineTextRecord*, NArray<NString>*)>;
extern NTextRecordHandlerList gTextRecordHandlers;

// A style: its texture and glyph map.
struct NFontStyle
{
    NString mTextureName;
    NHashedString mTextureId;                    // the id the texture is registered under
    NTreeMap<uint16_t, NFontMapGlyph> mGlyphs;   // by character code
    int32_t mBaselineOffset = 0;                 // the default style's ascent minus this style's
    int32_t mCellHeight = 0;                     // this style's character height, pixels
};

class NFont : public NRTTIClass<NMesh, "NFont">, public NTickable
{
public:
    static constexpr int32_t kBufferBytes = 8192;
    static constexpr uint32_t kBatchQuads = 512;
    static constexpr uint32_t kBatchVertices = kBatchQuads * 4;

    // Joins kFrameGroup and the renderer's device-resource listeners and
    // makes the batch.
    NFont();
    ~NFont() override;

    // Loads a style: the texture (registered under textureId) and the glyph
    // map file; the null style id is the default style, whose file gives the
    // font its metrics. A missing or refused map leaves the style without
    // glyphs.
    void Load(const char* textureName, NHashedString textureId, const char* mapName, NHashedString styleId);
    // The same with a map already read (from a file's bytes, ParseFontMap).
    void LoadStyle(const char* textureName, NHashedString textureId, const NFontMapFile& map,
                   NHashedString styleId);
    // Makes the style current; an unknown id leaves no current style, and
    // nothing is drawn for the characters that follow.
    void SelectStyle(NHashedString styleId);
    // The family -> usage entries that decide which glyph set draws an image.
    void SetGlyphUsage(NHashedString family, NHashedString usage) { mGlyphUsages.Set(family, usage); }

    // Queues length bytes of text; nothing for a null text or a length below
    // 1. With reuseLast and the same text pointer as the string queued last,
    // the copy made then is used again.
    void DrawText(const char* text, int32_t length, float x, float y, float scaleX = 1.0f, float scaleY = 1.0f,
                  uint32_t topColor = kFontOpaqueBlack, uint32_t bottomColor = kFontOpaqueBlack,
                  bool gradient = false, float wrapWidth = 0.0f, float maxHeight = 0.0f, float spacing = 0.0f,
                  float lineSpacing = 1.0f, bool reuseLast = false);
    // The shadow (offset, in the shadow colour with its alpha scaled by the
    // text's), then the text, from one copy.
    void DrawTextShadowed(const char* text, int32_t length, float x, float y, float scaleX, float scaleY,
                          uint32_t topColor, uint32_t bottomColor, bool gradient, float wrapWidth, float maxHeight,
                          float spacing, float lineSpacing, float shadowX, float shadowY, uint32_t shadowColor);
    void DrawTextItem(const NTextItem& item);
    // Measures the item; with its insert-breaks flag set, the item's text gets
    // its line feeds.
    void MeasureTextItem(NTextItem& item, float& width, float& height);
    // Width and height in pixels of length bytes of text (all of it when
    // length is negative); returns where measuring stopped.
    const char* MeasureText(const char* text, int32_t length, float& width, float& height, float scaleX = 1.0f,
                            float scaleY = 1.0f, float wrapWidth = 0.0f, float maxHeight = 0.0f,
                            float spacing = 0.0f, float lineSpacing = 1.0f);
    // MeasureText that also turns the blank before each word wrapped to a
    // new line into a line feed.
    const char* MeasureTextInsertingBreaks(char* text, int32_t length, float& width, float& height, float scaleX,
                                           float scaleY, float wrapWidth, float maxHeight, float spacing,
                                           float lineSpacing);

    // ---- Renderable, tickable, listener ----
    void Draw(NRenderer& renderer, NRenderableInst* instance) override;
    bool HasDrawing() const override { return mQueue.GetCount() > 0; }
    // "elemTex" is the current style's texture; every other parameter goes to the base.
    bool SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin) override;
    void Tick(float, uint8_t) override {}
    // Empties the frame's queue.
    void LateTick(float, uint8_t) override;
    void CreateDeviceResources() override;
    void ReleaseDeviceResources() override;

    // ---- Style tags ----
    // All tag counters 0, default style current.
    void ResetStyleTags();
    // Counts a tag opening or closing; the current style becomes the one of
    // the greatest tag id still open (the default when none). True when the
    // current style changed.
    bool ApplyStyleTag(NHashedString tagId, bool closing);

    // ---- State ----
    const NFontMetrics& GetMetrics() const { return mMetrics; }
    // Height plus external leading.
    float GetLineHeight() const { return float(mMetrics.mHeight + mMetrics.mExternalLeading); }
    const NFontStyle* GetCurrentStyle() const { return mCurrentStyle; }
    const NFontStyle* FindStyle(NHashedString styleId) const;
    const NArray<NQueuedText>& GetQueue() const { return mQueue; }
    int32_t GetCharactersUsed() const { return mCharactersUsed; }
    const char* GetBuffer() const { return mBuffer; }

    bool mTintImagesWhite = false; // images in a colour other than opaque black draw white
    bool mOpaqueImages = false;    // images draw with full alpha

private:
    struct Layout;

    // The glyph set an image record draws with, or null; glyphId is set.
    NGlyphSet* ResolveImage(const NInlineTextRecord& record, NHashedString& glyphId);
    const NFontMapGlyph* FindGlyph(uint16_t code) const;
    float Advance(const NFontMapGlyph& glyph, float scaleX, float spacing) const;
    // Width of the word at `at` (to a blank, a control byte or the end).
    float MeasureWord(const char* at, const char* end, float scaleX, float spacing);
    const char* Measure(const char* text, int32_t length, float& width, float& height, float scaleX, float scaleY,
                        float wrapWidth, float maxHeight, float spacing, float lineSpacing, char* writable);
    // One step of the layout; true when it changed the style.
    bool LayOutStep(Layout& layout, NQuadBatchStreams& streams, uint32_t& vertices);
    bool StartRecord(Layout& layout, uint32_t index);
    void RebindTexture(NRenderer& renderer);
    void PushColour(uint32_t colour) { mColourStack.Add(colour); }
    uint32_t TagColour() const;

    NFontMetrics mMetrics;                         // of the default style; zero until it is loaded
    NTreeMap<NHashedString, NFontStyle> mStyles;   // the null id keys the default style
    NHashedString mCurrentStyleId;
    NFontStyle* mCurrentStyle = nullptr;
    NArray<uint32_t> mColourStack;                 // colours of the open colour records
    NTreeMap<NHashedString, NHashedString> mGlyphUsages; // glyph-set family -> usage
    static constexpr uint32_t kQueueRoom = 64;
    NArray<NQueuedText> mQueue;                    // fixed: never shrinks
    int32_t mLastQueuedLength = 0;                 // length + 1 of the string copied last
    const char* mLastQueuedSource = nullptr;
    NTreeMap<NHashedString, int32_t> mTagCounters; // open count per style tag
    char mBuffer[kBufferBytes];                    // this frame's copies, each followed by a zero byte
    int32_t mCharactersUsed = 0;
    bool mOverflowReported = false;                // the frame's one line about a dropped string
};

// The engine's built-in font: one default style, "Font_Tahoma_8_256.dds"
// registered as "__Default_Font_Tahoma_8" with the map "Font_Tahoma_8_256.uv".
class NDefaultFont : public NRTTIClass<NFont, "NDefaultFont">
{
public:
    NDefaultFont();
};
