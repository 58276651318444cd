/*
 * Follows text from the queue through layout to the vertices that reach the recording device. The
 * fixture loads a font with two styles; the text calls queue records, Draw lays them out in
 * batches and empties the queue, and the quads are read back from the backend's copy of the vertex
 * buffer. Batches write that buffer again from its start, so what can be read back is the last
 * one. Measuring walks the same text without drawing, and LateTick begins a new frame with the
 * queue and its character room free again.
 */
#include "render/NFont.h"

#include "core/NColor.h"
#include "core/NInlineTextRecord.h"
#include "core/NString.h"
#include "render/NGlyphAliasMap.h"
#include "render/NVertexBuffer.h"
#include "render/NXboxGlyphs.h"
#include "tests/render/FontMapBytes.h"
#include "tests/render/RendererFixture.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Height 10, ascent 8, external leading 2: a line is 12 pixels.
constexpr float kLine = 12.0f;
// The key the second style is loaded under is also the id a tag record carries to switch to it.
const NHashedString kBold = NHashedString::FromText("b");

// One glyph as read back from the buffer, reduced to two opposite corners.
struct Quad
{
    float mX0, mTop, mX1, mBottom;
    float mUV[4];
    float mT;             // first x of the second texture coordinates
    uint32_t mTop4, mBottom4; // colours, red lowest
};

class NFontTest : public RendererFixture
{
protected:
    NFontTest()
    {
        NFontMapFile map;
        // An entry advances the pen by mA + mB + mC: 1 + 6 + 1 = 8 pixels for A, 4 for the blank
        // and 4 for B. The widths expected in the tests below are sums of these.
        auto bytes = MakeFontMap(true, 10, 8, 2,
                                 {{'A', 6, 0.1f, 0.2f, 0.3f, 0.4f, 1, 1},
                                  {' ', 0, 0, 0, 0, 0, 0, 4},
                                  {'B', 4, 0.5f, 0.2f, 0.6f, 0.4f, 0, 0}});
        EXPECT_TRUE(ParseFontMap(bytes.data(), bytes.size(), map, "regular.uv"));
        mFont = std::make_unique<NFont>();
        mFont->LoadStyle("regular.dds", NHashedString::FromText("REGULAR"), map, gNullNameId);
        // A second style one pixel shorter in ascent, with its own 'A'.
        bytes = MakeFontMap(true, 10, 7, 2, {{'A', 6, 0.7f, 0.7f, 0.8f, 0.8f, 1, 1}});
        EXPECT_TRUE(ParseFontMap(bytes.data(), bytes.size(), map, "bold.uv"));
        mFont->LoadStyle("bold.dds", NHashedString::FromText("BOLD"), map, kBold);
        // Drops the calls recorded while the styles were loaded, so a test sees those it causes
        // itself.
        mBackend.Take();
    }

    // The alias map keeps pointers to glyph sets that live on a test's stack, so it is emptied
    // before the next test can follow one.
    ~NFontTest() override
    {
        mFont.reset();
        NGlyphAliasMap::Clear();
    }

    // Scale 1, white and no gradient. A wrap width and height limit of 0 together mean that the
    // text is not wrapped.
    void Queue(const std::string& text, float x = 0.0f, float y = 0.0f, float wrap = 0.0f, float maxHeight = 0.0f)
    {
        mFont->DrawText(text.data(), int32_t(text.size()), x, y, 1.0f, 1.0f, kFontWhite, kFontWhite, false, wrap,
                        maxHeight);
    }

    // Draws the queue; the quads of the last batch.
    std::vector<Quad> DrawQuads()
    {
        // Draw calls add up until Take. A test that draws again and may draw nothing has to call
        // Take in between, or the earlier count is used here.
        mFont->Draw(*mRenderer, nullptr);
        return ReadQuads(uint32_t(mBackend.Calls("draw triangles").empty() ? 0 : LastDrawCount() / 6));
    }

    // The backend logs a draw as text, such as "draw triangles 24". The number counts indices, six
    // for a quad, so 24 means four glyphs.
    uint32_t LastDrawCount() const
    {
        const auto draws = mBackend.Calls("draw triangles");
        return draws.empty() ? 0 : uint32_t(std::stoul(draws.back().substr(strlen("draw triangles "))));
    }

    std::vector<Quad> ReadQuads(uint32_t count)
    {
        const NVertexBuffer& buffer = *mFont->mVertexBuffer;
        // The streams hold three position floats, two pairs of texture coordinates and four colour
        // bytes, which makes 12 + 8 + 8 + 4 = 32 bytes a vertex.
        auto floats = [&](uint32_t stream) {
            return reinterpret_cast<const float*>(mBackend.mBufferBytes[buffer.mStreams[stream]->mName].data());
        };
        const float* positions = floats(0);
        const float* uv0 = floats(1);
        const float* uv1 = floats(2);
        const uint8_t* colours = mBackend.mBufferBytes[buffer.mStreams[3]->mName].data();
        std::vector<Quad> quads;
        for (uint32_t q = 0; q < count; ++q)
        {
            // A quad has four vertices. The first is its top left corner, the fourth the corner
            // opposite, and the third lies on the bottom edge, which is why the bottom colour
            // comes from v + 2.
            const uint32_t v = q * 4;
            Quad quad{};
            quad.mX0 = positions[v * 3];
            quad.mTop = positions[v * 3 + 1];
            quad.mX1 = positions[(v + 3) * 3];
            quad.mBottom = positions[(v + 3) * 3 + 1];
            quad.mUV[0] = uv0[v * 2];
            quad.mUV[1] = uv0[v * 2 + 1];
            quad.mUV[2] = uv0[(v + 3) * 2];
            quad.mUV[3] = uv0[(v + 3) * 2 + 1];
            quad.mT = uv1[v * 2];
            memcpy(&quad.mTop4, colours + v * 4, 4);
            memcpy(&quad.mBottom4, colours + (v + 2) * 4, 4);
            quads.push_back(quad);
        }
        return quads;
    }

    // Counts over the whole log of the test, so the number grows from frame to frame and is not
    // reset by LateTick.
    int LogCount(const std::string& line) const
    {
        std::ifstream log(mHome.Path() + "/My Games/VELK Base Game/Logs/Log.txt");
        const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        int count = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++count;
        return count;
    }

    std::unique_ptr<NFont> mFont;
};

TEST_F(NFontTest, GlyphQuadFollowsTheMapAtThePen)
{
    // The pen at 10 plus a bearing of 1 gives 11, and 6 pixels of black box end at 17. With a cell
    // height of 10, mT is (10 - 6) / 20 = 0.2. The last argument turns the gradient on; without it
    // the top colour would be used at the bottom as well.
    mFont->DrawText("A", 1, 10.0f, 20.0f, 1.0f, 1.0f, PackRGBA(200, 100, 50, 255), PackRGBA(0, 0, 0, 255), true);
    const auto quads = DrawQuads();
    ASSERT_EQ(quads.size(), 1u);
    const Quad& q = quads[0];
    EXPECT_FLOAT_EQ(q.mX0, 11.0f) << "left bearing first";
    EXPECT_FLOAT_EQ(q.mX1, 17.0f) << "then the black box";
    EXPECT_FLOAT_EQ(q.mTop, -20.0f) << "layout space has y upwards";
    EXPECT_FLOAT_EQ(q.mBottom, -30.0f) << "one cell height below";
    EXPECT_FLOAT_EQ(q.mUV[0], 0.1f);
    EXPECT_FLOAT_EQ(q.mUV[1], 0.2f);
    EXPECT_FLOAT_EQ(q.mUV[2], 0.3f);
    EXPECT_FLOAT_EQ(q.mUV[3], 0.4f);
    EXPECT_FLOAT_EQ(q.mT, 0.2f) << "(h - B) / 2h";
    EXPECT_EQ(q.mTop4, PackRGBA(200, 100, 50, 255)) << "white tag colour leaves the colour";
    EXPECT_EQ(q.mBottom4, PackRGBA(0, 0, 0, 255));
    EXPECT_EQ(LastDrawCount(), 6u);
}

TEST_F(NFontTest, EightThousandOneHundredNinetyOneBytesFitAndOneMoreIsDroppedWithOneLineAFrame)
{
    // A string takes one character more than its length, so 8191 bytes fill the 8192 there are.
    const std::string fits(8191, 'B');
    Queue(fits);
    EXPECT_EQ(mFont->GetQueue().GetCount(), 1u);
    EXPECT_EQ(mFont->GetCharactersUsed(), 8192);
    mFont->LateTick(0.0f, 1);

    const std::string tooLong(8192, 'B');
    // This would need 8193 characters. It is refused even with the buffer empty, and it leaves
    // nothing in the queue or in the count.
    Queue(tooLong);
    Queue(tooLong);
    EXPECT_EQ(mFont->GetQueue().GetCount(), 0u);
    EXPECT_EQ(mFont->GetCharactersUsed(), 0);
    const char* line = "Font rendering exceeded maximum characters per frame.";
    EXPECT_EQ(LogCount(line), 1) << "one line for the frame, not one per string";

    mFont->LateTick(0.0f, 1);
    Queue(fits);
    // No character is left after the first string, so even a single letter is refused.
    Queue("B");
    EXPECT_EQ(mFont->GetQueue().GetCount(), 1u) << "the buffer is full";
    EXPECT_EQ(LogCount(line), 2) << "a new frame says it again";
}

TEST_F(NFontTest, ShadowedTextSharesOneCopy)
{
    const char* text = "AB";
    mFont->DrawTextShadowed(text, 2, 5.0f, 5.0f, 1.0f, 1.0f, PackRGBA(255, 255, 255, 128), kFontWhite, false, 0.0f,
                            0.0f, 0.0f, 1.0f, 1.0f, 2.0f, PackRGBA(10, 20, 30, 255));
    // The shadow is queued before the text, so the text is drawn over it. Both records point at
    // the same copy, which is why two letters take 3 characters and not 6.
    ASSERT_EQ(mFont->GetQueue().GetCount(), 2u);
    EXPECT_EQ(mFont->GetCharactersUsed(), 3);
    EXPECT_EQ(mFont->GetQueue()[0].mText, mFont->GetQueue()[1].mText);
    const NQueuedText& shadow = mFont->GetQueue()[0];
    // The text stands at 5, 5 and the shadow offset is 1, 2.
    EXPECT_FLOAT_EQ(shadow.mX, 6.0f);
    EXPECT_FLOAT_EQ(shadow.mY, 7.0f);
    // floor((255 + 0.5) * (128 + 0.5) / 256) = 128
    EXPECT_EQ(shadow.mTopColor, PackRGBA(10, 20, 30, 128));
    EXPECT_EQ(shadow.mBottomColor, shadow.mTopColor);
    EXPECT_EQ(mFont->GetQueue()[1].mBottomColor, PackRGBA(255, 255, 255, 128)) << "no gradient: top colour twice";
}

TEST_F(NFontTest, LineFeedReturnsToTheRecordXOneScaledLineDown)
{
    // With a vertical scale of 2 and a line factor of 1.5, the second line lies 2 * 12 * 1.5 = 36
    // pixels lower. Both quads start at 4 + 2 * 1 = 6.
    mFont->DrawText("A\nA", 3, 4.0f, 0.0f, 2.0f, 2.0f, kFontWhite, kFontWhite, false, 0.0f, 0.0f, 0.0f, 1.5f);
    const auto quads = DrawQuads();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_FLOAT_EQ(quads[1].mX0, quads[0].mX0);
    EXPECT_FLOAT_EQ(quads[1].mTop, quads[0].mTop - 2.0f * kLine * 1.5f);
}

TEST_F(NFontTest, WrappingAndHeightLimitTogether)
{
    // The blank has a quad too, so the whole text is 7 quads and a line with one word and its
    // blank is 4, 28 pixels wide. With a height limit alone the wrap width is 0 and no word ever
    // fits: three breaks use 36 of the 40 pixels, and a fourth would need 48.
    struct Case
    {
        const char* mName;
        float mWrap, mMaxHeight;
        size_t mQuads;
        float mWidth, mHeight;
    };
    // "AAA AAA": each word is 24 pixels, the blank 4.
    const Case cases[] = {
        {"neither", 0, 0, 7, 52, kLine},
        {"wrap only: the first line is already too low", 30, 0, 0, 0, 0},
        {"height only: every word breaks until the height is used", 0, 40, 0, 0, 3 * kLine},
        {"both: one word a line", 30, 40, 7, 28, 2 * kLine},
        {"both, one line high: the second line is dropped", 30, 12, 4, 28, kLine},
    };
    for (const Case& c : cases)
    {
        Queue("AAA AAA", 0, 0, c.mWrap, c.mMaxHeight);
        // DrawQuads has to run before LastDrawCount is asked. The Take below clears the calls, so
        // a case that draws nothing is not given the count of the case before it.
        EXPECT_EQ(DrawQuads().size() == 0 ? 0u : LastDrawCount() / 6, c.mQuads) << c.mName;
        mBackend.Take();
        mFont->LateTick(0, 1);
        // Starting from -1 shows that MeasureText sets both results even when nothing fits.
        float width = -1, height = -1;
        mFont->MeasureText("AAA AAA", 7, width, height, 1, 1, c.mWrap, c.mMaxHeight);
        EXPECT_FLOAT_EQ(width, c.mWidth) << c.mName;
        EXPECT_FLOAT_EQ(height, c.mHeight) << c.mName;
    }
}

TEST_F(NFontTest, WordWiderThanTheWrapWidthDropsTheRestAndTheNextStringDraws)
{
    // The first word is 6 * 8 = 48 pixels against a width of 20, so no line can take it and BB
    // behind it is lost as well. The one quad left is the B queued at y = 50.
    Queue("AAAAAA BB", 0, 0, 20, 100);
    Queue("B", 0, 50);
    const auto quads = DrawQuads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_FLOAT_EQ(quads[0].mTop, -50.0f);

    float width = -1, height = -1;
    mFont->MeasureText("AAAAAA BB", 9, width, height, 1, 1, 20, 100);
    EXPECT_FLOAT_EQ(width, 0.0f);
    // Eight lines are 96 pixels; a ninth would make 108 and pass the limit of 100.
    EXPECT_FLOAT_EQ(height, 8 * kLine) << "the lines the breaks used, up to the limit";
}

TEST_F(NFontTest, MeasuringEmptyTextGivesOneLine)
{
    float width = -1, height = -1;
    mFont->MeasureText("", 0, width, height, 1.0f, 3.0f);
    EXPECT_EQ(width, 0.0f);
    EXPECT_FLOAT_EQ(height, 3.0f * kLine);
    // A length of -1 is accepted as well and measures the same single line, here at scale 1.
    mFont->MeasureText("", -1, width, height);
    EXPECT_FLOAT_EQ(height, kLine);
}

TEST_F(NFontTest, MeasuredBreaksTurnOnlyBlanksIntoLineFeeds)
{
    // A writable array, because the breaks are put into the caller's own text.
    char text[] = "AAA AAA AAAAAA";
    float width = 0, height = 0;
    // A word and a blank are 28 pixels, so the next word passes 30 and that blank becomes a line
    // feed. The height limit of 1000 leaves room for all the lines.
    mFont->MeasureTextInsertingBreaks(text, int32_t(strlen(text)), width, height, 1, 1, 30, 1000, 0, 1);
    EXPECT_STREQ(text, "AAA\nAAA\nAAAAAA") << "a word wider than the line is not cut";
}

TEST_F(NFontTest, StrayRecordMarkerNeverTakesTheWalkPastTheString)
{
    // Each text lies alone in a buffer of its exact size, so a read past it
    // is caught. A plausible header announcing a payload beyond the text is
    // no record: its marker is stepped over, and the zero bytes of its size
    // end the text.
    std::string stray = "A\x7F" "B";
    // The length is given because the header contains zero bytes, at which a plain literal would
    // end.
    stray += std::string("\x7F\x04\x00\x00\x00\xE8\x03\x00\x00\x00\x00\x00\x00", 13);
    stray += "AB";
    std::vector<char> exact(stray.begin(), stray.end());
    float width = 0, height = 0;
    const char* stop = mFont->MeasureText(exact.data(), int32_t(exact.size()), width, height);
    // Bytes 0 to 4 are A, a marker, B, a marker and the byte after it. The walk stops at byte 5,
    // the first zero.
    EXPECT_EQ(stop, exact.data() + 5);
    EXPECT_FLOAT_EQ(width, 8 + 4) << "A and B; markers and header bytes draw nothing";
    mFont->DrawText(exact.data(), int32_t(exact.size()), 0, 0);
    EXPECT_EQ(DrawQuads().size(), 2u);

    // Here the marker is the very last byte, with no header behind it to read. The walk steps over
    // it and returns the end of the text.
    const std::string trailing = "AB\x7F";
    std::vector<char> last(trailing.begin(), trailing.end());
    EXPECT_EQ(mFont->MeasureText(last.data(), int32_t(last.size()), width, height), last.data() + last.size());
    EXPECT_FLOAT_EQ(width, 12.0f);
}

TEST_F(NFontTest, RecordThatDoesNotFitIsSteppedOverAsOneByte)
{
    NString colour("A");
    colour.AppendColourRecord(255, 0, 0, 255, false);
    colour += "B";
    // Cut inside the record's payload: the marker no longer starts a record.
    const int32_t cut = colour.GetByteLength() - 3;
    // The three bytes taken off are B and the last two of the record, so A's 8 pixels are all that
    // is left to measure.
    float width = 0, height = 0;
    EXPECT_LE(mFont->MeasureText(colour.GetText(), cut, width, height), colour.GetText() + cut);
    EXPECT_FLOAT_EQ(width, 8.0f);
    mFont->MeasureText(colour.GetText(), colour.GetByteLength(), width, height);
    EXPECT_FLOAT_EQ(width, 12.0f) << "whole, the record is stepped over and B measured";
}

TEST_F(NFontTest, ColourRecordsTintTheGlyphsUntilClosed)
{
    NString text("A");
    text.AppendColourRecord(255, 0, 0, 255, false);
    text += "A";
    // The last argument marks a closing record. Its own colour is not used: the third glyph goes
    // back to the colour of the draw call, not to black.
    text.AppendColourRecord(0, 0, 0, 255, true);
    text += "A";
    mFont->DrawText(text.GetText(), text.GetByteLength(), 0, 0, 1, 1, PackRGBA(255, 255, 255, 128), kFontWhite);
    const auto quads = DrawQuads();
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(quads[0].mTop4, PackRGBA(255, 255, 255, 128));
    // By the formula given for the shadow above, red is floor(255.5 * 255.5 / 256) = 255, green
    // and blue are floor(255.5 * 0.5 / 256) = 0, and alpha is floor(128.5 * 255.5 / 256) = 128.
    EXPECT_EQ(quads[1].mTop4, PackRGBA(255, 0, 0, 128)) << "ModulateColor32 with the record's colour";
    EXPECT_EQ(quads[2].mTop4, PackRGBA(255, 255, 255, 128));
}

TEST_F(NFontTest, StyleTagEndsTheBatchAndDrawsWithTheNewStyle)
{
    NString text("A");
    text.AppendTagRecord(uint32_t(kBold.GetId()), false);
    text += "A";
    text.AppendTagRecord(uint32_t(kBold.GetId()), true);
    mFont->DrawText(text.GetText(), text.GetByteLength(), 0, 0, 1, 1, kFontWhite, kFontWhite);
    mFont->Draw(*mRenderer, nullptr);
    const auto draws = mBackend.Calls("draw triangles");
    ASSERT_EQ(draws.size(), 2u) << "one batch per style";
    EXPECT_EQ(draws[0], "draw triangles 6");
    // Draw has already run, so the buffer is read directly. It holds the second batch, whose one
    // quad has replaced the first.
    const auto quads = ReadQuads(1);
    EXPECT_FLOAT_EQ(quads[0].mUV[0], 0.7f) << "the second batch holds the bold 'A'";
    // The default ascent of 8 less bold's 7 gives the offset of 1, which keeps both styles on one
    // baseline.
    EXPECT_FLOAT_EQ(quads[0].mTop, -1.0f) << "bold's ascent is one pixel less: its baseline offset is 1";
    EXPECT_EQ(mFont->GetCurrentStyle(), mFont->FindStyle(gNullNameId)) << "drawing ends in the default style";
}

TEST_F(NFontTest, TwoStringsOfOneStyleShareOneBatchAndLongTextTakesSeveral)
{
    Queue("AB", 0, 0);
    Queue("BA", 100, 100);
    mFont->Draw(*mRenderer, nullptr);
    // Two strings of two letters are 4 quads, and 4 * 6 is 24 indices.
    EXPECT_EQ(mBackend.Calls("draw triangles"), std::vector<std::string>{"draw triangles 24"});
    mBackend.Take();

    Queue(std::string(600, 'A'));
    mFont->Draw(*mRenderer, nullptr);
    // A batch holds 512 quads, or 3072 indices. The other 88 of the 600 make 528.
    EXPECT_EQ(mBackend.Calls("draw triangles"),
              (std::vector<std::string>{"draw triangles 3072", "draw triangles 528"}));
    EXPECT_EQ(mFont->GetQueue().GetCount(), 0u) << "the renderer empties draw queues by default";
}

// Each batch maps the four streams for the quads it laid out alone: 32
// bytes a vertex.
TEST_F(NFontTest, EachBatchMapsOnlyTheQuadsItLaidOut)
{
    Queue(std::string(600, 'A'));
    const size_t mappedBefore = mBackend.mMappedBytes;
    const uint32_t mapsBefore = mBackend.mMapCount;
    mFont->Draw(*mRenderer, nullptr);
    EXPECT_EQ(mBackend.mMapCount - mapsBefore, 8u) << "two batches of four streams";
    // That is 76800 bytes. Mapping room for 512 quads in both batches would come to 131072.
    EXPECT_EQ(mBackend.mMappedBytes - mappedBefore, 600u * 4 * 32);
}

TEST_F(NFontTest, UnknownCharactersAndStylesDrawNothingAndTakeNoRoom)
{
    mFont->DrawText("AzA", 3, 0, 0);
    auto quads = DrawQuads();
    ASSERT_EQ(quads.size(), 2u);
    // The gap is A's own advance of 8, so z, which the map lacks, does not move the pen.
    EXPECT_FLOAT_EQ(quads[1].mX0 - quads[0].mX0, 8.0f);

    NString text("A");
    text.AppendTagRecord(uint32_t(NHashedString::FromText("nostyle").GetId()), false);
    text += "AA";
    // Clears the draw of AzA, so the list compared below belongs to this text alone.
    mBackend.Take();
    mFont->DrawText(text.GetText(), text.GetByteLength(), 0, 0);
    mFont->Draw(*mRenderer, nullptr);
    // The six indices are the A in front of the tag. The two letters behind it belong to a style
    // the font does not have and are not drawn.
    EXPECT_EQ(mBackend.Calls("draw triangles"), std::vector<std::string>{"draw triangles 6"});
}

TEST_F(NFontTest, ImageRecordsQueueTheirGlyphSetAtThePen)
{
    NXboxGlyphs glyphs;
    const NHashedString xbox = NHashedString::FromText("xbox");
    const NHashedString hud = NHashedString::FromText("xbox_hud");
    // The set is registered under an alias and a usage, and SetGlyphUsage tells the font which
    // usage to take for that alias. The image record itself names just the alias and the glyph.
    NGlyphAliasMap::GetInstance()->Register(xbox, hud, &glyphs);
    mFont->SetGlyphUsage(xbox, hud);
    NString text("A");
    text.AppendImageRecord(uint32_t(xbox.GetId()), uint32_t(NHashedString::FromText("a").GetId()), true);
    text += "A";
    mFont->DrawText(text.GetText(), text.GetByteLength(), 0, 0, 1, 1, PackRGBA(0, 0, 0, 255), kFontWhite);
    const auto quads = DrawQuads();
    ASSERT_EQ(quads.size(), 2u);
    ASSERT_EQ(glyphs.GetQueue().GetCount(), 1u);
    // The pen has moved by the 8 pixels of the first A when the image is reached. The image goes
    // to the queue of its own glyph set and adds no quad to the font's batch.
    EXPECT_FLOAT_EQ(glyphs.GetQueue()[0].mPenX, 8.0f);
    EXPECT_FLOAT_EQ(quads[1].mX0, 8.0f + 10.0f + 1.0f) << "the image advances one font height";

    float width = 0, height = 0;
    mFont->MeasureText(text.GetText(), text.GetByteLength(), width, height);
    // Measuring counts the image as the drawing does: 8 + 10 + 8 = 26.
    EXPECT_FLOAT_EQ(width, 8 + 10 + 8);
}

TEST_F(NFontTest, TextItemsDrawShadowedOnlyWithAShadowOffset)
{
    NTextItem item;
    item.mText = "AB";
    item.mLengthLimit = 99;
    mFont->DrawTextItem(item);
    EXPECT_EQ(mFont->GetQueue().GetCount(), 1u);
    EXPECT_EQ(mFont->GetQueue()[0].mByteLength, 2) << "a limit past the end is the whole text";
    item.mShadowX = 0.02f;
    mFont->DrawTextItem(item);
    // One record from the first call and two from the second. The text is the same both times, so
    // the horizontal offset alone brings the shadow in.
    EXPECT_EQ(mFont->GetQueue().GetCount(), 3u);

    item.mText = "AAA AAA";
    item.mWrapWidth = 30;
    item.mMaxHeight = 100;
    // Measuring an item with this set rewrites the item's own text, so a later draw would find the
    // line feed in place.
    item.mInsertBreaks = 1;
    float width = 0, height = 0;
    mFont->MeasureTextItem(item, width, height);
    EXPECT_STREQ(item.mText.GetText(), "AAA\nAAA");
    // Two words of 24 pixels against a width of 30 give two lines, 24 pixels high.
    EXPECT_FLOAT_EQ(height, 2 * kLine);
}
} // namespace
