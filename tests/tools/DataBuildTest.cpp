// The packages the build wrote next to the programs: present, current with
// their sources, and readable the way the engine reads them.

#include "data/NDefNode.h"
#include "data/NIniFile.h"
#include "data/NStreamMgr.h"
#include "tests/support/TempFolder.h"
#include "tools/NddXml.h"
#include "tools/PackageFolder.h"
#include "tools/TextureSynth.h"
#include "tools/ToolFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace
{
NHashedString Name(const char* text)
{
    return NHashedString::FromText(text);
}

// Joins the build's output directory, a folder's name and ".npk": "Engine" gives
// VELK_PACKAGE_DIR/Engine.npk. Whether the file exists is left to the caller.
std::string BuiltPackage(const char* folder)
{
    return std::string(VELK_PACKAGE_DIR) + "/" + folder + ".npk";
}

// The built package's bytes, header and table; false with the reason.
bool ReadBuiltPackage(const char* folder, std::string& bytes, NPackageHeader& header,
                      std::vector<NPackageEntry>& entries, std::string& error)
{
    // The parsed entries hold offsets from the start of the whole file, header included, so
    // callers cut each entry out of this same string with mOffset and mSize.
    bytes = TempFolder::ReadFile(BuiltPackage(folder));
    return ParsePackage(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), header, entries,
                        error);
}

// The span only views text and owns nothing. A temporary string may be passed when the span is
// used up within the same full expression, as the ParseNddXml calls below do.
std::span<const uint8_t> AsBytes(const std::string& text)
{
    return std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

class DataBuildTest : public testing::Test
{
protected:
    // The stream manager is a singleton, so the packages one test added would still be sources in
    // the next one if it were not destroyed here.
    void TearDown() override { NStreamMgr::DestroyInstance(); }
};
} // namespace

// Gathers each folder's inputs afresh and compares them with the package entry by entry, in order:
// names first, then bytes. A source edited, added, removed or renamed since the last build
// therefore fails here.
TEST_F(DataBuildTest, EveryAuthoredFolderIsBuiltAndMatchesItsSources)
{
    int built = 0;
    for (const auto& entry : std::filesystem::directory_iterator(VELK_ASSET_SOURCE_DIR))
    {
        // Folders without a package of their own hold recipes for generated files.
        const std::string folder = entry.path().filename().string();
        if (!entry.is_directory() || !std::filesystem::exists(BuiltPackage(folder.c_str())))
            continue;
        SCOPED_TRACE(folder);
        std::string bytes;
        NPackageHeader header;
        std::vector<NPackageEntry> entries;
        std::string error;
        ASSERT_TRUE(ReadBuiltPackage(folder.c_str(), bytes, header, entries, error)) << error;
        EXPECT_EQ(header.mMagic, kPackageMagic);
        EXPECT_EQ(header.mVersion, 2);

        std::vector<NPackageInput> sources;
        // Each generator's files for this package: generated/<kind>/<package>.
        std::vector<std::filesystem::path> generated;
        // This iterator throws when its directory is missing, so "generated" must exist even for a
        // package that takes nothing from it.
        for (const auto& kind :
             std::filesystem::directory_iterator(std::filesystem::path(VELK_PACKAGE_DIR) / "assets" / "generated"))
        {
            if (std::filesystem::exists(kind.path() / folder))
                generated.push_back(kind.path() / folder);
        }
        // Definitions and effects as the build compiled them from their sources.
        const std::filesystem::path compiled = std::filesystem::path(VELK_PACKAGE_DIR) / "assets" / folder;
        ASSERT_TRUE(GatherPackageFiles(entry.path(), compiled, sources, error, generated)) << error;
        // Equal counts come first, because the loop below uses one index for both lists.
        ASSERT_EQ(entries.size(), sources.size());
        for (size_t i = 0; i < sources.size(); ++i)
        {
            EXPECT_EQ(entries[i].mName, sources[i].mName);
            std::vector<uint8_t> data = sources[i].mData;
            // An input with a source path is read from disk now; one without a path carries its
            // content in mData already.
            if (!sources[i].mSourcePath.empty())
            {
                ASSERT_TRUE(ReadToolFile(sources[i].mSourcePath, data, error)) << error;
            }
            EXPECT_EQ(bytes.substr(entries[i].mOffset, entries[i].mSize), std::string(data.begin(), data.end()))
                << sources[i].mName << " is stale";
        }
        ++built;
    }
    // Folders without a package are skipped, so without this floor the test would pass when no
    // package was built at all.
    EXPECT_GE(built, 2);
}

// The OpenGL build loads each pass of an effect's technique list by name
// ("B_T_P_VS.glsl", "B_T_P_PS.glsl", "B_T_P_State.ini"): every one is in the
// package, also those the data build copies from the one file they repeat,
// with that file's bytes, and those it joins from an opening several share
// and their own part, with those files' bytes in order.
TEST_F(DataBuildTest, EveryPassFileAnEffectNamesIsInItsPackage)
{
    // Counts the passes found, so that a pattern that no longer matches the effect files can't let
    // the test pass with nothing checked.
    int passes = 0;
    for (const char* package : {"Engine", "Brackwin", "BrackwinHeavy"})
    {
        SCOPED_TRACE(package);
        std::string bytes;
        NPackageHeader header;
        std::vector<NPackageEntry> entries;
        std::string error;
        ASSERT_TRUE(ReadBuiltPackage(package, bytes, header, entries, error)) << error;
        std::map<std::string, std::string> files;
        for (const NPackageEntry& entry : entries)
            files[entry.mName] = bytes.substr(entry.mOffset, entry.mSize);
        for (const auto& [name, text] : files)
        {
            if (!name.ends_with("_GLSL.xml"))
                continue;
            // Cuts the nine characters of "_GLSL.xml": "Water_GLSL.xml" leaves the base "Water".
            const std::string base = name.substr(0, name.size() - 9);
            // Matches both kinds of element in the order of the text, so a pass belongs to the
            // technique seen last before it. The name must be the first attribute, one space after
            // the element's name. The raw string needs its own delimiter "re", since the pattern
            // itself contains a bracket followed by a quote, which would end a plain one.
            const std::regex element(R"re(<(technique|pass) name="([^"]+)")re");
            std::string technique;
            for (auto match = std::sregex_iterator(text.begin(), text.end(), element); match != std::sregex_iterator();
                 ++match)
            {
                if ((*match)[1] == "technique")
                {
                    technique = (*match)[2];
                    continue;
                }
                for (const char* kind : {"_VS.glsl", "_PS.glsl", "_State.ini"})
                    EXPECT_EQ(files.count(base + "_" + technique + "_" + std::string((*match)[2]) + kind), 1u)
                        << base << "_" << technique << "_" << (*match)[2] << kind;
                ++passes;
            }
        }
        const std::filesystem::path recipes =
            std::filesystem::path(VELK_ASSET_SOURCE_DIR) / "shaders" / (std::string(package) + ".shaders");
        if (!std::filesystem::exists(recipes))
            continue;
        std::istringstream lines(TempFolder::ReadFile(recipes.string()));
        std::string line;
        while (std::getline(lines, line))
        {
            std::istringstream words(line);
            std::string name;
            std::string source;
            // A recipe line is the packaged name, then one or more source paths relative to the
            // asset directory. Blank lines and names without a source fail the extraction; it runs
            // first, so name has a first character when that is tested for '#'.
            if (!(words >> name >> source) || name[0] == '#')
                continue;
            std::string joined;
            // The condition above already took the first source, so the body runs once before
            // another is read. One source makes a plain copy, several are joined in the order of
            // the line.
            do
                joined += TempFolder::ReadFile(std::string(VELK_ASSET_SOURCE_DIR) + "/" + source);
            while (words >> source);
            // Must stop the test on a missing name: files[name] below would otherwise insert an
            // empty entry and compare against that.
            ASSERT_EQ(files.count(name), 1u) << name;
            EXPECT_EQ(files[name], joined) << name;
            // A file made by a recipe may not also lie in the package's authored folder, or the
            // same entry would have two origins.
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(VELK_ASSET_SOURCE_DIR) / package / name))
                << name << " is written twice";
        }
    }
    EXPECT_GE(passes, 20);
}

TEST_F(DataBuildTest, VersionFileGivesTheEngineAndGameVersions)
{
    NStreamMgr* streams = NStreamMgr::GetInstance();
    streams->AddPackageSource(BuiltPackage("BrackwinVersion").c_str());
    NIniFile version;
    ASSERT_TRUE(version.Load("Version.ini", false));
    EXPECT_EQ(GetEngineVersion(version), 1);
    NString game;
    ASSERT_TRUE(version.GetValue(Name("Version"), Name("GameVersion"), game));
    EXPECT_STREQ(game.GetText(), "1");
}

TEST_F(DataBuildTest, CompiledDefinitionLoadsFromTheEnginePackage)
{
    NStreamMgr* streams = NStreamMgr::GetInstance();
    streams->AddPackageSource(BuiltPackage("Engine").c_str());
    NDefNode root;
    ASSERT_TRUE(root.LoadFile("DataCheck.ndd"));
    EXPECT_EQ(root.GetName(), Name("DataCheck"));
    EXPECT_STREQ(root.FindChild(0, Name("Class")).GetAttribute(Name("Name")).GetText(), "NEntity");

    const NDefNode& data = root.FindChild(0, Name("Data"));
    ASSERT_EQ(data.GetChildCount(), 3u);
    // Name, type and value of each datum, in file order. Attributes are compared as text, so the
    // numbers are too: "1.5", not 1.5.
    const char* expected[][3] = {{"Count", "Int", "3"}, {"Label", "String", "Quendle"}, {"Speed", "Float", "1.5"}};
    for (uint32_t i = 0; i < 3; ++i)
    {
        const NDefNode& datum = data.GetChild(i);
        EXPECT_EQ(datum.GetName(), Name("Datum"));
        EXPECT_STREQ(datum.GetAttribute(Name("Name")).GetText(), expected[i][0]);
        EXPECT_STREQ(datum.GetAttribute(Name("Type")).GetText(), expected[i][1]);
        EXPECT_STREQ(datum.GetAttribute(Name("Value")).GetText(), expected[i][2]);
    }
}

TEST_F(DataBuildTest, EveryDefinitionReadsBackFromItsPackageAsItsSourceAndDumpsTheSame)
{
    // NDD-XML -> ".ndd" -> package -> stream manager -> node -> dumper.
    int checked = 0;
    const std::filesystem::path sources(VELK_ASSET_SOURCE_DIR);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sources))
    {
        std::string name = entry.path().lexically_relative(sources).string();
        if (!entry.is_regular_file() || !name.ends_with(".ndd.xml"))
            continue;
        SCOPED_TRACE(name);
        // "<Package>/Sub/X.ndd.xml" is the entry "Sub\X.ndd" of "<Package>.npk".
        const std::string package = name.substr(0, name.find('/'));
        // Drops the package, its slash and the four characters of ".xml". "Engine/Sub/X.ndd.xml"
        // has 20 characters: from 7 on, 20 - 6 - 1 - 4 = 9 are kept, "Sub/X.ndd". The definition
        // must lie in a package folder, since a path without a slash would put the start past the
        // end and make substr throw.
        name = name.substr(package.size() + 1, name.size() - package.size() - 1 - 4);
        std::replace(name.begin(), name.end(), '/', '\\');

        NDefNode source;
        std::string error;
        ASSERT_TRUE(ParseNddXml(AsBytes(TempFolder::ReadFile(entry.path().string())), name.c_str(), source, error))
            << error;
        // Starts each round with a new manager holding this one package, so a definition of the
        // same name in a package added earlier can't be loaded in its place.
        NStreamMgr::DestroyInstance();
        NStreamMgr::GetInstance()->AddPackageSource(BuiltPackage(package.c_str()).c_str());
        NDefNode loaded;
        ASSERT_TRUE(loaded.LoadFile(name.c_str()));
        EXPECT_TRUE(DefNodesEqual(loaded, source));

        std::string dumped;
        std::string sourceDump;
        ASSERT_TRUE(WriteNddXml(loaded, dumped, error)) << error;
        ASSERT_TRUE(WriteNddXml(source, sourceDump, error)) << error;
        EXPECT_EQ(dumped, sourceDump);
        NDefNode reread;
        // Equal dumps alone would not show something the writer leaves out of both, so the dump is
        // parsed again and compared with the source.
        ASSERT_TRUE(ParseNddXml(AsBytes(dumped), "dump", reread, error)) << error;
        EXPECT_TRUE(DefNodesEqual(reread, source));
        ++checked;
    }
    EXPECT_GE(checked, 1);
}

namespace
{
// Reads four bytes, lowest first, whatever the host's byte order: 0, 2, 0, 0 gives 512. Each byte
// is widened before its shift, as a high byte of 128 or more would not fit a signed int. The index
// is unchecked: at + 3 must lie inside bytes.
uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}
} // namespace

// The table's markings are seen across the table at a slant: their file keeps
// every level from 512 x 256 down to 1 x 1, so the head string fades with
// distance instead of breaking into dashes.
TEST_F(DataBuildTest, TheTableOverlayIsBuiltWithEveryMipLevel)
{
    NStreamMgr::GetInstance()->AddPackageSource(BuiltPackage("Brackwin").c_str());
    int32_t size = 0;
    std::unique_ptr<char[]> bytes;
    ASSERT_TRUE(NStreamMgr::GetInstance()->ReadFile("tableoverlay.dds", false, size, bytes));
    const std::vector<uint8_t> file(bytes.get(), bytes.get() + size);
    // A DDS file opens with a 4-byte mark and a 124-byte header. This check also covers the header
    // reads below, which hold the height at 12, the width at 16, the flags at 8 and the mip count
    // at 28.
    ASSERT_GE(file.size(), 128u);
    EXPECT_EQ(Le32(file, 12), 256u);
    EXPECT_EQ(Le32(file, 16), 512u);
    EXPECT_NE(Le32(file, 8) & 0x20000, 0u) << "the mip count is given";
    // Halving 512 down to 1 takes nine steps, which makes ten levels.
    EXPECT_EQ(Le32(file, 28), 10u);
    size_t pixels = 0;
    // The height reaches 1 a level before the width does and is held there, so the last two levels
    // are 2 x 1 and 1 x 1. The loop ends when w becomes 0. The sum is 174763 pixels, at four bytes
    // each plus the header 699180 bytes.
    for (size_t w = 512, h = 256; w >= 1; w /= 2, h = std::max<size_t>(h / 2, 1))
        pixels += w * h;
    EXPECT_EQ(file.size(), 128u + 4 * pixels);
}

// The splash window takes 24-bit rows padded to four bytes, bottom row first.
TEST(TextureBitmap, RowsArePaddedAndStoredBottomFirst)
{
    NSynthImage image;
    image.mWidth = 3;
    image.mHeight = 2;
    // Top row red, bottom row blue (red, green, blue, alpha).
    image.mPixels = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    const std::vector<uint8_t> file = EncodeBMP(image);
    // 54 bytes of headers, then two rows: three pixels of three bytes are 9, padded to 12, so 78
    // in all.
    ASSERT_EQ(file.size(), 54u + 2 * 12);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(Le32(file, 2), file.size());
    EXPECT_EQ(Le32(file, 10), 54u);
    EXPECT_EQ(Le32(file, 18), 3u);
    EXPECT_EQ(Le32(file, 22), 2u);
    // The bit count is a 16-bit field; the mask drops the two bytes of the next field that Le32
    // reads along with it.
    EXPECT_EQ(Le32(file, 28) & 0xFFFF, 24u);
    const std::vector<uint8_t> bottom(file.begin() + 54, file.begin() + 66);
    const std::vector<uint8_t> top(file.begin() + 66, file.end());
    // Pixels are stored blue, green, red without alpha, so blue is 255, 0, 0 here and red is 0, 0,
    // 255 in the top row. The last three zeros are the padding.
    EXPECT_EQ(bottom, (std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 0}));
    EXPECT_EQ(top, (std::vector<uint8_t>{0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0}));
}

TEST(TextureBitmap, TheBuildWritesTheSplashPictureNextToThePrograms)
{
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(ReadToolFile(std::string(VELK_PACKAGE_DIR) + "/splash.bmp", file, error)) << error;
    // A row of 640 pixels takes 1920 bytes, already a multiple of four, so no padding enters the
    // size. The check must stop the test before the pixel bytes are indexed.
    ASSERT_EQ(file.size(), 54u + 640 * 3 * 480);
    EXPECT_EQ(Le32(file, 18), 640u);
    EXPECT_EQ(Le32(file, 22), 480u);
    // The corner is the title's dark ground, blue, green, red.
    EXPECT_EQ(file[54], 40);
    EXPECT_EQ(file[55], 12);
    EXPECT_EQ(file[56], 20);
}
