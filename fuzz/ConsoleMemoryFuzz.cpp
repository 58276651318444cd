// "ConsoleMemory.txt" lives in the user's folder and may hold anything: every
// byte sequence must read without harm into one line for each slot it gives,
// in slot order, with a reason exactly when the file is not one the console
// could have written; a file read whole must read the same again once written
// back.

#include "fuzz/FuzzInput.h"

#include "app/ConsoleMemoryText.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace
{
// What the reading trims off a value.
bool IsBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// What the reader promises of every line it gives: trimmed too when the file
// was read whole (a 0x7F byte dropped from a value may leave a blank at its end).
bool WellFormed(const std::vector<NConsoleMemoryLine>& lines, bool whole)
{
    int32_t lastSlot = -1;
    for (const NConsoleMemoryLine& line : lines)
    {
        if (line.slot <= lastSlot || line.slot > 23)
            return false;
        lastSlot = line.slot;
        if (line.text.find_first_of(std::string("\r\n\x7f\0", 4)) != std::string::npos)
            return false;
        if (whole && !line.text.empty() && (IsBlank(line.text.front()) || IsBlank(line.text.back())))
            return false;
    }
    return true;
}

// The lines in the console's own form.
std::string Written(const std::vector<NConsoleMemoryLine>& lines)
{
    std::string out;
    for (const NConsoleMemoryLine& line : lines)
    {
        char key[24];
        snprintf(key, sizeof(key), "MemoryLine%02d: ", static_cast<int>(line.slot));
        out += key + line.text + "\r\n";
    }
    return out;
}
} // namespace

int FuzzOneInput(const uint8_t* data, size_t size)
{
    std::vector<NConsoleMemoryLine> lines;
    std::string why;
    const bool whole = ReadConsoleMemoryLines(std::span<const uint8_t>(data, size), lines, why);
    if (whole != why.empty() || !WellFormed(lines, whole))
        std::abort();
    if (!whole)
        return 0;

    const std::string written = Written(lines);
    std::vector<NConsoleMemoryLine> again;
    if (!ReadConsoleMemoryLines(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(written.data()),
                                                         written.size()),
                                again, why) ||
        again.size() != lines.size())
        std::abort();
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (again[i].slot != lines[i].slot || again[i].text != lines[i].text)
            std::abort();
    }
    return 0;
}
