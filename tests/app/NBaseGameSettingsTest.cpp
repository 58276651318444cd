#include "app/NBaseGame.h"

#include "app/EngineSettings.h"
#include "platform/Platform.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/ServiceFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// By the names a player's Config.ini gives, not through the engine's keys.
NHashedString SectionId(const char* section)
{
    return section ? NHashedString::FromText(section) : gNullNameId;
}

NConfigVar& VarByText(const char* section, const char* key)
{
    return NConfigVarMgr::GetInstance().GetVar(SectionId(section), NHashedString::FromText(key));
}

// What the store writes to the settings file at path.
std::string WrittenSettings(const std::string& path)
{
    EXPECT_TRUE(NConfigVarMgr::GetInstance().WriteIni(path.c_str()));
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

class NBaseGameSettings : public AppTest
{
protected:
    void Set(const char* section, const char* key, const char* text)
    {
        ASSERT_TRUE(NConfigVarMgr::GetInstance().SetFromText(SectionId(section), NHashedString::FromText(key), text));
    }
};

struct SettingCase
{
    const char* section; // null: the general section
    const char* key;
    NConfigVarType type;
    float value;       // numbers and bools
    const char* name;  // name defaults
    bool hasCallback;
};

TEST_F(NBaseGameSettings, RegistersTheFortyTwoEngineSettingsInOrder)
{
    MakeGame()->RegisterSettings(1920, 1080);
    const SettingCase cases[] = {
        {nullptr, "Language", kConfigVarName, 0, "", true},
        {nullptr, "QuickStart", kConfigVarBool, 0, nullptr, false},
        {nullptr, "StartInConsole", kConfigVarBool, 0, nullptr, false},
        {nullptr, "ShowInitWarnings", kConfigVarBool, 1, nullptr, false},
        {nullptr, "FixedEngineFPS", kConfigVarFloat, 0, nullptr, true},
        {nullptr, "FixedGameFPS", kConfigVarFloat, 0, nullptr, true},
        {nullptr, "MinGameFPS", kConfigVarFloat, 10, nullptr, true},
        {nullptr, "RecGameFPS", kConfigVarFloat, 60, nullptr, true},
        {nullptr, "FOV", kConfigVarFloat, 75, nullptr, true},
        {nullptr, "ShowFPS", kConfigVarBool, 0, nullptr, false},
        {nullptr, "DemoMode", kConfigVarBool, 0, nullptr, false},
        {nullptr, "DemoModeHLD", kConfigVarInt, 2, nullptr, false},
        {nullptr, "DeadlockCheckTime", kConfigVarFloat, 10, nullptr, false},
        {nullptr, "DevMode", kConfigVarBool, 0, nullptr, false},
        {nullptr, "DoLogging", kConfigVarBool, 1, nullptr, true},
        {nullptr, "HighPerfMode", kConfigVarBool, 0, nullptr, true},
        {nullptr, "ShowPlayerBase", kConfigVarBool, 0, nullptr, false},
        {"Video", "WidthWindowed", kConfigVarInt, 1600, nullptr, false},
        {"Video", "HeightWindowed", kConfigVarInt, 900, nullptr, false},
        {"Video", "WidthFullscreen", kConfigVarInt, -1, nullptr, false},
        {"Video", "HeightFullscreen", kConfigVarInt, -1, nullptr, false},
        {"Video", "Fullscreen", kConfigVarBool, 1, nullptr, true},
        {"Video", "VSync", kConfigVarBool, 1, nullptr, true},
        {"Video", "DelayPresentation", kConfigVarBool, 0, nullptr, false},
        {"Video", "Brightness", kConfigVarFloat, 0, nullptr, true},
        {"Video", "BackgroundColor", kConfigVarVec4, 0, nullptr, true},
        {"Audio", "Volume", kConfigVarFloat, 0.7f, nullptr, true},
        {"Audio", "MusicVolume", kConfigVarFloat, 0.3f, nullptr, true},
        {"Audio", "SoundVolume", kConfigVarFloat, 0.7f, nullptr, true},
        {"Audio", "Mute", kConfigVarBool, 0, nullptr, true},
        {"Audio", "StreamLength", kConfigVarFloat, 0.32f, nullptr, false},
        {"Audio", "StreamUpdatePercent", kConfigVarFloat, 0.25f, nullptr, false},
        {"Audio", "StreamWriteDelay", kConfigVarFloat, 0.05f, nullptr, true},
        {"Audio", "MuteWhenUnfocused", kConfigVarBool, 0, nullptr, false},
        {"Input", "MouseScalar", kConfigVarFloat, 0, nullptr, true},
        {"Input", "MouseAccel", kConfigVarFloat, 0, nullptr, true},
        {"Input", "MousePivot", kConfigVarFloat, 10, nullptr, true},
        {"Input", "LockCursor", kConfigVarBool, 0, nullptr, true},
        {"Input", "Controller", kConfigVarName, 0, "", false},
        {"Input", "UsePreferredController", kConfigVarBool, 1, nullptr, false},
        {"Input", "GlyphSet", kConfigVarName, 0, "", true},
        {"Input", "ShowDeviceGUIDs", kConfigVarBool, 0, nullptr, false},
    };
    ASSERT_EQ(sizeof(cases) / sizeof(cases[0]), 42u);

    // Registration order within each section.
    std::vector<std::string> expected[4];
    const char* sections[4] = {nullptr, "Video", "Audio", "Input"};
    for (const SettingCase& c : cases)
    {
        for (int s = 0; s < 4; ++s)
        {
            if ((c.section == nullptr) == (sections[s] == nullptr) &&
                (!c.section || std::string(c.section) == sections[s]))
                expected[s].push_back(c.key);
        }
    }
    for (int s = 0; s < 4; ++s)
    {
        const NHashedString sectionId = sections[s] ? NHashedString::FromText(sections[s]) : gNullNameId;
        const NKeyedArray& section = NConfigVarMgr::GetInstance().GetSection(sectionId);
        ASSERT_EQ(section.mVars.GetCount(), expected[s].size());
        for (uint32_t i = 0; i < section.mVars.GetCount(); ++i)
            EXPECT_STREQ(section.mVars[i].mName.GetText(), expected[s][i].c_str());
    }
    // The web service's host is no setting.
    EXPECT_EQ(NConfigVarMgr::GetInstance().GetSection(NHashedString::FromText("Online")).mVars.GetCount(), 0u);

    for (const SettingCase& c : cases)
    {
        SCOPED_TRACE(c.key);
        const NConfigVar& var = VarByText(c.section, c.key);
        EXPECT_EQ(var.mType, c.type);
        EXPECT_EQ(var.mCallback != nullptr, c.hasCallback);
        EXPECT_FALSE(var.DiffersFromDefault());
        switch (c.type)
        {
        case kConfigVarInt:
            EXPECT_EQ(var.mDefault.mInt, static_cast<int32_t>(c.value));
            break;
        case kConfigVarFloat:
            EXPECT_FLOAT_EQ(var.mDefault.mFloat, c.value);
            break;
        case kConfigVarBool:
            EXPECT_EQ(var.mDefault.mBool, c.value != 0.0f);
            break;
        case kConfigVarName:
            EXPECT_EQ(var.mDefault.mName, gEmptyNameId);
            break;
        default:
            EXPECT_FLOAT_EQ(var.mDefault.mVec4[3], 1.0f);
            break;
        }
    }
}

// An ordered range that holds the value.
template <typename T>
void ExpectRangeHolds(T minimum, T maximum, T value)
{
    EXPECT_LT(minimum, maximum);
    EXPECT_GE(value, minimum);
    EXPECT_LE(value, maximum);
}

// A number's range is a menu slider's track, or the ends values read are
// held in where one past them breaks what reads it, or both; either holds
// its default, and the sliders' tracks are the menus' own.
TEST_F(NBaseGameSettings, RangesHoldTheirDefaultsAndOnlyThoseThatMustHoldValues)
{
    MakeGame()->RegisterSettings(1920, 1080);
    const std::vector<std::string> held = {"FOV",           "WidthWindowed",    "HeightWindowed", "WidthFullscreen",
                                           "HeightFullscreen", "Brightness",     "StreamLength"};
    const std::vector<std::string> sliders = {"FOV",          "Brightness",           "Volume",
                                              "MusicVolume",  "SoundVolume",          "MouseScalar",
                                              "MouseAccel",   "MousePivot",           "ColorBlindCorrection",
                                              "ColorBlindSimulation", "ScreenShake",  "Flashing"};
    std::vector<std::string> heldFound;
    std::vector<std::string> slidersFound;
    int numbers = 0;
    for (const NKeyedArray& section : NConfigVarMgr::GetInstance().GetSectionList(gNullNameId))
    {
        for (const NConfigVar& var : section.mVars)
        {
            SCOPED_TRACE(var.mName.GetText());
            if (var.mType != kConfigVarInt && var.mType != kConfigVarFloat && var.mType != kConfigVarVec4)
                continue;
            ++numbers;
            if (!var.mHasRange)
            {
                EXPECT_FALSE(var.mHeldInRange);
                continue;
            }
            const std::string name = var.mName.GetText();
            if (var.mStep.mWords[0] != 0)
            {
                slidersFound.push_back(name);
                ExpectRangeHolds(var.mMinimum.mFloat, var.mMaximum.mFloat, var.mDefault.mFloat);
            }
            if (!var.mHeldInRange)
                continue;
            heldFound.push_back(name);
            // A fullscreen side's default -1, the display's size, lies below
            // its ends, those of a window's sides.
            if (name == "WidthFullscreen" || name == "HeightFullscreen")
            {
                EXPECT_EQ(var.mDefault.mInt, -1);
                ExpectRangeHolds(var.mLowest.mInt, var.mHighest.mInt, name == "WidthFullscreen" ? 320 : 240);
                EXPECT_EQ(var.mLowest.mInt, name == "WidthFullscreen" ? 320 : 240);
            }
            else if (var.mType == kConfigVarInt)
                ExpectRangeHolds(var.mLowest.mInt, var.mHighest.mInt, var.mDefault.mInt);
            else
                ExpectRangeHolds(var.mLowest.mFloat, var.mHighest.mFloat, var.mDefault.mFloat);
        }
    }
    EXPECT_EQ(numbers, 27); // 20 floats, 6 integers and the background colour
    EXPECT_EQ(heldFound, held);
    EXPECT_EQ(slidersFound, sliders);
    // The brightness menu's slider, from -1 to 1 in steps of 0.05.
    const NConfigVar& brightness = VarByText("Video", "Brightness");
    EXPECT_FLOAT_EQ(brightness.mMinimum.mFloat, -1.0f);
    EXPECT_FLOAT_EQ(brightness.mMaximum.mFloat, 1.0f);
    EXPECT_FLOAT_EQ(brightness.mStep.mFloat, 0.05f);
}

// What a file or console line past a held end leaves in the setting, and
// what the reactions then carry on. Text that is not wholly a value of its
// setting's type is read as the type reads it (the number it starts with, 0
// or false without one), then held; a fullscreen side below a window's least
// gives the default, and no finite number the default everywhere. Each is
// said on one line.
TEST_F(NBaseGameSettings, NumbersReadPastTheirHeldEndsAreHeldAtThem)
{
    TestGame* game = MakeGame();
    game->RegisterSettings(1920, 1080);
    const struct
    {
        const char* section;
        const char* key;
        const char* text;
        float used; // the first float, the integer or the bool
    } cases[] = {
        {"Video", "Brightness", "1e30", 10.37511f},
        {"Video", "Brightness", "-4", -3.177156f},
        {nullptr, "FOV", "nan", 75.0f},
        {nullptr, "FOV", "0", 0.000001f},
        {nullptr, "FOV", "720", 179.999985f},
        {"Video", "WidthWindowed", "10", 320.0f},
        {"Video", "WidthFullscreen", "-640", -1.0f},
        {"Audio", "MusicVolume", "inf", 0.3f},
        {nullptr, "DeadlockCheckTime", "nan", 10.0f},
        {nullptr, "FixedGameFPS", "-inf", 0.0f},
        {"Input", "MouseAccel", "inf", 0.0f},
        {"Video", "BackgroundColor", "1e39, 0, 0, 1", 0.0f},
        {"Audio", "StreamLength", "0", 0.046446f},
        {"Audio", "StreamUpdatePercent", "inf", 0.25f},
        {"Audio", "Volume", "loud", 0.0f},
        {"Video", "BackgroundColor", "text", 0.0f},
        {nullptr, "DemoModeHLD", "nan", 0.0f},
        {nullptr, "DemoModeHLD", "-99999999999", -2147483648.0f},
        {nullptr, "MinGameFPS", "0.5abc", 0.5f},
        {nullptr, "FOV", "", 0.000001f},
        {nullptr, "FOV", "1e39", 179.999985f},
        {"Video", "VSync", "sometimes", 0.0f},
        {"Video", "WidthWindowed", "1024px", 1024.0f},
        {"Video", "WidthFullscreen", "1", -1.0f},
        {"Video", "HeightFullscreen", "1", -1.0f},
        {"Video", "WidthFullscreen", "0", -1.0f},
        {"Video", "HeightFullscreen", "239", -1.0f},
        // The first values past where they break (a field of view below
        // 0.0000005 would be written back as 0.000000).
        {nullptr, "FOV", "0.0000004999", 0.000001f},
        {nullptr, "FOV", "180", 179.999985f},
        {"Video", "Brightness", "-3.177157", -3.177156f},
        {"Video", "Brightness", "10.375111", 10.37511f},
        {"Audio", "StreamLength", "0.046445", 0.046446f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + ": " + c.text);
        testing::internal::CaptureStderr();
        Set(c.section, c.key, c.text);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(std::string(c.key) + " \"" + c.text + "\""), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        const NConfigVar& var = VarByText(c.section, c.key);
        if (var.mType == kConfigVarInt)
            EXPECT_EQ(var.mValue.mInt, static_cast<int32_t>(c.used));
        else if (var.mType == kConfigVarBool)
            EXPECT_EQ(var.mValue.mBool, c.used != 0.0f);
        else
            EXPECT_FLOAT_EQ(var.mValue.mFloat, c.used);
    }
    // A fixed game rate the file names in words reads as 0: off, as by default.
    Set(nullptr, "FixedGameFPS", "30");
    testing::internal::CaptureStderr();
    Set(nullptr, "FixedGameFPS", "text");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Setting FixedGameFPS \"text\" is not wholly a number; 0.000000 is used\n");
    EXPECT_FLOAT_EQ(VarByText(nullptr, "FixedGameFPS").mValue.mFloat, 0.0f);
    // The least fullscreen mode a window may have is kept, and so is the
    // most 32 bits hold, as for a window.
    Set("Video", "WidthFullscreen", "320");
    Set("Video", "HeightFullscreen", "240");
    EXPECT_EQ(EngineSettings::kWidthFullscreen.Get(), 320);
    EXPECT_EQ(EngineSettings::kHeightFullscreen.Get(), 240);
    Set("Video", "WidthFullscreen", "2147483647");
    Set("Video", "HeightFullscreen", "2147483647");
    EXPECT_EQ(EngineSettings::kWidthFullscreen.Get(), 2147483647);
    EXPECT_EQ(EngineSettings::kHeightFullscreen.Get(), 2147483647);
    Set("Video", "WidthWindowed", "16385");
    Set("Video", "HeightWindowed", "2147483647");
    EXPECT_EQ(EngineSettings::kWidthWindowed.Get(), 16385);
    EXPECT_EQ(EngineSettings::kHeightWindowed.Get(), 2147483647);
    // The brightest the picture gets: each channel to the power 2^-10.375110.
    Set("Video", "Brightness", "1e30");
    EXPECT_FLOAT_EQ(game->GetBrightnessFactor(), std::pow(2.0f, -10.37511f));
}

// A fullscreen size with a side of -1 follows the display: the side the
// file gives beside one set aside is set aside with it, and neither is
// written back (-1 is their default).
TEST_F(NBaseGameSettings, AFullscreenSizeSetAsideIsSetAsideWhole)
{
    MakeGame()->RegisterSettings(1920, 1080);
    const std::string file = "[Video]\r\nWidthFullscreen: 640\r\nHeightFullscreen: 200\r\n";
    testing::internal::CaptureStderr();
    NConfigVarMgr::GetInstance().ReadIniText(file.c_str(), uint32_t(file.size()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Setting Video.HeightFullscreen \"200\" is outside 240 to 2147483647; the default -1 is kept\n"
              "Setting Video.WidthFullscreen \"640\" is set aside with Video.HeightFullscreen, which is -1; the "
              "default -1 is kept\n");
    EXPECT_EQ(EngineSettings::kWidthFullscreen.Get(), -1);
    EXPECT_EQ(EngineSettings::kHeightFullscreen.Get(), -1);
    const std::string path = ::testing::TempDir() + "FullscreenSetAside.ini";
    const std::string saved = WrittenSettings(path);
    EXPECT_EQ(saved.find("Fullscreen"), std::string::npos) << saved;
    std::remove(path.c_str());
}

// The brightness factor the final pass raises each channel to, as the game
// computes it, and what the menus show with it: their grey entries (128/255,
// NMenu's grey) over the underlay drawn over black (24/255 red at 200/255,
// the panel's darkest channel) with their black shadows. The 8-bit picture
// rounds each level to the nearest step, so the grey stands a step from
// black while its level is above half a step, and the underlay a step below
// the grey's white while its level is below 254.5. The ends the settings
// hold are at those half steps, to the precision of the drawing device's
// power (a thousandth of a step); the brightnesses measured either side of
// them lie either side in the levels too.
TEST_F(NBaseGameSettings, TheBrightnessEndsAreWhereTheEightBitPictureStopsTellingTheMenusGreyEntriesFromTheirBackdrop)
{
    TestGame* game = MakeGame();
    game->RegisterSettings(1920, 1080);
    const double grey = 128.0 / 255.0;
    const double underlay = 24.0 / 255.0 * 200.0 / 255.0;
    // Output levels before rounding to 8 bits.
    const auto level = [&](double colour) { return 255.0 * std::pow(colour, double(game->GetBrightnessFactor())); };
    const NConfigVar& var = EngineSettings::kBrightness.Var();
    EngineSettings::kBrightness.Set(var.mLowest.mFloat);
    EXPECT_NEAR(level(grey), 0.5, 0.001);
    EngineSettings::kBrightness.Set(-3.175f);
    EXPECT_GT(level(grey), 0.5) << "a step above black";
    EngineSettings::kBrightness.Set(-3.18f);
    EXPECT_LT(level(grey), 0.5) << "black";
    EngineSettings::kBrightness.Set(var.mHighest.mFloat);
    EXPECT_NEAR(level(underlay), 254.5, 0.001);
    EXPECT_GT(level(grey), 254.5) << "the grey is white already";
    EngineSettings::kBrightness.Set(10.35f);
    EXPECT_LT(level(underlay), 254.5) << "a step below white";
    EngineSettings::kBrightness.Set(10.4f);
    EXPECT_GT(level(underlay), 254.5) << "white";
}

float gMouse[3];
int gMouseCalls = 0;

// Installs an input handler that writes down what the mouse reaction gives it.
void RecordMouseSettings(TestGame* game)
{
    gMouseCalls = 0;
    static FakeInput input;
    game->GetServices().input = input.Use();
    input.setMouseSettings = [](float scale, float accel, float pivot) {
        gMouse[0] = scale;
        gMouse[1] = accel;
        gMouse[2] = pivot;
        ++gMouseCalls;
    };
}

// Numbers short of where they break (those whose range is a slider's track
// only, or that have none, whatever they are) are used as written, said
// nowhere, saved as they are and read back as themselves; the reactions make
// of them what they make of any value. Among them the held ends and the filed
// examples: FOV 0.5, Brightness 1.5, StreamLength 3, StreamUpdatePercent 0.02.
TEST_F(NBaseGameSettings, NumbersShortOfWhereTheyBreakAreUsedAsWritten)
{
    TestGame* game = MakeGame();
    RecordMouseSettings(game);
    game->RegisterSettings(1920, 1080);
    const struct
    {
        const char* section;
        const char* key;
        const char* text;
        float used; // the first float or the integer
        const char* saved;
    } cases[] = {
        {"Input", "MouseScalar", "7", 7.0f, "MouseScalar: 7.000000"},
        {"Input", "MouseAccel", "3", 3.0f, "MouseAccel: 3.000000"},
        {"Input", "MousePivot", "0.5", 0.5f, "MousePivot: 0.500000"},
        {"Video", "BackgroundColor", "7, -1, 0, 1", 7.0f, "BackgroundColor: 7.000000, -1.000000, 0.000000, 1.000000"},
        {nullptr, "FixedEngineFPS", "-30", -30.0f, "FixedEngineFPS: -30.000000"},
        {nullptr, "FixedGameFPS", "1e9", 1e9f, "FixedGameFPS: 1000000000.000000"},
        {nullptr, "MinGameFPS", "5000", 5000.0f, "MinGameFPS: 5000.000000"},
        {nullptr, "RecGameFPS", "-1", -1.0f, "RecGameFPS: -1.000000"},
        {nullptr, "DeadlockCheckTime", "0.5", 0.5f, "DeadlockCheckTime: 0.500000"},
        {nullptr, "DeadlockCheckTime", "-5", -5.0f, "DeadlockCheckTime: -5.000000"},
        {nullptr, "DeadlockCheckTime", "86400", 86400.0f, "DeadlockCheckTime: 86400.000000"},
        {nullptr, "DemoModeHLD", "9", 9.0f, "DemoModeHLD: 9"},
        {"Audio", "Volume", "3", 3.0f, "Volume: 3.000000"},
        {"Audio", "MusicVolume", "-2", -2.0f, "MusicVolume: -2.000000"},
        {"Audio", "StreamWriteDelay", "-1", -1.0f, "StreamWriteDelay: -1.000000"},
        {"Accessibility", "ScreenShake", "5", 5.0f, "ScreenShake: 5.000000"},
        {"Accessibility", "Flashing", "-1", -1.0f, "Flashing: -1.000000"},
        {"Accessibility", "ColorBlindCorrection", "2", 2.0f, "ColorBlindCorrection: 2.000000"},
        {nullptr, "FOV", "0.5", 0.5f, "FOV: 0.500000"},
        {nullptr, "FOV", "0.000001", 0.000001f, "FOV: 0.000001"},
        {nullptr, "FOV", "179.999985", 179.999985f, "FOV: 179.999985"},
        {"Video", "Brightness", "1.5", 1.5f, "Brightness: 1.500000"},
        {"Video", "Brightness", "-2.5", -2.5f, "Brightness: -2.500000"},
        {"Video", "Brightness", "-3.177156", -3.177156f, "Brightness: -3.177156"},
        {"Video", "Brightness", "10.375110", 10.37511f, "Brightness: 10.375110"},
        {"Audio", "StreamLength", "3", 3.0f, "StreamLength: 3.000000"},
        {"Audio", "StreamLength", "0.046446", 0.046446f, "StreamLength: 0.046446"},
        {"Audio", "StreamLength", "1521.742798", 1521.742798f, "StreamLength: 1521.742798"},
        {"Audio", "StreamUpdatePercent", "0.02", 0.02f, "StreamUpdatePercent: 0.020000"},
        {"Audio", "StreamUpdatePercent", "0", 0.0f, "StreamUpdatePercent: 0.000000"},
        {"Audio", "StreamUpdatePercent", "1e6", 1e6f, "StreamUpdatePercent: 1000000.000000"},
    };
    const std::string path = ::testing::TempDir() + "NumbersUsedAsWritten.ini";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + ": " + c.text);
        testing::internal::CaptureStderr();
        Set(c.section, c.key, c.text);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        const NConfigVar& var = VarByText(c.section, c.key);
        if (var.mType == kConfigVarInt)
            EXPECT_EQ(var.mValue.mInt, static_cast<int32_t>(c.used));
        else
            EXPECT_FLOAT_EQ(var.mValue.mFloat, c.used);
        const std::string saved = WrittenSettings(path);
        EXPECT_NE(saved.find(std::string(c.saved) + "\r\n"), std::string::npos) << saved;
        const uint32_t used = var.mValue.mWords[0];
        testing::internal::CaptureStderr();
        ASSERT_TRUE(NConfigVarMgr::GetInstance().ReadIni(path.c_str()));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(VarByText(c.section, c.key).mValue.mWords[0], used) << "read back as written";
        if (c.section && std::string(c.section) == "Input")
        {
            // Scale 8, acceleration 4, and a pivot of at least 1.
            const float expected[] = {std::string(c.key) == "MouseScalar" ? 8.0f : gMouse[0],
                                      std::string(c.key) == "MouseAccel" ? 4.0f : gMouse[1],
                                      std::string(c.key) == "MousePivot" ? 1.0f : gMouse[2]};
            for (int i = 0; i < 3; ++i)
                EXPECT_FLOAT_EQ(gMouse[i], expected[i]);
        }
    }
    // The clear colour packs each channel within 0 to 255.
    static std::vector<int> clear;
    static FakeRender render;
    game->GetServices().render = render.Use();
    render.setFinalClearColor = [](const uint8_t* rgba) { clear.assign(rgba, rgba + 4); };
    Set("Video", "BackgroundColor", "7, -1, 0, 1");
    EXPECT_EQ(clear, (std::vector<int>{255, 0, 0, 255}));
    // The frame clock reads a rate of 0 or less as off.
    EXPECT_FLOAT_EQ(game->GetClock().mFixedEngineDelta, 0.0f);
    EXPECT_FLOAT_EQ(game->GetClock().mFixedGameStep, 1e-9f);
    EXPECT_FLOAT_EQ(game->GetClock().mRecordStep, 0.0f);
    // The colour modes come round: 7 is mode 2.
    Set("Accessibility", "ColorBlindType", "7");
    EXPECT_EQ(EngineSettings::kColorBlindType.Get(), 2);
    Set("Accessibility", "ColorBlindType", "-1");
    EXPECT_EQ(EngineSettings::kColorBlindType.Get(), 4);
    std::remove(path.c_str());
}

TEST(DefaultWindowSize, IsTheLargestListedSizeStrictlySmallerThanTheDesktop)
{
    const int32_t cases[][4] = {
        {1920, 1080, 1600, 900}, {1600, 900, 1280, 720}, {1601, 901, 1600, 900}, {1024, 768, 800, 600},
        {800, 600, 640, 480},    {640, 480, 320, 240},   {320, 200, 320, 240},
    };
    for (const auto& c : cases)
    {
        int32_t w = 0;
        int32_t h = 0;
        DefaultWindowSize(c[0], c[1], w, h);
        EXPECT_EQ(w, c[2]) << c[0] << "x" << c[1];
        EXPECT_EQ(h, c[3]) << c[0] << "x" << c[1];
    }
}

TEST(MouseSettings, ScalarAccelerationAndPivotFollowTheRules)
{
    const float cases[][6] = {
        // scalar, accel, pivot -> scale, accel, pivot
        {-1.0f, 0.0f, 10.0f, 0.5f, 1.0f, 10.0f},
        {1.0f, -5.0f, 0.5f, 2.0f, 1.0f, 1.0f},
        {0.0f, 2.0f, 3.0f, 1.0f, 3.0f, 3.0f},
        {-3.0f, 0.5f, 1.0f, 0.25f, 1.5f, 1.0f},
    };
    for (const auto& c : cases)
    {
        float scale = 0.0f;
        float accel = 0.0f;
        float pivot = 0.0f;
        NBaseGame::ComputeMouseSettings(c[0], c[1], c[2], scale, accel, pivot);
        EXPECT_FLOAT_EQ(scale, c[3]);
        EXPECT_FLOAT_EQ(accel, c[4]);
        EXPECT_FLOAT_EQ(pivot, c[5]);
    }
}

TEST_F(NBaseGameSettings, ChangeReactionsReachTheirSubsystemsOnlyWhenTheyExist)
{
    TestGame* game = MakeGame();
    // No subsystem installed: every reaction skips what is missing.
    game->RegisterSettings();
    Set("Input", "MouseScalar", "-1");
    Set("Video", "Brightness", "1");
    EXPECT_FLOAT_EQ(game->GetBrightnessFactor(), 0.5f);
    Set("Video", "Brightness", "-1");
    EXPECT_FLOAT_EQ(game->GetBrightnessFactor(), 2.0f);
    Set("Video", "BackgroundColor", "1,0.5,0,1");
    Set(nullptr, "FOV", "90");
    Set("Input", "GlyphSet", "xbox");
    Set(nullptr, "Language", "xxx");
    Set("Input", "LockCursor", "true");

    // With the input handler: the mouse reaction passes its three values on.
    RecordMouseSettings(game);
    Set("Input", "MouseAccel", "-5");
    EXPECT_EQ(gMouseCalls, 1);
    EXPECT_FLOAT_EQ(gMouse[0], 0.5f);
    EXPECT_FLOAT_EQ(gMouse[1], 1.0f);
    EXPECT_FLOAT_EQ(gMouse[2], 10.0f);
}

std::vector<std::string> gAudioCalls;
FakeAudio gAudio;

// Writes down the volumes the settings hand to the audio.
void RecordVolumes(NAppServices& services)
{
    gAudioCalls.clear();
    services.audio = gAudio.Use();
    gAudio.setMasterVolume = [](float v) { gAudioCalls.push_back("master " + std::to_string(v)); };
    gAudio.setBusVolume = [](NHashedString bus, float v) {
        gAudioCalls.push_back(std::string(bus.GetText()) + " " + std::to_string(v));
    };
}

TEST_F(NBaseGameSettings, AudioSettingsSetBusVolumesOnlyOnceAudioStarted)
{
    TestGame* game = MakeGame();
    static bool started = false;
    started = false;
    NAppServices& services = game->GetServices();
    RecordVolumes(services);
    gAudio.started = [] { return started; };
    gAudio.setStreamWriteDelay = [](float v) { gAudioCalls.push_back("delay " + std::to_string(v)); };
    game->RegisterSettings();
    gAudioCalls.clear();
    Set("Audio", "Mute", "true");
    EXPECT_EQ(gAudioCalls, (std::vector<std::string>{"master 0.000000", "delay 0.050000"}));

    started = true;
    gAudioCalls.clear();
    Set("Audio", "Mute", "false");
    EXPECT_EQ(gAudioCalls, (std::vector<std::string>{"master 0.700000", "__VELK_AudioBus_UI 0.700000",
                                                     "__VELK_AudioBus_SFX 0.700000", "__VELK_AudioBus_BGM 0.300000",
                                                     "delay 0.050000"}));
}

// StreamLength's upper end is the program's sound device's: the longest
// stream its longest buffer holds, 1521.742798 s in Marrowby (DirectSound's
// 0x0FFFFFFF bytes) and 12173.943359 s in Marrowby_TOSK (2^31 bytes). Each
// is used as written; the first float past it and a longer value are held
// at it, said on one line.
TEST_F(NBaseGameSettings, AStreamLengthIsHeldAtTheLongestTheProgramsSoundDeviceHolds)
{
    for (const float longest : {1521.742798f, 12173.943359f})
    {
        SCOPED_TRACE(longest);
        NCoreApp::DestroyInstance(false);
        NConfigVarMgr::DestroyInstance();
        TestGame* game = MakeGame();
        static float deviceLongest = 0.0f;
        deviceLongest = longest;
        game->GetServices().audio = gAudio.Use();
        gAudio.longestStreamLength = [] { return deviceLongest; };
        game->RegisterSettings();
        char end[32];
        snprintf(end, sizeof(end), "%f", double(longest));
        char past[32];
        snprintf(past, sizeof(past), "%f", double(std::nextafter(longest, 1e9f)));
        for (const std::string& text : {std::string(end), std::string(past), std::string("1e6")})
        {
            SCOPED_TRACE(text);
            testing::internal::CaptureStderr();
            Set("Audio", "StreamLength", text.c_str());
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_FLOAT_EQ(EngineSettings::kStreamLength.Get(), longest);
            if (text == end)
                EXPECT_EQ(said, "");
            else
                EXPECT_EQ(said, "Setting Audio.StreamLength \"" + text + "\" is outside 0.046446 to " + end + "; " +
                                    end + " is used\n");
        }
    }
}

// Volumes reach the audio as written (its mixer holds them within 0 to 1);
// no finite number is the default.
TEST_F(NBaseGameSettings, VolumesReachTheAudioAsWrittenAndNoFiniteNumberIsTheDefault)
{
    TestGame* game = MakeGame();
    NAppServices& services = game->GetServices();
    RecordVolumes(services);
    gAudio.started = [] { return true; };
    game->RegisterSettings();
    const struct
    {
        const char* key;
        const char* text;
        const char* call; // what the audio is given
        float kept;       // what the setting holds afterwards
    } cases[] = {
        {"Volume", "nan", "master 0.700000", 0.7f},
        {"Volume", "40", "master 40.000000", 40.0f},
        {"Volume", "-2", "master -2.000000", -2.0f},
        {"Volume", "inf", "master 0.700000", 0.7f},
        {"Volume", "0.25", "master 0.250000", 0.25f},
        {"MusicVolume", "-nan", "__VELK_AudioBus_BGM 0.300000", 0.3f},
        {"MusicVolume", "7", "__VELK_AudioBus_BGM 7.000000", 7.0f},
        {"SoundVolume", "nan", "__VELK_AudioBus_SFX 0.700000", 0.7f},
        {"SoundVolume", "-0.5", "__VELK_AudioBus_SFX -0.500000", -0.5f},
    };
    for (const auto& c : cases)
    {
        gAudioCalls.clear();
        Set("Audio", c.key, c.text);
        EXPECT_NE(std::find(gAudioCalls.begin(), gAudioCalls.end(), c.call), gAudioCalls.end())
            << c.key << ": " << c.text;
        EXPECT_FLOAT_EQ(VarByText("Audio", c.key).mValue.mFloat, c.kept) << c.key << ": " << c.text;
        Set("Audio", c.key, "default");
    }
}

std::vector<std::string> gLocCalls;

TEST_F(NBaseGameSettings, LanguageXxxTurnsOnTheTestFlagAndLoadsNoLanguage)
{
    TestGame* game = MakeGame();
    gLocCalls.clear();
    NAppServices& services = game->GetServices();
    static FakeLocalization localization;
    services.localization = localization.Use();
    localization.setLocalizedPath = [](const char* text, bool critical) {
        gLocCalls.push_back(std::string("path '") + text + "' " + (critical ? "critical" : "normal"));
    };
    localization.setTestFlag = [](bool on) { gLocCalls.push_back(on ? "test on" : "test off"); };
    game->RegisterSettings();
    gLocCalls.clear();
    Set(nullptr, "Language", "XXX");
    Set(nullptr, "Language", "French");
    Set(nullptr, "Language", "");
    // A name that would climb out of the localization folder loads no language.
    Set(nullptr, "Language", "../Secrets");
    EXPECT_EQ(gLocCalls, (std::vector<std::string>{"path '' normal", "test on", "path 'French' normal", "test off",
                                                   "path '' normal", "test off", "path '' normal", "test off"}));
}

NHashedString gAlias;

TEST_F(NBaseGameSettings, GlyphSetNameAliasesAndEmptyNameRemoves)
{
    TestGame* game = MakeGame();
    static FakeAssets assets;
    game->GetServices().assets = assets.Use();
    assets.setGlyphSetAlias = [](NHashedString name) { gAlias = name; };
    game->RegisterSettings();
    EXPECT_EQ(gAlias, gNullNameId);
    Set("Input", "GlyphSet", "ps");
    EXPECT_EQ(gAlias, NHashedString::FromText("ps"));
    Set("Input", "GlyphSet", "");
    EXPECT_EQ(gAlias, gNullNameId);
}

// Name settings whose text names nothing known are used as ever; one line
// says what is used.
class NameGame : public TestGame
{
public:
    using NBaseGame::ApplyLanguage;
};

TEST_F(NBaseGameSettings, ALanguageWithoutTextsShowsEnglishAndSaysSo)
{
    NameGame* game = new NameGame();
    mGame = game;
    static FakeLocalization localization;
    game->GetServices().localization = localization.Use();
    localization.knowsLanguage = [](const char* language) { return std::string(language) == "Deutsch"; };
    game->RegisterSettings();
    // Read with the settings, before the language list: said once it is read.
    testing::internal::CaptureStderr();
    Set(nullptr, "Language", "Klingon");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const std::string klingon = "Setting Language \"Klingon\" names no language of the game nor a folder of its "
                                "Localization folder; English is used\n";
    testing::internal::CaptureStderr();
    game->ApplyLanguage(true);
    game->ApplyLanguage(false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), klingon);
    // Then on each change.
    testing::internal::CaptureStderr();
    for (const char* language : {"Deutsch", "XXX", "english", "", "../Secrets", "Klingon"})
        Set(nullptr, "Language", language);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Setting Language \"../Secrets\" names no language of the game nor a folder of its Localization "
              "folder; English is used\n" +
                  klingon);
    EXPECT_EQ(EngineSettings::kLanguage.Get(), NHashedString::FromText("Klingon")) << "the player's text stays";
}

TEST_F(NBaseGameSettings, AGlyphSetNotRegisteredIsSaidToShowNoControllerGlyphs)
{
    TestGame* game = MakeGame();
    static FakeAssets assets;
    game->GetServices().assets = assets.Use();
    assets.setGlyphSetAlias = [](NHashedString name) { gAlias = name; };
    assets.hasGlyphSet = [](NHashedString family) { return family == NHashedString::FromText("ps"); };
    game->RegisterSettings();
    // Read with the settings, before the glyph sets are made: said once they are.
    testing::internal::CaptureStderr();
    Set("Input", "GlyphSet", "Gizmo");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const std::string gizmo = "Setting Input.GlyphSet \"Gizmo\" names no glyph set; no controller glyphs are drawn\n";
    testing::internal::CaptureStderr();
    game->LoadEngineAssets();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), gizmo);
    EXPECT_EQ(gAlias, NHashedString::FromText("Gizmo")) << "every controller family is drawn from it";
    testing::internal::CaptureStderr();
    for (const char* glyphSet : {"ps", "", "Gizmo"})
        Set("Input", "GlyphSet", glyphSet);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), gizmo);
    game->ReleaseEngineAssets();
}

NHashedString gSelected;
bool gAnyConnected = false;

TEST_F(NBaseGameSettings, AControllerNotConnectedIsSaidWithTheOneUsed)
{
    TestGame* game = MakeGame();
    static FakeControllers controllers;
    game->GetServices().controllers = controllers.Use();
    controllers.selectByName = [](const char*, bool& notFound) { notFound = true; };
    controllers.selectFirst = [] { gSelected = gAnyConnected ? NHashedString::FromText("045e028e_00") : gNullNameId; };
    controllers.selectedName = [] { return gSelected; };
    game->RegisterSettings();
    for (const bool any : {true, false})
    {
        SCOPED_TRACE(any);
        gAnyConnected = any;
        gSelected = gNullNameId;
        Set("Input", "Controller", "0e6f0213_01");
        Set("Input", "UsePreferredController", "false");
        testing::internal::CaptureStderr();
        NBaseGame::InitInput();
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string("Setting Input.Controller \"0e6f0213_01\" names no connected controller; ") +
                      (any ? "\"045e028e_00\" is used\n" : "none is used\n"));
        EXPECT_EQ(EngineSettings::kController.Get(), gSelected);
        EXPECT_TRUE(EngineSettings::kUsePreferredController.Get());
    }
    // One connected is selected without a word.
    controllers.selectByName = [](const char* name, bool&) { gSelected = NHashedString::FromText(name); };
    Set("Input", "Controller", "045e028e_00");
    testing::internal::CaptureStderr();
    NBaseGame::InitInput();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(NBaseGameSettings, HighPerfModeTurnsBrightnessOffAndResetsTheRenderer)
{
    TestGame* game = MakeGame();
    game->RegisterSettings();
    game->OpenWindow();
    EXPECT_TRUE(game->IsBrightnessAvailable());
    const int resets = game->mDeviceFake.mResets;
    Set(nullptr, "HighPerfMode", "true");
    EXPECT_FALSE(game->IsBrightnessAvailable());
    EXPECT_TRUE(game->UsesHighPerfMode());
    EXPECT_EQ(game->mDeviceFake.mResets, resets + 1);
}

TEST_F(NBaseGameSettings, LoggingFlagIsForcedUntilSettingsExistThenFollowsDoLogging)
{
    TestGame* game = MakeGame();
    EXPECT_TRUE(game->IsLoggingEnabled());
    game->SetLoggingEnabled(false); // forced: no change
    EXPECT_TRUE(game->IsLoggingEnabled());
    game->RegisterSettings();
    game->SetLoggingEnabled(false);
    EXPECT_FALSE(game->IsLoggingEnabled());
    EXPECT_FALSE(EngineSettings::kDoLogging.Get());
    Set(nullptr, "DoLogging", "true");
    EXPECT_TRUE(game->IsLoggingEnabled());
}

TEST_F(NBaseGameSettings, SaveConfigWritesOnlyChangedValues)
{
    TestGame* game = MakeGame();
    game->RegisterSettings();
    Set("Video", "VSync", "false");
    Set(nullptr, "FixedEngineFPS", "30");
    game->SaveConfig();
    const NString path = game->BuildUserFilePath("Config.ini");
    FILE* file = PlatformFileOpen(path.GetText(), "rb");
    ASSERT_NE(file, nullptr);
    char text[512] = {};
    EXPECT_GT(fread(text, 1, sizeof(text) - 1, file), 0u);
    fclose(file);
    const std::string written = text;
    EXPECT_NE(written.find("FixedEngineFPS: 30"), std::string::npos);
    EXPECT_NE(written.find("[Video]"), std::string::npos);
    EXPECT_NE(written.find("VSync: false"), std::string::npos);
    EXPECT_EQ(written.find("MinGameFPS"), std::string::npos);
    EXPECT_EQ(written.find("Fullscreen"), std::string::npos);
}
TEST_F(NBaseGameSettings, AConfigFileNotReadWholeIsNamedAsTheSystemNamesIt)
{
    TestGame* game = MakeGame();
    game->RegisterSettings();
    const NString path = game->BuildUserFilePath("Config.ini");
    const std::string onDisk = PlatformResolvePath(path.GetText());
    std::ofstream(onDisk, std::ios::binary) << std::string("Volume: 0.5\r\n\0", 14);

    testing::internal::CaptureStderr();
    NConfigVarMgr::GetInstance().ReadIni(path.GetText());
    game->SaveConfig();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(onDisk + " was not read whole ("), std::string::npos) << said;
    EXPECT_NE(said.find(onDisk + " was not read whole: it is kept as " + onDisk + ".unread"), std::string::npos)
        << said;
    EXPECT_EQ(said.find('\\'), std::string::npos) << said;
}
} // namespace
