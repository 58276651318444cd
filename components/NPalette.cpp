/*
 * Decodes a palette file into a small colour table and looks colours up by packed key. Either
 * constructor passes its bytes to Fill, which has ReadPaletteFile decode them over a preset file
 * and gives the used entries to AddColour. That stores the raw bytes, the float colour and the key
 * together, and ToFloatColor goes from a key through the map to the float colour. The colour order
 * is fixed before Fill runs, because AddColour depends on it.
 */
#include "components/NPalette.h"

#include "components/GameplayAppServices.h"
#include "core/NLog.h"
#include "core/NSingletonSlot.h"
#include "core/TextFormat.h"
#include "data/NStreamMgr.h"

#include <memory>

namespace
{
NSingletonSlot<NPalette> gPalette;

struct ByteReader
{
    std::span<const uint8_t> bytes;
    size_t offset = 0;

    bool Read(void* out, size_t size)
    {
        // The offset grows only after this check passes, so it stays within the size and the
        // unsigned subtraction cannot wrap.
        if (bytes.size() - offset < size)
            return false;
        const uint8_t* from = bytes.data() + offset;
        uint8_t* to = static_cast<uint8_t*>(out);
        for (size_t i = 0; i < size; ++i)
            to[i] = from[i];
        offset += size;
        return true;
    }

    template <typename T>
    bool ReadLittle(T& out)
    {
        uint8_t raw[sizeof(T)];
        // A failed read returns before out is written, which is how the fields of a short file
        // keep their presets.
        if (!Read(raw, sizeof(T)))
            return false;
        uint64_t value = 0;
        // The lowest byte comes first whatever the machine's own order: bytes 00 03 give 0x0300.
        for (size_t i = 0; i < sizeof(T); ++i)
            value |= static_cast<uint64_t>(raw[i]) << (8 * i);
        out = static_cast<T>(value);
        return true;
    }
};
} // namespace

NPaletteFile::NPaletteFile()
{
    for (auto& entry : mEntries)
    {
        entry[0] = entry[1] = entry[2] = 0;
        entry[3] = 255;
    }
}

int32_t ReadPaletteFile(std::span<const uint8_t> bytes, NPaletteFile& file)
{
    ByteReader reader{bytes};
    if (!reader.ReadLittle(file.mRiff) || !reader.ReadLittle(file.mRiffSize) || !reader.ReadLittle(file.mForm) ||
        !reader.ReadLittle(file.mChunk) || !reader.ReadLittle(file.mChunkSize) || !reader.ReadLittle(file.mVersion) ||
        !reader.ReadLittle(file.mEntryCount))
        return 0;
    // A negative or oversized count reads what fits in the 256 entries.
    const int32_t wanted = file.mEntryCount < 0 ? 0 : std::min<int32_t>(file.mEntryCount, NPaletteFile::kMaxEntries);
    int32_t read = 0;
    // An entry needs all four bytes; a partial one at the end is neither stored nor counted.
    while (read < wanted && reader.Read(file.mEntries[read], 4))
        ++read;
    return read;
}

NPalette* NPalette::GetInstance()
{
    return gPalette.GetOrCreate([] { return new NPalette(); });
}

void NPalette::DestroyInstance()
{
    gPalette.Destroy();
}

NPalette::NPalette() : mD3DColours(GameplayUsesDirect3DConventions())
{
    int32_t size = 0;
    std::unique_ptr<char[]> buffer;
    if (NStreamMgr::GetInstance()->ReadFileIfPresent(GetFileName(), false, size, buffer) && size > 0)
        Fill(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(buffer.get()), static_cast<size_t>(size)));
    else
        Fill({});
}

NPalette::NPalette(std::span<const uint8_t> bytes, bool d3dColours) : mD3DColours(d3dColours)
{
    Fill(bytes);
}

void NPalette::Fill(std::span<const uint8_t> bytes)
{
    NPaletteFile file;
    const int32_t read = ReadPaletteFile(bytes, file);
    // Four full rows of 16 are expected, 64 entries. Empty bytes, which the constructor passes
    // when there is no file, raise no message here.
    if (!bytes.empty() && read < kRows * 16)
        ReportFileProblem(
            FormatTempString("%s: %d of its colour entries read; the rest stay black", GetFileName(), read));
    for (int row = 0; row < kRows; ++row)
    {
        for (int column = 0; column < kColumns; ++column)
            AddColour(file.mEntries[16 * row + column], column, row);
    }
}

void NPalette::AddColour(const uint8_t entry[4], int column, int row)
{
    // The table packs 14 colours to a row, unlike the file's 16: column 2 of row 1 is file entry
    // 18 but index 16 here.
    const int index = column + kColumns * row;
    for (int i = 0; i < 4; ++i)
        mColours8[index][i] = entry[i];
    // Bytes 10 20 30 (hex) give the key 0x102030, or 0x302010 when the first byte is blue.
    const uint8_t red = mD3DColours ? entry[2] : entry[0];
    const uint8_t blue = mD3DColours ? entry[0] : entry[2];
    mColours[index] = Vec4(red / 255.0f, entry[1] / 255.0f, blue / 255.0f, entry[3] / 255.0f);
    const uint32_t key = (static_cast<uint32_t>(red) << 16) | (static_cast<uint32_t>(entry[1]) << 8) | blue;
    // Column in the low half, row in the high half; ToFloatColor unpacks the cell the same way.
    mKeys.Set(key, static_cast<int64_t>(column) | (static_cast<int64_t>(row) << 32));
}

Vec4 NPalette::ToFloatColor(uint32_t key) const
{
    // AddColour builds keys from three bytes, so a palette key has a zero top byte and cannot
    // collide with a special code.
    if ((key & 0xFF000000u) != 0)
    {
        if (key == kSubpaletteWhite)
            return Vec4(1.0f, 1.0f, 1.0f, 1.0f);
        if (key == kSubpaletteLightGrey)
            return Vec4(0.667f, 0.667f, 0.667f, 1.0f);
        if (key == kSubpaletteDarkGrey)
            return Vec4(0.333f, 0.333f, 0.333f, 1.0f);
        return Vec4(0.0f, 0.0f, 0.0f, 1.0f);
    }
    const auto* found = mKeys.FindNode(key);
    if (found == nullptr)
        return Vec4(1.0f, 0.0f, 1.0f, 1.0f);
    const int64_t cell = found->GetValue();
    return mColours[static_cast<int>(cell & 0xFFFFFFFF) + kColumns * static_cast<int>(cell >> 32)];
}
