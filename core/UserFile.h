#pragma once
// The player's own files: "Config.ini", "ConsoleMemory.txt", saves, control
// bindings and downloads. They are read and written only through these
// functions, so that nothing the player set is ever lost:
// - Reading opens regular files only (never a folder, FIFO or device, so it
//   never blocks) and at most a size the caller names. A file that exists but
//   is not read whole is reported and remembered; a reader that could not use
//   all it read (a NUL byte part-way) says so with KeepUnreadUserFile, and one
//   that does not use the file at all (another program's) with
//   KeepUnusedUserFile.
// - Writing replaces the file as PlatformReplaceFile does (a new temporary
//   file with a unique name beside it, created exclusively, flushed to disk,
//   renamed over it, removed on failure). A remembered file is first moved
//   aside under a backup name ("<name>.unread", then ".unread.2" and so on,
//   never over an earlier one) that the report gives; when it cannot be
//   moved, nothing is written.
// - Every problem is reported with ReportFileProblem (NLog.h), naming the
//   file as the system names it (ShownPath) and the reason.
//
// Threads: any thread (downloads are written on request threads); the
// remembered names are kept under a lock.

#include <cstddef>
#include <cstdint>
#include <vector>

enum class NUserFileRead
{
    kRead,         // out holds the whole file
    kMissing,      // nothing has that name
    kNotReadWhole, // reported and remembered; out is empty
};

// Reads the whole file at path into out when it is a regular file of at most
// maxBytes.
NUserFileRead ReadUserFile(const char* path, size_t maxBytes, std::vector<uint8_t>& out);

// Reports that the file at path was read but not used whole (reason says why)
// and remembers it as ReadUserFile remembers what it cannot read.
void KeepUnreadUserFile(const char* path, const char* reason);

// Reports that the file at path was read but is not used at all (reason says
// why, e.g. it belongs to another program) and remembers it the same way.
void KeepUnusedUserFile(const char* path, const char* reason);

// Whether path was remembered as not read whole and not yet moved aside.
bool IsUnreadUserFile(const char* path);

// Replaces the file at path with size bytes, moving a remembered file aside
// first. False, reported, with the old file kept, when anything fails.
bool WriteUserFile(const char* path, const void* bytes, size_t size);
