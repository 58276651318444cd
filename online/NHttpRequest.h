#pragma once
// The request record of the HTTP client (NHttpMgr): a caller fills one, hands
// it to NHttpMgr::StartRequest and may drop it as soon as that returns; the
// worker thread keeps its own copy of every text and of the send body.
//
// Texts are zero-terminated; a null text means "absent". Outputs are written
// on the worker's copy only, never on the caller's record (StartRequest stores
// the request mutex in both). The callbacks run on the request's "HTTP
// Thread"; a callback that touches main-thread state hands it over itself.

#include "core/NString.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

// The request's own lock: StartRequest takes it for the worker before the
// thread starts, and the worker releases it after its last callback, so
// whoever locks it afterwards knows the request has finished. Unlike an
// ordinary mutex it may be released by another thread than the one that took it.
class NHttpRequestMutex
{
public:
    void Lock();
    // False when it was not free within seconds.
    bool TryLockFor(double seconds);
    void Unlock();

private:
    std::mutex mMutex;
    std::condition_variable mReleased;
    bool mHeld = false;
};
using NHttpRequestHandle = std::shared_ptr<NHttpRequestMutex>;

// The header lines of a reply, name -> value. They live with the reply and go
// with it: nothing a server sends enters a table of the process. Names compare
// without regard to ASCII case; a later line replaces an earlier one of the
// same name.
class NHttpHeaders
{
public:
    void Set(const char* name, const char* value);
    // The value, or null when the reply did not send the header.
    const char* Find(const char* name) const;
    size_t GetCount() const { return mLines.size(); }
    void Clear() { mLines.clear(); }

private:
    std::map<std::string, std::string> mLines; // lower-case name -> value
};

enum NHttpMethod : uint32_t
{
    kHttpGet = 1,
    kHttpPost = 2,
};

enum NHttpStatus : int32_t
{
    kHttpSubmitted = 1, // as the caller hands the record over
    kHttpEnded = 2,     // set on the worker's copy once the transfer has ended
};

// Fourth argument of onProgress.
enum NHttpProgressState : int32_t
{
    kHttpProgressUnknownLength = 0, // a step passed before any "Content-Length"
    kHttpProgressKnownLength = 1,   // a step passed; the length is known
    kHttpProgressFinished = 2,      // reply delivered or download complete
    kHttpProgressChecking = 3,      // a download is complete; its checksum check begins
    kHttpProgressChecksumBad = 4,   // the part file differs from expectedChecksum
    kHttpProgressSameAsFinal = 5,   // the part file matches the existing final file
    kHttpProgressChecksumGood = 6,  // it matches; the final file differs or is missing
};

// body: the decoded reply body, always followed by a zero byte that bodyLength
// does not count (null when the reply had none); it belongs to the client and
// is freed when the callback returns.
using NHttpReplyFn = void (*)(const char* body, int32_t bodyLength, int32_t expectedTotal, void* user);
using NHttpTimeoutFn = void (*)(void* user);
using NHttpProgressFn = void (*)(int32_t received, int32_t expected, void* user, int32_t state);
using NHttpFailureFn = void (*)(void* user);
// When set, moving the verified part file to its final name is the caller's.
using NHttpDownloadedFn = void (*)(NString finalName, NString partName);

struct NHttpRequest
{
    int32_t status = kHttpSubmitted;
    NHttpRequestHandle mutex;              // written by StartRequest
    uint32_t method = kHttpGet;            // NHttpMethod; others are refused
    const char* host = nullptr;            // name or address to connect to on port 80
    const char* path = nullptr;            // request target
    const char* referer = nullptr;         // always sent ("Referer: ")
    const char* contentType = nullptr;     // POST only; "text/plain" when absent
    char* replyBody = nullptr;             // output (worker's copy): the body onReply receives
    int32_t replyLength = 0;               // output: its length in bytes
    int32_t statusCode = 0;                // output: the status line's code, 0 without one
    int32_t bodyOffset = 0;                // output: where the body starts: header block, blank line and interim replies
    int32_t receivedTotal = 0;             // output: rangeStart + every byte received
    int32_t headerLength = -1;             // output: bodyOffset again; -1 without a header block
    int32_t expectedTotal = -1;            // output: rangeStart + "Content-Length", rangeStart - 1 without
    NHttpHeaders headers;                  // output: the reply's header lines; empty on submission
    const char* sendBody = nullptr;        // POST body
    int32_t sendBodyLength = 0;            // copied only when > 0
    void* replyUser = nullptr;
    void* timeoutUser = nullptr;
    float timeout = 0.0f;                  // seconds the whole request may take from its start; <= 0: none
    void* progressUser = nullptr;
    int32_t progressStep = 0;              // bytes between progress reports; <= 0: none
    void* failureUser = nullptr;
    const char* downloadPath = nullptr;    // the body goes to this file (through ".part")
    const char* expectedChecksum = nullptr; // 8 lower-case hex digits; other lengths skip the check
    uint8_t resume = 0;                    // non-zero keeps an existing ".part" file
    int32_t rangeStart = 0;                // "Range: bytes=%d-"; added to the totals
    NHttpReplyFn onReply = nullptr;
    NHttpTimeoutFn onTimeout = nullptr;
    NHttpProgressFn onProgress = nullptr;
    NHttpFailureFn onFailure = nullptr;
    NHttpDownloadedFn onDownloaded = nullptr;
    const char* userName = nullptr;        // Basic authorisation; never sent over plain HTTP
    const char* password = nullptr;
};
