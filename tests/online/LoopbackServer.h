#pragma once
// A web server inside the test process, on 127.0.0.1 at a port the system
// picks: it serves one scripted reply per connection, in order, and records
// the bytes of each request. Nothing leaves the machine. Every wait is
// bounded, and the destructor stops a reply that is still waiting.

#include "platform/PlatformSocket.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ScriptedReply
{
    std::vector<std::string> pieces; // sent one after the other, a short pause between
    int silentMs = 0;                // then the connection stays open and quiet this long
};

class LoopbackServer
{
public:
    explicit LoopbackServer(std::vector<ScriptedReply> replies) : mReplies(std::move(replies))
    {
        mListener = PlatformTcpListenLoopback(mPort);
        mThread = std::thread([this] { Serve(); });
    }

    ~LoopbackServer()
    {
        mStop = true;
        mThread.join();
        PlatformSocketClose(mListener);
    }

    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Requests reach it at this host on Port().
    std::string Host() const { return "127.0.0.1"; }
    uint16_t Port() const { return mPort; }

    // The requests received so far, one per connection.
    std::vector<std::string> Requests()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mRequests;
    }

    // Waits up to seconds for count requests to have been received.
    bool WaitForRequests(size_t count, double seconds = 60.0)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end)
        {
            if (Requests().size() >= count)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

private:
    // Reads the header block and as much body as "Content-Length" and the
    // client's closing CR LF announce, or what came before a pause of ten
    // seconds (a busy machine may keep the client from sending for a while).
    static std::string ReadRequest(PlatformSocket socket)
    {
        std::string request;
        char buffer[4096];
        for (int idle = 0; idle < 200;)
        {
            const size_t end = request.find("\r\n\r\n");
            if (end != std::string::npos)
            {
                size_t length = 0;
                const size_t field = request.find("Content-Length: ");
                if (field != std::string::npos && field < end)
                    length = std::stoul(request.substr(field + 16)) + 2;
                if (request.size() >= end + 4 + length)
                    break;
            }
            if (PlatformSocketWaitReadable(socket, 50) != 1)
            {
                ++idle;
                continue;
            }
            const long count = PlatformSocketReceive(socket, buffer, sizeof(buffer));
            if (count == 0 || count == -1)
                break;
            if (count > 0)
                request.append(buffer, size_t(count));
        }
        return request;
    }

    void Serve()
    {
        for (const ScriptedReply& reply : mReplies)
        {
            PlatformSocket socket = kPlatformNoSocket;
            while (!mStop && socket == kPlatformNoSocket)
                socket = PlatformSocketAccept(mListener, 20);
            if (socket == kPlatformNoSocket)
                return;
            const std::string request = ReadRequest(socket);
            {
                std::lock_guard<std::mutex> lock(mMutex);
                mRequests.push_back(request);
            }
            for (size_t i = 0; i < reply.pieces.size() && !mStop; ++i)
            {
                if (i > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                PlatformSocketSendAll(socket, reply.pieces[i].data(), reply.pieces[i].size(), 2000);
            }
            for (int waited = 0; waited < reply.silentMs && !mStop; waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            PlatformSocketClose(socket);
        }
    }

    std::vector<ScriptedReply> mReplies;
    PlatformSocket mListener = kPlatformNoSocket;
    uint16_t mPort = 0;
    std::atomic<bool> mStop = false;
    std::mutex mMutex;
    std::vector<std::string> mRequests;
    std::thread mThread;
};
