#include "tools/ToolFile.h"

#include "platform/Platform.h"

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
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ignored);
    if (!PlatformReplaceFile(path.c_str(), bytes.data(), bytes.size()))
    {
        error = "cannot write " + path.string() + ": " + PlatformErrorText(PlatformLastError());
        return false;
    }
    return true;
}
