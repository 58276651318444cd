#pragma once
// The lines of "ConsoleMemory.txt" as the console writes them: one
// "MemoryLineNN: text" line per remembered line, NN from 00 to 23, each ended
// by CR LF. Reading allows what an ini file may be given by hand (a byte-order
// mark, blank lines, LF or CR alone, '=' for ':', blanks around the key and
// the text, any case of the key), so that any other line marks a file the
// console did not write, or one it cannot read whole.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct NConsoleMemoryLine
{
    int32_t slot = 0;   // 0..23
    int32_t number = 0; // the line's number in the file, from 1
    std::string text;   // as written, blanks around it trimmed
};

// Reads bytes into out, the remembered lines in file order. Answers false,
// with why naming the first line that is neither blank nor a remembered line
// of its own slot, when the file holds such a line.
bool ReadConsoleMemoryLines(std::span<const uint8_t> bytes, std::vector<NConsoleMemoryLine>& out, std::string& why);
