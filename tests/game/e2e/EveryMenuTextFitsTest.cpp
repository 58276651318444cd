// Every text of every menu the game can open lies inside its panel and on
// the screen, apart from the other texts, in both programs at 800 x 600,
// 1280 x 720 and 1920 x 1080. The scene test build walks the menus itself
// (program/MenuWalk.h: from the application's menu factory and the game's
// own menus, pressing every entry), so a new menu is walked as soon as the
// game can open it. For each screen it logs the boxes the menu font measured
// and the panels as drawn, and saves the back buffer, where no text may show
// outside the panels.

#include "tests/game/e2e/SceneRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace
{
using namespace e2e;

struct ScreenSize
{
    int mWidth;
    int mHeight;
};

void PrintTo(const ScreenSize& size, std::ostream* out)
{
    *out << size.mWidth << " x " << size.mHeight;
}

struct Box
{
    float mLeft = 0.0f;
    float mTop = 0.0f;
    float mWidth = 0.0f;
    float mHeight = 0.0f;

    float Right() const { return mLeft + mWidth; }
    float Bottom() const { return mTop + mHeight; }
    // Corners are floored to whole units, so a box may pass another's edge by
    // up to a unit without its text doing so.
    bool Inside(const Box& outer) const
    {
        return mLeft >= outer.mLeft - 1.0f && mTop >= outer.mTop - 1.0f && Right() <= outer.Right() + 1.0f &&
               Bottom() <= outer.Bottom() + 1.0f;
    }
    bool Overlaps(const Box& other) const
    {
        const float across = std::min(Right(), other.Right()) - std::max(mLeft, other.mLeft);
        const float down = std::min(Bottom(), other.Bottom()) - std::max(mTop, other.mTop);
        return across > 1.0f && down > 1.0f;
    }
};

// One screen of the walk as the program logged it.
struct Screen
{
    std::string mMenu;
    std::vector<std::pair<int, Box>> mItems; // item index, box
    std::vector<Box> mPanels;
};

const Box kMenuSpace{0.0f, 0.0f, 1024.0f, 768.0f};

// White and grey, as menu texts are drawn; not the backgrounds' blues, the
// panels' navy nor the title's orange.
bool TextLike(const std::array<int, 3>& p)
{
    const int least = std::min({p[0], p[1], p[2]});
    const int most = std::max({p[0], p[1], p[2]});
    return least >= 110 && most - least <= 24;
}

// The text-like pixels of the picture outside every panel, the menu space
// shown whole and centred; the first of them in "first".
int StrayTextPixels(const Picture& picture, const std::vector<Box>& panels, std::string& first)
{
    const float scale = std::min(picture.mWidth / kMenuSpace.mWidth, picture.mHeight / kMenuSpace.mHeight);
    const float left = (picture.mWidth - kMenuSpace.mWidth * scale) * 0.5f;
    const float top = (picture.mHeight - kMenuSpace.mHeight * scale) * 0.5f;
    // A panel's frame and the texts' shadows may reach a few pixels past its box.
    const float slack = 3.0f;
    int stray = 0;
    for (int y = 0; y < picture.mHeight; ++y)
        for (int x = 0; x < picture.mWidth; ++x)
        {
            const bool framed = std::any_of(panels.begin(), panels.end(), [&](const Box& panel) {
                return x >= left + panel.mLeft * scale - slack && x <= left + panel.Right() * scale + slack &&
                       y >= top + panel.mTop * scale - slack && y <= top + panel.Bottom() * scale + slack;
            });
            if (framed || !TextLike(picture.At(x, y)))
                continue;
            if (stray++ == 0)
                first = std::to_string(x) + "," + std::to_string(y);
        }
    return stray;
}

std::map<int, Screen> ReadWalk(const std::string& log)
{
    std::map<int, Screen> screens;
    const std::string tag = "Scene test: walk ";
    for (size_t at = log.find(tag); at != std::string::npos; at = log.find(tag, at + 1))
    {
        const char* line = log.c_str() + at + tag.size();
        int n = 0;
        int item = 0;
        int read = 0;
        char name[128] = {};
        Box box;
        if (sscanf(line, "%d menu %127s", &n, name) == 2)
            screens[n].mMenu = name;
        else if (sscanf(line, "%d item %d %f %f %f %f%n", &n, &item, &box.mLeft, &box.mTop, &box.mWidth,
                        &box.mHeight, &read) == 6)
            screens[n].mItems.push_back({item, box});
        else if (sscanf(line, "%d panel %f %f %f %f", &n, &box.mLeft, &box.mTop, &box.mWidth, &box.mHeight) == 5)
            screens[n].mPanels.push_back(box);
    }
    return screens;
}

class EveryMenuText : public ::testing::TestWithParam<std::tuple<NamedProgram, ScreenSize>>, protected SceneRun
{
protected:
    void SetUp() override
    {
        if (!mDisplay.IsOpen())
            GTEST_SKIP() << "needs Xvfb";
    }

    // A screen as large as the largest window.
    PrivateDisplay mDisplay{"1920x1080x24"};
};

TEST_P(EveryMenuText, LiesInsideItsPanelAndOnTheScreen)
{
    const auto& [program, size] = GetParam();
    // The engine's clock steps half a second a frame: a menu's fade takes
    // one frame. The walk is long: a loaded machine takes over ten minutes.
    RunScript(program.mPath,
        "Fullscreen: false\r\nWidthWindowed: " + std::to_string(size.mWidth) +
            "\r\nHeightWindowed: " + std::to_string(size.mHeight) + "\r\n",
        {"walk " + Saved("screen")}, 2, std::chrono::seconds(1700));
    if (HasFatalFailure())
        return;
    const std::string log = Log();
    ASSERT_NE(log.find("Scene test: walk done "), std::string::npos) << log;
    const std::map<int, Screen> screens = ReadWalk(log);
    std::map<std::string, int> menus;
    for (const auto& [n, screen] : screens)
        ++menus[screen.mMenu];
    for (const char* menu : {"TitleMenu", "PauseMenu", "ConfirmationMenu", "ControlGroupsMenu", "BindingsMenu"})
        EXPECT_GT(menus[menu], 0) << menu << " was walked:\n" << log;
    EXPECT_GT(menus["ConfirmationMenu"], 4) << "each question";
    EXPECT_GT(menus["ControlGroupsMenu"], 2) << "each binding group";

    for (const auto& [n, screen] : screens)
    {
        SCOPED_TRACE("screen " + std::to_string(n) + ", " + screen.mMenu);
        EXPECT_FALSE(screen.mItems.empty());
        for (size_t i = 0; i < screen.mItems.size(); ++i)
        {
            const auto& [index, box] = screen.mItems[i];
            EXPECT_TRUE(box.Inside(kMenuSpace)) << "item " << index << " lies on the screen";
            const bool framed = screen.mPanels.empty() ||
                                std::any_of(screen.mPanels.begin(), screen.mPanels.end(),
                                            [&box](const Box& panel) { return box.Inside(panel); });
            EXPECT_TRUE(framed) << "item " << index << " lies inside a panel";
            for (size_t j = i + 1; j < screen.mItems.size(); ++j)
                EXPECT_FALSE(box.Overlaps(screen.mItems[j].second))
                    << "items " << index << " and " << screen.mItems[j].first;
        }
        for (const Box& panel : screen.mPanels)
            EXPECT_TRUE(panel.Inside(kMenuSpace)) << "a panel lies on the screen";

        const Picture shot = Shot("screen_" + std::to_string(n) + ".bmp");
        ASSERT_EQ(shot.mWidth, size.mWidth);
        ASSERT_EQ(shot.mHeight, size.mHeight);
        std::string first;
        EXPECT_EQ(StrayTextPixels(shot, screen.mPanels, first), 0) << "text outside the panels, first at " << first;
    }
}

INSTANTIATE_TEST_SUITE_P(
    BothProgramsThreeSizes, EveryMenuText,
    ::testing::Combine(::testing::ValuesIn(kScenePrograms),
                       ::testing::Values(ScreenSize{800, 600}, ScreenSize{1280, 720}, ScreenSize{1920, 1080})),
    [](const ::testing::TestParamInfo<std::tuple<NamedProgram, ScreenSize>>& info) {
        const ScreenSize size = std::get<1>(info.param);
        return std::string(std::get<0>(info.param).mName) + "_" + std::to_string(size.mWidth) + "x" +
               std::to_string(size.mHeight);
    });
} // namespace
