/*
 * Gives the program its file calls on Linux, by names that may use backslashes or another letter
 * case than the disk. Names go through PlatformResolvePath, which falls back on a cache of folder
 * listings guarded by one mutex. Opening for stdio or a whole read goes through OpenRegular, which
 * refuses whatever is not a regular file. Replacing a file is a sequence: begin makes a temporary
 * file beside the target, writes fill it, and commit or abandon must end it, which also frees the
 * record. Errors travel in errno, so cleanup code saves and restores it.
 */
#include "platform/Platform.h"
#include "platform/PlatformFileKind.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace
{
// Uses lstat, so a symbolic link whose target is gone still counts as an entry and its name is
// kept as written.
bool EntryExists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// Folds A to Z only, whatever the locale: "Readme.TXT" becomes "readme.txt", while accented
// letters in UTF-8 keep their bytes and still differ by case.
std::string FoldName(const char* name)
{
    std::string folded(name);
    for (char& c : folded)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

// A folder's entries by their ASCII-folded name, each folded name mapped to
// the first spelling in byte order. Kept while the folder is the same folder
// (device and inode) with the same change time (which, unlike the
// modification time, no program can set back), and only once the listing was
// taken clearly after that time: a change within the same tick of the file
// system's clock would leave the time as it was.
struct FolderListing
{
    dev_t device = 0;
    ino_t inode = 0;
    timespec changed = {};
    // Wall clock at the start of the listing, set against changed to tell whether the folder had
    // settled by then.
    timespec listed = {};
    std::unordered_map<std::string, std::string> names;
};

// Listings older than their folder's time by this much are trusted.
constexpr time_t kSettledSeconds = 2;
// More folders than this and the cache starts again.
constexpr size_t kMaxCachedFolders = 256;

// Held through the whole lookup and any new listing, so no other thread can clear the map while an
// iterator or reference into it is in use.
std::mutex gListingsLock;
// A relative name can mean another folder once the current directory changes; the device and inode
// check in FindNoCaseEntry notices that.
std::unordered_map<std::string, FolderListing> gListings; // by folder as the caller names it

bool SameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// info must be taken before the call. If the folder changes between that stat and the reading, the
// stored change time is already old, and the next lookup lists again.
bool ListFolder(const char* path, const struct stat& info, FolderListing& out)
{
    DIR* dir = opendir(path);
    if (!dir)
        return false;
    out.device = info.st_dev;
    out.inode = info.st_ino;
    out.changed = info.st_ctim;
    // Read before the entries, so listed is never later than the reading and the settled test errs
    // towards listing again.
    clock_gettime(CLOCK_REALTIME, &out.listed);
    out.names.clear();
    while (const dirent* entry = readdir(dir))
    {
        // readdir returns entries in no fixed order, so the smaller spelling is kept whichever
        // comes first: of "Readme" and "README" it is "README", as 'E' sorts before 'e'.
        auto [slot, added] = out.names.try_emplace(FoldName(entry->d_name), entry->d_name);
        if (!added && slot->second > entry->d_name)
            slot->second = entry->d_name;
    }
    closedir(dir);
    return true;
}

// The first entry of folder (in byte order) whose name equals component
// ignoring ASCII case, left in match (empty when none does). False when
// folder is no folder that can be listed.
bool FindNoCaseEntry(const std::string& folder, const std::string& component, std::string& match)
{
    match.clear();
    // An empty folder stands for the current directory, as for a bare file name.
    const std::string path = folder.empty() ? "." : folder;
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    std::lock_guard<std::mutex> lock(gListingsLock);
    auto cached = gListings.find(path);
    // A folder changed at second 100 and listed at 102 is listed again, because the difference of
    // 2 is not above kSettledSeconds; one listed at 103 is kept for as long as its change time
    // stays the same.
    const bool fresh = cached != gListings.end() && cached->second.device == info.st_dev &&
                       cached->second.inode == info.st_ino && SameTime(cached->second.changed, info.st_ctim) &&
                       cached->second.listed.tv_sec - info.st_ctim.tv_sec > kSettledSeconds;
    if (!fresh)
    {
        // Clears only when a new folder would be added; a stale listing is refilled in its own
        // slot. clear() invalidates cached, which is looked up again below before it is used.
        if (cached == gListings.end() && gListings.size() >= kMaxCachedFolders)
            gListings.clear();
        FolderListing& listing = gListings[path];
        // A listing that failed is erased, so that a later call does not find an empty one.
        if (!ListFolder(path.c_str(), info, listing))
        {
            gListings.erase(path);
            return false;
        }
        cached = gListings.find(path);
    }
    const auto found = cached->second.names.find(FoldName(component.c_str()));
    if (found != cached->second.names.end())
        match = found->second;
    return true;
}

// Creates path and every missing folder above it.
void MakeDirectories(const std::string& path)
{
    // The search starts at 1 to pass over a leading slash: "/a/b/c" makes "/a" and "/a/b" here and
    // "/a/b/c" after the loop. Results are ignored, since mkdir on a folder that exists fails too.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0755);
    mkdir(path.c_str(), 0755);
}

// An XDG variable counts only when it holds an absolute path.
std::string AbsoluteFromEnvironment(const char* variable)
{
    const char* value = getenv(variable);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

// The home folder of the real user id, used when HOME gives no absolute path; empty when there is
// no record.
std::string PasswordDatabaseHome()
{
    // sysconf returns -1 when it knows no limit; 16384 bytes are used then.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd record;
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &record, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return std::string();
    // pw_dir points into buffer, so it has to become a string before buffer goes.
    return found->pw_dir;
}
}

// Maps a name as the program writes it to the spelling on disk. With data/maps/a.dds on disk,
// "Data\Maps\A.dds" gives "data/maps/a.dds". An exact match wins over any other spelling. What
// matches nothing keeps its own spelling under the folders that did match, so the result also
// serves for files yet to be created. Null gives an empty string.
std::string PlatformResolvePath(const char* name)
{
    if (!name)
        return std::string();
    std::string path(name);
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty() || EntryExists(path))
        return path;

    // Most names that miss lie in a folder that exists as written: only their
    // last component needs matching.
    if (path.back() != '/')
    {
        // A slash at position 0 leaves "/" as the folder; without that case a file in the root
        // would be looked up in the current directory.
        const size_t slash = path.find_last_of('/');
        const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
        std::string match;
        // True means the folder could be listed, even with no match. The name is then simply
        // absent and walking the components would find nothing more, so the path is returned as
        // written.
        if (FindNoCaseEntry(folder, path.substr(slash == std::string::npos ? 0 : slash + 1), match))
            return match.empty() ? path : path.substr(0, slash == std::string::npos ? 0 : slash + 1) + match;
    }

    // Walk the components, keeping each one that exists and looking up the
    // others in their folder; from the first that matches nothing on, the
    // rest stays as written.
    std::string resolved = path[0] == '/' ? "/" : "";
    size_t start = 0;
    // Turns false at the first component without a match. Its folder does not exist, so nothing
    // below it can be looked up.
    bool matching = true;
    while (start < path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string component = path.substr(start, end - start);
        // Empty components come from a leading or doubled slash and are dropped: "a//b" becomes
        // "a/b".
        start = end + 1;
        if (component.empty())
            continue;
        const bool needsSlash = !resolved.empty() && resolved.back() != '/';
        std::string candidate = resolved + (needsSlash ? "/" : "") + component;
        if (matching && !EntryExists(candidate))
        {
            std::string match;
            FindNoCaseEntry(resolved, component, match);
            if (match.empty())
                matching = false;
            else
                candidate = resolved + (needsSlash ? "/" : "") + match;
        }
        resolved = candidate;
    }
    // The walk loses a trailing slash, so it is put back here, but not doubled when the result is
    // just "/".
    if (path.back() == '/' && (resolved.empty() || resolved.back() != '/'))
        resolved += '/';
    return resolved;
}

namespace
{
// open(2) flags of an fopen mode; -1 for a mode fopen would refuse.
int OpenFlags(const char* mode)
{
    // Only the first letter and a '+' anywhere count; 'b' changes nothing here. "rb+" gives
    // O_RDWR, "wb" gives O_WRONLY with create and truncate.
    const bool update = strchr(mode, '+') != nullptr;
    switch (mode[0])
    {
    case 'r':
        return update ? O_RDWR : O_RDONLY;
    case 'w':
        return (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    case 'a':
        return (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    default:
        return -1;
    }
}

// Opens path only when it is a regular file. O_NONBLOCK keeps a FIFO without
// a peer from holding the open; it is cleared again for the file's reads.
int OpenRegular(const char* path, int flags)
{
    const int fd = open(path, flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    struct stat info;
    // Asks the open descriptor and not the name, so the answer is about the file that was opened
    // even if the name has since been given to another.
    const bool measured = fstat(fd, &info) == 0;
    if (!measured || !S_ISREG(info.st_mode))
    {
        // Chosen before close, which may change errno. PlatformReadWholeFile reads EISDIR and
        // EINVAL as "not a regular file".
        const int error = !measured ? errno : (S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
        close(fd);
        errno = error;
        return -1;
    }
    // F_SETFL replaces the whole set of status flags, so they are read first and only O_NONBLOCK
    // is taken out; O_APPEND survives for the append modes.
    const int status = fcntl(fd, F_GETFL);
    if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
    {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}
}

// Stands in for fopen with resolved names and regular files only. Failures leave their reason in
// errno, except for a null argument, which does not touch it.
FILE* PlatformFileOpen(const char* name, const char* mode)
{
    if (!name || !mode)
        return nullptr;
    const int flags = OpenFlags(mode);
    if (flags < 0)
    {
        errno = EINVAL;
        return nullptr;
    }
    const int fd = OpenRegular(PlatformResolvePath(name).c_str(), flags);
    if (fd < 0)
        return nullptr;
    // fdopen does not create or truncate; the flags of the open did that. On success the FILE owns
    // the descriptor and fclose closes it; on failure it is still ours to close.
    FILE* file = fdopen(fd, mode);
    if (!file)
    {
        const int error = errno;
        close(fd);
        errno = error;
    }
    return file;
}

// Answers without opening the file, so an open afterwards can still fail. access checks against
// the real user id.
bool PlatformCanReadFile(const char* name)
{
    if (!name || !name[0])
        return false;
    const std::string path = PlatformResolvePath(name);
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), R_OK) == 0;
}

// out holds bytes only for kRead and is empty for any other status. errorCode may be null; it
// receives the errno of the failure, or 0 for a success or a file over the limit.
PlatformReadStatus PlatformReadWholeFile(const char* name, size_t maxBytes, std::vector<uint8_t>& out, int* errorCode)
{
    out.clear();
    int error = 0;
    PlatformReadStatus status = PlatformReadStatus::kRead;
    const std::string path = PlatformResolvePath(name ? name : "");
    struct stat info;
    const int fd = path.empty() ? -1 : OpenRegular(path.c_str(), O_RDONLY);
    if (fd < 0)
    {
        error = path.empty() ? ENOENT : errno;
        // open also reports ENOENT for a symbolic link whose target is gone. lstat tells the cases
        // apart: no entry at all is kMissing, a broken link is kFailed. An empty name has no entry
        // and so counts as missing.
        if (error == ENOENT && lstat(path.c_str(), &info) != 0)
            status = PlatformReadStatus::kMissing;
        else if (error == EISDIR || error == EINVAL)
            status = PlatformReadStatus::kNotRegular;
        else
            status = PlatformReadStatus::kFailed;
    }
    else if (fstat(fd, &info) != 0)
    {
        error = errno;
        status = PlatformReadStatus::kFailed;
    }
    else if (static_cast<uint64_t>(info.st_size) > maxBytes)
    {
        status = PlatformReadStatus::kTooLarge;
    }
    else
    {
        // The size may change while reading: read to the end, within the limit.
        out.resize(static_cast<size_t>(info.st_size));
        size_t used = 0;
        for (;;)
        {
            // Growing a full buffer lets the next read either find the end or show that there is
            // more. A file of 100 bytes fills 100, grows to 4096 and then reads 0. The cap of one
            // byte over the limit is enough to notice a file that is too large. A file that
            // reports size 0 starts at 4096 too.
            if (used == out.size())
                out.resize(std::min(maxBytes + 1, std::max<size_t>(out.size() * 2, 4096)));
            const ssize_t got = read(fd, out.data() + used, out.size() - used);
            // A signal interrupted the read before any data came; it is simply repeated.
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
            {
                error = errno;
                status = PlatformReadStatus::kFailed;
                break;
            }
            if (got == 0)
                break;
            used += static_cast<size_t>(got);
            if (used > maxBytes)
            {
                status = PlatformReadStatus::kTooLarge;
                break;
            }
        }
        // Cuts the spare room off again, or drops the partial data of a failed read.
        out.resize(status == PlatformReadStatus::kRead ? used : 0);
    }
    if (fd >= 0)
        close(fd);
    if (errorCode)
        *errorCode = error;
    return status;
}

// Follows links, so a broken link does not exist here, although EntryExists counts its name as
// taken.
bool PlatformFileExists(const char* name)
{
    if (!name || !name[0])
        return false;
    struct stat info;
    return stat(PlatformResolvePath(name).c_str(), &info) == 0;
}

PlatformFileKind PlatformGetFileKind(const char* name)
{
    if (!name || !name[0])
        return PlatformFileKind::kMissing;
    struct stat info;
    // Only these two errors show that nothing is there. Another one, such as a folder that may not
    // be searched, leaves the kind unknown.
    if (stat(PlatformResolvePath(name).c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? PlatformFileKind::kMissing : PlatformFileKind::kUnknown;
    if (S_ISREG(info.st_mode))
        return PlatformFileKind::kRegular;
    if (S_ISDIR(info.st_mode))
        return PlatformFileKind::kFolder;
    if (S_ISFIFO(info.st_mode))
        return PlatformFileKind::kFifo;
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return PlatformFileKind::kDevice;
    if (S_ISSOCK(info.st_mode))
        return PlatformFileKind::kSocket;
    return PlatformFileKind::kUnknown;
}

bool PlatformIsDirectory(const char* name)
{
    if (!name || !name[0])
        return false;
    struct stat info;
    return stat(PlatformResolvePath(name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A folder that is already there counts as success. Only the last component is created, so the
// parent must exist.
bool PlatformMakeDirectory(const char* name)
{
    if (!name || !name[0])
        return false;
    const std::string path = PlatformResolvePath(name);
    if (mkdir(path.c_str(), 0755) == 0)
        return true;
    // stat may overwrite errno; the caller gets mkdir's reason back, EEXIST when a file has the
    // name.
    const int error = errno;
    struct stat info;
    if (error == EEXIST && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return true;
    errno = error;
    return false;
}

// Removes a symbolic link itself and not its target; a folder is refused by unlink.
bool PlatformDeleteFile(const char* name)
{
    if (!name || !name[0])
        return false;
    return unlink(PlatformResolvePath(name).c_str()) == 0;
}

// rename replaces an existing target in one step. to is resolved as well, so the move also takes
// the place of an entry that differs only in case. A move to another file system fails.
bool PlatformMoveFile(const char* from, const char* to)
{
    if (!from || !from[0] || !to || !to[0])
        return false;
    return rename(PlatformResolvePath(from).c_str(), PlatformResolvePath(to).c_str()) == 0;
}

bool PlatformMoveFileNoReplace(const char* from, const char* to)
{
    if (!from || !from[0] || !to || !to[0])
        return false;
    // The kernel checks and renames in one step, so a target created at the same moment is not
    // overwritten, as it could be with a separate test before a plain rename.
    return renameat2(AT_FDCWD, PlatformResolvePath(from).c_str(), AT_FDCWD, PlatformResolvePath(to).c_str(),
                     RENAME_NOREPLACE) == 0;
}

// Copies through a replacement, so a failed copy leaves the old target untouched. The source is
// opened first, so that a missing source creates no temporary file.
bool PlatformCopyFile(const char* from, const char* to)
{
    FILE* source = PlatformFileOpen(from, "rb");
    if (!source)
        return false;
    PlatformFileReplacement* target = PlatformBeginReplaceFile(to);
    if (!target)
    {
        fclose(source);
        return false;
    }
    char chunk[8192];
    bool ok = true;
    size_t count;
    while (ok && (count = fread(chunk, 1, sizeof(chunk), source)) > 0)
        ok = PlatformWriteReplacement(target, chunk, count);
    // fread returns 0 both at the end and on an error, and only ferror tells them apart; without
    // this a half-read source would be committed.
    ok = ok && !ferror(source);
    fclose(source);
    if (!ok)
    {
        PlatformAbandonReplaceFile(target);
        return false;
    }
    return PlatformCommitReplaceFile(target);
}

// The record of one replacement under way. PlatformBeginReplaceFile allocates it, and commit or
// abandon deletes it, so the pointer must not be used after either.
struct PlatformFileReplacement
{
    std::string target;    // resolved
    std::string temporary; // beside it
    // -1 while nothing is open, which keeps DropReplacement from closing a descriptor twice.
    int fd = -1;
    // Once set it stays: further writes are refused and a commit turns into a cleanup.
    bool failed = false;
    int error = 0;         // errno of the first failure
};

namespace
{
// Atomic, so threads replacing the same file at once get different temporary names.
std::atomic<uint32_t> gReplacementCounter = 0;

constexpr char kReplacementEnd[] = ".tmp";

// The temporary name of a replacement of base made by process pid.
std::string ReplacementName(const std::string& base, int pid, uint32_t counter, unsigned long long stamp)
{
    // For base "save.dat", pid 412, counter 3 and stamp 0xa1b2 the name is
    // ".save.dat.412.3.a1b2.tmp". The part built here has at most 44 characters. ReplacementOwner
    // takes this form apart, so the two must change together.
    char unique[64];
    snprintf(unique, sizeof(unique), ".%d.%u.%llx%s", pid, counter, stamp, kReplacementEnd);
    return "." + base + unique;
}

// An empty text fails, so a name with two dots in a row is not taken for a temporary one.
bool AllOf(const std::string& text, const char* digits)
{
    return !text.empty() && text.find_first_not_of(digits) == std::string::npos;
}

// The process that made name when it is a replacement's temporary name
// (".<base>.<pid>.<counter>.<hex>.tmp"), else 0.
int ReplacementOwner(const std::string& name)
{
    const size_t endLength = sizeof(kReplacementEnd) - 1;
    if (name.size() <= endLength || name[0] != '.' || name.compare(name.size() - endLength, endLength, kReplacementEnd))
        return 0;
    std::string rest = name.substr(0, name.size() - endLength);
    std::string fields[3]; // hex stamp, counter, pid
    // Fields are peeled off from the right, because the target's own name may contain dots:
    // ".save.dat.412.3.a1b2" yields a1b2, 3 and 412 and leaves ".save.dat".
    for (std::string& field : fields)
    {
        const size_t dot = rest.find_last_of('.');
        if (dot == std::string::npos || dot == 0)
            return 0;
        field = rest.substr(dot + 1);
        rest.resize(dot);
    }
    // What is left is "." and the target's name.
    if (rest.size() < 2 || !AllOf(fields[0], "0123456789abcdef") || !AllOf(fields[1], "0123456789") ||
        !AllOf(fields[2], "0123456789") || fields[2].size() > 9)
        return 0;
    // The limit of 9 digits above keeps the number within an int.
    return atoi(fields[2].c_str());
}

// Signal 0 only asks whether the process is there. An error other than ESRCH, such as EPERM for
// another user's process, means that it exists, so its files are left alone.
bool ProcessRuns(int pid)
{
    return kill(pid, 0) == 0 || errno != ESRCH;
}

// Removes the temporary file and frees the record, keeping errno.
void DropReplacement(PlatformFileReplacement* replacement)
{
    const int error = errno;
    if (replacement->fd >= 0)
        close(replacement->fd);
    unlink(replacement->temporary.c_str());
    delete replacement;
    errno = error;
}

// Flushes the folder's entry of a rename to disk; best effort.
void SyncFolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        fsync(fd);
        close(fd);
    }
}
}

// Starts a replacement; the target stays as it is until the commit. Null with errno set on
// failure. Each record returned must go to PlatformCommitReplaceFile or
// PlatformAbandonReplaceFile, or the temporary file and the descriptor stay behind.
PlatformFileReplacement* PlatformBeginReplaceFile(const char* name)
{
    if (!name || !name[0])
    {
        errno = ENOENT;
        return nullptr;
    }
    auto* replacement = new PlatformFileReplacement();
    replacement->target = PlatformResolvePath(name);
    const size_t slash = replacement->target.find_last_of('/');
    // The temporary file goes into the target's own folder, because the final rename only works
    // within one file system.
    const std::string folder = slash == std::string::npos ? "" : replacement->target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? replacement->target : replacement->target.substr(slash + 1);
    // A name that ends in a slash means a folder, which cannot be replaced by a file.
    if (base.empty())
    {
        delete replacement;
        errno = EISDIR;
        return nullptr;
    }
    // Hidden, and unique to this process and call: O_EXCL never opens an
    // existing name, so a file or link left there is never written through.
    for (int attempt = 0; attempt < 100 && replacement->fd < 0; ++attempt)
    {
        replacement->temporary = folder + ReplacementName(base, static_cast<int>(getpid()), gReplacementCounter++,
                                                          static_cast<unsigned long long>(PlatformCounter() & 0xFFFFFF));
        replacement->fd = open(replacement->temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name already taken is worth another try, as the counter gives a new one. Any
        // other error, such as a missing folder, would come back each time.
        if (replacement->fd < 0 && errno != EEXIST)
            break;
    }
    if (replacement->fd < 0)
    {
        const int error = errno;
        delete replacement;
        errno = error;
        return nullptr;
    }
    struct stat old;
    // The new file takes over the permission bits of the one it replaces, which the rename would
    // otherwise lose. Without an old file, the 0666 of the open less the umask stands.
    if (stat(replacement->target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        fchmod(replacement->fd, old.st_mode & 07777);
    return replacement;
}

bool PlatformWriteReplacement(PlatformFileReplacement* replacement, const void* bytes, size_t count)
{
    if (!replacement || replacement->failed)
        return false;
    const char* at = static_cast<const char*>(bytes);
    while (count > 0)
    {
        // write may accept fewer bytes than asked, so the loop goes on from where it stopped.
        const ssize_t written = write(replacement->fd, at, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            replacement->failed = true;
            // A write of 0 bytes sets no errno, so the error is recorded as a full disk. It is
            // kept in the record because later calls may change errno before the commit reports
            // it.
            replacement->error = written < 0 ? errno : ENOSPC;
            return false;
        }
        at += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

// Ends the replacement and frees the record whatever the outcome. False means the target was not
// replaced, with the reason in errno unless the record is null.
bool PlatformCommitReplaceFile(PlatformFileReplacement* replacement)
{
    if (!replacement)
        return false;
    if (replacement->failed)
    {
        errno = replacement->error;
        DropReplacement(replacement);
        return false;
    }
    // On disk before the rename: a crash then leaves the old file or the
    // whole new one, never an empty one.
    if (fsync(replacement->fd) != 0)
    {
        DropReplacement(replacement);
        return false;
    }
    const int fd = replacement->fd;
    // Cleared before the close, because the descriptor must not be closed again by DropReplacement
    // even when close reports an error.
    replacement->fd = -1;
    // close can still report a failed write, so the rename comes only after it has succeeded.
    if (close(fd) != 0 || rename(replacement->temporary.c_str(), replacement->target.c_str()) != 0)
    {
        DropReplacement(replacement);
        return false;
    }
    SyncFolderOf(replacement->target);
    // Deleted directly: after the rename there is no temporary file left for DropReplacement to
    // remove.
    delete replacement;
    return true;
}

void PlatformAbandonReplaceFile(PlatformFileReplacement* replacement)
{
    if (replacement)
        DropReplacement(replacement);
}

// Begin, write and commit in one call for contents already in memory. With size 0 bytes is not
// read and may be null, and the target becomes an empty file.
bool PlatformReplaceFile(const char* name, const void* bytes, size_t size)
{
    PlatformFileReplacement* replacement = PlatformBeginReplaceFile(name);
    if (!replacement)
        return false;
    if (size > 0 && !PlatformWriteReplacement(replacement, bytes, size))
    {
        // Taken out first, because abandoning deletes the record.
        const int error = replacement->error;
        PlatformAbandonReplaceFile(replacement);
        errno = error;
        return false;
    }
    return PlatformCommitReplaceFile(replacement);
}

// Clears away temporary files left by processes that ended before a commit, and returns how many
// were removed. depth 0 looks at the folder alone, 1 at its direct subfolders too.
int PlatformRemoveStaleReplacements(const char* folder, int depth)
{
    std::vector<PlatformDirEntry> entries;
    if (!folder || !PlatformListDirectory(folder, entries))
        return 0;
    std::string path = PlatformResolvePath(folder);
    if (!path.empty() && path.back() != '/')
        path += '/';
    int removed = 0;
    for (const PlatformDirEntry& entry : entries)
    {
        const std::string full = path + entry.name;
        struct stat info;
        // lstat does not follow links, so a link to a folder is not entered and the walk stays
        // inside the given tree.
        if (lstat(full.c_str(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode))
        {
            if (depth > 0)
                removed += PlatformRemoveStaleReplacements(full.c_str(), depth - 1);
            continue;
        }
        const int owner = ReplacementOwner(entry.name);
        // This process's own files may belong to a replacement still under way, and so may those
        // of another running process. A pid that has been reused counts as running, which merely
        // leaves the file for a later call.
        if (S_ISREG(info.st_mode) && owner > 0 && owner != getpid() && !ProcessRuns(owner) &&
            unlink(full.c_str()) == 0)
            ++removed;
    }
    return removed;
}

// Appends to out, and only on success. The new entries are sorted by bytes among themselves; what
// out held before stays in front.
bool PlatformListDirectory(const char* folder, std::vector<PlatformDirEntry>& out)
{
    if (!folder)
        return false;
    std::string path = PlatformResolvePath(folder);
    if (path.empty())
        path = ".";
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return false;
    if (path.back() != '/')
        path += '/';
    std::vector<PlatformDirEntry> entries;
    while (const dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat info;
        // Follows links, so a link to a folder is listed as a folder; a broken link is still
        // listed, but as no folder.
        const bool isDirectory = stat((path + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        entries.push_back({name, isDirectory, name[0] == '.'});
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const PlatformDirEntry& a, const PlatformDirEntry& b) { return a.name < b.name; });
    out.insert(out.end(), entries.begin(), entries.end());
    return true;
}

std::string PlatformModulePath()
{
    std::vector<char> buffer(256);
    for (;;)
    {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return std::string();
        // readlink cuts a long path without saying so and adds no terminator. A length equal to
        // the buffer's is therefore ambiguous: 256 in a buffer of 256 is read again with 512.
        if (size_t(length) < buffer.size())
            return std::string(buffer.data(), size_t(length));
        buffer.resize(buffer.size() * 2); // may have been cut: try again larger
    }
}

// Holds for the whole process: relative names in the other calls are looked up from here
// afterwards.
bool PlatformSetCurrentDirectory(const char* path)
{
    return path && path[0] && chdir(PlatformResolvePath(path).c_str()) == 0;
}

std::string PlatformGetCurrentDirectory()
{
    // With a null buffer and size 0 the C library allocates as much as the path needs, and the
    // caller must free it.
    char* current = getcwd(nullptr, 0);
    if (!current)
        return std::string();
    std::string result(current);
    free(current);
    return result;
}

// Takes XDG_DATA_HOME first, then .local/share under HOME, then the same under the password
// database's home; empty when none of them is known. The folder is created on the way, but a
// failure to create it is not reported.
std::string PlatformUserDocumentsPath()
{
    std::string path = AbsoluteFromEnvironment("XDG_DATA_HOME");
    if (path.empty())
    {
        std::string home = AbsoluteFromEnvironment("HOME");
        if (home.empty())
            home = PasswordDatabaseHome();
        if (home.empty())
            return std::string();
        path = home + "/.local/share";
    }
    // "/data//" becomes "/data", while a lone "/" is kept.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    MakeDirectories(path);
    return path;
}
