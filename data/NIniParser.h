#pragma once
// Line parser of the engine's ini-style text files ("Config.ini", "Version.ini",
// "ConsoleMemory.txt", technique state files, language lists, HTTP headers).
//
// Syntax: an optional UTF-8 byte-order mark; lines end at CR, LF or NUL; a line
// whose first byte other than blanks and tabs is ';' is a comment; a line whose
// first such byte is '[' names the current section (the text up to the first
// ']', untrimmed) and is then also tested as a key line; any line holding ':'
// or '=' is a key line split at the first of them, key and value trimmed.
// Everything else is skipped silently. Items of any length are accepted.
//
// A parser belongs to one thread at a time; each thread may run its own.

#include <cstdint>
#include <string>

// Called once per key line in file order. section is null before the first
// header. The texts are valid only during the call.
using NIniLineCallback = void (*)(const char* section, const char* key, const char* value, void* context);

class NIniParser
{
public:
    NIniParser();

    // Parses length bytes of text (a NUL ends it earlier). Never reads past
    // text + length.
    void Parse(const char* text, uint32_t length, NIniLineCallback callback, void* context);

private:
    // Work buffers, reserved at the usual item sizes; longer items simply grow them.
    std::string mLine;    // 320 bytes reserved
    std::string mSection; // 64 bytes reserved
    std::string mKey;     // 64 bytes reserved
    std::string mValue;   // 256 bytes reserved
};
