// Both programs read a player's files they cannot use as written. A
// "Config.ini" with numbers past where they break (Brightness 1e30, FOV nan,
// an infinite music volume; a mouse speed far below its slider is not): each
// is said on one line (log and stderr), used within its ends (the picture is
// as bright as the brightness allows, not white), and what the program writes
// back at quit is what it used. Values up to where they break are used and
// written back as written, and a fullscreen size set aside is set aside
// whole; at the brightness's held ends the menus can still be read, past
// them not; a quit is obeyed at once at a stream length of minutes. A bindings file of a later format, a console history
// that is not the console's and bindings beyond what the program keeps are
// kept aside and the program's own files written. And "DoLogging": start-up turns logging off,
// its default stays on ("listconfig" says so), and "reset DoLogging" turns
// logging on again, which the settings file keeps.

#include "tests/app/e2e/E2ESupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

namespace
{
using namespace e2e;

struct SettingsProgram
{
    const char* mName;
    const char* mPath;         // the program's picture-test build
    const char* mBindingsFile; // each program's own, in the Config folder
    const char* mBuildTag;     // what its bindings file names its input by
};

void PrintTo(const SettingsProgram& program, std::ostream* out)
{
    *out << program.mName;
}

using Colour = std::array<int, 3>;
using Pixels = std::vector<std::pair<int, int>>;

// The colour most of the pixels have.
Colour MostOf(const Picture& picture, const Pixels& pixels)
{
    std::map<Colour, int> counts;
    for (const auto& [x, y] : pixels)
        ++counts[picture.At(x, y)];
    Colour most{-1, -1, -1};
    int count = 0;
    for (const auto& [colour, seen] : counts)
    {
        if (seen > count)
        {
            most = colour;
            count = seen;
        }
    }
    return most;
}

class SettingsFiles : public ::testing::TestWithParam<SettingsProgram>
{
protected:
    void SetUp() override
    {
        if (!getenv("DISPLAY"))
            GTEST_SKIP() << "needs a display (run under xvfb-run)";
        mProduct = std::filesystem::path(mHome.Path()) / "My Games" / "Quendle";
        std::filesystem::create_directories(mProduct / "Config");
    }

    std::filesystem::path Config(const char* name) const { return mProduct / "Config" / name; }
    std::string Saved(const char* name) const { return (std::filesystem::path(mHome.Path()) / name).string(); }
    std::string Log() const { return ReadWhole(mProduct / "Logs" / "Log.txt"); }
    std::string Said() const { return ReadWhole(Saved("stderr.txt")); }

    // Runs the program over the script until its "quit"; fails unless it ends cleanly.
    void Run(const std::string& script)
    {
        const std::string scriptPath = Saved("script.txt");
        std::ofstream(scriptPath, std::ios::binary) << script;
        const pid_t pid = Spawn(GetParam().mPath, ChildEnvironment(mHome.Path(), {"VELK_TEST_SCRIPT=" + scriptPath}),
                                Saved("stderr.txt"));
        ASSERT_GT(pid, 0);
        int status = 0;
        if (WaitForExit(pid, kRunLimit, status) != 0)
        {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            FAIL() << "the program did not end:\n" << Log() << Said();
        }
        ASSERT_TRUE(WIFEXITED(status)) << Log() << Said();
        EXPECT_EQ(WEXITSTATUS(status), 0) << Log() << Said();
    }

    TempFolder mHome;
    std::filesystem::path mProduct;
};

// Numbers held in a range (Brightness) or to a finite number are said, used
// within it and written back as used; others (MouseScalar) are used and kept
// as written.
TEST_P(SettingsFiles, NumbersOutsideTheirHeldRangesAreSaidUsedWithinThemAndWrittenBackAsUsed)
{
    std::ofstream(Config("Config.ini"), std::ios::binary)
        << "DoLogging: true\r\nFixedEngineFPS: 30\r\nFOV: nan\r\n"
           "[Video]\r\nVSync: false\r\nDelayPresentation: true\r\nFullscreen: false\r\nWidthWindowed: 640\r\n"
           "HeightWindowed: 360\r\nBackgroundColor: 0.5,0.25,0,1\r\nBrightness: 1e30\r\n"
           "[Audio]\r\nMusicVolume: inf\r\n[Input]\r\nMouseScalar: -40\r\n";
    // A later program's bindings: magic, format version 99, this program's tag, then whatever it holds.
    const std::string later = std::string("xbnd") + std::string("\x63\0\0\0", 4) + GetParam().mBuildTag + "later";
    std::ofstream(Config(GetParam().mBindingsFile), std::ios::binary) << later;
    Run("10 @backbuffer " + Saved("bright.bmp") + "\n12 quit\n");
    if (HasFatalFailure())
        return;

    const std::string log = Log();
    const std::string said = Said();
    for (const char* line :
         {"Setting FOV \"nan\" is no finite number; the default 60.000000 is used",
          "Setting Video.Brightness \"1e30\" is outside -3.177156 to 10.375110; 10.375110 is used",
          "Setting Audio.MusicVolume \"inf\" is no finite number; the default 0.250000 is used"})
    {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
        EXPECT_NE(said.find(line), std::string::npos) << line << "\n" << said;
    }
    EXPECT_EQ(said.find("MouseScalar"), std::string::npos) << said;

    // The background colour 0.5, 0.25, 0 at brightness 10.375110: each
    // channel to the power 2^-10.375110, 254.87 and 254.73 of 255.
    // (Brightness 1e30 would raise it to the power 0: white.)
    Picture bright;
    ASSERT_TRUE(ReadPicture(Saved("bright.bmp"), bright)) << log;
    ASSERT_EQ(bright.mWidth, 640);
    ASSERT_EQ(bright.mHeight, 360);
    const std::array<int, 3> expected = {255, 255, 0};
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{639, 0}, std::pair{0, 359}, std::pair{639, 359},
                               std::pair{320, 180}})
    {
        const std::array<int, 3> drawn = bright.At(x, y);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(drawn[channel], expected[channel], 2) << x << "," << y << " channel " << channel;
    }

    // Written back at quit: what was used; a default is not written.
    const std::string config = ReadWhole(Config("Config.ini"));
    const size_t video = config.find("[Video]\r\n");
    const size_t input = config.find("[Input]\r\n");
    ASSERT_NE(video, std::string::npos) << config;
    ASSERT_NE(input, std::string::npos) << config;
    EXPECT_NE(config.find("Brightness: 10.375110\r\n", video), std::string::npos) << config;
    EXPECT_NE(config.find("MouseScalar: -40.000000\r\n", input), std::string::npos) << config;
    for (const char* key : {"FOV", "MusicVolume", "nan", "inf", "1e30"})
        EXPECT_EQ(config.find(key), std::string::npos) << key << "\n" << config;

    // The later program's bindings are kept aside; the program wrote its own.
    const std::filesystem::path bindings = Config(GetParam().mBindingsFile);
    EXPECT_EQ(ReadWhole(bindings.string() + ".unread"), later);
    EXPECT_EQ(ReadWhole(bindings).substr(0, 12), std::string("xbnd\x05\0\0\0", 8) + GetParam().mBuildTag);
    const std::string reason = bindings.string() + " is not used (its format version 99 is newer than 5";
    EXPECT_NE(log.find(reason), std::string::npos) << log;
    EXPECT_NE(said.find(reason), std::string::npos) << said;
}

// The filed values, each short of where it breaks, are used and written back
// as written, said nowhere; a fullscreen height below a window's least is set
// aside, and the width beside it with it: both are -1, the display's size,
// which is not written.
TEST_P(SettingsFiles, ValuesShortOfWhereTheyBreakAreUsedAsWrittenAndASizeSetAsideIsSetAsideWhole)
{
    std::ofstream(Config("Config.ini"), std::ios::binary)
        << "DoLogging: true\r\nFixedEngineFPS: 30\r\nFOV: 0.5\r\n"
           "[Video]\r\nVSync: false\r\nFullscreen: false\r\nWidthWindowed: 640\r\nHeightWindowed: 360\r\n"
           "WidthFullscreen: 640\r\nHeightFullscreen: 200\r\nBrightness: 1.5\r\n"
           "[Audio]\r\nStreamLength: 3\r\nStreamUpdatePercent: 0.02\r\n";
    Run("12 quit\n");
    if (HasFatalFailure())
        return;

    const std::string said = Said();
    EXPECT_NE(said.find("Setting Video.HeightFullscreen \"200\" is outside 240 to 2147483647; the default -1 is kept\n"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("Setting Video.WidthFullscreen \"640\" is set aside with Video.HeightFullscreen, which is -1; "
                        "the default -1 is kept\n"),
              std::string::npos)
        << said;
    // The lines on a setting's text: "Setting <key> "<text>" ...".
    size_t settingLines = 0;
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);)
        settingLines += line.rfind("Setting ", 0) == 0 && line.find(" \"") != std::string::npos ? 1 : 0;
    EXPECT_EQ(settingLines, 2u) << said;

    const std::string config = ReadWhole(Config("Config.ini"));
    for (const char* line : {"FOV: 0.500000\r\n", "Brightness: 1.500000\r\n", "StreamLength: 3.000000\r\n",
                             "StreamUpdatePercent: 0.020000\r\n"})
        EXPECT_NE(config.find(line), std::string::npos) << line << config;
    EXPECT_EQ(config.find("WidthFullscreen"), std::string::npos) << config;
    EXPECT_EQ(config.find("HeightFullscreen"), std::string::npos) << config;
}

// A quit is obeyed at any stream length. At 600 s the streaming thread
// sleeps two and a half minutes between its passes; the request to stop ends
// that sleep, so the shutdown does not wait out its limit (DeadlockCheckTime,
// 10 s) and warn of a deadlock.
TEST_P(SettingsFiles, AQuitIsObeyedAtAStreamLengthOfMinutes)
{
    std::ofstream(Config("Config.ini"), std::ios::binary)
        << "DoLogging: true\r\nFixedEngineFPS: 30\r\n[Video]\r\nVSync: false\r\nFullscreen: false\r\n"
           "WidthWindowed: 640\r\nHeightWindowed: 360\r\n[Audio]\r\nStreamLength: 600\r\n";
    Run("6 @title\n20 quit\n");
    if (HasFatalFailure())
        return;
    const std::string said = Said();
    EXPECT_EQ(said.find("Possible deadlock"), std::string::npos) << said;
    EXPECT_NE(ReadWhole(Config("Config.ini")).find("StreamLength: 600.000000\r\n"), std::string::npos);
}

// The brightness the settings hold, seen through the real final pass: the
// title menu over a black backdrop, its grey entries ("Options", "Exit",
// 128/255) over the underlay (19, 25, 50 over black). A line read just past
// an end is held at it (a "Config.ini" brightness of -3.177157, a console
// line of 10.375111), where the entries stand one 8-bit step from the
// underlay: 1 over black at the dark end, white over a red of 254 at the
// bright one. The same values set past the hold turn entries and underlay
// the same colour; 1.5 is used as written.
TEST_P(SettingsFiles, AtTheBrightnessEndsTheMenusGreyEntriesStandAStepFromTheirUnderlayAndPastThemNot)
{
    std::ofstream(Config("Config.ini"), std::ios::binary)
        << "DoLogging: true\r\nFixedEngineFPS: 30\r\n[Video]\r\nVSync: false\r\nDelayPresentation: true\r\n"
           "Fullscreen: false\r\nWidthWindowed: 640\r\nHeightWindowed: 360\r\nBackgroundColor: 0,0,0,1\r\n"
           "Brightness: -3.177157\r\n";
    Run("6 @title\n"
        "40 @backbuffer " + Saved("dark.bmp") + "\n"
        "41 set Video Brightness 10.375111\n"
        "44 @backbuffer " + Saved("bright.bmp") + "\n"
        "45 @brightness -3.177157\n"
        "48 @backbuffer " + Saved("pastdark.bmp") + "\n"
        "49 @brightness 10.375111\n"
        "52 @backbuffer " + Saved("pastbright.bmp") + "\n"
        "53 set Video Brightness 1.5\n"
        "56 @backbuffer " + Saved("filed.bmp") + "\n"
        "57 @brightness 0\n"
        "60 @backbuffer " + Saved("plain.bmp") + "\n"
        "62 quit\n");
    if (HasFatalFailure())
        return;
    const std::string log = Log();
    for (const char* line :
         {"Setting Video.Brightness \"-3.177157\" is outside -3.177156 to 10.375110; -3.177156 is used",
          "Setting Video.Brightness \"10.375111\" is outside -3.177156 to 10.375110; 10.375110 is used"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find("\"1.5\""), std::string::npos) << "used as written:\n" << log;

    // Where the entries below the selected one and their underlay are, as
    // the plain final pass draws them. Menu space (1024 x 768) fills the
    // height of 640 x 360: "Options" and "Exit" on rows 576 and 632, centred.
    Picture plain;
    ASSERT_TRUE(ReadPicture(Saved("plain.bmp"), plain));
    ASSERT_EQ(plain.mWidth, 640);
    ASSERT_EQ(plain.mHeight, 360);
    const float scale = 360.0f / 768.0f;
    Pixels grey;
    Pixels underlay;
    for (int y = int(560.0f * scale); y <= int(650.0f * scale); ++y)
    {
        for (int x = 80 + int(400.0f * scale); x <= 80 + int(624.0f * scale); ++x)
        {
            const Colour c = plain.At(x, y);
            if (c == Colour{128, 128, 128})
                grey.emplace_back(x, y);
            else if (c == Colour{19, 25, 50})
                underlay.emplace_back(x, y);
        }
    }
    ASSERT_GT(grey.size(), 100u) << "the entries' text";
    ASSERT_GT(underlay.size(), 500u) << "the underlay around it";

    const struct
    {
        const char* picture;
        Colour entries;
        Colour underlay;
        int within; // levels either way
    } expected[] = {
        {"dark.bmp", {1, 1, 1}, {0, 0, 0}, 0},                   // -3.177156: a step above black
        {"bright.bmp", {255, 255, 255}, {254, 255, 255}, 0},     // 10.375110: a step below white
        {"pastdark.bmp", {0, 0, 0}, {0, 0, 0}, 0},               // -3.177157
        {"pastbright.bmp", {255, 255, 255}, {255, 255, 255}, 0}, // 10.375111
        // 1.5: 128/255 to the power 2^-1.5 is 199.85/255, the underlay's
        // red, green and blue 101.5, 112.2 and 144.4.
        {"filed.bmp", {200, 200, 200}, {101, 112, 144}, 1},
    };
    for (const auto& e : expected)
    {
        SCOPED_TRACE(e.picture);
        Picture picture;
        ASSERT_TRUE(ReadPicture(Saved(e.picture), picture));
        const Colour entries = MostOf(picture, grey);
        const Colour drawnUnderlay = MostOf(picture, underlay);
        for (int channel = 0; channel < 3; ++channel)
        {
            EXPECT_NEAR(entries[channel], e.entries[channel], e.within) << channel;
            EXPECT_NEAR(drawnUnderlay[channel], e.underlay[channel], e.within) << channel;
        }
    }
}

// A console history the console did not write, and a valid bindings file with
// more bindings of controls this build lacks than the program keeps: both are
// said, and kept whole beside the files the program writes in their place.
TEST_P(SettingsFiles, AHistoryNotItsOwnAndBindingsBeyondWhatIsKeptAreKeptWhole)
{
    std::ofstream(Config("Config.ini"), std::ios::binary)
        << "DoLogging: true\r\nFixedEngineFPS: 30\r\n[Video]\r\nVSync: false\r\nFullscreen: false\r\n"
           "WidthWindowed: 640\r\nHeightWindowed: 360\r\n";
    const std::string diary = "Dear diary,\r\ntoday I beat the game.\r\n";
    std::ofstream(Config("ConsoleMemory.txt"), std::ios::binary) << diary;
    // A group this build lacks, of 1100 controls of one key each: 35 KB.
    std::string bindings = std::string("xbnd\x05\0\0\0", 8) + GetParam().mBuildTag;
    const auto word = [&bindings](uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bindings += static_cast<char>(value >> (8 * i));
    };
    const auto name = [&](const std::string& text) {
        word(static_cast<uint32_t>(text.size() + 1));
        bindings += text;
        bindings += '\0';
    };
    word(0);
    word(1);
    name("FutureGroup");
    word(1100);
    for (int i = 0; i < 1100; ++i)
    {
        name("Control" + std::to_string(1000 + i));
        word(1);  // one binding:
        word(1);  // a button
        word(1);  // of the keyboard
        word(60); // F3
    }
    std::ofstream(Config(GetParam().mBindingsFile), std::ios::binary) << bindings;
    Run("5 quit\n");
    if (HasFatalFailure())
        return;

    const std::string log = Log();
    const std::string said = Said();
    const std::string memory = Config("ConsoleMemory.txt").string();
    const std::string bindingsFile = Config(GetParam().mBindingsFile).string();
    for (const std::string& line :
         {memory + " is not used (it holds no remembered console line: the line \"Dear diary,\" is no remembered line",
          memory + " was not used: it is kept as " + memory + ".unread; writing a new one",
          bindingsFile + " was not read whole (the bindings of 77 controls this program does not know cannot be kept",
          bindingsFile + " was not read whole: it is kept as " + bindingsFile + ".unread; writing a new one"})
    {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
        EXPECT_NE(said.find(line), std::string::npos) << line << "\n" << said;
    }
    EXPECT_EQ(ReadWhole(memory + ".unread"), diary);
    EXPECT_EQ(ReadWhole(memory).find("diary"), std::string::npos);
    // Compared whole, not printed: 35 KB of bytes.
    EXPECT_TRUE(ReadWhole(bindingsFile + ".unread") == bindings);
    const std::string written = ReadWhole(bindingsFile);
    EXPECT_EQ(written.substr(0, 12), bindings.substr(0, 12));
    EXPECT_NE(written.find("Control2022"), std::string::npos);
    EXPECT_EQ(written.find("Control2023"), std::string::npos);
}

TEST_P(SettingsFiles, StartUpTurnsLoggingOffButItsDefaultStaysOnAndResetTurnsItOn)
{
    std::ofstream(Config("Config.ini"), std::ios::binary)
        << "FixedEngineFPS: 30\r\n[Video]\r\nVSync: false\r\nFullscreen: false\r\nWidthWindowed: 640\r\n"
           "HeightWindowed: 360\r\n";
    Run("5 listconfig\n6 reset DoLogging\n7 @consolelog\n8 quit\n");
    if (HasFatalFailure())
        return;

    // Off from the settings on: the start-up after them is not logged, the
    // console's lines after the reset are.
    const std::string log = Log();
    const size_t settingsRead = log.find("Loading config vars from file...\r\n");
    ASSERT_NE(settingsRead, std::string::npos) << log;
    EXPECT_EQ(log.find("NBaseGame::init"), std::string::npos) << log;
    EXPECT_NE(log.find("Picture test: console shows     DoLogging: false* (default: true)\r\n", settingsRead),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(": Exiting\r\n", settingsRead), std::string::npos) << log;
    // Written back as the player left it: the next start logs too.
    const std::string config = ReadWhole(Config("Config.ini"));
    EXPECT_NE(config.find("\nDoLogging: true\r\n"), std::string::npos) << config;
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, SettingsFiles,
                         ::testing::Values(SettingsProgram{"Marrowby_TOSK", MARROWBY_TOSK_PICTURE_TEST_PATH,
                                                           "ControlBindings.bnd", "tosk"},
                                           SettingsProgram{"Marrowby", MARROWBY_PICTURE_TEST_PATH,
                                                           "ControlBindings_VELK.bnd", "velk"}),
                         [](const auto& info) { return std::string(info.param.mName); });
} // namespace
