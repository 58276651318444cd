/*
 * Formats, checks, parses and searches short texts. Formatting measures first and then fills a
 * heap buffer that the temporary string pool takes over, while ConcatBuffers leaves its buffer to
 * the caller. FormatTempString does not compare a format with its arguments, so a format that
 * comes from data has to pass IsFormatOf first. The console functions share one buffer:
 * SetConsoleNameBuffer fills it, then FindNoCaseInConsoleBuffer searches it.
 */
#include "core/TextFormat.h"

#include "core/AsciiCase.h"
#include "core/NTempStringPool.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

char gConsoleNameBuffer[kConsoleNameBufferBytes] = {};

namespace
{
// Roman numerals per decimal position, indexed by the digit; higher thousands
// digits never occur.
const char* const kRomanUnits[10] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"};
const char* const kRomanTens[10] = {"", "X", "XX", "XXX", "XL", "L", "LX", "LXX", "LXXX", "XC"};
const char* const kRomanHundreds[10] = {"", "C", "CC", "CCC", "CD", "D", "DC", "DCC", "DCCC", "CM"};
const char* const kRomanThousands[4] = {"", "M", "MM", "MMM"};
// Characters of a digit's numeral, the same at every position.
constexpr int kRomanDigitLength[10] = {0, 1, 2, 3, 2, 1, 2, 3, 4, 2};

// The thousands table ends at MMM, so 3999 is the largest number whose digits all have an entry.
constexpr int kRomanMax = 3999;
// MMM, DCCC, LXXX and VIII: 3 + 4 + 4 + 4 characters, the longest numeral in range.
constexpr int kRomanMaxLength = 15; // 3888
} // namespace

const char* FormatTempString(const char* format, ...)
{
    char* buffer = nullptr;
    if (format != nullptr)
    {
        va_list args;
        va_start(args, format);
        // The measuring call uses up args, so the second call needs its own copy, taken
        // beforehand.
        va_list again;
        va_copy(again, args);
        const int length = std::vsnprintf(nullptr, 0, format, args);
        if (length >= 0)
        {
            buffer = new char[static_cast<size_t>(length) + 1];
            std::vsnprintf(buffer, static_cast<size_t>(length) + 1, format, again);
        }
        va_end(again);
        va_end(args);
    }
    if (buffer == nullptr)
    {
        // The run time rejected the format: hand out an empty text rather than
        // formatting into nothing.
        buffer = new char[1];
        buffer[0] = '\0';
    }
    // The pool owns the buffer from here on, the one-byte empty text included; a caller must not
    // delete it.
    NTempStringPool::GetInstance()->Add(buffer);
    return buffer;
}

namespace
{
// Widest field and longest precision a format may ask for: more would make one
// call format megabytes of digits.
constexpr int kMaxFormatField = 32;

// Reads the digits at at (moving past them); false when they exceed kMaxFormatField.
bool ReadSmallNumber(const char*& at)
{
    // Checked after each digit, so a long run cannot overflow value: 32 passes, 33 stops. No
    // digits at all is accepted and leaves the position where it was.
    int value = 0;
    for (; *at >= '0' && *at <= '9'; ++at)
    {
        value = value * 10 + (*at - '0');
        if (value > kMaxFormatField)
            return false;
    }
    return true;
}
} // namespace

// Walks the format and uses up one letter of kinds per conversion: "%5.2f%%" against "f" reads
// width 5, precision 2 and the f, skips the literal percent sign and ends with kinds used up, so
// it is true.
bool IsFormatOf(const char* format, const char* kinds)
{
    for (const char* at = format; *at; ++at)
    {
        if (*at != '%')
            continue;
        ++at;
        if (*at == '%')
            continue;
        // strchr also finds the terminating zero, so the end of the text is tested first;
        // otherwise the loop would run past it.
        while (*at && strchr("-+ #0", *at))
            ++at;
        if (!ReadSmallNumber(at))
            return false;
        if (*at == '.')
        {
            ++at;
            if (!ReadSmallNumber(at))
                return false;
        }
        if (!*at || !*kinds)
            return false;
        // A star, or a length modifier such as the l of "%ld", is still the current character
        // here, is in no accepted set and makes the format fail. An unknown letter in kinds
        // accepts nothing.
        const char* accepted = *kinds == 'd' ? "di" : (*kinds == 'f' ? "fFeEgG" : (*kinds == 's' ? "s" : ""));
        if (!strchr(accepted, *at))
            return false;
        ++kinds;
    }
    // Leftover kinds fail too: "%d" does not match "ds".
    return *kinds == '\0';
}

bool ParseBoolText(const char* text)
{
    if (text == nullptr)
    {
        return false;
    }
    for (const char* word : {"true", "t", "yes", "y", "on"})
    {
        if (EqualsAsciiNoCase(text, word))
        {
            return true;
        }
    }
    for (const char* word : {"false", "f", "no", "n", "off"})
    {
        if (EqualsAsciiNoCase(text, word))
        {
            return false;
        }
    }
    // atoi reads leading digits and gives 0 where there are none: "2x" is true, "maybe" and "0.5"
    // are false.
    return std::atoi(text) != 0;
}

int RomanNumeralLength(int number)
{
    int length = 0;
    // 1994 adds 2 for the 4, 2 for each 9 and 1 for the 1, giving 7 for MCMXCIV.
    for (; number > 0; number /= 10)
    {
        length += kRomanDigitLength[number % 10];
    }
    return length;
}

NString ToRomanNumeral(int number)
{
    if (number < 1 || number > kRomanMax)
    {
        return NString();
    }
    // Written from the end backwards, units first.
    char numeral[kRomanMaxLength + 1] = {};
    // For 1994 end starts at 7: IV goes to 5, XC to 3, CM to 1 and M to 0. A zero digit has an
    // empty text and moves nothing, and the zeroed array supplies the terminator.
    int end = RomanNumeralLength(number);
    const char* const* tables[4] = {kRomanUnits, kRomanTens, kRomanHundreds, kRomanThousands};
    for (const char* const* table : tables)
    {
        const char* digitText = table[number % 10];
        const int digitLength = static_cast<int>(std::strlen(digitText));
        end -= digitLength;
        std::memcpy(numeral + end, digitText, static_cast<size_t>(digitLength));
        number /= 10;
    }
    return NString(numeral);
}

uint32_t HashStringElf(const char* text)
{
    uint32_t h = 0;
    if (text == nullptr)
    {
        return h;
    }
    for (; *text != '\0'; ++text)
    {
        // Bytes enter signed, so 0x80..0xFF subtract.
        const int c = static_cast<signed char>(*text);
        h = (h << 4) + static_cast<uint32_t>(c);
        // The top four bits are folded into bits 4 to 7 and then cleared, so the hash stays below
        // 0x10000000 and the next shift loses nothing.
        const uint32_t g = h & 0xF0000000u;
        if (g != 0)
        {
            h ^= g >> 24;
        }
        h &= ~g;
    }
    return h;
}

char* ConcatBuffers(const char* first, int firstLength, const char* second, int secondLength)
{
    if (first == nullptr || second == nullptr)
    {
        return nullptr;
    }
    // Negative lengths count as zero.
    const size_t a = firstLength > 0 ? static_cast<size_t>(firstLength) : 0;
    const size_t b = secondLength > 0 ? static_cast<size_t>(secondLength) : 0;
    char* buffer = new char[a + b + 1];
    if (a > 0)
    {
        std::memcpy(buffer, first, a);
    }
    if (b > 0)
    {
        std::memcpy(buffer + a, second, b);
    }
    buffer[a + b] = '\0';
    return buffer;
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
    {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f')
    {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F')
    {
        return c - 'A' + 10;
    }
    return -1;
}

bool ParseHexDigits(const char* text, size_t count, uint32_t& out)
{
    // Eight digits fill the 32 bits exactly; a ninth would push the first one out.
    if (count == 0 || count > 8)
    {
        return false;
    }
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i)
    {
        // A terminating zero is no digit, so a text shorter than count ends the loop there.
        const int digit = HexDigitValue(text[i]);
        if (digit < 0)
        {
            return false;
        }
        value = value << 4 | uint32_t(digit);
    }
    out = value;
    return true;
}

void SetConsoleNameBuffer(const char* name)
{
    // The name is an argument, not the format, so a percent sign in it is copied as it is.
    std::snprintf(gConsoleNameBuffer, sizeof(gConsoleNameBuffer), "%s", name != nullptr ? name : "");
}

const char* FindNoCaseInConsoleBuffer(const char* text)
{
    if (text == nullptr)
    {
        return nullptr;
    }
    const size_t n = std::strlen(text);
    const void* zero = std::memchr(gConsoleNameBuffer, '\0', sizeof(gConsoleNameBuffer));
    const size_t m = zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - gConsoleNameBuffer)
                                     : sizeof(gConsoleNameBuffer);
    if (n > m)
    {
        return nullptr;
    }
    // Tries each start that leaves room for n characters: with "MapList" in the buffer and "list"
    // as text, positions 0 to 3 are tried and 3 matches.
    for (size_t pos = 0; pos + n <= m; ++pos)
    {
        size_t i = 0;
        while (i < n && FoldAsciiLower(gConsoleNameBuffer[pos + i]) == FoldAsciiLower(text[i]))
        {
            ++i;
        }
        if (i == n)
        {
            return gConsoleNameBuffer + pos;
        }
    }
    return nullptr;
}
