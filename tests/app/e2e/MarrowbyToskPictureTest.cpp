// The engine's render path drawing in the real program: a test build runs
// console lines at set frames and saves the back buffer before the swap.
// The depth backdrop shows [Video] BackgroundColor in the pre-HUD and final
// targets ("outputrendertargets") and on screen; the brightness and
// high-performance settings choose the final pass's technique as they change;
// the engine's logo splash shows its logo while it plays;
// and in a window of another shape than the chosen resolution the picture is
// letterboxed with bars in the final clear colour. The engine's text draws:
// text in the console font lands inside its measured box, the console opened
// at start shows its backdrop and prompt, the frame-rate overlay shows when it
// is switched on, and a line typed on real keys shows on the console's prompt
// row with its cursor. The title menu shows its entries in the game's menu
// font. A dialog started by "initdialog" runs, and nothing draws it.

#include "tests/app/e2e/E2ESupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace e2e;

void ExpectColour(const Picture& picture, int x, int y, std::array<int, 3> expected, const char* what)
{
    const std::array<int, 3> pixel = picture.At(x, y);
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(pixel[channel], expected[channel], 2)
            << what << " at " << x << "," << y << " channel " << channel;
}

// Corners and centre of a rectangle of the picture.
void ExpectFilled(const Picture& picture, int left, int top, int width, int height, std::array<int, 3> expected,
                  const char* what)
{
    for (const auto& [x, y] : {std::pair{left, top}, std::pair{left + width - 1, top},
                               std::pair{left, top + height - 1}, std::pair{left + width - 1, top + height - 1},
                               std::pair{left + width / 2, top + height / 2}})
        ExpectColour(picture, x, y, expected, what);
}

class MarrowbyToskPicture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!getenv("DISPLAY"))
            GTEST_SKIP() << "needs a display (run under xvfb-run)";
        mProduct = std::filesystem::path(mHome.Path()) / "My Games" / "Quendle";
        // The captures land in the program's folder, its current folder: the
        // program runs from a folder of its own.
        mProgram = MakeRunFolder(mHome.Path(), MARROWBY_TOSK_PICTURE_TEST_PATH, IsProgramData);
    }

    std::filesystem::path Capture(int index) const
    {
        char name[64];
        snprintf(name, sizeof(name), "RENDER_TARGET_OUTPUT_%04d.bmp", index);
        return mProgram.parent_path() / name;
    }

    std::string Saved(const char* name) const { return (std::filesystem::path(mHome.Path()) / name).string(); }

    // video: lines of [Video]; top: more lines of the first section.
    void WriteConfig(const std::string& video, const std::string& top = std::string())
    {
        std::filesystem::create_directories(mProduct / "Config");
        std::ofstream(mProduct / "Config" / "Config.ini", std::ios::binary)
            << "DoLogging: true\r\nFixedEngineFPS: 30\r\n" << top
            << "[Video]\r\nVSync: false\r\nDelayPresentation: true\r\n" << video;
    }

    // Runs the program over the script until its "quit"; fails unless it ends cleanly.
    void Run(const std::string& script)
    {
        const std::string scriptPath = Saved("script.txt");
        std::ofstream(scriptPath, std::ios::binary) << script;
        const pid_t pid =
            Spawn(mProgram.string(), ChildEnvironment(mHome.Path(), {"VELK_TEST_SCRIPT=" + scriptPath}));
        ASSERT_GT(pid, 0);
        int status = 0;
        if (WaitForExit(pid, kRunLimit, status) != 0)
        {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            FAIL() << "the program did not end:\n" << Log();
        }
        ASSERT_TRUE(WIFEXITED(status)) << Log();
        EXPECT_EQ(WEXITSTATUS(status), 0) << Log();
        EXPECT_EQ(Log().find("GLSL"), std::string::npos) << "every built-in effect builds:\n" << Log();
        EXPECT_EQ(Log().find("is left out"), std::string::npos) << Log();
    }

    std::string Log() const { return ReadWhole(mProduct / "Logs" / "Log.txt"); }

    // The last box the test application logged for its text.
    bool LoggedTextBox(float box[4]) const
    {
        const std::string log = Log();
        const std::string tag = "Picture test: text box ";
        const size_t at = log.rfind(tag);
        return at != std::string::npos &&
               sscanf(log.c_str() + at + tag.size(), "%f %f %f %f", &box[0], &box[1], &box[2], &box[3]) == 4;
    }

    TempFolder mHome;
    std::filesystem::path mProduct;
    std::filesystem::path mProgram;
};

TEST_F(MarrowbyToskPicture, TheBackdropShowsTheBackgroundColourAndTheSettingsChooseTheFinalTechnique)
{
    WriteConfig("Fullscreen: false\r\nWidthWindowed: 640\r\nHeightWindowed: 360\r\nBackgroundColor: 1,0,0,1\r\n");
    Run("10 outputrendertargets\n"
        "12 @backbuffer " + Saved("red.bmp") + "\n"
        "14 set Video BackgroundColor 0.5,0.25,0,1\n"
        "16 @backbuffer " + Saved("plain.bmp") + "\n"
        "18 set Video Brightness 1\n"
        "20 @backbuffer " + Saved("bright.bmp") + "\n"
        "22 set HighPerfMode true\n"
        "26 @backbuffer " + Saved("fast.bmp") + "\n"
        "28 quit\n");
    if (HasFatalFailure())
        return;

    // The frame of the request binds the pre-HUD target, then the final one.
    for (int i = 0; i < 2; ++i)
    {
        Picture capture;
        ASSERT_TRUE(ReadPicture(Capture(i), capture)) << Capture(i);
        EXPECT_EQ(capture.mWidth, 640);
        EXPECT_EQ(capture.mHeight, 360);
        ExpectFilled(capture, 0, 0, 640, 360, {255, 0, 0}, i == 0 ? "pre-HUD target" : "final target");
    }
    EXPECT_FALSE(std::filesystem::exists(Capture(2))) << "one frame is captured";

    Picture red, plain, bright, fast;
    ASSERT_TRUE(ReadPicture(Saved("red.bmp"), red));
    ASSERT_TRUE(ReadPicture(Saved("plain.bmp"), plain));
    ASSERT_TRUE(ReadPicture(Saved("bright.bmp"), bright));
    ASSERT_TRUE(ReadPicture(Saved("fast.bmp"), fast));
    EXPECT_EQ(red.mWidth, 640);
    EXPECT_EQ(red.mHeight, 360);
    ExpectFilled(red, 0, 0, 640, 360, {255, 0, 0}, "red background");
    ExpectFilled(plain, 0, 0, 640, 360, {128, 64, 0}, "the new colour, next frame");
    // Brightness 1: each channel to the power 2^-1.
    ExpectFilled(bright, 0, 0, 640, 360, {180, 128, 0}, "FinalPassTechnique");
    // High-performance mode: the fast technique has no brightness.
    ExpectFilled(fast, 0, 0, 640, 360, {128, 64, 0}, "FinalPassTechnique_Fast");
}

TEST_F(MarrowbyToskPicture, AWideResolutionOnASquarerScreenIsLetterboxedInTheClearColour)
{
    // The program's own 4:3 screen: a 16:9 resolution in fullscreen covers it.
    PrivateDisplay display("1024x768x24");
    ASSERT_TRUE(display.IsOpen());
    WriteConfig("Fullscreen: true\r\nWidthFullscreen: 1024\r\nHeightFullscreen: 576\r\n"
                "BackgroundColor: 0.5,0.25,0,1\r\nBrightness: 1\r\n");
    Run("10 @backbuffer " + Saved("letterbox.bmp") + "\n12 quit\n");
    if (HasFatalFailure())
        return;

    Picture screen;
    ASSERT_TRUE(ReadPicture(Saved("letterbox.bmp"), screen));
    ASSERT_EQ(screen.mWidth, 1024);
    ASSERT_EQ(screen.mHeight, 768);
    // Viewport (0, 0.125, 1, 0.75): 96 rows of bars above and below.
    ExpectFilled(screen, 0, 0, 1024, 96, {128, 64, 0}, "top bar");
    ExpectFilled(screen, 0, 672, 1024, 96, {128, 64, 0}, "bottom bar");
    ExpectFilled(screen, 0, 96, 1024, 576, {180, 128, 0}, "the picture");
}
// Pixels of a rectangle whose red is above a level: text in white or grey
// over the blue background or the console's dark backdrop.
int BrightPixels(const Picture& picture, int left, int top, int right, int bottom, int level = 100)
{
    int count = 0;
    for (int y = std::max(top, 0); y <= std::min(bottom, picture.mHeight - 1); ++y)
        for (int x = std::max(left, 0); x <= std::min(right, picture.mWidth - 1); ++x)
            count += picture.At(x, y)[0] > level ? 1 : 0;
    return count;
}

const char* const kBlueScreen = "Fullscreen: false\r\nWidthWindowed: 640\r\nHeightWindowed: 360\r\n"
                                "BackgroundColor: 0,0,1,1\r\n";

TEST_F(MarrowbyToskPicture, TextInTheConsoleFontDrawsInsideItsMeasuredBox)
{
    WriteConfig(kBlueScreen);
    Run("6 @backbuffer " + Saved("before.bmp") + "\n"
        "8 @text 100 200 Quendle > help_\n"
        "9 @text 100 200 Quendle > help_\n"
        "10 @text 100 200 Quendle > help_\n"
        "10 @backbuffer " + Saved("text.bmp") + "\n"
        "12 quit\n");
    if (HasFatalFailure())
        return;

    float box[4] = {};
    ASSERT_TRUE(LoggedTextBox(box)) << Log();
    EXPECT_GT(box[2], 20.0f);
    EXPECT_GT(box[3], 5.0f);
    const int left = int(box[0]) - 1, top = int(box[1]) - 1;
    const int right = int(box[0] + box[2]) + 1, bottom = int(box[1] + box[3]) + 1;
    Picture before, text;
    ASSERT_TRUE(ReadPicture(Saved("before.bmp"), before));
    ASSERT_TRUE(ReadPicture(Saved("text.bmp"), text));
    EXPECT_EQ(BrightPixels(before, left, top, right, bottom), 0) << "nothing else draws there";
    EXPECT_GT(BrightPixels(text, left, top, right, bottom), 50);
    // Around the box the background is untouched.
    EXPECT_EQ(BrightPixels(text, left - 20, top - 20, right + 20, top - 2), 0);
    EXPECT_EQ(BrightPixels(text, left - 20, bottom + 2, right + 20, bottom + 20), 0);
    EXPECT_EQ(BrightPixels(text, right + 2, top, right + 20, bottom), 0);
}

TEST_F(MarrowbyToskPicture, TheConsoleOpenAtStartShowsItsBackdropAndPrompt)
{
    WriteConfig(kBlueScreen, "StartInConsole: true\r\n");
    Run("10 @backbuffer " + Saved("console.bmp") + "\n12 quit\n");
    if (HasFatalFailure())
        return;

    Picture screen;
    ASSERT_TRUE(ReadPicture(Saved("console.bmp"), screen));
    // The backdrop: opaque black at the top-left, fading to dark grey down to
    // the console's height; the blue background below it.
    ExpectColour(screen, 0, 0, {0, 0, 0}, "the backdrop's top-left");
    int height = 0;
    while (height < screen.mHeight && screen.At(0, height)[2] < 200)
        ++height;
    EXPECT_GE(height, 30) << "the console's backdrop covers its lines";
    ASSERT_LT(height, screen.mHeight) << "the backdrop ends at the console's height";
    ExpectFilled(screen, 0, height + 1, 640, screen.mHeight - height - 1, {0, 0, 255}, "below the console");
    // Translucent on the right: the blue shows through a quarter.
    EXPECT_NEAR(screen.At(639, 0)[2], 64, 4);
    // Its text, the prompt among it, in light colours over the backdrop.
    EXPECT_GT(BrightPixels(screen, 0, 0, 639, height - 1), 30);
}

TEST_F(MarrowbyToskPicture, TheFrameRateShowsWhenSwitchedOn)
{
    WriteConfig(kBlueScreen);
    Run("6 @backbuffer " + Saved("off.bmp") + "\n"
        "8 set ShowFPS true\n"
        "12 @backbuffer " + Saved("on.bmp") + "\n"
        "14 quit\n");
    if (HasFatalFailure())
        return;

    Picture off, on;
    ASSERT_TRUE(ReadPicture(Saved("off.bmp"), off));
    ASSERT_TRUE(ReadPicture(Saved("on.bmp"), on));
    // The first overlay line, at (8, 8) in the default font.
    EXPECT_EQ(BrightPixels(off, 0, 0, 200, 40), 0);
    EXPECT_GT(BrightPixels(on, 0, 0, 200, 40), 20);
    EXPECT_EQ(BrightPixels(on, 0, 60, 639, 359), 0) << "only the overlay";
}

TEST_F(MarrowbyToskPicture, TheTitleMenuShowsItsEntries)
{
    WriteConfig(kBlueScreen);
    Run("4 @backbuffer " + Saved("before.bmp") + "\n"
        "6 @title\n"
        "40 @backbuffer " + Saved("title.bmp") + "\n"
        "42 quit\n");
    if (HasFatalFailure())
        return;

    Picture before, title;
    ASSERT_TRUE(ReadPicture(Saved("before.bmp"), before));
    ASSERT_TRUE(ReadPicture(Saved("title.bmp"), title));
    // Menu space (1024 x 768) fills the height of 640 x 360, centred: 80
    // pixels beside it. The entries "NewGame", "Options", "Exit" are centred
    // on x 512 at y 520, 576 and 632.
    const float scale = 360.0f / 768.0f;
    const int centre = 80 + int(512.0f * scale);
    for (const float row : {520.0f, 576.0f, 632.0f})
    {
        const int y = int(row * scale);
        EXPECT_EQ(BrightPixels(before, centre - 60, y - 8, centre + 60, y + 8), 0) << "no menu yet, row " << row;
        EXPECT_GT(BrightPixels(title, centre - 60, y - 8, centre + 60, y + 8), 15) << "the text of row " << row;
    }
    // The rows are framed by the underlay and nothing is drawn beside the menu area.
    EXPECT_EQ(BrightPixels(title, 0, 240, 40, 300), 0);
    EXPECT_EQ(BrightPixels(title, 600, 240, 639, 300), 0);
}
} // namespace

namespace
{
// The dialog of "DialogSpeaker.ndd" (panel X 64, Y 64, W 600 of the 768-high
// menu screen) started by "initdialog" at 640 x 360 runs to its first node,
// which the consumer holds with its options, and nothing draws it: the frame
// stays the background colour, the panel's place included.
TEST_F(MarrowbyToskPicture, AStartedDialogRunsAndNothingDrawsIt)
{
    WriteConfig(kBlueScreen);
    Run("6 @backbuffer " + Saved("before.bmp") + "\n"
        "8 @dialog DialogSpeaker.ndd\n"
        "60 @backbuffer " + Saved("dialog.bmp") + "\n"
        "62 quit\n");
    if (HasFatalFailure())
        return;
    const std::string log = Log();
    ASSERT_EQ(log.find("Picture test: no entity"), std::string::npos) << log;
    EXPECT_NE(log.find("Picture test: dialog \"Quendle greets you, stranger.\", 2 visible options, option 1 selected"),
              std::string::npos)
        << log;

    Picture before, dialog;
    ASSERT_TRUE(ReadPicture(Saved("before.bmp"), before));
    ASSERT_TRUE(ReadPicture(Saved("dialog.bmp"), dialog));
    const float unit = 360.0f / 768.0f;
    const int left = int(64.0f * unit), top = int(64.0f * unit), right = int((64.0f + 600.0f) * unit);
    for (const Picture* picture : {&before, &dialog})
    {
        ExpectFilled(*picture, left, top, right - left, 100, {0, 0, 255}, "the panel's place");
        ExpectFilled(*picture, 0, 0, 640, 360, {0, 0, 255}, "the frame");
        EXPECT_EQ(BrightPixels(*picture, 0, 0, 639, 359, 50), 0) << "nothing drawn";
    }
}
} // namespace

namespace
{
// Real keys (xdotool) on the console of the running program: the grave key
// opens it, the typed line shows on the prompt row with the cursor blinking
// right behind it, and Return runs it, its output lengthening the console.
class MarrowbyToskConsoleTyping : public MarrowbyToskPicture
{
protected:
    // Asks the running program for count back buffers, "<name>_<n>.bmp" in
    // the test's folder, each after the first with the console's cursor
    // shown the other way, and waits for them.
    bool Capture(const char* name, int count)
    {
        const std::string trigger = Saved("capture.txt");
        std::ofstream(Saved("capture.new"), std::ios::binary) << count << " " << Saved(name) << "\n";
        std::filesystem::rename(Saved("capture.new"), trigger);
        const auto end = std::chrono::steady_clock::now() + kStepLimit;
        while (std::filesystem::exists(trigger) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return !std::filesystem::exists(trigger);
    }

    Picture Captured(const char* name, int index) const
    {
        Picture picture;
        EXPECT_TRUE(ReadPicture(Saved((std::string(name) + "_" + std::to_string(index) + ".bmp").c_str()), picture));
        return picture;
    }

    // The console's height: the backdrop covers the left edge down to it.
    static int ConsoleHeight(const Picture& picture)
    {
        int height = 0;
        while (height < picture.mHeight && picture.At(0, height)[2] < 200)
            ++height;
        return height;
    }

    // Whether column x of rows top to bottom holds a light pixel.
    static bool LitColumn(const Picture& picture, int x, int top, int bottom)
    {
        for (int y = top; y <= bottom; ++y)
            if (picture.At(x, y)[0] > 100)
                return true;
        return false;
    }
};

TEST_F(MarrowbyToskConsoleTyping, TypedTextShowsOnThePromptRowWithTheCursorBehindItAndRuns)
{
    const PrivateDisplay display("1024x768x24");
    ASSERT_TRUE(display.IsOpen());
    WriteConfig(kBlueScreen);
    std::ofstream(Saved("script.txt"), std::ios::binary) << "1 @watch " << Saved("capture.txt") << "\n";
    const pid_t pid = Spawn(MARROWBY_TOSK_PICTURE_TEST_PATH,
                            ChildEnvironment(mHome.Path(), {"VELK_TEST_SCRIPT=" + Saved("script.txt")}));
    ASSERT_GT(pid, 0);
    auto stop = [pid] {
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
    };
    const std::filesystem::path log = mProduct / "Logs" / "Log.txt";
    const Window window = WaitForText(pid, log, "#### Startup throttling threshold reached.", kStartLimit)
                              ? WaitForWindowOf(pid, "Quendle", kStepLimit)
                              : 0;
    if (window == 0)
    {
        stop();
        FAIL() << "no window:\n" << Log();
    }
    ASSERT_TRUE(Focus(window));

    ASSERT_TRUE(TapFor(pid, log, "grave", "Picture test: console opened", 1)) << Log();
    ASSERT_TRUE(Capture("open", 1));
    ASSERT_TRUE(TypeText("version"));
    ASSERT_TRUE(WaitForText(pid, log, "Picture test: console input version\r\n", kStepLimit)) << Log();
    ASSERT_TRUE(Capture("typed", 4)); // the cursor shown, hidden, shown, hidden
    ASSERT_TRUE(Tap("Return"));
    const bool ran = WaitForText(pid, mProduct / "Config" / "ConsoleMemory.txt", "MemoryLine00: version", kStepLimit);
    const bool captured = ran && Capture("ran", 1);
    EXPECT_TRUE(CloseWindowOf(pid, "Quendle"));
    int status = 0;
    if (WaitForExit(pid, kEndLimit, status) != 0)
    {
        stop();
        FAIL() << "the program did not end:\n" << Log();
    }
    ASSERT_TRUE(ran) << "the typed line did not run:\n" << Log();
    ASSERT_TRUE(captured);

    const std::string tag = "Picture test: console line height ";
    const size_t at = Log().find(tag);
    ASSERT_NE(at, std::string::npos) << Log();
    const int line = int(std::lround(std::stof(Log().substr(at + tag.size()))));
    ASSERT_GT(line, 4);

    // The prompt row is the console's last line but one: (lines + 1) x L
    // down, the console (lines + 3) x L high.
    const Picture open = Captured("open", 0);
    const int height = ConsoleHeight(open);
    ASSERT_LT(height, open.mHeight);
    const int top = height - 2 * line, bottom = height - line - 1;
    ASSERT_GE(top, 0);
    std::vector<Picture> typed;
    for (int i = 0; i < 4; ++i)
        typed.push_back(Captured("typed", i));
    ASSERT_EQ(ConsoleHeight(typed[0]), height) << "typing prints nothing";

    // Columns lit in every typed frame hold the prompt and the text; those lit
    // in some only, the blinking cursor.
    int lastSteady = -1, firstBlinking = -1, blinkingColumns = 0;
    for (int x = 0; x < open.mWidth; ++x)
    {
        int lit = 0;
        for (const Picture& frame : typed)
            lit += LitColumn(frame, x, top, bottom) ? 1 : 0;
        if (lit == int(typed.size()))
            lastSteady = x;
        else if (lit > 0)
        {
            ++blinkingColumns;
            if (firstBlinking < 0)
                firstBlinking = x;
        }
    }
    int lastOpen = -1;
    for (int x = 0; x < open.mWidth; ++x)
        if (LitColumn(open, x, top, bottom))
            lastOpen = x;
    EXPECT_GT(BrightPixels(typed[0], 0, top, open.mWidth - 1, bottom),
              BrightPixels(open, 0, top, open.mWidth - 1, bottom) + 30)
        << "the typed text shows on the prompt row";
    EXPECT_GT(lastSteady, lastOpen + 2 * line) << "seven characters behind the prompt";
    ASSERT_GT(blinkingColumns, 2) << "the cursor blinks";
    EXPECT_GT(firstBlinking, lastSteady - 1) << "the cursor stands behind the text";
    EXPECT_LT(firstBlinking, lastSteady + line) << "right behind it";

    // Return ran the line: its output lengthens the console.
    EXPECT_GE(ConsoleHeight(Captured("ran", 0)), height + line);
}

TEST_F(MarrowbyToskPicture, TheLogoSplashShowsTheLogoWhileItPlays)
{
    WriteConfig(kBlueScreen);
    std::string script = "0 @logosplash\n";
    const int frames[] = {20, 35, 50, 65, 80, 240};
    for (int frame : frames)
        script += std::to_string(frame) + " @backbuffer " + Saved(("splash" + std::to_string(frame) + ".bmp").c_str()) + "\n";
    Run(script + "250 quit\n");
    if (HasFatalFailure())
        return;

    // The logo's teal, pale blue and amber stand out from the blue background
    // and from black by their green.
    auto logoPixels = [](const Picture& picture) {
        int count = 0;
        for (int y = 0; y < picture.mHeight; ++y)
            for (int x = 0; x < picture.mWidth; ++x)
                count += picture.At(x, y)[1] > 60 ? 1 : 0;
        return count;
    };
    int most = 0;
    for (int frame : frames)
    {
        Picture picture;
        ASSERT_TRUE(ReadPicture(Saved(("splash" + std::to_string(frame) + ".bmp").c_str()), picture)) << frame;
        const int count = logoPixels(picture);
        if (frame == 240)
            EXPECT_EQ(count, 0) << "the splash is over";
        else
            most = std::max(most, count);
    }
    EXPECT_GT(most, 500) << Log();
}
} // namespace
