#pragma once
// TCP connections over IPv4 for the web requests, in the blocking-with-limit
// form the HTTP client needs: every wait (connect, send, receive) is a poll
// bounded by the caller's time-out, so no thread can hang on a silent peer
// longer than it asked for. Sends never raise SIGPIPE. Loopback listening is
// here for the servers that tests run inside their own process.
//
// Threads: every call may run on any thread; a socket belongs to one thread
// at a time.

#include <cstddef>
#include <cstdint>

using PlatformSocket = int;
inline constexpr PlatformSocket kPlatformNoSocket = -1;

enum class PlatformConnectResult
{
    kConnected,
    kNotFound, // the name does not resolve (names under ".invalid" never do)
    kRefused,  // refused, unreachable or any other connect error
    kTimedOut,
};

// Resolves host (IPv4, stream, TCP), takes the first address and connects to
// port. timeoutMs < 0 waits as long as the system does. The socket is stored
// in outSocket only when connected.
PlatformConnectResult PlatformTcpConnect(const char* host, uint16_t port, int timeoutMs, PlatformSocket& outSocket);

// Sends every byte, waiting at most timeoutMs (< 0: no limit) for room each
// time the system's buffer is full. False on an error or when the wait ends.
bool PlatformSocketSendAll(PlatformSocket socket, const void* bytes, size_t count, int timeoutMs);

// Waits until the socket has bytes to read, has been closed by the peer or
// failed: 1 then, 0 when timeoutMs passed first (< 0: no limit), -1 on error.
int PlatformSocketWaitReadable(PlatformSocket socket, int timeoutMs);

// Reads what is there, at most size bytes: the count, 0 when the peer closed
// the connection, -1 on an error, kPlatformSocketNoData when nothing could be
// read without blocking (the caller waits again).
inline constexpr long kPlatformSocketNoData = -2;
long PlatformSocketReceive(PlatformSocket socket, void* buffer, size_t size);

void PlatformSocketClose(PlatformSocket socket);

// A listening socket on 127.0.0.1 at a port the system picks (stored in
// outPort); kPlatformNoSocket when it cannot be made.
PlatformSocket PlatformTcpListenLoopback(uint16_t& outPort);
// The next incoming connection, waiting at most timeoutMs; kPlatformNoSocket
// when none came.
PlatformSocket PlatformSocketAccept(PlatformSocket listener, int timeoutMs);
