// Reading a reply: the header block, the header map and the body decoding.
// Everything here works on the bytes received so far and never reads past
// them; the numbers a server sends are range-checked before they are used.

#include "online/NHttpMgr.h"
#include "online/NHttpMgr_Internal.h"

#include "core/AsciiCase.h"
#include "core/NLog.h"
#include "core/TextFormat.h"
#include "data/NIniParser.h"

#include <cstring>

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

// Every chunk of a chunked body, in order, into out (sizes in hex, chunk
// extensions skipped, the trailer section read to its blank line). False when
// the body breaks off or is malformed.
bool DecodeChunks(const char* data, size_t size, std::vector<char>& out)
{
    size_t at = 0;
    for (;;)
    {
        int64_t chunk = 0;
        int digits = 0;
        while (at < size && HexDigitValue(data[at]) >= 0)
        {
            if (++digits > 8)
                return false;
            chunk = chunk * 16 + HexDigitValue(data[at++]);
        }
        const int64_t lineEnd = FindLineEnd(data, size, at);
        if (digits == 0 || lineEnd < 0)
            return false;
        at = size_t(lineEnd) + 2;
        if (chunk == 0)
        {
            // Trailer lines up to the blank line that ends the message.
            for (;;)
            {
                const int64_t end = FindLineEnd(data, size, at);
                if (end < 0)
                    return false;
                if (size_t(end) == at)
                    return true;
                at = size_t(end) + 2;
            }
        }
        if (uint64_t(chunk) > size - at || out.size() + size_t(chunk) > size_t(NHttpMgr::kMaxReplyBytes))
            return false;
        out.insert(out.end(), data + at, data + at + chunk);
        at += size_t(chunk);
        if (size - at < 2 || data[at] != '\r' || data[at + 1] != '\n')
            return false;
        at += 2;
    }
}

void LogReplyFault(const NHttpTransfer& transfer, const char* fault)
{
    WriteLogLine(FormatTempString("HTTP reply from %s: %s", transfer.host.c_str(), fault));
}
} // namespace

void NHttpMgr::StoreHeader(const char*, const char* name, const char* value, void* context)
{
    NHttpTransfer& transfer = *static_cast<NHttpTransfer*>(context);
    NMutexLock lock(HttpClientMutex());
    transfer.request.headers.Set(NHashedString::FromText(name), NHashedString::FromText(value));
}

const char* NHttpMgr::FindHeader(NHttpTransfer& transfer, const char* name)
{
    NMutexLock lock(HttpClientMutex());
    const auto* node = transfer.request.headers.FindNode(NHashedString::FromText(name));
    if (!node)
        return nullptr;
    const char* text = node->GetValue().GetText();
    return text ? text : "";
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
    memset(received.data() + end, 0, 4);
    transfer.headersDone = true;
    request.bodyOffset = request.headerLength = int32_t(end + 4);
    if (request.statusCode == 0)
    {
        transfer.badHeaders = true;
        LogReplyFault(transfer, "no status line");
    }
    NIniParser parser;
    parser.Parse(data, uint32_t(end), &NHttpMgr::StoreHeader, &transfer);

    if (const char* length = FindHeader(transfer, "Content-Length"))
    {
        transfer.contentLength = ReadDecimal(length);
        if (transfer.contentLength < 0 || transfer.contentLength > int64_t(INT32_MAX) - request.rangeStart)
        {
            transfer.contentLength = -1;
            transfer.badHeaders = true;
            LogReplyFault(transfer, "unusable Content-Length");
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
        if (!DecodeChunks(data, size, transfer.body))
        {
            transfer.body.clear();
            LogReplyFault(transfer, "chunked body broken off or malformed");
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
