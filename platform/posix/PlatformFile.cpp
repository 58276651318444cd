#include "platform/Platform.h"

#include <dirent.h>
#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace
{
bool EntryExists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// The first entry of folder (in byte order) whose name equals component
// ignoring ASCII case; empty when none does.
std::string FindNoCaseEntry(const std::string& folder, const std::string& component)
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return std::string();
    std::string best;
    while (const dirent* entry = readdir(dir))
    {
        if (strcasecmp(entry->d_name, component.c_str()) == 0 && (best.empty() || best > entry->d_name))
            best = entry->d_name;
    }
    closedir(dir);
    return best;
}

// Creates path and every missing folder above it.
void MakeDirectories(const std::string& path)
{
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

std::string PasswordDatabaseHome()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd record;
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &record, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return std::string();
    return found->pw_dir;
}
}

std::string PlatformResolvePath(const char* name)
{
    if (!name)
        return std::string();
    std::string path(name);
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty() || EntryExists(path))
        return path;

    // Walk the components, keeping each one that exists and looking up the
    // others in their folder; from the first that matches nothing on, the
    // rest stays as written.
    std::string resolved = path[0] == '/' ? "/" : "";
    size_t start = 0;
    bool matching = true;
    while (start < path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string component = path.substr(start, end - start);
        start = end + 1;
        if (component.empty())
            continue;
        const bool needsSlash = !resolved.empty() && resolved.back() != '/';
        std::string candidate = resolved + (needsSlash ? "/" : "") + component;
        if (matching && !EntryExists(candidate))
        {
            const std::string match = FindNoCaseEntry(resolved, component);
            if (match.empty())
                matching = false;
            else
                candidate = resolved + (needsSlash ? "/" : "") + match;
        }
        resolved = candidate;
    }
    if (path.back() == '/' && (resolved.empty() || resolved.back() != '/'))
        resolved += '/';
    return resolved;
}

FILE* PlatformFileOpen(const char* name, const char* mode)
{
    if (!name || !mode)
        return nullptr;
    return fopen(PlatformResolvePath(name).c_str(), mode);
}

bool PlatformFileExists(const char* name)
{
    if (!name || !name[0])
        return false;
    struct stat info;
    return stat(PlatformResolvePath(name).c_str(), &info) == 0;
}

bool PlatformIsDirectory(const char* name)
{
    if (!name || !name[0])
        return false;
    struct stat info;
    return stat(PlatformResolvePath(name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool PlatformMakeDirectory(const char* name)
{
    if (!name || !name[0])
        return false;
    const std::string path = PlatformResolvePath(name);
    if (mkdir(path.c_str(), 0755) == 0)
        return true;
    const int error = errno;
    struct stat info;
    if (error == EEXIST && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return true;
    errno = error;
    return false;
}

bool PlatformDeleteFile(const char* name)
{
    if (!name || !name[0])
        return false;
    return unlink(PlatformResolvePath(name).c_str()) == 0;
}

bool PlatformMoveFile(const char* from, const char* to)
{
    if (!from || !from[0] || !to || !to[0])
        return false;
    return rename(PlatformResolvePath(from).c_str(), PlatformResolvePath(to).c_str()) == 0;
}

bool PlatformCopyFile(const char* from, const char* to)
{
    FILE* source = PlatformFileOpen(from, "rb");
    if (!source)
        return false;
    FILE* target = PlatformFileOpen(to, "wb");
    if (!target)
    {
        fclose(source);
        return false;
    }
    char chunk[8192];
    bool ok = true;
    size_t count;
    while ((count = fread(chunk, 1, sizeof(chunk), source)) > 0)
    {
        if (fwrite(chunk, 1, count, target) != count)
        {
            ok = false;
            break;
        }
    }
    ok = ok && !ferror(source);
    fclose(source);
    return fclose(target) == 0 && ok;
}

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
        if (size_t(length) < buffer.size())
            return std::string(buffer.data(), size_t(length));
        buffer.resize(buffer.size() * 2); // may have been cut: try again larger
    }
}

bool PlatformSetCurrentDirectory(const char* path)
{
    return path && path[0] && chdir(PlatformResolvePath(path).c_str()) == 0;
}

std::string PlatformGetCurrentDirectory()
{
    char* current = getcwd(nullptr, 0);
    if (!current)
        return std::string();
    std::string result(current);
    free(current);
    return result;
}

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
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    MakeDirectories(path);
    return path;
}
