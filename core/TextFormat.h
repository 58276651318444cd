#pragma once
// Small text services shared by the whole engine: printf-style formatting into
// short-lived pooled buffers, the check of a format that comes from data,
// truth values written as words, Roman numerals, the ELF text hash, joining
// byte ranges, hex digits and the case-insensitive search used by console
// completion.
//
// Threads: FormatTempString may be called from any thread (see
// core/NTempStringPool.h for how long its text lives). IsFormatOf,
// ToRomanNumeral, ParseBoolText, HashStringElf, ConcatBuffers and
// HexDigitValue and ParseHexDigits keep no state.
// gConsoleNameBuffer and FindNoCaseInConsoleBuffer belong to the main thread.

#include "core/NString.h"

#include <cstddef>
#include <cstdint>

// Formats as printf does into an exactly sized buffer owned by the temporary
// string pool. Use the text at once (log it, print it, copy it into an
// NString): on the main thread it lives until the pool's next FreeAll, early
// in the next frame. A format the run time rejects gives an empty text.
const char* FormatTempString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Whether format asks for exactly the arguments of kinds, in order ('d' an
// int, 'f' a double, 's' a text), with flags, width and precision written as
// digits of at most 32 and nothing else but "%%". A text from a string file is outside
// input: used as a printf format it must not read arguments it was not given.
bool IsFormatOf(const char* format, const char* kinds);

// "true", "t", "yes", "y", "on" give true and "false", "f", "no", "n", "off"
// false, ignoring ASCII case; any other text is read with atoi (non-zero is
// true). A null text is false.
bool ParseBoolText(const char* text);

// Characters of the Roman numeral of number (summed per decimal digit); 0 for
// numbers below 1.
int RomanNumeralLength(int number);

// The Roman numeral of 1..3999; the empty string for any other number.
NString ToRomanNumeral(int number);

// ELF symbol-table hash; each byte enters as a signed 8-bit value.
uint32_t HashStringElf(const char* text);

// A new[] buffer holding both byte ranges and a zero byte, owned by the
// caller; null when either source pointer is null (even for zero lengths).
char* ConcatBuffers(const char* first, int firstLength, const char* second, int secondLength);

// 0..15 for a hexadecimal digit of either case, -1 otherwise.
int HexDigitValue(char c);

// The value of exactly count hexadecimal digits (1 to 8) of text. False, with
// out unchanged, when count is out of range or a character is no digit.
bool ParseHexDigits(const char* text, size_t count, uint32_t& out);

// The console's completion copies each candidate command name into this
// buffer (with SetConsoleNameBuffer) before testing it.
inline constexpr int kConsoleNameBufferBytes = 256;
extern char gConsoleNameBuffer[kConsoleNameBufferBytes];

// Copies name into gConsoleNameBuffer, cut to fit.
void SetConsoleNameBuffer(const char* name);

// The first position in gConsoleNameBuffer where text occurs, folding A-Z to
// lower case on both sides; null when it does not occur or is longer than the
// buffer's text. An empty text matches at position 0.
const char* FindNoCaseInConsoleBuffer(const char* text);
