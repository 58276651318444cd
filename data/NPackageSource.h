#pragma once
// One opened ".npk" package (format in data/PackageFile.h) serving lookups and
// reads for the stream manager. Open reads the header and the whole table
// once and keeps the file open; the table never changes afterwards.
//
// A package whose header, table or entries do not fit the file is refused at
// Open and stays closed, so every lookup in it fails; GetError says why, for
// the program to report (start-up names the package and ends). Missing
// entries are not reported here: the stream manager decides that.
//
// Ownership: owned by its stream source; handles from OpenEntry and buffers
// from ReadEntry belong to the caller. Main thread only.

#include "core/NArray.h"
#include "data/PackageFile.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class NPackageSource
{
public:
    NPackageSource() = default;
    ~NPackageSource();
    NPackageSource(const NPackageSource&) = delete;
    NPackageSource& operator=(const NPackageSource&) = delete;

    // Keeps a copy of path (also when the call fails), then opens the file and
    // reads its table. False when already open, when the file cannot be opened
    // (silently) or when the package is damaged (GetError tells how).
    bool Open(const char* path);
    // Closes the package's file, once; false when the system reported an
    // error while closing it (the package is closed all the same).
    bool Close();

    // Index of the first entry whose name equals name apart from ASCII case, or -1.
    int32_t FindEntry(const char* name) const;
    // A new buffer with the entry's bytes and a NUL behind them, and its size.
    // False with size -1 and a null buffer when closed, missing or unreadable.
    bool ReadEntry(const char* name, int32_t& size, std::unique_ptr<char[]>& buffer);
    // Opens a new handle on the package file positioned at the entry's data.
    // Returns 0, or 2 when the entry is not held, or the system's error code
    // when the file cannot be reopened or positioned; handle is only set on 0.
    int OpenEntry(const char* name, FILE*& handle) const;
    // The entry's data offset and size and the package's path (valid while the
    // package lives); offset and size -1 and a null path when not held.
    bool LocateEntry(const char* name, int32_t& offset, int32_t& size, const char*& path) const;

    bool IsOpen() const { return mOpen; }
    // Why the last Open refused the file: empty when it opened or was missing.
    const std::string& GetError() const { return mError; }
    const std::string& GetPath() const { return mPath; }
    const NPackageHeader& GetHeader() const { return mHeader; }
    uint32_t GetEntryCount() const { return mEntries.GetCount(); }
    const NPackageEntry& GetEntry(uint32_t index) const { return mEntries[index]; }

private:
    bool ReadHeader();
    void LogError(const char* what) const;
    // Refuses the file at Open: false, with what kept as the error.
    bool Refuse(std::string what);

    bool mOpen = false;
    FILE* mFile = nullptr; // "rb", kept open until Close
    std::string mPath;
    std::string mError; // why Open refused the file
    NPackageHeader mHeader;
    NArray<NPackageEntry> mEntries; // table order
};
