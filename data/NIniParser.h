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

// One line as Parse takes it, for a reader that must know what the parse
// leaves out: its bytes as they stand (without the line end and, on the
// first line, without the byte-order mark stepped over), where they start in
// the text, what they were taken for and what the parse made of them. A
// section header is also a key line when it holds ':' or '='. Empty lines
// are part of the line end before them and are never seen. The texts are
// valid only during the observer's call.
struct NIniLine
{
    enum Kind
    {
        kSkipped, // neither comment, header nor key line: nothing is delivered
        kComment, // ';' first past blanks and tabs
        kSection, // '[' first past blanks and tabs
        kKey,
    };
    Kind kind = kSkipped;
    const char* text = nullptr;
    uint32_t length = 0;
    uint32_t offset = 0;
    char split = 0;                // ':' or '=' where the key line was split; 0 when none was delivered
    const char* section = nullptr; // the current section after the line; null before the first header
    const char* key = nullptr;     // what the callback gets when split is set
    const char* value = nullptr;
};
// Called once per line in file order, before the callback of its key.
using NIniLineObserver = void (*)(const NIniLine& line, void* context);

class NIniParser
{
public:
    NIniParser();

    // Parses length bytes of text (a NUL ends it earlier). Never reads past
    // text + length.
    void Parse(const char* text, uint32_t length, NIniLineCallback callback, void* context);
    // Shows each line to observer, with the callback's context, as Parse
    // takes it; none by default.
    void SetLineObserver(NIniLineObserver observer) { mObserver = observer; }

private:
    // Work buffers, reserved at the usual item sizes; longer items simply grow them.
    std::string mLine;    // 320 bytes reserved
    std::string mSection; // 64 bytes reserved
    std::string mKey;     // 64 bytes reserved
    std::string mValue;   // 256 bytes reserved
    NIniLineObserver mObserver = nullptr;
};
