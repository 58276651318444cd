#pragma once
// The remembered lines of "ConsoleMemory.txt", read as the ini reader reads
// the file (NIniParser, section and key names without regard to case): the
// value of each key "MemoryLine00" to "MemoryLine23" of the unnamed section,
// the last one when a key is given twice; a NUL byte ends the text. The keys
// before any section header are the unnamed section's, and so are those
// under a "[NULL]" header, which names that section (NIniFile). The console
// writes one "MemoryLineNN: text" line per remembered line and nothing else,
// so anything more marks a file the console did not write, or one it cannot
// read whole: a NUL byte, a line the reading skips that is not blank (a
// comment, text without ':' or '=', text after a section header), a header
// of another section (its keys are no remembered lines), a key that names no
// slot, a slot given twice, or a 0x7F byte (which the reading drops).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct NConsoleMemoryLine
{
    int32_t slot = 0; // 0..23
    std::string text; // as the reading gives it
};

// Reads bytes into out, one line for each slot the file gives, in slot
// order. Answers false, with why naming the first thing the file holds
// beyond the remembered lines, when it holds any.
bool ReadConsoleMemoryLines(std::span<const uint8_t> bytes, std::vector<NConsoleMemoryLine>& out, std::string& why);
