/*
 * Checks the ini document: parsing text, loading from disk or through the stream manager, looking
 * values up, and saving. Parse keeps the letter case of names while Load ignores it, so lookups
 * after Parse often build their ids with the case-keeping flag. Sections and keys are saved in the
 * order of their ids, not of the text, and the section without a header has the id gNullNameId.
 * The later tests cover how Save replaces a file: concurrent saves must leave one whole document,
 * and content that Load could not read must survive in a second file.
 */
#include "data/NIniFile.h"

#include "data/NStreamMgr.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{
NHashedString Name(const char* text)
{
    return NHashedString::FromText(text);
}

// A missing key gives the marker text and an empty value gives "", so a test can tell them apart.
std::string Value(const NIniFile& doc, NHashedString section, NHashedString key)
{
    NString out;
    return doc.GetValue(section, key, out) ? out.GetText() : "<missing>";
}

// The length is passed along, so the parser is told where the text ends.
void ParseText(NIniFile& doc, const std::string& text)
{
    doc.Parse(text.data(), static_cast<uint32_t>(text.size()));
}

// Serves loose files of a temporary folder through the stream manager.
class StreamFolder
{
public:
    // mFolder is a member and so already exists when this body asks for its path.
    StreamFolder() { NStreamMgr::GetInstance()->AddDirectorySource(mFolder.Path().c_str()); }
    // The body runs before mFolder is destroyed, so the manager is gone before the folder.
    ~StreamFolder() { NStreamMgr::DestroyInstance(); }
    const TempFolder& Folder() const { return mFolder; }

private:
    TempFolder mFolder;
};
} // namespace

TEST(NIniFile, ParseKeepsLetterCaseAndLoadIgnoresIt)
{
    TempFolder folder;
    const std::string text = "Colour=red\nCOLOUR=blue\n";
    folder.WriteFile("case.ini", text);

    NIniFile parsed;
    ParseText(parsed, text);
    // Colour and COLOUR count as two keys here and as one after Load below, from the very same
    // text.
    EXPECT_EQ(parsed.GetSection(gNullNameId).GetCount(), 2u);
    EXPECT_EQ(Value(parsed, gNullNameId, NHashedString::FromText("Colour", true)), "red");
    EXPECT_EQ(Value(parsed, gNullNameId, NHashedString::FromText("COLOUR", true)), "blue");

    NIniFile loaded;
    // The second argument picks the source: true opens the path on disk, false asks the stream
    // manager.
    ASSERT_TRUE(loaded.Load((folder / "case.ini").c_str(), true));
    EXPECT_EQ(loaded.GetSection(gNullNameId).GetCount(), 1u);
    EXPECT_EQ(Value(loaded, gNullNameId, Name("colour")), "blue"); // the last line wins
}

// Keys before the first section header belong to the section of the "NULL"
// id, and so do the keys under a header whose name registers as "NULL": in
// any letter case when loaded, only so written when parsed. Saved, they are
// lines without a header.
TEST(NIniFile, AHeaderNamingNullNamesTheUnnamedSection)
{
    TempFolder folder;
    const std::string text = "A: 1\r\n[NULL]\r\nB: 2\r\n[Other]\r\nC: 3\r\n[null]\r\nD: 4\r\n[ NULL ]\r\nE: 5\r\n";
    folder.WriteFile("null.ini", text);
    const struct
    {
        // One key stands under each header. D lies under "[null]", which matches only when case is
        // ignored. E lies under "[ NULL ]", whose blanks belong to the name, so it is a section of
        // its own in both modes.
        const char* key;
        bool loadedUnnamed;
        bool parsedUnnamed;
    } cases[] = {{"A", true, true}, {"B", true, true}, {"C", false, false}, {"D", true, false}, {"E", false, false}};

    NIniFile loaded;
    ASSERT_TRUE(loaded.Load((folder / "null.ini").c_str(), true));
    NIniFile parsed;
    ParseText(parsed, text);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        // Looks for the key in the unnamed section alone, so "<missing>" means that it went to
        // another section.
        EXPECT_EQ(Value(loaded, gNullNameId, Name(c.key)) != "<missing>", c.loadedUnnamed);
        EXPECT_EQ(Value(parsed, gNullNameId, NHashedString::FromText(c.key, true)) != "<missing>", c.parsedUnnamed);
    }

    NIniFile unnamed;
    ParseText(unnamed, "[NULL]\r\nB: 2\r\nA: 1\r\n");
    const std::string path = folder / "saved.ini";
    ASSERT_TRUE(unnamed.Save(path.c_str()));
    const std::string saved = TempFolder::ReadFile(path);
    EXPECT_EQ(saved.find('['), std::string::npos) << saved;
    // The two lines are searched for separately because their order follows the ids, which depend
    // on earlier registrations.
    EXPECT_NE(saved.find("A: 1\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("B: 2\r\n"), std::string::npos) << saved;
}

TEST(NIniFile, MissingOrEmptyFilesLeaveTheDocumentEmpty)
{
    TempFolder folder;
    folder.WriteFile("empty.ini", "");
    StreamFolder streams;
    // Covers a missing and an empty file on disk and a missing one in the streams; an empty file
    // counts as a failed load.
    for (const auto& [path, fromDisk] : {std::pair{folder / "absent.ini", true}, std::pair{folder / "empty.ini", true},
                                         std::pair{std::string("absent.ini"), false}})
    {
        NIniFile doc;
        // Filled beforehand, so that 0 sections afterwards shows that the failed load removed the
        // old content.
        ParseText(doc, "[Old]\nk=v");
        EXPECT_FALSE(doc.Load(path.c_str(), fromDisk)) << path;
        EXPECT_EQ(doc.GetSections().GetCount(), 0u) << path;
    }
}

TEST(NIniFile, AFileOverTheSizeCapIsLeftUnread)
{
    StreamFolder streams;
    // 16 bytes in all: 6 for the header line and 10 for the key line, each with its line feed. A
    // cap of 15 must refuse the file and a cap of 16 must accept it.
    streams.Folder().WriteFile("big.ini", "[Sec]\nKey=value\n");
    const std::string onDisk = streams.Folder() / "big.ini";
    for (const auto& [path, fromDisk] : {std::pair{onDisk, true}, std::pair{std::string("big.ini"), false}})
    {
        NIniFile doc;
        EXPECT_FALSE(doc.Load(path.c_str(), fromDisk, 15)) << path;
        EXPECT_EQ(doc.GetSections().GetCount(), 0u) << path;
        ASSERT_TRUE(doc.Load(path.c_str(), fromDisk, 16)) << path; // exactly at the cap
        EXPECT_EQ(Value(doc, Name("sec"), Name("key")), "value") << path;
    }
}

TEST(NIniFile, LookupsDoNotInsertButGetSectionDoes)
{
    NIniFile doc;
    ParseText(doc, "[Sec]\nKey = some value \n");
    // Blanks around the equals sign and at the end of the line are trimmed, while the one inside
    // the value stays.
    EXPECT_EQ(Value(doc, NHashedString::FromText("Sec", true), NHashedString::FromText("Key", true)), "some value");
    EXPECT_EQ(Value(doc, Name("Nope"), Name("Key")), "<missing>");
    EXPECT_EQ(Value(doc, NHashedString::FromText("Sec", true), Name("Nope")), "<missing>");
    EXPECT_EQ(doc.GetSections().GetCount(), 1u);
    EXPECT_EQ(doc.GetSection(Name("Nope")).GetCount(), 0u);
    // GetSection created the section it did not find, so a caller that only wants to look should
    // use GetValue.
    EXPECT_EQ(doc.GetSections().GetCount(), 2u);
}

TEST(NIniFile, SaveWritesSectionsAndKeysInIdOrder)
{
    // The text lists Gamma before Alpha and Fig before Pear; the file follows the
    // ids instead. Ids depend on what the process registered before (a name's
    // place in its bucket's chain), so the expected order is read off the ids.
    NIniFile doc;
    ParseText(doc, "Top: 1\n[Gamma]\nFig: 3\nPear: 2\n[Alpha]\nPlum = 4\n");

    struct Key
    {
        NHashedString id;
        const char* value;
    };
    struct Section
    {
        NHashedString id;
        std::vector<Key> keys;
    };
    std::vector<Section> sections = {
        {gNullNameId, {{Name("Top"), "1"}}},
        {Name("Gamma"), {{Name("Fig"), "3"}, {Name("Pear"), "2"}}},
        {Name("Alpha"), {{Name("Plum"), "4"}}},
    };
    // Works for both Section and Key, since both have an id member.
    const auto byId = [](const auto& a, const auto& b) { return a.id.GetId() < b.id.GetId(); };
    std::sort(sections.begin(), sections.end(), byId);
    std::string expected;
    // Stays at the null id when the unnamed section comes first, since its keys are then read back
    // without a section.
    NHashedString sectionBeforeTop = gNullNameId;
    for (size_t i = 0; i < sections.size(); ++i)
    {
        Section& section = sections[i];
        // A header gets a blank line before it unless it opens the file. The unnamed section gets
        // neither. In the order Gamma, unnamed, Alpha, the line "Top: 1" directly follows Gamma's
        // keys, so Gamma is remembered as the section that Top falls into on reading.
        if (section.id != gNullNameId)
            expected += std::string(i == 0 ? "" : "\r\n") + "[" + section.id.GetText() + "]\r\n";
        else if (i > 0)
            sectionBeforeTop = sections[i - 1].id;
        std::sort(section.keys.begin(), section.keys.end(), byId);
        // The separator is a colon and a blank whatever the source used, so "Plum = 4" comes out
        // as "Plum: 4".
        for (const Key& key : section.keys)
            expected += std::string(key.id.GetText()) + ": " + key.value + "\r\n";
    }

    TempFolder folder;
    const std::string path = folder / "out.ini";
    ASSERT_TRUE(doc.Save(path.c_str()));
    EXPECT_EQ(TempFolder::ReadFile(path), expected);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    // Read back, header-less keys fall into the section written before them.
    NIniFile reread;
    ASSERT_TRUE(reread.Load(path.c_str(), true));
    EXPECT_EQ(Value(reread, sectionBeforeTop, Name("Top")), "1");
}

TEST(NIniFile, KeysOutsideSectionsAreWrittenAsPlainLines)
{
    NIniFile doc;
    // The first colon ends the key and later ones belong to the value.
    ParseText(doc, "Pear: first line\nPlum: second: with colon\n");
    TempFolder folder;
    const std::string path = folder / "ConsoleMemory.txt";
    ASSERT_TRUE(doc.Save(path.c_str()));
    EXPECT_EQ(TempFolder::ReadFile(path), "Pear: first line\r\nPlum: second: with colon\r\n");

    // Save does not create the missing parent folder; it reports failure.
    EXPECT_FALSE(doc.Save((folder / "missing/ConsoleMemory.txt").c_str()));
}

TEST(NIniFile, EngineVersionComesFromTheVersionFile)
{
    StreamFolder streams;
    // Starts with the UTF-8 byte order mark, which must be skipped for the first header to be
    // recognised.
    streams.Folder().WriteFile("Version.ini", "\xEF\xBB\xBF[Version]\r\nEngineVersion=1234\r\nGameVersion=77\r\n");
    streams.Folder().WriteFile("NoEngine.ini", "[Version]\nGameVersion=77\n");

    NIniFile version;
    ASSERT_TRUE(version.Load("Version.ini", false));
    EXPECT_EQ(GetEngineVersion(version), 1234);
    ASSERT_TRUE(version.Load("NoEngine.ini", false));
    // The document still held 1234 from the load before, so 0 shows both that a load replaces the
    // old content and that a missing key gives 0.
    EXPECT_EQ(GetEngineVersion(version), 0);
}

// Two programs sharing a user folder save the same file at once: each save
// goes through a temporary file of its own, so the file is always one of the
// two documents whole and no temporary file is left behind.
TEST(NIniFile, SavesRacingForOneFileNeverMixThem)
{
    TempFolder folder;
    const std::string path = folder / "ConsoleMemory.txt";
    // Each thread saves its own document; what they share is the path.
    NIniFile documents[2];
    std::string texts[2];
    for (int d = 0; d < 2; ++d)
    {
        for (int i = 0; i < 200; ++i)
        {
            // Both documents use the same 200 keys, with values a0, a1 and so on in one and b0, b1
            // in the other. Text put together from both would equal neither reference.
            const std::string key = "MemoryLine" + std::to_string(i);
            const std::string value = std::string(1, static_cast<char>('a' + d)) + std::to_string(i);
            documents[d].GetSection(gNullNameId).Set(Name(key.c_str()), NString(value.c_str()));
        }
        // Saved once without competition to get the exact text that the threads compare against.
        ASSERT_TRUE(documents[d].Save(path.c_str()));
        texts[d] = TempFolder::ReadFile(path);
    }
    // If the two texts were equal, a mix-up could not be noticed.
    ASSERT_NE(texts[0], texts[1]);

    std::atomic<bool> mixed = false;
    std::atomic<int> failed = 0;
    std::vector<std::thread> writers;
    for (int d = 0; d < 2; ++d)
    {
        // d is captured by value because the loop variable changes and ends while the thread runs.
        // The rest is taken by reference and outlives the threads, which are joined below.
        writers.emplace_back([&, d] {
            for (int round = 0; round < 150; ++round)
            {
                failed += documents[d].Save(path.c_str()) ? 0 : 1;
                // Read while the other thread may be saving, so a half-written file would show up
                // here and not just at the end.
                const std::string now = TempFolder::ReadFile(path);
                mixed = mixed || (now != texts[0] && now != texts[1]);
            }
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_EQ(failed, 0);
    EXPECT_FALSE(mixed);
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        entries += entry.exists() ? 1 : 0;
    // The one entry is the saved file itself; a leftover temporary file would raise the count.
    EXPECT_EQ(entries, 1u);
}

TEST(NIniFile, AHistoryFileCutByANulIsKeptBeforeItIsSavedOver)
{
    TempFolder folder;
    const std::string path = folder / "ConsoleMemory.txt";
    // The length is given because the literal holds a NUL: 23 bytes for the first line, 1 for the
    // NUL and 26 for the second line make 50. The NUL is therefore at offset 23, as the message
    // checked below says.
    const std::string original("MemoryLine00: version\r\n\0MemoryLine01: listconfig\r\n", 50);
    folder.WriteFile("ConsoleMemory.txt", original);
    NIniFile memory;
    testing::internal::CaptureStderr();
    // The load still succeeds, with the text before the NUL; the loss is reported on stderr.
    EXPECT_TRUE(memory.Load(path.c_str(), true));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("a NUL byte at offset 23 ends the text"), std::string::npos);
    EXPECT_EQ(Value(memory, gNullNameId, Name("MemoryLine00")), "version");
    EXPECT_EQ(Value(memory, gNullNameId, Name("MemoryLine01")), "<missing>");

    testing::internal::CaptureStderr();
    EXPECT_TRUE(memory.Save(path.c_str()));
    // Ends the capture and discards whatever the save printed.
    testing::internal::GetCapturedStderr();
    // The whole original, including the line behind the NUL, is kept under a second name, since
    // the saved file holds just the part that was read.
    EXPECT_EQ(TempFolder::ReadFile(path + ".unread"), original);
    EXPECT_EQ(TempFolder::ReadFile(path), "MemoryLine00: version\r\n");
}
