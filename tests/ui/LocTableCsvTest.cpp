/*
 * Checks the CSV side of localization in two layers. The plain tests feed bytes to the field
 * writer and the record reader, with a callback gathering the records. The fixture tests load a
 * small English string file, then export its texts as a table or import a translated one and look
 * up the results. Most expectations are exact texts, so a change of wording, row order or line end
 * shows up here.
 */
#include "ui/LocTableCsv.h"

#include "platform/Platform.h"
#include "tests/ui/LocTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Records = std::vector<std::vector<std::string>>;

// Matches the reader's callback form: the context pointer carries the Records to append to. Fields
// are copied into std::string, so the records do not depend on the array after the call.
void Collect(const NArray<NString>& fields, void* context)
{
    std::vector<std::string> record;
    for (const NString& field : fields)
        record.emplace_back(field.GetText());
    static_cast<Records*>(context)->push_back(record);
}

// Passes the size along with the data, so a zero byte inside the input reaches the reader instead
// of ending it. The returned count must equal the number of callbacks made.
Records Read(const std::string& bytes, uint32_t maxRecords = kMaxCsvRecords)
{
    Records records;
    const uint32_t count =
        ReadCsvRecords(bytes.data(), static_cast<uint32_t>(bytes.size()), maxRecords, &Collect, &records);
    EXPECT_EQ(count, records.size());
    return records;
}

class LocTableTest : public LocTest
{
protected:
    // Seven keys over two sections, chosen to cover a repeated text, one that differs only in case
    // and punctuation, and texts holding a comma or quotes. The file has to exist before the
    // manager reads the default path.
    void LoadEnglish()
    {
        WriteData("Menus.txt", "[A]\nOne = Back\nTwo = Back\nThree = back!\nFour = Say \"hi\", friend\n"
                               "[B]\nFive = Exit\nSix = Yes, please\nSeven = Quit\n");
        Loc().AddStringFile("Menus.txt");
        Loc().SetDefaultPath(false);
    }
};

TEST(LocTableCsv, WritesAFieldQuotedOnlyWhenItHoldsACommaOrAQuote)
{
    const struct
    {
        const char* text;
        const char* field;
    } cases[] = {
        {"Plain text; with <img src/> and 'marks'", "Plain text; with <img src/> and 'marks'"},
        {"a, b", "\"a, b\""},
        {"Say \"hi\"", "\"Say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        // Starting from "x" shows that the field is appended and what was there is kept.
        std::string out = "x";
        AppendCsvField(out, NString(c.text));
        EXPECT_EQ(out, std::string("x") + c.field) << c.text;
    }
}

TEST(LocTableCsv, ReadsQuotedFieldsLineEndsAndAByteOrderMark)
{
    // The literals are split after a hex escape because a following a, b or c would be read as
    // another hex digit. A last line without a line end still counts as a record, a lone carriage
    // return ends one, and an unclosed quote runs to the end of the input. The case with a zero
    // byte gives its length, 9, since the string would otherwise stop at the zero.
    const struct
    {
        std::string bytes;
        Records records;
    } cases[] = {
        {"\xEF\xBB\xBF" "a,b,c\r\nd,,f", {{"a", "b", "c"}, {"d", "", "f"}}},
        {"1,\"Say \"\"hi\"\", friend\",x\n", {{"1", "Say \"hi\", friend", "x"}}},
        {"1,\"two\r\nlines\",\"\"\r", {{"1", "two\r\nlines", ""}}},
        {"\n\r\n,\n", {{"", ""}}},                                // blank lines are skipped, a lone comma is not
        {"a,b,c,d,e,f\n", {{"a", "b", "c", "d"}}},                // later fields are read past
        {"ab\"c,\"x\"y\n", {{"ab\"c", "xy"}}},                    // quotes inside a field are kept
        {"\"open quote, never closed\nnext", {{"open quote, never closed\nnext"}}},
        {std::string("a\x7f" "b,c\0d,e", 9), {{"ab", "c", "e"}}}, // markers dropped, a zero ends a text
    };
    for (const auto& c : cases)
        EXPECT_EQ(Read(c.bytes), c.records) << c.bytes;
}

TEST(LocTableCsv, StopsAfterTheRecordLimit)
{
    EXPECT_EQ(Read("1\n2\n3\n4\n", 2), (Records{{"1"}, {"2"}}));
    EXPECT_TRUE(Read("1\n", 0).empty());
}

TEST_F(LocTableTest, ExportsEachDistinctTextOnceMostUsedGroupFirst)
{
    // Seven keys make six rows, because One and Two share the text "Back". "back!" keeps a row of
    // its own although it counts towards the same group.
    LoadEnglish();
    // "Back" and "back!" share the group "back" (three uses); then one use
    // each, the longer reduced text first, then "exit" before "quit".
    EXPECT_EQ(Loc().BuildExportCsv(), "Entry,English,Translated\r\n"
                                      "1,Back,\r\n"
                                      "2,back!,\r\n"
                                      "3,\"Say \"\"hi\"\", friend\",\r\n"
                                      "4,\"Yes, please\",\r\n"
                                      "5,Exit,\r\n"
                                      "6,Quit,\r\n");

    // The file must hold the same bytes as the built table, and the temporary file beside it must
    // be gone.
    ASSERT_TRUE(Loc().ExportCsv());
    EXPECT_EQ(TempFolder::ReadFile(UserPath("English/table.csv")), Loc().BuildExportCsv());
    EXPECT_FALSE(std::filesystem::exists(UserPath("English/table.csv.tmp")));
}

TEST_F(LocTableTest, ImportWritesTheTranslationsIntoTheLanguagesFilesAndKeepsWhatTheyHeld)
{
    LoadEnglish();
    // Five is missing from the table and must survive the import; Seven is in both, so its old
    // value must be replaced.
    WriteUser("Deutsch/Menus.txt", "[B]\nFive = Ende\nSeven = Beenden\n");
    // Row 1 reaches two keys but counts as one text, so rows 1, 3 and 6 make the 3 imported. Row 2
    // has no translation and appears in none of the counts, row 4 matches no English text, and row
    // 5 is refused for its line break.
    WriteUser("Deutsch/table.csv", "Entry,English,Translated\r\n"
                                   "1,Back,Zur\xC3\xBC" "ck\r\n"
                                   "2,back!,\r\n"
                                   "3,\"Say \"\"hi\"\", friend\",\"Sag \"\"Hallo\"\", Freund\"\r\n"
                                   "4,Not in any table,Nirgends\r\n"
                                   "5,\"Yes, please\",\"Ja,\r\nbitte\"\r\n"
                                   "6,Quit,Aufh\xC3\xB6ren\r\n");
    Loc().SetLocalizedPath("Deutsch", false);
    EXPECT_EQ(std::string(Loc().ImportCsv().GetText()),
              "Imported 3 texts from " + PlatformResolvePath((EngineLocFolder() + "Deutsch\\table.csv").c_str()) +
                  " into 1 string files; 1 rows matched no English text, 1 held line breaks");

    // Reloaded at once.
    EXPECT_EQ(Text("Menus", "A", "One"), "Zur\xC3\xBC" "ck");
    EXPECT_EQ(Text("Menus", "A", "Two"), "Zur\xC3\xBC" "ck");
    // An empty translation leaves the English text showing.
    EXPECT_EQ(Text("Menus", "A", "Three"), "back!");
    EXPECT_EQ(Text("Menus", "A", "Four"), "Sag \"Hallo\", Freund");
    EXPECT_EQ(Text("Menus", "B", "Five"), "Ende");     // kept from the file
    EXPECT_EQ(Text("Menus", "B", "Six"), "Yes, please"); // refused: a line break
    EXPECT_EQ(Text("Menus", "B", "Seven"), "Aufh\xC3\xB6ren"); // the table wins
}

TEST_F(LocTableTest, ImportNeedsALanguageFolderAndABoundedTable)
{
    LoadEnglish();
    EXPECT_EQ(std::string(Loc().ImportCsv().GetText()),
              "No language is set: choose one with \"language <name>\", then import its table.csv");
    // A language registered by the program is refused as an import target, unlike a folder in the
    // user's localization folder.
    Loc().AddLanguage("Cymraeg", "Lang/Cymraeg/");
    Loc().SetLocalizedPath("Cymraeg", false);
    EXPECT_EQ(std::string(Loc().ImportCsv().GetText()),
              "\"Cymraeg\" comes with the program; only a language folder takes an import");
    // A name that climbs out of the localization folder is turned down before any table is looked
    // for.
    Loc().SetLocalizedPath("../Deutsch", false);
    EXPECT_EQ(std::string(Loc().ImportCsv().GetText()), "\"../Deutsch\" names no folder of the localization folder");

    // Over the size cap nothing is read, and the language's files stay untouched.
    WriteUser("Deutsch/Menus.txt", "[A]\nOne = Zurueck\n");
    // A valid row comes first and the padding alone fills the cap, so the file is too large by the
    // length of that row. Reading just the first part would replace "Zurueck" and fail the last
    // check.
    WriteUser("Deutsch/table.csv", "1,Back,Zur\xC3\xBC" "ck\r\n" + std::string(kMaxCsvBytes, ' '));
    Loc().SetLocalizedPath("Deutsch", false);
    EXPECT_EQ(std::string(Loc().ImportCsv().GetText()),
              PlatformResolvePath((EngineLocFolder() + "Deutsch\\table.csv").c_str()) +
                  " cannot be read or is larger than 4194304 bytes");
    EXPECT_EQ(TempFolder::ReadFile(UserPath("Deutsch/Menus.txt")), "[A]\nOne = Zurueck\n");
}

TEST_F(LocTableTest, ATableIsReadUpToItsRecordLimit)
{
    LoadEnglish();
    std::string table;
    // Repeated rows for one text each use up the limit, which leaves the Quit row exactly one past
    // it.
    for (uint32_t i = 0; i < kMaxCsvRecords; ++i)
        table += "1,Exit,Ende\n";
    table += "2,Quit,Beenden\n";
    NLocTextUses uses;
    Loc().CollectDefaultTexts(uses);
    NTreeMap<NHashedString, NIniFile> documents;
    // Called directly on the collected English texts, so the results land in the in-memory
    // documents, keyed by string file name without its extension.
    const NLocImportCounts counts =
        ApplyTranslationTable(table.data(), static_cast<uint32_t>(table.size()), uses, documents);
    EXPECT_TRUE(counts.truncated);
    EXPECT_EQ(counts.rows, static_cast<int32_t>(kMaxCsvRecords));
    NString text;
    const NIniFile& menus = documents.Find(NHashedString::FromText("Menus"));
    EXPECT_TRUE(menus.GetValue(NHashedString::FromText("B"), NHashedString::FromText("Five"), text));
    // Exit was translated from the rows within the limit; Quit must have no entry, as its row was
    // cut off.
    EXPECT_FALSE(menus.GetValue(NHashedString::FromText("B"), NHashedString::FromText("Seven"), text));
}
} // namespace
