#pragma once
// The online services' text encoders: percent-encoding of a fixed set of
// characters, "application/x-www-form-urlencoded" bodies built from a
// text-to-text map, and Base64 for the HTTP client's Basic credentials.
// They keep no state; any thread may call them.

#include "core/NString.h"
#include "core/NStringMap.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// Replaces each byte of the encoder's table (blank, punctuation, CR, LF, tab)
// by '%' and its two upper-case hex digits; every other byte, UTF-8 bytes
// included, passes unchanged. Returns the zero-terminated text; its length is
// stored in outLength.
std::unique_ptr<char[]> UrlEncode(const char* text, int32_t length, int32_t& outLength);

// "key=value" for every pair in key order (byte order), joined with '&', keys
// and values URL-encoded.
NString BuildFormBody(NStringMap form);

// Standard Base64 with '=' padding, zero-terminated; its length (4 for every
// started group of three bytes) is stored in outLength.
std::unique_ptr<char[]> Base64Encode(const void* bytes, int32_t length, int32_t& outLength);

// Overwrites count bytes with zeros in a way the compiler keeps, for copies of
// credentials about to be freed.
void WipeBytes(void* bytes, size_t count);
