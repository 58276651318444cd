#pragma once
// The system console of the developer command "console": connects the C
// runtime's standard input, output and error to the process's standard
// handles, unbuffered, so everything the engine prints reaches them at once,
// and runs a "Console Thread" that keeps the connection until it is told to
// stop. Stopping writes "Exiting..." and puts the streams back as they were.
//
// One bridge at most, created and started on first use; the command, the
// shutdown and the window system's teardown stop it. The bridge is started and
// stopped on the main thread; the thread only reads the stop flag and writes
// the stopped flag.

#include "d3d9/layer/win32/Win32.h"

#include <atomic>
#include <memory>

class NConsoleBridge
{
public:
    // A line of the bridge's queue; nothing in this program adds any.
    struct LineNode
    {
        LineNode* back = nullptr; // cleared when the node becomes the head
        LineNode* next = nullptr;
        std::unique_ptr<char[]> text;
    };
    struct LineQueue
    {
        LineNode* head = nullptr;
        int count = 0;
        std::atomic<bool> lock = false; // a spin lock taken by PopLine
    };

    // The bridge, created and started on the first call.
    static NConsoleBridge* GetInstance();
    static bool Exists();
    // Stops and deletes the bridge; nothing when there is none.
    static void Stop();
    // Takes the oldest line; false when the queue is empty.
    static bool PopLine(LineQueue& queue, std::unique_ptr<char[]>& out);

    ~NConsoleBridge();
    NConsoleBridge(const NConsoleBridge&) = delete;
    NConsoleBridge& operator=(const NConsoleBridge&) = delete;

    void Start();
    // Puts the saved streams back and frees the queued lines.
    void Release();

private:
    NConsoleBridge() = default;
    static int ThreadProc(void* bridge);

    std::atomic<bool> mStop = false;
    std::atomic<bool> mStopped = false;
    CrtStreamRecord mSaved[3];      // standard input, output and error before
    bool mThreadStarted = false;
    LineQueue mQueue;
};
