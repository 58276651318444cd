// Reading a reply: the header block, the header map and the body decoding.
// Everything here works on the bytes received so far and never reads past
// them; the numbers a server sends are range-checked before they are used.

#include "online/NHttpMgr.h"

#include "core/AsciiCase.h"
#include "core/NLog.h"
#include "core/TextFormat.h"
#include "data/NIniParser.h"

#include <cstring>
#include <string>

namespace
{
// "HTTP/x.y DDD ...": the code, or 0 when the line has no such form.
int32_t ReadStatusCode(const char* line, size_t length)
{
    if (length < 12 || strncmp(line, "HTTP/", 5) != 0)
        return 0;
    const char* space = static_cast<const char*>(memchr(line, ' ', length));
    if (!space || size_t(space - line) + 4 > length)
        return 0;
    int32_t code = 0;
    for (int i = 1; i <= 3; ++i)
    {
        const char digit = space[i];
        if (digit < '0' || digit > '9')
            return 0;
        code = code * 10 + (digit - '0');
    }
    const size_t after = size_t(space - line) + 4;
    if (after < length && space[4] != ' ' && space[4] != '\r')
        return 0;
    return code >= 100 && code <= 599 ? code : 0;
}

// A decimal number of at most 10 digits, nothing else but outer blanks;
// -1 when the text is not one or it does not fit an int32.
int64_t ReadDecimal(const char* text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    int64_t value = 0;
    int digits = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
    {
        if (++digits > 10)
            return -1;
        value = value * 10 + (*text - '0');
    }
    while (*text == ' ' || *text == '\t')
        ++text;
    if (digits == 0 || *text != '\0' || value > INT32_MAX)
        return -1;
    return value;
}

// Offset of the next CR LF at or after at, or -1.
int64_t FindLineEnd(const char* data, size_t size, size_t at)
{
    for (size_t i = at; i + 1 < size; ++i)
        if (data[i] == '\r' && data[i + 1] == '\n')
            return int64_t(i);
    return -1;
}

// Every chunk of a chunked body, in order, into out (sizes in hex, leading
// zeros allowed, chunk extensions skipped, the trailer section read to its
// blank line). Null when the body was whole, else what is wrong with it.
const char* DecodeChunks(const char* data, size_t size, std::vector<char>& out)
{
    size_t at = 0;
    for (;;)
    {
        int64_t chunk = 0;
        int digits = 0;
        int significant = 0;
        for (; at < size && HexDigitValue(data[at]) >= 0; ++at, ++digits)
        {
            if (chunk > 0 || HexDigitValue(data[at]) > 0)
                ++significant;
            if (significant > 8)
                return "a chunk size of more than 8 significant hex digits";
            chunk = chunk * 16 + HexDigitValue(data[at]);
        }
        const int64_t lineEnd = FindLineEnd(data, size, at);
        if (digits == 0)
            return at < size ? "a chunk without its size" : "the body breaks off before its last chunk";
        if (lineEnd < 0)
            return "the body breaks off in a chunk's size line";
        at = size_t(lineEnd) + 2;
        if (chunk == 0)
        {
            // Trailer lines up to the blank line that ends the message.
            for (;;)
            {
                const int64_t end = FindLineEnd(data, size, at);
                if (end < 0)
                    return "the body breaks off in its trailer";
                if (size_t(end) == at)
                    return nullptr;
                at = size_t(end) + 2;
            }
        }
        if (uint64_t(chunk) > size - at)
            return "a chunk runs past the bytes received";
        if (out.size() + size_t(chunk) > size_t(NHttpMgr::kMaxReplyBytes))
            return "the chunks add up to more than a reply may hold";
        out.insert(out.end(), data + at, data + at + chunk);
        at += size_t(chunk);
        if (size - at < 2 || data[at] != '\r' || data[at + 1] != '\n')
            return "a chunk is not followed by its line end";
        at += 2;
    }
}

std::string LowerCase(const char* text)
{
    std::string lower(text);
    for (char& c : lower)
        c = FoldAsciiLower(c);
    return lower;
}

// A header value as a log line may show it: at most 40 bytes, control bytes
// and bytes beyond ASCII as '?'.
std::string Shown(const char* text)
{
    std::string shown;
    for (; *text && shown.size() < 40; ++text)
        shown += *text >= 0x20 && *text < 0x7F ? *text : '?';
    return *text ? shown + "..." : shown;
}

void LogReplyFault(const NHttpTransfer& transfer, const char* fault)
{
    WriteLogLine(FormatTempString("HTTP reply from %s: %s", transfer.host.c_str(), fault));
}
} // namespace

void NHttpHeaders::Set(const char* name, const char* value)
{
    mLines[LowerCase(name)] = value;
}

const char* NHttpHeaders::Find(const char* name) const
{
    const auto line = mLines.find(LowerCase(name));
    return line != mLines.end() ? line->second.c_str() : nullptr;
}

void NHttpMgr::StoreHeader(const char*, const char* name, const char* value, void* context)
{
    static_cast<NHttpTransfer*>(context)->request.headers.Set(name, value);
}

const char* NHttpMgr::FindHeader(const NHttpTransfer& transfer, const char* name)
{
    return transfer.request.headers.Find(name);
}

bool NHttpMgr::FindHeaderBlock(NHttpTransfer& transfer)
{
    if (transfer.headersDone)
        return true;
    std::vector<char>& received = transfer.received;
    const char* data = received.data();
    const size_t size = received.size() > 0 ? received.size() - 1 : 0; // without the zero after it
    size_t end = 0;
    bool found = false;
    for (size_t i = 0; i + 3 < size; ++i)
    {
        if (data[i] == '\r' && data[i + 1] == '\n' && data[i + 2] == '\r' && data[i + 3] == '\n')
        {
            end = i;
            found = true;
            break;
        }
    }
    if (!found)
        return false;

    NHttpRequest& request = transfer.request;
    const int64_t statusEnd = FindLineEnd(data, end + 2, 0);
    request.statusCode = ReadStatusCode(data, size_t(statusEnd));
    // The line parser stops at a zero byte: the headers after it would be lost.
    const bool holdsZero = memchr(data, '\0', end) != nullptr;
    memset(received.data() + end, 0, 4);
    transfer.headersDone = true;
    request.bodyOffset = request.headerLength = int32_t(end + 4);
    if (request.statusCode == 0)
        transfer.headerFault = "the reply has no status line";
    else if (holdsZero)
        transfer.headerFault = "a reply header holds a NUL byte";
    if (!transfer.headerFault.empty())
        return true;
    NIniParser parser;
    parser.Parse(data, uint32_t(end), &NHttpMgr::StoreHeader, &transfer);

    if (const char* length = FindHeader(transfer, "Content-Length"))
    {
        transfer.contentLength = ReadDecimal(length);
        if (transfer.contentLength < 0 || transfer.contentLength > int64_t(INT32_MAX) - request.rangeStart)
        {
            transfer.contentLength = -1;
            transfer.headerFault = "its Content-Length \"" + Shown(length) + "\" is no byte count below 2 GB";
        }
    }
    return true;
}

bool NHttpMgr::ParseResponseHeaders(NHttpTransfer& transfer)
{
    transfer.body.clear();
    if (transfer.received.size() <= 1)
    {
        // The peer closed without a byte: an empty text.
        transfer.body.push_back('\0');
        return true;
    }
    if (!transfer.headersDone)
        return true;

    const char* encoding = FindHeader(transfer, "Transfer-Encoding");
    const bool chunked = encoding && EqualsAsciiNoCase(encoding, "chunked");
    const char* data = transfer.received.data() + transfer.request.headerLength;
    const size_t size = transfer.received.size() - 1 - size_t(transfer.request.headerLength);
    if (chunked)
    {
        // A chunked body's own framing wins over any "Content-Length".
        if (const char* fault = DecodeChunks(data, size, transfer.body))
        {
            transfer.body.clear();
            LogReplyFault(transfer, FormatTempString("chunked body refused: %s", fault));
            return false;
        }
    }
    else if (transfer.contentLength >= 0)
    {
        if (uint64_t(transfer.contentLength) > size)
        {
            LogReplyFault(transfer, "body shorter than its Content-Length");
            return false;
        }
        transfer.body.assign(data, data + transfer.contentLength);
    }
    if (!transfer.body.empty())
        transfer.body.push_back('\0');
    return true;
}
