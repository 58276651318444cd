// HTTP replies come from the network: any bytes, split into receives of any
// size, must parse without reading past what arrived, and a decoded body must
// fit in the bytes received, be followed by a zero byte and come only from a
// header block that an HTTP/1.1 reader frames as the client did: a status
// line with an HTTP/digit.digit version, lines ended by CR LF or LF, and the
// same Content-Length and chunking, read from the lines that are fields (a
// token, ':' and the value); other lines frame nothing.

#include "fuzz/FuzzInput.h"

#include "online/NHttpMgr.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace
{
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// How an HTTP/1.1 reader frames the body after a header section as it
// arrived, up to and with its blank line.
struct Framing
{
    bool framed = false;  // the section is HTTP and its framing known
    int64_t length = -1;  // "Content-Length"
    bool chunked = false; // "Transfer-Encoding: chunked", its only coding
};

Framing ReadAsHttp(std::string_view section)
{
    Framing framing;
    std::vector<std::string> fields;
    bool first = true;
    bool ended = false;
    for (size_t at = 0; at < section.size();)
    {
        const size_t lf = section.find('\n', at);
        if (lf == std::string_view::npos || section.find('\0') != std::string_view::npos)
            return framing;
        std::string_view line = section.substr(at, lf - at);
        at = lf + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.find('\r') != std::string_view::npos)
            return framing;
        if (line.empty())
        {
            ended = at == section.size();
            break;
        }
        if (first)
        {
            if (line.size() < 12 || line.substr(0, 5) != "HTTP/" || !IsDigit(line[5]) || line[6] != '.' ||
                !IsDigit(line[7]) || line[8] != ' ' || !IsDigit(line[9]) || !IsDigit(line[10]) || !IsDigit(line[11]))
                return framing;
            first = false;
            fields.emplace_back(); // a line folded onto the status line is no field
            continue;
        }
        // A folded line continues the one before it.
        if (line.front() == ' ' || line.front() == '\t')
            fields.back() += " " + std::string(line);
        else
            fields.emplace_back(line);
    }
    if (!ended)
        return framing;
    std::string codings;
    bool coded = false;
    for (size_t i = 1; i < fields.size(); ++i)
    {
        const std::string_view line = fields[i];
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        // Blanks before the colon are taken off, as a proxy takes them off.
        const std::string_view name = Trimmed(line.substr(0, colon));
        if (name.empty() || name.find_first_not_of("!#$%&'*+-.^_`|~0123456789"
                                                   "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") !=
                                std::string_view::npos)
            continue;
        const std::string_view value = Trimmed(line.substr(colon + 1));
        if (EqualsNoCase(name, "Content-Length"))
        {
            if (value.empty() || value.size() > 10 ||
                value.find_first_not_of("0123456789") != std::string_view::npos)
                return framing;
            const int64_t length = std::stoll(std::string(value));
            if (length > INT32_MAX || (framing.length >= 0 && framing.length != length))
                return framing;
            framing.length = length;
        }
        else if (EqualsNoCase(name, "Transfer-Encoding"))
        {
            codings += std::string(value) + ",";
            coded = true;
        }
    }
    if (coded)
    {
        int chunked = 0;
        for (size_t at = 0; at < codings.size();)
        {
            const size_t comma = codings.find(',', at);
            const std::string_view coding = Trimmed(std::string_view(codings).substr(at, comma - at));
            at = comma + 1;
            if (coding.empty())
                continue;
            if (!EqualsNoCase(coding, "chunked"))
                return framing;
            ++chunked;
        }
        if (chunked != 1)
            return framing;
        framing.chunked = true;
    }
    framing.framed = true;
    return framing;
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
    // A body the client decoded must be the one an HTTP/1.1 reader frames.
    const size_t headerLength = size_t(transfer.request.headerLength);
    if (decoded)
    {
        const Framing framing = ReadAsHttp(
            std::string_view(bytes, length).substr(transfer.headerStart, headerLength - transfer.headerStart));
        if (!framing.framed || framing.chunked != transfer.chunked ||
            (!framing.chunked && framing.length != transfer.contentLength))
            std::abort();
    }
    return 0;
}
