#pragma once
// Hand-made file bytes for the readers' tests, written field by field in the
// engine's layout: little-endian integers, strings as a u32 byte count and the
// bytes. Self is the deriving builder, so calls chain into its own fields.

#include <cstdint>
#include <string>
#include <vector>

template <typename Self>
struct ByteWriter
{
    std::vector<uint8_t> data;

    Self& U16(uint16_t value)
    {
        data.push_back(static_cast<uint8_t>(value));
        data.push_back(static_cast<uint8_t>(value >> 8));
        return static_cast<Self&>(*this);
    }
    Self& U32(uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            data.push_back(static_cast<uint8_t>(value >> shift));
        return static_cast<Self&>(*this);
    }
    Self& Str(const std::string& text)
    {
        U32(static_cast<uint32_t>(text.size()));
        data.insert(data.end(), text.begin(), text.end());
        return static_cast<Self&>(*this);
    }
    Self& Raw(const std::vector<uint8_t>& bytes)
    {
        data.insert(data.end(), bytes.begin(), bytes.end());
        return static_cast<Self&>(*this);
    }
    // Name, attribute count and child count of a definition node.
    Self& Node(const std::string& name, uint32_t attributes, uint32_t children)
    {
        return Str(name).U32(attributes).U32(children);
    }
};
