#pragma once
// NHttpMgr: the engine's small HTTP/1.1 client. StartRequest copies a request
// record and runs it on a thread of its own ("HTTP Thread"): resolve the host,
// connect to its port 80, send one request, receive until the peer closes or
// the time-out strikes, split headers from body, decode the body
// (Content-Length or chunked) and report through the record's callbacks, or
// stream the body into a ".part" file that replaces the final file only once
// the download is verified.
//
// The time-out bounds the whole request from the moment its worker starts
// (connect, send and every receive share it), so a silent peer, or one that
// trickles a byte now and then, ends in onTimeout and onFailure, never in a
// hung thread or a late success. Interim replies (1xx but 101) are skipped
// for the final one. A final reply whose status is not 2xx, that breaks off
// early (no byte at all, or within its header block), whose transfer codings
// are any but chunked alone, or that cannot be decoded is a failure, logged
// with what was wrong; only a body that arrived whole reaches onReply.
// Credentials are never sent: this client speaks plain HTTP only.
//
// Shared state: one client mutex (made on first use, never destroyed) guards
// the count of running request threads, which the engine's shutdown waits
// on. Each request also has its own mutex, held for its worker from start to
// end. A reply's headers belong to the worker's copy alone.

#include "online/NHttpRequest.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The worker's private copy of a request: the record, with its texts pointing
// into the strings owned here, and the reply as it arrives.
struct NHttpTransfer
{
    NHttpTransfer() = default;
    NHttpTransfer(const NHttpTransfer&) = delete;
    NHttpTransfer& operator=(const NHttpTransfer&) = delete;
    // Wipes the credentials before their memory is freed.
    ~NHttpTransfer();

    NHttpRequest request;
    uint16_t port = 80;           // another only in tests (StartRequest)
    std::string host, path, referer, contentType, downloadPath, expectedChecksum, userName, password;
    std::vector<char> sendBody;
    std::vector<char> received;   // the reply held in memory, a zero byte after it
    std::vector<char> body;       // the decoded body, a zero byte after it
    int64_t contentLength = -1;   // "Content-Length", -1 while unknown
    size_t headerStart = 0;       // where the final reply's header block starts, after interim 1xx replies
    bool headersDone = false;     // the final reply's header block has been seen
    bool chunked = false;         // "Transfer-Encoding" names chunked, its only coding
    std::string headerFault;      // why the header block cannot be accepted; empty when it can
};

class NHttpMgr
{
public:
    // Longest header block and longest reply kept in memory; more is a failure.
    static constexpr int32_t kMaxHeaderBytes = 64 * 1024;
    static constexpr int32_t kMaxReplyBytes = 8 * 1024 * 1024;
    static constexpr int32_t kReceiveBytes = 1024; // one receive
    static constexpr uint16_t kPort = 80;

    // Starts a request and returns its mutex (see NHttpRequestMutex), which is
    // also stored in request.mutex; null, with nothing started, when the
    // thread cannot be started. The programs always connect to port 80; only
    // tests give another port, their loopback server's.
    static NHttpRequestHandle StartRequest(NHttpRequest& request, uint16_t port = kPort);
    // The worker's copy with every text and the send body duplicated.
    static std::unique_ptr<NHttpTransfer> CopyRequest(const NHttpRequest& request);
    // The bytes to send: request line, headers, blank line and, for POST, the
    // body and one more CR LF that "Content-Length" does not count.
    static std::string BuildRequestText(const NHttpRequest& request);
    // The line reader's callback (NIniParser) for the field lines of the
    // header block (context: the NHttpTransfer): stores value under name in
    // the transfer's headers. "Transfer-Encoding" lines add to the list of
    // the lines before them instead of replacing it.
    static void StoreHeader(const char* section, const char* name, const char* value, void* context);
    // Looks for the blank line that ends the final reply's header block in
    // the bytes received so far (lines end in CR LF or a bare LF), stepping
    // over interim replies (status 1xx but 101: they have no body). When
    // found: zeroes the blank line, sets the header lengths (to where the body
    // starts) and the status code, and reads the field lines with the line
    // reader (NIniParser, each split at its first ':' or '=', name and value
    // trimmed; a line with neither is skipped), folded lines first joined to
    // the ones before them, and so "Content-Length" and the transfer codings.
    // A block the client cannot accept leaves its reason in headerFault: one
    // that is no HTTP (a status line that is not "HTTP/" digit "." digit and
    // a code from 100 to 599), or one the line reader would frame otherwise
    // than an HTTP/1.1 reader (a bare CR or a NUL byte; a line from which
    // one of the two takes a Content-Length or Transfer-Encoding and the
    // other not the same one: one the line reader splits at an '=', or whose
    // name or value it takes bytes out of), or whose framing is unknown (a
    // Content-Length that is no byte count, two different Content-Length
    // values, a transfer coding other than one chunked last). Other lines
    // the two read otherwise are stored as the line reader reads them. True
    // once the block has been seen.
    static bool FindHeaderBlock(NHttpTransfer& transfer);
    // Decodes the body of a reply that has ended into transfer.body, bounded
    // by the bytes received: by its chunks, else its "Content-Length", else
    // up to the close; a 204 reply has none. False, logged, when there is no
    // reply to decode (the connection closed before a byte, or within the
    // header block) or it cannot be decoded whole (a chunk or a length beyond
    // the data, a malformed chunk); false without a line when its header
    // block was refused (headerFault, which the caller reports). Chunk sizes
    // may carry leading zeros, and only chunk extensions may follow them;
    // more than 8 significant hex digits are refused.
    static bool ParseResponseHeaders(NHttpTransfer& transfer);
    // The value of a header, or null when the reply did not send it.
    static const char* FindHeader(const NHttpTransfer& transfer, const char* name);

    // Requests whose thread has not ended yet, read under the client mutex.
    static int32_t GetRunningCount();

private:
    static int RequestThread(void* transfer);
};
