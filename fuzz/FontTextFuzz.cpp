// Text reaches the fonts from outside (typed and pasted console lines, string
// files, names): any bytes, with or without well-formed inline records, are
// measured and laid out without the walk leaving the text. The first bytes
// choose the wrap width, height limit, scales and spacing; the rest is the
// text, given with its exact length (and the terminating zero every caller
// passes). The font has a default style, a second style its tags may name,
// and a glyph set its image records may reach; with the high bit of the third
// byte set, the text starts with an image of that set and a tag opening that
// style (record ids are the process's own, so the corpus cannot hold them).

#include "fuzz/FuzzInput.h"

#include "core/NInlineTextRecord.h"
#include "render/NFont.h"
#include "render/NGlyphAliasMap.h"
#include "render/NRenderer.h"
#include "render/NXboxGlyphs.h"
#include "core/NString.h"
#include "tests/render/FakeRenderBackend.h"
#include "tests/render/FontMapBytes.h"
#include "tests/render/NullWindow.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
struct Setup
{
    Setup()
    {
        NRenderer* renderer = NRenderer::GetInstance();
        renderer->SetBackend(&mBackend);
        renderer->Init(&mWindow, 640, 480);
        NFontMapFile map;
        std::vector<uint8_t> bytes = MakeFontMap(true, 10, 8, 2,
                                                 {{'A', 6, 0.1f, 0.2f, 0.3f, 0.4f, 1, 1},
                                                  {' ', 0, 0, 0, 0, 0, 0, 4},
                                                  {0xE9, 5, 0, 0, 0, 0, -1, 2}});
        ParseFontMap(bytes.data(), bytes.size(), map, "fuzz.uv");
        mFont.LoadStyle("fuzz.dds", NHashedString::FromText("FUZZ_FONT"), map, gNullNameId);
        mFont.LoadStyle("fuzz_b.dds", NHashedString::FromText("FUZZ_FONT_B"), map, NHashedString::FromText("b"));
        const NHashedString xbox = NHashedString::FromText("xbox");
        NGlyphAliasMap::GetInstance()->Register(xbox, NHashedString::FromText("xbox_hud"), &mGlyphs);
        mFont.SetGlyphUsage(xbox, NHashedString::FromText("xbox_hud"));
        mBackend.Take();
    }

    FakeRenderBackend mBackend;
    NullWindow mWindow;
    NFont mFont;
    NXboxGlyphs mGlyphs;
};

float Pick(uint8_t byte, float scale)
{
    return float(byte) * scale;
}
} // namespace

int FuzzOneInput(const uint8_t* data, size_t size)
{
    static Setup setup;
    if (size < 4)
        return 0;
    const float wrap = Pick(data[0], 1.0f);
    const float maxHeight = Pick(data[1], 1.0f);
    const float scale = 0.25f + Pick(data[2] & 0x0F, 0.25f);
    const float spacing = Pick(data[3] & 0x0F, 0.1f);
    std::vector<char> text;
    if (data[2] & 0x80)
    {
        NString records;
        records.AppendImageRecord(uint32_t(NHashedString::FromText("xbox").GetId()),
                                  uint32_t(NHashedString::FromText("a").GetId()), data[3] & 0x80);
        records.AppendTagRecord(uint32_t(NHashedString::FromText("b").GetId()), false);
        text.assign(records.GetText(), records.GetText() + records.GetByteLength());
    }
    text.insert(text.end(), data + 4, data + size);
    const int32_t length = int32_t(text.size());
    text.push_back('\0');
    const char* begin = text.data();

    float width = 0.0f, height = 0.0f;
    const char* stop = setup.mFont.MeasureText(begin, length, width, height, scale, scale, wrap, maxHeight, spacing);
    if (stop < begin || stop > begin + length)
        std::abort();
    setup.mFont.MeasureTextInsertingBreaks(text.data(), length, width, height, scale, scale, wrap, maxHeight,
                                           spacing, 1.0f);
    setup.mFont.DrawText(begin, length, 3.0f, 5.0f, scale, scale, kFontWhite, kFontWhite, true, wrap, maxHeight,
                         spacing);
    setup.mFont.Draw(*NRenderer::GetInstance(), nullptr);
    setup.mGlyphs.Draw(*NRenderer::GetInstance(), nullptr);
    setup.mFont.LateTick(0.0f, 1);
    setup.mBackend.Take();
    return 0;
}
