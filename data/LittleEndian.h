#pragma once
// Integers and counted strings as the engine's file formats store them:
// little-endian, a string being a u32 byte count followed by the bytes,
// without terminator. Callers check that the bytes they load are present.

#include <cstddef>
#include <cstdint>
#include <vector>

inline uint16_t LoadLE16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t LoadLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void StoreLE32(uint8_t* p, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline void AppendLE16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void AppendLE32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

inline void AppendCountedString(std::vector<uint8_t>& out, const char* text, uint32_t byteCount)
{
    AppendLE32(out, byteCount);
    out.insert(out.end(), text, text + byteCount);
}
