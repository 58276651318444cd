// Reading a reply: the header block, the header map and the body decoding.
// Everything here works on the bytes received so far and never reads past
// them; the numbers a server sends are range-checked before they are used.

#include "online/NHttpMgr.h"

#include "core/AsciiCase.h"
#include "core/NLog.h"
#include "core/TextFormat.h"
#include "data/NIniParser.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A header value as a log line may show it: at most 40 bytes, control bytes
// and bytes beyond ASCII as '?'.
std::string Shown(const char* text, size_t length)
{
    std::string shown;
    for (size_t i = 0; i < length && shown.size() < 40; ++i)
        shown += text[i] >= 0x20 && text[i] < 0x7F ? text[i] : '?';
    return shown.size() < length ? shown + "..." : shown;
}

std::string Shown(const char* text)
{
    return Shown(text, strlen(text));
}

// "HTTP/" DIGIT "." DIGIT, a blank, a code from 100 to 599, then the end or a
// blank and the reason phrase (RFC 9112 section 4; the blank may be left out
// when the reason phrase is). Empty when the line is one, the code in code;
// else what is wrong with it.
std::string ReadStatusLine(const char* line, size_t length, int32_t& code)
{
    code = 0;
    if (length == 0)
        return "the reply has no status line";
    const std::string shown = "its status line \"" + Shown(line, length) + "\" ";
    if (length < 9 || strncmp(line, "HTTP/", 5) != 0 || !IsDigit(line[5]) || line[6] != '.' || !IsDigit(line[7]) ||
        line[8] != ' ')
        return shown + "has no version HTTP/digit.digit";
    if (length < 12 || !IsDigit(line[9]) || !IsDigit(line[10]) || !IsDigit(line[11]) ||
        (length > 12 && line[12] != ' ') || line[9] < '1' || line[9] > '5')
        return shown + "has no status code from 100 to 599";
    code = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
    return {};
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

// The end of the line running at or after at: found when an LF follows (a
// line may end in a bare LF, RFC 9112 section 2.2). The line's content ends at
// contentEnd (before the LF and a CR right before it); the next line starts
// at next.
bool FindLineEnd(const char* data, size_t size, size_t at, size_t& contentEnd, size_t& next)
{
    if (at >= size)
        return false;
    const void* lf = memchr(data + at, '\n', size - at);
    if (!lf)
        return false;
    const size_t end = size_t(static_cast<const char*>(lf) - data);
    contentEnd = end > at && data[end - 1] == '\r' ? end - 1 : end;
    next = end + 1;
    return true;
}

// The blank line that ends a header block: a line end followed at once by
// another. The block ends at blockEnd (its last line without its line end),
// the body starts at bodyStart.
bool FindBlankLine(const char* data, size_t size, size_t& blockEnd, size_t& bodyStart)
{
    for (size_t i = 0; i < size; ++i)
    {
        if (data[i] != '\n')
            continue;
        size_t next = i + 1;
        if (next < size && data[next] == '\r')
            ++next;
        if (next < size && data[next] == '\n')
        {
            blockEnd = i > 0 && data[i - 1] == '\r' ? i - 1 : i;
            bodyStart = next + 1;
            return true;
        }
    }
    return false;
}

bool IsTokenChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (c != '\0' && strchr("!#$%&'*+-.^_`|~", c) != nullptr);
}

// What may follow a chunk's size on its line (RFC 9112 section 7.1.1): chunk
// extensions only, each ";" name ["=" value], blanks allowed before ";" and
// around the separators, the name a token, the value a token or a quoted
// string. Nothing after the last one.
bool IsChunkExtensionList(const char* text, size_t length)
{
    size_t at = 0;
    const auto blanks = [&] {
        while (at < length && (text[at] == ' ' || text[at] == '\t'))
            ++at;
    };
    const auto token = [&] {
        const size_t start = at;
        while (at < length && IsTokenChar(text[at]))
            ++at;
        return at > start;
    };
    const auto quoted = [&] {
        for (++at; at < length; ++at)
        {
            const unsigned char c = static_cast<unsigned char>(text[at]);
            if (c == '"')
            {
                ++at;
                return true;
            }
            if (c == '\\')
            {
                if (++at == length)
                    return false;
                const unsigned char pair = static_cast<unsigned char>(text[at]);
                if (pair != '\t' && (pair < 0x20 || pair == 0x7F))
                    return false;
            }
            else if (c != '\t' && (c < 0x20 || c == 0x7F))
                return false;
        }
        return false;
    };
    while (at < length)
    {
        blanks();
        if (at == length || text[at] != ';')
            return false;
        ++at;
        blanks();
        if (!token())
            return false;
        const size_t beforeBlanks = at;
        blanks();
        if (at < length && text[at] == '=')
        {
            ++at;
            blanks();
            if (!(at < length && text[at] == '"' ? quoted() : token()))
                return false;
        }
        else
        {
            at = beforeBlanks;
        }
    }
    return true;
}

// Every chunk of a chunked body, in order, into out (sizes in hex, leading
// zeros allowed, chunk extensions skipped, the trailer section read to its
// blank line; lines end in CR LF or a bare LF). Null when the body was whole,
// else what is wrong with it.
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
        size_t lineEnd = 0;
        size_t next = 0;
        const bool lineEnded = FindLineEnd(data, size, at, lineEnd, next);
        if (digits == 0)
            return at < size ? "a chunk without its size" : "the body breaks off before its last chunk";
        if (!lineEnded)
            return "the body breaks off in a chunk's size line";
        if (!IsChunkExtensionList(data + at, lineEnd - at))
            return "a chunk's size is followed by something other than chunk extensions";
        at = next;
        if (chunk == 0)
        {
            // Trailer lines up to the blank line that ends the message.
            while (FindLineEnd(data, size, at, lineEnd, next))
            {
                if (lineEnd == at)
                    return nullptr;
                at = next;
            }
            return "the body breaks off in its trailer";
        }
        if (uint64_t(chunk) > size - at)
            return "a chunk runs past the bytes received";
        if (out.size() + size_t(chunk) > size_t(NHttpMgr::kMaxReplyBytes))
            return "the chunks add up to more than a reply may hold";
        out.insert(out.end(), data + at, data + at + chunk);
        at += size_t(chunk);
        if (size - at >= 2 && data[at] == '\r' && data[at + 1] == '\n')
            at += 2;
        else if (size - at >= 1 && data[at] == '\n')
            at += 1;
        else
            return "a chunk is not followed by its line end";
    }
}

std::string LowerCase(const char* text)
{
    std::string lower(text);
    for (char& c : lower)
        c = FoldAsciiLower(c);
    return lower;
}

// One "Content-Length" line: a byte count below 2 GB, the same as every such
// line before it (RFC 9112 section 6.3: two different values leave the body's
// length unknown, and the reply is refused).
void ReadContentLength(NHttpTransfer& transfer, const char* value)
{
    if (!transfer.headerFault.empty())
        return;
    const int64_t length = ReadDecimal(value);
    if (length < 0 || length > int64_t(INT32_MAX) - transfer.request.rangeStart)
        transfer.headerFault = "its Content-Length \"" + Shown(value) + "\" is no byte count below 2 GB";
    else if (transfer.contentLength >= 0 && transfer.contentLength != length)
        transfer.headerFault = FormatTempString("it gives two different Content-Length values, %lld and %lld",
                                                static_cast<long long>(transfer.contentLength),
                                                static_cast<long long>(length));
    transfer.contentLength = transfer.headerFault.empty() ? length : -1;
}

// The transfer codings of a "Transfer-Encoding" value, a list of them
// (RFC 9112 section 6.1). This client decodes one coding, chunked, which must
// come last and once; anything else leaves the body undecodable, and the
// reply is refused rather than handed on encoded.
void ReadTransferCodings(NHttpTransfer& transfer, const char* value)
{
    int codings = 0;
    std::string fault;
    for (const char* at = value; *at && fault.empty();)
    {
        const char* end = strchr(at, ',');
        if (!end)
            end = at + strlen(at);
        const char* first = at;
        const char* last = end;
        while (first < last && (*first == ' ' || *first == '\t'))
            ++first;
        while (last > first && (last[-1] == ' ' || last[-1] == '\t'))
            --last;
        const std::string coding(first, last);
        if (!coding.empty())
        {
            if (!EqualsAsciiNoCase(coding.c_str(), "chunked"))
                fault = "its transfer coding \"" + Shown(coding.c_str()) + "\" is not one this client decodes";
            else if (++codings > 1)
                fault = "its Transfer-Encoding gives chunked more than once";
        }
        at = *end ? end + 1 : end;
    }
    if (fault.empty() && codings == 0)
        fault = "its Transfer-Encoding names no coding";
    transfer.chunked = fault.empty();
    if (transfer.headerFault.empty())
        transfer.headerFault = fault;
}

// The line of a header section that starts at at: its content ends at
// lineEnd, the next line starts at next (end after the last line, whose line
// end belongs to the blank line).
void HeaderLine(const char* data, size_t end, size_t at, size_t& lineEnd, size_t& next)
{
    if (!FindLineEnd(data, end, at, lineEnd, next))
        lineEnd = next = end;
}

// Checks a header section up to the blank line (RFC 9112 sections 2.2 and
// 4): its line ends and its status line, whose code it reads. Empty when it
// is one, else what is wrong. Lines end in CR LF or a bare LF: a bare CR or
// a NUL would end a line for the line reader and not for an HTTP/1.1 reader,
// so either refuses the section.
std::string CheckHeaderSection(const char* data, size_t end, int32_t& code)
{
    code = 0;
    if (memchr(data, '\0', end))
        return "a reply header holds a NUL byte";
    for (size_t i = 0; i < end; ++i)
    {
        if (data[i] == '\r' && (i + 1 == end || data[i + 1] != '\n'))
            return "a reply header holds a bare CR";
    }
    size_t lineEnd = 0;
    size_t next = 0;
    HeaderLine(data, end, 0, lineEnd, next);
    return ReadStatusLine(data, lineEnd, code);
}

// The headers that frame the body.
bool IsFramingName(const char* name)
{
    return EqualsAsciiNoCase(name, "Content-Length") || EqualsAsciiNoCase(name, "Transfer-Encoding");
}

// A field line as an HTTP/1.1 reader reads it (RFC 9112 section 5.1): a
// token for its name, ':', then the value between optional blanks and tabs.
// Blanks and tabs between the name and the colon are taken out, as a proxy
// takes them out of a reply. False when the line is no field line.
bool ReadFieldLine(const char* line, size_t length, std::string& name, std::string& value)
{
    const char* colon = static_cast<const char*>(memchr(line, ':', length));
    if (!colon)
        return false;
    const char* nameEnd = colon;
    while (nameEnd > line && (nameEnd[-1] == ' ' || nameEnd[-1] == '\t'))
        --nameEnd;
    if (nameEnd == line || !std::all_of(line, nameEnd, IsTokenChar))
        return false;
    const char* first = colon + 1;
    const char* last = line + length;
    while (first < last && (*first == ' ' || *first == '\t'))
        ++first;
    while (last > first && (last[-1] == ' ' || last[-1] == '\t'))
        --last;
    name.assign(line, nameEnd);
    value.assign(first, last);
    return true;
}

// Reads each field line as an HTTP/1.1 reader does beside the line reader,
// and refuses a reply where the two would frame its body otherwise: where
// either takes a Content-Length or Transfer-Encoding from a line and the
// other does not take the same one, with the same value. The line reader
// splits a line at an '=' before any colon, takes blanks, tabs, vertical
// tabs and form feeds off the ends of name and value, and drops 0x7F bytes
// and a byte-order mark before the first line. Every other line is stored as
// the line reader gives it.
void CheckFieldLine(const NIniLine& line, void* context)
{
    NHttpTransfer& transfer = *static_cast<NHttpTransfer*>(context);
    if (!transfer.headerFault.empty())
        return;
    // The first line as it stands, with the byte-order mark the line reader steps over.
    const uint32_t mark = line.offset == 3 && memcmp(line.text - 3, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    const char* text = line.text - mark;
    const size_t length = line.length + mark;
    std::string name;
    std::string value;
    const bool httpFrames = ReadFieldLine(text, length, name, value) && IsFramingName(name.c_str());
    const bool lineFrames = line.split != 0 && IsFramingName(line.key);
    const std::string shown = "its header line \"" + Shown(text, length) + "\" ";
    if (lineFrames && !httpFrames)
    {
        transfer.headerFault = shown + "gives the line reader a " + line.key +
                               " header that an HTTP/1.1 reader does not read in it";
    }
    else if (httpFrames && !(lineFrames && EqualsAsciiNoCase(name.c_str(), line.key) && value == line.value))
    {
        transfer.headerFault = shown + "gives an HTTP/1.1 reader the " + name + " \"" + Shown(value.data(), value.size()) +
                               "\" and the line reader " + (lineFrames ? "\"" + Shown(line.value) + "\"" : "no " + name);
    }
}

// The field lines of a checked header section, read by the line reader into
// the transfer's headers. A line that starts with a blank continues the one
// before it (obs-fold, RFC 9112 section 5.2) and is first joined to it with
// blanks, as an HTTP/1.1 reader joins it: the line reader would read it as a
// line of its own, and a folded list would lose the items on its later lines.
void StoreHeaderLines(NHttpTransfer& transfer, char* data, size_t end)
{
    for (size_t i = 0; i + 1 < end; ++i)
    {
        if (data[i] == '\n' && (data[i + 1] == ' ' || data[i + 1] == '\t'))
        {
            data[i] = ' ';
            if (i > 0 && data[i - 1] == '\r')
                data[i - 1] = ' ';
        }
    }
    size_t lineEnd = 0;
    size_t next = 0;
    HeaderLine(data, end, 0, lineEnd, next); // the status line
    NIniParser parser;
    parser.SetLineObserver(&CheckFieldLine);
    parser.Parse(data + next, uint32_t(end - next), &NHttpMgr::StoreHeader, &transfer);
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
    NHttpTransfer& transfer = *static_cast<NHttpTransfer*>(context);
    if (EqualsAsciiNoCase(name, "Content-Length"))
        ReadContentLength(transfer, value);
    // Lines of one list header make one list (RFC 9110 section 5.3): a
    // coding on an earlier line must not be lost to a later "chunked".
    const char* earlier = EqualsAsciiNoCase(name, "Transfer-Encoding") ? transfer.request.headers.Find(name) : nullptr;
    transfer.request.headers.Set(name, earlier ? (std::string(earlier) + ", " + value).c_str() : value);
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
    const size_t size = received.size() > 0 ? received.size() - 1 : 0; // without the zero after it
    NHttpRequest& request = transfer.request;
    char* data = nullptr;
    size_t end = 0;
    size_t bodyStart = 0;
    for (;;)
    {
        data = received.data() + transfer.headerStart;
        if (!FindBlankLine(data, size - transfer.headerStart, end, bodyStart))
            return false;
        transfer.headerFault = CheckHeaderSection(data, end, request.statusCode);
        // An interim reply (100 Continue, 103 Early Hints) has no body and
        // comes before the final one (RFC 9112 section 6.3, RFC 9110 section
        // 15.2). 101 would switch protocols, which this client never asks
        // for: it is taken as the final reply, and refused as no 2xx.
        if (!transfer.headerFault.empty() || request.statusCode > 199 || request.statusCode == 101)
            break;
        transfer.headerStart += bodyStart;
    }

    memset(data + end, 0, bodyStart - end);
    transfer.headersDone = true;
    request.bodyOffset = request.headerLength = int32_t(transfer.headerStart + bodyStart);
    if (!transfer.headerFault.empty())
        return true;
    StoreHeaderLines(transfer, data, end);
    if (const char* codings = FindHeader(transfer, "Transfer-Encoding"))
        ReadTransferCodings(transfer, codings);
    return true;
}

bool NHttpMgr::ParseResponseHeaders(NHttpTransfer& transfer)
{
    transfer.body.clear();
    if (transfer.received.size() <= 1)
    {
        LogReplyFault(transfer, "the connection closed without a reply");
        return false;
    }
    if (!transfer.headersDone)
    {
        LogReplyFault(transfer, "the connection closed within the header block");
        return false;
    }

    if (!transfer.headerFault.empty())
        return false;

    const bool chunked = transfer.chunked;
    const char* data = transfer.received.data() + transfer.request.headerLength;
    const size_t size = transfer.received.size() - 1 - size_t(transfer.request.headerLength);
    if (transfer.request.statusCode == 204)
    {
        // "No Content": nothing after the header block belongs to it.
    }
    else if (chunked)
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
    else
    {
        // Neither a length nor chunks: the body runs to the close (RFC 9112
        // section 6.3).
        transfer.body.assign(data, data + size);
    }
    if (!transfer.body.empty())
        transfer.body.push_back('\0');
    return true;
}
