/*
 * Moves saved entity states between the in-memory package map and save files, with a byte form in
 * the middle so that parsing and building run without touching the disk. Loading builds a path,
 * reads the whole file and walks its header, packages and records into the map. Saving builds all
 * the bytes first and only then replaces the file. Single-entity and time-stamp queries parse a
 * file the same way but leave the map alone. Loads into the map clear it before anything can fail,
 * so a failed load never leaves earlier states behind.
 */
#include "data/NSaveMgr.h"

#include "core/FileUtil.h"
#include "core/TextFormat.h"
#include "core/NLog.h"
#include "core/UserFile.h"
#include "data/NSaveFile.h"
#include "data/NStreamMgr.h"
#include "platform/Platform.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

namespace
{
// Far more than the states of any game; a larger file is not a save of ours.
constexpr size_t kMaxSaveBytes = 256u * 1024 * 1024;

// The whole file; false (reported, and the file kept) when it cannot be read.
bool ReadWholeFile(const char* path, std::vector<uint8_t>& out)
{
    // Any outcome other than kRead becomes false, so callers cannot tell one kind of read failure
    // from another.
    return ReadUserFile(path, kMaxSaveBytes, out) == NUserFileRead::kRead;
}

// Call this with the reader that has just failed: the offset and the error text come from where it
// stopped.
void LogDamage(const char* sourceName, const NSaveFileReader& reader)
{
    ReportFileProblem(FormatTempString("Save file %s is damaged at offset %zu: %s; kept what was read before it",
                                       sourceName != nullptr ? ShownPath(sourceName).c_str() : "(bytes)",
                                       reader.GetOffset(),
                                       reader.GetError() != nullptr ? reader.GetError() : "unreadable"));
}

} // namespace

bool NSaveMgr::LoadPackageState(NHashedString slot, NHashedString save)
{
    ClearPackageStates();
    char path[kMaxPathBytes];
    GetPackageStatePath(path, slot, save, false);
    // An empty path is not tested here because ReadPackageStateFile refuses it, which leaves just
    // the empty default package and returns false.
    return ReadPackageStateFile(path, nullptr);
}

bool NSaveMgr::SavePackageState(NHashedString slot, NHashedString save)
{
    char path[kMaxPathBytes];
    char backup[kMaxPathBytes];
    GetPackageStatePath(path, slot, save, false);
    if (path[0] == '\0')
    {
        ReportFileProblem("Save not written: its folder cannot be made or its path is too long");
        return false;
    }

    // Guards the backup path as well as the deletion: that buffer is filled only when an old file
    // exists, so it must not be read unless this is true.
    bool madeBackup = false;
    if (FileExists(path))
    {
        GetPackageStatePath(backup, slot, save, true);
        if (backup[0] != '\0')
        {
            // A copy may remain from an earlier save that failed; it gives way to the file about
            // to be replaced.
            if (FileExists(backup))
                PlatformDeleteFile(backup);
            // If the copy fails, the save still goes ahead, just without a backup to delete
            // afterwards.
            madeBackup = CopyFileContents(path, backup);
        }
    }
    // A failed write leaves the old file and its copy in place.
    if (!WritePackageStateFile(path))
        return false;
    if (madeBackup)
        PlatformDeleteFile(backup);
    return true;
}

// Works on the main file only; a copy in the backup folder is not touched.
void NSaveMgr::DeleteSave(NHashedString slot, NHashedString save)
{
    char path[kMaxPathBytes];
    GetPackageStatePath(path, slot, save, false);
    if (path[0] != '\0' && FileExists(path))
        PlatformDeleteFile(path);
}

// Loads the whole file although only the header is parsed, so damage in the records goes unnoticed
// here. An unreadable file or a damaged header also gives 0.
uint32_t NSaveMgr::GetSaveTime(NHashedString slot, NHashedString save)
{
    char path[kMaxPathBytes];
    GetPackageStatePath(path, slot, save, false);
    std::vector<uint8_t> bytes;
    if (path[0] == '\0' || !FileExists(path) || !ReadWholeFile(path, bytes))
        return 0;
    NSaveFileReader reader(bytes);
    NSaveFileHeader header;
    if (!reader.ReadHeader(header))
    {
        LogDamage(path, reader);
        return 0;
    }
    return header.mTimeStamp;
}

bool NSaveMgr::TestReadSave(NHashedString slot, NHashedString save, NHashedString package,
                            NSaveChangeLists* changeLists)
{
    if (!HasSave(slot, save))
        return false;
    // Filled only to satisfy ReadSaveFile and then dropped; the answer is whether a record was
    // found.
    NEntitySaveState state;
    return ReadSaveFile(state, kTestReadGuid, slot, save, package, changeLists);
}

bool NSaveMgr::ReadSaveFile(NEntitySaveState& out, uint32_t guid, NHashedString slot, NHashedString save,
                            NHashedString package, NSaveChangeLists* changeLists)
{
    char path[kMaxPathBytes];
    GetPackageStatePath(path, slot, save, false);
    std::vector<uint8_t> bytes;
    if (path[0] == '\0' || !FileExists(path) || !ReadWholeFile(path, bytes))
        return false;
    return ReadEntityStateBytes(bytes, guid, package, out, changeLists, path);
}

bool NSaveMgr::ReadStreamPackageState(const char* path)
{
    // Clearing comes before the lookup, so a path that no stream source holds still empties the
    // store.
    ClearPackageStates();
    int32_t size = -1;
    std::unique_ptr<char[]> buffer;
    if (!NStreamMgr::GetInstance()->ReadFileIfPresent(path, false, size, buffer))
        return false;
    // The span only borrows the buffer, which stays alive until parsing has finished.
    return ReadPackageStateBytes(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(buffer.get()), static_cast<size_t>(size)), nullptr,
        path);
}

bool NSaveMgr::ReadPackageStateFile(const char* path, NSaveChangeLists* changeLists)
{
    ClearPackageStates();
    std::vector<uint8_t> bytes;
    if (path == nullptr || path[0] == '\0' || !FileExists(path) || !ReadWholeFile(path, bytes))
        return false;
    return ReadPackageStateBytes(bytes, changeLists, path);
}

bool NSaveMgr::WritePackageStateFile(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    const auto now = static_cast<uint64_t>(std::time(nullptr));
    std::string problem;
    const std::vector<uint8_t> bytes = WritePackageStateBytes(static_cast<uint32_t>(now), &problem);
    // A successful build holds at least the header, so an empty result can only mean that a state
    // was refused. The file at the path has not been touched yet.
    if (bytes.empty())
    {
        // What the reader would refuse is never written: the next load would
        // stop at it and lose every record after it.
        ReportFileProblem(
            ("Save file " + std::string(path) + " not written: " + problem + "; the previous file is kept").c_str());
        return false;
    }
    return WriteUserFile(path, bytes.data(), bytes.size());
}

std::vector<uint8_t> NSaveMgr::WritePackageStateBytes(uint32_t timeStamp, std::string* outProblem) const
{
    NSaveFileHeader header;
    header.mTimeStamp = timeStamp;
    header.mEngineChangeList = mProgramEngineChangeList;
    header.mProjectChangeList = mProgramProjectChangeList;
    header.mPackageCount = mPackageStates.GetCount();

    std::vector<uint8_t> out;
    AppendSaveFileHeader(out, header);
    for (const auto* package = mPackageStates.GetFirst(); package != nullptr; package = package->Successor())
    {
        const NPackageState& state = package->GetValue();
        // The record count is written ahead of the records, so it takes a pass of its own. Both
        // passes must skip empty states by the same test: with three states, one of them empty,
        // the count is 2 and two records follow.
        uint32_t recordCount = 0;
        for (const auto* entity = state.mEntityStates.GetFirst(); entity != nullptr; entity = entity->Successor())
        {
            if (!entity->GetValue().IsEmpty())
                ++recordCount;
        }
        // Written even when the count is 0: the header has already promised every package, and the
        // automatic GUID counter must survive without any states.
        AppendSavePackageStart(out, package->GetKey(), state.mNextAutoGuid, recordCount);
        for (const auto* entity = state.mEntityStates.GetFirst(); entity != nullptr; entity = entity->Successor())
        {
            std::string problem;
            if (!entity->GetValue().IsEmpty() && !AppendSaveEntityRecord(out, entity->GetKey(), entity->GetValue(), &problem))
            {
                if (outProblem != nullptr)
                {
                    // The default package goes unnamed, giving "entity 0x80000007: "; another
                    // package adds its name in quotes before the colon.
                    const char* packageName = package->GetKey() == gNullNameId ? nullptr : package->GetKey().GetText();
                    *outProblem = FormatTempString("entity 0x%08X%s%s%s: ", entity->GetKey(),
                                                   packageName ? " of package \"" : "", packageName ? packageName : "",
                                                   packageName ? "\"" : "") +
                                  problem;
                }
                // Drops the bytes gathered so far, so a caller never receives part of a file.
                return std::vector<uint8_t>();
            }
        }
    }
    return out;
}

bool NSaveMgr::ReadPackageStateBytes(std::span<const uint8_t> bytes, NSaveChangeLists* changeLists,
                                     const char* sourceName)
{
    ClearPackageStates();
    NSaveFileReader reader(bytes);
    NSaveFileHeader header;
    // Other change-list numbers than the program's are read all the same.
    bool ok = reader.ReadHeader(header);
    if (ok)
        FillChangeLists(changeLists, header);
    for (uint32_t p = 0; ok && p < header.mPackageCount; ++p)
    {
        NHashedString package;
        uint32_t nextAutoGuid = 0;
        uint32_t recordCount = 0;
        ok = reader.ReadPackageStart(package, nextAutoGuid, recordCount);
        if (!ok)
            break;
        // A package without records still gets its entry and counter here. If an id occurs twice
        // in the file, its records share one entry and the later counter stays.
        mPackageStates.FindOrInsert(package).mNextAutoGuid = nextAutoGuid;
        for (uint32_t r = 0; ok && r < recordCount; ++r)
        {
            NSaveEntityRecord record;
            ok = reader.ReadRecordStart(record);
            // This continue serves two cases: after a failure the loop condition ends the loop,
            // while for version 1.0 it moves on to the next record.
            if (!ok || !header.AtLeast(1))
                continue; // records of 1.0 are not taken over
            ok = reader.ReadRecordState(record);
            if (!ok)
                break; // a record cut short is left out whole
            if (package == gNullNameId && mStateLoadedHook != nullptr)
                mStateLoadedHook(record.mGuid, record.mState);
            // The package is looked up again for each record, so no reference into the map is held
            // across the hook, which is outside code.
            mPackageStates.FindOrInsert(package).mEntityStates.Set(record.mGuid, record.mState);
        }
    }
    if (!ok)
        LogDamage(sourceName, reader);
    return ok;
}

// Leaves the output untouched when nothing matches, so the caller must go by the return value.
bool NSaveMgr::ReadEntityStateBytes(std::span<const uint8_t> bytes, uint32_t guid, NHashedString package,
                                    NEntitySaveState& out, NSaveChangeLists* changeLists,
                                    const char* sourceName) const
{
    NSaveFileReader reader(bytes);
    NSaveFileHeader header;
    bool ok = reader.ReadHeader(header);
    if (ok)
        FillChangeLists(changeLists, header);
    bool found = false;
    for (uint32_t p = 0; ok && p < header.mPackageCount; ++p)
    {
        NHashedString recordPackage;
        uint32_t nextAutoGuid = 0;
        uint32_t recordCount = 0;
        ok = reader.ReadPackageStart(recordPackage, nextAutoGuid, recordCount);
        for (uint32_t r = 0; ok && r < recordCount; ++r)
        {
            NSaveEntityRecord record;
            ok = reader.ReadRecordStart(record);
            if (!ok || !header.AtLeast(1))
                continue;
            // Only from version 1.7 on can a record be passed over by its size. The size must also
            // be non-negative as a signed number: 0x00000040 is 64 and is skipped, while
            // 0xFFFFFFF0 is -16, so that record is parsed in full instead. Packages are not
            // compared here; the test after parsing does that.
            if (header.AtLeast(7) && record.mGuid != guid && static_cast<int32_t>(record.mRecordSize) >= 0)
            {
                ok = reader.SkipRecord(record);
                continue;
            }
            ok = reader.ReadRecordState(record);
            // Records before 1.4 hold no state and never match; a later
            // matching record replaces an earlier one.
            if (ok && header.AtLeast(4) && record.mGuid == guid && recordPackage == package)
            {
                // The walk goes on after a match, because a later record may still replace this
                // one.
                out = record.mState;
                found = true;
            }
        }
    }
    if (!ok)
        LogDamage(sourceName, reader);
    // Damage met after a match is logged but does not undo it: the result is still true, with the
    // last matching state read before the damage.
    return found;
}

// Runs only once a header has been read, so a file that fails earlier leaves the caller's numbers
// as they were. The two pairs are reported side by side; comparing them is left to the caller.
void NSaveMgr::FillChangeLists(NSaveChangeLists* changeLists, const NSaveFileHeader& header) const
{
    if (changeLists != nullptr)
    {
        changeLists->mFileEngine = header.mEngineChangeList;
        changeLists->mFileProject = header.mProjectChangeList;
        changeLists->mProgramEngine = mProgramEngineChangeList;
        changeLists->mProgramProject = mProgramProjectChangeList;
    }
}
