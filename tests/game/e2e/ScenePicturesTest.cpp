// What both programs draw of a running game, with the game's own packages and
// render path, compared with what the pictures and the camera say should be
// there: the sky shows its gradient where the background colour would be; a
// cherry toy is red inside and the four toy kinds look different; the tree's
// battery at full health shows four green bars; the ball stays round after
// the resolution changes; and the HUD's strikes line has the width the
// chosen resolution gives it, however the window that shows it is shaped;
// the cloth shows a round chalk spot on the head string in front of the
// ball; two bombs out of view in one direction show their warnings apart;
// and the frames of the title and of a game draw with at most 30
// OpenGL calls a draw, send OpenGL only what it does not hold, select no
// texture unit and bind no program for nothing and map at most 1.25 times
// the vertex bytes they draw.
// A test build of each program (tests/game/e2e/program/ScenePictureTest.cpp)
// places the camera and saves the back buffer.

#include "tests/game/e2e/SceneRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace e2e;

class ScenePictures : public ::testing::TestWithParam<NamedProgram>, protected SceneRun
{
protected:
    void SetUp() override
    {
        if (!getenv("DISPLAY"))
            GTEST_SKIP() << "needs a display (run under xvfb-run)";
    }

    // Runs the program over the steps with the [Video] lines given; fails
    // unless it ends cleanly.
    void Run(const std::string& video, const std::vector<std::string>& steps)
    {
        RunScript(GetParam().mPath, video, steps);
    }
};

// The share of pixels of the rectangle that pass.
template <class Test>
double Share(const Picture& picture, int left, int top, int right, int bottom, Test test)
{
    int passed = 0;
    int all = 0;
    for (int y = std::max(top, 0); y <= std::min(bottom, picture.mHeight - 1); ++y)
        for (int x = std::max(left, 0); x <= std::min(right, picture.mWidth - 1); ++x)
        {
            ++all;
            passed += test(picture.At(x, y)) ? 1 : 0;
        }
    return all > 0 ? double(passed) / double(all) : 0.0;
}

bool Red(const std::array<int, 3>& p)
{
    return p[0] > p[1] + 60 && p[0] > p[2] + 40;
}

bool Green(const std::array<int, 3>& p)
{
    return p[1] > p[0] + 50 && p[1] > p[2] + 30;
}

// The mean over a square around the centre of the largest channel difference
// between two pictures.
double MeanDifference(const Picture& a, const Picture& b, Point centre, int half)
{
    double sum = 0.0;
    int count = 0;
    for (int y = int(centre.y) - half; y <= int(centre.y) + half; ++y)
        for (int x = int(centre.x) - half; x <= int(centre.x) + half; ++x)
        {
            const auto p = a.At(x, y);
            const auto q = b.At(x, y);
            sum += std::max({std::abs(p[0] - q[0]), std::abs(p[1] - q[1]), std::abs(p[2] - q[2])});
            ++count;
        }
    return sum / count;
}

TEST_P(ScenePictures, TheSkyTheToysAndTheBatteryShowTheirPictures)
{
    // Magenta: nothing in the game has that colour.
    Run("Fullscreen: false\r\nWidthWindowed: 1280\r\nHeightWindowed: 720\r\nBackgroundColor: 1,0,1,1\r\n",
        {"newgame", "frames 30", "sky", "frames 3", Shoot("sky.bmp"), "toy 0", "frames 3", Shoot("toy0.bmp"), "toy 1",
         "frames 3", Shoot("toy1.bmp"), "toy 2", "frames 3", Shoot("toy2.bmp"), "toy 3", "frames 3", Shoot("toy3.bmp"),
         "battery 8", "frames 3", Shoot("battery.bmp")});
    if (HasFatalFailure())
        return;

    // Looking level into the sky: the upper half is sky, blue at the top,
    // paler towards the horizon, and the background colour hardly shows.
    const Picture sky = Shot("sky.bmp");
    ASSERT_EQ(sky.mWidth, 1280);
    const auto magenta = [](const std::array<int, 3>& p) { return p[0] > 200 && p[1] < 60 && p[2] > 200; };
    EXPECT_LT(Share(sky, 0, 0, 1279, 359, magenta), 0.05) << "the sky covers the background";
    const auto blue = [](const std::array<int, 3>& p) { return p[2] > p[0] + 40; };
    EXPECT_GT(Share(sky, 0, 0, 1279, 40, blue), 0.5) << "the zenith's blue";

    // A cherry is red inside; each kind's picture differs from every other's.
    Picture toys[4];
    Point centre[4];
    for (int kind = 0; kind < 4; ++kind)
    {
        toys[kind] = Shot("toy" + std::to_string(kind) + ".bmp");
        centre[kind] = Place("toy", kind);
        EXPECT_NEAR(centre[kind].x, 640.0f, 1.0f);
        EXPECT_NEAR(centre[kind].y, 360.0f, 1.0f);
    }
    const int inside = 20;
    EXPECT_GT(Share(toys[0], 640 - inside, 360 - inside, 640 + inside, 360 + inside, Red), 0.6)
        << "the cherry's picture";
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            EXPECT_GT(MeanDifference(toys[a], toys[b], centre[a], 40), 20.0) << "kinds " << a << " and " << b;

    // Health 8: the battery's four bars are lit green, one above the other. A
    // row is lit where two thirds of a stretch across the battery's middle
    // is: a speck of what stands on the tree's axis is no gap between bars.
    const Picture battery = Shot("battery.bmp");
    const Point at = Place("battery");
    const int half = 15;
    int runs = 0;
    bool inRun = false;
    for (int y = int(at.y) - 150; y <= int(at.y) + 150; ++y)
    {
        const bool lit = y >= 0 && y < battery.mHeight &&
                         Share(battery, int(at.x) - half, y, int(at.x) + half, y, Green) >= 2.0 / 3.0;
        runs += lit && !inRun ? 1 : 0;
        inRun = lit;
    }
    EXPECT_EQ(runs, 4) << "lit bars down the battery's middle";
}

// How far the ball's colours reach from its centre along a row or a column:
// white and orange, where the cloth around it is green.
int Reach(const Picture& picture, Point centre, int dx, int dy)
{
    int steps = 0;
    int x = int(centre.x);
    int y = int(centre.y);
    while (x >= 0 && y >= 0 && x < picture.mWidth && y < picture.mHeight && picture.At(x, y)[0] + 5 >= picture.At(x, y)[1])
    {
        ++steps;
        x += dx;
        y += dy;
    }
    return steps;
}

double HeightOverWidth(const Picture& picture, Point centre)
{
    const int width = Reach(picture, centre, 1, 0) + Reach(picture, centre, -1, 0);
    const int height = Reach(picture, centre, 0, 1) + Reach(picture, centre, 0, -1);
    EXPECT_GT(width, 40) << "the ball is large on the screen";
    EXPECT_LT(width, picture.mWidth / 2) << "and surrounded by cloth";
    return double(height) / double(width);
}

TEST_P(ScenePictures, TheBallStaysRoundAfterTheResolutionChanges)
{
    Run("Fullscreen: false\r\nWidthWindowed: 1280\r\nHeightWindowed: 720\r\n",
        {"newgame", "frames 60", "ball", "frames 3", Shoot("wide.bmp"), "setres 1024 768", "frames 10", "ball",
         "frames 3", Shoot("square.bmp")});
    if (HasFatalFailure())
        return;
    const Picture wide = Shot("wide.bmp");
    const Picture square = Shot("square.bmp");
    ASSERT_EQ(wide.mWidth, 1280);
    ASSERT_EQ(square.mWidth, 1024);
    ASSERT_EQ(square.mHeight, 768);
    EXPECT_NEAR(HeightOverWidth(wide, Place("ball", 0)), 1.0, 0.03) << "at 1280 x 720";
    EXPECT_NEAR(HeightOverWidth(square, Place("ball", 1)), 1.0, 0.03) << "after the change to 1024 x 768";
}

// The strikes line's extent in back-buffer pixels: the columns with white in
// the rows of its box (logged in pixels of the chosen resolution), the
// picture starting at offsetX.
int StrikesWidth(const Picture& picture, const std::string& log, int offsetX)
{
    const std::string tag = "Scene test: strikes line ";
    const size_t at = log.find(tag);
    float box[4] = {};
    EXPECT_NE(at, std::string::npos) << log;
    if (at == std::string::npos || sscanf(log.c_str() + at + tag.size(), "%f %f %f %f", &box[0], &box[1], &box[2],
                                          &box[3]) != 4)
        return 0;
    int first = -1;
    int last = -1;
    for (int x = 0; x < picture.mWidth; ++x)
        for (int y = int(box[1]); y <= int(box[1] + box[3]) && y < picture.mHeight; ++y)
        {
            const auto p = picture.At(x, y);
            if (p[0] > 200 && p[1] > 200 && p[2] > 200)
            {
                first = first < 0 ? x : first;
                last = x;
            }
        }
    EXPECT_NEAR(first, offsetX + box[0], 4.0f) << "the line starts at the HUD's margin";
    // The measured box ends with the last glyph's advance, a little past its ink.
    EXPECT_GT(last - first + 1, 0.9f * box[2]) << "its width is its measured width at the chosen resolution";
    EXPECT_LE(last - first + 1, box[2] + 2.0f);
    return last - first + 1;
}

TEST_P(ScenePictures, TheHudsStrikesLineKeepsItsWidthWhateverTheWindowsShape)
{
    const std::vector<std::string> steps = {"newgame", "frames 30", "hud", "frames 3", Shoot("hud.bmp")};
    Run("Fullscreen: false\r\nWidthWindowed: 960\r\nHeightWindowed: 720\r\n", steps);
    if (HasFatalFailure())
        return;
    const Picture windowed = Shot("hud.bmp");
    ASSERT_EQ(windowed.mWidth, 960);
    const int windowedWidth = StrikesWidth(windowed, Log(), 0);

    // The same resolution in fullscreen on a wider display: pillarboxed,
    // 160 pixels of bars on each side.
    const PrivateDisplay display("1280x720x24");
    ASSERT_TRUE(display.IsOpen());
    Run("Fullscreen: true\r\nWidthFullscreen: 960\r\nHeightFullscreen: 720\r\n", steps);
    if (HasFatalFailure())
        return;
    const Picture fullscreen = Shot("hud.bmp");
    ASSERT_EQ(fullscreen.mWidth, 1280);
    EXPECT_NEAR(StrikesWidth(fullscreen, Log(), 160), windowedWidth, 2);
}

// The columns where two pictures differ (any channel by more than 60) in the
// rows of the middle half: first and last, and how many pixels; and the runs
// of rows (first, last) in which they differ.
struct Difference
{
    int mFirst = -1;
    int mLast = -1;
    int mPixels = 0;
    std::vector<std::pair<int, int>> mRows;
};

Difference Differ(const Picture& a, const Picture& b)
{
    Difference difference;
    for (int y = a.mHeight / 4; y < a.mHeight * 3 / 4; ++y)
    {
        bool differs = false;
        for (int x = 0; x < a.mWidth; ++x)
        {
            const auto p = a.At(x, y);
            const auto q = b.At(x, y);
            if (std::max({std::abs(p[0] - q[0]), std::abs(p[1] - q[1]), std::abs(p[2] - q[2])}) <= 60)
                continue;
            difference.mFirst = difference.mFirst < 0 ? x : std::min(difference.mFirst, x);
            difference.mLast = std::max(difference.mLast, x);
            ++difference.mPixels;
            differs = true;
        }
        if (!differs)
            continue;
        if (!difference.mRows.empty() && difference.mRows.back().second == y - 1)
            difference.mRows.back().second = y;
        else
            difference.mRows.push_back({y, y});
    }
    return difference;
}

TEST_P(ScenePictures, ABombOutOfViewShowsItsWholeWarningInsideTheScreensEdges)
{
    // 4:3 screens are the narrowest: the warning's place, 0.9 of the half
    // screen from the middle, lies closest to the edge.
    for (const auto& [width, height] : {std::pair{800, 600}, std::pair{960, 720}})
    {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        std::vector<std::string> steps = {"newgame", "frames 30", "toy 2"};
        for (const char* side : {"left", "right"})
            for (const char* age : {"0", "8"})
                for (const std::string& step : {"warn " + std::string(side) + " " + age, std::string("frames 3"),
                                                Shoot(std::string(side) + age + ".bmp")})
                    steps.push_back(step);
        Run("Fullscreen: false\r\nWidthWindowed: " + std::to_string(width) + "\r\nHeightWindowed: " +
                std::to_string(height) + "\r\n",
            steps);
        if (HasFatalFailure())
            return;
        // A bomb of age 0 shows no warning, one of 8 does: what differs is
        // the warning, which must show whole, clear of the screen's edge.
        const Difference left = Differ(Shot("left0.bmp"), Shot("left8.bmp"));
        EXPECT_GT(left.mPixels, 200) << "the warning shows";
        EXPECT_GT(left.mFirst, 4) << "the icon is whole";
        EXPECT_LT(left.mLast, width / 3) << "at the left";
        const Difference right = Differ(Shot("right0.bmp"), Shot("right8.bmp"));
        EXPECT_GT(right.mPixels, 200) << "the warning shows";
        EXPECT_LT(right.mLast, width - 5) << "the \"!\" is whole";
        EXPECT_GT(right.mFirst, width * 2 / 3) << "at the right";
    }
}

// Two bombs out of view in one direction, one hung just above the other:
// each warning shows whole, the second beside the first instead of over it.
TEST_P(ScenePictures, TwoBombsOutOfViewInOneDirectionShowTheirWarningsApart)
{
    std::vector<std::string> steps = {"newgame", "frames 30", "toy 2", "second 2"};
    for (const char* age : {"0", "8"})
        for (const std::string& step :
             {"warn left " + std::string(age), std::string("frames 3"), Shoot(std::string("two") + age + ".bmp")})
            steps.push_back(step);
    Run("Fullscreen: false\r\nWidthWindowed: 960\r\nHeightWindowed: 720\r\n", steps);
    if (HasFatalFailure())
        return;
    // What the ages change is the two warnings: two bands of rows, apart.
    const Difference two = Differ(Shot("two0.bmp"), Shot("two8.bmp"));
    EXPECT_GT(two.mPixels, 400) << "the warnings show";
    EXPECT_LT(two.mLast, 960 / 3) << "at the left";
    ASSERT_EQ(two.mRows.size(), 2u) << "two warnings, neither over the other";
    EXPECT_GT(two.mRows[1].first - two.mRows[0].second, 2);
    for (const auto& [top, bottom] : two.mRows)
        EXPECT_GT(bottom - top, 10) << "a whole line of text";
}

// How far, in pixels, the light of a chalk mark reaches from the centre
// along the unit direction (dx, dy); the cloth around it is dark green.
double ChalkReach(const Picture& picture, Point centre, double dx, double dy)
{
    double reach = 0.0;
    for (;; reach += 0.5)
    {
        const int x = int(std::lround(centre.x + dx * reach));
        const int y = int(std::lround(centre.y + dy * reach));
        if (x < 0 || y < 0 || x >= picture.mWidth || y >= picture.mHeight || picture.At(x, y)[0] < 130)
            return reach;
    }
}

TEST_P(ScenePictures, TheHeadSpotIsARoundChalkSpotOnTheHeadStringInFrontOfTheBall)
{
    // Straight down at the head spot: a quarter of the 100-inch bed in from
    // the end the ball starts at (x = -31.25), on the head string, which runs
    // across the table.
    Run("Fullscreen: false\r\nWidthWindowed: 1280\r\nHeightWindowed: 720\r\n",
        {"newgame", "frames 60", "look -25 0.001 8 -25 0 0", "frames 3", "place -25 0 0", "place -24 0 0",
         "place -25 3 0", "place -25 -3 0", Shoot("spot.bmp")});
    if (HasFatalFailure())
        return;
    const Picture cloth = Shot("spot.bmp");
    const Point spot = Place("point", 0);
    const Point inch = Place("point", 1);
    const double pixelsAnInch = std::hypot(inch.x - spot.x, inch.y - spot.y);
    ASSERT_GT(pixelsAnInch, 30.0);

    // Chalk white at the spot's centre: light, hardly tinted.
    const auto centre = cloth.At(int(spot.x), int(spot.y));
    EXPECT_GT(std::min({centre[0], centre[1], centre[2]}), 190) << centre[0] << " " << centre[1] << " " << centre[2];
    EXPECT_LT(std::max({centre[0], centre[1], centre[2]}) - std::min({centre[0], centre[1], centre[2]}), 40);

    // Round and an inch across: the same reach every way but along the string.
    const Point along = Place("point", 2);
    const double angle = std::atan2(along.y - spot.y, along.x - spot.x);
    double least = 1e9;
    double most = 0.0;
    for (int degrees = 30; degrees < 360; degrees += 30)
    {
        if (degrees == 180)
            continue;
        const double a = angle + degrees * M_PI / 180.0;
        const double reach = ChalkReach(cloth, spot, std::cos(a), std::sin(a));
        EXPECT_NEAR(reach, 0.5 * pixelsAnInch, 0.15 * pixelsAnInch) << degrees << " degrees from the string";
        least = std::min(least, reach);
        most = std::max(most, reach);
    }
    EXPECT_LT(most, least * 1.15) << "round, not cornered";

    // The string: a fainter chalk line, lighter than the cloth an inch to
    // either side of it, three inches each way from the spot.
    for (const Point& on : {along, Place("point", 3)})
    {
        const double side[2] = {-std::sin(angle) * pixelsAnInch, std::cos(angle) * pixelsAnInch};
        const int line = cloth.At(int(on.x), int(on.y))[0];
        for (const int sign : {-1, 1})
        {
            const int beside = cloth.At(int(on.x + sign * side[0]), int(on.y + sign * side[1]))[0];
            EXPECT_GT(line, beside + 30) << "at " << on.x << " " << on.y;
        }
    }
}

// What the frames of the title (its menu over the title scene) and of a game
// some seconds in ask of OpenGL: a draw costs at most 30 calls, everything
// else in the frame shared out among the draws; no call sets what the
// context holds already; nothing is read back; no texture unit is selected
// and no program bound for nothing; and the vertex bytes mapped (or uploaded) are at most 1.25
// times the bytes the draws read of them.
TEST_P(ScenePictures, AFrameSetsNothingTheContextHoldsReadsNothingBackAndMapsOnlyWhatItDraws)
{
    Run("Fullscreen: false\r\nWidthWindowed: 1280\r\nHeightWindowed: 720\r\n",
        {"title", "frames 30", "calls 60", "closemenus", "newgame", "frames 150", "calls 60"});
    if (HasFatalFailure())
        return;
    const std::string log = Log();
    const std::string tag = "Scene test: calls ";
    size_t at = log.find(tag);
    for (const char* moment : {"title", "game"})
    {
        ASSERT_NE(at, std::string::npos) << moment << "\n" << log;
        unsigned long long frames = 0, calls = 0, draws = 0, states = 0, uniforms = 0, reads = 0, units = 0,
                           unused = 0, mapped = 0, drawn = 0, idle = 0;
        ASSERT_EQ(sscanf(log.c_str() + at + tag.size(), "%llu frames %llu %llu %llu %llu %llu %llu %llu %llu %llu %llu",
                         &frames, &calls, &draws, &states, &uniforms, &reads, &units, &unused, &mapped, &drawn, &idle),
                  11)
            << moment;
        const size_t end = log.find('\n', log.find(tag, at + 1));
        SCOPED_TRACE(std::string(moment) + "\n" + log.substr(at, end - at));
        EXPECT_EQ(frames, 60u);
        EXPECT_GT(draws, 60u * 5) << "the frames draw";
        EXPECT_LE(calls, 30u * draws);
        EXPECT_EQ(states, 0u);
        EXPECT_EQ(uniforms, 0u);
        EXPECT_EQ(reads, 0u);
        EXPECT_EQ(unused, 0u) << "of " << units << " unit selections";
        EXPECT_EQ(idle, 0u) << "programs bound without a draw";
        // Both moments draw text, so something is mapped and drawn.
        ASSERT_GT(drawn, 0u);
        EXPECT_LE(mapped * 4, drawn * 5) << mapped << " bytes mapped, " << drawn << " drawn";
        at = log.find(tag, end);
    }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, ScenePictures, ::testing::ValuesIn(kScenePrograms),
                         [](const ::testing::TestParamInfo<NamedProgram>& info) { return std::string(info.param.mName); });
} // namespace
