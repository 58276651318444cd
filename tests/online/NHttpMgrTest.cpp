/*
 * Runs NHttpMgr's HTTP client against scripted replies and checks the callbacks, the bytes sent,
 * the log and the downloaded files. A test that needs a peer starts a LoopbackServer, points a
 * RecordedRequest at its port and lets RunRequest wait for the request's mutex. The worker lets
 * that mutex go after its last callback, so from then on the recorder's plain fields can be read
 * without its lock. NHttpReplyFaults adds a data home whose log can be searched, and NHttpDownload
 * a folder holding file.bin and file.bin.part. The tests of BuildRequestText, FindHeaderBlock and
 * FindHeader call those directly and open no connection.
 */
#include "online/NHttpMgr.h"

#include "core/FileUtil.h"
#include "online/WebEncoding.h"
#include "core/NHashedString.h"
#include "tests/online/HttpTestSupport.h"
#include "tests/support/LoggingApp.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
using Strings = std::vector<std::string>;

// Builds a 200 reply. The head must bring a CR LF after each of its lines, since the one added
// here makes the blank line that ends the header block; an empty head gives a reply with no
// headers at all.
std::string Reply(const std::string& head, const std::string& body)
{
    return "HTTP/1.1 200 OK\r\n" + head + "\r\n" + body;
}

// Answers the value of a header line in a request text, or "(none)" when there is no such line, so
// that a missing header compares like any other value. The name is matched with its upper and
// lower case as given.
std::string Header(const std::string& text, const char* name)
{
    // The CR LF in front ties the name to the start of a line: "Range" is not found inside a
    // longer name or a value, and the request line, which has no CR LF before it, cannot match.
    const size_t at = text.find(std::string("\r\n") + name + ": ");
    if (at == std::string::npos)
        return "(none)";
    // The 4 counts the CR, the LF, the colon and the blank. For "Range" the value starts 4 + 5 = 9
    // characters after the match, and it runs to the next CR LF.
    const size_t start = at + 4 + strlen(name);
    return text.substr(start, text.find("\r\n", start) - start);
}
} // namespace

// Compares the whole request text, so a header added, dropped or moved in NHttpMgr fails here and
// has to be changed in the expected text too.
TEST(NHttpMgr, PostSendsTheExactRequestBytes)
{
    // The braces nest as the list of replies, one ScriptedReply and its list of pieces: one
    // connection, answered in one send and then closed.
    LoopbackServer server({{{Reply("Content-Length: 2\r\n", "ok")}}});
    // Kept in a variable of its own because the request stores host.c_str(): a temporary string
    // would be gone before the worker reads it.
    const std::string host = server.Host();
    HttpRecorder recorder;
    NHttpRequest request = RecordedRequest(recorder, host);
    request.method = kHttpPost;
    request.path = "/quil/dev/index.php";
    request.referer = "Quillet";
    request.sendBody = "0123456789";
    // Counts the body alone. The text below ends in a CR LF after the ten digits that
    // Content-Length: 10 leaves out, and the server's ReadRequest waits for those two bytes as
    // well.
    request.sendBodyLength = 10;
    RunRequest(request, server.Port());

    // An assertion that ends the test, since the next line indexes the first request.
    ASSERT_EQ(server.Requests().size(), 1u);
    // A request from the start still carries a Range line, "bytes=0-", and the Host line names no
    // port although the server listens on one that the system picked.
    EXPECT_EQ(server.Requests()[0], "POST /quil/dev/index.php HTTP/1.1\r\n"
                                    "Host: " + host + "\r\n"
                                    "Accept-Encoding: identity;q=1.0, *;q=0.0\r\n"
                                    "TE: identity, chunked\r\n"
                                    "Connection: Close\r\n"
                                    "Range: bytes=0-\r\n"
                                    "Referer: Quillet\r\n"
                                    "Content-Type: text/plain\r\n"
                                    "Content-Length: 10\r\n"
                                    "\r\n"
                                    "0123456789\r\n");
    // The reply is handed over before the closing progress call. With no progressStep set here,
    // that closing call is the one progress entry.
    EXPECT_EQ(recorder.Events(), (Strings{"reply", "progress"}));
    EXPECT_EQ(recorder.body, "ok");
    EXPECT_EQ(recorder.expectedTotal, 2);
    // The callbacks run on the request's worker and not on the thread that started it, so a
    // callback that touches shared state has to lock, as the recorder does.
    EXPECT_NE(recorder.thread, std::this_thread::get_id());
    ASSERT_EQ(recorder.progress.size(), 1u);
    EXPECT_EQ(recorder.progress[0].state, kHttpProgressFinished);
    // Progress at the end counts the two bytes of the body, without the header block.
    EXPECT_EQ(recorder.progress[0].received, 2);
    // RunRequest waited for the request's mutex; this waits for the number of running request
    // threads to reach zero as well.
    EXPECT_TRUE(WaitForNoRequests());
}

// With no method and no body set the text is a GET: no Content-Type, no Content-Length, and
// nothing after the blank line, not even the CR LF that closes a POST body.
TEST(NHttpMgr, GetTextHasNoBodyLinesAndSendsTheRange)
{
    NHttpRequest request;
    // The host is just text here, since building the request connects to nothing.
    request.host = "example.invalid";
    request.path = "/file";
    request.referer = "R";
    // An open range: 512 becomes "bytes=512-", from that byte to the end of the file.
    request.rangeStart = 512;
    EXPECT_EQ(NHttpMgr::BuildRequestText(request), "GET /file HTTP/1.1\r\n"
                                                  "Host: example.invalid\r\n"
                                                  "Accept-Encoding: identity;q=1.0, *;q=0.0\r\n"
                                                  "TE: identity, chunked\r\n"
                                                  "Connection: Close\r\n"
                                                  "Range: bytes=512-\r\n"
                                                  "Referer: R\r\n"
                                                  "\r\n");
}

// An Authorization line needs a user name and a password: either one alone leaves the line out
// instead of sending half a pair. The text is built but not sent, because a started request with
// credentials is refused, as the next test shows.
TEST(NHttpMgr, BasicCredentialsOnlyWithBothFields)
{
    struct Case
    {
        const char* user;
        const char* password;
        // The value expected after "Authorization: ", or Header's "(none)" for no such line.
        const char* line;
    };
    const Case cases[] = {
        {"user", nullptr, "(none)"},
        {nullptr, "secret", "(none)"},
        {"user", "secret", "Basic dXNlcjpzZWNyZXQ="}, // Base64 of "user:secret"
    };
    for (const Case& c : cases)
    {
        NHttpRequest request;
        request.host = "h";
        request.path = "/";
        request.userName = c.user;
        request.password = c.password;
        EXPECT_EQ(Header(NHttpMgr::BuildRequestText(request), "Authorization"), c.line);
    }
}

// Takes a request that would succeed and spoils it in one way per case, so that the failure can
// come from that change alone.
TEST(NHttpMgr, RequestsThatMustNotGoOutFailWithoutSendingAByte)
{
    struct Case
    {
        const char* what;
        // A plain function pointer, which a lambda without captures converts to.
        void (*change)(NHttpRequest& request);
    };
    const Case cases[] = {
        // Basic credentials travel readable on plain HTTP, the only transport here.
        {"credentials", [](NHttpRequest& r) { r.userName = "user", r.password = "secret"; }},
        {"line break in a header text", [](NHttpRequest& r) { r.referer = "x\r\nX-Injected: 1"; }},
        {"line break in the path", [](NHttpRequest& r) { r.path = "/a\nb"; }},
        {"unknown method", [](NHttpRequest& r) { r.method = 3; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The server stands ready with a good reply, so a request that did go out would show as a
        // "reply" event and as an entry in Requests().
        LoopbackServer server({{{Reply("Content-Length: 2\r\n", "ok")}}});
        const std::string host = server.Host();
        HttpRecorder recorder;
        NHttpRequest request = RecordedRequest(recorder, host);
        c.change(request);
        RunRequest(request, server.Port());
        // A refusal still reaches the caller through the failure callback on a started request:
        // StartRequest gives a handle, which RunRequest asserts.
        EXPECT_EQ(recorder.Events(), Strings{"failure"});
        // The server has accepted nobody by now; its destructor sets the stop flag that ends the
        // accept loop, so an unused server does not hang the test.
        EXPECT_TRUE(server.Requests().empty());
    }
}

// A table of whole replies for a request that keeps its body in memory. A reply is delivered with
// its exact body or fails with no body: data cut short, or framing that cannot be read, must not
// arrive as a shorter body.
TEST(NHttpMgr, RepliesAreDecodedWholeOrFail)
{
    struct Case
    {
        const char* what;
        // Pieces go out about 20 ms apart, which lets a case break a header name or a chunk
        // between two receives. An empty list means that the server reads the request and closes
        // without a byte.
        std::vector<std::string> pieces;
        Strings events;
        // Kept apart from body because a reply may succeed with a null body: 204 and
        // Content-Length: 0 give "reply" with hasBody false.
        bool hasBody;
        std::string body;
    };
    // The length is given because the text holds a zero byte: built from the literal alone, the
    // string would end after "a".
    const std::string binary("a\0bc", 4);
    // A length cuts the body, so Content-Length: 3 makes "abc" of "abcdef". Chunks are joined
    // without their framing: sizes 5 and 6 give the 11 bytes of "hello world". A second
    // Content-Length is compared as a number, so 5 and 05 agree while 5 and 6 fail. With neither a
    // length nor chunks, the close of the connection ends the body.
    const Case cases[] = {
        {"Content-Length text", {Reply("Content-Type: text/xml\r\nContent-Length: 5\r\n", "<a/>x")},
         {"reply", "progress"}, true, "<a/>x"},
        {"binary body, still zero-terminated after its length",
         {Reply("Content-Type: application/octet-stream\r\nContent-Length: 4\r\n", binary)},
         {"reply", "progress"}, true, binary},
        {"lower-case header names", {Reply("content-length: 3\r\n", "abcdef")}, {"reply", "progress"}, true, "abc"},
        {"chunked: every chunk, extensions and trailers",
         {Reply("Transfer-Encoding: chunked\r\n", "5;x=y\r\nhello\r\n6\r\n world\r\n0\r\nExpires: 0\r\n\r\n")},
         {"reply", "progress"}, true, "hello world"},
        {"chunked and in pieces that split the headers",
         {"HTTP/1.1 200 OK\r\nTransfer-Enc", "oding: CHUNKED\r\n\r\n5\r\nhel", "lo\r\n0\r\n\r\n"},
         {"reply", "progress"}, true, "hello"},
        {"a connection closed without a byte", {}, {"failure"}, false, ""},
        {"a connection closed within the header block", {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n"},
         {"failure"}, false, ""},
        {"no length: the body runs to the close", {Reply("", "unframed")}, {"reply", "progress"}, true, "unframed"},
        {"no length, in pieces", {"HTTP/1.1 200 OK\r\n\r\nfirst ", "second"}, {"reply", "progress"}, true,
         "first second"},
        {"lines ending in a bare LF", {"HTTP/1.1 200 OK\nContent-Length: 5\n\nhello"}, {"reply", "progress"}, true,
         "hello"},
        {"a bare LF ending the header block", {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\nok"},
         {"reply", "progress"}, true, "ok"},
        {"bare LFs, no length", {"HTTP/1.1 200 OK\nContent-Type: text/plain\n\nto the end"}, {"reply", "progress"},
         true, "to the end"},
        {"bare LFs, chunked and in pieces", {"HTTP/1.1 200 OK\nTransfer-Encoding: chunked\n", "\n5\nhello\n0\n\n"},
         {"reply", "progress"}, true, "hello"},
        {"two different Content-Length values", {Reply("Content-Length: 5\r\nContent-Length: 6\r\n", "hello!")},
         {"failure"}, false, ""},
        {"one Content-Length given twice", {Reply("Content-Length: 5\r\ncontent-length: 05\r\n", "hello!")},
         {"reply", "progress"}, true, "hello"},
        {"204 has no body", {"HTTP/1.1 204 No Content\r\n\r\nstray"}, {"reply", "progress"}, false, ""},
        {"Content-Length 0 gives no body", {Reply("Content-Length: 0\r\n", "")}, {"reply", "progress"}, false, ""},
        {"Content-Length larger than the data", {Reply("Content-Length: 500\r\n", "short")}, {"failure"}, false, ""},
        {"chunk larger than the data", {Reply("Transfer-Encoding: chunked\r\n", "ff\r\nshort")}, {"failure"}, false,
         ""},
        {"chunked body without its last chunk", {Reply("Transfer-Encoding: chunked\r\n", "2\r\nab\r\n")},
         {"failure"}, false, ""},
        {"negative Content-Length", {Reply("Content-Length: -5\r\n", "abc")}, {"failure"}, false, ""},
        {"Content-Length beyond 32 bits", {Reply("Content-Length: 99999999999\r\n", "abc")}, {"failure"}, false,
         ""},
        {"a status that is not 2xx", {"HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone"}, {"failure"}, false,
         ""},
        {"a reply without status line", {"\r\n\r\nbody"}, {"failure"}, false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new server for each case, since a server hands out its scripted replies one per
        // connection and in order.
        LoopbackServer server({{c.pieces}});
        const std::string host = server.Host();
        HttpRecorder recorder;
        NHttpRequest request = RecordedRequest(recorder, host);
        RunRequest(request, server.Port());
        EXPECT_EQ(recorder.Events(), c.events);
        // For a failed request this holds the recorder's starting value, because onReply, which
        // sets it, did not run.
        EXPECT_EQ(recorder.hasBody, c.hasBody);
        EXPECT_EQ(recorder.body, c.body);
        // The recorder looks at the byte after the body only when it got one, so the check for the
        // closing zero has to be skipped for a null body.
        if (c.hasBody)
        {
            EXPECT_TRUE(recorder.terminated);
        }
    }
    EXPECT_TRUE(WaitForNoRequests());
}

// Replies a server may send that the client must name in its log: a fault in
// the header block, in the body's length or in its chunks.
class NHttpReplyFaults : public testing::Test
{
protected:
    // Runs once both members exist and before the test's first request, so the log of that request
    // goes to the temporary home that Log() reads.
    NHttpReplyFaults() { mHome.BecomeDataHome(); }

    // Reads the log anew at each call. It must be called after RunRequest has returned, or the
    // line that a request writes may not be there yet.
    std::string Log() const { return ScopedLoggingApp::LogText(mHome); }

    // One request to a server that sends pieces: checks the callbacks, the
    // body (null: none) and a line of the log (null: none looked for), and
    // answers the log.
    std::string ExpectReply(const std::vector<std::string>& pieces, const Strings& events, const char* body,
                            const char* line)
    {
        LoopbackServer server({{pieces}});
        const std::string host = server.Host();
        HttpRecorder recorder;
        NHttpRequest request = RecordedRequest(recorder, host);
        RunRequest(request, server.Port());
        EXPECT_EQ(recorder.Events(), events);
        // A null body means that onReply gave none or did not run; which of the two it was is told
        // by the events checked above.
        EXPECT_EQ(recorder.hasBody, body != nullptr);
        if (body)
        {
            EXPECT_EQ(recorder.body, body);
        }
        // Read after the request has finished, and returned so that a caller can also look for
        // lines that must not be there.
        const std::string log = Log();
        if (line)
        {
            // The whole log is printed when the line is missing, since the wording that was
            // written instead is what a maintainer needs to see.
            EXPECT_NE(log.find(line), std::string::npos) << log;
        }
        return log;
    }

    // Declared before mApp, so it is built first and destroyed last: the folder is still there
    // while the logging app shuts down.
    TempFolder mHome;
    ScopedLoggingApp mApp;
};

// Pairs a broken reply with the log line that names its fault. The lines are searched for as parts
// of the log, so a changed wording in NHttpMgr has to be changed here too.
TEST_F(NHttpReplyFaults, EachFaultGetsALineOfItsOwnAndLeadingZerosAreNoFault)
{
    // The zero byte is added as a character, because a literal would end there when turned into a
    // string. The Content-Length matches the body, which leaves the NUL as the one thing wrong.
    const std::string nul = std::string("X-Note: a") + '\0' + "b\r\nContent-Length: 4\r\n";
    // In the expected lines a '?' stands for a byte that the log does not print: one for a
    // vertical tab, a form feed or 0x7F, three for a byte-order mark. Some literals are split
    // after a hex escape because the escape takes in every hex digit that follows: "\x7f0" would
    // be a single character. Leading zeros do not count towards a chunk size, so 000000000005 is
    // 5, while 100000000 has nine digits that count and would not fit in 32 bits.
    const struct
    {
        const char* what;
        std::string reply;
        Strings events;
        const char* body; // null: none
        const char* line; // in the log; null: no failure line at all
    } cases[] = {
        {"a NUL byte in a header", Reply(nul, "body"), {"failure"}, nullptr,
         "failed: a reply header holds a NUL byte"},
        {"a Content-Length that is no number", Reply("Content-Length: abc\r\n", "body"), {"failure"}, nullptr,
         "failed: its Content-Length \"abc\" is no byte count"},
        {"a Content-Length with more after the digits", Reply("Content-Length: 4x\r\n", "body"), {"failure"},
         nullptr, "failed: its Content-Length \"4x\" is no byte count"},
        {"chunk sizes with leading zeros",
         Reply("Transfer-Encoding: chunked\r\n", "000000000005\r\nhello\r\n00000000000\r\n\r\n"),
         {"reply", "progress"}, "hello", nullptr},
        {"a chunk size of nine significant digits",
         Reply("Transfer-Encoding: chunked\r\n", "100000000\r\nhello\r\n0\r\n\r\n"), {"failure"}, nullptr,
         "chunked body refused: a chunk size of more than 8 significant hex digits"},
        {"a chunk beyond the data", Reply("Transfer-Encoding: chunked\r\n", "ff\r\nshort"), {"failure"}, nullptr,
         "chunked body refused: a chunk runs past the bytes received"},
        {"two different Content-Length values", Reply("Content-Length: 4\r\nContent-Length: 5\r\n", "body!"),
         {"failure"}, nullptr, "failed: it gives two different Content-Length values, 4 and 5"},
        // Header lines are read by the line reader, which frames the body as
        // an HTTP/1.1 reader does only where it ends each line where an
        // HTTP/1.1 reader does, and takes the same Content-Length and
        // Transfer-Encoding from each line: a reply it would frame otherwise
        // fails.
        {"a bare CR between two header lines", Reply("X-A: a\rContent-Length: 3\r\n", "abcdef"), {"failure"},
         nullptr, "failed: a reply header holds a bare CR"},
        {"a bare CR before the blank line", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\r\n\r\nabcdef", {"failure"},
         nullptr, "failed: a reply header holds a bare CR"},
        {"a bare CR in the status line", "HTTP/1.1 200 OK\rContent-Length: 3\r\n\r\nabcdef", {"failure"}, nullptr,
         "failed: a reply header holds a bare CR"},
        {"'=' instead of ':'", Reply("Content-Length=3\r\n", "abcdef"), {"failure"}, nullptr,
         "failed: its header line \"Content-Length=3\" gives the line reader a Content-Length header that an "
         "HTTP/1.1 reader does not read in it"},
        {"'=' before ':'", Reply("Content-Length=3: 5\r\n", "abcdef"), {"failure"}, nullptr,
         "failed: its header line \"Content-Length=3: 5\" gives the line reader a Content-Length header"},
        {"'=' instead of ':' in a coding", Reply("transfer-encoding=chunked\r\n", "3\r\nabc\r\n0\r\n\r\n"),
         {"failure"}, nullptr,
         "failed: its header line \"transfer-encoding=chunked\" gives the line reader a transfer-encoding header"},
        {"a Content-Length ending in a vertical tab", Reply("Content-Length: 3\v\r\n", "abcdef"), {"failure"},
         nullptr, "failed: its header line \"Content-Length: 3?\" gives an HTTP/1.1 reader the Content-Length "
                  "\"3?\" and the line reader \"3\""},
        {"a Content-Length after a form feed", Reply("Content-Length:\f3\r\n", "abcdef"), {"failure"}, nullptr,
         "gives an HTTP/1.1 reader the Content-Length \"?3\" and the line reader \"3\""},
        {"a Content-Length with a 0x7F byte", Reply("Content-Length: 1\x7f" "0\r\n", "0123456789ab"), {"failure"},
         nullptr, "gives an HTTP/1.1 reader the Content-Length \"1?0\" and the line reader \"10\""},
        {"a Transfer-Encoding name with a 0x7F byte", Reply("Transfer-\x7f" "Encoding: chunked\r\n", "3\r\nabc\r\n0\r\n\r\n"),
         {"failure"}, nullptr, "gives the line reader a Transfer-Encoding header that an HTTP/1.1 reader does not"},
        {"a Content-Length name ending in a vertical tab", Reply("Content-Length\v: 3\r\n", "abcdef"), {"failure"},
         nullptr, "failed: its header line \"Content-Length?: 3\" gives the line reader a Content-Length header"},
        {"a byte-order mark before the Content-Length", Reply("\xEF\xBB\xBF" "Content-Length: 3\r\n", "abcdef"),
         {"failure"}, nullptr,
         "failed: its header line \"???Content-Length: 3\" gives the line reader a Content-Length header"},
        {"'=' and ':' in a value", Reply("X-A: a=b:c\r\nContent-Length: 3\r\n", "abcdef"), {"reply", "progress"},
         "abc", nullptr},
        {"a version of letters", "HTTP/x.y 200 OK\r\nContent-Length: 3\r\n\r\nabcdef", {"failure"}, nullptr,
         "failed: its status line \"HTTP/x.y 200 OK\" has no version HTTP/digit.digit"},
        {"a version of two digits", "HTTP/11 200 OK\r\nContent-Length: 3\r\n\r\nabcdef", {"failure"}, nullptr,
         "failed: its status line \"HTTP/11 200 OK\" has no version HTTP/digit.digit"},
        {"a version in lower case", "http/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcdef", {"failure"}, nullptr,
         "failed: its status line \"http/1.1 200 OK\" has no version HTTP/digit.digit"},
        {"a status code of four digits", "HTTP/1.1 2000 OK\r\nContent-Length: 3\r\n\r\nabcdef", {"failure"},
         nullptr, "failed: its status line \"HTTP/1.1 2000 OK\" has no status code from 100 to 599"},
        {"HTTP/1.0, no reason phrase", "HTTP/1.0 200\r\nContent-Length: 3\r\n\r\nabcdef", {"reply", "progress"},
         "abc", nullptr},
        {"no byte at all", "", {"failure"}, nullptr, ": the connection closed without a reply"},
        {"an end within the header block", "HTTP/1.1 200 OK\r\nContent-Le", {"failure"}, nullptr,
         ": the connection closed within the header block"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The reply goes out as one piece. An empty reply makes one empty piece, which sends
        // nothing before the close.
        const std::string log = ExpectReply({c.reply}, c.events, c.body, c.line);
        // These replies that fail with status 200 must be logged by their real fault: the log line
        // for a bad status would say nothing about the framing.
        EXPECT_EQ(log.find("failed: status 200"), std::string::npos) << log;
    }
    EXPECT_TRUE(WaitForNoRequests());
}

// Header lines as the line reader reads them (split at the first ':' or '=',
// name and value trimmed, a line with neither skipped) where an HTTP/1.1
// reader frames the body alike: the reply is delivered.
TEST_F(NHttpReplyFaults, HeaderLinesThatFrameTheBodyAsAnHttpReaderDoesAreDelivered)
{
    // The odd lines here do not change where the body ends. "X-A=b: c" is split at the '=' into
    // X-A and "b: c", so the Content-Length on the next line still counts. In "X-A=Content-Length:
    // 3" the length is part of X-A's value, so there is none and the body "abcdef" runs to the
    // close.
    const struct
    {
        const char* what;
        std::string reply;
        const char* body;
        // Handed to onReply as its expected total, which is how a caller tells a body of known
        // length from one that ended with the connection.
        int32_t expected; // the Content-Length read; -1: none
    } cases[] = {
        {"a blank before the colon", Reply("Content-Length : 3\r\n", "abcdef"), "abc", 3},
        {"a line with neither ':' nor '='", Reply("X-Debug\r\nContent-Length: 3\r\n", "abcdef"), "abc", 3},
        {"a line split at '='", Reply("X-Debug=1\r\nContent-Length: 3\r\n", "abcdef"), "abc", 3},
        {"'=' before ':'", Reply("X-A=b: c\r\nContent-Length: 3\r\n", "abcdef"), "abc", 3},
        {"a line that the line reader takes for a comment", Reply(";X-Note: 1\r\nContent-Length: 3\r\n", "abcdef"),
         "abc", 3},
        {"a line that the line reader takes for a section", Reply("[X-Note]: 1\r\nContent-Length: 3\r\n", "abcdef"),
         "abc", 3},
        {"a byte-order mark before another header", Reply("\xEF\xBB\xBFX-A: 1\r\nContent-Length: 3\r\n", "abcdef"),
         "abc", 3},
        // No Content-Length for either reader: the body runs to the close.
        {"a Content-Length line that is a comment", Reply(";Content-Length: 3\r\n", "abcdef"), "abcdef", -1},
        {"a Content-Length line that is a section", Reply("[Content-Length: 3]\r\n", "abcdef"), "abcdef", -1},
        {"a Content-Length behind '=' in a value", Reply("X-A=Content-Length: 3\r\n", "abcdef"), "abcdef", -1},
        {"a 0x7F byte in another header", Reply("X-A: a\x7f" "b\r\nContent-Length: 3\r\n", "abcdef"), "abc", 3},
        {"a name of more than a token", Reply("X Note (1): a\r\nContent-Length: 3\r\n", "abcdef"), "abc", 3},
        {"a vertical tab in another header", Reply("X-A: a\v\r\nContent-Length: 3\r\n", "abcdef"), "abc", 3},
        {"'=' in a line of an interim reply, which nothing reads",
         "HTTP/1.1 100 Continue\r\nX=1\r\n\r\n" + Reply("Content-Length: 3\r\n", "abcdef"), "abc", 3},
        // Joined to the line before, as an HTTP/1.1 reader joins it, a folded
        // line is part of that header's value: no second Content-Length.
        {"a folded line", Reply("X-A: a\r\n Content-Length: 5\r\nContent-Length: 3\r\n", "abcdef"), "abc", 3},
        {"no length, a line of words", Reply("Just some words\r\n", "to the end"), "to the end", -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        LoopbackServer server({{{c.reply}}});
        const std::string host = server.Host();
        HttpRecorder recorder;
        NHttpRequest request = RecordedRequest(recorder, host);
        RunRequest(request, server.Port());
        EXPECT_EQ(recorder.Events(), (Strings{"reply", "progress"}));
        EXPECT_EQ(recorder.body, c.body);
        // Tells how the body came to its end: "abcdef" with -1 was read to the close, while the
        // same text with a length would have been cut.
        EXPECT_EQ(recorder.expectedTotal, c.expected);
        // No case of this test may fail, and the fixture with its log folder is made anew for each
        // test, so one "failed:" anywhere in the log is an error.
        EXPECT_EQ(Log().find("failed:"), std::string::npos) << Log();
    }
    EXPECT_TRUE(WaitForNoRequests());
}

// Lines without ':' or '=' are skipped, and each other line gives a trimmed
// name and value, as the line reader reads them: the status line and a line
// it takes for a comment give none; a section header's line gives its whole
// text before the split.
TEST(NHttpMgr, EachHeaderLineGivesTheNameAndValueTheLineReaderReads)
{
    // Holds one line of each kind. In the X-B line the blank and tab before the colon, and the
    // vertical tab, blanks and 0x7F byte around the value, are trimmed away, which leaves "X-B"
    // and "b".
    const std::string reply = Reply("X-Debug=1\r\n;X-Note: 1\r\n[X-Note]: 2\r\nX-A=b: c\r\nX-B \t:\v b\x7f \r\n"
                                    "X-Words\r\ncontent-length: 3\r\n",
                                    "abc");
    // Filled by hand in place of a receive loop, so the header code is tested without a server.
    NHttpTransfer transfer;
    transfer.received.assign(reply.begin(), reply.end());
    // The copy above leaves out the string's closing zero byte, so it is added as a byte of its
    // own.
    transfer.received.push_back('\0');
    // Has to succeed before anything below makes sense: without a complete header block there are
    // no names to look up.
    ASSERT_TRUE(NHttpMgr::FindHeaderBlock(transfer));
    EXPECT_EQ(transfer.headerFault, "");
    // The reply spells the name in lower case, and the table below looks it up as
    // "Content-Length": names are compared without regard to case.
    EXPECT_EQ(transfer.contentLength, 3);
    const struct
    {
        const char* name;
        const char* value; // null: none
    } cases[] = {
        {"X-Debug", "1"},        {";X-Note", nullptr}, {"X-Note", nullptr},        {"[X-Note]", "2"},
        {"X-A", "b: c"},         {"X-B", "b"},         {"X-Words", nullptr},       {"Content-Length", "3"},
        {"HTTP/1.1 200 OK", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const char* value = NHttpMgr::FindHeader(transfer, c.name);
        // A null answer is turned into "(none)" on both sides, because a std::string must not be
        // built from a null pointer and a missing header has to differ from an empty value.
        EXPECT_EQ(value ? std::string(value) : "(none)", c.value ? c.value : "(none)");
    }
}

// The framing a server may wrap a reply in: transfer codings as a list with
// chunked last, what may follow a chunk's size, and interim replies before the
// final one. A body is handed on only when the client has taken off every
// coding; anything else fails, named in the log.
TEST_F(NHttpReplyFaults, TransferCodingsChunkSizeLinesAndInterimReplies)
{
    // A complete chunked body: a chunk of five bytes, the last chunk of size 0 and the blank line
    // that ends the trailers. Cases that use it can fail only through their headers.
    const std::string hello = "5\r\nhello\r\n0\r\n\r\n";
    const std::string continued = "HTTP/1.1 100 Continue\r\n\r\n";
    // The part of the message that follows the coding's name, for cases in which it does not
    // matter which coding is named.
    const char* notDecoded = "is not one this client decodes";
    const char* notExtension = "chunked body refused: a chunk's size is followed by something other than chunk "
                               "extensions";
    // Chunked has to be the one coding given, in any case and with empty list items allowed around
    // it; identity is refused too, although the request's TE line lists it. A quoted extension
    // value may hold a ';' or an escaped quote without ending there. Replies 100 and 103 are
    // skipped with their headers, so the 99 in the 103 reply is not the body's length, while 101
    // is taken as the final reply and fails by its status.
    const struct
    {
        const char* what;
        std::vector<std::string> pieces;
        const char* body; // null: the request fails
        const char* line; // in the log when it fails
    } cases[] = {
        // Transfer codings.
        {"gzip, then chunked", {Reply("Transfer-Encoding: gzip, chunked\r\n", hello)}, nullptr,
         "failed: its transfer coding \"gzip\" is not one this client decodes"},
        {"codings in any case and with blanks", {Reply("Transfer-Encoding: GZIP ,\tChunked\r\n", hello)}, nullptr,
         "its transfer coding \"GZIP\" is not"},
        {"codings on two lines", {Reply("Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n", hello)},
         nullptr, notDecoded},
        {"codings on a folded line", {Reply("Transfer-Encoding: chunked,\r\n gzip\r\n", hello)}, nullptr,
         notDecoded},
        {"chunked, then gzip", {Reply("Transfer-Encoding: chunked, gzip\r\n", hello)}, nullptr, notDecoded},
        {"gzip alone, with a length", {Reply("Transfer-Encoding: gzip\r\nContent-Length: 5\r\n", "hello")}, nullptr,
         notDecoded},
        {"identity", {Reply("Transfer-Encoding: identity\r\n", "hello")}, nullptr, notDecoded},
        {"chunked twice", {Reply("Transfer-Encoding: chunked, chunked\r\n", hello)}, nullptr,
         "failed: its Transfer-Encoding gives chunked more than once"},
        {"no coding at all", {Reply("Transfer-Encoding: ,\r\n", "hello")}, nullptr,
         "failed: its Transfer-Encoding names no coding"},
        {"empty list items around chunked", {Reply("Transfer-Encoding: , CHUNKED ,\r\n", hello)}, "hello", nullptr},
        // What follows a chunk's size.
        {"junk after the size", {Reply("Transfer-Encoding: chunked\r\n", "5zz\r\nhello\r\n0\r\n\r\n")}, nullptr,
         notExtension},
        {"junk after the last chunk's size", {Reply("Transfer-Encoding: chunked\r\n", "5\r\nhello\r\n0zz\r\n\r\n")},
         nullptr, notExtension},
        {"a blank after the size", {Reply("Transfer-Encoding: chunked\r\n", "5 \r\nhello\r\n0\r\n\r\n")}, nullptr,
         notExtension},
        {"a separator without an extension", {Reply("Transfer-Encoding: chunked\r\n", "5;\r\nhello\r\n0\r\n\r\n")},
         nullptr, notExtension},
        {"an extension without its value", {Reply("Transfer-Encoding: chunked\r\n", "5;a=\r\nhello\r\n0\r\n\r\n")},
         nullptr, notExtension},
        {"an unclosed quoted value",
         {Reply("Transfer-Encoding: chunked\r\n", "5;a=\"open\r\nhello\r\n0\r\n\r\n")}, nullptr, notExtension},
        {"extensions with blanks, quotes and no value",
         {Reply("Transfer-Encoding: chunked\r\n",
                "5 ;\tname = \"a \\\"quoted\\\"; value\" ;flag\r\nhello\r\n0;last=1\r\n\r\n")},
         "hello", nullptr},
        // Interim replies.
        {"100 Continue before the reply", {continued + Reply("Content-Length: 5\r\n", "hello")}, "hello", nullptr},
        {"interim replies with headers of their own",
         {"HTTP/1.1 103 Early Hints\r\nLink: </a.css>\r\nContent-Length: 99\r\n\r\n" + continued +
          Reply("Content-Length: 2\r\n", "ok")},
         "ok", nullptr},
        {"an interim reply split across receives",
         {"HTTP/1.1 100 Cont", "inue\r\n\r\nHTTP/1.1 200 OK\r\n", "Transfer-Encoding: chunked\r\n\r\n" + hello},
         "hello", nullptr},
        {"an interim reply, then an error", {continued + "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone"},
         nullptr, "failed: status 404"},
        {"only an interim reply", {continued}, nullptr, ": the connection closed within the header block"},
        {"101 Switching Protocols", {"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n\r\n" +
                                     Reply("Content-Length: 2\r\n", "ok")},
         nullptr, "failed: status 101"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The body decides the events: a case with one must end in "reply" and "progress", a case
        // without one in "failure" alone.
        ExpectReply(c.pieces, c.body ? Strings{"reply", "progress"} : Strings{"failure"}, c.body, c.line);
    }
    EXPECT_TRUE(WaitForNoRequests());
}

// Interim replies are header bytes: the body and its progress start after the
// final reply's header block.
TEST(NHttpMgr, ProgressCountsTheBodyAfterInterimReplies)
{
    // The interim block is 21 characters and two line ends, 25 bytes. Were they counted as body,
    // progress would end at 30 of 5.
    LoopbackServer server({{{"HTTP/1.1 100 Continue\r\n\r\n" + Reply("Content-Length: 5\r\n", "hello")}}});
    const std::string host = server.Host();
    HttpRecorder recorder;
    NHttpRequest request = RecordedRequest(recorder, host);
    RunRequest(request, server.Port());
    // Ends the test when there was no progress call, since back() on an empty vector is undefined.
    ASSERT_EQ(recorder.Events(), (Strings{"reply", "progress"}));
    EXPECT_EQ(recorder.expectedTotal, 5);
    EXPECT_EQ(recorder.progress.back().received, 5);
    EXPECT_EQ(recorder.progress.back().expected, 5);
}

// A table of names that took in header text would grow with whatever servers send, so the size of
// the hashed-string table is compared before and after a reply full of new names.
TEST(NHttpMgr, ReplyHeadersStayWithTheReplyAndLeaveNoNames)
{
    // Unique names and values, as a hostile server would send them.
    std::string head;
    // Gives 300 lines, each with a name and a value that no other line has: for i = 2,
    // "X-Unique-2-q7: value-15838-z3".
    for (int i = 0; i < 300; ++i)
        head += "X-Unique-" + std::to_string(i) + "-q7: value-" + std::to_string(i * 7919) + "-z3\r\n";
    const std::string framing = "Content-Type: text/plain\r\nContent-Length: 2\r\n";
    // Two replies for two connections, in this order: the plain one first, then the same framing
    // with the 300 lines before it.
    LoopbackServer server({{{Reply(framing, "ok")}}, {{Reply(head + framing, "ok")}}});
    const std::string host = server.Host();
    // A first request makes whatever names a request itself needs.
    HttpRecorder first;
    NHttpRequest plain = RecordedRequest(first, host);
    RunRequest(plain, server.Port());
    // Counted after the first request, because names that the client makes once for its own use
    // would otherwise look like names taken from the reply.
    const int before = NHashedStringTable::GetInstance()->GetStats().total;
    HttpRecorder recorder;
    NHttpRequest request = RecordedRequest(recorder, host);
    RunRequest(request, server.Port());
    EXPECT_EQ(recorder.Events(), (Strings{"reply", "progress"}));
    EXPECT_EQ(recorder.body, "ok");
    // The total is the same as before: neither the 300 names nor the 300 values became hashed
    // strings.
    EXPECT_EQ(NHashedStringTable::GetInstance()->GetStats().total, before);
}

// The server accepts the connection and reads the request but answers nothing, so it is the wait
// for the reply that runs out, not the connecting.
TEST(NHttpMgr, SilentPeerTimesOutThenFails)
{
    // No pieces, then 8 seconds of silence: far longer than the time-out of half a second. The
    // test does not last that long, because the server's destructor breaks off the wait.
    LoopbackServer server({{{}, 8000}});
    const std::string host = server.Host();
    HttpRecorder recorder;
    NHttpRequest request = RecordedRequest(recorder, host);
    request.timeout = 0.5f;
    RunRequest(request, server.Port());
    // A time-out is reported twice, first as itself and then as a failure, so clean-up in
    // onFailure covers time-outs as well.
    EXPECT_EQ(recorder.Events(), (Strings{"timeout", "failure"}));
}

TEST(NHttpMgr, TheTimeOutBoundsTheWholeRequestNotOnlyTheSilence)
{
    // A byte every 20 ms: never long silent, but the reply takes over 2 s.
    std::vector<std::string> trickle;
    // The reply is 17 + 20 + 2 header bytes and 80 of body, 119 in all, so 118 pauses of 20 ms
    // make about 2.4 seconds.
    for (char c : Reply("Content-Length: 80\r\n", std::string(80, 'x')))
        trickle.emplace_back(1, c);
    const struct
    {
        const char* what;
        ScriptedReply reply;
        // Well below what the reply takes and far above the 20 ms between two bytes: a limit that
        // started again with each byte received would not run out in the trickle case.
        float timeout;
    } cases[] = {
        {"a peer that stops mid reply", {{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"}, 8000}, 0.3f},
        {"a peer that sends a byte now and then", {trickle}, 0.4f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        LoopbackServer server({c.reply});
        const std::string host = server.Host();
        HttpRecorder recorder;
        NHttpRequest request = RecordedRequest(recorder, host);
        request.timeout = c.timeout;
        RunRequest(request, server.Port());
        EXPECT_EQ(recorder.Events(), (Strings{"timeout", "failure"}));
        // The "abc" that arrived before the time-out is not handed on as a body.
        EXPECT_FALSE(recorder.hasBody);
    }
}

// Neither a refused connection nor an unknown host counts as a time-out: the caller gets a failure
// and nothing else.
TEST(NHttpMgr, UnreachableHostsFailWithoutOtherCallbacks)
{
    uint16_t refused = 0;
    // Listening fills in a free port and closing gives it up again, which leaves a port number
    // with no listener to accept the connection.
    PlatformSocketClose(PlatformTcpListenLoopback(refused));
    const struct
    {
        std::string host;
        uint16_t port;
    } cases[] = {
        {"127.0.0.1", refused},
        {"quillet.invalid", NHttpMgr::kPort},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.host);
        HttpRecorder recorder;
        // The host text belongs to the table, which outlives the request; the request keeps just a
        // pointer to it.
        NHttpRequest request = RecordedRequest(recorder, c.host);
        RunRequest(request, c.port);
        EXPECT_EQ(recorder.Events(), Strings{"failure"});
    }
}

// The host is a name only: a port written after it is no way to another port.
TEST(NHttpMgr, APortInTheHostNameIsNotConnectedTo)
{
    LoopbackServer server({{{Reply("Content-Length: 2\r\n", "ok")}}});
    // Written as address, colon and the port where a server really listens, so a client that split
    // the text at the colon would get its reply.
    const std::string host = server.Host() + ":" + std::to_string(server.Port());
    HttpRecorder recorder;
    NHttpRequest request = RecordedRequest(recorder, host);
    // Started without a port and therefore not through RunRequest, which passes one: the server's
    // port then appears in the host text and nowhere else.
    const NHttpRequestHandle handle = NHttpMgr::StartRequest(request);
    ASSERT_TRUE(handle);
    ASSERT_TRUE(handle->TryLockFor(60.0));
    handle->Unlock();
    EXPECT_EQ(recorder.Events(), Strings{"failure"});
    EXPECT_TRUE(server.Requests().empty());
}

TEST(NHttpMgr, ProgressMarksEveryStep)
{
    // 250 bytes in all, header block included.
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 210\r\n\r\n";
    // Guards the sum the test rests on: 40 header bytes and 210 of body make 250.
    ASSERT_EQ(head.size(), 40u);
    LoopbackServer server({{{head + std::string(210, 'x')}}});
    const std::string host = server.Host();
    HttpRecorder recorder;
    NHttpRequest request = RecordedRequest(recorder, host);
    // In 250 bytes, steps of 100 are passed twice, at 100 and at 200; with the closing call that
    // makes the three entries expected below.
    request.progressStep = 100;
    RunRequest(request, server.Port());
    // Has to hold before the entries are indexed.
    ASSERT_EQ(recorder.progress.size(), 3u);
    // The marks on the way may report the length as known or as not yet known; either state is
    // accepted here.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(recorder.progress[i].state == kHttpProgressUnknownLength ||
                    recorder.progress[i].state == kHttpProgressKnownLength);
    EXPECT_EQ(recorder.progress[2].state, kHttpProgressFinished);
    // The last entry counts the body alone, 210 and not 250.
    EXPECT_EQ(recorder.progress[2].received, 210);
    EXPECT_EQ(recorder.progress[2].expected, 210);
}

// Checks the promise that RunRequest and the callers of StartRequest build on: whoever gets the
// request's mutex finds its callbacks done.
TEST(NHttpMgr, RequestMutexIsHeldUntilTheLastCallback)
{
    // The connection stays open for 300 ms after the reply, which keeps the request running beyond
    // the 50 ms of the first try for the lock.
    LoopbackServer server({{{Reply("Content-Length: 2\r\n", "ok")}, 300}});
    const std::string host = server.Host();
    HttpRecorder recorder;
    NHttpRequest request = RecordedRequest(recorder, host);
    const NHttpRequestHandle handle = NHttpMgr::StartRequest(request, server.Port());
    ASSERT_TRUE(handle);
    // StartRequest also stores the handle in the caller's request, so the mutex can be reached
    // through either.
    EXPECT_EQ(request.mutex, handle);
    // Fails because the worker holds the mutex from the start of the request.
    EXPECT_FALSE(handle->TryLockFor(0.05));
    EXPECT_GE(NHttpMgr::GetRunningCount(), 1);
    ASSERT_TRUE(handle->TryLockFor(60.0));
    EXPECT_EQ(recorder.Events(), (Strings{"reply", "progress"}));
    // Taken by this thread in the line before, so it has to be given back here.
    handle->Unlock();
    EXPECT_TRUE(WaitForNoRequests());
}

// Downloads to a file. The bytes are gathered in file.bin.part and take the place of file.bin once
// the download has passed its checks, so the tests look at both files after each run. A test may
// call Download several times: the files stay from one call to the next, while the server and the
// recorder are replaced.
class NHttpDownload : public ::testing::Test
{
protected:
    // Downloads into the temporary folder's "file.bin" from one scripted reply.
    HttpRecorder& Download(std::vector<std::string> pieces, int rangeStart = 0, bool resume = false,
                           const char* checksum = nullptr, float timeout = 5.0f, int silentMs = 0)
    {
        // Kept as a member so that a test can read the request it received after Download has
        // returned.
        mServer = std::make_unique<LoopbackServer>(std::vector<ScriptedReply>{{std::move(pieces), silentMs}});
        // A member because the request points into its text while the worker runs.
        mHost = mServer->Host();
        // A new recorder for each call, so events do not add up over several downloads. The
        // reference returned is good until the next call replaces it.
        mRecorder = std::make_unique<HttpRecorder>();
        NHttpRequest request = RecordedRequest(*mRecorder, mHost);
        mFinal = mFolder / "file.bin";
        request.downloadPath = mFinal.c_str();
        // Independent of resume: the start of the range says what to ask the server for, resume
        // whether the part file is kept and added to.
        request.rangeStart = rangeStart;
        request.resume = resume ? 1 : 0;
        request.expectedChecksum = checksum;
        request.timeout = timeout;
        RunRequest(request, mServer->Port());
        return *mRecorder;
    }

    // The progress states in the order reported, to compare a run's steps with a list.
    std::vector<int32_t> States() const
    {
        std::vector<int32_t> states;
        for (const HttpRecorder::Progress& p : mRecorder->progress)
            states.push_back(p.state);
        return states;
    }

    std::string Final() const { return TempFolder::ReadFile(mFinal); }
    std::string Part() const { return TempFolder::ReadFile(mFinal + ".part"); }
    bool PartExists() const { return FileExists((mFinal + ".part").c_str()); }

    TempFolder mFolder;
    std::string mFinal;
    std::string mHost;
    std::unique_ptr<LoopbackServer> mServer;
    std::unique_ptr<HttpRecorder> mRecorder;
};

TEST_F(NHttpDownload, VerifiedDownloadReplacesTheFinalFileAndReportsSuccess)
{
    mFolder.WriteFile("file.bin", "OLD");
    HttpRecorder& recorder = Download({Reply("Content-Length: 8\r\n", "ABCDEFGH")});
    EXPECT_EQ(recorder.Events(), (Strings{"reply", "progress"}));
    // The body went to the file, so onReply is called with a null body and a caller has to read
    // the result from disk.
    EXPECT_FALSE(recorder.hasBody);
    EXPECT_EQ(Final(), "ABCDEFGH");
    // No part file is left after success, so one that exists belongs to a download that did not
    // finish.
    EXPECT_FALSE(PartExists());
}

TEST_F(NHttpDownload, FailedDownloadsKeepTheOldFile)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> pieces;
    };
    // In the case with both framings the chunked text is 3 + 4 + 3 + 2 = 12 bytes long, exactly
    // the Content-Length given, so a check of the length alone would accept it.
    const Case cases[] = {
        {"error status", {"HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found"}},
        {"truncated body", {Reply("Content-Length: 10\r\n", "ABCDE")}},
        {"no length", {Reply("", "ABCDEFGH")}},
        {"more than the length", {Reply("Content-Length: 2\r\n", "ABCDEFGH")}},
        {"chunked body", {Reply("Transfer-Encoding: chunked\r\n", "2\r\nAB\r\n0\r\n\r\n")}},
        // The chunks override the length: their framing must not become the file.
        {"chunked body with a length that covers its framing",
         {Reply("Transfer-Encoding: chunked\r\nContent-Length: 12\r\n", "2\r\nAB\r\n0\r\n\r\n")}},
        {"a coding the client does not decode", {Reply("Transfer-Encoding: gzip\r\nContent-Length: 8\r\n", "ABCDEFGH")}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Written again for each case, so a case that did replace the file cannot spoil the ones
        // after it.
        mFolder.WriteFile("file.bin", "OLD");
        HttpRecorder& recorder = Download(c.pieces);
        EXPECT_EQ(recorder.Events(), Strings{"failure"});
        EXPECT_EQ(Final(), "OLD");
    }
}

TEST_F(NHttpDownload, AnInterimReplyBeforeTheDownloadIsSkipped)
{
    mFolder.WriteFile("file.bin", "OLD");
    HttpRecorder& recorder = Download({"HTTP/1.1 100 Continue\r\n\r\n" + Reply("Content-Length: 8\r\n", "ABCDEFGH")});
    ASSERT_EQ(recorder.Events(), (Strings{"reply", "progress"}));
    EXPECT_EQ(Final(), "ABCDEFGH");
    // Eight bytes of body; the interim reply's bytes are neither counted nor written to the file.
    EXPECT_EQ(mRecorder->progress.back().received, 8);
}

TEST_F(NHttpDownload, TimedOutDownloadNeverReplaces)
{
    mFolder.WriteFile("file.bin", "OLD");
    // Four of the eight bytes announced arrive, then the server is silent for 8 seconds against a
    // time-out of 0.3.
    HttpRecorder& recorder = Download({Reply("Content-Length: 8\r\n", "ABCD")}, 0, false, nullptr, 0.3f, 8000);
    EXPECT_EQ(recorder.Events(), (Strings{"timeout", "failure"}));
    EXPECT_EQ(Final(), "OLD");
    // What arrived stays in the part file, where a later download with resume can go on from byte
    // 4.
    EXPECT_EQ(Part(), "ABCD");
}

TEST_F(NHttpDownload, ResumeSendsTheRangeAndAppends)
{
    // Four bytes are already there, which is why the download starts at 4: the range has to begin
    // where the part file ends.
    mFolder.WriteFile("file.bin.part", "ABCD");
    HttpRecorder& recorder =
        Download({"HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 4-7/8\r\nContent-Length: 4\r\n\r\nEFGH"}, 4,
                 true);
    // Shows that the start reached the server; the 206 reply is scripted and would come for any
    // range.
    EXPECT_EQ(Header(mServer->Requests()[0], "Range"), "bytes=4-");
    EXPECT_EQ(recorder.Events(), (Strings{"reply", "progress"}));
    // Built from both halves, although the reply's Content-Length of 4 counts just the second one.
    EXPECT_EQ(Final(), "ABCDEFGH");
}

TEST_F(NHttpDownload, ResumeRefusesAServerThatIgnoredTheRange)
{
    mFolder.WriteFile("file.bin", "OLD");
    mFolder.WriteFile("file.bin.part", "ABCD");
    // The server answers 200 with the file from its start. Added to the part, that would give
    // "ABCDABCDEFGH", so the status has to be refused even though its length is right.
    HttpRecorder& recorder = Download({Reply("Content-Length: 8\r\n", "ABCDEFGH")}, 4, true);
    EXPECT_EQ(recorder.Events(), Strings{"failure"});
    EXPECT_EQ(Final(), "OLD");
    // The part file is left as it was, so a resume can be tried again.
    EXPECT_EQ(Part(), "ABCD");
}

TEST_F(NHttpDownload, WithoutResumeAnOldPartFileIsDiscarded)
{
    // Without resume the part file starts empty; if the old bytes stayed, the result would be
    // "staleABCDEFGH".
    mFolder.WriteFile("file.bin.part", "stale");
    Download({Reply("Content-Length: 8\r\n", "ABCDEFGH")});
    EXPECT_EQ(Final(), "ABCDEFGH");
}

// The three blocks build on one another: the first leaves the file.bin that the second is compared
// with, and the third puts an old file in its place. Their order matters.
TEST_F(NHttpDownload, ChecksumStates)
{
    // XOR of the little-endian words of "ABCDEFGH": 0x44434241 ^ 0x48474645.
    const char* good = "0c040404";
    {
        SCOPED_TRACE("matches, no final file");
        HttpRecorder& recorder = Download({Reply("Content-Length: 8\r\n", "ABCDEFGH")}, 0, false, good);
        // The check is reported before its outcome, and the finishing call comes last.
        EXPECT_EQ(States(), (std::vector<int32_t>{kHttpProgressChecking, kHttpProgressChecksumGood,
                                                  kHttpProgressFinished}));
        // The check runs before the reply is reported, so by the time of onReply the checksum has
        // been accepted.
        EXPECT_EQ(recorder.Events().front(), "progress");
        EXPECT_EQ(Final(), "ABCDEFGH");
    }
    {
        SCOPED_TRACE("matches the final file");
        Download({Reply("Content-Length: 8\r\n", "ABCDEFGH")}, 0, false, good);
        // The file from the block above already has these bytes, so the outcome is reported as the
        // same and not as good; the request still finishes as a success.
        EXPECT_EQ(States(), (std::vector<int32_t>{kHttpProgressChecking, kHttpProgressSameAsFinal,
                                                  kHttpProgressFinished}));
    }
    {
        SCOPED_TRACE("differs");
        mFolder.WriteFile("file.bin", "OLD");
        // The length is right, so the checksum alone can refuse this body. X is 0x58 where H is
        // 0x48, which makes the XOR 1c040404 instead of 0c040404.
        HttpRecorder& recorder = Download({Reply("Content-Length: 8\r\n", "ABCDEFGX")}, 0, false, good);
        // A bad checksum ends the list: there is no finishing entry, and a failure follows.
        EXPECT_EQ(States(), (std::vector<int32_t>{kHttpProgressChecking, kHttpProgressChecksumBad}));
        EXPECT_EQ(recorder.Events().back(), "failure");
        EXPECT_EQ(Final(), "OLD");
        // The refused bytes stay in the part file and do not reach file.bin.
        EXPECT_EQ(Part(), "ABCDEFGX");
    }
}
