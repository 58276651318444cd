/*
 * Finds a named data file in an ordered list of folders and packages, then reads, opens, measures
 * or locates it. FindSource returns the first source that holds the name. Package hits are handed
 * to that source's NPackageSource, while loose files are opened through mJoinedPath, which the
 * lookup leaves behind. That shared path means a lookup and the open that depends on it must
 * follow each other directly. Packages that fail to serve are recorded as problems while sources
 * are being added.
 */
#include "data/NStreamMgr.h"

#include "platform/Platform.h"
#include "platform/PlatformFileKind.h"
#include "core/FileUtil.h"
#include "core/NSingletonSlot.h"
#include "core/TextFormat.h"
#include "core/NLog.h"

#include <cstdint>

namespace
{

NSingletonSlot<NStreamMgr> gStreamMgr;

// OpenFile reports 0 for success, so a failed open whose system code reads 0 must be turned into
// the nonzero fallback.
int LastErrorOr(int fallback)
{
    int code = PlatformLastError();
    return code != 0 ? code : fallback;
}

// Size of an open file, left positioned at its start; false when it cannot be
// measured or is too big for the manager's 32-bit sizes.
bool MeasureOpenFile(FILE* file, int32_t& size)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
    {
        return false;
    }
    long end = std::ftell(file);
    // The rewind is tested last and is part of success, because callers read from the current
    // position. size stays untouched on failure; a file of 3,000,000,000 bytes, for example, is
    // refused.
    if (end < 0 || end > INT32_MAX || std::fseek(file, 0, SEEK_SET) != 0)
    {
        return false;
    }
    size = static_cast<int32_t>(end);
    return true;
}

// Covers a loose file that the lookup found but that then failed to open, measure or read.
void LogUnreadable(const std::string& path)
{
    ReportFileProblem(FormatTempString("Stream: cannot read loose file %s", ShownPath(path.c_str()).c_str()));
}

} // namespace

NStreamMgr* NStreamMgr::GetInstance()
{
    return gStreamMgr.GetOrCreate([] { return new NStreamMgr(); });
}

void NStreamMgr::DestroyInstance()
{
    // The slot is emptied before the delete, so GetInstance can make a new manager later. Deleting
    // null does nothing if none was made.
    delete gStreamMgr.Exchange(nullptr);
}

NStreamMgr::~NStreamMgr()
{
    CloseSources();
}

void NStreamMgr::AddDirectorySource(const char* prefix)
{
    auto source = new NStreamSource();
    source->mPrefix = prefix != nullptr ? prefix : "";
    if (!source->mPrefix.empty() && source->mPrefix.back() != '\\')
    {
        source->mPrefix += '\\';
    }
    mSources.Add(source);
}

void NStreamMgr::AddPackageSource(const char* path)
{
    // A null or empty path is skipped without a problem record.
    if (path == nullptr || path[0] == '\0')
    {
        return;
    }
    const char* notAFile = nullptr;
    switch (PlatformGetFileKind(path))
    {
    case PlatformFileKind::kMissing:
        mPackageProblems.push_back({path, "was not found"});
        return;
    case PlatformFileKind::kFolder:
        notAFile = "is a folder";
        break;
    case PlatformFileKind::kFifo:
        notAFile = "is a FIFO (named pipe)";
        break;
    case PlatformFileKind::kDevice:
        notAFile = "is a device";
        break;
    case PlatformFileKind::kSocket:
        notAFile = "is a socket";
        break;
    case PlatformFileKind::kRegular:
    // An unknown kind still goes on to Open, whose own result then decides what is reported.
    case PlatformFileKind::kUnknown:
        break;
    }
    if (notAFile)
    {
        mPackageProblems.push_back({path, std::string(notAFile) + ", not a package file"});
        return;
    }
    auto source = new NStreamSource();
    source->mPackage = std::make_unique<NPackageSource>();
    if (!source->mPackage->Open(path))
    {
        // The system code is taken straight after Open, before other calls can change it. It is
        // used only when the package gives no damage text of its own.
        const int code = PlatformLastError();
        const std::string& damage = source->mPackage->GetError();
        mPackageProblems.push_back(
            {path, damage.empty() ? "cannot be opened: " + PlatformErrorText(code) : "is damaged: " + damage});
    }
    // A package that failed to open is added too and keeps its index; FindSource passes over it.
    mSources.Add(source);
}

// Invalidates source pointers and references handed out earlier. The problem list is emptied too,
// so the manager can be filled again from the start.
void NStreamMgr::CloseSources()
{
    for (NStreamSource* source : mSources)
    {
        if (source->mPackage)
        {
            source->mPackage->Close();
        }
        delete source;
    }
    mSources.RemoveAll();
    mPackageProblems.clear();
}

// Tests sources by rising index, so the order of adding decides which one wins.
int32_t NStreamMgr::FindSource(const char* name, bool report)
{
    if (name == nullptr)
    {
        name = "";
    }
    for (uint32_t i = 0; i < mSources.GetCount(); ++i)
    {
        NStreamSource& source = *mSources[i];
        if (source.mPackage)
        {
            if (source.mPackage->IsOpen() && source.mPackage->FindEntry(name) >= 0)
            {
                return static_cast<int32_t>(i);
            }
            continue;
        }
        // Rewritten for each folder tested: prefix "Data\" and name "a.txt" give "Data\a.txt". It
        // names the found file only when the result is a folder source; after a package hit it may
        // still hold an earlier folder's miss.
        mJoinedPath = source.mPrefix;
        mJoinedPath += name;
        if (FileExists(mJoinedPath.c_str()))
        {
            return static_cast<int32_t>(i);
        }
    }
    if (report)
    {
        ShowSystemErrorBox(kStreamNotFound, FormatTempString("No stream source was found containing file %s.", name));
    }
    return -1;
}

NStreamSource* NStreamMgr::FindHolder(const char* name)
{
    int32_t index = FindSource(name, true);
    return index >= 0 ? mSources[static_cast<uint32_t>(index)] : nullptr;
}

bool NStreamMgr::ReadFile(const char* name, bool terminate, int32_t& size, std::unique_ptr<char[]>& buffer)
{
    size = -1;
    buffer.reset();
    NStreamSource* source = FindHolder(name);
    return source != nullptr && ReadFromSource(*source, name, terminate, size, buffer);
}

bool NStreamMgr::ReadFromSource(NStreamSource& source, const char* name, bool terminate, int32_t& size,
                                std::unique_ptr<char[]>& buffer)
{
    if (source.mPackage)
    {
        return source.mPackage->ReadEntry(name, size, buffer);
    }

    FILE* file = PlatformFileOpen(mJoinedPath.c_str(), "rb");
    if (file == nullptr)
    {
        LogUnreadable(mJoinedPath);
        return false;
    }
    int32_t fileSize = 0;
    bool read = MeasureOpenFile(file, fileSize);
    std::unique_ptr<char[]> bytes;
    if (read)
    {
        // The extra byte is not counted in size: a 10-byte file read with terminate gets 11 bytes
        // and size 10. An empty file still yields a non-null buffer and succeeds with size 0.
        bytes.reset(new char[static_cast<size_t>(fileSize) + (terminate ? 1 : 0)]);
        read = std::fread(bytes.get(), 1, static_cast<size_t>(fileSize), file) == static_cast<size_t>(fileSize);
    }
    std::fclose(file);
    if (!read)
    {
        LogUnreadable(mJoinedPath);
        return false;
    }
    if (terminate)
    {
        bytes[fileSize] = '\0';
    }
    // The outputs are filled only after a complete read, so on failure a loose file leaves the -1
    // and null set by the caller.
    size = fileSize;
    buffer = std::move(bytes);
    return true;
}

bool NStreamMgr::ReadFileIfPresent(const char* name, bool terminate, int32_t& size, std::unique_ptr<char[]>& buffer)
{
    size = -1;
    buffer.reset();
    // FindSource would search for null as an empty name, so null is turned away here first.
    const int32_t index = name != nullptr ? FindSource(name, false) : -1;
    return index >= 0 && ReadFromSource(*mSources[static_cast<uint32_t>(index)], name, terminate, size, buffer);
}

int NStreamMgr::OpenFile(const char* name, FILE*& handle)
{
    NStreamSource* source = FindHolder(name);
    if (source == nullptr)
    {
        return kStreamNotFound;
    }
    if (source->mPackage)
    {
        return source->mPackage->OpenEntry(name, handle);
    }
    FILE* file = PlatformFileOpen(mJoinedPath.c_str(), "rb");
    if (file == nullptr)
    {
        return LastErrorOr(kStreamNotFound);
    }
    handle = file;
    return 0;
}

int32_t NStreamMgr::GetFileSize(const char* name)
{
    NStreamSource* source = FindHolder(name);
    if (source == nullptr)
    {
        return -1;
    }
    if (source->mPackage)
    {
        int32_t index = source->mPackage->FindEntry(name);
        return index >= 0 ? static_cast<int32_t>(source->mPackage->GetEntry(static_cast<uint32_t>(index)).mSize) : -1;
    }
    return MeasureLooseFile();
}

// Must run right after a lookup that ended on a folder source, since it opens whatever mJoinedPath
// names.
int32_t NStreamMgr::MeasureLooseFile()
{
    FILE* file = PlatformFileOpen(mJoinedPath.c_str(), "rb");
    int32_t size = -1;
    if (file == nullptr || !MeasureOpenFile(file, size))
    {
        size = -1;
        LogUnreadable(mJoinedPath);
    }
    if (file != nullptr)
    {
        std::fclose(file);
    }
    return size;
}

bool NStreamMgr::LocateFile(const char* name, int32_t& offset, int32_t& size, NString& path)
{
    offset = -1;
    size = -1;
    path = "";
    NStreamSource* source = FindHolder(name);
    if (source == nullptr)
    {
        return false;
    }
    if (source->mPackage)
    {
        const char* packagePath = nullptr;
        if (!source->mPackage->LocateEntry(name, offset, size, packagePath))
        {
            return false;
        }
        path = packagePath;
        return true;
    }
    // Opening the file to measure it also shows that it can be read before its path is handed out.
    size = MeasureLooseFile();
    if (size < 0)
    {
        return false;
    }
    offset = 0;
    path = mJoinedPath.c_str();
    return true;
}

void NStreamMgr::GetStreamLocation(const char* name, NStreamLocation& location)
{
    location.mFile = nullptr;
    // The result is dropped because a miss already shows as size -1 and an empty path.
    LocateFile(name, location.mOffset, location.mSize, location.mPath);
}

bool ShowSystemErrorBox(int code, const char* message)
{
    // Kept in a named string so that its characters outlive the formatting below.
    std::string systemText = PlatformErrorText(code);
    // A very long name is cut with the rest of the text.
    char text[256];
    std::snprintf(text, sizeof(text), "%s\r\n\r\nError code %d: %s\r\nFunction: %s\r\nFile: %s\r\nLine: %d", message,
                  code, systemText.c_str(), "NStreamMgr::FindSource", ".\\src\\NStreamMgr", 145);
    PlatformShowMessageBox("Error", text);
    return false;
}
