#pragma once
// Runs HTTP requests against the loopback server and records every callback
// with the thread it ran on.

#include "online/NHttpMgr.h"
#include "tests/online/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct HttpRecorder
{
    struct Progress
    {
        int32_t received;
        int32_t expected;
        int32_t state;
    };

    // The callbacks in the order they ran: "reply", "timeout", "failure", "progress".
    std::vector<std::string> events;
    bool hasBody = false;
    std::string body;          // bodyLength bytes of the body
    bool terminated = false;   // a zero byte followed them
    int32_t expectedTotal = 0;
    std::vector<Progress> progress;
    std::thread::id thread;

    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }

    std::mutex mutex;

    void Add(const char* event)
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.emplace_back(event);
        thread = std::this_thread::get_id();
    }

    static void OnReply(const char* body, int32_t length, int32_t expected, void* user)
    {
        auto* self = static_cast<HttpRecorder*>(user);
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            self->hasBody = body != nullptr;
            if (body)
            {
                self->body.assign(body, size_t(length));
                self->terminated = body[length] == '\0';
            }
            self->expectedTotal = expected;
        }
        self->Add("reply");
    }
    static void OnTimeout(void* user) { static_cast<HttpRecorder*>(user)->Add("timeout"); }
    static void OnFailure(void* user) { static_cast<HttpRecorder*>(user)->Add("failure"); }
    static void OnProgress(int32_t received, int32_t expected, void* user, int32_t state)
    {
        auto* self = static_cast<HttpRecorder*>(user);
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            self->progress.push_back({received, expected, state});
        }
        self->Add("progress");
    }
};

// A request to the loopback server's host with every callback recorded.
inline NHttpRequest RecordedRequest(HttpRecorder& recorder, const std::string& host)
{
    NHttpRequest request;
    request.host = host.c_str();
    request.path = "/reply";
    request.referer = "Tests";
    request.timeout = 5.0f;
    request.onReply = &HttpRecorder::OnReply;
    request.onTimeout = &HttpRecorder::OnTimeout;
    request.onFailure = &HttpRecorder::OnFailure;
    request.onProgress = &HttpRecorder::OnProgress;
    request.replyUser = request.timeoutUser = request.failureUser = request.progressUser = &recorder;
    return request;
}

// Starts the request to the port and waits (bounded) until its worker
// released its mutex, which it does after its last callback.
inline void RunRequest(NHttpRequest& request, uint16_t port)
{
    const NHttpRequestHandle handle = NHttpMgr::StartRequest(request, port);
    ASSERT_TRUE(handle);
    ASSERT_TRUE(handle->TryLockFor(60.0)) << "request did not finish";
    handle->Unlock();
}

// Waits until no request thread runs any more.
inline bool WaitForNoRequests(double seconds = 60.0)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (NHttpMgr::GetRunningCount() != 0)
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
