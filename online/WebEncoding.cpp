/*
 * Both encoders work out the exact output size first, allocate one byte more for the terminating
 * zero and then fill the buffer in one pass, so the filling loops need no bounds checks. The form
 * builder encodes each key and value by itself and adds the separators afterwards. WipeBytes
 * stands apart and clears memory.
 */
#include "online/WebEncoding.h"

#include <cstring>

namespace
{
// The characters UrlEncode replaces, in the encoder's table order.
constexpr char kEncodedChars[] = " !\"#$%&'()*+,-./:;=?@[]<>\\^_`{|}~\r\n\t";
// The subtracted byte is the literal's terminating zero.
static_assert(sizeof(kEncodedChars) - 1 == 36, "the encoding table has 36 rows");

bool IsEncoded(char c)
{
    return c != '\0' && memchr(kEncodedChars, c, sizeof(kEncodedChars) - 1) != nullptr;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void AppendEncoded(NString& out, const NString& text)
{
    int32_t length = 0;
    const std::unique_ptr<char[]> encoded = UrlEncode(text.GetText(), text.GetByteLength(), length);
    out += encoded.get();
}
} // namespace

std::unique_ptr<char[]> UrlEncode(const char* text, int32_t length, int32_t& outLength)
{
    // A null text or a negative length is taken as empty and still yields a terminated string.
    if (!text || length < 0)
        length = 0;
    int32_t size = length;
    // An encoded byte takes three places instead of one: "a b&" has 4 bytes, two of them encoded,
    // and becomes the 8 of "a%20b%26".
    for (int32_t i = 0; i < length; ++i)
        if (IsEncoded(text[i]))
            size += 2;
    std::unique_ptr<char[]> out(new char[size_t(size) + 1]);
    char* at = out.get();
    for (int32_t i = 0; i < length; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsEncoded(text[i]))
        {
            *at++ = '%';
            *at++ = kHexDigits[c >> 4];
            *at++ = kHexDigits[c & 15];
        }
        else
        {
            *at++ = static_cast<char>(c);
        }
    }
    *at = '\0';
    outLength = size;
    return out;
}

NString BuildFormBody(NStringMap form)
{
    NString body;
    for (const auto* node = form.GetFirst(); node; node = node->Successor())
    {
        // An '&' or '=' inside a key or value is already %26 or %3D here, so it cannot pass for a
        // separator. An empty map gives an empty body.
        if (node != form.GetFirst())
            body += "&";
        AppendEncoded(body, node->GetKey());
        body += "=";
        AppendEncoded(body, node->GetValue());
    }
    return body;
}

std::unique_ptr<char[]> Base64Encode(const void* bytes, int32_t length, int32_t& outLength)
{
    if (!bytes || length < 0)
        length = 0;
    const unsigned char* in = static_cast<const unsigned char*>(bytes);
    // Adding 2 rounds up to whole groups: 4 bytes make 2 groups and 8 characters, 0 bytes make
    // none.
    const int32_t size = 4 * ((length + 2) / 3);
    std::unique_ptr<char[]> out(new char[size_t(size) + 1]);
    char* at = out.get();
    for (int32_t i = 0; i < length; i += 3)
    {
        const int32_t left = length - i;
        // Bytes missing from the last group count as zero bits. A lone 'M' (77) gives the indices
        // 19 and 16, then two pads: "TQ==".
        const uint32_t group = uint32_t(in[i]) << 16 | (left > 1 ? uint32_t(in[i + 1]) << 8 : 0u) |
                               (left > 2 ? uint32_t(in[i + 2]) : 0u);
        *at++ = kBase64Alphabet[(group >> 18) & 63];
        *at++ = kBase64Alphabet[(group >> 12) & 63];
        *at++ = left > 1 ? kBase64Alphabet[(group >> 6) & 63] : '=';
        *at++ = left > 2 ? kBase64Alphabet[group & 63] : '=';
    }
    *at = '\0';
    outLength = size;
    return out;
}

void WipeBytes(void* bytes, size_t count)
{
    // Stores through a volatile pointer must be kept, while a plain memset just before a free may
    // be optimised away.
    volatile unsigned char* at = static_cast<volatile unsigned char*>(bytes);
    while (count-- > 0)
        *at++ = 0;
}
