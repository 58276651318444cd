/*
 * Queues strings during a frame, measures them, and turns the queue into textured quads when the
 * font is drawn. DrawText copies each string into a fixed character buffer and adds a queue entry
 * pointing into it; Draw walks those entries through StartRecord and LayOutStep, filling one quad
 * batch after another. A style has its own texture, so a style change ends the current batch and
 * RebindTexture runs before the next one. Measure repeats the same walk without quads, and both
 * rely on MeasureWord to decide where a line wraps. Measuring and drawing share the tag counters,
 * the current style and the colour stack, so each resets them before and after its walk. The
 * default style should be loaded first, because other styles are aligned to its metrics.
 */
#include "render/NFont.h"

#include "core/NColor.h"
#include "core/NInlineTextRecord.h"
#include "core/NLog.h"
#include "core/NString.h"
#include "data/NStreamMgr.h"
#include "render/NEffect.h"
#include "render/NGLTechnique.h"
#include "render/NGlyphAliasMap.h"
#include "render/NGlyphSet.h"
#include "render/NQuadBatch.h"
#include "render/NRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

NTextRecordHandlerList gTextRecordHandlers;

namespace
{
// The id is built on the first call and kept, since it is compared for each parameter looked at in
// RebindTexture and SetShaderParam.
const NHashedString& ElemTexId()
{
    static const NHashedString id = NHashedString::FromText("elemTex");
    return id;
}

// Bytes that draw nothing and take no room: control bytes and the five bytes
// the 8-bit code page leaves undefined.
bool IsSkippedByte(unsigned char c)
{
    // The walks test only the first byte of a character here. The same values inside a UTF-8
    // sequence are continuation bytes, which DecodeUtf8Char consumes together with their lead
    // byte.
    return c < 32 || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

// A line feed and a zero byte also end a word, because both are below 32. The record marker 0x7F
// does not, so a word runs on through its inline records.
bool EndsWord(unsigned char c)
{
    return c == ' ' || IsSkippedByte(c);
}

uint32_t AlphaOf(uint32_t colour)
{
    return colour >> 24;
}

// Alpha is the top byte: 0xFF102030 with alpha 0x80 gives 0x80102030. Only the low eight bits of
// the alpha passed in are used.
uint32_t WithAlpha(uint32_t colour, uint32_t alpha)
{
    return (colour & 0x00FFFFFF) | (alpha & 0xFF) << 24;
}

// The most style tags one word may switch while it is measured (they are
// taken back afterwards); a word with more ends there.
constexpr int kMaxWordTags = 32;
} // namespace

// The walk over the queue while drawing.
struct NFont::Layout
{
    // The two pointers lead into the font's character buffer, so a walk is valid only while the
    // queue and that buffer stay as they are.
    uint32_t mRecord = 0;
    const char* mAt = nullptr;  // next byte of the current string
    const char* mEnd = nullptr; // its end
    float mPenX = 0.0f;
    float mPenY = 0.0f;         // layout space, y upwards
    bool mDone = false;
};

NFont::NFont() : NTickable(kFrameGroup)
{
    mQueue.SetFixed(true);
    // Room for a busy menu's texts: a frame that queues more than any before
    // it would otherwise grow the list.
    mQueue.Reserve(kQueueRoom);
    mColourStack.SetFixed(true);
    // Called from a constructor, this runs NFont's own version, even when a derived font is being
    // built.
    CreateDeviceResources();
    NRenderer::GetInstance()->AddDeviceResourceListener(this);
}

NFont::~NFont()
{
    ReleaseDeviceResources();
    // The renderer may already be gone at shutdown; then there is no listener entry to remove and
    // no texture reference to hand back.
    if (NRenderer* renderer = NRenderer::GetExisting())
    {
        renderer->RemoveDeviceResourceListener(this);
        // Each style holds one texture reference, taken in LoadStyle, so one release per style
        // balances them.
        for (auto* node = mStyles.GetFirst(); node != nullptr; node = node->Successor())
            renderer->ReleaseTexture(node->GetValue().mTextureId);
    }
}

void NFont::Load(const char* textureName, NHashedString textureId, const char* mapName, NHashedString styleId)
{
    NFontMapFile map;
    int32_t size = 0;
    std::unique_ptr<char[]> bytes;
    // The tests run in order: a null map name skips the read, and a failed read skips the parse.
    // Whatever the parse had filled in before refusing is thrown away below.
    const bool read = mapName && NStreamMgr::GetInstance()->ReadFile(mapName, false, size, bytes) &&
                      ParseFontMap(reinterpret_cast<const uint8_t*>(bytes.get()), size_t(size), map, mapName);
    if (!read)
    {
        // The style stays, without glyphs; a default style keeps the metrics it had.
        map = NFontMapFile();
        if (styleId == gNullNameId)
            map.mMetrics = mMetrics;
    }
    LoadStyle(textureName, textureId, map, styleId);
}

void NFont::LoadStyle(const char* textureName, NHashedString textureId, const NFontMapFile& map,
                      NHashedString styleId)
{
    NRenderer* renderer = NRenderer::GetInstance();
    // The new texture is loaded before the old reference is released. When a style is reloaded
    // under the same texture id, the count therefore does not drop to zero in between.
    renderer->LoadTexture(textureName, textureId, nullptr);
    // This has to come before the baseline offset is worked out below, so that the default style
    // gets an offset of 0.
    if (styleId == gNullNameId)
        mMetrics = map.mMetrics;
    NFontStyle& style = mStyles.FindOrInsert(styleId);
    // A style loaded again gives back the reference to its old texture.
    if (!style.mTextureName.IsEmpty())
        renderer->ReleaseTexture(style.mTextureId);
    style.mTextureName = textureName;
    style.mTextureId = textureId;
    style.mGlyphs = map.mGlyphs;
    // Lines the baselines up with the default style. With a default ascent of 12 and 10 for this
    // style the offset is 2, and LayOutStep puts this style's glyphs 2 units lower. The value is
    // computed at load time from the metrics the font has then.
    style.mBaselineOffset = mMetrics.mAscent - map.mMetrics.mAscent;
    style.mCellHeight = map.mMetrics.mHeight;
    // Looks the current id up again: it may be the style just added, for which the pointer was
    // null until now.
    SelectStyle(mCurrentStyleId);
}

// The id is kept even when no such style is loaded, because ApplyStyleTag compares ids, not
// pointers. The pointer leads into mStyles, which owns the style.
void NFont::SelectStyle(NHashedString styleId)
{
    mCurrentStyleId = styleId;
    auto* node = mStyles.FindNode(styleId);
    mCurrentStyle = node ? &node->GetValue() : nullptr;
}

const NFontStyle* NFont::FindStyle(NHashedString styleId) const
{
    const auto* node = mStyles.FindNode(styleId);
    return node ? &node->GetValue() : nullptr;
}

// ---- Queuing ----

void NFont::DrawText(const char* text, int32_t length, float x, float y, float scaleX, float scaleY,
                     uint32_t topColor, uint32_t bottomColor, bool gradient, float wrapWidth, float maxHeight,
                     float spacing, float lineSpacing, bool reuseLast)
{
    if (!text || length < 1)
        return;
    const char* copy = nullptr;
    // Compares the pointer and the length, not the characters, so the caller must not have changed
    // the text since it was queued. The stored length counts the closing zero byte, hence the + 1.
    if (reuseLast && text == mLastQueuedSource && mLastQueuedLength == length + 1)
    {
        // The last copy is at the tail of the used part: with 30 bytes used and a last length of
        // 11, it starts at offset 19.
        copy = mBuffer + mCharactersUsed - mLastQueuedLength;
    }
    else
    {
        // The first test keeps the sum in the second from overflowing for a huge length. With the
        // closing zero byte, the longest string an empty buffer takes is 8191 bytes.
        if (length >= kBufferBytes || mCharactersUsed + length + 1 > kBufferBytes)
        {
            // Dropped; said once a frame, so a full buffer never floods the log.
            if (!mOverflowReported)
                WriteLogLine("Dev Error: Font rendering exceeded maximum characters per frame.");
            mOverflowReported = true;
            return;
        }
        char* at = mBuffer + mCharactersUsed;
        memcpy(at, text, size_t(length));
        at[length] = '\0';
        copy = at;
        mLastQueuedSource = text;
        mLastQueuedLength = length + 1;
        mCharactersUsed += length + 1;
    }
    NQueuedText queued;
    queued.mX = x;
    queued.mY = y;
    queued.mScaleX = scaleX;
    queued.mScaleY = scaleY;
    queued.mWrapWidth = wrapWidth;
    queued.mMaxHeight = maxHeight;
    queued.mSpacing = spacing;
    queued.mLineSpacing = lineSpacing;
    queued.mTopColor = topColor;
    // Without a gradient both edges get the top colour, so the drawing code needs no separate
    // case.
    queued.mBottomColor = gradient ? bottomColor : topColor;
    // The entry refers to the copy, not to the caller's text, which may change or go away once
    // this returns.
    queued.mText = copy;
    queued.mStart = 0;
    queued.mByteLength = length;
    mQueue.Add(queued);
}

void NFont::DrawTextShadowed(const char* text, int32_t length, float x, float y, float scaleX, float scaleY,
                             uint32_t topColor, uint32_t bottomColor, bool gradient, float wrapWidth,
                             float maxHeight, float spacing, float lineSpacing, float shadowX, float shadowY,
                             uint32_t shadowColor)
{
    // Multiplies the two alphas as fractions, with half steps so that the ends stay exact: 255 and
    // 255 give 255, 0 and 255 give 0, and 128 and 128 give 64 after truncation.
    const float alpha = (float(AlphaOf(shadowColor)) + 0.5f) * (float(AlphaOf(topColor)) + 0.5f) / 256.0f;
    const uint32_t shadow = WithAlpha(shadowColor, uint32_t(alpha));
    // Queued first because the queue is drawn in order, which puts the text on top of its shadow.
    DrawText(text, length, x + shadowX, y + shadowY, scaleX, scaleY, shadow, shadow, false, wrapWidth, maxHeight,
             spacing, lineSpacing, false);
    DrawText(text, length, x, y, scaleX, scaleY, topColor, bottomColor, gradient, wrapWidth, maxHeight, spacing,
             lineSpacing, true);
}

void NFont::DrawTextItem(const NTextItem& item)
{
    const int32_t whole = item.mText.GetByteLength();
    // The limit counts bytes, inline records included, and is cut to the text's own length. A
    // limit of 0 queues nothing.
    const int32_t length = item.mLengthLimit < 0 ? whole : std::min(item.mLengthLimit, whole);
    // Compares the squared distance, so an offset of up to 0.01 in length counts as no shadow and
    // saves the second queue entry.
    if (item.mShadowX * item.mShadowX + item.mShadowY * item.mShadowY > 0.0001f)
    {
        DrawTextShadowed(item.mText.GetText(), length, item.mX, item.mY, item.mScaleX, item.mScaleY, item.mTopColor,
                         item.mBottomColor, item.mGradient != 0, item.mWrapWidth, item.mMaxHeight, item.mSpacing,
                         item.mLineSpacing, item.mShadowX, item.mShadowY, item.mShadowColor);
        return;
    }
    DrawText(item.mText.GetText(), length, item.mX, item.mY, item.mScaleX, item.mScaleY, item.mTopColor,
             item.mBottomColor, item.mGradient != 0, item.mWrapWidth, item.mMaxHeight, item.mSpacing,
             item.mLineSpacing, false);
}

// The queue and the buffer are emptied together, since the entries point into the buffer. The last
// source must be forgotten too: with no characters used, reusing its copy would give an address
// before the buffer.
void NFont::LateTick(float, uint8_t)
{
    mQueue.RemoveAll();
    mCharactersUsed = 0;
    mLastQueuedSource = nullptr;
    mLastQueuedLength = 0;
    mOverflowReported = false;
}

// ---- Style tags and lookups ----

void NFont::ResetStyleTags()
{
    // The counters are set to zero but their nodes stay, so a tag seen before needs no new node.
    for (auto* node = mTagCounters.GetFirst(); node != nullptr; node = node->Successor())
        node->GetValue() = 0;
    SelectStyle(gNullNameId);
}

bool NFont::ApplyStyleTag(NHashedString tagId, bool closing)
{
    // A count may go below zero when a tag closes without having been opened; the next opening
    // then only brings it back to 0 and does not select the style. Keeping such counts is what
    // lets MeasureWord undo its tags exactly.
    mTagCounters.FindOrInsert(tagId) += closing ? -1 : 1;
    NHashedString style = gNullNameId;
    // Searches from the greatest key down. With tags 3 and 7 open, 7 is current whichever came
    // first, and closing 7 falls back to 3.
    for (auto* node = mTagCounters.GetLast(); node != nullptr; node = node->Predecessor())
    {
        if (node->GetValue() > 0)
        {
            style = node->GetKey();
            break;
        }
    }
    if (style == mCurrentStyleId)
        return false;
    SelectStyle(style);
    return true;
}

uint32_t NFont::TagColour() const
{
    // Only the innermost open colour counts; nested colours are not combined with each other.
    const uint32_t count = mColourStack.GetCount();
    return count > 0 ? mColourStack[count - 1] : kFontWhite;
}

// A result other than null also means that there is a current style, which LayOutStep relies on
// when it reads the style's baseline offset and cell height.
const NFontMapGlyph* NFont::FindGlyph(uint16_t code) const
{
    if (!mCurrentStyle)
        return nullptr;
    const auto* node = mCurrentStyle->mGlyphs.FindNode(code);
    return node ? &node->GetValue() : nullptr;
}

// The spacing is a share of the default style's height, whatever style is current. With A 1, B 6,
// C 1, scale 2, spacing 0.1 and height 16 the advance is 16 + 3.2 = 19.2. LayOutStep adds the same
// sum in two parts, and the two must agree or wrapping would not match the drawing.
float NFont::Advance(const NFontMapGlyph& glyph, float scaleX, float spacing) const
{
    return scaleX * (glyph.mA + glyph.mB + glyph.mC) + spacing * scaleX * float(mMetrics.mHeight);
}

NGlyphSet* NFont::ResolveImage(const NInlineTextRecord& record, NHashedString& glyphId)
{
    // A shorter payload is refused before it is read, and glyphId is then left as it was.
    if (record.payloadBytes < 9)
        return nullptr;
    const NImageRecordPayload image = ReadImageRecordPayload(record);
    glyphId = NHashedString(int32_t(image.glyphId));
    NHashedString family(int32_t(image.setId));
    NGlyphAliasMap* registry = NGlyphAliasMap::GetInstance();
    if (!image.noResolve)
        family = registry->ResolveAlias(NGlyphAliasMap::ResolveFamily(family));
    // A family without an entry gets a default usage inserted here, so looking up an image can add
    // to the map.
    const NHashedString usage = mGlyphUsages.FindOrInsert(family);
    return registry->FindGlyphSet(family, usage);
}

// ---- Measuring ----

float NFont::MeasureWord(const char* at, const char* end, float scaleX, float spacing)
{
    // Called at each character of a wrapped text, this measures what is left of the word. At a
    // blank the result is 0. Within a word, the line so far plus the rest is the same total as at
    // its start, so a word that fitted there is not split later, rounding aside.
    const float h = float(mMetrics.mHeight);
    float width = 0.0f;
    NHashedString applied[kMaxWordTags];
    bool closings[kMaxWordTags];
    int tags = 0;
    while (at < end && !EndsWord(static_cast<unsigned char>(*at)))
    {
        if (*at == kInlineRecordMarker)
        {
            NInlineTextRecord record;
            if (!ReadInlineTextRecord(at, int(end - at), record))
            {
                // The marker alone is stepped over; the bytes after it are then measured as
                // ordinary text.
                ++at;
                continue;
            }
            if (record.kind == uint8_t(NInlineRecordKind::Image))
            {
                NHashedString glyph;
                if (NGlyphSet* set = ResolveImage(record, glyph))
                {
                    const NGlyphCell cell = set->GetCell(glyph);
                    width += cell.mWidthFactor * h * scaleX + spacing * h * scaleX;
                }
            }
            else if (record.kind == uint8_t(NInlineRecordKind::Tag) && record.payloadBytes >= 5)
            {
                if (tags == kMaxWordTags)
                    break;
                const NTagRecordPayload tag = ReadTagRecordPayload(record);
                applied[tags] = NHashedString(int32_t(tag.tagId));
                closings[tags] = tag.closing != 0;
                // Applied at once, because the glyphs that follow in the word may have other
                // widths in the new style.
                ApplyStyleTag(applied[tags], closings[tags]);
                ++tags;
            }
            else if ((record.kind & kInlineRecordExtensionKindBit) != 0 && gTextRecordHandlers.GetCount() > 0)
            {
                NArray<NString> texts;
                gTextRecordHandlers.InvokeUntilResult(&record, &texts);
                // Only the first word of each replacement text counts. The nested call takes back
                // its own tags, so the list kept here stays correct.
                for (const NString& text : texts)
                    width += MeasureWord(text.GetText(), text.GetText() + text.GetByteLength(), scaleX, spacing);
            }
            at += record.TotalBytes();
            continue;
        }
        int bytes = 0;
        const uint16_t code = DecodeUtf8Char(at, &bytes);
        if (const NFontMapGlyph* glyph = FindGlyph(code))
            width += Advance(*glyph, scaleX, spacing);
        // Moves on by at least one byte, so the loop ends even when the decoder reports no bytes.
        at += bytes > 0 ? bytes : 1;
    }
    // The word's style tags are taken back: drawing applies them when it gets there.
    while (tags > 0)
    {
        --tags;
        // The opposite tag restores each counter, and since the style follows from the counters,
        // the caller finds its style unchanged.
        ApplyStyleTag(applied[tags], !closings[tags]);
    }
    return width;
}

const char* NFont::MeasureText(const char* text, int32_t length, float& width, float& height, float scaleX,
                               float scaleY, float wrapWidth, float maxHeight, float spacing, float lineSpacing)
{
    return Measure(text, length, width, height, scaleX, scaleY, wrapWidth, maxHeight, spacing, lineSpacing, nullptr);
}

const char* NFont::MeasureTextInsertingBreaks(char* text, int32_t length, float& width, float& height, float scaleX,
                                              float scaleY, float wrapWidth, float maxHeight, float spacing,
                                              float lineSpacing)
{
    // The text is passed a second time as the writable pointer, so an offset into one is the same
    // offset into the other.
    return Measure(text, length, width, height, scaleX, scaleY, wrapWidth, maxHeight, spacing, lineSpacing, text);
}

void NFont::MeasureTextItem(NTextItem& item, float& width, float& height)
{
    const int32_t whole = item.mText.GetByteLength();
    const int32_t length = item.mLengthLimit < 0 ? whole : std::min(item.mLengthLimit, whole);
    if (!item.mInsertBreaks)
    {
        MeasureText(item.mText.GetText(), length, width, height, item.mScaleX, item.mScaleY, item.mWrapWidth,
                    item.mMaxHeight, item.mSpacing, item.mLineSpacing);
        return;
    }
    char* buffer = nullptr;
    // The breaks are written into a copy that then becomes the item's text. One blank byte becomes
    // one line feed byte, so the byte count taken here still holds afterwards.
    const int32_t bytes = item.mText.CopyToBuffer(&buffer);
    MeasureTextInsertingBreaks(buffer, length, width, height, item.mScaleX, item.mScaleY, item.mWrapWidth,
                               item.mMaxHeight, item.mSpacing, item.mLineSpacing);
    item.mText.Adopt(buffer, bytes);
}

const char* NFont::Measure(const char* text, int32_t length, float& width, float& height, float scaleX,
                           float scaleY, float wrapWidth, float maxHeight, float spacing, float lineSpacing,
                           char* writable)
{
    const float h = float(mMetrics.mHeight);
    const float lineHeight = GetLineHeight();
    const float advance = scaleY * lineHeight * lineSpacing;
    // Starts from the default style, so the result does not depend on what was measured or drawn
    // before.
    ResetStyleTags();
    mColourStack.RemoveAll();
    width = 0.0f;
    // One line is counted from the start, so a null or empty text still has the height of a line.
    height = scaleY * lineHeight;
    float lineWidth = 0.0f;
    if (!text)
        return text;
    const char* end = text + (length < 0 ? RichTextLength(text) : length);
    const char* at = text;
    const bool wrapping = wrapWidth > 0.0f || maxHeight > 0.0f;
    while (at < end && *at != '\0')
    {
        if (wrapping)
        {
            const float word = MeasureWord(at, end, scaleX, spacing);
            // The height already includes the line being started, so a line that reaches below the
            // limit is taken off again. With lines of 16 and a limit of 40, the third makes 48,
            // and 32 is reported.
            if (height > maxHeight)
            {
                height = std::max(0.0f, height - advance);
                break;
            }
            if (lineWidth + word > wrapWidth)
            {
                // The width includes the blank that ended the line, where the style has a glyph
                // for it.
                width = std::max(width, lineWidth);
                if (!(advance > 0.0f))
                    break; // a new line would not move down: the rest never fits
                if (lineWidth == 0.0f)
                {
                    // A word wider than a whole line breaks line after line
                    // until the height is used up; counted at once.
                    height += std::floor((maxHeight - height) / advance) * advance;
                    break;
                }
                // The position does not move: the same word is tried again on the empty line, and
                // if it is still too wide, the case above ends the loop.
                lineWidth = 0.0f;
                height += advance;
                // Only a blank becomes the line feed: any other byte is text.
                if (writable && at > text && at[-1] == ' ')
                    writable[at - 1 - text] = '\n';
                continue;
            }
        }
        const unsigned char c = static_cast<unsigned char>(*at);
        // Must be tested before IsSkippedByte, which would otherwise swallow the line feed as a
        // control byte.
        if (c == '\n')
        {
            width = std::max(width, lineWidth);
            lineWidth = 0.0f;
            height += advance;
            ++at;
            continue;
        }
        if (c == uint8_t(kInlineRecordMarker))
        {
            NInlineTextRecord record;
            if (!ReadInlineTextRecord(at, int(end - at), record))
            {
                ++at;
                continue;
            }
            if (record.kind == uint8_t(NInlineRecordKind::Image))
            {
                NHashedString glyph;
                if (NGlyphSet* set = ResolveImage(record, glyph))
                    set->MeasureGlyph(glyph, h, lineWidth, scaleX, spacing);
            }
            else if (record.kind == uint8_t(NInlineRecordKind::Tag) && record.payloadBytes >= 5)
            {
                const NTagRecordPayload tag = ReadTagRecordPayload(record);
                // Unlike in MeasureWord, the tag stays applied, so the rest of the text is
                // measured in its style.
                ApplyStyleTag(NHashedString(int32_t(tag.tagId)), tag.closing != 0);
            }
            at += record.TotalBytes();
            continue;
        }
        if (IsSkippedByte(c))
        {
            ++at;
            continue;
        }
        int bytes = 0;
        const uint16_t code = DecodeUtf8Char(at, &bytes);
        if (const NFontMapGlyph* glyph = FindGlyph(code))
            lineWidth += Advance(*glyph, scaleX, spacing);
        at += bytes > 0 ? bytes : 1;
    }
    // The last line has no break after it, so its width is only taken into account here.
    width = std::max(width, lineWidth);
    ResetStyleTags();
    mColourStack.RemoveAll();
    return at;
}

// ---- Drawing ----

bool NFont::StartRecord(Layout& layout, uint32_t index)
{
    // Also ends the walk: an index past the last entry sets mDone, which stops both loops in Draw.
    layout.mRecord = index;
    if (index >= mQueue.GetCount())
    {
        layout.mDone = true;
        return false;
    }
    const NQueuedText& record = mQueue[index];
    layout.mPenX = record.mX;
    // Screen y runs downwards and layout y upwards, so a string at y 100 starts at -100.
    layout.mPenY = -record.mY;
    layout.mAt = record.mText + std::clamp(record.mStart, 0, record.mByteLength);
    layout.mEnd = record.mText + record.mByteLength;
    mColourStack.RemoveAll();
    // Must be read before the reset, which makes the default style current.
    const NHashedString before = mCurrentStyleId;
    ResetStyleTags();
    // A string that left a style open must not draw the next one's glyphs
    // with that style's texture.
    return index > 0 && before != mCurrentStyleId;
}

// Each step passes one character or record, breaks the line, or moves to another string, and
// writes at most one quad. Draw can therefore check for room between steps. A true result must end
// the batch, since the quads already in it need the previous style's texture.
bool NFont::LayOutStep(Layout& layout, NQuadBatchStreams& streams, uint32_t& vertices)
{
    const NQueuedText& record = mQueue[layout.mRecord];
    const float h = float(mMetrics.mHeight);
    const float lineAdvance = record.mScaleY * GetLineHeight() * record.mLineSpacing;
    if (layout.mAt >= layout.mEnd || *layout.mAt == '\0')
        return StartRecord(layout, layout.mRecord + 1);

    const bool wrapping = record.mWrapWidth > 0.0f || record.mMaxHeight > 0.0f;
    float word = 0.0f;
    if (wrapping)
        word = MeasureWord(layout.mAt, layout.mEnd, record.mScaleX, record.mSpacing);
    const unsigned char c = static_cast<unsigned char>(*layout.mAt);
    if (c == '\n')
    {
        layout.mPenX = record.mX;
        layout.mPenY -= lineAdvance;
        ++layout.mAt;
        return false;
    }
    if (wrapping)
    {
        // Both sides are negative further down, so "less" means lower. With y 100, a limit of 40
        // and lines of 16, the third line would end at -148, below -140, and the rest of the
        // string is dropped.
        const bool belowLimit = layout.mPenY - record.mScaleY * GetLineHeight() < -(record.mY + record.mMaxHeight);
        if (belowLimit)
            return StartRecord(layout, layout.mRecord + 1);
        // Example: x 10 and wrap width 100 put the right edge at 110; with the pen at 80, a word
        // of 35 would reach 115 and goes to a new line.
        if (layout.mPenX + word > record.mX + record.mWrapWidth)
        {
            // On an empty line the word will never fit: breaking again and
            // again would only reach the height limit; the rest is dropped.
            if (layout.mPenX == record.mX || !(lineAdvance > 0.0f))
                return StartRecord(layout, layout.mRecord + 1);
            layout.mPenX = record.mX;
            layout.mPenY -= lineAdvance;
            return false;
        }
    }
    if (c == uint8_t(kInlineRecordMarker))
    {
        NInlineTextRecord text;
        if (!ReadInlineTextRecord(layout.mAt, int(layout.mEnd - layout.mAt), text))
        {
            ++layout.mAt;
            return false;
        }
        // Moved past the record before it is acted on, because the cases below return directly.
        layout.mAt += text.TotalBytes();
        if (text.kind == uint8_t(NInlineRecordKind::Image))
        {
            NHashedString glyph;
            if (NGlyphSet* set = ResolveImage(text, glyph))
            {
                uint32_t top = record.mTopColor;
                uint32_t bottom = record.mBottomColor;
                // Only opaque black in both colours escapes the tint; 0x80000000 becomes
                // 0x80FFFFFF. This must run before the opaque step, which would turn that colour
                // into opaque black and so hide it from this test.
                if (mTintImagesWhite && (top != kFontOpaqueBlack || bottom != kFontOpaqueBlack))
                {
                    top |= 0x00FFFFFF;
                    bottom |= 0x00FFFFFF;
                }
                if (mOpaqueImages)
                {
                    top |= 0xFF000000;
                    bottom |= 0xFF000000;
                }
                // The glyph set takes the image, so no vertices are added to this batch. The
                // colours come from the queue entry alone; an open colour record does not affect
                // them.
                set->QueueGlyph(glyph, h, layout.mPenX, layout.mPenY, record.mScaleX, record.mScaleY, top, bottom,
                                record.mWrapWidth, record.mMaxHeight, record.mSpacing, record.mLineSpacing);
            }
            return false;
        }
        if (text.kind == uint8_t(NInlineRecordKind::Tag) && text.payloadBytes >= 5)
        {
            const NTagRecordPayload tag = ReadTagRecordPayload(text);
            return ApplyStyleTag(NHashedString(int32_t(tag.tagId)), tag.closing != 0);
        }
        if (text.kind == uint8_t(NInlineRecordKind::Colour) && text.payloadBytes >= 5)
        {
            // A colour change goes into the vertices and needs no new batch, so this case returns
            // false. An end without an open colour is ignored.
            const NColourRecordPayload colour = ReadColourRecordPayload(text);
            if (!colour.endsColour)
                PushColour(PackRGBA(colour.red, colour.green, colour.blue, colour.alpha));
            else if (mColourStack.GetCount() > 0)
                mColourStack.RemoveAt(mColourStack.GetCount() - 1);
            return false;
        }
        if ((text.kind & kInlineRecordExtensionKindBit) != 0 && gTextRecordHandlers.GetCount() > 0)
        {
            NArray<NString> discarded;
            gTextRecordHandlers.InvokeUntilResult(&text, &discarded);
        }
        return false;
    }
    if (IsSkippedByte(c))
    {
        ++layout.mAt;
        return false;
    }
    int bytes = 0;
    const uint16_t code = DecodeUtf8Char(layout.mAt, &bytes);
    layout.mAt += bytes > 0 ? bytes : 1;
    const NFontMapGlyph* glyph = FindGlyph(code);
    // The byte position has already moved on, so a character without a glyph is passed over and
    // takes no width, as in Measure.
    if (!glyph)
        return false;
    layout.mPenX += record.mScaleX * glyph->mA;
    const float x0 = layout.mPenX;
    const float x1 = x0 + record.mScaleX * glyph->mB;
    const float top = layout.mPenY - float(mCurrentStyle->mBaselineOffset);
    const float bottom = top - float(mCurrentStyle->mCellHeight) * record.mScaleY;
    // The second coordinate set centres the glyph in a square as wide as the font is high. With h
    // 16 and a glyph 8 wide, t is 0.25 and u runs from 0.25 to 0.75. A zero height gives 0 instead
    // of a division by zero.
    const float t = h > 0.0f ? (h - glyph->mB) / (2.0f * h) : 0.0f;
    const float uv0[4] = {glyph->mLeftU, glyph->mTopV, glyph->mRightU, glyph->mBottomV};
    const float uv1[4] = {t, 0.0f, 1.0f - t, 1.0f};
    const uint32_t tag = TagColour();
    streams.WriteQuad(vertices / 4, x0, top, x1, bottom, uv0, uv1, ModulateColor32(record.mTopColor, tag),
                      ModulateColor32(record.mBottomColor, tag));
    vertices += 4;
    // Together with the A part added above, this equals Advance for the same glyph.
    layout.mPenX += record.mScaleX * (glyph->mB + glyph->mC) + record.mScaleX * h * record.mSpacing;
    return false;
}

// Runs after the style has been switched, so that SetShaderParam answers with the new style's
// texture. Without a current pass, an effect or a parameter set there is nothing to bind.
void NFont::RebindTexture(NRenderer& renderer)
{
    NGLPass* pass = renderer.GetCurrentTechniquePass();
    NEffectParamSet* set = pass && pass->mEffect ? pass->mEffect->GetParamSet(pass) : nullptr;
    if (!set)
        return;
    for (NEffectParamList* list : set->mLists)
    {
        if (!list)
            continue;
        for (NEffectParam* parameter : list->mParams)
        {
            if (parameter->mNameId == ElemTexId())
                BindShaderParam(parameter, renderer.GetTechniqueId(), this);
        }
    }
}

void NFont::Draw(NRenderer& renderer, NRenderableInst*)
{
    mColourStack.RemoveAll();
    Layout layout;
    StartRecord(layout, 0);
    while (!layout.mDone)
    {
        NQuadBatchStreams streams;
        // When the batch cannot be mapped, the rest of the queue is not drawn in this call.
        if (!MapQuadBatch(renderer, *this, streams))
            break;
        uint32_t vertices = 0;
        bool styleChanged = false;
        // A quad adds four vertices and the limit is 512 * 4 = 2048, so the count reaches it
        // exactly and does not run past it.
        while (vertices < kBatchVertices && !styleChanged && !layout.mDone)
            styleChanged = LayOutStep(layout, streams, vertices);
        if (UnmapQuadBatch(renderer, *this, vertices))
            DrawQuadBatch(renderer, *this, vertices);
        // Comes after the batch has been drawn, because its quads belong to the old texture. The
        // layout keeps its place, so the next batch goes on within the same string.
        if (styleChanged)
            RebindTexture(renderer);
    }
    mCharactersUsed = 0;
    mLastQueuedSource = nullptr;
    mLastQueuedLength = 0;
    if (renderer.EmptiesDrawQueues())
        mQueue.RemoveAll();
    // A string may leave tags or colours open; clearing them here hands the default style to
    // whoever uses the font next.
    ResetStyleTags();
    mColourStack.RemoveAll();
}

bool NFont::SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin)
{
    if (parameter->mNameId == ElemTexId())
    {
        // With no current style the parameter gets the null id, and the texture of an earlier
        // style does not stay in place.
        parameter->SetTexture(mCurrentStyle ? mCurrentStyle->mTextureId : gNullNameId);
        return true;
    }
    return NMesh::SetShaderParam(parameter, techniqueId, origin);
}

void NFont::CreateDeviceResources()
{
    CreateQuadBatch(*this, kBatchQuads, true);
}

void NFont::ReleaseDeviceResources()
{
    ReleaseQuadBatch(*this);
}

NDefaultFont::NDefaultFont()
{
    // The null style id makes this the default style, so the map also gives the font its metrics.
    Load("Font_Tahoma_8_256.dds", FixedName<"__Default_Font_Tahoma_8">(), "Font_Tahoma_8_256.uv", gNullNameId);
}
