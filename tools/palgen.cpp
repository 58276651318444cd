// palgen: writes the sprite palette "nes_palette_w_trans.pal": a RIFF "PAL "
// form whose "data" chunk holds version 0x0300, 256 entries of red, green,
// blue and flags (the flags byte is the colour's alpha). The sprites use the
// first 14 entries of the first four rows of 16: four brightness rows of
// twelve hues, a grey and black; column 13 of row 0 is the transparent one.
// Every used colour is distinct, so every colour key names one cell.
// Usage: palgen <output.pal>

#include "tools/ToolFile.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr int kEntries = 256;
constexpr int kRows = 4;
constexpr int kColumns = 14;

void PutLittle(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint8_t Channel(float value)
{
    return static_cast<uint8_t>(std::lround(std::fmin(std::fmax(value, 0.0f), 1.0f) * 255.0f));
}

// Hue in twelfths of a turn, value and saturation 0..1.
void HsvToRgb(int hue, float saturation, float value, uint8_t rgb[3])
{
    const float h = static_cast<float>(hue) / 2.0f; // sextants
    const int sextant = static_cast<int>(h) % 6;
    const float f = h - std::floor(h);
    const float p = value * (1.0f - saturation);
    const float q = value * (1.0f - saturation * f);
    const float t = value * (1.0f - saturation * (1.0f - f));
    const float table[6][3] = {{value, t, p}, {q, value, p}, {p, value, t}, {p, q, value}, {t, p, value}, {value, p, q}};
    for (int i = 0; i < 3; ++i)
        rgb[i] = Channel(table[sextant][i]);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: palgen <output.pal>\n");
        return 2;
    }
    uint8_t entries[kEntries][4] = {};
    for (auto& entry : entries)
        entry[3] = 255;
    static const float values[kRows] = {0.35f, 0.6f, 0.8f, 1.0f};
    static const float saturations[kRows] = {0.9f, 0.85f, 0.7f, 0.4f};
    std::set<uint32_t> keys;
    for (int row = 0; row < kRows; ++row)
    {
        for (int column = 0; column < kColumns; ++column)
        {
            uint8_t* entry = entries[16 * row + column];
            if (column < 12)
            {
                HsvToRgb(column, saturations[row], values[row], entry);
            }
            else if (column == 12)
            {
                entry[0] = entry[1] = entry[2] = static_cast<uint8_t>(64 + 60 * row); // greys
            }
            else
            {
                entry[0] = entry[1] = entry[2] = static_cast<uint8_t>(row); // near-blacks
                entry[3] = row == 0 ? 0 : 255;
            }
            const uint32_t key = (uint32_t(entry[0]) << 16) | (uint32_t(entry[1]) << 8) | entry[2];
            if (!keys.insert(key).second)
            {
                std::fprintf(stderr, "palgen: error: colour %06x appears twice\n", key);
                return 1;
            }
        }
    }

    std::vector<uint8_t> bytes;
    // The sizes the engine's palettes have always carried; the reader does not check them.
    PutLittle(bytes, 0x46464952u, 4); // "RIFF"
    PutLittle(bytes, 1044, 4);
    PutLittle(bytes, 0x204C4150u, 4); // "PAL "
    PutLittle(bytes, 0x61746164u, 4); // "data"
    PutLittle(bytes, 1032, 4);
    PutLittle(bytes, 0x0300, 2);
    PutLittle(bytes, kEntries, 2);
    for (const auto& entry : entries)
        bytes.insert(bytes.end(), entry, entry + 4);
    std::string error;
    if (!WriteToolFile(argv[1], bytes, error))
    {
        std::fprintf(stderr, "palgen: error: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
