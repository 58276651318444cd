#pragma once
// What a frame of the title screen shows, as the end-to-end runs read it
// from a saved back buffer: the game's logo and the title menu's selected
// entry stand centred across the picture, at the heights the 4:3 design area
// puts them at whatever the picture's size (its height spans the design
// area's), over the background's dark gradient (black while the screen still
// fades in), which reaches the picture's top and bottom rows. A picture drawn
// for another size than the back buffer's (a cropped corner, a strip the
// picture does not reach) moves them or leaves the light clear colour in the
// strip.

#include "tests/app/e2e/E2ESupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace e2e
{
// The box (left, top, right, bottom) of the picture's pixels in columns
// [left, right) that match answers true for (red, green, blue); all -1 when none.
template <class Match>
std::array<int, 4> PictureBox(const Picture& picture, int left, int right, Match match)
{
    std::array<int, 4> box = {-1, -1, -1, -1};
    for (int y = 0; y < picture.mHeight; ++y)
        for (int x = left; x < right; ++x)
        {
            const std::array<int, 3> c = picture.At(x, y);
            if (!match(c[0], c[1], c[2]))
                continue;
            box[0] = box[0] < 0 ? x : std::min(box[0], x);
            box[1] = box[1] < 0 ? y : box[1];
            box[2] = std::max(box[2], x);
            box[3] = y;
        }
    return box;
}

// The box of the game's logo (its orange and yellow) in columns [left, right).
inline std::array<int, 4> LogoBox(const Picture& picture, int left, int right)
{
    return PictureBox(picture, left, right, [](int r, int g, int b) { return r > 200 && g > 100 && g < 230 && b < 90; });
}

// The screen, read as a picture of the drawn picture's size, shows what the
// game drew where the game drew it: the logo stands there as it stands in the
// drawn picture, neither shifted nor scaled (the screen shows a frame drawn
// a moment earlier, which may stand a pixel off).
inline void ExpectScreenShowsDrawn(const Picture& screen, const Picture& drawn)
{
    const std::array<int, 4> logo = LogoBox(drawn, 0, drawn.mWidth);
    ASSERT_GE(logo[0], 0) << "the logo is drawn";
    const std::array<int, 4> shown = LogoBox(screen, 0, screen.mWidth);
    for (size_t side = 0; side < logo.size(); ++side)
        EXPECT_NEAR(shown[side], logo[side], 2) << "the logo on the screen where the game drew it, side " << side;
}

// The title screen drawn whole in columns [left, right) of the picture (the
// rest is the bars beside a narrower picture).
inline void ExpectTitleDrawnWhole(const Picture& picture, int left, int right)
{
    const double width = right - left;
    const double height = picture.mHeight;
    // The logo, and the selected entry's white text.
    const std::array<int, 4> logo = LogoBox(picture, left, right);
    const std::array<int, 4> text = PictureBox(picture, left, right, [](int r, int g, int b) {
        return std::min({r, g, b}) >= 150 && std::max({r, g, b}) - std::min({r, g, b}) <= 24;
    });
    ASSERT_GE(logo[0], 0) << "the logo shows";
    ASSERT_GE(text[0], 0) << "the title menu shows";
    EXPECT_NEAR((logo[0] + logo[2]) * 0.5 - left, width * 0.5, width * 0.01);
    EXPECT_NEAR(logo[1] / height, 0.222, 0.006) << "the logo's top, row " << logo[1];
    EXPECT_NEAR(logo[3] / height, 0.427, 0.006) << "the logo's bottom, row " << logo[3];
    EXPECT_NEAR((text[0] + text[2]) * 0.5 - left, width * 0.5, width * 0.01);
    EXPECT_NEAR(text[1] / height, 0.655, 0.006) << "the selected entry's top, row " << text[1];
    // The background, not the clear colour, in the top and bottom rows.
    for (const int x : {left + int(width / 8), left + int(width / 2), left + int(width * 7 / 8)})
    {
        for (const int y : {0, picture.mHeight - 1})
        {
            const std::array<int, 3> shown = picture.At(x, y);
            EXPECT_LT(*std::max_element(shown.begin(), shown.end()), 0x80) << "pixel " << x << ", " << y;
        }
    }
}
} // namespace e2e
