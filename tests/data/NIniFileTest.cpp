#include "data/NIniFile.h"

#include "data/NStreamMgr.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
NHashedString Name(const char* text)
{
    return NHashedString::FromText(text);
}

std::string Value(const NIniFile& doc, NHashedString section, NHashedString key)
{
    NString out;
    return doc.GetValue(section, key, out) ? out.GetText() : "<missing>";
}

void ParseText(NIniFile& doc, const std::string& text)
{
    doc.Parse(text.data(), static_cast<uint32_t>(text.size()));
}

// Serves loose files of a temporary folder through the stream manager.
class StreamFolder
{
public:
    StreamFolder() { NStreamMgr::GetInstance()->AddDirectorySource(mFolder.Path().c_str()); }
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
    EXPECT_EQ(parsed.GetSection(gNullNameId).GetCount(), 2u);
    EXPECT_EQ(Value(parsed, gNullNameId, NHashedString::FromText("Colour", true)), "red");
    EXPECT_EQ(Value(parsed, gNullNameId, NHashedString::FromText("COLOUR", true)), "blue");

    NIniFile loaded;
    ASSERT_TRUE(loaded.Load((folder / "case.ini").c_str(), true));
    EXPECT_EQ(loaded.GetSection(gNullNameId).GetCount(), 1u);
    EXPECT_EQ(Value(loaded, gNullNameId, Name("colour")), "blue"); // the last line wins
}

TEST(NIniFile, MissingOrEmptyFilesLeaveTheDocumentEmpty)
{
    TempFolder folder;
    folder.WriteFile("empty.ini", "");
    StreamFolder streams;
    for (const auto& [path, fromDisk] : {std::pair{folder / "absent.ini", true}, std::pair{folder / "empty.ini", true},
                                         std::pair{std::string("absent.ini"), false}})
    {
        NIniFile doc;
        ParseText(doc, "[Old]\nk=v");
        EXPECT_FALSE(doc.Load(path.c_str(), fromDisk)) << path;
        EXPECT_EQ(doc.GetSections().GetCount(), 0u) << path;
    }
}

TEST(NIniFile, LookupsDoNotInsertButGetSectionDoes)
{
    NIniFile doc;
    ParseText(doc, "[Sec]\nKey = some value \n");
    EXPECT_EQ(Value(doc, NHashedString::FromText("Sec", true), NHashedString::FromText("Key", true)), "some value");
    EXPECT_EQ(Value(doc, Name("Nope"), Name("Key")), "<missing>");
    EXPECT_EQ(Value(doc, NHashedString::FromText("Sec", true), Name("Nope")), "<missing>");
    EXPECT_EQ(doc.GetSections().GetCount(), 1u);
    EXPECT_EQ(doc.GetSection(Name("Nope")).GetCount(), 0u);
    EXPECT_EQ(doc.GetSections().GetCount(), 2u);
}

TEST(NIniFile, SaveWritesSectionsAndKeysInIdOrder)
{
    // Each name sits first in its bucket, so its id is its bucket:
    // Alpha 43, Pear 141, Plum 227, the null name 320, Fig 699, Gamma 744.
    static_assert((HashNameNoCase("Alpha") & 0x3FF) == 43 && (HashNameNoCase("Gamma") & 0x3FF) == 744);
    static_assert((HashNameNoCase("Pear") & 0x3FF) == 141 && (HashNameNoCase("Fig") & 0x3FF) == 699);
    NIniFile doc;
    ParseText(doc, "Top: 1\n[Gamma]\nFig: 3\nPear: 2\n[Alpha]\nPlum = 4\n");
    for (const char* name : {"Alpha", "Gamma", "Pear", "Fig", "Plum"})
        ASSERT_EQ(NHashedString::FromText(name, true).GetPosition(), 0) << name << " shares its bucket";

    TempFolder folder;
    const std::string path = folder / "out.ini";
    ASSERT_TRUE(doc.Save(path.c_str()));
    EXPECT_EQ(TempFolder::ReadFile(path), "[Alpha]\r\nPlum: 4\r\n"
                                          "Top: 1\r\n"
                                          "\r\n[Gamma]\r\nPear: 2\r\nFig: 3\r\n");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    // Read back, the header-less keys fall into the section written before them.
    NIniFile reread;
    ASSERT_TRUE(reread.Load(path.c_str(), true));
    EXPECT_EQ(Value(reread, Name("Alpha"), Name("Top")), "1");
    EXPECT_EQ(Value(reread, gNullNameId, Name("Top")), "<missing>");
}

TEST(NIniFile, KeysOutsideSectionsAreWrittenAsPlainLines)
{
    NIniFile doc;
    ParseText(doc, "Pear: first line\nPlum: second: with colon\n");
    TempFolder folder;
    const std::string path = folder / "ConsoleMemory.txt";
    ASSERT_TRUE(doc.Save(path.c_str()));
    EXPECT_EQ(TempFolder::ReadFile(path), "Pear: first line\r\nPlum: second: with colon\r\n");

    EXPECT_FALSE(doc.Save((folder / "missing/ConsoleMemory.txt").c_str()));
}

TEST(NIniFile, EngineVersionComesFromTheVersionFile)
{
    StreamFolder streams;
    streams.Folder().WriteFile("Version.ini", "\xEF\xBB\xBF[Version]\r\nEngineVersion=1234\r\nGameVersion=77\r\n");
    streams.Folder().WriteFile("NoEngine.ini", "[Version]\nGameVersion=77\n");

    NIniFile version;
    ASSERT_TRUE(version.Load("Version.ini", false));
    EXPECT_EQ(GetEngineVersion(version), 1234);
    ASSERT_TRUE(version.Load("NoEngine.ini", false));
    EXPECT_EQ(GetEngineVersion(version), 0);
}
