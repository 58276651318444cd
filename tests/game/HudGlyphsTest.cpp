// The HUD's screen parameters at two window sizes, and the cell layout of the
// glyph set.

#include "game/HudGlyphs.h"

#include "render/NEffect.h"
#include "tests/game/BrackwinAppFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
// A parameter that keeps the value it is given.
class RecordedParam : public NEffectParam
{
public:
    explicit RecordedParam(const char* name) : NEffectParam(nullptr, Id(name), kParamTypeFloat, 1, nullptr) {}
    void SetFloat(float value) override { mValue = value; }
    float mValue = -1.0f;
};

class HudGlyphsTest : public BrackwinAppTest
{
};

TEST_F(HudGlyphsTest, ScreenParamsKeepTheHudRelativeToTheChosenResolutionsHeight)
{
    // The HUD is drawn at the chosen resolution, whatever the window it is
    // shown in: 960 x 720 on a 1280 x 720 display is pillarboxed.
    const struct
    {
        int32_t width;
        int32_t height;
        int32_t windowWidth;
        float s;
    } cases[] = {{1920, 1080, 1920, 2.0f}, {1280, 720, 1280, 1.3333334f}, {960, 720, 1280, 1.3333334f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_FLOAT_EQ(static_cast<float>(c.height) / 1080.0f * 2.0f, c.s);
        mApp->SetScreenSizes(c.width, c.height, c.windowWidth, c.height);
        RecordedParam width("invHalfScreenWidth");
        RecordedParam height("invHalfScreenHeight");
        RecordedParam x("xOffset");
        RecordedParam y("yOffset");
        for (RecordedParam* param : {&width, &height, &x, &y})
            EXPECT_TRUE(SetHudScreenParams(param, gNullNameId, nullptr, false, false));
        // The same height at every size, and square units.
        EXPECT_FLOAT_EQ(width.mValue, 2.0f / (1080.0f * static_cast<float>(c.width) / static_cast<float>(c.height)));
        EXPECT_FLOAT_EQ(height.mValue, 2.0f / 1080.0f);
        EXPECT_FLOAT_EQ(width.mValue, c.s / static_cast<float>(c.width));
        EXPECT_EQ(x.mValue, 0.0f);
        EXPECT_EQ(y.mValue, 0.0f);
    }
    RecordedParam other("TexSize");
    EXPECT_FALSE(SetHudScreenParams(&other, gNullNameId, nullptr, false, false));
    EXPECT_EQ(other.mValue, -1.0f);
}

TEST_F(HudGlyphsTest, CellsTileTheTextureWithoutOverlap)
{
    std::set<std::string> names;
    for (size_t i = 0; i < std::size(kHudGlyphCells); ++i)
    {
        const NHudGlyphCell& a = kHudGlyphCells[i];
        EXPECT_TRUE(names.insert(a.mName).second) << a.mName;
        EXPECT_LE(a.mLeft + a.mWidth, 1.0f) << a.mName;
        EXPECT_LE(a.mTop + a.mHeight, 1.0f) << a.mName;
        for (size_t j = i + 1; j < std::size(kHudGlyphCells); ++j)
        {
            const NHudGlyphCell& b = kHudGlyphCells[j];
            const bool apart = a.mLeft + a.mWidth <= b.mLeft || b.mLeft + b.mWidth <= a.mLeft ||
                               a.mTop + a.mHeight <= b.mTop || b.mTop + b.mHeight <= a.mTop;
            EXPECT_TRUE(apart) << a.mName << " / " << b.mName;
        }
    }
    EXPECT_EQ(names.size(), 11u);
}
} // namespace
