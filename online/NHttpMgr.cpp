/*
 * Runs plain HTTP requests, each on a worker thread with its own connection and one time-out for
 * the whole exchange. StartRequest copies the caller's request into a transfer, locks the
 * request's mutex, counts the transfer and gives it to RequestThread. There RunTransfer connects,
 * sends the request text and receives until the peer closes, keeping the reply in memory or
 * appending a download's body to a part file. DeliverReply or CompleteDownload then judges the
 * result and runs the callbacks on the worker thread. After that the mutex is unlocked, the
 * transfer freed and gRunningCount lowered, in this order.
 */
#include "online/NHttpMgr.h"
#include "online/NHttpMgr_Internal.h"

#include "core/FileUtil.h"
#include "core/NCoreApp.h"
#include "core/NLog.h"
#include "core/NThreadTagger.h"
#include "core/NTimer.h"
#include "core/TextFormat.h"
#include "online/WebEncoding.h"
#include "platform/Platform.h"
#include "platform/PlatformSocket.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
int32_t gRunningCount = 0; // under the client mutex

// How a transfer ended.
enum class Outcome
{
    kClosed,   // the peer closed the connection after the reply
    kTimedOut, // the request's time-out passed (onTimeout has run)
    kFailed,   // nothing usable: not connected, refused, a receive error, a bad reply
};

void Log(const char* text)
{
    if (NCoreApp::ShouldLog())
        WriteLogLine(text);
}

// Written whatever ShouldLog says, unlike the lines that go through Log.
void LogFailure(const NHttpTransfer& transfer, const char* reason)
{
    WriteLogLine(FormatTempString("HTTP request to %s failed: %s", transfer.host.c_str(), reason));
}

// Header texts may not carry line breaks or other control bytes: they would
// end the line they sit in and start a header of their own.
bool IsHeaderSafe(const std::string& text)
{
    // Where char is signed, a byte such as 0xE9 is negative and would count as below 0x20; the
    // cast lets bytes from 0x80 up pass.
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

std::string FormatNumber(int32_t value, const char* suffix)
{
    char text[24];
    snprintf(text, sizeof(text), "%d%s", value, suffix);
    return text;
}

// The request's clock, started as its worker begins: every wait gets what is
// left of the one time-out.
class Deadline
{
public:
    explicit Deadline(float seconds) : mSeconds(seconds) { mClock.Reset(); }
    // Milliseconds left: -1 without a time-out, 0 once it has passed.
    int LeftMs()
    {
        if (mSeconds <= 0.0f)
            return -1;
        mClock.Update();
        const double left = double(mSeconds) - mClock.GetElapsed();
        // Rounded up, because 0 means the time has passed: with 0.0004 seconds left the result is
        // 1, not 0.
        return left > 0.0 ? int(std::ceil(left * 1000.0)) : 0;
    }

private:
    float mSeconds;
    NTimer mClock;
};

// Runs onTimeout in the middle of the transfer. RunTransfer still ends the request as failed
// afterwards, so a request that timed out gets onTimeout first and onFailure after it.
void TimedOut(const NHttpTransfer& transfer, const char* what)
{
    LogFailure(transfer, what);
    const NHttpRequest& request = transfer.request;
    if (request.onTimeout)
        request.onTimeout(request.timeoutUser);
}

void Append(std::vector<char>& received, const char* bytes, size_t count)
{
    // The buffer must already hold its closing zero, which RunTransfer puts in before receiving,
    // as pop_back on an empty vector is undefined. "abc" plus "de" becomes "abcde" with one zero
    // at the end.
    received.pop_back(); // the zero after the text
    received.insert(received.end(), bytes, bytes + count);
    received.push_back('\0');
}

int32_t ClampToInt32(int64_t value)
{
    // Sizes are counted in 64 bits but callbacks take 32: 3000000000 is reported as 2147483647.
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : int32_t(value);
}

// The state of one running transfer beyond the record.
struct Receiver
{
    explicit Receiver(NHttpTransfer& owner) : transfer(owner) {}

    NHttpTransfer& transfer;
    int64_t total = 0;        // bytes received, headers included
    int64_t mark = 0;         // last progress mark
    FILE* part = nullptr;     // the download's part file while it is written
    std::string partPath;     // downloadPath + ".part"
    bool downloading = false; // body bytes go to the part file
};

void ReportProgress(Receiver& receiver)
{
    const NHttpRequest& request = receiver.transfer.request;
    // A step of 0 would never move the mark, and the loop below would not end.
    if (!request.onProgress || request.progressStep <= 0)
        return;
    // One call for each step passed, all with the same received count. With a step of 1000 and a
    // mark of 0, a total of 2500 gives two calls and leaves the mark at 2000; a total of exactly
    // 1000 gives none.
    while (receiver.total > receiver.mark + request.progressStep)
    {
        receiver.mark += request.progressStep;
        const int64_t received = request.rangeStart + receiver.total;
        // With a known length the headers are taken off the count. Without one they stay in, and
        // the expected size is given as -1.
        if (receiver.transfer.contentLength >= 0)
            request.onProgress(ClampToInt32(received - request.headerLength),
                               ClampToInt32(request.rangeStart + receiver.transfer.contentLength), request.progressUser,
                               kHttpProgressKnownLength);
        else
            request.onProgress(ClampToInt32(received), -1, request.progressUser, kHttpProgressUnknownLength);
    }
}

// The first byte of "Content-Range: bytes <first>-<last>/<size>", or -1.
int64_t ContentRangeStart(NHttpTransfer& transfer)
{
    const char* range = NHttpMgr::FindHeader(transfer, "Content-Range");
    if (!range || strncmp(range, "bytes ", 6) != 0)
        return -1;
    int64_t first = 0;
    int digits = 0;
    for (const char* at = range + 6; *at >= '0' && *at <= '9'; ++at)
    {
        if (++digits > 10)
            return -1;
        first = first * 10 + (*at - '0');
    }
    return digits > 0 ? first : -1;
}

// Whether a download reply may go into the part file: a 2xx with a length
// and no chunks (they are decoded in memory only: their framing must never
// reach the file, and they override any length); when bytes are asked from a
// later start, a 206 that starts there.
bool AcceptsDownloadReply(NHttpTransfer& transfer)
{
    const NHttpRequest& request = transfer.request;
    const int32_t code = request.statusCode;
    if (!transfer.headerFault.empty() || transfer.chunked || code < 200 || code > 299 || transfer.contentLength < 0)
        return false;
    // A 200 brings the file from its first byte, so it fits only a start of 0. With rangeStart
    // 500, a 200 or a 206 that starts elsewhere would put the wrong bytes behind the 500 already
    // in the part file.
    if (request.rangeStart > 0 || code == 206)
        return code == 206 && ContentRangeStart(transfer) == request.rangeStart;
    return true;
}

bool WritePart(Receiver& receiver, const char* bytes, size_t count)
{
    const NHttpTransfer& transfer = receiver.transfer;
    // TakePiece has already added this piece to total, so the test comes before any of it is
    // written. With a length of 100 and 90 bytes in the file, a piece of 20 makes 110 and is
    // refused whole.
    if (receiver.total - transfer.request.headerLength > transfer.contentLength)
    {
        LogFailure(transfer, "more body than its Content-Length");
        return false;
    }
    if (count > 0 && fwrite(bytes, 1, count, receiver.part) != count)
    {
        LogFailure(transfer, "the part file cannot be written");
        return false;
    }
    return true;
}

// The header block has just been seen: a download starts writing its body.
bool StartDownloadBody(Receiver& receiver)
{
    NHttpTransfer& transfer = receiver.transfer;
    if (!AcceptsDownloadReply(transfer))
    {
        LogFailure(transfer, !transfer.headerFault.empty()
                                 ? FormatTempString("download refused: %s", transfer.headerFault.c_str())
                             : transfer.chunked
                                 ? "download refused: its body is chunked"
                                 : FormatTempString("download refused (status %d)", transfer.request.statusCode));
        return false;
    }
    // Append mode keeps the bytes of a resumed download; RunTransfer has checked that the file
    // ends at rangeStart.
    receiver.part = PlatformFileOpen(receiver.partPath.c_str(), "ab");
    if (!receiver.part)
    {
        LogFailure(transfer, "the part file cannot be opened");
        return false;
    }
    receiver.downloading = true;
    const size_t header = size_t(transfer.request.headerLength);
    // The piece that ends the header block may carry the first body bytes. With 512 bytes received
    // and a header of 300, the size is 513 with the closing zero, so 513 - 1 - 300 = 212 bytes go
    // to the file.
    const size_t bytes = transfer.received.size() - 1 - header;
    const bool written = WritePart(receiver, transfer.received.data() + header, bytes);
    // Leaves an empty text with its closing zero. Later body pieces bypass this buffer, so a
    // download's size is not held against kMaxReplyBytes.
    transfer.received.assign(1, '\0');
    return written;
}

// One received piece.
bool TakePiece(Receiver& receiver, const char* bytes, size_t count)
{
    NHttpTransfer& transfer = receiver.transfer;
    // Added first, since both ReportProgress and WritePart work from a total that includes this
    // piece.
    receiver.total += int64_t(count);
    if (receiver.downloading)
    {
        ReportProgress(receiver);
        return WritePart(receiver, bytes, count);
    }
    Append(transfer.received, bytes, count);
    ReportProgress(receiver);
    // Remembered before the search, so that StartDownloadBody runs once, on the piece that
    // completes the header block.
    const bool wasDone = transfer.headersDone;
    if (!NHttpMgr::FindHeaderBlock(transfer))
    {
        // Applies only while the end of the headers has not been found; kMaxReplyBytes takes over
        // afterwards.
        if (transfer.received.size() > size_t(NHttpMgr::kMaxHeaderBytes))
        {
            LogFailure(transfer, "header block too long");
            return false;
        }
        return true;
    }
    if (!wasDone && transfer.request.downloadPath)
        return StartDownloadBody(receiver);
    if (transfer.received.size() > size_t(NHttpMgr::kMaxReplyBytes))
    {
        LogFailure(transfer, "reply too large");
        return false;
    }
    return true;
}

Outcome Receive(Receiver& receiver, PlatformSocket socket, Deadline& deadline)
{
    char piece[NHttpMgr::kReceiveBytes];
    for (;;)
    {
        PlatformYield();
        // Worked out anew on every round, so a server that sends a few bytes at a time cannot
        // stretch the time-out. Without a time-out this is -1.
        const int waitMs = deadline.LeftMs();
        if (waitMs == 0)
        {
            TimedOut(receiver.transfer, "timed out");
            return Outcome::kTimedOut;
        }
        const int ready = PlatformSocketWaitReadable(socket, waitMs);
        // The wait ended with nothing to read. The next round asks the clock again and ends the
        // transfer if the time is up.
        if (ready == 0)
            continue;
        const long count = ready < 0 ? -1 : PlatformSocketReceive(socket, piece, sizeof(piece));
        // Tested ahead of the negative check, so that having no data yet leads to another wait and
        // not to a receive error.
        if (count == kPlatformSocketNoData)
            continue;
        if (count < 0)
        {
            LogFailure(receiver.transfer, "receive error");
            return Outcome::kFailed;
        }
        // The request asked for the connection to be closed, so this is the normal end of a reply.
        // Whether a download is complete is decided later, in CompleteDownload.
        if (count == 0)
            return Outcome::kClosed;
        if (!TakePiece(receiver, piece, size_t(count)))
            return Outcome::kFailed;
    }
}

// Connects and sends the request: kClosed with the socket in outSocket when
// the request went out, else how it failed (no socket then).
Outcome Connect(NHttpTransfer& transfer, PlatformSocket& outSocket, Deadline& deadline)
{
    NHttpRequest& request = transfer.request;
    // Settled before anything goes on the network: the method, host and path must be usable, and
    // the caller's texts that BuildRequestText puts on lines of their own must hold no control
    // bytes.
    const bool usable = (request.method == kHttpGet || request.method == kHttpPost) && !transfer.host.empty() &&
                        !transfer.path.empty() && IsHeaderSafe(transfer.host) && IsHeaderSafe(transfer.path) &&
                        IsHeaderSafe(transfer.referer) && IsHeaderSafe(transfer.contentType);
    if (!usable)
    {
        LogFailure(transfer, "malformed request");
        return Outcome::kFailed;
    }
    // Both must be set for the refusal. With only one of them the request goes out without
    // credentials, as BuildRequestText also wants both.
    if (request.userName && request.password)
    {
        // Basic credentials are readable by anyone on the way; this client has
        // no encrypted transport, so it never sends them.
        LogFailure(transfer, "credentials are never sent over plain HTTP");
        return Outcome::kFailed;
    }
    switch (PlatformTcpConnect(transfer.host.c_str(), transfer.port, deadline.LeftMs(), outSocket))
    {
    case PlatformConnectResult::kConnected:
        break;
    case PlatformConnectResult::kNotFound:
        LogFailure(transfer, "host not found");
        return Outcome::kFailed;
    case PlatformConnectResult::kRefused:
        LogFailure(transfer, "connection refused");
        return Outcome::kFailed;
    case PlatformConnectResult::kTimedOut:
        TimedOut(transfer, "connect timed out");
        return Outcome::kTimedOut;
    }
    const std::string text = NHttpMgr::BuildRequestText(request);
    if (!PlatformSocketSendAll(outSocket, text.data(), text.size(), deadline.LeftMs()))
    {
        LogFailure(transfer, "send failed");
        PlatformSocketClose(outSocket);
        // RunTransfer receives whenever it finds a socket here, so a closed one must not be left
        // behind.
        outSocket = kPlatformNoSocket;
        return Outcome::kFailed;
    }
    return Outcome::kClosed;
}

void Fail(const NHttpRequest& request)
{
    if (request.onFailure)
        request.onFailure(request.failureUser);
}

void DeliverReply(NHttpTransfer& transfer, int64_t total)
{
    NHttpRequest& request = transfer.request;
    // Without a header block there is no status to judge, and the decision is left to
    // ParseResponseHeaders.
    const bool statusOk = !transfer.headersDone || (request.statusCode >= 200 && request.statusCode <= 299);
    if (!transfer.headerFault.empty() || !statusOk)
    {
        LogFailure(transfer, transfer.headerFault.empty() ? FormatTempString("status %d", request.statusCode)
                                                          : transfer.headerFault.c_str());
        Fail(request);
        return;
    }
    if (!NHttpMgr::ParseResponseHeaders(transfer))
    {
        Fail(request);
        return;
    }
    transfer.received.clear();
    const bool hasBody = !transfer.body.empty();
    request.replyBody = hasBody ? transfer.body.data() : nullptr;
    // The body carries a closing zero that is not counted: "hello" takes 6 bytes and gives a
    // length of 5. An empty body is passed as null and 0.
    request.replyLength = hasBody ? int32_t(transfer.body.size() - 1) : 0;
    // The body belongs to the transfer, which RequestThread frees soon after, so a callback must
    // copy what it wants to keep.
    if (request.onReply)
        request.onReply(request.replyBody, request.replyLength, request.expectedTotal, request.replyUser);
    if (request.onProgress)
        request.onProgress(ClampToInt32(request.rangeStart + total - (request.headerLength > 0 ? request.headerLength : 0)),
                           request.expectedTotal, request.progressUser, kHttpProgressFinished);
}

void CompleteDownload(Receiver& receiver, Outcome outcome)
{
    NHttpTransfer& transfer = receiver.transfer;
    NHttpRequest& request = transfer.request;
    const int64_t bodyReceived = receiver.total - (request.headerLength > 0 ? request.headerLength : 0);
    const int32_t bodyTotal = ClampToInt32(request.rangeStart + bodyReceived);
    // Three things must hold: the peer closed the connection, the body went to the part file, and
    // its size is exact. A close after 900 of 1000 bytes is a failed download.
    bool verified = outcome == Outcome::kClosed && receiver.downloading && bodyReceived == transfer.contentLength;
    if (outcome == Outcome::kClosed && receiver.downloading && !verified)
        LogFailure(transfer, "download ended before its length");

    const auto progress = [&request, bodyTotal](int32_t state) {
        if (request.onProgress)
            request.onProgress(bodyTotal, request.expectedTotal, request.progressUser, state);
    };
    // An expected checksum of any other length is not compared, and the download then rests on its
    // size alone.
    if (verified && transfer.expectedChecksum.size() == 8)
    {
        progress(kHttpProgressChecking);
        uint32_t partSum = 0;
        uint32_t finalSum = 0;
        const bool partExists = FileXorChecksum(receiver.partPath.c_str(), partSum);
        const bool finalExists = FileXorChecksum(transfer.downloadPath.c_str(), finalSum);
        char partText[16];
        // Eight lower-case hex digits with leading zeros, compared as text: a sum of 0xab12
        // becomes "0000ab12", and the expected text must be written the same way.
        snprintf(partText, sizeof(partText), "%08x", partSum);
        const bool differs = !partExists || transfer.expectedChecksum != partText;
        // The final file's checksum only chooses which state is reported. When both files are
        // equal, the part file still goes on to replace the final one.
        progress(differs                                     ? kHttpProgressChecksumBad
                 : finalExists && partSum == finalSum         ? kHttpProgressSameAsFinal
                                                              : kHttpProgressChecksumGood);
        if (differs)
        {
            LogFailure(transfer, "download checksum differs");
            verified = false;
        }
    }
    // The part file stays on disk after a failure. The next request for this path deletes it
    // unless it asks to resume.
    if (!verified)
    {
        Fail(request);
        return;
    }
    Log(FormatTempString("#### Renaming %s to %s (or deferring)", receiver.partPath.c_str(),
                         transfer.downloadPath.c_str()));
    // With this callback set, putting the part file in place is left to the callback; otherwise it
    // is done here, and a failure to do so fails the request.
    if (request.onDownloaded)
    {
        request.onDownloaded(NString(transfer.downloadPath.c_str()), NString(receiver.partPath.c_str()));
    }
    else if (!ReplaceFileWith(transfer.downloadPath.c_str(), receiver.partPath.c_str()))
    {
        LogFailure(transfer, "the part file cannot replace the final file");
        Fail(request);
        return;
    }
    if (request.onReply)
        request.onReply(nullptr, 0, request.expectedTotal, request.replyUser);
    progress(kHttpProgressFinished);
}

// Size of a file, -1 when it cannot be read.
long FileSize(const char* path)
{
    FILE* file = PlatformFileOpen(path, "rb");
    if (!file)
        return -1;
    const long size = fseek(file, 0, SEEK_END) == 0 ? ftell(file) : -1;
    fclose(file);
    return size;
}

// The whole transfer after the request mutex was taken.
void RunTransfer(NHttpTransfer& transfer)
{
    NHttpRequest& request = transfer.request;
    Receiver receiver(transfer);
    if (request.downloadPath)
    {
        receiver.partPath = transfer.downloadPath + ".part";
        if (!request.resume)
            PlatformDeleteFile(receiver.partPath.c_str());
        Log(FormatTempString("#### Downloading %s to %s", transfer.downloadPath.c_str(), receiver.partPath.c_str()));
        // Body bytes are appended to the part file: it must end where the asked range begins.
        const long partSize = PlatformFileExists(receiver.partPath.c_str()) ? FileSize(receiver.partPath.c_str()) : 0;
        if (partSize != request.rangeStart)
        {
            LogFailure(transfer, "the part file does not end where the range starts");
            request.status = kHttpEnded;
            Fail(request);
            return;
        }
    }

    // The clock starts here, and connecting, sending and receiving share what it has left.
    Deadline deadline(request.timeout);
    PlatformSocket socket = kPlatformNoSocket;
    Outcome outcome = Connect(transfer, socket, deadline);
    // A socket means the request went out. Connect's kClosed says no more than that and is
    // replaced by how receiving ended.
    if (socket != kPlatformNoSocket)
    {
        transfer.received.assign(1, '\0');
        outcome = Receive(receiver, socket, deadline);
        PlatformSocketClose(socket);
    }
    // Closing writes out what is still buffered, so it must come before CompleteDownload checks
    // the file or moves it.
    if (receiver.part)
        fclose(receiver.part);

    // receivedTotal includes the header bytes, while expectedTotal covers the body only: a start
    // of 500 with a Content-Length of 1500 expects 2000.
    request.receivedTotal = ClampToInt32(request.rangeStart + receiver.total);
    request.expectedTotal =
        ClampToInt32(request.rangeStart + (transfer.contentLength >= 0 ? transfer.contentLength : -1));
    // Set before the callbacks run, so they see a request that has ended.
    request.status = kHttpEnded;

    if (request.downloadPath)
        CompleteDownload(receiver, outcome);
    else if (outcome == Outcome::kClosed)
        DeliverReply(transfer, receiver.total);
    else
        Fail(request);
}
} // namespace

NMutex& HttpClientMutex()
{
    // Allocated once and not deleted, so a worker still running while the process tears down its
    // static objects can lock it.
    static NMutex* mutex = new NMutex();
    return *mutex;
}

// StartRequest locks on the caller's thread and the worker unlocks on its own, which a std::mutex
// does not allow. The lock proper is therefore the flag mHeld; mMutex guards only the flag and is
// held briefly.
void NHttpRequestMutex::Lock()
{
    std::unique_lock<std::mutex> lock(mMutex);
    mReleased.wait(lock, [this] { return !mHeld; });
    mHeld = true;
}

bool NHttpRequestMutex::TryLockFor(double seconds)
{
    std::unique_lock<std::mutex> lock(mMutex);
    // The condition is checked again after each wake-up, so a waiter that loses to another goes on
    // waiting for the rest of its time. On false nothing is held, and Unlock must not be called.
    if (!mReleased.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return !mHeld; }))
        return false;
    mHeld = true;
    return true;
}

void NHttpRequestMutex::Unlock()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mHeld = false;
    }
    // Wakes the waiters after mMutex is let go, so they do not run straight into it. One of them
    // sets mHeld and the others wait on.
    mReleased.notify_all();
}

NHttpTransfer::~NHttpTransfer()
{
    WipeBytes(userName.data(), userName.size());
    WipeBytes(password.data(), password.size());
}

std::unique_ptr<NHttpTransfer> NHttpMgr::CopyRequest(const NHttpRequest& request)
{
    auto transfer = std::make_unique<NHttpTransfer>();
    NHttpRequest& copy = transfer->request;
    // Copies the caller's pointers as they are; the lines below turn the texts and the send body
    // to storage owned by the transfer. The callbacks' user pointers stay the caller's and must
    // live until the request has ended.
    copy = request;
    copy.headers.Clear();
    copy.replyBody = nullptr;
    // A null field stays null, which matters for downloadPath, where null means a reply kept in
    // memory. The fields point into strings inside the transfer, so those must not be changed
    // afterwards.
    const auto own = [](std::string& storage, const char*& field) {
        if (!field)
            return;
        storage = field;
        field = storage.c_str();
    };
    own(transfer->host, copy.host);
    own(transfer->path, copy.path);
    own(transfer->referer, copy.referer);
    own(transfer->contentType, copy.contentType);
    own(transfer->downloadPath, copy.downloadPath);
    own(transfer->expectedChecksum, copy.expectedChecksum);
    own(transfer->userName, copy.userName);
    own(transfer->password, copy.password);
    if (request.sendBody && request.sendBodyLength > 0)
    {
        transfer->sendBody.assign(request.sendBody, request.sendBody + request.sendBodyLength);
        copy.sendBody = transfer->sendBody.data();
    }
    else
    {
        copy.sendBody = nullptr;
        copy.sendBodyLength = 0;
    }
    return transfer;
}

std::string NHttpMgr::BuildRequestText(const NHttpRequest& request)
{
    const bool post = request.method == kHttpPost;
    const int32_t bodyLength = request.sendBody && request.sendBodyLength > 0 ? request.sendBodyLength : 0;
    std::string out;
    out.reserve(512 + size_t(bodyLength));
    const auto line = [&out](const char* name, const char* value) {
        out += name;
        out += value ? value : "";
        out += "\r\n";
    };
    out += post ? "POST " : "GET ";
    out += request.path ? request.path : "";
    out += " HTTP/1.1\r\n";
    line("Host: ", request.host);
    // Asks for the body without compression, as its bytes go to the file or the callback as they
    // come.
    line("Accept-Encoding: ", "identity;q=1.0, *;q=0.0");
    line("TE: ", "identity, chunked");
    if (request.userName && request.password)
    {
        std::string credentials = std::string(request.userName) + ":" + request.password;
        int32_t length = 0;
        std::unique_ptr<char[]> encoded = Base64Encode(credentials.data(), int32_t(credentials.size()), length);
        line("Authorization: Basic ", encoded.get());
        WipeBytes(credentials.data(), credentials.size());
        WipeBytes(encoded.get(), size_t(length));
    }
    // Receive finds the end of the reply by the peer closing, so the connection must not be kept
    // open.
    line("Connection: ", "Close");
    // Sent even for a start of 0, as "bytes=0-". A server may answer that with 206, which
    // AcceptsDownloadReply allows for.
    line("Range: bytes=", FormatNumber(request.rangeStart, "-").c_str());
    line("Referer: ", request.referer);
    if (post)
    {
        line("Content-Type: ", request.contentType ? request.contentType : "text/plain");
        line("Content-Length: ", FormatNumber(bodyLength, "").c_str());
    }
    out += "\r\n";
    if (post)
    {
        out.append(request.sendBody ? request.sendBody : "", size_t(bodyLength));
        out += "\r\n";
    }
    return out;
}

int32_t NHttpMgr::GetRunningCount()
{
    NMutexLock lock(HttpClientMutex());
    return gRunningCount;
}

// Returns once the worker is started, and the caller's texts may then go, since the worker uses
// its own copies. Results go to the copy and the callbacks; the caller's request receives only the
// mutex. A null result means that no thread started, and no callback runs.
NHttpRequestHandle NHttpMgr::StartRequest(NHttpRequest& request, uint16_t port)
{
    NMutex& clientMutex = HttpClientMutex();
    std::unique_ptr<NHttpTransfer> transfer = CopyRequest(request);
    transfer->port = port;
    NHttpRequestHandle mutex = std::make_shared<NHttpRequestMutex>();
    request.mutex = transfer->request.mutex = mutex;
    // Taken here for the worker, so a caller that locks the handle at once
    // already waits for the transfer.
    mutex->Lock();
    // Counted before the thread starts, so the shutdown's wait cannot miss it.
    {
        NMutexLock lock(clientMutex);
        ++gRunningCount;
    }
    if (!NThreadTagger::GetInstance()->CreateThread("HTTP Thread", &NHttpMgr::RequestThread, transfer.get()))
    {
        {
            NMutexLock lock(clientMutex);
            --gRunningCount;
        }
        mutex->Unlock();
        request.mutex.reset();
        WriteLogLine("HTTP request thread could not be started.");
        return nullptr;
    }
    // The worker may have finished and freed the transfer by now; release only forgets the pointer
    // and does not touch the object.
    transfer.release(); // the worker's now
    return mutex;
}

int NHttpMgr::RequestThread(void* data)
{
    std::unique_ptr<NHttpTransfer> transfer(static_cast<NHttpTransfer*>(data));
    // A handle of its own keeps the mutex alive until it is unlocked, even if the caller has
    // dropped theirs.
    const NHttpRequestHandle mutex = transfer->request.mutex;
    const std::string path = transfer->path;
    Log(FormatTempString("Grabbed mutex (%s)", path.c_str()));
    // The callbacks run in here with the mutex still held, so one that locks the handle of its own
    // request would wait for ever.
    RunTransfer(*transfer);
    Log(FormatTempString("Released mutex (%s)", path.c_str()));
    mutex->Unlock();
    // Freed before it stops counting, so a shutdown that waited for it finds nothing left.
    transfer.reset();
    NMutexLock lock(HttpClientMutex());
    --gRunningCount;
    return 0;
}
