#include "platform/PlatformBoxText.h"

#include <algorithm>
#include <string_view>

namespace
{
bool IsContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Byte length of the first count characters of line (UTF-8), or its whole length.
size_t PrefixBytes(std::string_view line, size_t count)
{
    size_t at = 0;
    for (size_t chars = 0; at < line.size() && chars < count; ++chars)
    {
        ++at;
        while (at < line.size() && IsContinuationByte(line[at]))
            ++at;
    }
    return at;
}

// One line broken into lines of at most columns characters, each as long as
// it can be: at a blank (which is dropped) or after a '/' or '\\' (a path),
// else at the limit.
void WrapLine(std::string_view line, size_t columns, std::string& out)
{
    for (;;)
    {
        const size_t fits = PrefixBytes(line, columns);
        if (fits == line.size())
        {
            out.append(line);
            return;
        }
        const size_t blank = line.substr(0, fits + 1).find_last_of(' ');
        const size_t slash = line.substr(0, fits).find_last_of("/\\");
        const size_t atBlank = blank != std::string_view::npos ? blank : 0;
        const size_t afterSlash = slash != std::string_view::npos ? slash + 1 : 0;
        const size_t cut = atBlank == 0 && afterSlash == 0 ? fits : std::max(atBlank, afterSlash);
        out.append(line.substr(0, cut)).append("\n");
        line.remove_prefix(cut == atBlank ? cut + 1 : cut);
    }
}
} // namespace

std::string PlatformWrapBoxText(const char* text, size_t columns)
{
    std::string out;
    std::string_view rest = text ? text : "";
    for (;;)
    {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        WrapLine(line, columns > 0 ? columns : 1, out);
        if (end == std::string_view::npos)
            return out;
        out += '\n';
        rest.remove_prefix(end + 1);
    }
}
