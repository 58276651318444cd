#pragma once
// Inline rich-text records. Display texts carry images, colour runs and named
// tags inside an ordinary NString as records: the marker byte 0x7F, a 12-byte
// header and a payload. Every reader steps over a record by its payload size
// alone, so zero bytes and bytes of 0x80 and above inside a record never end
// or split the text. Records are made only from markup (core/RichText.h).
//
// Layout (byte offsets from the marker, integers little-endian):
//   0 marker 0x7F | 1 kind | 2..4 unused | 5 payloadBytes (int32)
//   9 glyphCount (int32, characters the record counts as) | 13 payload
//
// Plain data, no state: safe on any thread.

#include <cstdint>

inline constexpr char kInlineRecordMarker = 0x7F;
inline constexpr int kInlineRecordHeaderBytes = 13; // marker included

// Kinds this engine writes; kinds with the high bit set belong to the renderer.
enum class NInlineRecordKind : uint8_t
{
    Image = 1,
    Tag = 2,
    Colour = 4,
};

inline constexpr uint8_t kInlineRecordExtensionKindBit = 0x80;

inline constexpr int kImageRecordPayloadBytes = 12;
inline constexpr int kTagRecordPayloadBytes = 8;
inline constexpr int kColourRecordPayloadBytes = 5;

// Records from markup hold a few bytes; a header announcing more than this is
// not a record (a stray 0x7F in text that came from outside).
inline constexpr int kInlineRecordMaxPayloadBytes = 1024;

// A record's header as read from text; payload points into that text.
struct NInlineTextRecord
{
    uint8_t kind = 0;
    int32_t payloadBytes = 0;
    int32_t glyphCount = 0;
    const char* payload = nullptr;

    int TotalBytes() const { return kInlineRecordHeaderBytes + payloadBytes; }
};

// Image payload: glyph set and glyph as hashed-name ids; noResolve 1 keeps the
// set as written, 0 lets the renderer swap a generic controller set.
struct NImageRecordPayload
{
    uint32_t setId = 0;
    uint32_t glyphId = 0;
    uint8_t noResolve = 0;
};

// Tag payload: hashed-name id of the element name; closing 0 opens, 1 closes.
struct NTagRecordPayload
{
    uint32_t tagId = 0;
    uint8_t closing = 0;
};

// Colour payload; an ending record (endsColour 1) always carries 0, 0, 0, 255.
struct NColourRecordPayload
{
    uint8_t red = 255;
    uint8_t green = 255;
    uint8_t blue = 255;
    uint8_t alpha = 255;
    uint8_t endsColour = 0;
};

inline int32_t ReadInlineRecordInt(const char* at)
{
    const auto* b = reinterpret_cast<const unsigned char*>(at);
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

inline void WriteInlineRecordInt(char* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        at[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// Reads the record whose marker is at `at`. bytesLeft counts the bytes from the
// marker to the end of the text; the record must fit inside them. A negative
// bytesLeft means the end is unknown: the header is trusted as far as its kind
// and payload size are plausible. Returns false when `at` holds no record that
// can be stepped over safely.
inline bool ReadInlineTextRecord(const char* at, int bytesLeft, NInlineTextRecord& out)
{
    if (at == nullptr || at[0] != kInlineRecordMarker)
    {
        return false;
    }
    const bool bounded = bytesLeft >= 0;
    if (bounded && bytesLeft < kInlineRecordHeaderBytes)
    {
        return false;
    }
    const auto kind = static_cast<uint8_t>(at[1]);
    const bool knownKind = kind == static_cast<uint8_t>(NInlineRecordKind::Image) ||
                           kind == static_cast<uint8_t>(NInlineRecordKind::Tag) ||
                           kind == static_cast<uint8_t>(NInlineRecordKind::Colour) ||
                           (kind & kInlineRecordExtensionKindBit) != 0;
    if (!knownKind)
    {
        return false;
    }
    const int32_t payloadBytes = ReadInlineRecordInt(at + 5);
    if (payloadBytes < 0 || payloadBytes > kInlineRecordMaxPayloadBytes)
    {
        return false;
    }
    if (bounded && payloadBytes > bytesLeft - kInlineRecordHeaderBytes)
    {
        return false;
    }
    out.kind = kind;
    out.payloadBytes = payloadBytes;
    out.glyphCount = ReadInlineRecordInt(at + 9);
    out.payload = at + kInlineRecordHeaderBytes;
    return true;
}

// Payload readers; each expects a record of its kind with a full payload.
inline NImageRecordPayload ReadImageRecordPayload(const NInlineTextRecord& record)
{
    NImageRecordPayload p;
    p.setId = static_cast<uint32_t>(ReadInlineRecordInt(record.payload));
    p.glyphId = static_cast<uint32_t>(ReadInlineRecordInt(record.payload + 4));
    p.noResolve = static_cast<uint8_t>(record.payload[8]);
    return p;
}

inline NTagRecordPayload ReadTagRecordPayload(const NInlineTextRecord& record)
{
    NTagRecordPayload p;
    p.tagId = static_cast<uint32_t>(ReadInlineRecordInt(record.payload));
    p.closing = static_cast<uint8_t>(record.payload[4]);
    return p;
}

inline NColourRecordPayload ReadColourRecordPayload(const NInlineTextRecord& record)
{
    NColourRecordPayload p;
    p.red = static_cast<uint8_t>(record.payload[0]);
    p.green = static_cast<uint8_t>(record.payload[1]);
    p.blue = static_cast<uint8_t>(record.payload[2]);
    p.alpha = static_cast<uint8_t>(record.payload[3]);
    p.endsColour = static_cast<uint8_t>(record.payload[4]);
    return p;
}
