// Plays the real program with a real X keyboard (xdotool): Return on the
// title menu starts a new game, the forward key held rolls the player's ball
// across the table with the camera following it, and a frame captured then
// shows the ball where the camera sees it. A test build
// of the program logs the ball and the camera and saves the frame.

#include "tests/app/e2e/E2ESupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using namespace e2e;

struct Sample
{
    float ball[3] = {};
    float camera[3] = {};
};

float Distance(const float a[3], const float b[3])
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Every ball line of the log, in order.
std::vector<Sample> Samples(const std::string& log)
{
    std::vector<Sample> samples;
    const std::string tag = "Ball test: ball ";
    for (size_t at = log.find(tag); at != std::string::npos; at = log.find(tag, at + 1))
    {
        Sample sample;
        if (sscanf(log.c_str() + at + tag.size(), "%f %f %f camera %f %f %f", &sample.ball[0], &sample.ball[1],
                   &sample.ball[2], &sample.camera[0], &sample.camera[1], &sample.camera[2]) == 6)
            samples.push_back(sample);
    }
    return samples;
}

// Waits until the ball lines of the log pass test; out receives the last one.
// False when the child ended or the limit passed.
template <typename Test>
bool WaitForSamples(pid_t pid, const std::filesystem::path& log, Test test, Sample& out)
{
    const auto end = std::chrono::steady_clock::now() + kStepLimit;
    int status = 0;
    while (std::chrono::steady_clock::now() < end && waitpid(pid, &status, WNOHANG) == 0)
    {
        const std::vector<Sample> samples = Samples(ReadWhole(log));
        if (!samples.empty() && test(samples))
        {
            out = samples.back();
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Mean colour of the pixels at a distance from (x, y) in [inner, outer).
std::array<float, 3> MeanColour(const Picture& picture, float x, float y, float inner, float outer)
{
    std::array<float, 3> sum = {};
    int count = 0;
    for (int py = int(y - outer); py <= int(y + outer); ++py)
    {
        for (int px = int(x - outer); px <= int(x + outer); ++px)
        {
            const float d = std::hypot(float(px) - x, float(py) - y);
            if (px < 0 || py < 0 || px >= picture.mWidth || py >= picture.mHeight || d < inner || d >= outer)
                continue;
            const std::array<int, 3> pixel = picture.At(px, py);
            for (int c = 0; c < 3; ++c)
                sum[c] += float(pixel[c]);
            ++count;
        }
    }
    for (float& channel : sum)
        channel = count > 0 ? channel / float(count) : 0.0f;
    return sum;
}

TEST(BrackwinBall, NewGameTheForwardKeyRollsTheBallTheCameraFollowsAndTheFrameShowsIt)
{
    const PrivateDisplay display("1024x768x24");
    if (!display.IsOpen())
        GTEST_SKIP() << "needs Xvfb";
    TempFolder home;
    const std::filesystem::path product = std::filesystem::path(home.Path()) / "My Games" / "Quendle";
    // The frame stays in the back buffer until the test build has read it.
    WriteConfig(product, std::string(kSmallWindow) + "VSync: false\r\nDelayPresentation: true\r\n");
    const std::string capture = (std::filesystem::path(home.Path()) / "ball.bmp").string();
    const pid_t pid =
        Spawn(MARROWBY_TOSK_BALL_TEST_PATH, ChildEnvironment(home.Path(), {"VELK_TEST_CAPTURE=" + capture}));
    ASSERT_GT(pid, 0);
    const std::filesystem::path log = product / "Logs" / "Log.txt";
    auto stop = [pid] { Kill(pid); };
    std::string failure;
    const Window window = WaitUntilRunning(pid, log, "Quendle", failure);
    ASSERT_NE(window, 0u) << failure;
    ASSERT_TRUE(Focus(window));

    // The title menu opens on "New Game".
    if (!WaitForInput(pid, log, "TitleMenu", 1) || !TapFor(pid, log, "Return", "Ball test: ball ", 1))
    {
        stop();
        FAIL() << "Return on the title menu started no game:\n" << ReadWhole(log);
    }
    // Launched up at the start, the ball comes down and settles on the bed.
    Sample before;
    const bool settled = WaitForSamples(
        pid, log,
        [](const std::vector<Sample>& samples) {
            size_t launched = samples.size();
            for (size_t i = 0; i < samples.size() && launched == samples.size(); ++i)
                launched = samples[i].ball[2] > 2.0f ? i : launched;
            const size_t n = samples.size();
            return n >= launched + 3 && std::fabs(samples[n - 1].ball[2] - 1.125f) < 0.2f &&
                   Distance(samples[n - 1].ball, samples[n - 2].ball) < 0.01f;
        },
        before);
    ASSERT_TRUE(settled) << "the ball did not settle on the bed:\n" << ReadWhole(log);

    // The forward key, held, rolls it.
    ASSERT_TRUE(RunXdotool({"keydown", "w"}));
    Sample rolling;
    const bool rolled = WaitForSamples(
        pid, log, [&before](const std::vector<Sample>& samples) { return Distance(before.ball, samples.back().ball) > 5.0f; },
        rolling);
    ASSERT_TRUE(RunXdotool({"keyup", "w"}));
    ASSERT_TRUE(rolled) << "the ball did not roll:\n" << ReadWhole(log);
    // A line from after the key went up.
    const size_t seen = Samples(ReadWhole(log)).size();
    Sample after;
    ASSERT_TRUE(WaitForSamples(
        pid, log, [seen](const std::vector<Sample>& samples) { return samples.size() > seen; }, after));
    const float distance = Distance(before.ball, after.ball);
    EXPECT_GT(distance, 5.0f) << "the ball rolled";
    // On the table: the toys dropping meanwhile may have bounced it up a little.
    EXPECT_GT(after.ball[2], 0.5f) << "on the table";
    EXPECT_LT(after.ball[2], 5.0f) << "on the table";
    // The camera came along, and stays behind and above the ball.
    EXPECT_GT(Distance(before.camera, after.camera), 0.5f * distance);
    EXPECT_LT(Distance(after.ball, after.camera), 30.0f);
    EXPECT_GT(after.camera[2], after.ball[2]);

    std::ofstream(capture + ".request") << "now";
    if (!WaitForText(pid, log, "Ball test: saved, ball at ", kStepLimit))
    {
        stop();
        FAIL() << "no frame saved:\n" << ReadWhole(log);
    }
    float x = 0.0f;
    float y = 0.0f;
    float radius = 0.0f;
    {
        const std::string text = ReadWhole(log);
        const std::string tag = "Ball test: saved, ball at ";
        ASSERT_EQ(sscanf(text.c_str() + text.rfind(tag) + tag.size(), "%f %f radius %f", &x, &y, &radius), 3);
    }
    ASSERT_TRUE(CloseWindowOf(pid, "Quendle"));
    int status = 0;
    if (WaitForExit(pid, kEndLimit, status) != 0)
    {
        stop();
        FAIL() << "the program did not end:\n" << ReadWhole(log);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    Picture frame;
    ASSERT_TRUE(ReadPicture(capture, frame));
    ASSERT_EQ(frame.mWidth, 640);
    ASSERT_EQ(frame.mHeight, 360);
    ASSERT_GT(x, radius);
    ASSERT_GT(y, radius);
    ASSERT_LT(x, 640.0f - radius);
    ASSERT_LT(y, 360.0f - radius);
    ASSERT_GT(radius, 4.0f) << "the ball is seen from its follow distance";
    // The ball's disc differs from the table around it.
    const std::array<float, 3> ball = MeanColour(frame, x, y, 0.0f, 0.7f * radius);
    const std::array<float, 3> around = MeanColour(frame, x, y, 1.6f * radius, 2.4f * radius);
    float difference = 0.0f;
    for (int c = 0; c < 3; ++c)
        difference += std::fabs(ball[c] - around[c]);
    EXPECT_GT(difference, 60.0f) << "ball " << ball[0] << "," << ball[1] << "," << ball[2] << " around " << around[0]
                                 << "," << around[1] << "," << around[2];
}
} // namespace
