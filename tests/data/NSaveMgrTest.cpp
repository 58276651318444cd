/*
 * Exercises NSaveMgr as an in-memory store of entity states grouped by package, and as the reader
 * and writer of save files. The first tests work on GUID allocation and on the state maps; the
 * next convert the store to bytes and back, also for old versions and files cut short; the rest
 * use slots and save folders inside a temporary user folder. Most tests fill the default package,
 * save or serialize it, then clear the store or use a second one, so that what they compare must
 * have come from the bytes.
 */
#include "data/NSaveMgr.h"

#include "data/NSaveFile.h"
#include "data/NStreamMgr.h"
#include "tests/data/DataFileFixture.h"
#include "tests/data/SaveFileBytes.h"
#include "tests/support/UnprivilegedFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
NHashedString Name(const char* text)
{
    return NHashedString::FromText(text);
}

NArray<uint32_t> Guids(std::initializer_list<uint32_t> list)
{
    NArray<uint32_t> out;
    for (uint32_t guid : list)
        out.Add(guid);
    return out;
}

// Lists the keys in the map's own order, which lets a test compare the whole set at once.
std::vector<uint32_t> StoredGuids(const NPackageState& package)
{
    std::vector<uint32_t> out;
    for (const auto* node = package.mEntityStates.GetFirst(); node != nullptr; node = node->Successor())
        out.push_back(node->GetKey());
    return out;
}

// Builds a state whose node has one child named after the component, with the value in its "Value"
// attribute. Other tests look values up along this path.
NEntitySaveState State(const char* component, const char* value, std::initializer_list<const char*> texts = {})
{
    NEntitySaveState state;
    state.mNode = StateNode(component, "Value", value);
    for (const char* text : texts)
        state.mTexts.Add(NString(text));
    return state;
}

// A store of its own in a temporary user folder that logs.
class NSaveMgrTest : public DataFileFixture
{
protected:
    // Returns a reference into the store, so changes made through it take effect directly. The
    // same package is reached under gNullNameId.
    NPackageState& Default() { return mStore.GetDefaultPackage(); }

    // The "Saves" folder in the temporary user folder, in the system's form.
    std::string SavesFolder() const { return mFolder / "My Games/Data Test/Saves"; }

    std::string PackagePath(const char* slot, const char* save, bool backup = false)
    {
        char path[kMaxPathBytes];
        mStore.GetPackageStatePath(path, Name(slot), Name(save), backup);
        // The store builds paths with backslashes; they are resolved to the system's form before
        // the file system functions can use them.
        return PlatformResolvePath(path);
    }

    // Saves one state as the save of that slot; the path of its file.
    std::string SaveOnce(const char* slot, const char* save, uint32_t guid)
    {
        // The save is made known to the slot first, and the id that comes back is used for saving.
        const NHashedString saveId = mStore.FindOrAddSaveId(Name(slot), Name(save));
        Default().mEntityStates.Set(guid, State("Health", "good"));
        EXPECT_TRUE(mStore.SavePackageState(Name(slot), saveId));
        return PackagePath(slot, save);
    }

    static std::vector<uint8_t> ReadBytes(const std::string& path)
    {
        const std::string text = TempFolder::ReadFile(path);
        return std::vector<uint8_t>(text.begin(), text.end());
    }

    NSaveMgr mStore;
};

TEST_F(NSaveMgrTest, AllocateGuidCountsFromTheFirstAutomaticGuidSkippingStoredStates)
{
    EXPECT_EQ(mStore.AllocateGuid(), 0xC0000000u);
    EXPECT_EQ(mStore.AllocateGuid(), 0xC0000001u);
    // Storing a state does not move the counter; AllocateGuid itself has to notice that 0xC0000002
    // is taken and go on to 3.
    Default().mEntityStates.Set(0xC0000002u, State("Health", "1"));
    EXPECT_EQ(mStore.AllocateGuid(), 0xC0000003u);
}

TEST_F(NSaveMgrTest, ReleasedGuidIsHandedOutNextAndLosesItsState)
{
    mStore.AllocateGuid();
    mStore.AllocateGuid();
    Default().mEntityStates.Set(0xC0000000u, State("Health", "1"));
    // After two allocations the counter stands at 0xC0000002. Releasing the lower GUID brings it
    // back to 0xC0000000, and the stored state must go, or the allocation would skip that GUID as
    // taken.
    mStore.ReleaseGuid(0xC0000000u);
    EXPECT_FALSE(mStore.HasEntityState(0xC0000000u));
    EXPECT_EQ(mStore.AllocateGuid(), 0xC0000000u);
}

TEST_F(NSaveMgrTest, CounterWrapsAfterTheLastAutomaticGuid)
{
    // 0xFFFFFFFE is the last automatic GUID; 0xFFFFFFFF lies outside the range and is never
    // reached by counting.
    Default().mNextAutoGuid = 0xFFFFFFFEu;
    EXPECT_EQ(mStore.AllocateGuid(), 0xFFFFFFFEu);
    EXPECT_EQ(mStore.AllocateGuid(), 0xC0000000u);

    // A stored state on the last GUID wraps the search as well.
    Default().mNextAutoGuid = 0xFFFFFFFEu;
    Default().mEntityStates.Set(0xFFFFFFFEu, State("Health", "1"));
    EXPECT_EQ(mStore.AllocateGuid(), 0xC0000000u);
}

TEST_F(NSaveMgrTest, OnlyAutomaticGuidsGoBackToTheCounter)
{
    // One ordinary low GUID and the two neighbours of the automatic range, just below its first
    // and just above its last. Their states are removed, but the counter stays at 0xC0000010.
    for (uint32_t guid : {0x5u, 0xBFFFFFFFu, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(guid);
        Default().mNextAutoGuid = 0xC0000010u;
        Default().mEntityStates.Set(guid, State("Health", "1"));
        mStore.ReleaseGuid(guid);
        EXPECT_FALSE(mStore.HasEntityState(guid));
        EXPECT_EQ(mStore.AllocateGuid(), 0xC0000010u);
    }
}

TEST_F(NSaveMgrTest, CounterOutsideTheAutomaticRangeRestartsAtTheFirst)
{
    for (uint32_t next : {0u, 0x7FFFFFFFu, 0xFFFFFFFFu})
    {
        Default().mNextAutoGuid = next;
        EXPECT_EQ(mStore.AllocateGuid(), 0xC0000000u) << next;
    }
}

TEST_F(NSaveMgrTest, GetEntityStateTellsWhetherAStateWasStored)
{
    // Starts as true so that the lookup has to write false itself.
    bool found = true;
    const NEntitySaveState& missing = mStore.GetEntityState(42, &found);
    EXPECT_FALSE(found);
    // A missing state is answered with one shared empty object, hence the comparison of addresses.
    // The flag is what tells it from a stored state that happens to be empty.
    EXPECT_EQ(&missing, &NEntitySaveState::GetEmpty());
    EXPECT_TRUE(missing.IsEmpty());

    Default().mEntityStates.FindOrInsert(42) = State("Health", "3", {"note"});
    const NEntitySaveState& stored = mStore.GetEntityState(42, &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(stored.mTexts[0], "note");
    mStore.RemoveEntityState(42);
    EXPECT_FALSE(mStore.HasEntityState(42));
}

TEST_F(NSaveMgrTest, NewStateIsAnEmptyNodeNamedKvps)
{
    NEntitySaveState state;
    EXPECT_EQ(state.mNode.GetName(), Name("KVPs"));
    EXPECT_FALSE(state.mNode.IsNull());
    EXPECT_TRUE(state.IsEmpty());

    NEntitySaveState withAttribute;
    withAttribute.mNode.SetAttribute(Name("Dead"), "true");
    NEntitySaveState withChild;
    withChild.mNode.FindOrAddChild(Name("Health"));
    NEntitySaveState withText;
    // Even an empty string counts as content: IsEmpty looks at the number of texts and not at
    // their lengths.
    withText.mTexts.Add(NString(""));
    for (const NEntitySaveState* filled : {&withAttribute, &withChild, &withText})
        EXPECT_FALSE(filled->IsEmpty());
}

TEST_F(NSaveMgrTest, ClearKeepsOnlyAFreshDefaultPackageAndFreeKeepsCounters)
{
    // This reference points into the map. It survives FreePackageStates, which empties the
    // packages but leaves them in place, and must not be used after ClearPackageStates, which
    // removes this package.
    NPackageState& level = mStore.GetPackageStates().FindOrInsert(Name("Level2"));
    level.mNextAutoGuid = 0xC0000100u;
    level.mEntityStates.Set(7, State("Health", "1"));
    Default().mNextAutoGuid = 0xC0000005u;
    Default().mEntityStates.Set(8, State("Health", "1"));

    mStore.FreePackageStates();
    EXPECT_EQ(mStore.GetPackageStates().GetCount(), 2u);
    EXPECT_EQ(level.mEntityStates.GetCount(), 0u);
    EXPECT_EQ(level.mNextAutoGuid, 0xC0000100u);
    EXPECT_EQ(Default().mNextAutoGuid, 0xC0000005u);

    mStore.ClearPackageStates();
    EXPECT_EQ(mStore.GetPackageStates().GetCount(), 1u);
    EXPECT_TRUE(mStore.GetPackageStates().Contains(gNullNameId));
    EXPECT_EQ(Default().mNextAutoGuid, 0xC0000000u);
}

TEST_F(NSaveMgrTest, RetainKeepsListedEntitiesAndComponentsInOrder)
{
    for (uint32_t guid : {1u, 2u, 3u})
        Default().mEntityStates.Set(guid, State("Health", "1"));
    // GUID 99 has no state and is passed over. The result follows the order of the map and not of
    // the list, so 3, 1 gives 1, 3.
    mStore.RetainEntityStates(Guids({3, 1, 99}), gNullNameId);
    EXPECT_EQ(StoredGuids(Default()), (std::vector<uint32_t>{1, 3}));
    mStore.RetainEntityStates(Guids({}), Name("NoSuchPackage")); // no package: nothing happens

    // Entity 1 survived the step above, so this finds its existing node, which already has the
    // child "Health". After the loop it holds Health, Spatial, Physics and Anim.
    NDefNode& node = Default().mEntityStates.FindOrInsert(1).mNode;
    for (const char* component : {"Spatial", "Physics", "Anim"})
        node.FindOrAddChild(Name(component));
    NArray<NHashedString> keep;
    keep.Add(Name("Anim"));
    keep.Add(Name("Spatial"));
    mStore.RetainComponentStates(1, keep, gNullNameId);
    ASSERT_EQ(node.GetChildCount(), 2u);
    // The kept children stay in the node's order, although the list names Anim first.
    EXPECT_EQ(node.GetChild(0).GetName(), Name("Spatial"));
    EXPECT_EQ(node.GetChild(1).GetName(), Name("Anim"));
}

TEST_F(NSaveMgrTest, EmptyStatesAreNotWritten)
{
    Default().mEntityStates.Set(5, NEntitySaveState());
    Default().mEntityStates.Set(6, State("Health", "1"));

    const std::vector<uint8_t> bytes = mStore.WritePackageStateBytes(0);
    NSaveFileReader reader(bytes);
    NSaveFileHeader header;
    NHashedString package;
    uint32_t next = 0;
    uint32_t count = 0;
    NSaveEntityRecord record;
    ASSERT_TRUE(reader.ReadHeader(header) && reader.ReadPackageStart(package, next, count));
    // The record count in the file must leave out the empty state as well, or the reader would
    // look for a record that is not there.
    EXPECT_EQ(count, 1u);
    ASSERT_TRUE(reader.ReadRecordStart(record) && reader.ReadRecordState(record));
    EXPECT_EQ(record.mGuid, 6u);
    EXPECT_EQ(reader.GetOffset(), bytes.size());
}

TEST_F(NSaveMgrTest, WrittenStoreReadsBackByteForByte)
{
    mStore.SetProgramChangeLists(1234, 56);
    Default().mNextAutoGuid = 0xC0000007u;
    Default().mEntityStates.Set(0xC0000001u, State("Health", "12.5", {"first", "", "third"}));
    Default().mEntityStates.Set(0x10, State("Spatial", "1 2 3"));
    NPackageState& level = mStore.GetPackageStates().FindOrInsert(Name("Level2"));
    level.mNextAutoGuid = 0xC0000100u;
    // A state without components but with a text is not empty, so it must be written and come
    // back.
    NEntitySaveState textsOnly;
    textsOnly.mTexts.Add(NString("only texts"));
    level.mEntityStates.Set(3, textsOnly);
    // The time stamp is passed in, which makes the output repeatable and the comparison by bytes
    // possible.
    const std::vector<uint8_t> written = mStore.WritePackageStateBytes(0x5F000000u);

    NSaveMgr reader;
    NSaveChangeLists changeLists;
    ASSERT_TRUE(reader.ReadPackageStateBytes(written, &changeLists, "test"));
    EXPECT_EQ(changeLists.mFileEngine, 1234);
    EXPECT_EQ(changeLists.mFileProject, 56);
    EXPECT_EQ(reader.GetPackageStates().GetCount(), 2u);
    EXPECT_EQ(reader.GetDefaultPackage().mNextAutoGuid, 0xC0000007u);
    const NEntitySaveState& health = reader.GetEntityState(0xC0000001u);
    ASSERT_EQ(health.mTexts.GetCount(), 3u);
    EXPECT_EQ(health.mTexts[2], "third");
    EXPECT_EQ(health.mNode.FindChild(0, Name("Health")).GetAttribute(Name("Value")), "12.5");

    // The header is written with the program's change lists and not those of the file read before,
    // so they have to be set to the same values for the bytes to match.
    reader.SetProgramChangeLists(1234, 56);
    EXPECT_EQ(reader.WritePackageStateBytes(0x5F000000u), written);
}

// What a file of each version leaves in the store: the same two records (a
// state with a node and a text, and one with a text only) written as far as
// the version allows.
TEST_F(NSaveMgrTest, ReadsFilesOfEveryVersion)
{
    struct Case
    {
        // For each minor version, the package the records end up in, the GUID counter and number
        // of states stored there, whether the states carry content, and the engine change list
        // reported.
        uint16_t minor;
        NHashedString package;
        uint32_t nextAutoGuid;
        size_t states;
        bool statesHaveContent;
        int32_t engine;
    };
    const Case cases[] = {
        {0, gNullNameId, 0xC0000000u, 0, false, 0},    // bare GUIDs, not taken over
        {1, gNullNameId, 0xC0000000u, 2, false, 0},    // bare GUIDs of empty states
        {2, gNullNameId, 0xC0000042u, 2, false, 0},    // + the GUID counter
        {3, gNullNameId, 0xC0000042u, 2, false, 700},  // + change lists
        {4, gNullNameId, 0xC0000042u, 2, true, 700},   // + nodes and texts
        {5, gNullNameId, 0xC0000042u, 2, true, 700},   // + time stamp
        {6, Name("Level2"), 0xC0000042u, 2, true, 700}, // + package names
        {7, Name("Level2"), 0xC0000042u, 2, true, 700}, // + record sizes
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.minor);
        SaveFileBytes bytes;
        // The name "Level2" is passed for every version, but before 1.6 the records are expected
        // in the default package.
        bytes.Header(c.minor, 1000, 700, 8, 1).Package(c.minor, "Level2", 0xC0000042u, 2);
        bytes.Record(c.minor, 0x20, StateNode("Health", "Value", "4"), {"kept"});
        bytes.Record(c.minor, 0x21, NDefNode(), {"text only"});

        NSaveChangeLists changeLists;
        ASSERT_TRUE(mStore.ReadPackageStateBytes(bytes.data, &changeLists, "versions"));
        EXPECT_EQ(changeLists.mFileEngine, c.engine);
        const NPackageState& package = mStore.GetPackageStates().Find(c.package);
        // The default package is there even when the file names only "Level2", which makes two.
        EXPECT_EQ(mStore.GetPackageStates().GetCount(), c.package == gNullNameId ? 1u : 2u);
        EXPECT_EQ(package.mNextAutoGuid, c.nextAutoGuid);
        ASSERT_EQ(package.mEntityStates.GetCount(), c.states);
        // Version 1.0 stores nothing, so there are no states to look at.
        if (c.states == 0)
            continue;
        const NEntitySaveState& first = package.mEntityStates.Find(0x20);
        // Records of versions 1.1 to 1.3 give states that exist but are empty; from 1.4 on they
        // have nodes and texts.
        EXPECT_EQ(first.IsEmpty(), !c.statesHaveContent);
        if (c.statesHaveContent)
        {
            EXPECT_EQ(first.mNode.FindChild(0, Name("Health")).GetAttribute(Name("Value")), "4");
            EXPECT_EQ(first.mTexts[0], "kept");
            EXPECT_EQ(package.mEntityStates.Find(0x21).mTexts[0], "text only");
        }
    }
}

// The hook is a plain function without a context argument, so the GUIDs it receives are gathered
// in a global, which the test empties before reading.
std::vector<uint32_t> gAnnounced;
void Announce(uint32_t guid, const NEntitySaveState& state)
{
    gAnnounced.push_back(guid);
    EXPECT_FALSE(state.IsEmpty());
}

TEST_F(NSaveMgrTest, DefaultPackageStatesAreAnnouncedBeforeTheyAreStored)
{
    Default().mEntityStates.Set(4, State("Health", "1"));
    mStore.GetPackageStates().FindOrInsert(Name("Level2")).mEntityStates.Set(5, State("Health", "1"));
    const std::vector<uint8_t> bytes = mStore.WritePackageStateBytes(0);

    gAnnounced.clear();
    NSaveMgr reader;
    reader.SetStateLoadedHook(&Announce);
    ASSERT_TRUE(reader.ReadPackageStateBytes(bytes, nullptr, "hook"));
    // Entity 5 belongs to "Level2" and is stored without being announced; the hook hears of the
    // default package only.
    EXPECT_EQ(gAnnounced, (std::vector<uint32_t>{4}));
}

TEST_F(NSaveMgrTest, ReadsOneEntityStateOutOfAFile)
{
    NSaveChangeLists changeLists;
    SaveFileBytes bytes;
    bytes.Header(7, 0, 31, 32, 2).Package(7, "NULL", 0xC0000000u, 3);
    bytes.Record(7, 9, StateNode("Health", "Value", "old"), {});
    bytes.Record(7, 8, StateNode("Health", "Value", "other"), {});
    // GUID 9 occurs twice in the default package and once in "Level2", so both the order of
    // records and the package asked for affect the answer.
    bytes.Record(7, 9, StateNode("Health", "Value", "new"), {"t"}); // a later record wins
    bytes.Package(7, "Level2", 0xC0000000u, 1).Record(7, 9, StateNode("Health", "Value", "level"), {});
    mStore.SetProgramChangeLists(41, 42);

    NEntitySaveState out;
    // Both pairs of change lists are filled in: 31 and 32 come from the file's header, 41 and 42
    // from the store, so a caller can compare them.
    ASSERT_TRUE(mStore.ReadEntityStateBytes(bytes.data, 9, gNullNameId, out, &changeLists, "one"));
    EXPECT_EQ(out.mNode.FindChild(0, Name("Health")).GetAttribute(Name("Value")), "new");
    EXPECT_EQ(out.mTexts.GetCount(), 1u);
    EXPECT_EQ(changeLists.mFileEngine, 31);
    EXPECT_EQ(changeLists.mFileProject, 32);
    EXPECT_EQ(changeLists.mProgramEngine, 41);
    EXPECT_EQ(changeLists.mProgramProject, 42);

    // The output still holds the previous result and must be replaced. A null pointer is accepted
    // when the change lists are not wanted.
    ASSERT_TRUE(mStore.ReadEntityStateBytes(bytes.data, 9, Name("Level2"), out, nullptr, "one"));
    EXPECT_EQ(out.mNode.FindChild(0, Name("Health")).GetAttribute(Name("Value")), "level");
    EXPECT_FALSE(mStore.ReadEntityStateBytes(bytes.data, 10, gNullNameId, out, nullptr, "one"));
    EXPECT_EQ(mStore.GetPackageStates().GetCount(), 1u); // nothing stored

    // Records other than the wanted one are skipped by their size, so their
    // contents are never looked at.
    SaveFileBytes skipped;
    // Record 1 has 4 bytes, fewer than the 8 that the node field and text count of even an empty
    // state take, so reading it instead of skipping it would fail.
    skipped.Header(7, 0, 0, 0, 1).Package(7, "NULL", 0, 2).U32(1).U32(4).U32(0xDEADBEEF);
    skipped.Record(7, 2, StateNode("Health", "Value", "found"), {});
    EXPECT_TRUE(mStore.ReadEntityStateBytes(skipped.data, 2, gNullNameId, out, nullptr, "skip"));

    // Before 1.4 records hold no state and never match.
    SaveFileBytes old;
    old.Header(3, 0, 0, 0, 1).Package(3, "", 0, 1).Record(3, 9, NDefNode(), {});
    EXPECT_FALSE(mStore.ReadEntityStateBytes(old.data, 9, gNullNameId, out, nullptr, "old"));
}

TEST_F(NSaveMgrTest, DamagedFilesStopTheReadAndKeepWhatCameBefore)
{
    Default().mEntityStates.Set(1, State("Health", "1", {"a"}));
    NPackageState& level = mStore.GetPackageStates().FindOrInsert(Name("Level2"));
    level.mEntityStates.Set(2, State("Health", "2"));
    const std::vector<uint8_t> whole = mStore.WritePackageStateBytes(0);
    // Packages are written in id order, whichever that puts first.
    const NHashedString first = mStore.GetPackageStates().GetFirst()->GetKey();
    const NHashedString second = mStore.GetPackageStates().GetLast()->GetKey();
    // Entity 1 is in the default package and entity 2 in "Level2"; which one lies in the first
    // package depends on the id order found above.
    const uint32_t firstGuid = first == gNullNameId ? 1 : 2;
    const std::string name = second.GetText();
    // The search finds the second package's name; its 4-byte length field lies before it, so
    // subtracting 4 gives the start of that package. Any cut from there on leaves the first
    // package complete.
    const size_t secondPackage = std::search(whole.begin(), whole.end(), name.begin(), name.end()) - whole.begin() - 4;

    // Every cut of the file is refused without a crash; a cut in the second
    // package keeps the first package's state.
    for (size_t cut = 0; cut < whole.size(); ++cut)
    {
        SCOPED_TRACE(cut);
        NSaveMgr reader;
        const std::span<const uint8_t> bytes(whole.data(), cut);
        EXPECT_FALSE(reader.ReadPackageStateBytes(bytes, nullptr, "cut"));
        // Even a read that fails at once, as with 0 bytes, leaves a default package behind, so
        // other calls can rely on it.
        EXPECT_TRUE(reader.GetPackageStates().Contains(gNullNameId));
        if (cut >= secondPackage)
        {
            EXPECT_TRUE(reader.GetPackageStates().Find(first).mEntityStates.Contains(firstGuid));
        }
        NEntitySaveState out;
        // The result does not matter here; the call only has to return for each cut length.
        reader.ReadEntityStateBytes(bytes, 2, Name("Level2"), out, nullptr, "cut");
    }
    // The relative name "cut" is reported as a full path, built from the current directory.
    EXPECT_NE(LogText().find("Save file " + PlatformGetCurrentDirectory() + "/cut is damaged at offset"),
              std::string::npos);
}

TEST_F(NSaveMgrTest, SlotsAreListedByTheirTextsAndGetFolders)
{
    NArray<NHashedString> ids;
    ids.Add(Name("zzz")); // the whole array is sorted
    // The slots are added to what the array already holds, and sorting then covers the caller's
    // own entry too.
    mStore.GetSlotIds(ids);
    std::vector<std::string> texts;
    for (NHashedString id : ids)
        texts.push_back(id.GetText());
    EXPECT_EQ(texts, (std::vector<std::string>{"etc", "slot1", "slot2", "slot3", "zzz"}));
    for (const char* slot : {"slot1", "slot2", "slot3", "etc"})
        EXPECT_TRUE(std::filesystem::is_directory(SavesFolder() + "/" + slot)) << slot;
}

TEST_F(NSaveMgrTest, RescanListsSaveFoldersHoldingAPackageFile)
{
    // The store already exists when these files appear, so the listing has to come from the disk.
    // Only the first folder counts: the second lacks packages.nsd and the third has a name
    // starting with a dot.
    mFolder.WriteFile("My Games/Data Test/Saves/slot1/Game1/packages.nsd", "x");
    mFolder.WriteFile("My Games/Data Test/Saves/slot1/Empty/other.txt", "x");
    mFolder.WriteFile("My Games/Data Test/Saves/slot1/.hidden/packages.nsd", "x");

    NArray<NHashedString> saves;
    mStore.GetSaveIds(Name("slot1"), saves);
    ASSERT_EQ(saves.GetCount(), 1u);
    EXPECT_STREQ(saves[0].GetText(), "Game1");
    // Names are compared without regard to case, so "GAME1" finds the folder "Game1".
    EXPECT_TRUE(mStore.HasSave(Name("slot1"), Name("GAME1")));
    EXPECT_FALSE(mStore.HasSave(Name("slot1"), Name("Empty")));

    const NString folder = mStore.GetSaveFolder(Name("slot1"), Name("Game1"), false);
    EXPECT_NE(folder.Find(NString("\\slot1\\game1\\")), -1) << folder.GetText();
    // Null ids for slot and save lead to the "temp" folder in place of a slot and save folder.
    const NString temp = mStore.GetSaveFolder(gNullNameId, gNullNameId, true);
    EXPECT_NE(temp.Find(NString("Saves\\temp\\backup\\")), -1) << temp.GetText();
}

TEST_F(NSaveMgrTest, SaveWritesTheFileAndLeavesNoBackup)
{
    const NHashedString slot = Name("slot2");
    const NHashedString save = mStore.FindOrAddSaveId(slot, Name("Quest"));
    Default().mEntityStates.Set(0x30, State("Health", "first"));
    ASSERT_TRUE(mStore.SavePackageState(slot, save));
    // The second save is the one that finds an earlier file to back up, so it shows that the copy
    // is removed after success.
    Default().mEntityStates.Set(0x30, State("Health", "second"));
    ASSERT_TRUE(mStore.SavePackageState(slot, save));

    // The folder on disk is the lower-case "quest" although the save is named "Quest". is_empty
    // throws if the folder does not exist, so this also proves that it was made.
    EXPECT_TRUE(std::filesystem::is_empty(SavesFolder() + "/slot2/quest/backup"));
    EXPECT_FALSE(std::filesystem::exists(PackagePath("slot2", "Quest") + ".tmp"));
    EXPECT_NE(mStore.GetSaveTime(slot, save), 0u);
    EXPECT_TRUE(mStore.HasSave(slot, save));

    // With the store emptied, the value checked next can only come from the file.
    mStore.ClearPackageStates();
    ASSERT_TRUE(mStore.LoadPackageState(slot, save));
    EXPECT_EQ(mStore.GetEntityState(0x30).mNode.FindChild(0, Name("Health")).GetAttribute(Name("Value")), "second");

    NEntitySaveState out;
    EXPECT_TRUE(mStore.ReadSaveFile(out, 0x30, slot, save, gNullNameId, nullptr));
    // TestReadSave looks for a state under kTestReadGuid. The file is readable, but until that
    // state is saved the answer is false.
    EXPECT_FALSE(mStore.TestReadSave(slot, save, gNullNameId, nullptr));
    Default().mEntityStates.Set(NSaveMgr::kTestReadGuid, State("Health", "probe"));
    ASSERT_TRUE(mStore.SavePackageState(slot, save));
    EXPECT_TRUE(mStore.TestReadSave(slot, save, gNullNameId, nullptr));
}

// Files this process writes may not grow past a limit: a write beyond it fails
// as on a full disk (its signal ignored meanwhile).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // The default action of SIGXFSZ ends the process, so it is ignored before the limit is
        // lowered; the write then fails with EFBIG.
        mOldHandler = signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &mOld);
        rlimit limit = mOld;
        // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the
        // soft one again without privileges.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes first and the handler second: the other way round, a write in between
        // could still raise the signal with its old action.
        setrlimit(RLIMIT_FSIZE, &mOld);
        signal(SIGXFSZ, mOldHandler);
    }

private:
    rlimit mOld = {};
    sighandler_t mOldHandler = nullptr;
};

TEST_F(NSaveMgrTest, FailedSaveKeepsTheLastGoodFileAndSaysWhy)
{
    const std::string path = SaveOnce("slot3", "Run", 0x30);
    const std::string good = TempFolder::ReadFile(path);

    // The value grows from the 4 bytes of "good" to 600. The new file is thus 596 bytes longer,
    // well past the 100 bytes of room that the limit leaves.
    Default().mEntityStates.Set(0x30, State("Health", std::string(600, 'x').c_str()));
    testing::internal::CaptureStderr();
    {
        // The copy of the old file fits; the new one does not: the disk is full.
        FileSizeLimit full(good.size() + 100);
        EXPECT_FALSE(mStore.SavePackageState(Name("slot3"), Name("Run")));
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(TempFolder::ReadFile(path), good);
    // Unlike after a successful save, the backup copy stays behind when writing fails.
    EXPECT_EQ(TempFolder::ReadFile(PackagePath("slot3", "Run", true)), good);
    // The message must reach both the error output and the log, with the system's reason in it.
    for (const std::string& where : {said, LogText()})
        EXPECT_NE(where.find(path + " not written (File too large); the previous file is kept"),
                  std::string::npos)
            << where;
    // Nothing but the save and its copy is left in the folders.
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(SavesFolder()))
        files += entry.is_regular_file() ? 1 : 0;
    // The two files are the save and its backup; a leftover temporary file would make three.
    EXPECT_EQ(files, 2u);
}

TEST_F(NSaveMgrTest, SaveIntoAReadOnlyFolderKeepsTheLastGoodFile)
{
    const std::string path = SaveOnce("slot2", "Run", 0x30);
    const UnprivilegedFiles user(mFolder.Path());
    // Permission bits do not hold back a privileged process, so the test goes on only when the
    // restriction is in force.
    ASSERT_TRUE(user.InForce());
    const std::string good = TempFolder::ReadFile(path);
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);

    Default().mEntityStates.Set(0x30, State("Health", "lost"));
    testing::internal::CaptureStderr();
    // Calls the file writer directly, without the slot's backup step, so keeping the old file must
    // be the writer's own doing.
    EXPECT_FALSE(mStore.WritePackageStateFile(path.c_str()));
    const std::string said = testing::internal::GetCapturedStderr();
    // Write permission comes back before the checks, because files in the folder cannot be removed
    // without it.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    EXPECT_EQ(TempFolder::ReadFile(path), good);
    EXPECT_NE(said.find("the previous file is kept"), std::string::npos) << said;
}

TEST_F(NSaveMgrTest, AValueTheReaderRefusesIsNeverWritten)
{
    const std::string path = SaveOnce("slot1", "Long", 0x31);
    const std::string good = TempFolder::ReadFile(path);

    // 1023 bytes read back; 1024 would end the next load at this record.
    Default().mEntityStates.Set(0x32, State("Notes", std::string(1023, 'n').c_str()));
    std::string problem;
    EXPECT_FALSE(mStore.WritePackageStateBytes(0, &problem).empty());
    Default().mEntityStates.Set(0x32, State("Notes", std::string(1024, 'n').c_str()));
    // An empty result means refusal and never an empty store, since a written file has at least
    // its header. The problem text names entity, node and attribute so that the value can be
    // found.
    EXPECT_TRUE(mStore.WritePackageStateBytes(0, &problem).empty());
    EXPECT_EQ(problem, "entity 0x00000032: the value of \"Value\" in node \"Notes\" is 1024 bytes long; at most "
                       "1023 are read back");

    testing::internal::CaptureStderr();
    // The store still holds the refused value, so the save as a whole fails and the file from
    // SaveOnce stays untouched.
    EXPECT_FALSE(mStore.SavePackageState(Name("slot1"), Name("Long")));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(TempFolder::ReadFile(path), good);
    for (const std::string& where : {said, LogText()})
    {
        EXPECT_NE(where.find(" not written: entity 0x00000032: the value of \"Value\" in node \"Notes\" is 1024 bytes"),
                  std::string::npos)
            << where;
        EXPECT_NE(where.find("the previous file is kept"), std::string::npos) << where;
    }
}

TEST_F(NSaveMgrTest, MissingSaveFileLeavesAnEmptyDefaultPackage)
{
    const NHashedString slot = Name("slot1");
    const NHashedString save = Name("Nothing");
    // The state and the extra package are there so that the failed load can be seen to drop them:
    // the old contents do not live on beside a missing save.
    Default().mEntityStates.Set(1, State("Health", "1"));
    mStore.GetPackageStates().FindOrInsert(Name("Level2"));

    EXPECT_FALSE(mStore.LoadPackageState(slot, save));
    EXPECT_EQ(mStore.GetPackageStates().GetCount(), 1u);
    EXPECT_EQ(Default().mEntityStates.GetCount(), 0u);
    NEntitySaveState out;
    EXPECT_FALSE(mStore.ReadSaveFile(out, 1, slot, save, gNullNameId, nullptr));
    EXPECT_FALSE(mStore.TestReadSave(slot, save, gNullNameId, nullptr));
    EXPECT_EQ(mStore.GetSaveTime(slot, save), 0u);
    // Deleting a save that does not exist is allowed and, like the failed reads above, logs no
    // message about a save file.
    mStore.DeleteSave(slot, save);
    EXPECT_EQ(LogText().find("Save file"), std::string::npos); // nothing to report
}

TEST_F(NSaveMgrTest, OldFileHasNoTimeStamp)
{
    SaveFileBytes bytes;
    // Version 1.3 has change lists and the GUID counter but no time stamp, so the save time reads
    // as 0, the same answer as for a missing file.
    bytes.Header(3, 0, 5, 6, 1).Package(3, "", 0xC0000003u, 1).Record(3, 0x40, NDefNode(), {});
    mFolder.WriteFile("My Games/Data Test/Saves/etc/old/packages.nsd", std::string(bytes.data.begin(), bytes.data.end()));

    EXPECT_EQ(mStore.GetSaveTime(Name("etc"), Name("old")), 0u);
    NSaveChangeLists changeLists;
    char path[kMaxPathBytes];
    mStore.GetPackageStatePath(path, Name("etc"), Name("old"), false);
    ASSERT_TRUE(mStore.ReadPackageStateFile(path, &changeLists));
    EXPECT_EQ(changeLists.mFileEngine, 5);
    bool found = false;
    EXPECT_TRUE(mStore.GetEntityState(0x40, &found).IsEmpty());
    // The old record holds a bare GUID. Its state is empty yet stored, which only the flag can
    // show.
    EXPECT_TRUE(found);
    EXPECT_EQ(Default().mNextAutoGuid, 0xC0000003u);
}

TEST_F(NSaveMgrTest, DeleteRemovesSaveFilesButKeepsFolders)
{
    const NHashedString slot = Name("etc");
    Default().mEntityStates.Set(1, State("Health", "1"));
    for (const char* save : {"One", "Two"})
        ASSERT_TRUE(mStore.SavePackageState(slot, mStore.FindOrAddSaveId(slot, Name(save))));

    mStore.DeleteSave(slot, Name("One"));
    EXPECT_FALSE(std::filesystem::exists(PackagePath("etc", "One")));
    EXPECT_TRUE(std::filesystem::exists(PackagePath("etc", "Two")));
    mStore.DeleteSlotSaves(slot);
    EXPECT_FALSE(std::filesystem::exists(PackagePath("etc", "Two")));
    // Deleting takes the package file and leaves the folder; without that file the folder no
    // longer counts as a save, so the listing below is empty.
    EXPECT_TRUE(std::filesystem::is_directory(SavesFolder() + "/etc/two"));
    NArray<NHashedString> saves;
    mStore.GetSaveIds(slot, saves);
    EXPECT_EQ(saves.GetCount(), 0u);
}

// Names that would not be one folder inside the slot, and paths over 259
// characters, get no path: nothing is written or listed for them.
TEST_F(NSaveMgrTest, SaveNamesThatAreNotOneFolderGetNoPath)
{
    Default().mEntityStates.Set(1, State("Health", "1"));
    // 250 characters are under the limit by themselves, but with "\packages.nsd" they come to 263,
    // over 259 even before the folders in front.
    const std::string tooLong(250, 'n');
    for (const char* save : {"", ".", "..", "..\\..\\escape", "a/b", tooLong.c_str()})
    {
        SCOPED_TRACE(save);
        const NHashedString id = Name(save);
        char path[kMaxPathBytes];
        mStore.GetPackageStatePath(path, Name("slot1"), id, false);
        // An empty string is how the store reports that there is no path, so callers must check
        // for it before using the buffer.
        EXPECT_STREQ(path, "");
        EXPECT_FALSE(mStore.SavePackageState(Name("slot1"), id));
        // Even an explicit request to add the name must not make it appear as a save.
        mStore.FindOrAddSaveId(Name("slot1"), id);
        EXPECT_FALSE(mStore.HasSave(Name("slot1"), id));
    }
    // "..\..\escape" taken from the slot's folder would lead here, two levels up and outside
    // "Saves".
    EXPECT_FALSE(std::filesystem::exists(mFolder / "My Games/Data Test/escape"));
    EXPECT_TRUE(mStore.GetSlotFolder(Name("..")).IsEmpty());
}

TEST_F(NSaveMgrTest, ReadsAPackageFileFromTheStreamSources)
{
    Default().mEntityStates.Set(0x50, State("Health", "streamed"));
    const std::vector<uint8_t> bytes = mStore.WritePackageStateBytes(0);
    mFolder.WriteFile("data/Start.nsd", std::string(bytes.begin(), bytes.end()));
    // The stream manager is a shared instance; the directory registered here is where the name
    // "start.nsd" is looked up, without regard to case.
    NStreamMgr::GetInstance()->AddDirectorySource((mFolder / "data").c_str());

    mStore.ClearPackageStates();
    EXPECT_TRUE(mStore.ReadStreamPackageState("start.nsd"));
    EXPECT_TRUE(mStore.HasEntityState(0x50));
    // Put there so that the failed read can be seen to empty the default package, as a failed load
    // from a slot does.
    Default().mEntityStates.Set(0x51, State("Health", "1"));
    EXPECT_FALSE(mStore.ReadStreamPackageState("Missing.nsd"));
    EXPECT_EQ(Default().mEntityStates.GetCount(), 0u);
    EXPECT_TRUE(Boxes().empty());
    // Drops the shared instance together with its directory source, which would otherwise outlast
    // this test and refer to its temporary folder.
    NStreamMgr::DestroyInstance();
}
} // namespace
