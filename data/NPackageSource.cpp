/*
 * Serves named entries out of one package file. Open takes in the header and table through
 * ReadHeader and sets mOpen last; the reads then find a name with FindEntry and seek to the offset
 * in its entry. ReadEntry uses the handle kept open and moves its position, while OpenEntry opens
 * the file again by mPath, so the two do not disturb each other. Close leaves the table in memory;
 * it is mOpen that makes ReadEntry, OpenEntry and LocateEntry miss afterwards.
 */
#include "data/NPackageSource.h"

#include "platform/Platform.h"
#include "core/TextFormat.h"
#include "core/NLog.h"

#include <span>
#include <utility>
#include <vector>

namespace
{

// The fallback keeps a failure for which the system left no code from being returned as 0, which
// is OpenEntry's success value.
int LastErrorOr(int fallback)
{
    int code = PlatformLastError();
    return code != 0 ? code : fallback;
}

} // namespace

NPackageSource::~NPackageSource()
{
    Close();
}

bool NPackageSource::Open(const char* path)
{
    mPath = path != nullptr ? path : "";
    if (mOpen)
    {
        return false;
    }
    mError.clear();
    mFile = PlatformFileOpen(mPath.c_str(), "rb");
    if (mFile == nullptr)
    {
        return false;
    }
    if (!ReadHeader())
    {
        // Nulling the handle after closing it keeps the destructor's Close from closing the same
        // stream again.
        std::fclose(mFile);
        mFile = nullptr;
        return false;
    }
    mOpen = true;
    return true;
}

bool NPackageSource::Close()
{
    // fclose releases the stream even when it reports an error: it is never
    // closed a second time.
    const bool closed = mFile == nullptr || std::fclose(mFile) == 0;
    mFile = nullptr;
    mOpen = false;
    return closed;
}

bool NPackageSource::ReadHeader()
{
    if (std::fseek(mFile, 0, SEEK_END) != 0)
        return Refuse("cannot be measured: " + PlatformErrorText(PlatformLastError()));
    long end = std::ftell(mFile);
    if (end < 0)
        return Refuse("cannot be measured: " + PlatformErrorText(PlatformLastError()));
    const uint64_t fileSize = static_cast<uint64_t>(end);

    uint8_t start[kPackageLongHeaderSize] = {};
    // A file shorter than the long header is read whole and is not a read error here;
    // ParsePackageHeader gets the shorter span and judges it.
    size_t wanted = fileSize < sizeof(start) ? static_cast<size_t>(fileSize) : sizeof(start);
    if (std::fseek(mFile, 0, SEEK_SET) != 0 || std::fread(start, 1, wanted, mFile) != wanted)
        return Refuse("cannot read its header: " + PlatformErrorText(PlatformLastError()));
    // Parsed into a local, so mHeader changes only after the table has passed as well.
    NPackageHeader header;
    std::string error;
    if (!ParsePackageHeader(std::span<const uint8_t>(start, wanted), fileSize, header, error))
        return Refuse(error);

    // The header check keeps the table inside the file, so this is bounded by its size.
    const uint32_t count = header.GetEntryCount();
    std::vector<uint8_t> table(static_cast<size_t>(count) * kPackageEntrySize);
    if (count > 0 && (std::fseek(mFile, static_cast<long>(header.mTableOffset), SEEK_SET) != 0 ||
                      std::fread(table.data(), 1, table.size(), mFile) != table.size()))
        return Refuse("cannot read its table: " + PlatformErrorText(PlatformLastError()));
    mEntries.Clear();
    mEntries.SetCount(count);
    if (!ParsePackageTable(table, fileSize, header, std::span<NPackageEntry>(mEntries.GetItems(), count), error))
    {
        // The table is parsed straight into mEntries, so one refused partway must not leave
        // entries behind.
        mEntries.Clear();
        return Refuse(error);
    }
    mHeader = header;
    return true;
}

// Walks the table in order, so of two names that differ only in case the earlier entry is served.
// It does not test mOpen itself; the lookups below do that before calling it.
int32_t NPackageSource::FindEntry(const char* name) const
{
    if (name == nullptr)
    {
        return -1;
    }
    for (uint32_t i = 0; i < mEntries.GetCount(); ++i)
    {
        if (PackageNamesEqual(mEntries[i].mName, name))
        {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

bool NPackageSource::ReadEntry(const char* name, int32_t& size, std::unique_ptr<char[]>& buffer)
{
    // The outputs take their failure values first, so each early return leaves them that way. The
    // bytes go into a local buffer that is handed over only once the read is complete.
    size = -1;
    buffer.reset();
    int32_t index = mOpen ? FindEntry(name) : -1;
    if (index < 0)
    {
        return false;
    }
    const NPackageEntry& entry = mEntries[static_cast<uint32_t>(index)];
    // Open checked offset + size against the file, so size + 1 cannot wrap.
    std::unique_ptr<char[]> bytes(new char[static_cast<size_t>(entry.mSize) + 1]);
    if (std::fseek(mFile, static_cast<long>(entry.mOffset), SEEK_SET) != 0 ||
        std::fread(bytes.get(), 1, entry.mSize, mFile) != entry.mSize)
    {
        LogError(FormatTempString("cannot read %s (%u bytes at offset %u)", name, entry.mSize, entry.mOffset));
        return false;
    }
    // The extra byte is not counted in size: an entry of 5 bytes gets a buffer of 6, a size of 5
    // and the NUL at index 5.
    bytes[entry.mSize] = '\0';
    size = static_cast<int32_t>(entry.mSize);
    buffer = std::move(bytes);
    return true;
}

int NPackageSource::OpenEntry(const char* name, FILE*& handle) const
{
    int32_t index = mOpen ? FindEntry(name) : -1;
    if (index < 0)
    {
        return 2;
    }
    FILE* file = PlatformFileOpen(mPath.c_str(), "rb");
    if (file == nullptr)
    {
        return LastErrorOr(2);
    }
    if (std::fseek(file, static_cast<long>(mEntries[static_cast<uint32_t>(index)].mOffset), SEEK_SET) != 0)
    {
        // The code is taken before fclose, which could change the system's last error.
        int code = LastErrorOr(2);
        std::fclose(file);
        return code;
    }
    // Nothing marks the end of the entry on this handle. The caller must stop after the size
    // LocateEntry gives, or it reads on into whatever follows in the package.
    handle = file;
    return 0;
}

bool NPackageSource::LocateEntry(const char* name, int32_t& offset, int32_t& size, const char*& path) const
{
    offset = -1;
    size = -1;
    path = nullptr;
    int32_t index = mOpen ? FindEntry(name) : -1;
    if (index < 0)
    {
        return false;
    }
    const NPackageEntry& entry = mEntries[static_cast<uint32_t>(index)];
    offset = static_cast<int32_t>(entry.mOffset);
    size = static_cast<int32_t>(entry.mSize);
    path = mPath.c_str();
    return true;
}

bool NPackageSource::Refuse(std::string what)
{
    mError = std::move(what);
    return false;
}

void NPackageSource::LogError(const char* what) const
{
    ReportFileProblem(FormatTempString("Package %s: %s", mPath.c_str(), what));
}
