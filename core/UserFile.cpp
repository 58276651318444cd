/*
 * Reads and writes whole files while keeping a locked map of those that were read incompletely or
 * not used. Failed reads and the two Keep functions enter a file through Remember; WriteUserFile
 * looks the path up, moves a remembered file to a backup name and drops the entry before it
 * replaces the file. The map lives in memory, so a reader has to report its problem before the
 * same run writes the file.
 */
#include "core/UserFile.h"

#include "core/FileUtil.h"
#include "core/NCoreApp.h"
#include "core/NLog.h"
#include "platform/Platform.h"
#include "platform/PlatformMutex.h"

#include <cerrno>
#include <map>
#include <string>

namespace
{
// Backup names tried for a file that was not read whole.
constexpr int kMaxBackupNames = 99;

// Guards the map below; take it before calling UnreadFiles.
NMutex gUnreadLock;
// By resolved path: true when the file was not used at all, false when it was
// not read whole.
std::map<std::string, bool>& UnreadFiles()
{
    // Made on first use, so it is ready even for a call during static initialisation.
    static std::map<std::string, bool> files;
    return files;
}

std::string Key(const char* path)
{
    // Entries are stored and looked up through this one function, so two spellings that resolve to
    // the same path share an entry.
    return PlatformResolvePath(path);
}

void Remember(const char* path, const std::string& reason, bool unused)
{
    {
        NMutexLock lock(gUnreadLock);
        // A later report for the same file replaces the flag, and with it the wording
        // WriteUserFile uses.
        UnreadFiles()[Key(path)] = unused;
    }
    ReportFileProblem((ShownPath(path) + (unused ? " is not used (" : " was not read whole (") + reason +
                       "); it is left as it is and kept under another name before the file is written again")
                          .c_str());
}

// Moves the file at path to the first free backup name; empty when it cannot.
std::string MoveAside(const char* path, int& error)
{
    error = 0;
    // A taken name leads to the next number; another error ends the search. With all 99 taken the
    // result is empty and error is EEXIST.
    for (int n = 1; n <= kMaxBackupNames; ++n)
    {
        const std::string backup = std::string(path) + ".unread" + (n == 1 ? "" : "." + std::to_string(n));
        // The move itself refuses an existing name, so there is no separate test that could go
        // stale before the move.
        if (PlatformMoveFileNoReplace(path, backup.c_str()))
            return backup;
        error = PlatformLastError();
        if (error != EEXIST)
            break;
    }
    return std::string();
}

// When the folder of path is missing: which folder on the way could not be
// made, and why (making it again tells). Empty when the folder is there.
std::string MissingFolderProblem(const char* path)
{
    const std::string shown = ShownPath(path);
    const size_t slash = shown.find_last_of('/');
    if (slash == std::string::npos || slash == 0 || PlatformIsDirectory(shown.substr(0, slash).c_str()))
        return std::string();
    // The first folder below the deepest one that is there.
    std::string missing = shown.substr(0, slash);
    // For /a/b/c/x.ini with just /a there, missing goes from /a/b/c to /a/b and stops because /a
    // exists, so /a/b is the folder to name.
    for (size_t up = missing.find_last_of('/'); up != std::string::npos && up > 0; up = missing.find_last_of('/'))
    {
        if (PlatformFileExists(missing.substr(0, up).c_str()))
            break;
        missing.resize(up);
    }
    // Success means the folder could be made after all; it stays made, and the caller reports its
    // own error instead.
    if (PlatformMakeDirectory(missing.c_str()))
        return std::string();
    return "the folder " + missing + " could not be made (" + PlatformErrorText(PlatformLastError()) + ")";
}
} // namespace

void ReportFileProblem(const char* text)
{
    if (!text)
        return;
    if (NCoreApp::ShouldLog())
        NLog::GetInstance()->Write(text);
    // Goes out whether or not the log is on.
    PlatformDebugOutput(text);
    PlatformDebugOutput("\n");
}

NUserFileRead ReadUserFile(const char* path, size_t maxBytes, std::vector<uint8_t>& out)
{
    out.clear();
    if (!path || !path[0])
        return NUserFileRead::kMissing;
    int error = 0;
    switch (PlatformReadWholeFile(path, maxBytes, out, &error))
    {
    case PlatformReadStatus::kRead:
        return NUserFileRead::kRead;
    case PlatformReadStatus::kMissing:
        return NUserFileRead::kMissing;
    case PlatformReadStatus::kNotRegular:
        Remember(path, "it is not a regular file", false);
        break;
    case PlatformReadStatus::kTooLarge:
        Remember(path, "it is larger than " + std::to_string(maxBytes) + " bytes", false);
        break;
    case PlatformReadStatus::kFailed:
        Remember(path, PlatformErrorText(error), false);
        break;
    }
    // Drops bytes that came in before the read failed, so a caller cannot take a part for the
    // whole.
    out.clear();
    return NUserFileRead::kNotReadWhole;
}

void KeepUnreadUserFile(const char* path, const char* reason)
{
    if (path && path[0])
        Remember(path, reason ? reason : "it could not be used whole", false);
}

void KeepUnusedUserFile(const char* path, const char* reason)
{
    if (path && path[0])
        Remember(path, reason ? reason : "it is not this program's", true);
}

bool IsUnreadUserFile(const char* path)
{
    if (!path || !path[0])
        return false;
    NMutexLock lock(gUnreadLock);
    return UnreadFiles().count(Key(path)) > 0;
}

bool WriteUserFile(const char* path, const void* bytes, size_t size)
{
    if (!path || !path[0])
        return false;
    {
        // Held across the move, so two writers never both move the file.
        NMutexLock lock(gUnreadLock);
        const auto unread = UnreadFiles().find(Key(path));
        if (unread != UnreadFiles().end())
        {
            const char* what = unread->second ? "was not used" : "was not read whole";
            int error = 0;
            const std::string backup = MoveAside(path, error);
            // ENOENT means the file has gone since it was remembered: there is nothing to keep,
            // and the write goes on.
            if (backup.empty() && error != ENOENT)
            {
                ReportFileProblem((ShownPath(path) + " not written: it " + what +
                                   " and cannot be kept under another name (" + PlatformErrorText(error) +
                                   "); it is left as it is")
                                      .c_str());
                return false;
            }
            if (!backup.empty())
                ReportFileProblem(
                    (ShownPath(path) + " " + what + ": it is kept as " + ShownPath(backup.c_str()) + "; writing a new one")
                        .c_str());
            // Dropped before the write: the old contents are already under the backup name or
            // gone, so a retry after a failed write needs no second move.
            UnreadFiles().erase(unread);
        }
    }
    if (PlatformReplaceFile(path, bytes, size))
        return true;
    // Taken at once, since the folder and existence checks below make system calls of their own
    // that can replace the last error.
    const std::string error = PlatformErrorText(PlatformLastError());
    const std::string folderProblem = MissingFolderProblem(path);
    std::string text = ShownPath(path) + " not written";
    text += folderProblem.empty() ? " (" + error + ")" : ": " + folderProblem;
    if (PlatformFileExists(path))
        text += "; the previous file is kept";
    ReportFileProblem(text.c_str());
    return false;
}
