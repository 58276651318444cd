/*
 * Parses and writes packages whose table of contents follows the data. Reading goes header first,
 * then table, because the header's checked offset and count decide which bytes the table parser
 * may touch. Writing goes through EmitPackage, which pushes header, data and table in file order
 * into a sink; one sink appends to memory, the other writes to a replacement file. Sizes are
 * summed beforehand, so the output never has to be revisited.
 */
#include "data/PackageFile.h"

#include "core/AsciiCase.h"

#include "data/LittleEndian.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <unordered_set>

namespace
{

// Text beyond 199 characters is cut. The attribute lets the compiler check the arguments against
// the format.
__attribute__((format(printf, 1, 2))) std::string Describe(const char* format, ...)
{
    char text[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

bool CheckName(const std::string& name, std::string& error)
{
    if (name.empty())
    {
        error = "a file has an empty name";
        return false;
    }
    // The limit of 247 leaves at least one zero byte in the 248-byte name field, which
    // ParsePackageTable insists on.
    if (name.size() > kPackageMaxNameLength)
    {
        error = "name longer than 247 bytes: " + name.substr(0, 64) + "...";
        return false;
    }
    for (char c : name)
    {
        if (c == '\0' || c == '\x7F')
        {
            // Going through c_str() ends the shown name at its first NUL, so the message itself
            // holds none.
            error = "name holds a NUL or 0x7F byte: " + std::string(name.c_str());
            return false;
        }
    }
    return true;
}

} // namespace

bool PackageNamesEqual(const char* a, const char* b)
{
    return EqualsAsciiNoCase(a, b);
}

bool ParsePackageHeader(std::span<const uint8_t> start, uint64_t fileSize, NPackageHeader& header, std::string& error)
{
    // start may be just the beginning of the file, or a buffer larger than it. With 16 bytes
    // passed for a 10-byte file, only 10 count as present, and a long header is refused.
    size_t present = start.size() < fileSize ? start.size() : static_cast<size_t>(fileSize);
    if (present < 4)
    {
        error = Describe("file of %llu bytes ends inside the header", static_cast<unsigned long long>(fileSize));
        return false;
    }
    const uint8_t* p = start.data();
    NPackageHeader parsed;
    parsed.mMagic = LoadLE32(p);
    // The magic alone picks the layout, so four bytes must be present before the full header
    // length can be checked.
    size_t headerSize = parsed.mMagic == kPackageMagic ? kPackageLongHeaderSize : kPackageShortHeaderSize;
    if (present < headerSize)
    {
        error = Describe("file of %llu bytes ends inside the %zu-byte header",
                         static_cast<unsigned long long>(fileSize), headerSize);
        return false;
    }
    if (parsed.mMagic == kPackageMagic)
    {
        parsed.mVersion = LoadLE16(p + 4);
        // The second version field is read past and not kept.
        p += 8;
    }
    else
    {
        parsed.mVersion = 0;
        p += 4;
    }
    parsed.mVersion2 = 0;
    // p now stands at byte 8 of a long header or byte 4 of a short one, so the same two reads
    // serve both layouts.
    parsed.mTableOffset = LoadLE32(p);
    parsed.mTableSize = LoadLE32(p + 4);

    // A package with no entries is its header alone: bytes behind a header
    // that lists none mean the header was lost (zeroed) or its table size was.
    if (parsed.GetEntryCount() == 0 && fileSize > headerSize)
    {
        error = Describe("header of %zu bytes lists no entries, yet the file holds %llu bytes", headerSize,
                         static_cast<unsigned long long>(fileSize));
        return false;
    }
    uint64_t tableBytes = static_cast<uint64_t>(parsed.GetEntryCount()) * kPackageEntrySize;
    // The first test keeps the subtraction from wrapping below zero. In a 1000-byte file, a table
    // at 800 has 200 bytes left, so a single 256-byte entry is refused.
    if (parsed.mTableOffset > fileSize || tableBytes > fileSize - parsed.mTableOffset)
    {
        error =
            Describe("table at offset %u of %llu bytes lies past the end of the file (%llu bytes)", parsed.mTableOffset,
                     static_cast<unsigned long long>(tableBytes), static_cast<unsigned long long>(fileSize));
        return false;
    }
    // header is assigned only once every check has passed; a failure leaves the caller's copy as
    // it was.
    header = parsed;
    return true;
}

bool ParsePackageTable(std::span<const uint8_t> table, uint64_t fileSize, const NPackageHeader& header,
                       std::span<NPackageEntry> out, std::string& error)
{
    size_t count = header.GetEntryCount();
    // Only whole entries count: 600 bytes hold two, so a header listing three is refused.
    if (out.size() < count || table.size() / kPackageEntrySize < count)
    {
        error = Describe("table of %zu entries is cut short (%zu bytes present)", count, table.size());
        return false;
    }
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t* p = table.data() + i * kPackageEntrySize;
        uint64_t entryPos = header.mTableOffset + static_cast<uint64_t>(i) * kPackageEntrySize;
        // The search is bounded by the name field, so it cannot run into the offset that follows.
        // Passing it makes mName usable as a C string.
        if (std::memchr(p, 0, kPackageNameSize) == nullptr)
        {
            error = Describe("entry %zu at offset %llu has an unterminated name", i,
                             static_cast<unsigned long long>(entryPos));
            return false;
        }
        // No package is written with an empty name: such an entry is a zeroed table.
        if (p[0] == 0)
        {
            error =
                Describe("entry %zu at offset %llu has an empty name", i, static_cast<unsigned long long>(entryPos));
            return false;
        }
        // Entries are stored as they are checked, so a later failure leaves out partly filled.
        NPackageEntry& entry = out[i];
        std::memcpy(entry.mName, p, kPackageNameSize);
        entry.mOffset = LoadLE32(p + kPackageNameSize);
        entry.mSize = LoadLE32(p + kPackageNameSize + 4);
        // Added in 64 bits so the sum cannot wrap: offset 0xFFFFFFF0 plus size 0x20 gives
        // 0x100000010 and is refused, where 32 bits would give 0x10.
        uint64_t end = static_cast<uint64_t>(entry.mOffset) + entry.mSize;
        if (end > fileSize || end > kPackageMaxFileSize)
        {
            error =
                Describe("entry %zu at offset %llu points past the end of the file: data ends at %llu of %llu bytes", i,
                         static_cast<unsigned long long>(entryPos), static_cast<unsigned long long>(end),
                         static_cast<unsigned long long>(fileSize));
            return false;
        }
    }
    return true;
}

bool ParsePackage(std::span<const uint8_t> file, NPackageHeader& header, std::vector<NPackageEntry>& entries,
                  std::string& error)
{
    NPackageHeader parsed;
    if (!ParsePackageHeader(file, file.size(), parsed, error))
    {
        return false;
    }
    std::vector<NPackageEntry> table(parsed.GetEntryCount());
    // The header check has shown that the table offset is within the file, which subspan requires.
    // Parsing into a local table keeps the caller's entries unchanged on failure.
    if (!ParsePackageTable(file.subspan(parsed.mTableOffset), file.size(), parsed, table, error))
    {
        return false;
    }
    header = parsed;
    entries = std::move(table);
    return true;
}

namespace
{
// Takes the next bytes of the package; false when they cannot be kept.
using PackageSink = std::function<bool(const uint8_t* bytes, size_t count)>;

// Names and sizes, checked before any input is read.
bool CheckInputs(std::span<const NPackageInput> files, std::string& error)
{
    std::unordered_set<std::string> folded;
    uint64_t dataBytes = 0;
    for (const NPackageInput& file : files)
    {
        if (!CheckName(file.mName, error))
        {
            return false;
        }
        std::string key = file.mName;
        for (char& c : key)
        {
            c = FoldAsciiLower(c);
        }
        // The set holds lower-cased names, so "A.dds" and "a.DDS" collide just as they would in a
        // lookup.
        if (!folded.insert(key).second)
        {
            error = "two files share the name " + file.mName + " (ignoring case)";
            return false;
        }
        dataBytes += file.GetSize();
    }
    const uint64_t tableBytes = static_cast<uint64_t>(files.size()) * kPackageEntrySize;
    // Two files of 100 and 50 bytes make 16 + 150 + 512 = 678 bytes. Keeping the total within this
    // limit is what lets EmitPackage narrow its offsets and sizes to 32 bits.
    if (kPackageLongHeaderSize + dataBytes + tableBytes > kPackageMaxFileSize)
    {
        error = "package would exceed 2 GiB (" + std::to_string(kPackageLongHeaderSize + dataBytes + tableBytes) +
                " bytes)";
        return false;
    }
    return true;
}

// Copies the input's source file to sink in pieces; it must still hold the
// size it had when it was gathered.
bool StreamSource(const NPackageInput& file, const PackageSink& sink, std::string& error)
{
    FILE* source = PlatformFileOpen(file.mSourcePath.c_str(), "rb");
    if (source == nullptr)
    {
        error = "cannot open " + file.mSourcePath + ": " + PlatformErrorText(PlatformLastError());
        return false;
    }
    std::vector<uint8_t> chunk(64 * 1024);
    uint64_t left = file.mSourceSize;
    bool ok = true;
    while (ok && left > 0)
    {
        // Memory use stays at one chunk whatever the file's size: 100,000 bytes go out as 65,536
        // and then 34,464.
        const size_t want = static_cast<size_t>(std::min<uint64_t>(left, chunk.size()));
        const size_t got = std::fread(chunk.data(), 1, want, source);
        if (got != want)
        {
            error = file.mSourcePath + " became shorter while it was packed";
            ok = false;
        }
        else if (!sink(chunk.data(), got))
        {
            // No text is set here; a sink that can fail has to keep its own reason, as
            // WritePackageFile does with writeError.
            ok = false;
        }
        left -= got;
    }
    // Reading one byte past the recorded size must hit the end. Offsets are computed from that
    // size, so a grown file would be stored cut off.
    if (ok && std::fgetc(source) != EOF)
    {
        error = file.mSourcePath + " became longer while it was packed";
        ok = false;
    }
    std::fclose(source);
    return ok;
}

// Header, data and table, in file order, to sink.
bool EmitPackage(std::span<const NPackageInput> files, const PackageSink& sink, std::string& error)
{
    // BuildPackage relies on this check; WritePackageFile has already run it once before opening
    // its output.
    if (!CheckInputs(files, error))
    {
        return false;
    }
    uint64_t dataBytes = 0;
    for (const NPackageInput& file : files)
    {
        dataBytes += file.GetSize();
    }
    std::vector<uint8_t> header;
    AppendLE32(header, kPackageMagic);
    AppendLE16(header, kPackageWriteVersion);
    AppendLE16(header, 0);
    // The table starts right behind the data, and its offset is known before any data is written.
    AppendLE32(header, static_cast<uint32_t>(kPackageLongHeaderSize + dataBytes));
    AppendLE32(header, static_cast<uint32_t>(files.size() * kPackageEntrySize));
    if (!sink(header.data(), header.size()))
    {
        return false;
    }
    for (const NPackageInput& file : files)
    {
        const bool written = file.mSourcePath.empty() ? sink(file.mData.data(), file.mData.size())
                                                      : StreamSource(file, sink, error);
        if (!written)
        {
            return false;
        }
    }

    std::vector<uint8_t> table;
    table.reserve(files.size() * kPackageEntrySize);
    // Repeats the order of the data loop: files of 100 and 50 bytes get offsets 16 and 116, and
    // the table begins at 166. Changing one loop's order without the other would point entries at
    // the wrong bytes.
    uint32_t offset = static_cast<uint32_t>(kPackageLongHeaderSize);
    for (const NPackageInput& file : files)
    {
        const size_t nameStart = table.size();
        // Growing with zeros first pads and terminates the name that is copied over the start of
        // the field.
        table.resize(nameStart + kPackageNameSize, 0);
        std::memcpy(table.data() + nameStart, file.mName.data(), file.mName.size());
        AppendLE32(table, offset);
        AppendLE32(table, static_cast<uint32_t>(file.GetSize()));
        offset += static_cast<uint32_t>(file.GetSize());
    }
    return sink(table.data(), table.size());
}
} // namespace

bool BuildPackage(std::span<const NPackageInput> files, std::vector<uint8_t>& out, std::string& error)
{
    std::vector<uint8_t> bytes;
    const PackageSink append = [&bytes](const uint8_t* data, size_t count) {
        bytes.insert(bytes.end(), data, data + count);
        // Never refuses, so a failed build always comes from the inputs and has its text in error.
        return true;
    };
    if (!EmitPackage(files, append, error))
    {
        return false;
    }
    out = std::move(bytes);
    return true;
}

bool WritePackageFile(const char* path, std::span<const NPackageInput> files, std::string& error)
{
    const std::string target = path != nullptr ? path : "(no path)";
    // Checked before the output is touched, so a refused package leaves nothing behind.
    if (!CheckInputs(files, error))
    {
        return false;
    }
    PlatformFileReplacement* output = PlatformBeginReplaceFile(path);
    if (output == nullptr)
    {
        error = "cannot write " + target + ": " + PlatformErrorText(PlatformLastError());
        return false;
    }
    // Saved at the moment a write fails, because closing the source or abandoning the output may
    // change the system's last error.
    int writeError = 0;
    const PackageSink write = [output, &writeError](const uint8_t* data, size_t count) {
        // An empty input counts as written without calling the platform.
        if (count == 0 || PlatformWriteReplacement(output, data, count))
            return true;
        writeError = PlatformLastError();
        return false;
    };
    if (!EmitPackage(files, write, error))
    {
        // A nonzero code means the output failed; otherwise the text from EmitPackage about an
        // input is kept.
        if (writeError != 0)
            error = "cannot write " + target + ": " + PlatformErrorText(writeError);
        PlatformAbandonReplaceFile(output);
        return false;
    }
    // The finished package takes the target's place only here, after every byte was accepted.
    if (!PlatformCommitReplaceFile(output))
    {
        error = "cannot write " + target + ": " + PlatformErrorText(PlatformLastError());
        return false;
    }
    return true;
}
