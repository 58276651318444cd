/*
 * Builds control-binding files byte by byte and checks how the control registry reads, refuses,
 * sets aside and rewrites them. The small writers append to one byte vector, so the order of their
 * calls is the file's layout: header, devices from version 4 on, then groups holding controls and
 * their bindings. Tests pass the bytes to ReadBindingsBytes, or place a file at mPath for
 * ReadBindings and WriteBindings. They then compare registry snapshots, rebuilt bytes, stderr text
 * and the files left in the folder. Registry and device table are reached through global
 * accessors, so steps that need a known start clear them first.
 */
#include "input/EngineControls.h"
#include "tests/input/InputTestSupport.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// Appends the value least significant byte first whatever the host's byte order, so 5 becomes 05
// 00 00 00. Counts, lengths, device keys and binding fields all go through here.
void Word(Bytes& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Appends a length word and then the characters. Group and control names count their closing zero,
// so "Utility" is stored with length 8; device names are stored without it, so "Pad" has length 3.
void Text(Bytes& out, const char* text, bool withZero)
{
    const size_t length = strlen(text) + (withZero ? 1 : 0);
    Word(out, static_cast<uint32_t>(length));
    // With withZero set, length reaches one past the last character, so the copy takes in the
    // string's own terminator.
    out.insert(out.end(), text, text + length);
}

// One binding takes 12 bytes: kind, code and value, a word each. The sizes worked out in the tests
// below rest on this.
void Binding(Bytes& out, const NControlBinding& binding)
{
    Word(out, static_cast<uint32_t>(binding.mKind));
    Word(out, static_cast<uint32_t>(binding.mCode));
    Word(out, binding.mValue);
}

// Makes the 12 bytes that open a file. Magic and tag must have at least four characters; exactly
// four are copied, with no length and no terminator.
Bytes Header(const char* magic, uint32_t version, const char* tag)
{
    Bytes out(magic, magic + 4);
    Word(out, version);
    out.insert(out.end(), tag, tag + 4);
    return out;
}

// The group section: "Utility" / "OpenConsole" bound to the given keys.
void OpenConsoleGroup(Bytes& out, std::initializer_list<int32_t> keys)
{
    // With one key this section is 52 bytes: 4 for the group count, 12 for the group name, 4 for
    // the control count, 16 for the control name, 4 for the binding count and 12 for the binding.
    Word(out, 1);
    Text(out, "Utility", true);
    Word(out, 1);
    Text(out, "OpenConsole", true);
    Word(out, static_cast<uint32_t>(keys.size()));
    for (int32_t key : keys)
        Binding(out, NControlBinding::MakeButton(NControlBinding::kKey, key));
}

Bytes ReadFile(const std::filesystem::path& path)
{
    // A path that cannot be opened gives an empty vector, so a missing file shows up as a failed
    // comparison with the expected bytes.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives each test the engine's controls, a hook that supplies the default bindings, and a path
// inside a temporary folder where no file exists yet.
class BindingsFileTest : public InputTest
{
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        CreateEngineControls();
        // The hook is set before the services are handed over, so a ReadBindings that finds no
        // usable file has defaults to fall back on.
        mControlApp.setUpDefaultBindings = &BindEngineDefaults;
        SetControlAppServices(&mControlApp);
        mPath = (std::filesystem::path(mFolder.Path()) / "ControlBindings.bnd").string();
    }

    // Every group's controls and bindings, in registry order.
    static std::vector<std::vector<uint32_t>> Snapshot()
    {
        std::vector<std::vector<uint32_t>> out;
        for (const NControlGroup* group : Controls()->GetGroups())
        {
            for (const NControl* control : group->mControls)
            {
                // Each row starts with the group and control ids, so a control without bindings
                // still yields two words, and a change of order makes two snapshots differ.
                std::vector<uint32_t> words{static_cast<uint32_t>(group->mId.GetId()),
                                            static_cast<uint32_t>(control->mId.GetId())};
                for (const NControlBinding& binding : control->mBindings)
                {
                    words.push_back(static_cast<uint32_t>(binding.mKind));
                    words.push_back(static_cast<uint32_t>(binding.mCode));
                    // The value goes in as its raw word, so axis directions are compared bit for
                    // bit and not as floats.
                    words.push_back(binding.mValue);
                }
                out.push_back(words);
            }
        }
        return out;
    }
    NControl* OpenConsole() { return Controls()->GetControl(Id("Utility"), Id("OpenConsole")); }

    FakeControlAppServices mControlApp;
    TempFolder mFolder;
    std::string mPath;
};

TEST_F(BindingsFileTest, TheFirstRunWritesExactlyTheDefaults)
{
    // No file exists at mPath yet, so this call both binds the defaults and writes them out; the
    // file is read back below.
    Controls()->ReadBindings(mPath.c_str());
    const auto defaults = Snapshot();
    const Bytes written = ReadFile(mPath);
    EXPECT_EQ(written, Controls()->BuildBindingsFile());

    // Its start: magic, version 5, tag, no devices, five groups, "General".
    Bytes start = Header("xbnd", 5, "tosk");
    Word(start, 0);
    Word(start, 5);
    Text(start, "General", true);
    Word(start, 1);
    Text(start, "Pause", true);
    Word(start, 3);
    Binding(start, NControlBinding::MakeButton(NControlBinding::kKey, 41));
    Binding(start, NControlBinding::MakeButton(NControlBinding::kControllerButton, 6));
    Binding(start, NControlBinding::MakeButton(NControlBinding::kJoystickButton, 9));
    ASSERT_GE(written.size(), start.size());
    // Compares the opening bytes alone; the remaining groups are covered by the whole-file
    // comparison above and the round trip below.
    EXPECT_EQ(Bytes(written.begin(), written.begin() + static_cast<long>(start.size())), start);

    // Read back over other bindings: the same registry.
    Controls()->ClearAllBindings(false);
    // A result of 1 means the file was applied. The bindings were cleared just before, so a match
    // with the defaults can come from these bytes alone.
    EXPECT_EQ(Controls()->ReadBindingsBytes(written), 1);
    EXPECT_EQ(Snapshot(), defaults);
    // DeviceRecognition holds both directions of 20 axes.
    EXPECT_EQ(Controls()->GetControl(Id("Utility"), Id("DeviceRecognition"))->mBindings.GetCount(), 40u);
}

TEST_F(BindingsFileTest, AxisDirectionsAreStoredAsFloatBits)
{
    Controls()->ClearAllBindings(false);
    Controls()->Bind(Id("Menus"), Id("NavUp"), NControlBinding::MakeAxis(35, -1.0f));
    const Bytes bytes = Controls()->BuildBindingsFile();
    // -1.0f has the bit pattern 0xBF800000, which stored least significant byte first reads 00 00
    // 80 BF.
    const uint8_t minusOne[] = {0x00, 0x00, 0x80, 0xbf};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(minusOne), std::end(minusOne)), bytes.end());
}

TEST_F(BindingsFileTest, WritingAfterReadingKeepsTheRegistryOrder)
{
    // The defaults are bound first so that the test can tell a control the file lists, whose
    // bindings are replaced, from one it leaves out, whose bindings stay.
    BindEngineDefaults();
    // A file listing "Menus" before "Utility", and a group the registry lacks.
    Bytes file = Header("xbnd", 5, "tosk");
    Word(file, 0);
    Word(file, 3);
    Text(file, "Menus", true);
    Word(file, 1);
    Text(file, "Cancel", true);
    Word(file, 1);
    Binding(file, NControlBinding::MakeButton(NControlBinding::kKey, 42));
    Text(file, "Unknown", true);
    Word(file, 1);
    Text(file, "Thing", true);
    Word(file, 1);
    Binding(file, NControlBinding::MakeButton(NControlBinding::kKey, 1));
    Text(file, "utility", true); // names match in any case
    Word(file, 1);
    Text(file, "OPENCONSOLE", true);
    Word(file, 1);
    Binding(file, NControlBinding::MakeButton(NControlBinding::kKey, 43)); // Tab: taken from nothing else of Utility
    EXPECT_EQ(Controls()->ReadBindingsBytes(file), 1);
    // OpenConsole has two default keys, so a count of one shows that the file's list replaces a
    // control's bindings and is not added to them.
    ASSERT_EQ(OpenConsole()->mBindings.GetCount(), 1u);
    EXPECT_EQ(OpenConsole()->mBindings[0].GetIndex(), 43);
    ASSERT_EQ(Controls()->GetControl(Id("Menus"), Id("Cancel"))->mBindings.GetCount(), 1u);
    // The rest of Menus keeps its defaults.
    EXPECT_EQ(Controls()->GetControl(Id("Menus"), Id("NavNext"))->mBindings.GetCount(), 1u);

    // The registry's five groups, then the one it lacks, kept as read.
    const Bytes written = Controls()->BuildBindingsFile();
    Bytes start = Header("xbnd", 5, "tosk");
    Word(start, 0);
    // Six is the registry's five groups plus "Unknown". "General" still comes first although the
    // file began with "Menus", so the written order follows the registry.
    Word(start, 6);
    Text(start, "General", true);
    EXPECT_EQ(Bytes(written.begin(), written.begin() + static_cast<long>(start.size())), start);
    // The group the registry lacks must come back with its name, control and binding at the very
    // end, so the expected bytes are compared with the tail of the file.
    Bytes end;
    Text(end, "Unknown", true);
    Word(end, 1);
    Text(end, "Thing", true);
    Word(end, 1);
    Binding(end, NControlBinding::MakeButton(NControlBinding::kKey, 1));
    ASSERT_GT(written.size(), end.size());
    EXPECT_EQ(Bytes(written.end() - static_cast<long>(end.size()), written.end()), end);
}

TEST_F(BindingsFileTest, OlderVersionsForeignFilesAndEmptyControls)
{
    // One file with what must hold after reading it. The result is 1 for an applied file, 0 for
    // one that is not meant for this program or is too old, and -1 for a damaged one. In the last
    // two cases OpenConsole must keep its default keys, 53 and 148.
    struct Row
    {
        const char* what;
        Bytes file;
        int32_t result;
        std::vector<int32_t> openConsole; // its keys afterwards
        const char* deviceName;           // of 054c:05c4, null when none
    };
    std::vector<Row> rows;
    {
        Bytes v3 = Header("xbnd", 3, "tosk"); // no device section
        OpenConsoleGroup(v3, {60});
        rows.push_back({"version 3", v3, 1, {60}, nullptr});
    }
    {
        Bytes v4 = Header("abcd", 4, "tosk"); // any magic but ".bnd" is read
        // Version 4 has a device section without names: a key, a row count, then two bindings for
        // each row. The device therefore ends up with the name "(Unknown)".
        Word(v4, 1);
        Word(v4, 0x054c05c4);
        Word(v4, 1);
        Binding(v4, NControlBinding::MakeButton(NControlBinding::kJoystickButton, 1));
        Binding(v4, NControlBinding::MakeButton(NControlBinding::kJoystickButton, 0));
        OpenConsoleGroup(v4, {61});
        rows.push_back({"version 4", v4, 1, {61}, "(Unknown)"});
    }
    {
        Bytes v5 = Header("xbnd", 5, "tosk");
        Word(v5, 1);
        Word(v5, 0x054c05c4);
        // Version 5 puts a name between key and row count. It has no closing zero, and characters
        // such as < and & must come through unchanged.
        Text(v5, "Pad <&>", false);
        Word(v5, 0);
        // An empty key list is not the same as leaving the control out: OpenConsole is listed with
        // a count of zero, so its default keys are removed.
        OpenConsoleGroup(v5, {});
        rows.push_back({"version 5, a control without bindings", v5, 1, {}, "Pad <&>"});
    }
    {
        // The tag differs while the rest is well formed, so the result of 0 comes from the tag.
        Bytes velk = Header("xbnd", 5, "velk");
        Word(velk, 0);
        OpenConsoleGroup(velk, {62});
        rows.push_back({"the other program's file", velk, 0, {53, 148}, nullptr});
    }
    {
        Bytes dotBnd = Header(".bnd", 5, "tosk");
        Word(dotBnd, 0);
        OpenConsoleGroup(dotBnd, {62});
        rows.push_back({"magic .bnd", dotBnd, 0, {53, 148}, nullptr});
    }
    {
        Bytes v2 = Header("xbnd", 2, "tosk");
        OpenConsoleGroup(v2, {62});
        rows.push_back({"version 2", v2, 0, {53, 148}, nullptr});
    }
    {
        Bytes noZero = Header("xbnd", 3, "tosk");
        // Version 3 has no device section, so this word is already the group count.
        Word(noZero, 1);
        Text(noZero, "Utility", false); // a name without its zero is damage
        Word(noZero, 0);
        rows.push_back({"name without zero", noZero, -1, {53, 148}, nullptr});
    }
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // The device table outlives a single read. Without this, the device stored by the version
        // 4 row would still be there for the rows that expect none.
        NDeviceTranslations::DestroyTable();
        Controls()->ClearAllBindings(false);
        // Clearing and binding again puts 53 and 148 back, so a refused file is seen to leave them
        // alone and an applied one to replace them.
        BindEngineDefaults();
        EXPECT_EQ(Controls()->ReadBindingsBytes(row.file), row.result);
        std::vector<int32_t> keys;
        for (const NControlBinding& binding : OpenConsole()->mBindings)
            keys.push_back(binding.GetIndex());
        EXPECT_EQ(keys, row.openConsole);
        NTreeMap<uint32_t, NDeviceTranslationSet>& map = NDeviceTranslations::GetInstance()->GetMap();
        if (row.deviceName)
        {
            // Stops here when the key is absent, so that the name below is not looked up for a
            // device that was not stored.
            ASSERT_TRUE(map.Contains(0x054c05c4));
            EXPECT_STREQ(map.Find(0x054c05c4).mName.GetText(), row.deviceName);
        }
        else
        {
            EXPECT_FALSE(map.Contains(0x054c05c4));
        }
    }
}

TEST_F(BindingsFileTest, ADamagedFileChangesNothingAndIsKeptAside)
{
    Controls()->ReadBindings(mPath.c_str());
    const auto defaults = Snapshot();
    Bytes file = Header("xbnd", 5, "tosk");
    Word(file, 1);
    Word(file, 0x054c05c4);
    Text(file, "Pad", false);
    Word(file, 1);
    Binding(file, NControlBinding::MakeButton(NControlBinding::kJoystickButton, 1));
    Binding(file, NControlBinding::MakeButton(NControlBinding::kJoystickButton, 0));
    // Devices and groups are both present, so the cuts below fall inside each kind of field:
    // header, counts, names and bindings.
    OpenConsoleGroup(file, {60, 61});
    // Every cut of the file short of its end stops safely and applies nothing.
    for (size_t size = 0; size < file.size(); ++size)
    {
        const int32_t result = Controls()->ReadBindingsBytes(std::span<const uint8_t>(file.data(), size));
        EXPECT_EQ(result, -1) << size;
        EXPECT_EQ(Snapshot(), defaults) << size;
    }
    // Many of the cuts lie beyond the complete device section, yet no device was stored. Devices
    // must therefore be held back until the whole file has been read, just like bindings.
    EXPECT_FALSE(NDeviceTranslations::GetInstance()->GetMap().Contains(0x054c05c4));
    // Counts far beyond the bytes present.
    Bytes huge = Header("xbnd", 5, "tosk");
    // The device count claims over four billion entries although the input ends right after it.
    // The reader has to fail for lack of bytes and not act on the count.
    Word(huge, 0xFFFFFFFF);
    EXPECT_EQ(Controls()->ReadBindingsBytes(huge), -1);

}

// What the program does not use stays as it was until the next write, which
// keeps it under a name of its own first: never over an earlier one.
TEST_F(BindingsFileTest, AFileThisProgramDoesNotUseIsNeverWrittenOver)
{
    Controls()->ReadBindings(mPath.c_str());
    const auto defaults = Snapshot();
    // Built while the defaults are bound, so these are the bytes each later write must produce
    // once a file has been turned down.
    const Bytes ours = Controls()->BuildBindingsFile();
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(47);
    Bytes noise(64 * 1024);
    for (uint8_t& byte : noise)
        byte = static_cast<uint8_t>(random());
    Bytes velk = Header("xbnd", 5, "velk");
    Word(velk, 0);
    OpenConsoleGroup(velk, {62});
    Bytes dotBnd = Header(".bnd", 5, "tosk");
    Word(dotBnd, 0);
    // A later program's format, whatever follows its header.
    Bytes newer = Header("xbnd", 99, "tosk");
    Word(newer, 0);
    OpenConsoleGroup(newer, {62});
    Word(newer, 7);
    // The columns said and reason are searched for separately in the stderr text. The noise row
    // asks just for the space after the path and the closing phrase, which leaves open which check
    // turns the bytes down.
    const struct
    {
        const char* what;
        Bytes file;         // empty: a FIFO
        const char* said;   // on stderr, after the file's name
        const char* reason;
    } cases[] = {
        {"the other program's", velk, " is not used (", "another program (build tag \"velk\")"},
        {"magic .bnd", dotBnd, " is not used (", "begins with \".bnd\""},
        {"version 2", Header("xbnd", 2, "tosk"), " is not used (", "version 2 is older than 3"},
        {"version 99", newer, " is not used (", "its format version 99 is newer than 5, the newest this program reads"},
        {"cut short", Bytes(ours.begin(), ours.end() - 3), " was not read whole (", "it is damaged"},
        {"64 KB of noise", noise, " ", "; the default bindings are used"},
        {"a FIFO", Bytes(), " was not read whole (", "not a regular file"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The name a file is kept under depends on which names are taken, so the folder is
        // emptied; a ".unread" from the previous case would push this one to the next number.
        std::filesystem::remove_all(mFolder.Path());
        std::filesystem::create_directories(mFolder.Path());
        // ASSERT_EQ needs a function returning void, which this lambda is. A failure leaves the
        // lambda but not the test. The temporary stream closes at the end of its statement, so the
        // bytes are on disk before anything reads them.
        const auto place = [&](const Bytes& file) {
            if (file.empty())
                ASSERT_EQ(mkfifo(mPath.c_str(), 0600), 0);
            else
                std::ofstream(mPath, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                             static_cast<std::streamsize>(file.size()));
        };
        // A FIFO is checked by its type and not by its content, because opening one for reading
        // waits until a writer appears.
        const auto kept = [&](const std::string& path, const Bytes& file) {
            if (file.empty())
                return std::filesystem::is_fifo(path);
            return ReadFile(path) == file;
        };
        place(c.file);
        testing::internal::CaptureStderr();
        // For the FIFO case this call must also return without waiting for a writer, or the test
        // would hang here.
        Controls()->ReadBindings(mPath.c_str());
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(mPath + c.said), std::string::npos) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        EXPECT_EQ(Snapshot(), defaults);
        EXPECT_TRUE(kept(mPath, c.file)) << "read: left as it is";

        // The shutdown's write keeps it aside, then writes this program's file.
        testing::internal::CaptureStderr();
        EXPECT_TRUE(Controls()->WriteBindings(mPath.c_str()));
        // The semicolon is part of the searched text: it fixes the name as plain ".unread", since
        // ".unread.2;" would not match.
        EXPECT_NE(testing::internal::GetCapturedStderr().find("it is kept as " + mPath + ".unread;"),
                  std::string::npos);
        EXPECT_TRUE(kept(mPath + ".unread", c.file));
        EXPECT_EQ(ReadFile(mPath), ours);

        // A second such file takes the next name; the first stays.
        const Bytes second(ours.begin(), ours.begin() + 20);
        place(second);
        testing::internal::CaptureStderr();
        Controls()->ReadBindings(mPath.c_str());
        EXPECT_TRUE(Controls()->WriteBindings(mPath.c_str()));
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(kept(mPath + ".unread", c.file));
        // ".unread" is taken by the first file, so the second goes to ".unread.2" and both survive
        // next to the fresh file.
        EXPECT_EQ(ReadFile(mPath + ".unread.2"), second);
        EXPECT_EQ(ReadFile(mPath), ours);
    }
}

// Damage the reader once passed over: kept byte for byte, said, and the
// defaults written in its place.
TEST_F(BindingsFileTest, BytesAfterTheGroupsAndNamesWithoutTheirZeroAreDamage)
{
    Controls()->ReadBindings(mPath.c_str());
    const auto defaults = Snapshot();
    const Bytes ours = Controls()->BuildBindingsFile();
    // Takes the length separately from the text, since strlen could express neither a name lacking
    // its zero nor one with a zero inside. The rest of the file is well formed, so the name is the
    // one thing wrong with it.
    const auto withControlName = [](const char* name, size_t length) {
        Bytes file = Header("xbnd", 5, "tosk");
        Word(file, 0);
        Word(file, 1);
        Text(file, "Utility", true);
        Word(file, 1);
        Word(file, static_cast<uint32_t>(length));
        file.insert(file.end(), name, name + length);
        Word(file, 1);
        Binding(file, NControlBinding::MakeButton(NControlBinding::kKey, 60));
        return file;
    };
    Bytes valid = Header("xbnd", 5, "tosk");
    Word(valid, 0);
    OpenConsoleGroup(valid, {60});
    Bytes trailing = valid;
    trailing.insert(trailing.end(), {'x', 'y', 'z'});
    // The second section is complete in itself, but the group count has already been used up. Its
    // 52 bytes are therefore reported as left over, and key 61 must not be bound.
    Bytes trailingGroup = valid;
    OpenConsoleGroup(trailingGroup, {61});
    Bytes groupNoZero = Header("xbnd", 5, "tosk");
    Word(groupNoZero, 0);
    Word(groupNoZero, 1);
    Text(groupNoZero, "Utility", false);
    Word(groupNoZero, 0);
    // The 13 bytes of "Open\0Console" are 4 letters, a zero, 7 letters and the final zero. That
    // name does end in a zero, yet the inner one makes it damage with the same message.
    const struct
    {
        const char* what;
        Bytes file;
        const char* why;
    } cases[] = {
        {"three bytes after the groups", trailing, "it is damaged: 3 bytes follow its last group"},
        {"a second group section", trailingGroup, "it is damaged: 52 bytes follow its last group"},
        {"a control name without its zero", withControlName("OpenConsole", 11),
         "it is damaged: a stored name does not end with its zero byte"},
        {"a control name with a zero inside", withControlName("Open\0Console", 13),
         "it is damaged: a stored name does not end with its zero byte"},
        {"a control name of no bytes", withControlName("", 0),
         "it is damaged: a stored name does not end with its zero byte"},
        {"a group name without its zero", groupNoZero, "it is damaged: a stored name does not end with its zero byte"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(mFolder.Path());
        std::filesystem::create_directories(mFolder.Path());
        std::ofstream(mPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.file.data()), static_cast<std::streamsize>(c.file.size()));
        testing::internal::CaptureStderr();
        Controls()->ReadBindings(mPath.c_str());
        const std::string said = testing::internal::GetCapturedStderr();
        // Path, reason and outcome are searched for as one string, so the reason must stand
        // directly between the other two.
        EXPECT_NE(said.find(mPath + " was not read whole (" + c.why + "; the default bindings are used"),
                  std::string::npos)
            << said;
        EXPECT_EQ(Snapshot(), defaults);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(Controls()->WriteBindings(mPath.c_str()));
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(ReadFile(mPath + ".unread"), c.file);
        EXPECT_EQ(ReadFile(mPath), ours);
    }
}

// What another version gave controls this build lacks is written back, after
// the controls of its group or in a group of its own, and reads back the same.
TEST_F(BindingsFileTest, BindingsOfControlsThisBuildLacksAreWrittenBack)
{
    BindEngineDefaults();
    // Counted before the read, so that the comparison further down can show that the registry's
    // last group is written with one extra control.
    const uint32_t lastGroupControls = Controls()->GetGroups()[4]->mControls.GetCount();
    Bytes file = Header("xbnd", 5, "tosk");
    Word(file, 0);
    Word(file, 4);
    Text(file, "FutureGroup", true);
    Word(file, 1);
    Text(file, "Dash", true);
    Word(file, 1);
    Binding(file, NControlBinding::MakeButton(NControlBinding::kKey, 62));
    // Matches the registry's "GameTimeSubs" in another case, so the unknown controls that follow
    // belong to a known group.
    Text(file, "gametimesubs", true);
    Word(file, 2);
    Text(file, "FutureThing", true);
    Word(file, 1);
    Binding(file, NControlBinding::MakeButton(NControlBinding::kKey, 61));
    Text(file, "futurething", true); // the last of the same name wins
    Word(file, 1);
    Binding(file, NControlBinding::MakeButton(NControlBinding::kKey, 63));
    Text(file, "FUTUREGROUP", true); // the same group in another case
    Word(file, 1);
    Text(file, "Unbound", true);
    // An unknown control with no bindings is kept too: being listed as unbound is information that
    // must not be lost.
    Word(file, 0);
    Text(file, "Utility", true);
    Word(file, 1);
    Text(file, "OpenConsole", true);
    Word(file, 1);
    Binding(file, NControlBinding::MakeButton(NControlBinding::kKey, 60));
    testing::internal::CaptureStderr();
    EXPECT_EQ(Controls()->ReadBindingsBytes(file), 1);
    // Nothing is said as long as every unknown control could be kept.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(OpenConsole()->mBindings.GetCount(), 1u);
    EXPECT_EQ(OpenConsole()->mBindings[0].GetIndex(), 60);

    const Bytes written = Controls()->BuildBindingsFile();
    Bytes tail;
    // The repeated names are merged: the spelling first read, "FutureThing", stays, with key 63
    // from the later entry. "FutureGroup" likewise holds the controls of both its sections, in the
    // order they were read.
    Text(tail, "FutureThing", true);
    Word(tail, 1);
    Binding(tail, NControlBinding::MakeButton(NControlBinding::kKey, 63));
    Text(tail, "FutureGroup", true);
    Word(tail, 2);
    Text(tail, "Dash", true);
    Word(tail, 1);
    Binding(tail, NControlBinding::MakeButton(NControlBinding::kKey, 62));
    Text(tail, "Unbound", true);
    Word(tail, 0);
    ASSERT_GT(written.size(), tail.size());
    EXPECT_EQ(Bytes(written.end() - static_cast<long>(tail.size()), written.end()), tail);
    // Six groups; the registry's last lists one control more than it has.
    EXPECT_EQ(written[12], 0u);
    EXPECT_EQ(written[16], 6u);
    Bytes lastGroup;
    Text(lastGroup, "GameTimeSubs", true);
    Word(lastGroup, lastGroupControls + 1);
    EXPECT_NE(std::search(written.begin(), written.end(), lastGroup.begin(), lastGroup.end()), written.end());

    Controls()->ClearAllBindings(false);
    EXPECT_EQ(Controls()->ReadBindingsBytes(written), 1);
    // Writing what was just written gives the same bytes, so unknown controls do not move,
    // multiply or change spelling over repeated runs.
    EXPECT_EQ(Controls()->BuildBindingsFile(), written);
    // Clearing every binding clears these as well.
    Controls()->ClearAllBindings(false);
    BindEngineDefaults();
    const Bytes defaults = Controls()->BuildBindingsFile();
    EXPECT_EQ(std::search(defaults.begin(), defaults.end(), tail.begin(), tail.end()), defaults.end());
}

// Beyond what is kept, the rest is said once and left out of the file the
// program writes; the player's file is kept whole beside it first.
TEST_F(BindingsFileTest, ControlsThisBuildLacksBeyondWhatIsKeptAreSaidOnceAndTheFileIsKeptWhole)
{
    Bytes file = Header("xbnd", 5, "tosk");
    Word(file, 0);
    Word(file, 1);
    Text(file, "FutureGroup", true);
    const uint32_t controls = 1100; // 32 bytes each
    Word(file, controls);
    // Four digits make each name 11 characters long, so each entry has the same size: 16 bytes of
    // name, 4 of count and 12 of binding, 32 together.
    const auto name = [](uint32_t i) {
        char text[16];
        snprintf(text, sizeof(text), "Control%04u", i);
        return std::string(text);
    };
    for (uint32_t i = 0; i < controls; ++i)
    {
        Text(file, name(i).c_str(), true);
        Word(file, 1);
        Binding(file, NControlBinding::MakeButton(NControlBinding::kKey, 60));
    }
    std::ofstream(mPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    testing::internal::CaptureStderr();
    Controls()->ReadBindings(mPath.c_str());
    const std::string said = testing::internal::GetCapturedStderr();
    // 32 KB hold the group's name and count and 1023 controls.
    EXPECT_EQ(said, mPath + " was not read whole (the bindings of 77 controls this program does not know cannot be "
                            "kept: those kept already take 32 KB); it is left as it is and kept under another name "
                            "before the file is written again\n");
    EXPECT_EQ(ReadFile(mPath), file);
    // The group takes 20 bytes, 16 for its name and 4 for its control count. That leaves 32748 of
    // 32768 bytes, room for 1023 entries of 32 bytes. Control0000 to Control1022 are kept and the
    // other 77 are not.
    const Bytes written = Controls()->BuildBindingsFile();
    Bytes last;
    Text(last, name(1022).c_str(), true);
    EXPECT_NE(std::search(written.begin(), written.end(), last.begin(), last.end()), written.end());
    // The assignment empties the vector before the first name that did not fit is written to it.
    Text(last = Bytes(), name(1023).c_str(), true);
    EXPECT_EQ(std::search(written.begin(), written.end(), last.begin(), last.end()), written.end());

    testing::internal::CaptureStderr();
    EXPECT_TRUE(Controls()->WriteBindings(mPath.c_str()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("it is kept as " + mPath + ".unread;"), std::string::npos);
    // The copy set aside still has all 1100 controls, including the 77 missing from the rewritten
    // file.
    EXPECT_EQ(ReadFile(mPath + ".unread"), file);
    EXPECT_EQ(ReadFile(mPath), written);
}

TEST_F(BindingsFileTest, StoredDevicesReplaceTheShippedRowsOfTheirKey)
{
    NDeviceTranslations* table = NDeviceTranslations::GetInstance();
    NDeviceTranslationSet& shipped = table->FindOrAdd(0x054c05c4);
    shipped.mName = "Shipped";
    // Two rows are added so that the single row found after the read shows replacement, not
    // appending.
    shipped.mRows.Add(NDeviceTranslation{});
    shipped.mRows.Add(NDeviceTranslation{});
    table->FindOrAdd(0x045e028e).mName = "Other";
    Bytes file = Header("xbnd", 5, "tosk");
    Word(file, 1);
    Word(file, 0x054c05c4);
    Text(file, "Stored", false);
    Word(file, 1);
    Binding(file, NControlBinding::MakeButton(NControlBinding::kJoystickButton, 1));
    Binding(file, NControlBinding::MakeButton(NControlBinding::kJoystickButton, 0));
    // No groups follow. A file that carries devices alone is still complete and is applied.
    Word(file, 0);
    EXPECT_EQ(Controls()->ReadBindingsBytes(file), 1);
    EXPECT_STREQ(table->Find(0x054c05c4).mName.GetText(), "Stored");
    EXPECT_EQ(table->Find(0x054c05c4).mRows.GetCount(), 1u);
    EXPECT_STREQ(table->Find(0x045e028e).mName.GetText(), "Other");
    // Both are written back, in key order.
    const Bytes written = Controls()->BuildBindingsFile();
    // Key 0x045e028e is the smaller one, so it comes first although it was added second. The
    // expected bytes stop at the second key, after the first device's name and zero row count.
    Bytes start = Header("xbnd", 5, "tosk");
    Word(start, 2);
    Word(start, 0x045e028e);
    Text(start, "Other", false);
    Word(start, 0);
    Word(start, 0x054c05c4);
    EXPECT_EQ(Bytes(written.begin(), written.begin() + static_cast<long>(start.size())), start);
}
} // namespace
