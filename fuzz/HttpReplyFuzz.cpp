// HTTP replies come from the network: any bytes, split into receives of any
// size, must parse without reading past what arrived, and a decoded body must
// fit in the bytes received, be followed by a zero byte and come only from a
// header block the client accepted: a status line with an HTTP/digit.digit
// version and field lines of a name and a colon, each ended by CR LF or LF.

#include "fuzz/FuzzInput.h"

#include "online/NHttpMgr.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace
{
bool IsTokenChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (c != '\0' && strchr("!#$%&'*+-.^_`|~", c) != nullptr);
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether a header section as it arrived, up to and with its blank line, is
// RFC 9112's: a status line "HTTP/" DIGIT "." DIGIT SP 3DIGIT, then lines of a
// token and a colon or folded ones, every line ended by CR LF or a bare LF.
bool IsWellFormed(std::string_view section)
{
    bool first = true;
    for (size_t at = 0; at < section.size();)
    {
        const size_t lf = section.find('\n', at);
        if (lf == std::string_view::npos)
            return false;
        std::string_view line = section.substr(at, lf - at);
        at = lf + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.find('\r') != std::string_view::npos)
            return false;
        if (line.empty())
            return at == section.size();
        if (first)
        {
            if (line.size() < 12 || line.substr(0, 5) != "HTTP/" || !IsDigit(line[5]) || line[6] != '.' ||
                !IsDigit(line[7]) || line[8] != ' ' || !IsDigit(line[9]) || !IsDigit(line[10]) || !IsDigit(line[11]))
                return false;
            first = false;
            continue;
        }
        size_t name = 0;
        while (name < line.size() && IsTokenChar(line[name]))
            ++name;
        if (line[0] != ' ' && line[0] != '\t' && (name == 0 || name == line.size() || line[name] != ':'))
            return false;
    }
    return false;
}
} // namespace

int FuzzOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the size of the receives, as a peer may split a reply anywhere.
    const size_t piece = 1 + data[0] % 64;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;

    NHttpTransfer transfer;
    transfer.host = "fuzz";
    transfer.received.assign(1, '\0');
    for (size_t at = 0; at < length; at += piece)
    {
        const size_t count = length - at < piece ? length - at : piece;
        transfer.received.pop_back();
        transfer.received.insert(transfer.received.end(), bytes + at, bytes + at + count);
        transfer.received.push_back('\0');
        NHttpMgr::FindHeaderBlock(transfer);
    }
    const bool decoded = NHttpMgr::ParseResponseHeaders(transfer);
    // A refused header block (a coding not decoded among them) never yields a body.
    if (decoded && !transfer.headerFault.empty())
        std::abort();
    if (!transfer.body.empty())
    {
        if (!decoded || transfer.body.back() != '\0' || transfer.body.size() - 1 > length)
            std::abort();
    }
    // The shortest header block is a blank line of two bare LFs; interim
    // replies before it lie within the header length.
    if (transfer.headersDone && (transfer.request.headerLength < 2 || size_t(transfer.request.headerLength) > length ||
                                 transfer.headerStart >= size_t(transfer.request.headerLength)))
        std::abort();
    // A body read from a header section of any other form may be framed
    // otherwise than its sender meant.
    const size_t headerLength = size_t(transfer.request.headerLength);
    if (decoded && !IsWellFormed(std::string_view(bytes, length).substr(transfer.headerStart,
                                                                           headerLength - transfer.headerStart)))
        std::abort();
    return 0;
}
