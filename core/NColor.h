#pragma once
// RGBA colours: NColor holds four floats (normally 0..1); NColor32 is the
// packed form, four bytes in the order R, G, B, A. A packed colour built
// without a value is opaque black, so a fresh array of them is too. Text and
// glyph code passes colours as one 32-bit word with red in the lowest byte
// (PackRGBA), which is the same four bytes in memory.

#include <cstdint>

struct NColor32
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 255;

    constexpr NColor32() = default;
    constexpr NColor32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}

    constexpr bool operator==(const NColor32&) const = default;
};

static_assert(sizeof(NColor32) == 4, "packed colours are four bytes, R first");

struct NColor
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr NColor() = default;
    constexpr NColor(float inR, float inG, float inB, float inA) : r(inR), g(inG), b(inB), a(inA) {}

    // Each channel: the integer part of value * 256, clamped to 0..255, so
    // 1.0 gives 255 and 0.5 gives 128. NaN gives 0.
    NColor32 ToRGBA8() const;
    // Each channel: byte / 255.
    static NColor FromRGBA8(const NColor32& packed);

    constexpr bool operator==(const NColor&) const = default;
};

// Red, green, blue and alpha in one word, red in the lowest byte.
constexpr uint32_t PackRGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

// Per-channel product of two packed colours: each channel is
// floor((a + 0.5) * (b + 0.5) / 256), so white leaves the other colour as it is.
uint32_t ModulateColor32(uint32_t a, uint32_t b);
