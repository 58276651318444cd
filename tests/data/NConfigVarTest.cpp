/*
 * Tests the registry of named, typed settings: how text becomes a value, how that value is held in
 * a range, what is said on stderr, when change callbacks run, and how the INI file is read,
 * written and kept aside when it can't be read whole. The tests share two pieces of global state,
 * the manager singleton and the list of callback letters, which the fixture clears between cases.
 * A test first registers variables, gives them ranges where it needs them, then drives them
 * through text, a file or a reset. It checks the stored words, the exact stderr line, the callback
 * order or the file's bytes. Registration comes before reading, because reading sets variables
 * that exist and adds none.
 */
#include "data/NConfigVar.h"

#include "tests/support/TempFolder.h"
#include "tests/support/UnprivilegedFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The default lookup ignores letter case, so "Speakers" and "speakers" give the same id. Tests
// that need capitals to count call FromText with its second argument true.
NHashedString Name(const char* text)
{
    return NHashedString::FromText(text);
}

using Value = NConfigValue;

// Which callbacks ran, in order.
std::vector<char> gCalls;
// The letter pushed is how a test sees which callback ran and when. Several variables may share
// this one, so an 'A' names the handler and not the variable.
void CallbackA()
{
    gCalls.push_back('A');
}
void CallbackB()
{
    gCalls.push_back('B');
}
// Changes [Test] Chained while the queue runs.
void CallbackChanging()
{
    // The letter goes in before the change below, so 'C' stands ahead of whatever callback that
    // change causes, whether it runs at once or is queued.
    gCalls.push_back('C');
    NConfigVarMgr::GetInstance().SetFromText(Name("Test"), Name("Chained"), "1");
}

// Gives each test a fresh manager and an empty callback list, with helpers that turn the manager's
// own strings into std::string so that gtest can compare and print them.
class NConfigVarTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Destroying here as well as in TearDown keeps variables left in the singleton by other
        // tests of the process out of this one.
        NConfigVarMgr::DestroyInstance();
        gCalls.clear();
    }
    void TearDown() override { NConfigVarMgr::DestroyInstance(); }

    // Looks the instance up at every call instead of keeping a reference, because some tests
    // destroy the manager midway and go on with a new one.
    static NConfigVarMgr& Mgr() { return NConfigVarMgr::GetInstance(); }

    // Formats one variable as the console shows it. The text is copied into a std::string on
    // return, before the local NString goes away.
    static std::string Line(const char* section, const char* name, bool withSection)
    {
        NString out;
        Mgr().FormatVar(Name(section), Name(name), out, withSection);
        return out.GetText();
    }

    // Sets the variable from text, expects used in every word of its value,
    // and gives back what was said on stderr.
    static std::string SetAndSay(NHashedString section, const char* name, const char* text, const NConfigValue& used)
    {
        // gtest allows one stderr capture at a time, so a caller must have ended its own before it
        // calls this helper. Only the set runs inside the capture, which keeps the later lookup's
        // output out of the result.
        testing::internal::CaptureStderr();
        // The result tells whether a variable of that name was found, not whether the text was a
        // good value; "abc" for a float still gives true.
        EXPECT_TRUE(Mgr().SetFromText(section, Name(name), text));
        const std::string said = testing::internal::GetCapturedStderr();
        const NConfigVar& var = Mgr().GetVar(section, Name(name));
        // Compares the raw words and not numbers, so the match is bit for bit. A scalar fills one
        // word, and the other three must equal what Value::Of leaves in them.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(var.mValue.mWords[i], used.mWords[i]) << "word " << i;
        return said;
    }

    // Copies the lines in order, so a comparison checks their sequence as well as their text.
    static std::vector<std::string> Texts(const NArray<NString>& lines)
    {
        std::vector<std::string> out;
        for (const NString& line : lines)
            out.push_back(line.GetText());
        return out;
    }

    // A few variables as the engine registers them.
    static void RegisterEngineLike()
    {
        // gNullNameId stands for the general section: the console prints it as "NULL", and the INI
        // file writes its variables first, without a header.
        Mgr().RegisterBool(gNullNameId, Name("QuickStart"), false, nullptr);
        // RegisterInt takes no callback; a test that wants one on an int sets mCallback on the
        // record afterwards.
        Mgr().RegisterInt(gNullNameId, Name("MaxFps"), 60);
        Mgr().RegisterBool(Name("Video"), Name("Fullscreen"), true, nullptr);
        Mgr().RegisterFloat(Name("Video"), Name("Brightness"), 0.0f, nullptr);
        // The default has 1 in its last part, so a colour read as four zeros differs from it and
        // is written to the file.
        Mgr().RegisterVec4(Name("Video"), Name("BackgroundColor"), Vec4(0, 0, 0, 1), nullptr);
        Mgr().RegisterFloat(Name("Audio"), Name("Volume"), 0.7f, nullptr);
        // The order of these calls matters to the tests: sections and variables are listed and
        // written in the order they were registered, not in the order they were changed.
        Mgr().RegisterName(Name("Audio"), Name("Device"), Name("Speakers"), nullptr);
    }
};
} // namespace

// Covers the plain reading of each type, without ranges. The cases run on one manager, so a value
// left by one case is what the next must replace: "abc" follows -0.25 and has to give 0, which
// shows that unreadable text sets 0 and doesn't leave the old value.
TEST_F(NConfigVarTest, SetFromTextReadsEachType)
{
    RegisterEngineLike();
    const NHashedString video = Name("Video");
    struct Case
    {
        NHashedString section;
        const char* name;
        const char* text;
        NConfigValue expected;
    };
    // Numbers are read as far as they go: "12px" gives 12 and an empty text gives 0. A bool takes
    // words such as "OFF" and "yes" as well as numbers, where 2 counts as true.
    const std::vector<Case> cases = {
        {gNullNameId, "MaxFps", "144", Value::Of(144)},
        {gNullNameId, "MaxFps", "12px", Value::Of(12)},
        {gNullNameId, "MaxFps", "", Value::Of(0)},
        {video, "Brightness", "-0.25", Value::Of(-0.25f)},
        {video, "Brightness", "abc", Value::Of(0.0f)},
        {video, "Fullscreen", "OFF", Value::Of(false)},
        {video, "Fullscreen", "yes", Value::Of(true)},
        {video, "Fullscreen", "0", Value::Of(false)},
        {video, "Fullscreen", "2", Value::Of(true)},
        {video, "Fullscreen", "", Value::Of(false)},
        {Name("Audio"), "Device", "Headphones", Value::Of(Name("Headphones"))},
        {Name("Audio"), "Device", "", Value::Of(gEmptyNameId)},
        {video, "BackgroundColor", "0.5, 0.25, 1, 0.75", Value::Of(Vec4(0.5f, 0.25f, 1.0f, 0.75f))},
        {video, "BackgroundColor", "0.5,0.25,1,0.75", Value::Of(Vec4(0.5f, 0.25f, 1.0f, 0.75f))},
        // Blanks are no commas: the first number, and 0 for the parts not read.
        {video, "BackgroundColor", "1 2 3 4", Value::Of(Vec4(1.0f, 0.0f, 0.0f, 0.0f))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " <- '" + c.text + "'");
        // True is expected even for texts that hold no value, since the result reports that the
        // name was found.
        EXPECT_TRUE(Mgr().SetFromText(c.section, Name(c.name), c.text));
        const NConfigVar& var = Mgr().GetVar(c.section, Name(c.name));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(var.mValue.mWords[i], c.expected.mWords[i]) << "word " << i;
    }
    // An unknown name is refused, unlike GetVar, which would leave a placeholder for it that later
    // sets would match.
    EXPECT_FALSE(Mgr().SetFromText(video, Name("NoSuchVar"), "1"));
}

// A variable's range, as the engine's settings declare it (NSetting): a
// slider's track from minimum to maximum, and, when held, the ends values
// read are held in, the track's own unless given.
void GiveRange(NHashedString section, const char* name, const NConfigValue& minimum, const NConfigValue& maximum,
               bool held = true)
{
    // The variable must be registered first. For an unknown name GetVar makes a placeholder, and
    // the range would land on that record.
    NConfigVar& var = NConfigVarMgr::GetInstance().GetVar(section, Name(name));
    var.mMinimum = minimum;
    var.mMaximum = maximum;
    var.mHasRange = true;
    // This flag decides whether values read are held. The two ends below are filled in either way,
    // but with the flag false they hold nothing back.
    var.mHeldInRange = held;
    var.mLowest = minimum;
    var.mHighest = maximum;
}

// Sets the ends apart from the slider's track and leaves mMinimum and mMaximum alone. Call it
// after GiveRange, which writes mLowest and mHighest itself and would undo this.
void GiveHeldEnds(NHashedString section, const char* name, const NConfigValue& lowest, const NConfigValue& highest)
{
    NConfigVar& var = NConfigVarMgr::GetInstance().GetVar(section, Name(name));
    var.mHeldInRange = true;
    var.mLowest = lowest;
    var.mHighest = highest;
}

// [Video] Brightness -1..1, FOV 1..179 (default 75), MaxFps 1..1000,
// BackgroundColor 0..1 each; Volume has no range.
void RegisterRanged()
{
    // FOV and MaxFps go into the general section, so their messages carry no section prefix; the
    // others are named as "Video.Brightness" is.
    NConfigVarMgr& vars = NConfigVarMgr::GetInstance();
    const NHashedString video = Name("Video");
    vars.RegisterFloat(gNullNameId, Name("FOV"), 75.0f, nullptr);
    GiveRange(gNullNameId, "FOV", Value::Of(1.0f), Value::Of(179.0f));
    vars.RegisterInt(gNullNameId, Name("MaxFps"), 60);
    GiveRange(gNullNameId, "MaxFps", Value::Of(1), Value::Of(1000));
    vars.RegisterFloat(video, Name("Brightness"), 0.0f, nullptr);
    GiveRange(video, "Brightness", Value::Of(-1.0f), Value::Of(1.0f));
    vars.RegisterVec4(video, Name("BackgroundColor"), Vec4(0, 0, 0, 1), nullptr);
    GiveRange(video, "BackgroundColor", Value::Of(Vec4(0, 0, 0, 0)), Value::Of(Vec4(1, 1, 1, 1)));
    vars.RegisterFloat(Name("Audio"), Name("Volume"), 0.7f, nullptr);
    // A range whose ends are equal holds nothing (a slider bound to a
    // variable without a range marks it so).
    vars.RegisterFloat(Name("Audio"), Name("Pitch"), 1.0f, nullptr);
    // Held is true here, and yet 7 must stay 7, which shows that equal ends switch the holding off
    // instead of forcing the value to 0.
    GiveRange(Name("Audio"), "Pitch", Value::Of(0.0f), Value::Of(0.0f));
}

// A value inside its range, ends included, is silent. One outside is moved to the nearer end, and
// one that is not finite becomes the default; either way a single line gives the text as read and
// the value used.
TEST_F(NConfigVarTest, NumbersReadAreHeldInTheirRangeAndEachChangeIsSaidOnOneLine)
{
    RegisterRanged();
    const NHashedString video = Name("Video");
    const float huge = 1e30f;
    // The order of the checks shows in the cases: "-inf" for FOV gives the default 75 and not the
    // low end 1, because a number that isn't finite is refused before the range is looked at.
    const struct
    {
        NHashedString section;
        const char* name;
        const char* text;
        NConfigValue used;
        const char* said; // the whole line on stderr; null: nothing
    } cases[] = {
        {video, "Brightness", "0.5", Value::Of(0.5f), nullptr},
        {video, "Brightness", "-1", Value::Of(-1.0f), nullptr},
        {video, "Brightness", "1e30", Value::Of(1.0f),
         "Setting Video.Brightness \"1e30\" is outside -1.000000 to 1.000000; 1.000000 is used"},
        {video, "Brightness", "-7", Value::Of(-1.0f),
         "Setting Video.Brightness \"-7\" is outside -1.000000 to 1.000000; -1.000000 is used"},
        {video, "Brightness", "nan", Value::Of(0.0f),
         "Setting Video.Brightness \"nan\" is no finite number; the default 0.000000 is used"},
        // A finite number past what a float holds is held as any other.
        {video, "Brightness", "1e39", Value::Of(1.0f),
         "Setting Video.Brightness \"1e39\" is outside -1.000000 to 1.000000; 1.000000 is used"},
        {video, "Brightness", "-1e300", Value::Of(-1.0f),
         "Setting Video.Brightness \"-1e300\" is outside -1.000000 to 1.000000; -1.000000 is used"},
        {gNullNameId, "FOV", "-inf", Value::Of(75.0f),
         "Setting FOV \"-inf\" is no finite number; the default 75.000000 is used"},
        {gNullNameId, "FOV", "0", Value::Of(1.0f),
         "Setting FOV \"0\" is outside 1.000000 to 179.000000; 1.000000 is used"},
        {gNullNameId, "MaxFps", "144", Value::Of(144), nullptr},
        {gNullNameId, "MaxFps", "99999999999", Value::Of(1000),
         "Setting MaxFps \"99999999999\" is outside 1 to 1000; 1000 is used"},
        {gNullNameId, "MaxFps", "-99999999999", Value::Of(1),
         "Setting MaxFps \"-99999999999\" is outside 1 to 1000; 1 is used"},
        {video, "BackgroundColor", "2, 0.5, -1, 1", Value::Of(Vec4(1.0f, 0.5f, 0.0f, 1.0f)),
         "Setting Video.BackgroundColor \"2, 0.5, -1, 1\" is outside 0.000000, 0.000000, 0.000000, 0.000000 to "
         "1.000000, 1.000000, 1.000000, 1.000000; 1.000000, 0.500000, 0.000000, 1.000000 is used"},
        {video, "BackgroundColor", "0.5, nan, 0, 1", Value::Of(Vec4(0.0f, 0.0f, 0.0f, 1.0f)),
         "Setting Video.BackgroundColor \"0.5, nan, 0, 1\" is no finite number; the default 0.000000, 0.000000, "
         "0.000000, 1.000000 is used"},
        // Without a range only what is no finite number is refused.
        {Name("Audio"), "Volume", "1e30", Value::Of(huge), nullptr},
        {Name("Audio"), "Volume", "inf", Value::Of(0.7f),
         "Setting Audio.Volume \"inf\" is no finite number; the default 0.700000 is used"},
        // ...and past what a float holds, its nearest end.
        {Name("Audio"), "Volume", "-1e39", Value::Of(-FLT_MAX),
         "Setting Audio.Volume \"-1e39\" is outside -340282346638528859811704183484516925440.000000 to "
         "340282346638528859811704183484516925440.000000; -340282346638528859811704183484516925440.000000 is used"},
        {Name("Audio"), "Pitch", "7", Value::Of(7.0f), nullptr},
        // What the log shows of the text read: control bytes as '?', at most 64 bytes.
        {gNullNameId, "FOV", "nan\x1b[2J", Value::Of(75.0f),
         "Setting FOV \"nan?[2J\" is no finite number; the default 75.000000 is used"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " <- '" + c.text + "'");
        const std::string said = SetAndSay(c.section, c.name, c.text, c.used);
        // The newline is added here, so the comparison also fails if a second line is said or if a
        // silent case says anything.
        EXPECT_EQ(said, c.said ? std::string(c.said) + "\n" : std::string());
    }
    testing::internal::CaptureStderr();
    // A hundred nines is far beyond a float but still finite as a double, so it counts as outside
    // the range and is held to 179, not replaced by the default 75. The message shows the first 64
    // digits and then "...".
    EXPECT_TRUE(Mgr().SetFromText(gNullNameId, Name("FOV"), std::string(100, '9').c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Setting FOV \"" + std::string(64, '9') + "...\" is outside 1.000000 to 179.000000; 179.000000 is used\n");
}

// Each type reads its text as C does: an int by atoi, a float by atof, a bool
// by ParseBoolText, four floats by "%f,%f,%f,%f" with 0 for a part not read;
// the number is then held in its range. A text that is not wholly a value of
// its type (blanks after it aside) is said on one line, with what is used.
TEST_F(NConfigVarTest, TextIsReadAsItsTypeReadsItAndWhatIsNotWhollyAValueIsSaidOnOneLine)
{
    RegisterRanged();
    const NHashedString video = Name("Video");
    const NHashedString audio = Name("Audio");
    // Fullscreen and Count have no range. Count shows that an int without one is still held to
    // what 32 bits can store.
    Mgr().RegisterBool(video, Name("Fullscreen"), true, nullptr);
    Mgr().RegisterInt(gNullNameId, Name("Count"), 5);
    // A side whose default -1 (the display's size) lies below its range.
    Mgr().RegisterInt(video, Name("Side"), -1);
    // The default -1 lies below 320, so a number under the range goes to the default and not to
    // 320, while one above it, such as 99999, goes to 16384. The text "-1" itself is accepted
    // without a message.
    GiveRange(video, "Side", Value::Of(320), Value::Of(16384));
    // Ends without punctuation, because the cases go on in two ways: with "; " and the value used,
    // or with ", and" when the number read was also out of range.
    const std::string notColour = "is not wholly four numbers joined by commas";
    const std::string colourRange = " is outside 0.000000, 0.000000, 0.000000, 0.000000 to 1.000000, 1.000000, "
                                    "1.000000, 1.000000; ";
    // One text can fail in two ways and still gives one line. "500px" for FOV reads as 500, which
    // is not the whole text, and is then held to 179. "1e30" for MaxFps reads as the whole number
    // 1, since an int stops at the 'e', and 1 lies in the range, so only the first fault is said.
    const struct
    {
        NHashedString section;
        const char* name;
        const char* text;
        NConfigValue used;
        std::string said; // after the key and the text; empty: nothing
    } cases[] = {
        {audio, "Volume", "loud", Value::Of(0.0f), "is not wholly a number; 0.000000 is used"},
        {audio, "Volume", "0.5abc", Value::Of(0.5f), "is not wholly a number; 0.500000 is used"},
        {audio, "Volume", "", Value::Of(0.0f), "is not wholly a number; 0.000000 is used"},
        {audio, "Volume", "0.5 0.5", Value::Of(0.5f), "is not wholly a number; 0.500000 is used"},
        {audio, "Volume", " 0.25\t", Value::Of(0.25f), ""},
        {gNullNameId, "FOV", "500px", Value::Of(179.0f),
         "is not wholly a number, and 500 is outside 1.000000 to 179.000000; 179.000000 is used"},
        {gNullNameId, "FOV", "", Value::Of(1.0f),
         "is not wholly a number, and 0 is outside 1.000000 to 179.000000; 1.000000 is used"},
        {gNullNameId, "FOV", "infinite", Value::Of(75.0f), "is no finite number; the default 75.000000 is used"},
        {video, "BackgroundColor", "text", Value::Of(Vec4(0.0f, 0.0f, 0.0f, 0.0f)),
         notColour + "; 0.000000, 0.000000, 0.000000, 0.000000 is used"},
        {video, "BackgroundColor", "0.5, 0.5", Value::Of(Vec4(0.5f, 0.5f, 0.0f, 0.0f)),
         notColour + "; 0.500000, 0.500000, 0.000000, 0.000000 is used"},
        {video, "BackgroundColor", "0.5, 0.25, 1, 0.75x", Value::Of(Vec4(0.5f, 0.25f, 1.0f, 0.75f)),
         notColour + "; 0.500000, 0.250000, 1.000000, 0.750000 is used"},
        {video, "BackgroundColor", "0.5, 0.25, 1, 0.75, 1", Value::Of(Vec4(0.5f, 0.25f, 1.0f, 0.75f)),
         notColour + "; 0.500000, 0.250000, 1.000000, 0.750000 is used"},
        {video, "BackgroundColor", "0.5,, 0.25, 1", Value::Of(Vec4(0.5f, 0.0f, 0.0f, 0.0f)),
         notColour + "; 0.500000, 0.000000, 0.000000, 0.000000 is used"},
        // A comma must follow a number at once, as in "%f,".
        {video, "BackgroundColor", " 0.5 ,0.25, 1 , 0.75 ", Value::Of(Vec4(0.5f, 0.0f, 0.0f, 0.0f)),
         notColour + "; 0.500000, 0.000000, 0.000000, 0.000000 is used"},
        {video, "BackgroundColor", "2 1", Value::Of(Vec4(1.0f, 0.0f, 0.0f, 0.0f)),
         notColour + ", and 2, 0, 0, 0" + colourRange + "1.000000, 0.000000, 0.000000, 0.000000 is used"},
        {video, "BackgroundColor", " 0.5, 0.25,1,\t0.75 ", Value::Of(Vec4(0.5f, 0.25f, 1.0f, 0.75f)), ""},
        {gNullNameId, "MaxFps", "text", Value::Of(1), "is not wholly a whole number, and 0 is outside 1 to 1000; 1 is used"},
        {gNullNameId, "MaxFps", "12px", Value::Of(12), "is not wholly a whole number; 12 is used"},
        {gNullNameId, "MaxFps", "2.5", Value::Of(2), "is not wholly a whole number; 2 is used"},
        {gNullNameId, "MaxFps", "", Value::Of(1), "is not wholly a whole number, and 0 is outside 1 to 1000; 1 is used"},
        {gNullNameId, "MaxFps", "nan", Value::Of(1), "is not wholly a whole number, and 0 is outside 1 to 1000; 1 is used"},
        {gNullNameId, "MaxFps", "-inf", Value::Of(1), "is not wholly a whole number, and 0 is outside 1 to 1000; 1 is used"},
        {gNullNameId, "MaxFps", "1e30", Value::Of(1), "is not wholly a whole number; 1 is used"},
        {gNullNameId, "MaxFps", "5000fps", Value::Of(1000),
         "is not wholly a whole number, and 5000 is outside 1 to 1000; 1000 is used"},
        {gNullNameId, "MaxFps", " 30 ", Value::Of(30), ""},
        {gNullNameId, "MaxFps", "+30", Value::Of(30), ""},
        {gNullNameId, "Count", "1e30", Value::Of(1), "is not wholly a whole number; 1 is used"},
        {gNullNameId, "Count", "-99999999999", Value::Of(INT32_MIN),
         "is outside -2147483648 to 2147483647; -2147483648 is used"},
        {gNullNameId, "Count", "99999999999999999999999x", Value::Of(INT32_MAX),
         "is not wholly a whole number, and 99999999999999999999999 is outside -2147483648 to 2147483647; "
         "2147483647 is used"},
        {video, "Fullscreen", "maybe", Value::Of(false), "is not wholly true or false; false is used"},
        {video, "Fullscreen", "", Value::Of(false), "is not wholly true or false; false is used"},
        {video, "Fullscreen", "1.5", Value::Of(true), "is not wholly true or false; true is used"},
        {video, "Fullscreen", " Off ", Value::Of(false), "is not wholly true or false; false is used"},
        {video, "Fullscreen", "OFF", Value::Of(false), ""},
        {video, "Fullscreen", "Y", Value::Of(true), ""},
        {video, "Fullscreen", "-3", Value::Of(true), ""},
        // Held to 32 bits, a number other than 0 never reads as 0.
        {video, "Fullscreen", "4294967296", Value::Of(true), ""},
        {video, "Side", "1", Value::Of(-1), "is outside 320 to 16384; the default -1 is used"},
        {video, "Side", "0", Value::Of(-1), "is outside 320 to 16384; the default -1 is used"},
        {video, "Side", "-5", Value::Of(-1), "is outside 320 to 16384; the default -1 is used"},
        {video, "Side", "200px", Value::Of(-1),
         "is not wholly a whole number, and 200 is outside 320 to 16384; the default -1 is used"},
        {video, "Side", "-1", Value::Of(-1), ""},
        {video, "Side", "320", Value::Of(320), ""},
        {video, "Side", "99999", Value::Of(16384), "is outside 320 to 16384; 16384 is used"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " <- '" + c.text + "'");
        // Another value first, so that what is used is seen to be set.
        NConfigVar& before = Mgr().GetVar(c.section, Name(c.name));
        // A bool is flipped through its own member, because mixing bits into its word could leave
        // a bool that is neither true nor false. For the other types, XOR with a nonzero mask
        // changes word 0, so the check can't pass on a value that was already there.
        if (before.mType == kConfigVarBool)
            before.mValue.mBool = !c.used.mBool;
        else
            before.mValue.mWords[0] = c.used.mWords[0] ^ 0x5A5A;
        const std::string said = SetAndSay(c.section, c.name, c.text, c.used);
        // Messages name a general variable without a prefix ("FOV") and others as section and name
        // ("Video.Side"). This differs from the console lines, which print "NULL." for the general
        // section.
        const std::string key = c.section == gNullNameId ? c.name : std::string(c.section.GetText()) + "." + c.name;
        // The case's text is put in unchanged, so the texts in this table must have no control
        // bytes in them and stay within the 64 bytes a message shows. A tab in a silent case does
        // no harm, as nothing is compared with it.
        EXPECT_EQ(said, c.said.empty() ? std::string() : "Setting " + key + " \"" + c.text + "\" " + c.said + "\n");
    }
}

// The colour is read as sscanf reads it with "%f,%f,%f,%f": what "%f" takes
// as a number ("0.5e" is 0.5), 0 for each part it cannot read, and a number
// past what a float holds as infinite; then held in its range 0 to 1, and a
// part that is no finite number gives the default. Whether the text was
// read to its end (blanks after it aside) is what "%n" tells.
TEST_F(NConfigVarTest, TheColourIsReadAsSscanfReadsFourFloatsJoinedByCommas)
{
    RegisterRanged();
    const NHashedString video = Name("Video");
    // Carries its "; " here, because no case of this table combines a text that isn't wholly a
    // colour with a range message.
    const std::string notColour = "is not wholly four numbers joined by commas; ";
    // "1e,2,3,4" reads as 1, 2, 3, 4 and is held to four ones. "1e39" gives the default, although
    // the same text for the float Brightness is held to 1: here it is infinite once read. At the
    // other end "1e-50" is too small for a float and becomes 0 without a message, and "0x1p-1" is
    // 0.5 in hexadecimal form.
    const struct
    {
        const char* text;
        Vec4 used;
        std::string said; // after the key and the text; empty: nothing
    } cases[] = {
        {"0.5e,0.25,0.75,1", Vec4(0.5f, 0.25f, 0.75f, 1.0f), ""},
        {"1e,2,3,4", Vec4(1.0f, 1.0f, 1.0f, 1.0f),
         "is outside 0.000000, 0.000000, 0.000000, 0.000000 to 1.000000, 1.000000, 1.000000, 1.000000; "
         "1.000000, 1.000000, 1.000000, 1.000000 is used"},
        {"1e39,0,0,1", Vec4(0.0f, 0.0f, 0.0f, 1.0f),
         "is no finite number; the default 0.000000, 0.000000, 0.000000, 1.000000 is used"},
        {"0.25,1e+,0.5,1", Vec4(0.25f, 1.0f, 0.5f, 1.0f), ""},
        {"0.5,0.25", Vec4(0.5f, 0.25f, 0.0f, 0.0f), notColour + "0.500000, 0.250000, 0.000000, 0.000000 is used"},
        {"0.5,0.25,0.75", Vec4(0.5f, 0.25f, 0.75f, 0.0f),
         notColour + "0.500000, 0.250000, 0.750000, 0.000000 is used"},
        {"", Vec4(0.0f, 0.0f, 0.0f, 0.0f), notColour + "0.000000, 0.000000, 0.000000, 0.000000 is used"},
        {"\t0.5,  0.25,\n0.75, 1", Vec4(0.5f, 0.25f, 0.75f, 1.0f), ""},
        {"0.5,0.25,0.75,1 \t", Vec4(0.5f, 0.25f, 0.75f, 1.0f), ""},
        {"0.5,0.25,0.75,1;", Vec4(0.5f, 0.25f, 0.75f, 1.0f),
         notColour + "0.500000, 0.250000, 0.750000, 1.000000 is used"},
        {"0.5 ,0.25,0.75,1", Vec4(0.5f, 0.0f, 0.0f, 0.0f), notColour + "0.500000, 0.000000, 0.000000, 0.000000 is used"},
        {"1e-50,0.5,0.5,0.5", Vec4(0.0f, 0.5f, 0.5f, 0.5f), ""},
        {"0x1p-1,0.25,0.75,1", Vec4(0.5f, 0.25f, 0.75f, 1.0f), ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        const std::string said = SetAndSay(video, "BackgroundColor", c.text, Value::Of(c.used));
        // An empty entry means that the set must be silent; otherwise the whole line is built
        // around it, newline included.
        EXPECT_EQ(said, c.said.empty() ? std::string()
                                       : "Setting Video.BackgroundColor \"" + std::string(c.text) + "\" " + c.said + "\n");
    }
}

// A range that is only a slider's track holds nothing: the value read is
// used as written and said nowhere; only no finite number is the default.
TEST_F(NConfigVarTest, ASlidersTrackHoldsNoValueRead)
{
    const NHashedString input = Name("Input");
    Mgr().RegisterFloat(input, Name("MouseScalar"), 0.0f, nullptr);
    // The last argument false makes -5 to 5 a track only, so 7 and -40 are used as read and
    // nothing is said.
    GiveRange(input, "MouseScalar", Value::Of(-5.0f), Value::Of(5.0f), false);
    Mgr().RegisterInt(input, Name("Mode"), 0);
    GiveRange(input, "Mode", Value::Of(0), Value::Of(4), false);
    // With no ends to hold it, an int is still bound by its 32 bits: 99999999999 becomes
    // 2147483647, and the message names the limits of the type, not the track 0 to 4.
    const struct
    {
        const char* name;
        const char* text;
        Value used;
        const char* said;
    } cases[] = {
        {"MouseScalar", "7", Value::Of(7.0f), ""},
        {"MouseScalar", "-40", Value::Of(-40.0f), ""},
        {"MouseScalar", "1e30", Value::Of(1e30f), ""},
        {"Mode", "9", Value::Of(9), ""},
        {"Mode", "-3", Value::Of(-3), ""},
        {"MouseScalar", "nan", Value::Of(0.0f),
         "Setting Input.MouseScalar \"nan\" is no finite number; the default 0.000000 is used\n"},
        {"Mode", "99999999999", Value::Of(INT32_MAX),
         "Setting Input.Mode \"99999999999\" is outside -2147483648 to 2147483647; 2147483647 is used\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + ": " + c.text);
        EXPECT_EQ(SetAndSay(input, c.name, c.text, c.used), c.said);
    }
}

// Values read are held in the ends past which what reads them breaks, not
// in a slider's track: one outside the track and within the ends is used as
// written; one past an end is the end, said.
TEST_F(NConfigVarTest, ValuesReadAreHeldInTheirEndsNotInTheirSlidersTrack)
{
    const NHashedString video = Name("Video");
    Mgr().RegisterFloat(video, Name("Brightness"), 0.0f, nullptr);
    // This call comes first because it also writes mLowest and mHighest; the next one then
    // replaces them with -3 and 9 and turns the holding on.
    GiveRange(video, "Brightness", Value::Of(-1.0f), Value::Of(1.0f), false);
    GiveHeldEnds(video, "Brightness", Value::Of(-3.0f), Value::Of(9.0f));
    // 1.5 lies outside the track but within the ends, and is used as read. 9 is the end itself and
    // is silent, while 9.5 is moved to 9 and said with the ends, not with the track.
    const struct
    {
        const char* text;
        Value used;
        const char* said;
    } cases[] = {
        {"1.5", Value::Of(1.5f), ""},
        {"-2.5", Value::Of(-2.5f), ""},
        {"9", Value::Of(9.0f), ""},
        {"9.5", Value::Of(9.0f), "Setting Video.Brightness \"9.5\" is outside -3.000000 to 9.000000; 9.000000 is used\n"},
        {"-3.25", Value::Of(-3.0f),
         "Setting Video.Brightness \"-3.25\" is outside -3.000000 to 9.000000; -3.000000 is used\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SetAndSay(video, "Brightness", c.text, c.used), c.said);
    }
    const NConfigVar& var = Mgr().GetVar(video, Name("Brightness"));
    // Neither the separate ends nor the values read, some of them past 1, may widen what the
    // slider shows.
    EXPECT_FLOAT_EQ(var.mMinimum.mFloat, -1.0f) << "the track stays the slider's";
    EXPECT_FLOAT_EQ(var.mMaximum.mFloat, 1.0f);
}

// Two sides of a size whose default -1 below their ends means "the
// display's": a side a line sets aside to it takes the other with it, said
// on a line of its own, in whatever order a file gives them; a reset to it
// does too. A side left at -1 by a file sets aside the other side the file
// gave. Code that sets the sides (Set), and a whole section's reset, take
// nothing along.
TEST_F(NConfigVarTest, ASideSetAsideTakesItsPartnerWithIt)
{
    const NHashedString video = Name("Video");
    // A lambda, because the test destroys the manager before each file and once more afterwards,
    // and the sides must be registered again each time.
    const auto registerSides = [&] {
        Mgr().RegisterInt(video, Name("Width"), -1);
        GiveRange(video, "Width", Value::Of(320), Value::Of(16384));
        Mgr().RegisterInt(video, Name("Height"), -1);
        GiveRange(video, "Height", Value::Of(240), Value::Of(16384));
        // Each side names the other, so that setting either one aside reaches its partner.
        Mgr().GetVar(video, Name("Width")).mSetAsideWith = Name("Height");
        Mgr().GetVar(video, Name("Height")).mSetAsideWith = Name("Width");
        // The callbacks are attached after registration, so gCalls holds later changes and no
        // letter from registering.
        Mgr().GetVar(video, Name("Width")).mCallback = &CallbackA;
        Mgr().GetVar(video, Name("Height")).mCallback = &CallbackB;
    };
    const auto sides = [&] {
        return std::pair{Mgr().GetVar(video, Name("Width")).mValue.mInt,
                         Mgr().GetVar(video, Name("Height")).mValue.mInt};
    };
    const std::string heightAside = "Setting Video.Height \"200\" is outside 240 to 16384; the default -1 is used\n";
    const std::string widthWith =
        "Setting Video.Width \"640\" is set aside with Video.Height, which is -1; the default -1 is used\n";
    // A null said stands for both messages in either order. In the last file Width arrives while
    // Height is still -1 and must not be set aside for that, so a partner that is missing can be
    // judged only once the file has been read to its end.
    const struct
    {
        const char* file;
        const char* said;
    } files[] = {
        {"[Video]\r\nWidth: 640\r\nHeight: 200\r\n", nullptr},
        {"[Video]\r\nHeight: 200\r\nWidth: 640\r\n", nullptr},
        {"[Video]\r\nWidth: 640\r\n", "Setting Video.Width \"640\" is set aside with Video.Height, which is -1; the "
                                      "default -1 is used\n"},
        {"[Video]\r\nWidth: 1280\r\nHeight: 720\r\n", ""},
    };
    for (const auto& f : files)
    {
        SCOPED_TRACE(f.file);
        NConfigVarMgr::DestroyInstance();
        registerSides();
        testing::internal::CaptureStderr();
        Mgr().ReadIniText(f.file, uint32_t(strlen(f.file)));
        const std::string said = testing::internal::GetCapturedStderr();
        // The two orders of the file may give the two lines in a different sequence, so each line
        // is looked for by itself, and the count of newlines shows that nothing else was said.
        if (!f.said)
        {
            EXPECT_NE(said.find(heightAside), std::string::npos) << said;
            EXPECT_NE(said.find(widthWith), std::string::npos) << said;
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
            EXPECT_EQ(sides(), std::pair(-1, -1));
        }
        else
        {
            EXPECT_EQ(said, f.said);
            // An empty message goes with the file that gives two good sides. In the third file
            // Height is never given and stays at -1, so Width 640 goes back to -1 as well.
            EXPECT_EQ(sides(), std::string(f.said).empty() ? std::pair(1280, 720) : std::pair(-1, -1));
        }
    }

    // A line sets the other side aside at once and runs both callbacks; so
    // does a reset; code's own changes take nothing along.
    NConfigVarMgr::DestroyInstance();
    registerSides();
    // Height is still -1 here, yet Width keeps its 640: a single line from text doesn't judge a
    // partner that was at -1 beforehand, as the end of a file does. The message expected below
    // quotes this 640.
    Mgr().SetFromText(video, Name("Width"), "640");
    Mgr().SetFromText(video, Name("Height"), "720");
    // The two sets above ran callbacks too; clearing leaves just those of the next change.
    gCalls.clear();
    testing::internal::CaptureStderr();
    // 200 is below 240, so Height goes to its default -1 and takes Width along. The side that was
    // set speaks first and runs its callback first, which gives 'B' before 'A'.
    Mgr().SetFromText(video, Name("Height"), "200");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), heightAside + widthWith);
    EXPECT_EQ(sides(), std::pair(-1, -1));
    EXPECT_EQ(gCalls, (std::vector<char>{'B', 'A'}));
    Mgr().SetFromText(video, Name("Width"), "800");
    Mgr().SetFromText(video, Name("Height"), "600");
    testing::internal::CaptureStderr();
    // Nothing is said about Width, since a reset was asked for. The line concerns Height, which
    // loses its 600 as a consequence.
    EXPECT_TRUE(Mgr().ResetVar(video, Name("Width")));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Setting Video.Height \"600\" is set aside with Video.Width, which is -1; the default -1 is used\n");
    EXPECT_EQ(sides(), std::pair(-1, -1));
    // A whole section's reset sets nothing aside: every side goes back anyway.
    Mgr().SetFromText(video, Name("Width"), "800");
    Mgr().SetFromText(video, Name("Height"), "600");
    testing::internal::CaptureStderr();
    Mgr().ResetSection(video);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(sides(), std::pair(-1, -1));
    NConfigVar& width = Mgr().GetVar(video, Name("Width"));
    // Writing the value directly and then notifying is how code changes a variable without text.
    // No range is applied and the partner isn't touched, so Height stays at -1 beside 1024.
    width.mValue.mInt = 1024;
    Mgr().NotifyChanged(width);
    EXPECT_EQ(sides(), std::pair(1024, -1));
}

// A value whose use other code decides (a window size the display may not
// show) is said to be kept, not used.
TEST_F(NConfigVarTest, AValueWhoseUseOtherCodeDecidesIsSaidToBeKept)
{
    RegisterRanged();
    // Changes one word of the message, "kept" for "used". The value itself is held to 1 to 1000 as
    // before.
    Mgr().GetVar(gNullNameId, Name("MaxFps")).mUseSaidElsewhere = true;
    EXPECT_EQ(SetAndSay(gNullNameId, "MaxFps", "99999999999999999999", Value::Of(1000)),
              "Setting MaxFps \"99999999999999999999\" is outside 1 to 1000; 1000 is kept\n");
    // A value inside the range needs no message, whoever decides about its use.
    EXPECT_EQ(SetAndSay(gNullNameId, "MaxFps", "1000", Value::Of(1000)), "");
}

// What a settings file asks for is read as its type reads it and held in its
// range; what the program uses is written back. What is no finite number is
// the default, which is not written.
TEST_F(NConfigVarTest, ReadIniWritesBackTheValuesInUse)
{
    TempFolder folder;
    RegisterRanged();
    // Each of the five values is refused, changed or not wholly readable. Three are in named
    // sections and two stand before the first header, which puts them in the general section.
    folder.WriteFile("Config.ini", "FOV: nan\r\nMaxFps: 5000\r\n[Video]\r\nBrightness: 1e30\r\nBackgroundColor: text\r\n"
                                   "[Audio]\r\nVolume: loud\r\n");
    const std::string path = folder / "Config.ini";
    testing::internal::CaptureStderr();
    ASSERT_TRUE(Mgr().ReadIni(path.c_str()));
    const std::string said = testing::internal::GetCapturedStderr();
    // Checks that each line was said, by its start alone; the tests above cover the exact wording.
    for (const char* line : {"Setting FOV \"nan\"", "Setting MaxFps \"5000\"", "Setting Video.Brightness \"1e30\"",
                             "Setting Video.BackgroundColor \"text\"", "Setting Audio.Volume \"loud\""})
        EXPECT_NE(said.find(line), std::string::npos) << line << "\n" << said;
    ASSERT_TRUE(Mgr().WriteIni(path.c_str()));
    // FOV is absent because "nan" gave the default 75. MaxFps is written as the held 1000. The
    // colour read as four zeros differs from the default in its last part, and Volume's 0 differs
    // from 0.7, so both are written although their texts were unreadable.
    EXPECT_EQ(TempFolder::ReadFile(path), "MaxFps: 1000\r\n\r\n[Video]\r\nBrightness: 1.000000\r\n"
                                          "BackgroundColor: 0.000000, 0.000000, 0.000000, 0.000000\r\n"
                                          "\r\n[Audio]\r\nVolume: 0.000000\r\n");
}

// The words "def" and "default", in whatever letter case, reset a variable instead of being read
// as a value; read as a float they would have given 0.
TEST_F(NConfigVarTest, DefaultTextResetsAndRunsTheCallback)
{
    Mgr().RegisterFloat(Name("Audio"), Name("Volume"), 0.7f, &CallbackA);
    ASSERT_EQ(gCalls, std::vector<char>{'A'}); // registration runs it once
    for (const char* text : {"def", "DEFAULT", "Def", "default"})
    {
        gCalls.clear();
        // Moves the value away from 0.7 first, so that finding 0.7 afterwards proves the reset.
        Mgr().SetFromText(Name("Audio"), Name("Volume"), "0.1");
        EXPECT_TRUE(Mgr().SetFromText(Name("Audio"), Name("Volume"), text)) << text;
        EXPECT_EQ(Mgr().GetVar(Name("Audio"), Name("Volume")).mValue.mFloat, 0.7f) << text;
        // One 'A' comes from setting 0.1 and one from the reset, which notifies just as a set
        // does.
        EXPECT_EQ(gCalls, (std::vector<char>{'A', 'A'})) << text;
    }
}

TEST_F(NConfigVarTest, CallbacksRunEvenWhenTheValueIsUnchanged)
{
    Mgr().RegisterInt(gNullNameId, Name("Count"), 3); // ints are registered without a callback
    // Attached after registration, so the list is still empty at the check below.
    Mgr().GetVar(gNullNameId, Name("Count")).mCallback = &CallbackB;
    EXPECT_TRUE(gCalls.empty());
    Mgr().SetFromText(gNullNameId, Name("Count"), "3");
    Mgr().ResetVar(gNullNameId, Name("Count"));
    // The value is 3 throughout: one 'B' for setting the same 3, one for a reset that had nothing
    // to undo. Handlers can't take a call as proof that the value changed.
    EXPECT_EQ(gCalls, (std::vector<char>{'B', 'B'}));
}

// Registering a name twice keeps both records. A lookup gives the first, while a set, a reset or a
// save goes through both.
TEST_F(NConfigVarTest, VariableRegisteredTwiceIsChangedAndWrittenTwice)
{
    TempFolder folder;
    Mgr().RegisterBool(Name("Input"), Name("Invert"), false, &CallbackA);
    Mgr().RegisterBool(Name("Input"), Name("Invert"), false, &CallbackB);
    // Registration itself ran both callbacks, and those letters would spoil the checks below.
    gCalls.clear();

    EXPECT_EQ(Mgr().GetVar(Name("Input"), Name("Invert")).mCallback, &CallbackA);
    EXPECT_TRUE(Mgr().SetFromText(Name("Input"), Name("Invert"), "true"));
    EXPECT_EQ(gCalls, (std::vector<char>{'A', 'B'}));

    const std::string path = folder / "Config.ini";
    ASSERT_TRUE(Mgr().WriteIni(path.c_str()));
    // No general variable is registered here, and the file starts straight with the header. Where
    // a general section exists, a blank line comes before the first header.
    EXPECT_EQ(TempFolder::ReadFile(path), "[Input]\r\nInvert: true\r\nInvert: true\r\n");

    gCalls.clear();
    EXPECT_TRUE(Mgr().ResetVar(Name("Input"), Name("Invert")));
    EXPECT_EQ(gCalls, (std::vector<char>{'A', 'B'}));
    gCalls.clear();
    Mgr().ResetSection(Name("Input")); // each record resets every record of its name
    // Two records that each reset both make four calls. A section with n records of one name runs
    // n times n callbacks on a reset.
    EXPECT_EQ(gCalls, (std::vector<char>{'A', 'B', 'A', 'B'}));
}

TEST_F(NConfigVarTest, LookupOfAnUnknownNameLeavesAPlaceholder)
{
    TempFolder folder;
    const NHashedString video = Name("Video");
    // GetVar returns a reference and so must have a record to refer to; for an unknown name it
    // adds one of placeholder type.
    NConfigVar& var = Mgr().GetVar(video, Name("Ghost"));
    EXPECT_EQ(var.mType, kConfigVarPlaceholder);
    EXPECT_EQ(var.mName, Name("Ghost"));
    EXPECT_FALSE(var.DiffersFromDefault());

    // A placeholder has neither a name nor a value to show: what is left is the indent, or the
    // section with its dot.
    EXPECT_EQ(Line("Video", "Ghost", false), "    ");
    EXPECT_EQ(Line("Video", "Ghost", true), "Video.");
    // The lookups made so far all used the same record, so asking again for an unknown name
    // doesn't add more of them.
    EXPECT_EQ(Mgr().GetSection(video).mVars.GetCount(), 1u);
    EXPECT_TRUE(Mgr().SetFromText(video, Name("Ghost"), "5")); // it matches, and keeps no value
    EXPECT_EQ(Mgr().GetVar(video, Name("Ghost")).mValue.mWords[0], 0u);

    const std::string path = folder / "Config.ini";
    ASSERT_TRUE(Mgr().WriteIni(path.c_str()));
    // A placeholder never counts as differing from its default, so neither the variable nor its
    // section's header reaches the file.
    EXPECT_EQ(TempFolder::ReadFile(path), "");
}

// DiffersFromDefault decides what is saved and what gets a star on the console, so its tolerance
// decides which small changes survive a restart.
TEST_F(NConfigVarTest, DiffersFromDefaultByType)
{
    struct Case
    {
        const char* name;
        int32_t type;
        NConfigValue value;
        NConfigValue defaultValue;
        bool differs;
    };
    // A case-sensitive lookup gives the capitals an id of their own.
    const NHashedString speakers = Name("Speakers");
    const NHashedString shouted = NHashedString::FromText("SPEAKERS", true);
    ASSERT_NE(speakers, shouted);
    // The tolerance of a float grows with its size: 0.0005 passes at 100, while 0.000001 against 0
    // already differs. A vec4 is judged more loosely near 0, where 0.001 still counts as equal and
    // 0.01 does not. Names are compared without regard to letter case, even when their ids differ.
    const std::vector<Case> cases = {
        {"int equal", kConfigVarInt, Value::Of(5), Value::Of(5), false},
        {"int differs", kConfigVarInt, Value::Of(5), Value::Of(6), true},
        {"float 0.000001 against 0", kConfigVarFloat, Value::Of(0.000001f), Value::Of(0.0f), true},
        {"float 0 against 0", kConfigVarFloat, Value::Of(0.0f), Value::Of(0.0f), false},
        {"float 100.0005 against 100", kConfigVarFloat, Value::Of(100.0005f), Value::Of(100.0f), false},
        {"float 100.01 against 100", kConfigVarFloat, Value::Of(100.01f), Value::Of(100.0f), true},
        {"name in other letter case", kConfigVarName, Value::Of(shouted), Value::Of(speakers), false},
        {"other name", kConfigVarName, Value::Of(Name("Headphones")), Value::Of(speakers), true},
        {"vec4 close", kConfigVarVec4, Value::Of(Vec4(0.001f, 0, 0, 1)), Value::Of(Vec4(0, 0, 0, 1)), false},
        {"vec4 apart", kConfigVarVec4, Value::Of(Vec4(0.01f, 0, 0, 1)), Value::Of(Vec4(0, 0, 0, 1)), true},
        {"placeholder", kConfigVarPlaceholder, Value::Of(1), Value::Of(2), false},
    };
    for (const Case& c : cases)
    {
        // Built outside the manager: the answer depends on the type, the value and the default
        // alone.
        NConfigVar var;
        var.mType = c.type;
        var.mValue = c.value;
        var.mDefault = c.defaultValue;
        EXPECT_EQ(var.DiffersFromDefault(), c.differs) << c.name;
    }
    // The default is left as constructed, and the check relies on it reading as false.
    NConfigVar flag;
    flag.mType = kConfigVarBool;
    flag.mValue.mBool = true;
    EXPECT_TRUE(flag.DiffersFromDefault());
}

// SetNameValue compares before it notifies, unlike SetFromText, which runs the callback even for
// the same value.
TEST_F(NConfigVarTest, SetNameValueNotifiesOnlyForAnotherName)
{
    Mgr().RegisterName(Name("Audio"), Name("Device"), Name("Speakers"), &CallbackA);
    gCalls.clear();
    NConfigVar& var = Mgr().GetVar(Name("Audio"), Name("Device"));
    // Other letter case gives the same id, so this is no change and the callback stays silent.
    var.SetNameValue(Name("speakers"));
    EXPECT_TRUE(gCalls.empty());
    var.SetNameValue(Name("Headphones"));
    EXPECT_EQ(gCalls, std::vector<char>{'A'});
    EXPECT_EQ(var.mValue.mName, Name("Headphones"));
}

TEST_F(NConfigVarTest, DeferredCallbacksRunInOrderOfChange)
{
    // Deferral starts before the registrations, so that their own first callbacks are queued too.
    // That gives the four pending entries checked below, one for each variable.
    Mgr().SetDeferCallbacks(true);
    Mgr().RegisterBool(Name("Test"), Name("One"), false, &CallbackA);
    Mgr().RegisterBool(Name("Test"), Name("Two"), false, &CallbackA);
    Mgr().RegisterBool(Name("Test"), Name("Chained"), false, &CallbackB);
    Mgr().RegisterBool(Name("Test"), Name("Changer"), false, &CallbackChanging);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(Mgr().GetPendingCallbacks().GetCount(), 4u);

    Mgr().SetDeferCallbacks(false);
    // B is queued again by C while the queue runs, and runs in the same pass.
    EXPECT_EQ(gCalls, (std::vector<char>{'A', 'A', 'B', 'C', 'B'}));
    EXPECT_EQ(Mgr().GetPendingCallbacks().GetCount(), 0u);
    EXPECT_FALSE(Mgr().IsDeferringCallbacks());

    gCalls.clear();
    Mgr().SetFromText(Name("Test"), Name("One"), "1");
    // The immediate call shows that the flag was cleared along with the queue.
    EXPECT_EQ(gCalls, std::vector<char>{'A'}); // no longer deferred

    // A batch: three variables sharing one handler run it three times, in the
    // order of the changes, and only when deferral ends.
    Mgr().RegisterBool(Name("Test"), Name("Three"), false, &CallbackA);
    // Registering "Three" ran its callback at once, as deferral was off; that letter is not part
    // of the batch.
    gCalls.clear();
    Mgr().SetDeferCallbacks(true);
    for (const char* name : {"Two", "Chained", "Three", "One"})
        Mgr().SetFromText(Name("Test"), Name(name), "0");
    EXPECT_TRUE(gCalls.empty());
    Mgr().SetDeferCallbacks(false);
    // The letters follow Two, Chained, Three, One. Entries that share CallbackA are not merged,
    // and setting Two and Three to the false they already had queues a call all the same.
    EXPECT_EQ(gCalls, (std::vector<char>{'A', 'B', 'A', 'A'}));
}

// A star and the default follow a value that differs from its default; one that doesn't, such as
// Fullscreen, shows the value alone. Colours are joined by commas without blanks here, whereas the
// INI file puts a blank after each comma.
TEST_F(NConfigVarTest, ConsoleLinesShowValueAndDefault)
{
    RegisterEngineLike();
    Mgr().SetFromText(Name("Audio"), Name("Volume"), "0.5");
    Mgr().SetFromText(Name("Video"), Name("Brightness"), "0.1");
    Mgr().SetFromText(Name("Video"), Name("BackgroundColor"), "1,0,0,1");
    Mgr().SetFromText(Name("Audio"), Name("Device"), "earbuds");
    // Changed last on purpose: it still comes first in the list of deltas, which follows
    // registration and not change.
    Mgr().SetFromText(gNullNameId, Name("MaxFps"), "30");

    struct Case
    {
        const char* section;
        const char* name;
        bool withSection;
        const char* expected;
    };
    // Looking up the name "NULL" reaches the general section, which is how its variables are
    // addressed on the console.
    const std::vector<Case> cases = {
        {"Audio", "Volume", false, "    Volume: 0.500000* (default: 0.700000)"},
        {"Video", "Brightness", true, "Video.Brightness: 0.100000* (default: 0.000000)"},
        {"Video", "Fullscreen", false, "    Fullscreen: true"},
        {"Video", "BackgroundColor", false,
         "    BackgroundColor: 1.000000,0.000000,0.000000,1.000000* (default: 0.000000,0.000000,0.000000,1.000000)"},
        {"Audio", "Device", false, "    Device: earbuds* (default: Speakers)"},
        {"NULL", "MaxFps", true, "NULL.MaxFps: 30* (default: 60)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Line(c.section, c.name, c.withSection), c.expected);

    NArray<NString> lines;
    Mgr().PrintDeltas(lines);
    // Full names are used, as the list runs across sections. QuickStart and Fullscreen are left
    // out because they still have their defaults.
    EXPECT_EQ(Texts(lines), (std::vector<std::string>{
                                "NULL.MaxFps: 30* (default: 60)",
                                "Video.Brightness: 0.100000* (default: 0.000000)",
                                "Video.BackgroundColor: 1.000000,0.000000,0.000000,1.000000* (default: "
                                "0.000000,0.000000,0.000000,1.000000)",
                                "Audio.Volume: 0.500000* (default: 0.700000)",
                                "Audio.Device: earbuds* (default: Speakers)",
                            }));
}

TEST_F(NConfigVarTest, PrintingAnUnknownSectionCreatesIt)
{
    RegisterEngineLike();
    NArray<NString> lines;
    // Printing looks the section up, and the lookup adds what it doesn't find. The list stays
    // empty, but "Nowhere" appears at the end of the sections from now on.
    Mgr().PrintSection(Name("Nowhere"), lines);
    EXPECT_EQ(lines.GetCount(), 0u);
    Mgr().PrintSections(lines);
    EXPECT_EQ(Texts(lines), (std::vector<std::string>{"    NULL", "    Video", "    Audio", "    Nowhere"}));

    // Empties the list so that the next comparison sees the lines of the Audio section alone.
    lines.RemoveAll();
    Mgr().PrintSection(Name("Audio"), lines);
    EXPECT_EQ(Texts(lines), (std::vector<std::string>{"    Volume: 0.700000", "    Device: Speakers"}));
}

TEST_F(NConfigVarTest, WriteIniPutsTheGeneralSectionFirstWithoutHeader)
{
    TempFolder folder;
    RegisterEngineLike();
    Mgr().SetFromText(gNullNameId, Name("QuickStart"), "true");
    Mgr().SetFromText(Name("Video"), Name("Brightness"), "0.1");
    Mgr().SetFromText(Name("Video"), Name("BackgroundColor"), "0.5,0.25,0,1");
    Mgr().SetFromText(Name("Audio"), Name("Device"), "HEADSET");

    const std::string path = folder / "Config.ini";
    ASSERT_TRUE(Mgr().WriteIni(path.c_str()));
    // Only what differs from its default is written: MaxFps, Fullscreen and Volume are missing.
    // Colours take ", " between their parts, a form that the reader accepts again.
    EXPECT_EQ(TempFolder::ReadFile(path), "QuickStart: true\r\n"
                                          "\r\n[Video]\r\n"
                                          "Brightness: 0.100000\r\n"
                                          "BackgroundColor: 0.500000, 0.250000, 0.000000, 1.000000\r\n"
                                          "\r\n[Audio]\r\n"
                                          "Device: HEADSET\r\n");
    // The finished save must leave no temporary file beside the settings.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    // Nothing general differs: the first header still gets its blank line.
    Mgr().ResetVar(gNullNameId, Name("QuickStart"));
    // With Device back at its default, the Audio section has nothing to write and its header
    // disappears too.
    Mgr().ResetSection(Name("Audio"));
    ASSERT_TRUE(Mgr().WriteIni(path.c_str()));
    EXPECT_EQ(TempFolder::ReadFile(path), "\r\n[Video]\r\n"
                                          "Brightness: 0.100000\r\n"
                                          "BackgroundColor: 0.500000, 0.250000, 0.000000, 1.000000\r\n");
}

TEST_F(NConfigVarTest, ConfigFileRoundTrips)
{
    TempFolder folder;
    const std::string path = folder / "Config.ini";
    RegisterEngineLike();
    // The values chosen, such as 0.25 and 0.5, are exact both as floats and with six decimals, so
    // reading them back can be compared for equality.
    Mgr().SetFromText(gNullNameId, Name("MaxFps"), "144");
    Mgr().SetFromText(Name("Video"), Name("Fullscreen"), "false");
    Mgr().SetFromText(Name("Video"), Name("BackgroundColor"), "0.5,0.25,0,1");
    Mgr().SetFromText(Name("Audio"), Name("Volume"), "0.25");
    ASSERT_TRUE(Mgr().WriteIni(path.c_str()));
    const std::string written = TempFolder::ReadFile(path);

    NConfigVarMgr::DestroyInstance();
    // Registered again before the read, because a file sets variables that are already there and
    // adds none for unknown keys.
    RegisterEngineLike();
    ASSERT_TRUE(Mgr().ReadIni(path.c_str()));
    EXPECT_EQ(Mgr().GetVar(gNullNameId, Name("MaxFps")).mValue.mInt, 144);
    EXPECT_FALSE(Mgr().GetVar(Name("Video"), Name("Fullscreen")).mValue.mBool);
    EXPECT_EQ(Mgr().GetVar(Name("Video"), Name("BackgroundColor")).mValue.mVec4[1], 0.25f);
    EXPECT_EQ(Mgr().GetVar(Name("Audio"), Name("Volume")).mValue.mFloat, 0.25f);
    ASSERT_TRUE(Mgr().WriteIni(path.c_str()));
    // Writing what was read must give the same bytes, so repeated saves don't drift.
    EXPECT_EQ(TempFolder::ReadFile(path), written);
}

TEST_F(NConfigVarTest, ReadIniMatchesNamesIgnoringCase)
{
    TempFolder folder;
    RegisterEngineLike();
    // Mixes what the reader accepts: '=' as well as ':', plain newlines, a ';' comment, and
    // sections and keys in other letter case. "Unknown" has no variable and is passed over without
    // failing the read.
    folder.WriteFile("Config.ini", "; user settings\n"
                                   "maxfps = 75\n"
                                   "Unknown = 1\n"
                                   "[VIDEO]\n"
                                   "fullscreen = false\n"
                                   "[Extra]\n"
                                   "Thing: 3\n"
                                   "[audio]\n"
                                   "Volume: 0.1\n"
                                   "VOLUME: 0.2\n");
    ASSERT_TRUE(Mgr().ReadIni((folder / "Config.ini").c_str()));
    EXPECT_EQ(Mgr().GetVar(gNullNameId, Name("MaxFps")).mValue.mInt, 75);
    EXPECT_FALSE(Mgr().GetVar(Name("Video"), Name("Fullscreen")).mValue.mBool);
    EXPECT_EQ(Mgr().GetVar(Name("Audio"), Name("Volume")).mValue.mFloat, 0.2f); // the later line wins

    // An unregistered section is created empty; its keys change nothing.
    NArray<NString> lines;
    Mgr().PrintSections(lines);
    // Extra comes last although the file names it before [audio]: Audio was there from
    // registration, and Extra is added during the read.
    EXPECT_EQ(Texts(lines), (std::vector<std::string>{"    NULL", "    Video", "    Audio", "    Extra"}));
    EXPECT_EQ(Mgr().GetSection(Name("Extra")).mVars.GetCount(), 0u);
}

TEST_F(NConfigVarTest, ReadIniCreatesOnlyAMissingFile)
{
    TempFolder folder;
    RegisterEngineLike();
    // Gives the new file something to hold; with defaults alone there would be no line to check.
    Mgr().SetFromText(Name("Audio"), Name("Volume"), "0.5");

    const std::string path = folder / "Config.ini";
    // A missing file is no failure: the current values are written in its place and the read
    // reports success.
    EXPECT_TRUE(Mgr().ReadIni(path.c_str()));
    EXPECT_EQ(TempFolder::ReadFile(path), "\r\n[Audio]\r\nVolume: 0.500000\r\n");

    // Present but unreadable (here: a folder in its place) stays untouched.
    const std::string blocked = folder / "Blocked.ini";
    std::filesystem::create_directory(blocked);
    // A folder can't be read as a file, and it must not be mistaken for a missing one, or the read
    // would try to create the file there.
    EXPECT_FALSE(Mgr().ReadIni(blocked.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
}

TEST_F(NConfigVarTest, WriteIniIntoAMissingFolderFailsWithoutAFile)
{
    TempFolder folder;
    RegisterEngineLike();
    const std::string path = folder / "missing/Config.ini";
    // Saving doesn't create folders; it reports failure and leaves nothing at the path.
    EXPECT_FALSE(Mgr().WriteIni(path.c_str()));
    EXPECT_FALSE(std::filesystem::exists(path));
}

namespace
{
// How many more runs of CallbackNesting may nest. It is a global that keeps its value between
// tests, so a test must set it before use.
int gNestings = 0;
// Turns deferral on and off again while the queue runs, as the video options
// do when their callback runs inside start-up's deferred block.
void CallbackNesting()
{
    gCalls.push_back('N');
    // The value is tested before it is lowered: with 1 the first run goes on and leaves 0, and a
    // later run pushes its 'N' and returns here.
    if (gNestings-- <= 0)
        return;
    NConfigVarMgr& vars = NConfigVarMgr::GetInstance();
    vars.SetDeferCallbacks(true);
    vars.SetFromText(Name("Test"), Name("Late"), "1");
    // Ends deferral inside the callback, which works through the rest of the queue before it
    // returns.
    vars.SetDeferCallbacks(false);
    // Marks the return from the inner end, so the letters between 'N' and 'n' are the callbacks
    // that ran inside it.
    gCalls.push_back('n');
}
} // namespace

TEST_F(NConfigVarTest, EachQueuedCallbackRunsOnceHoweverDeferralNests)
{
    gNestings = 1;
    Mgr().SetDeferCallbacks(true);
    Mgr().RegisterBool(Name("Test"), Name("First"), false, &CallbackA);
    Mgr().RegisterBool(Name("Test"), Name("Nesting"), false, &CallbackNesting);
    Mgr().RegisterBool(Name("Test"), Name("After"), false, &CallbackB);
    Mgr().RegisterBool(Name("Test"), Name("Late"), false, &CallbackA);
    Mgr().SetDeferCallbacks(false);
    // The inner end of deferral goes on with the same queue: the callbacks
    // queued before it run once, in order, then the one it queued.
    EXPECT_EQ(gCalls, (std::vector<char>{'A', 'N', 'B', 'A', 'A', 'n'}));
    EXPECT_EQ(Mgr().GetPendingCallbacks().GetCount(), 0u);
    EXPECT_FALSE(Mgr().IsDeferringCallbacks());

    gCalls.clear();
    // A direct change must run its callback at once; a deferral count left over from the nesting
    // would queue it instead.
    Mgr().SetFromText(Name("Test"), Name("After"), "0");
    EXPECT_EQ(gCalls, std::vector<char>{'B'}); // deferral really ended
}

namespace
{
// The settings of a player who tuned them by hand, and the file that holds
// them followed by what the case adds.
constexpr char kPlayersSettings[] = "; tuned by hand\r\n[Audio]\r\nVolume: 0.25\r\n";
} // namespace

TEST_F(NConfigVarTest, AConfigFileNotReadWholeIsKeptBeforeANewOneIsWritten)
{
    // The first file has over 300 * 1024 = 307200 bytes, past the cap of 262144, and none of it is
    // applied, not even its sound start. The NUL case is applied up to the damage: the player's
    // lines take 17 + 9 + 14 = 40 bytes, so the NUL stands at offset 40. Its string is built with
    // a length, since the literal would otherwise end at that NUL.
    const struct
    {
        const char* what;
        std::string tail;     // after the player's settings
        bool appliesVolume;   // the part before the damage is read
        const char* reason;   // printed on stderr
    } cases[] = {
        {"over the size cap", "; padding\r\n" + std::string(300 * 1024, ';'), false, "larger than 262144 bytes"},
        {"a 10 MB line", "Brightness: " + std::string(10 * 1024 * 1024, '1') + "\r\n", false, "larger than"},
        {"a NUL part-way", std::string("\0[Video]\r\nBrightness: 0.5\r\n", 26), true, "a NUL byte at offset 40"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case needs a new manager, so that Volume starts from 0.7 and nothing learned about
        // the last case's file remains.
        NConfigVarMgr::DestroyInstance();
        RegisterEngineLike();
        TempFolder folder;
        const std::string path = folder / "Config.ini";
        const std::string original = kPlayersSettings + c.tail;
        folder.WriteFile("Config.ini", original);

        testing::internal::CaptureStderr();
        EXPECT_FALSE(Mgr().ReadIni(path.c_str()));
        const std::string readSaid = testing::internal::GetCapturedStderr();
        EXPECT_NE(readSaid.find(path + " was not read whole ("), std::string::npos) << readSaid;
        EXPECT_NE(readSaid.find(c.reason), std::string::npos) << readSaid;
        // 0.25 shows that the lines before the damage were used, 0.7 that the file was refused as
        // a whole.
        EXPECT_EQ(Mgr().GetVar(Name("Audio"), Name("Volume")).mValue.mFloat, c.appliesVolume ? 0.25f : 0.7f);
        // Reading leaves the file as it is; moving it aside is left to the next write.
        EXPECT_EQ(TempFolder::ReadFile(path), original);

        // The shutdown's save: the player's file goes aside first, whole.
        Mgr().SetFromText(Name("Video"), Name("Fullscreen"), "false");
        testing::internal::CaptureStderr();
        EXPECT_TRUE(Mgr().WriteIni(path.c_str()));
        const std::string writeSaid = testing::internal::GetCapturedStderr();
        EXPECT_NE(writeSaid.find(path + " was not read whole: it is kept as " + path + ".unread; writing a new one"),
                  std::string::npos)
            << writeSaid;
        // Compared byte for byte with what the player had, damage included, so nothing is lost by
        // writing the new file.
        EXPECT_EQ(TempFolder::ReadFile(path + ".unread"), original);
        EXPECT_NE(TempFolder::ReadFile(path).find("Fullscreen: false"), std::string::npos);

        // Once kept, later saves replace the new file as usual.
        EXPECT_TRUE(Mgr().WriteIni(path.c_str()));
        // A second copy would mean that the manager still took the path for unread and set its own
        // new file aside.
        EXPECT_FALSE(std::filesystem::exists(path + ".unread.2"));
    }
}

TEST_F(NConfigVarTest, WhatIsNoRegularFileIsNeverOpenedAndKeptAside)
{
    RegisterEngineLike();
    TempFolder folder;
    // A folder in the file's place, then a FIFO, which an open would wait on
    // for a writer forever.
    const std::string blocked = folder / "Blocked.ini";
    // A folder at the path is renamed like a file would be, which the checks below see as a folder
    // at ".unread" and a regular file in its old place.
    std::filesystem::create_directory(blocked);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Mgr().ReadIni(blocked.c_str()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("it is not a regular file"), std::string::npos);
    EXPECT_TRUE(Mgr().WriteIni(blocked.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(blocked + ".unread"));
    EXPECT_TRUE(std::filesystem::is_regular_file(blocked));

    const std::string fifo = folder / "Fifo.ini";
    // Asserted, because without the FIFO the read below would meet a missing file and create one,
    // testing nothing of this.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Runs on a thread of its own, so that a read that blocks can be noticed by the timeout
    // instead of hanging the whole test program.
    auto reading = std::async(std::launch::async, [&fifo] { return NConfigVarMgr::GetInstance().ReadIni(fifo.c_str()); });
    if (reading.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
    {
        // Let the open that waits for a writer go, so the test can end.
        const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            close(writer);
        // The thread must finish before the test returns: a future from std::async waits in its
        // destructor, and the thread uses the manager that TearDown destroys.
        reading.wait();
        FAIL() << "reading a FIFO blocked";
    }
    EXPECT_FALSE(reading.get());
    EXPECT_TRUE(Mgr().WriteIni(fifo.c_str()));
    // The FIFO itself is moved aside and still is one, so it was renamed and not copied.
    EXPECT_TRUE(std::filesystem::is_fifo(fifo + ".unread"));
}

TEST_F(NConfigVarTest, AnUnreadableFileIsKeptAside)
{
    RegisterEngineLike();
    TempFolder folder;
    const std::string path = folder / "Config.ini";
    folder.WriteFile("Config.ini", kPlayersSettings);
    // Root may read a file whatever its permissions, so the test can go on only when this is in
    // force. Declared after the folder, it ends before the folder is removed.
    const UnprivilegedFiles user(folder.Path());
    ASSERT_TRUE(user.InForce());
    std::filesystem::permissions(path, std::filesystem::perms::none);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Mgr().ReadIni(path.c_str()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Permission denied"), std::string::npos);
    // Works without access to the file, because renaming needs rights on the folder and not on the
    // file itself.
    EXPECT_TRUE(Mgr().WriteIni(path.c_str()));
    // The rename keeps the file's empty permissions, so reading has to be allowed again before the
    // kept text can be compared.
    std::filesystem::permissions(path + ".unread", std::filesystem::perms::owner_read);
    EXPECT_EQ(TempFolder::ReadFile(path + ".unread"), kPlayersSettings);
}

TEST_F(NConfigVarTest, WritingNeverGoesThroughALinkLeftAtATemporaryName)
{
    RegisterEngineLike();
    Mgr().SetFromText(Name("Audio"), Name("Volume"), "0.5");
    TempFolder folder;
    folder.WriteFile("elsewhere/precious.txt", "precious");
    const std::string path = folder / "Config.ini";
    // A save that simply opened this name for writing would follow the link and overwrite the file
    // elsewhere.
    std::filesystem::create_symlink(folder / "elsewhere/precious.txt", path + ".tmp");

    EXPECT_TRUE(Mgr().WriteIni(path.c_str()));
    EXPECT_EQ(TempFolder::ReadFile(folder / "elsewhere/precious.txt"), "precious");
    // The save still succeeds with the name taken, and the settings arrive at the real path.
    EXPECT_EQ(TempFolder::ReadFile(path), "\r\n[Audio]\r\nVolume: 0.500000\r\n");
    // Nothing is left beside it but the link that was there.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename().string());
    // A directory lists its entries in no fixed order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    // The iterator doesn't go into folders, so "elsewhere" stands for its contents. A temporary
    // file left by the save would show up as a fourth name.
    EXPECT_EQ(names, (std::vector<std::string>{"Config.ini", "Config.ini.tmp", "elsewhere"}));
}
