/*
 * Reads, compares and copies files through the platform layer, and builds backslash-separated
 * folder paths. Paths go through one chain: SplitPath cuts the text into parts, ResolvePathParts
 * removes dots and applies roots, and JoinPathAndCreateFolders glues the rest together while
 * making each folder. The reading helpers check a size against the bytes really left in the file
 * before they allocate.
 */
#include "core/FileUtil.h"

#include "core/AsciiCase.h"
#include "core/NCoreApp.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// Deeper listings only happen through folder links that loop.
constexpr int kMaxListDepth = 32;

// The bytes between the file's position and its end; -1 when it cannot be told.
long BytesLeft(FILE* file)
{
    const long position = ftell(file);
    if (position < 0 || fseek(file, 0, SEEK_END) != 0)
        return -1;
    const long end = ftell(file);
    // The position is put back, so the caller's next read goes on where it was.
    if (fseek(file, position, SEEK_SET) != 0 || end < position)
        return -1;
    return end - position;
}

// Wildcard match as folder searches do it: '*' any run, '?' one byte.
bool MatchesMask(const char* name, const char* mask)
{
    const char* starMask = nullptr;
    const char* starName = nullptr;
    while (*name)
    {
        if (*mask == '*')
        {
            starMask = ++mask;
            starName = name;
        }
        else if (*mask == '?' || (*mask && FoldAsciiLower(*mask) == FoldAsciiLower(*name)))
        {
            ++mask;
            ++name;
        }
        else if (starMask)
        {
            // On a mismatch the latest star swallows one more byte and matching restarts behind
            // it: "a*bc" on "abbc" first fails at the second b, then retries from there and
            // matches.
            mask = starMask;
            name = ++starName;
        }
        else
        {
            return false;
        }
    }
    // Stars left over match the empty rest of the name.
    while (*mask == '*')
        ++mask;
    return *mask == '\0';
}

// Appends "\part" when part is given; false when it does not fit.
bool AppendUserPathPart(char (&path)[kMaxPathBytes], const char* part, bool create)
{
    if (!part || !part[0])
        return true;
    const size_t length = strlen(path);
    const int written = snprintf(path + length, sizeof(path) - length, "\\%s", part);
    // snprintf returns the length it wanted to write; one equal to the space left means the
    // terminator cost a byte.
    if (written < 0 || size_t(written) >= sizeof(path) - length)
        return false;
    if (create)
        PlatformMakeDirectory(path);
    return true;
}

bool IsRootPart(const NString& part)
{
    const int length = part.GetByteLength();
    return part.EqualsNoCase("~") || part.EqualsNoCase("$ROOT$") || (length > 0 && part.GetText()[length - 1] == ':');
}

void ListDirectoryLevel(const NString& base, const char* mask, NArray<NString>& out, bool recursive,
                        const NString& prefix, int depth)
{
    std::vector<PlatformDirEntry> entries;
    if (!PlatformListDirectory((base + prefix).GetText(), entries))
        return;
    for (const PlatformDirEntry& entry : entries)
    {
        // The mask also decides the descent: a folder that does not match is not entered, whatever
        // lies below it.
        if (!entry.isDirectory || entry.isHidden || !MatchesMask(entry.name.c_str(), mask))
            continue;
        // Names on disk are outside text: no byte of them may pass for a record.
        const NString path = prefix + NString::FromOutsideText(entry.name.c_str(), int(entry.name.size()));
        out.Add(path);
        if (recursive && depth < kMaxListDepth)
            ListDirectoryLevel(base, mask, out, recursive, path + "\\", depth + 1);
    }
}
}

std::string ShownPath(const char* path)
{
    const std::string resolved = PlatformResolvePath(path);
    // Only a relative result gets the current directory put in front.
    if (resolved.empty() || resolved[0] == '/')
        return resolved;
    return PlatformGetCurrentDirectory() + "/" + resolved;
}

bool FileExists(const char* path)
{
    return path && path[0] && PlatformCanReadFile(path);
}

// Reads the whole file from its start, wherever the position was. The caller owns the buffer and
// frees it with delete[]; the zero added at the end is not counted, so an empty file returns 0
// with a buffer holding just that zero. On failure it returns -1 and the buffer is null.
int ReadRestOfFile(FILE* file, char** outBuffer, long maxBytes)
{
    *outBuffer = nullptr;
    if (!file || fseek(file, 0, SEEK_SET) != 0)
        return -1;
    const long size = BytesLeft(file);
    if (size < 0 || size >= 0x7FFFFFFF || size > maxBytes)
        return -1;
    char* buffer = new char[size_t(size) + 1];
    if (fread(buffer, 1, size_t(size), file) != size_t(size))
    {
        delete[] buffer;
        return -1;
    }
    buffer[size] = '\0';
    *outBuffer = buffer;
    return int(size);
}

bool CopyFileContents(const char* source, const char* target)
{
    if (!source || !source[0] || !target || !target[0])
        return false;
    return PlatformCopyFile(source, target);
}

bool ReplaceFileWith(const char* target, const char* source)
{
    // A rename replaces the target atomically, so the target is never deleted
    // first: a failed move keeps the old file.
    return FileExists(source) && target && target[0] && PlatformMoveFile(source, target);
}

bool FileXorChecksum(const char* path, uint32_t& outChecksum)
{
    outChecksum = 0;
    if (!FileExists(path))
        return false;
    FILE* file = PlatformFileOpen(path, "rb");
    if (!file)
        return true;
    unsigned char chunk[8192];
    size_t count;
    // Word and shift live outside the read loop, so a word may span two chunks.
    uint32_t word = 0;
    int shift = 0; // bit position of the next byte within the current word
    while ((count = fread(chunk, 1, sizeof(chunk), file)) > 0)
    {
        for (size_t i = 0; i < count; ++i)
        {
            word |= uint32_t(chunk[i]) << shift;
            shift += 8;
            if (shift == 32)
            {
                outChecksum ^= word;
                word = 0;
                shift = 0;
            }
        }
    }
    // A last word of fewer than four bytes counts with zeros on top: the bytes 01 02 03 04 05 give
    // 0x04030201 ^ 0x00000005 = 0x04030204.
    outChecksum ^= word;
    fclose(file);
    return true;
}

// Reads a four-byte little-endian length and that many bytes. With a null buffer and capacity 0 it
// allocates, and the caller then owns the array; otherwise the buffer must hold capacity + 1
// bytes. On success capacity becomes the number of bytes kept.
bool FileReadSizedString(FILE* file, char*& buffer, uint32_t& capacity)
{
    unsigned char lengthBytes[4];
    if (!file || fread(lengthBytes, 1, 4, file) != 4)
        return false;
    const uint32_t length = uint32_t(lengthBytes[0]) | uint32_t(lengthBytes[1]) << 8 |
                            uint32_t(lengthBytes[2]) << 16 | uint32_t(lengthBytes[3]) << 24;
    // The length comes from the file: it must lie within it before anything is
    // allocated, which also keeps length + 1 from wrapping.
    const long left = BytesLeft(file);
    if (left < 0 || uint64_t(length) > uint64_t(left))
        return false;
    if (!buffer && capacity != 0)
        return false;

    const bool allocate = !buffer;
    const uint32_t keep = allocate ? length : std::min(length, capacity);
    char* target = allocate ? new char[size_t(length) + 1] : buffer;
    // A text too long for the caller's buffer is cut, but the file still moves past all of it:
    // length 10 with capacity 4 reads 4 bytes and skips 6.
    if (fread(target, 1, keep, file) != keep || fseek(file, long(length - keep), SEEK_CUR) != 0)
    {
        if (allocate)
            delete[] target;
        return false;
    }
    target[keep] = '\0';
    buffer = target;
    capacity = keep;
    return true;
}

NHashedString FileReadHashedName(FILE* file)
{
    char name[1024];
    char* buffer = name;
    // One byte is kept for the terminator; a longer name is hashed from its first 1023 bytes.
    uint32_t capacity = sizeof(name) - 1;
    if (!FileReadSizedString(file, buffer, capacity))
        return gNullNameId;
    return NHashedString::FromText(name);
}

bool GetUserDataPath(char (&outPath)[kMaxPathBytes], bool create, const char* firstPart, const char* secondPart)
{
    outPath[0] = '\0';
    const NCoreApp* app = NCoreApp::GetInstance();
    const std::string documents = PlatformUserDocumentsPath();
    if (!app || documents.empty())
        return false;
    // Built in a local buffer, so a failure leaves outPath empty and not half written. Folders
    // made before the failure remain.
    char path[kMaxPathBytes];
    const int written = snprintf(path, sizeof(path), "%s", documents.c_str());
    if (written < 0 || size_t(written) >= sizeof(path) || !AppendUserPathPart(path, app->GetGamesFolderName(), create) ||
        !AppendUserPathPart(path, firstPart, create) || !AppendUserPathPart(path, secondPart, create))
        return false;
    memcpy(outPath, path, sizeof(path));
    return true;
}

NString BuildUserDataPath(const char* relative)
{
    const NCoreApp* app = NCoreApp::GetInstance();
    char folder[kMaxPathBytes];
    if (!app || !GetUserDataPath(folder, true, app->GetProductName(), nullptr))
        return NString();
    return MakeFolderPath(folder, relative);
}

void ListDirectory(const char* base, const char* mask, NArray<NString>& out, bool recursive, const char* prefix)
{
    // Base and prefix are joined without a separator, so the caller's texts must bring their own.
    ListDirectoryLevel(NString(base), mask ? mask : "*", out, recursive, NString(prefix), 0);
}

bool IsPlainFolderName(const char* name)
{
    // Two dots are refused anywhere, so "a..b" fails as well. The name must not be null.
    return !strchr(name, '/') && !strchr(name, '\\') && !strstr(name, "..");
}

NString MakeFolderPath(const char* base, const char* relative)
{
    NArray<NString> parts;
    for (const NString& part : SplitPath(base))
        parts.Add(part);
    for (const NString& part : SplitPath(relative))
        parts.Add(part);
    // Resolving both halves as one list lets the relative part climb or replace the base:
    // "C:\Games" with "..\Saves" gives "C:\Saves\", and a relative part with its own root drops
    // the base.
    ResolvePathParts(parts);
    return JoinPathAndCreateFolders(parts);
}

NString NormalizeSlashes(const char* path)
{
    NString result(path);
    return result.Replace(NString("/"), NString("\\"));
}

NArray<NString> SplitPath(const char* path)
{
    NArray<NString> parts;
    NString::Split(NormalizeSlashes(path), NString("\\"), parts);
    // A leading slash yields an empty first part; the marker keeps ResolvePathParts from dropping
    // it as a doubled slash.
    if (parts.GetCount() > 0 && parts[0].IsEmpty())
        parts[0] = "$ROOT$";
    return parts;
}

void ResolvePathParts(NArray<NString>& parts)
{
    bool rooted = false; // parts[0] is a root
    uint32_t i = 0;
    while (i < parts.GetCount())
    {
        const NString& part = parts[i];
        if (part.IsEmpty() || part == ".")
        {
            parts.RemoveAt(i);
        }
        else if (IsRootPart(part))
        {
            // A root discards everything before it. The reference part points into the array, so
            // after the removal the root is read as parts[0].
            parts.RemoveRange(0, i);
            // An empty first part joins to a leading backslash; starting again at index 1 keeps it
            // from being removed as empty.
            if (parts[0].EqualsNoCase("$ROOT$"))
                parts[0] = "";
            rooted = true;
            i = 1;
        }
        else if (part == ".." && i == 1 && rooted)
        {
            // Nothing lies above a root: "C:\..\a" becomes "C:\a".
            parts.RemoveAt(i);
        }
        else if (part == ".." && i > 0 && !(parts[i - 1] == ".."))
        {
            // The folder and the ".." after it cancel out. With no folder to cancel, as at the
            // start of an unrooted path, ".." stays.
            parts.RemoveRange(i - 1, 2);
            --i;
        }
        else
        {
            ++i;
        }
    }
}

NString JoinPathAndCreateFolders(const NArray<NString>& parts)
{
    NString path;
    for (const NString& part : parts)
    {
        path += part;
        path += "\\";
        // Parents come first, since each pass makes the path built so far. The result ends in a
        // backslash, or is empty when there are no parts.
        PlatformMakeDirectory(path.GetText());
    }
    return path;
}
