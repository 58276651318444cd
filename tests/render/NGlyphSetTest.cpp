/*
 * Queues glyphs, draws them through the fixture's renderer, and checks the calls and buffer bytes
 * that the recording backend kept. Other tests look up cells, count texture references and query
 * the registry of glyph sets. The backend's counts add up within a test, so the order of draws and
 * checks matters. The texture manager and the alias registry are reached through global instances,
 * so those tests also depend on when a glyph set is destroyed or the registry cleared.
 */
#include "render/NGlyphSet.h"

#include "core/NColor.h"
#include "render/NGlyphAliasMap.h"
#include "render/NVertexBuffer.h"
#include "render/NXboxGlyphs.h"
#include "tests/render/RendererFixture.h"

#include <string>
#include <vector>

namespace
{
NHashedString Name(const char* text)
{
    return NHashedString::FromText(text);
}

class NGlyphSetTest : public RendererFixture
{
protected:
    // Corner v of the glyph set's position (x, y) and texture coordinates.
    std::vector<float> Corner(const NGlyphSet& set, uint32_t v)
    {
        // Call this after a Draw, since drawing is what maps and fills the streams.
        const NVertexBuffer& buffer = *set.mVertexBuffer;
        const auto* positions = reinterpret_cast<const float*>(mBackend.mBufferBytes[buffer.mStreams[0]->mName].data());
        const auto* uv = reinterpret_cast<const float*>(mBackend.mBufferBytes[buffer.mStreams[1]->mName].data());
        // Stream 0 has three floats a vertex and stream 1 has two, so corner 2 starts at float 6
        // and at float 4. The third position float is left out.
        return {positions[v * 3], positions[v * 3 + 1], uv[v * 2], uv[v * 2 + 1]};
    }
};

TEST_F(NGlyphSetTest, XboxButtonAIsAFontHeightSquareAtThePen)
{
    NXboxGlyphs glyphs;
    float penX = 30.0f;
    glyphs.QueueGlyph(Name("a"), 16.0f, penX, -40.0f, 1.0f, 1.0f, PackRGBA(255, 0, 0, 255), PackRGBA(0, 0, 255, 255),
                      0, 0, 0, 1);
    // The pen moves on by the drawn width: 30 + 16 x 1 = 46.
    EXPECT_FLOAT_EQ(penX, 46.0f);
    glyphs.Draw(*mRenderer, nullptr);
    EXPECT_EQ(mBackend.Calls("draw triangles"), std::vector<std::string>{"draw triangles 6"});
    // Corners run top left, top right, bottom left, bottom right, with y falling from -40 to -40 -
    // 16 = -56.
    EXPECT_EQ(Corner(glyphs, 0), (std::vector<float>{30, -40, 0, 0}));
    EXPECT_EQ(Corner(glyphs, 1), (std::vector<float>{46, -40, 0.25f, 0}));
    EXPECT_EQ(Corner(glyphs, 2), (std::vector<float>{30, -56, 0, 0.125f}));
    EXPECT_EQ(Corner(glyphs, 3), (std::vector<float>{46, -56, 0.25f, 0.125f}));
    const auto& colours = mBackend.mBufferBytes[glyphs.mVertexBuffer->mStreams[3]->mName];
    // Byte 0 is the red of corner 0. At four bytes a colour, byte 4 * 2 + 2 = 10 is the blue of
    // corner 2.
    EXPECT_EQ(colours[0], 255);
    EXPECT_EQ(colours[4 * 2 + 2], 255) << "the bottom colour on the bottom corners";
}

TEST_F(NGlyphSetTest, FirstCellOfAnIdStaysAndUnknownGlyphsDoNothing)
{
    NGlyphSet set;
    NGlyphCell first;
    first.mWidthFactor = 1.0f;
    NGlyphCell second;
    second.mWidthFactor = 2.0f;
    set.AddGlyph(Name("x"), first);
    // The two cells differ in width factor alone, which is how the lookup below tells which one
    // was kept.
    set.AddGlyph(Name("x"), second);
    EXPECT_EQ(set.GetCell(Name("x")).mWidthFactor, 1.0f);
    // An absent id gives a cell of width 0 instead of failing.
    EXPECT_EQ(set.GetCell(Name("nothing")).mWidthFactor, 0.0f);

    float penX = 5.0f;
    set.QueueGlyph(Name("nothing"), 16.0f, penX, 0, 1, 1, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(penX, 5.0f);
    EXPECT_EQ(set.GetQueue().GetCount(), 0u);
    float width = 1.0f;
    set.MeasureGlyph(Name("nothing"), 16.0f, width, 1.0f, 0.0f);
    EXPECT_EQ(width, 1.0f);
    // Measuring adds to the width passed in, so the running total goes from 1 to 49.
    set.MeasureGlyph(Name("x"), 16.0f, width, 2.0f, 0.5f);
    EXPECT_FLOAT_EQ(width, 1.0f + 32.0f + 16.0f) << "width factor x h x scale, plus spacing x h x scale";
}

TEST_F(NGlyphSetTest, OnlyTwoHundredFiftySixImagesAFrameAreDrawn)
{
    NXboxGlyphs glyphs;
    // One image more than a draw takes: 256 x 6 = 1536 indices, where 257 would give 1542.
    for (int i = 0; i < 257; ++i)
    {
        float penX = 0.0f;
        glyphs.QueueGlyph(Name("b"), 10.0f, penX, 0, 1, 1, 0, 0, 0, 0, 0, 1);
    }
    glyphs.Draw(*mRenderer, nullptr);
    EXPECT_EQ(mBackend.Calls("draw triangles"), std::vector<std::string>{"draw triangles 1536"});
    // The image over the limit is dropped with the others and does not wait for the next draw.
    EXPECT_EQ(glyphs.GetQueue().GetCount(), 0u);
}

// A draw maps the four streams for its images' vertices alone (32 bytes a
// vertex), and nothing at all for an empty queue.
TEST_F(NGlyphSetTest, ADrawMapsOnlyTheVerticesOfItsImages)
{
    NXboxGlyphs glyphs;
    // The empty draw has to come first, while the backend's map count is still zero.
    glyphs.Draw(*mRenderer, nullptr);
    EXPECT_EQ(mBackend.mMapCount, 0u);
    EXPECT_TRUE(mBackend.Calls("draw").empty());
    for (int i = 0; i < 3; ++i)
    {
        float penX = 0.0f;
        glyphs.QueueGlyph(Name("b"), 10.0f, penX, 0, 1, 1, 0, 0, 0, 0, 0, 1);
    }
    glyphs.Draw(*mRenderer, nullptr);
    EXPECT_EQ(mBackend.Calls("draw triangles"), std::vector<std::string>{"draw triangles 18"});
    EXPECT_EQ(mBackend.mMapCount, 4u);
    // Three images of four corners at 32 bytes are 384 bytes, so the mapped size follows the queue
    // and not the limit of 256 images.
    EXPECT_EQ(mBackend.mMappedBytes, 3u * 4 * 32);
}

TEST_F(NGlyphSetTest, WithoutEmptyingTheQueueASecondDrawDrawsItAgain)
{
    NXboxGlyphs glyphs;
    float penX = 0.0f;
    glyphs.QueueGlyph(Name("y"), 10.0f, penX, 0, 1, 1, 0, 0, 0, 0, 0, 1);
    mRenderer->SetEmptyDrawQueues(false);
    glyphs.Draw(*mRenderer, nullptr);
    glyphs.Draw(*mRenderer, nullptr);
    // The setting belongs to the renderer, not to the glyph set, so it is put back once both draws
    // are done.
    mRenderer->SetEmptyDrawQueues(true);
    EXPECT_EQ(mBackend.Calls("draw triangles").size(), 2u);
    EXPECT_EQ(glyphs.GetQueue().GetCount(), 1u);
}

TEST_F(NGlyphSetTest, XboxSetHasTwentyFourCellsOnTheQuarterByEighthGrid)
{
    NXboxGlyphs glyphs;
    EXPECT_EQ(glyphs.GetTextureName(), "xbox_dxt5.dds");
    EXPECT_EQ(glyphs.GetTextureId(), Name("XBOX_BUTTONS_GLYPHS"));
    // At 0.25 by 0.125 the atlas has four columns. The table below samples two ids from each of
    // the six rows, v = 0 to 0.625.
    ASSERT_EQ(glyphs.GetCellCount(), 24u);
    const struct
    {
        const char* mName;
        float mU, mV;
    } expected[] = {{"a", 0, 0},         {"y", 0.75f, 0},        {"dp_up", 0, 0.125f}, {"dp_right", 0.75f, 0.125f},
                    {"lsy-", 0, 0.25f},  {"lsx+", 0.75f, 0.25f}, {"rsy+", 0.25f, 0.375f}, {"rsx-", 0.5f, 0.375f},
                    {"lsb", 0, 0.5f},    {"start", 0.75f, 0.5f}, {"lb", 0, 0.625f},   {"rt", 0.75f, 0.625f}};
    for (const auto& e : expected)
    {
        const NGlyphCell cell = glyphs.GetCell(Name(e.mName));
        EXPECT_FLOAT_EQ(cell.mU, e.mU) << e.mName;
        EXPECT_FLOAT_EQ(cell.mV, e.mV) << e.mName;
        EXPECT_FLOAT_EQ(cell.mDU, 0.25f) << e.mName;
        EXPECT_FLOAT_EQ(cell.mDV, 0.125f) << e.mName;
        EXPECT_FLOAT_EQ(cell.mWidthFactor, 1.0f) << e.mName;
        EXPECT_FLOAT_EQ(cell.mHeightFactor, 1.0f) << e.mName;
        EXPECT_FLOAT_EQ(cell.mXOffsetFactor, 0.0f) << e.mName;
    }
}

TEST_F(NGlyphSetTest, ElemTexIsTheAtlasAndTheTextureIsReleasedWithTheSet)
{
    {
        NXboxGlyphs glyphs;
        EXPECT_EQ(NTextureMgr::GetInstance()->GetReferenceCount(Name("XBOX_BUTTONS_GLYPHS")), 1u);
        // Switching textures gives back the reference to the old one at once, without waiting for
        // the set to be destroyed.
        glyphs.SetTexture("other.dds", Name("OTHER"));
        EXPECT_EQ(NTextureMgr::GetInstance()->GetReferenceCount(Name("XBOX_BUTTONS_GLYPHS")), 0u);
    }
    // The inner scope has destroyed the set by now, so this count shows what its destructor
    // released.
    EXPECT_EQ(NTextureMgr::GetInstance()->GetReferenceCount(Name("OTHER")), 0u);
}

TEST_F(NGlyphSetTest, RegistryFindsSetsByFamilyAndUsageAndResolvesAliases)
{
    NGlyphSet hud;
    NGlyphSet menu;
    NGlyphAliasMap* registry = NGlyphAliasMap::GetInstance();
    registry->Register(Name("xbox"), Name("xbox_hud"), &hud);
    registry->Register(Name("xbox"), Name("xbox_menu"), &menu);
    EXPECT_EQ(registry->FindGlyphSet(Name("xbox"), Name("xbox_menu")), &menu);
    // Family and usage must both match; a known family with the null usage finds nothing.
    EXPECT_EQ(registry->FindGlyphSet(Name("xbox"), gNullNameId), nullptr);
    EXPECT_EQ(registry->FindGlyphSet(Name("ps"), Name("xbox_hud")), nullptr);
    registry->Register(Name("xbox"), Name("xbox_hud"), &menu);
    EXPECT_EQ(registry->FindGlyphSet(Name("xbox"), Name("xbox_hud")), &menu) << "a later entry replaces";

    // A name without an alias resolves to itself, so a caller need not ask first whether one
    // exists.
    EXPECT_EQ(registry->ResolveAlias(Name("gen")), Name("gen"));
    registry->SetAlias(Name("gen"), Name("ps"));
    EXPECT_EQ(registry->ResolveAlias(Name("gen")), Name("ps"));
    registry->RemoveAlias(Name("gen"));
    EXPECT_EQ(registry->ResolveAlias(Name("gen")), Name("gen"));
    // The registry holds the addresses of hud and menu, which are locals, so it is cleared before
    // they go out of scope.
    NGlyphAliasMap::Clear();
    EXPECT_EQ(NGlyphAliasMap::GetInstance()->GetSets().GetCount(), 0u);
    NGlyphAliasMap::Clear();
}
} // namespace
