// Dialog text: the resolution of a text from its keys, value tokens by type
// and format, text tokens, binding and glyph tokens, the time text, formats a
// translation could make hostile, and substitutions into command lines.

#include "tests/ui/DialogTestSupport.h"

#include "core/RichText.h"
#include "entity/ScriptValue.h"
#include "ui/DialogText.h"

#include <cstring>

namespace
{
class DialogTextTest : public DialogTest
{
protected:
    // The speaker has to be spawned before the values are set, because Set writes to mSpeaker. If
    // spawning fails, the fatal assertion ends SetUp and the test body is not run.
    void SetUp() override
    {
        DialogTest::SetUp();
        mProvider = SpawnSpeaker("<Tree/>");
        ASSERT_NE(mProvider, nullptr);
        Set("Level", NDatum::MakeInt(12));
        Set("Zero", NDatum::MakeInt(0));
        Set("Time", NDatum::MakeFloat(3725.5f));
        Set("Flag", NDatum::MakeBool(true));
        Set("Who", MakeStringDatum("Ada"));
        Set("Nested", MakeStringDatum("[Level]"));
        Set("Tag", NDatum::MakeHashedString(NHashedString::FromText("Gold")));
        Set("Spot", NDatum::MakeVec3(Vec3(1.0f, 2.0f, 3.0f)));
        // Holds a semicolon and a line break, the characters that separate commands, to show where
        // substitution removes them and where it keeps them.
        Set("Sneaky", MakeStringDatum("Ada;\r\ndelete Self"));
    }

    // Works for names that the speaker's definition does not declare; only Mood comes from there.
    void Set(const char* name, const NDatum& value)
    {
        TargetDatumSet(mSpeaker->GetHandle(), NHashedString::FromText(name), value);
    }

    // FormatDialogText changes the string in place, so the input is copied into an NString first.
    // The result is plain text, and comparisons that must include embedded records use SameBytes
    // instead.
    std::string Format(const char* text, NDialogTextUse use = NDialogTextUse::kShown) const
    {
        NString formatted(text);
        FormatDialogText(mProvider, formatted, use);
        return formatted.GetText();
    }

    NDialogProviderComponent* mProvider = nullptr;
};

// Every byte, records included.
bool SameBytes(const NString& a, const NString& b)
{
    // The lengths are compared first, so memcmp does not read past the end of a shorter string.
    return a.GetByteLength() == b.GetByteLength() &&
           std::memcmp(a.GetText(), b.GetText(), static_cast<size_t>(a.GetByteLength())) == 0;
}
} // namespace

// The time case splits 3725.5 seconds into 1 hour, 2 minutes and 5 seconds and drops the fraction.
// Zero has no roman numeral and prints nothing. Substituted text is not scanned again, so the
// value of Nested still shows its brackets, and a bracket without its partner stays as written.
TEST_F(DialogTextTest, ValueTokensArePrintedByTheirTypeAndFormat)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"[Level]", "12"},
        {"[Level:%03d]", "012"},
        {"[Level:roman]", "XII"},
        {"[Level:ROMAN]", "XII"},
        {"[Zero:roman]", ""},
        {"[Time:time]", "1:02:05"},
        {"[Time:Time]", "1:02:05"},
        {"[Time]", "3725.500000"},
        {"[Time:%.1f]", "3725.5"},
        {"[Flag]", "true"},
        {"[Flag:%d]", "true"},
        {"[Who]", "Ada"},
        {"[Tag]", "Gold"},
        {"[Mood]", "0"},
        {"[Seen]", "0"}, // the consumer's value, as the other party
        {"[Nobody]", "['Nobody' not found]"},
        {"[Spot]", "['Spot' not found]"},
        {"[Other]", "['Other' not found]"}, // an entity, which has no text
        {"Lv [Level][Level]!", "Lv 1212!"},
        {"[Nested] stays", "[Level] stays"},
        {"open [Level", "open [Level"},
        {"a ] b [Who]", "a ] b Ada"},
        {"[]", "['' not found]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.text), c.expected) << c.text;
}

// A format is used only if it holds one conversion that suits the value's type; otherwise an
// integer prints plainly and a float with six decimals. Literal text and doubled percent signs are
// allowed around it: %8.2f| pads the seven characters of 3725.50 to eight and keeps the bar.
TEST_F(DialogTextTest, FormatsThatAskForOtherValuesFallBackToThePlainOne)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"[Level:%s%n]", "12"},          {"[Level:%d %d]", "12"},     {"[Level:%f]", "12"},
        {"[Level:%999d]", "12"},         {"[Level:no value]", "12"},  {"[Level:%%%d%%]", "%12%"},
        {"[Level:%x]", "12"},            {"[Time:%d]", "3725.500000"}, {"[Time:%s]", "3725.500000"},
        {"[Time:%e%e]", "3725.500000"},  {"[Time:%8.2f|]", " 3725.50|"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.text), c.expected) << c.text;
}

TEST_F(DialogTextTest, WithoutALiveConsumerValueTokensStayAndTheScanMovesOn)
{
    sWorld.bindings["Menus:Accept"] = {"Enter", false};
    // An empty handle stands for a listener that is gone. Value tokens then stay as written, while
    // the binding token behind them is still replaced.
    mProvider->SetConsumerHandle(NHandle());
    EXPECT_EQ(Format("[Level] and [Who] then {Menus:Accept}"), "[Level] and [Who] then Enter");
    NString text("[Level]");
    FormatDialogText(nullptr, text);
    EXPECT_STREQ(text.GetText(), "[Level]");
}

TEST_F(DialogTextTest, TextTokensComeFromTheSectionTheEntityGivesTheirName)
{
    sWorld.sections[NHashedString::FromText("Greeting").GetId()] = NHashedString::FromText("Lines").GetId();
    EXPECT_EQ(Format("[Greeting:loc]!"), "app:Strings:Lines.Greeting!");
    EXPECT_EQ(Format("[Unknown:LOC]"), "app:Strings:NULL.Unknown");
    Dialogs().textSection = nullptr; // an entity without the map
    EXPECT_EQ(Format("[Greeting:loc]"), "['Greeting' not found]");
}

TEST_F(DialogTextTest, BindingTokensShowTheBindingAndGlyphTokensBecomeImages)
{
    sWorld.bindings["Menus:Accept"] = {"Enter", false};
    sWorld.bindings["Gameplay:Jump"] = {"<img src=\"Pad:A\" />", true};
    EXPECT_EQ(Format("Press {Menus:Accept} to go on"), "Press Enter to go on");
    // An unknown control and a token without a colon both vanish, leaving just the two bars.
    EXPECT_EQ(Format("{Menus:Missing}|{NoColon}|"), "||");

    NString glyph("Jump: {img:Pad:A}");
    FormatControlTokens(glyph);
    EXPECT_TRUE(SameBytes(glyph, ParseMarkupText(NString("Jump: <img src=\"Pad:A\" />"))));
    // An image counts as one character: six for "Jump: " plus one.
    EXPECT_EQ(glyph.CountChars(-1), 7);
    // This binding is flagged as markup, so its text is parsed into the same image record that the
    // glyph token produces, and does not appear as literal characters.
    NString bound("Jump: {Gameplay:Jump}");
    FormatControlTokens(bound);
    EXPECT_TRUE(SameBytes(bound, glyph));
    EXPECT_EQ(Format("{Menus:Accept"), "{Menus:Accept");
}

TEST_F(DialogTextTest, TheTimeTextUsesTheThreeLocalizedFormats)
{
    struct Case
    {
        float seconds;
        const char* expected;
    };
    // 90061 seconds are 25 hours, 1 minute and 1 second, so hours do not wrap into days. The last
    // case shows totals held at 2147483647: its remainder by 60 is 7, which gives both the minutes
    // and the seconds.
    for (const Case& c : {Case{3725.5f, "1:02:05"}, Case{0.0f, "0:00:00"}, Case{59.9f, "0:00:59"},
                          Case{90061.0f, "25:01:01"}, Case{1e30f, "2147483647:07:07"}})
        EXPECT_STREQ(FormatDialogTime(c.seconds).GetText(), c.expected) << c.seconds;

    // Formats a translation got wrong print their number plainly.
    NLocMgr::DestroyInstance();
    mFolder.WriteFile("General.txt", "[DialogHints]\nHours = %s%n\nMinutes = %d and %d\nSeconds = %d s\n");
    NLocMgr::GetInstance()->AddStringFile("General.txt");
    NLocMgr::GetInstance()->SetDefaultPath(false);
    // Hours and minutes fall back to the bare numbers 1 and 2, while the seconds format is valid
    // and gives "5 s". The colons belonged to the old formats, so the parts simply join up as "125
    // s".
    EXPECT_STREQ(FormatDialogTime(3725.5f).GetText(), "125 s");
}

TEST_F(DialogTextTest, SubstitutionsIntoCommandLinesCarryNoSeparator)
{
    EXPECT_EQ(Format("say [Sneaky]"), "say Ada;\r\ndelete Self");
    // For a command, separators are removed from the substituted value only. The semicolon that
    // the line's author wrote, as in the binding example below, still divides commands.
    EXPECT_EQ(Format("say [Sneaky]", NDialogTextUse::kCommand), "say Adadelete Self");
    sWorld.bindings["Menus:Accept"] = {"Enter;kill", false};
    EXPECT_EQ(Format("press {Menus:Accept}; next", NDialogTextUse::kCommand), "press Enterkill; next");

    // Run by the walk: the action line and the query's condition line.
    NDialogProviderComponent* provider = SpawnSpeaker(R"(<Tree>
<Action Text="set Self Seen [Sneaky]"/>
<Query Text="Mood eq [Sneaky]"><True><Action Text="set Self Mood 1"/></True></Query>
</Tree>)");
    ASSERT_NE(provider, nullptr);
    // SpawnSpeaker has replaced mSpeaker, so the values from SetUp belong to the earlier entity
    // and Sneaky must be set again. This has to happen before Begin, which walks the tree and
    // formats its lines.
    TargetDatumSet(mSpeaker->GetHandle(), NHashedString::FromText("Sneaky"), MakeStringDatum("7;\nset Self Mood 5"));
    provider->Begin();
    NDatum seen;
    ASSERT_TRUE(GetTargetDatum(mSpeaker->GetHandle(), NHashedString::FromText("Seen"), seen));
    // The action line becomes "set Self Seen 7set Self Mood 5", one command whose value reads as
    // the integer 7.
    EXPECT_EQ(seen.AsInt(), 7);
    // A 5 here would mean that the text behind the separator ran as a command of its own, and a 1
    // that the query's condition held.
    EXPECT_EQ(Datum(mSpeaker, "Mood"), 0);
}

TEST_F(DialogTextTest, TextsResolveFromTheirKeys)
{
    // The first argument marks the text as not localized, so file and section are ignored.
    // Otherwise a loaded string file such as General answers directly, an empty file name leads to
    // the application's Strings, and a text with no keys at all becomes a single space.
    EXPECT_STREQ(ResolveDialogText(true, NString("F"), NString("S"), NString("as written")).GetText(), "as written");
    EXPECT_STREQ(ResolveDialogText(false, NString("F"), NString(), NString()).GetText(), " ");
    EXPECT_STREQ(ResolveDialogText(false, NString("General"), NString("DialogHints"), NString("Minutes")).GetText(),
                 "%02d:");
    EXPECT_STREQ(ResolveDialogText(false, NString(), NString("S"), NString("K")).GetText(), "app:Strings:S.K");
    EXPECT_STREQ(ResolveBlockText(Compile(R"(<OptDesc NoLoc="yes" Text="plain"/>)")).GetText(), "plain");
    // A block that is not localized and has no Text gives an empty string, unlike the single space
    // for missing keys above.
    EXPECT_STREQ(ResolveBlockText(Compile(R"(<OptDesc NoLoc="True" Section="S"/>)")).GetText(), "");
    EXPECT_STREQ(ResolveBlockText(Compile(R"(<OptDesc File="General" Section="DialogHints" Text="Hours"/>)")).GetText(),
                 "%d:");
}

TEST_F(DialogTextTest, AttributesAreFormattedThroughTheWholeBlock)
{
    NDefNode block = Compile(R"(<Query Text="[Level]"><Condition Text="[Who]"><Expression Other="[Who]"/></Condition></Query>)");
    FormatTextAttributes(mProvider, block, NHashedString::FromText("Text"));
    EXPECT_STREQ(block.GetAttribute(NHashedString::FromText("Text")).GetText(), "12");
    EXPECT_STREQ(block.GetChild(0).GetAttribute(NHashedString::FromText("Text")).GetText(), "Ada");
    // Formatting descends through all levels but changes only the named attribute. It does not add
    // that attribute where it was absent, and Other keeps its token.
    EXPECT_FALSE(block.GetChild(0).GetChild(0).HasAttribute(NHashedString::FromText("Text")));
    EXPECT_STREQ(block.GetChild(0).GetChild(0).GetAttribute(NHashedString::FromText("Other")).GetText(), "[Who]");
}
