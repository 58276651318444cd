#pragma once
// The save store: the saved state of entities, grouped into packages. Each
// package maps entity GUIDs to an NEntitySaveState and hands out automatic
// GUIDs. While the game runs the entity framework uses the default package
// (id gNullNameId, which always exists): a deleted entity's component states
// are kept under its GUID and an entity spawned later with that GUID is
// restored from them; GUID components take automatic GUIDs from its counter.
//
// The store also writes every package to a save file ("packages.nsd", laid out
// in data/NSaveFile.h) in a save folder of a slot under the user's "Saves"
// folder, reads such files back (any version from 1.0 on), reads one entity's
// state out of one, and lists slots and saves. A file is written to a
// temporary file beside it and renamed over the old one, so a failed save
// never costs the last good one. Every file read is outside input: the byte
// forms below are what the file operations run on, and damage stops a read
// with a logged line, keeping the states read before it.
//
// Folders (each created when its path is built): slot folder "Saves\<slot>\"
// ("Saves\temp\" for gNullNameId), save folder slot folder + "<save>\"
// (nothing for gNullNameId) + "backup\" when asked for; names in lower case.
//
// Ownership: GetInstance makes the one store at first use; the engine teardown
// deletes it (DestroyInstance). Tests may construct their own. Main thread only.

#include "core/FileUtil.h"
#include "core/NArray.h"
#include "core/NHashedString.h"
#include "core/NString.h"
#include "core/NTreeMap.h"
#include "data/NEntitySaveState.h"

#include <cstdint>
#include <span>
#include <vector>

struct NSaveFileHeader;

// The saved state of one package.
struct NPackageState
{
    static constexpr uint32_t kFirstAutoGuid = 0xC0000000u;

    uint32_t mNextAutoGuid = kFirstAutoGuid;
    NTreeMap<uint32_t, NEntitySaveState> mEntityStates; // by GUID, unsigned order
};

// The save ids found in a slot's folder.
using NSaveSlotList = NArray<NHashedString>;

// Filled by the readers when given: the change-list numbers a file was written
// with (0 before version 1.3) and the running program's.
struct NSaveChangeLists
{
    int32_t mFileEngine = 0;
    int32_t mFileProject = 0;
    int32_t mProgramEngine = 0;
    int32_t mProgramProject = 0;
};

class NSaveMgr
{
public:
    static constexpr uint32_t kFirstAutoGuid = NPackageState::kFirstAutoGuid;
    static constexpr uint32_t kLastAutoGuid = 0xFFFFFFFEu;
    static constexpr uint32_t kNoGuid = 0xFFFFFFFFu;
    // The entity TestReadSave looks for.
    static constexpr uint32_t kTestReadGuid = 0x80000007u;

    // Told about each default-package state read from a file, before it is
    // stored, so the program can hand it to a live entity of that GUID.
    using StateLoadedHook = void (*)(uint32_t guid, const NEntitySaveState& state);

    // A store holding only the empty default package.
    NSaveMgr();
    NSaveMgr(const NSaveMgr&) = delete;
    NSaveMgr& operator=(const NSaveMgr&) = delete;

    static NSaveMgr* GetInstance();
    // Teardown (and tests): deletes the store; a later use makes a new one.
    static void DestroyInstance();

    virtual ~NSaveMgr();
    // ClearPackageStates, then ReadPackageStateFile of the save's file. True
    // when the whole file was read.
    virtual bool LoadPackageState(NHashedString slot, NHashedString save);
    // Writes the save's file; an existing one is copied to the backup folder
    // first, and the copy is deleted once the new file is in place. False, the
    // old file and the copy kept, when the write fails.
    virtual bool SavePackageState(NHashedString slot, NHashedString save);
    // Deletes the save's file when it exists; the folders stay.
    virtual void DeleteSave(NHashedString slot, NHashedString save);
    // Removes every package and makes the default package anew.
    virtual void ClearPackageStates();
    // Erases every state of the package whose GUID is not listed.
    virtual void RetainEntityStates(const NArray<uint32_t>& guids, NHashedString package);
    // Removes each child of the GUID's state node whose name is not listed.
    virtual void RetainComponentStates(uint32_t guid, const NArray<NHashedString>& names, NHashedString package);
    // Empties every package's states; packages and their counters stay.
    virtual void FreePackageStates();
    // InitSlots, then appends every slot id and sorts the whole array by the
    // ids' texts in byte order ("etc", "slot1", "slot2", "slot3").
    virtual void GetSlotIds(NArray<NHashedString>& out);
    // RescanSlot, then a copy of the slot's save list.
    virtual void GetSaveIds(NHashedString slot, NArray<NHashedString>& out);
    // RescanSlot; a save not listed is appended and its folder created.
    virtual NHashedString FindOrAddSaveId(NHashedString slot, NHashedString save);
    virtual bool HasSave(NHashedString slot, NHashedString save);
    // The file's time stamp; 0 when it is missing or older than version 1.5.
    virtual uint32_t GetSaveTime(NHashedString slot, NHashedString save);
    // Whether the save holds a state of kTestReadGuid in the package.
    virtual bool TestReadSave(NHashedString slot, NHashedString save, NHashedString package,
                              NSaveChangeLists* changeLists);
    // Reads one entity's state out of the save's file; false when the file or
    // the record is missing.
    virtual bool ReadSaveFile(NEntitySaveState& out, uint32_t guid, NHashedString slot, NHashedString save,
                              NHashedString package, NSaveChangeLists* changeLists);
    // ClearPackageStates, then reads a package-state file that a stream source
    // holds; nothing more when none does.
    virtual bool ReadStreamPackageState(const char* path);
    // RescanSlot, then DeleteSave for each listed save.
    virtual void DeleteSlotSaves(NHashedString slot);
    // Folder paths end with '\'; empty when the user data folder is unknown or
    // a name cannot be a single folder name.
    virtual NString GetSlotFolder(NHashedString slot);
    virtual NString GetSaveFolder(NHashedString slot, NHashedString save, bool backup);
    // The save folder + "packages.nsd"; empty when the folder is unknown or
    // the path would not fit.
    virtual void GetPackageStatePath(char (&outPath)[kMaxPathBytes], NHashedString slot, NHashedString save,
                                     bool backup);
    // Replaces the package states by those of the file. A missing file leaves
    // the empty default package. True when the whole file was read.
    virtual bool ReadPackageStateFile(const char* path, NSaveChangeLists* changeLists);
    // Writes every package to path as a user file (WriteUserFile). False,
    // reported (a state that cannot be read back names its entity and key),
    // with the previous file kept, when it cannot be written.
    virtual bool WritePackageStateFile(const char* path);
    // Fills the slot map once ("slot1", "slot2", "slot3", "etc") and makes the
    // slot folders.
    virtual void InitSlots();
    // Refills the slot's list with the sub-folders holding a "packages.nsd".
    virtual void RescanSlot(NHashedString slot);

    // ---- The default package, for the entity framework ----
    bool HasEntityState(uint32_t guid) const;
    // The stored state, or the shared empty state; found (when given) tells which.
    const NEntitySaveState& GetEntityState(uint32_t guid, bool* found = nullptr) const;
    void RemoveEntityState(uint32_t guid);
    // The next automatic GUID without a stored state; the counter runs from
    // kFirstAutoGuid to kLastAutoGuid and wraps.
    uint32_t AllocateGuid();
    // Erases the GUID's state; an automatic GUID is handed out again next.
    void ReleaseGuid(uint32_t guid);
    // Callers store a state with GetDefaultPackage().mEntityStates.FindOrInsert.
    NPackageState& GetDefaultPackage();

    NTreeMap<NHashedString, NPackageState>& GetPackageStates() { return mPackageStates; }
    const NTreeMap<NHashedString, NPackageState>& GetPackageStates() const { return mPackageStates; }

    // ---- Byte forms of the files ----
    // Every package in file form (version 1.7) with the given time stamp.
    // Empty, with *outProblem (when given) naming the entity and key, when a
    // state holds what the reader would refuse.
    std::vector<uint8_t> WritePackageStateBytes(uint32_t timeStamp, std::string* outProblem = nullptr) const;
    // ClearPackageStates, then the states of a file's bytes. Damage stops the
    // read with a line naming sourceName and the offset; the states read
    // before it stay. True when the whole file was read.
    bool ReadPackageStateBytes(std::span<const uint8_t> bytes, NSaveChangeLists* changeLists, const char* sourceName);
    // One entity's state out of a file's bytes (later records win); stores
    // nothing in the store.
    bool ReadEntityStateBytes(std::span<const uint8_t> bytes, uint32_t guid, NHashedString package,
                              NEntitySaveState& out, NSaveChangeLists* changeLists, const char* sourceName) const;

    // ---- What the program tells the store ----
    // The change-list numbers written into save headers; 0 until set.
    void SetProgramChangeLists(int32_t engine, int32_t project);
    void SetStateLoadedHook(StateLoadedHook hook) { mStateLoadedHook = hook; }

private:
    NPackageState* FindPackage(NHashedString package);
    const NPackageState* FindDefaultPackage() const;
    void FillChangeLists(NSaveChangeLists* changeLists, const NSaveFileHeader& header) const;

    NTreeMap<NHashedString, NPackageState> mPackageStates; // by package id; the default package always present
    NTreeMap<NHashedString, NSaveSlotList> mSlots;         // by slot id, filled by InitSlots
    int32_t mProgramEngineChangeList = 0;
    int32_t mProgramProjectChangeList = 0;
    StateLoadedHook mStateLoadedHook = nullptr;
};
