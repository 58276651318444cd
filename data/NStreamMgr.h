#pragma once
// The stream manager: every data file of the engine and the game is found and
// read by its name through an ordered list of stream sources. A source is a
// folder prefix (loose files) or an opened package; a name is served by the
// first source, in the order added, that holds it. Start-up adds the program's
// folder (empty prefix) first, so loose files win over every package.
//
// Names pass unchanged: in a package they must equal an entry's name apart
// from ASCII case ('/' and '\' differ); in a folder the platform layer matches
// each path component ignoring case and turns '\' into '/'.
//
// Reporting: ReadFile, OpenFile, GetFileSize, LocateFile and GetStreamLocation
// show the "Error" box when no source holds the name; callers that may meet a
// missing file probe with FindSource(name, false) first. A loose file that was
// found but then cannot be read counts as missing and is logged.
//
// Ownership: one manager, made on first use by GetInstance and deleted by the
// platform teardown (DestroyInstance); it owns its sources. Main thread only:
// a lookup and the open that follows it share the manager's joined path.

#include "core/NArray.h"
#include "core/NString.h"
#include "data/NPackageSource.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// Status of OpenFile when no source holds the name.
inline constexpr int kStreamNotFound = 2;

// A package asked for that serves nothing: no file has its name, something
// other than a file does, or the file cannot be opened or is damaged.
struct NPackageProblem
{
    std::string mPath; // as added
    std::string mWhat; // what follows the package's path in a message: "was not found", "is damaged: ..."
};

struct NStreamSource
{
    std::unique_ptr<NPackageSource> mPackage; // set for a package source, which may have failed to open
    std::string mPrefix; // folder source: empty or ending in '\'
};

// Where a file's bytes lie, for a consumer that reads them through its own
// handle on another thread (streamed sounds).
struct NStreamLocation
{
    FILE* mFile = nullptr; // always null: the consumer opens its own handle
    NString mPath; // the package file or the loose file; empty when not found
    int32_t mOffset = -1; // of the data in that file; 0 for a loose file
    int32_t mSize = -1; // bytes
};

class NStreamMgr
{
public:
    static NStreamMgr* GetInstance();
    // Platform teardown: closes every source and deletes the manager; a later
    // use makes a fresh, empty one.
    static void DestroyInstance();

    NStreamMgr() = default;
    ~NStreamMgr();
    NStreamMgr(const NStreamMgr&) = delete;
    NStreamMgr& operator=(const NStreamMgr&) = delete;

    // Adds a folder source; a '\' is appended to a non-empty prefix lacking one.
    void AddDirectorySource(const char* prefix);
    // Adds a package source when path names a file, also when the package
    // then fails to open or is refused as damaged (such a source never holds
    // a name). A path that names nothing, a folder, a FIFO, a device or a
    // socket adds nothing and is never opened. Every package that serves
    // nothing is kept in GetPackageProblems, in the order added.
    void AddPackageSource(const char* path);
    const std::vector<NPackageProblem>& GetPackageProblems() const { return mPackageProblems; }
    void CloseSources();

    // Index of the first source holding name, or -1 (after showing the error
    // box when report is set).
    int32_t FindSource(const char* name, bool report);
    // The whole file in a new buffer the caller owns. A package entry always
    // gets a NUL behind its bytes, a loose file only with terminate set.
    // False with size -1 and a null buffer when missing or unreadable.
    bool ReadFile(const char* name, bool terminate, int32_t& size, std::unique_ptr<char[]>& buffer);
    // ReadFile for callers that may meet a missing file: when no source holds
    // name (or it is null) nothing is shown and the result is false.
    bool ReadFileIfPresent(const char* name, bool terminate, int32_t& size, std::unique_ptr<char[]>& buffer);
    // Opens name for reading, positioned at its first byte; the caller reads at
    // most GetFileSize bytes and closes it. Returns 0, kStreamNotFound, or the
    // system's error code; handle is only set on 0.
    int OpenFile(const char* name, FILE*& handle);
    // Size in bytes, or -1.
    int32_t GetFileSize(const char* name);
    // The holding file's path and the data's offset and size in it; offset and
    // size -1 and an empty path when not found.
    bool LocateFile(const char* name, int32_t& offset, int32_t& size, NString& path);
    void GetStreamLocation(const char* name, NStreamLocation& location);

    uint32_t GetSourceCount() const { return mSources.GetCount(); }
    const NStreamSource& GetSource(uint32_t index) const { return *mSources[index]; }

private:
    NStreamSource* FindHolder(const char* name);
    // ReadFile from the source FindSource just found (mJoinedPath names a loose file).
    bool ReadFromSource(NStreamSource& source, const char* name, bool terminate, int32_t& size,
                        std::unique_ptr<char[]>& buffer);
    int32_t MeasureLooseFile();

    NArray<NStreamSource*> mSources; // owned, in the order added
    std::vector<NPackageProblem> mPackageProblems; // asked for, but serving nothing
    std::string mJoinedPath; // prefix + name of the last folder source tested
};

// The manager's "Error" box for error code and message. Always false.
bool ShowSystemErrorBox(int code, const char* message);
