/*
 * Converts colours between float and byte channels and multiplies packed ones; a byte turned into
 * a float and back keeps its value.
 */
#include "core/NColor.h"

namespace
{
// Clamped before the integer conversion so out-of-range and NaN values never
// reach an undefined float-to-int cast.
uint8_t PackChannel(float value)
{
    const float scaled = value * 256.0f;
    // Negated so that NaN, which fails the comparison, returns here too.
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return uint8_t(scaled);
}
}

NColor32 NColor::ToRGBA8() const
{
    return NColor32(PackChannel(r), PackChannel(g), PackChannel(b), PackChannel(a));
}

NColor NColor::FromRGBA8(const NColor32& packed)
{
    constexpr float kByteScale = 0.003921569f;
    return NColor(packed.r * kByteScale, packed.g * kByteScale, packed.b * kByteScale, packed.a * kByteScale);
}

uint32_t ModulateColor32(uint32_t a, uint32_t b)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        // White times 128 gives 255.5 * 128.5 / 256 = 128.2, kept as 128. White times white is
        // just above 255, so no channel spills into the next.
        const float product = (float((a >> shift) & 0xFF) + 0.5f) * (float((b >> shift) & 0xFF) + 0.5f) / 256.0f;
        out |= uint32_t(product) << shift;
    }
    return out;
}
