/*
 * Makes TCP connections over IPv4 and a listener that only this machine can reach. Connected and
 * accepted sockets are non-blocking, so the calls that may have to wait go through one poll helper
 * that keeps the time limit. A caller waits for readability, then receives, and closes each socket
 * it was given. Timeouts are in milliseconds, and a negative one waits without limit.
 */
#include "platform/PlatformSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace
{
// The monotonic clock keeps deadlines right when the system's date is changed.
int64_t NowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// poll for events, retried after signals with the time still left.
// 1 ready, 0 timed out, -1 error.
int PollFor(int socket, short events, int timeoutMs)
{
    const int64_t deadline = timeoutMs < 0 ? 0 : NowMs() + timeoutMs;
    for (;;)
    {
        int wait = -1;
        if (timeoutMs >= 0)
        {
            // With a timeout of 1000, a signal after 300 ms leaves 700 for the next poll. Once the
            // deadline has passed, a poll of 0 still takes one last look.
            const int64_t left = deadline - NowMs();
            wait = left > 0 ? int(left) : 0;
        }
        pollfd entry{socket, events, 0};
        const int result = poll(&entry, 1, wait);
        // An error or a hangup on the socket counts as ready too; the caller's next socket call
        // tells which it is.
        if (result > 0)
            return 1;
        if (result == 0)
            return 0;
        if (errno != EINTR)
            return -1;
    }
}

// Names under the reserved ".invalid" domain never resolve; they are answered
// here so that a placeholder host never causes a query to leave the machine.
bool IsReservedInvalidName(const char* host)
{
    // Matches the bare name "invalid" (7 bytes, compared without the dot) and names such as
    // "host.invalid", in either case of letters; "myinvalid" does not match.
    const size_t length = strlen(host);
    const char suffix[] = ".invalid";
    const size_t suffixLength = sizeof(suffix) - 1;
    if (length == suffixLength - 1 && strcasecmp(host, suffix + 1) == 0)
        return true;
    return length >= suffixLength && strcasecmp(host + length - suffixLength, suffix) == 0;
}
} // namespace

PlatformConnectResult PlatformTcpConnect(const char* host, uint16_t port, int timeoutMs, PlatformSocket& outSocket)
{
    if (!host || !host[0] || IsReservedInvalidName(host))
        return PlatformConnectResult::kNotFound;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    char service[8];
    snprintf(service, sizeof(service), "%u", unsigned(port));
    addrinfo* found = nullptr;
    if (getaddrinfo(host, service, &hints, &found) != 0 || !found)
        return PlatformConnectResult::kNotFound;

    // Stays the answer for each failure after the lookup other than a timeout, such as no socket
    // to be had or a poll error.
    PlatformConnectResult result = PlatformConnectResult::kRefused;
    // Non-blocking from the start, so that connect returns at once and timeoutMs bounds the wait.
    // The name lookup above is not part of that time.
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (socket >= 0)
    {
        bool connected = connect(socket, found->ai_addr, found->ai_addrlen) == 0;
        if (!connected && errno == EINPROGRESS)
        {
            const int ready = PollFor(socket, POLLOUT, timeoutMs);
            // A socket turns writable when the attempt fails as well, so SO_ERROR decides whether
            // the connection stands.
            int error = 0;
            socklen_t size = sizeof(error);
            if (ready == 0)
                result = PlatformConnectResult::kTimedOut;
            else if (ready > 0 && getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0)
                connected = true;
        }
        if (connected)
        {
            outSocket = socket;
            result = PlatformConnectResult::kConnected;
        }
        else
        {
            close(socket);
        }
    }
    freeaddrinfo(found);
    return result;
}

// The timeout applies to each wait for buffer space, not to the whole send. After false, part of
// the bytes may already have gone out, so the stream cannot simply be sent again.
bool PlatformSocketSendAll(PlatformSocket socket, const void* bytes, size_t count, int timeoutMs)
{
    const char* at = static_cast<const char*>(bytes);
    while (count > 0)
    {
        // MSG_NOSIGNAL turns a connection closed by the peer into an error return instead of a
        // SIGPIPE that could end the program.
        const ssize_t sent = send(socket, at, count, MSG_NOSIGNAL);
        if (sent > 0)
        {
            at += sent;
            count -= size_t(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            if (PollFor(socket, POLLOUT, timeoutMs) != 1)
                return false;
            continue;
        }
        return false;
    }
    return true;
}

int PlatformSocketWaitReadable(PlatformSocket socket, int timeoutMs)
{
    return PollFor(socket, POLLIN, timeoutMs);
}

// Returns the bytes read, 0 once the peer has closed its side, kPlatformSocketNoData when there is
// nothing to read yet, and -1 on other errors.
long PlatformSocketReceive(PlatformSocket socket, void* buffer, size_t size)
{
    const ssize_t count = recv(socket, buffer, size, 0);
    if (count >= 0)
        return long(count);
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return kPlatformSocketNoData;
    return -1;
}

void PlatformSocketClose(PlatformSocket socket)
{
    if (socket >= 0)
        close(socket);
}

PlatformSocket PlatformTcpListenLoopback(uint16_t& outPort)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (socket < 0)
        return kPlatformNoSocket;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one; getsockname then reads back which it was. outPort is
    // written only on success.
    address.sin_port = 0;
    socklen_t size = sizeof(address);
    if (bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(socket, 8) != 0 ||
        getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    {
        close(socket);
        return kPlatformNoSocket;
    }
    outPort = ntohs(address.sin_port);
    return socket;
}

PlatformSocket PlatformSocketAccept(PlatformSocket listener, int timeoutMs)
{
    // The listener itself is blocking, so the poll comes first to keep accept4 within the timeout.
    if (PollFor(listener, POLLIN, timeoutMs) != 1)
        return kPlatformNoSocket;
    const int socket = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    return socket >= 0 ? socket : kPlatformNoSocket;
}
