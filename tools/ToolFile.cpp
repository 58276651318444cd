/*
 * Reads and writes whole files for the build tools and walks the lines of their recipe texts.
 * Failures come back as false with a message in error, except in ForEachRecipeLine, where the
 * callback writes its own message from the line prefix it is given.
 */
#include "tools/ToolFile.h"

#include "platform/Platform.h"

#include <algorithm>
#include <fstream>
#include <iterator>

bool ReadToolFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = "cannot open " + path.string();
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad())
    {
        error = "cannot read " + path.string();
        return false;
    }
    return true;
}

bool WriteToolFile(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string& error)
{
    std::error_code ignored;
    // A bare file name has no folder to create. A failure here is ignored and left to show up as a
    // failed write.
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ignored);
    if (!PlatformReplaceFile(path.c_str(), bytes.data(), bytes.size()))
    {
        error = "cannot write " + path.string() + ": " + PlatformErrorText(PlatformLastError());
        return false;
    }
    return true;
}

bool ForEachRecipeLine(const std::string& text,
                       const std::function<bool(std::istringstream& words, const std::string& where)>& onLine)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        // Blank and comment lines count too, so the number matches an editor's.
        ++number;
        // Without a '#', find returns npos and min keeps the whole line.
        line.resize(std::min(line.size(), line.find('#')));
        if (line.find_first_not_of(" \t\r\v\f") == std::string::npos)
            continue;
        std::istringstream words(line);
        if (!onLine(words, "line " + std::to_string(number) + ": "))
            return false;
    }
    return true;
}
