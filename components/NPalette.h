#pragma once
// The fixed table of 56 colours that sprites' sub-palette slots take their
// colours from, read once from "nes_palette_w_trans.pal" (a RIFF "PAL " form
// whose "data" chunk holds a version, an entry count and 4-byte entries red,
// green, blue, flags; the flags byte is the colour's alpha). Of its 256
// entries the first 14 of each of the first four rows of 16 are used: colour
// (column, row) is entry 16 * row + column.
//
// Colours are named by keys: 0x00RRGGBB names the palette colour with those
// bytes; keys with a non-zero top byte are special codes (0xFF000001 white,
// 0xFF000002 and 0xFF000003 greys, any other black).
//
// The one palette is made at the first request and lives until the engine
// teardown (DestroyInstance). A missing or short file leaves the colours the
// reader did not get at their presets. Main thread only.

#include "core/NTreeMap.h"
#include "core/NVector.h"

#include <cstdint>
#include <span>

inline constexpr uint32_t kSubpaletteWhite = 0xFF000001u;
inline constexpr uint32_t kSubpaletteLightGrey = 0xFF000002u;
inline constexpr uint32_t kSubpaletteDarkGrey = 0xFF000003u;

// The file's fields in order, little-endian.
struct NPaletteFile
{
    static constexpr int32_t kMaxEntries = 256;

    uint32_t mRiff = 0x46464952u;   // "RIFF"
    uint32_t mRiffSize = 1044;
    uint32_t mForm = 0x204C4150u;   // "PAL "
    uint32_t mChunk = 0x61746164u;  // "data"
    uint32_t mChunkSize = 1032;
    uint16_t mVersion = 0x0300;
    int16_t mEntryCount = 256;
    uint8_t mEntries[kMaxEntries][4]; // red, green, blue, flags

    NPaletteFile();
};

// Reads the fields in order over the preset file; what the bytes do not
// supply keeps its preset, and no more entries are read than the count
// (clamped to 0..256) and the bytes give. Returns how many entries were read.
int32_t ReadPaletteFile(std::span<const uint8_t> bytes, NPaletteFile& file);

class NPalette
{
public:
    static constexpr int kColumns = 14;
    static constexpr int kRows = 4;
    static constexpr int kColours = kColumns * kRows;

    static NPalette* GetInstance();
    static void DestroyInstance();
    static const char* GetFileName() { return "nes_palette_w_trans.pal"; }

    // Loads the colours from the file (the constructor's work), in the
    // renderer's packed-colour order.
    NPalette();
    // The colours of a file's bytes, without the stream manager. An entry is
    // red, green, blue, alpha; as a D3DCOLOR word (d3dColours) blue, green,
    // red, alpha.
    explicit NPalette(std::span<const uint8_t> bytes, bool d3dColours = false);

    // White, greys and black for special codes, the palette colour of a known
    // key, magenta for any other key.
    Vec4 ToFloatColor(uint32_t key) const;
    // Stores entry as colour (column, row); a later colour with the same key
    // takes the key.
    void AddColour(const uint8_t entry[4], int column, int row);

    const uint8_t* GetColour8(int index) const { return mColours8[index]; }

private:
    void Fill(std::span<const uint8_t> bytes);

    bool mD3DColours = false;

    uint8_t mColours8[kColours][4] = {};      // the file's entries unchanged
    Vec4 mColours[kColours];                  // each byte / 255
    NTreeMap<uint32_t, int64_t> mKeys;        // key -> column | row << 32
};
