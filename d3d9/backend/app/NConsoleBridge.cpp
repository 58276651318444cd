/*
 * Points the C runtime's three standard streams at the process's console handles and puts them
 * back later. Start saves the streams, replaces them and starts a thread that merely waits for
 * mStop; Stop raises that flag, waits for mStopped, then calls Release and deletes the object. The
 * wait has to come first because the thread uses the bridge through a bare pointer.
 */
#include "d3d9/backend/app/NConsoleBridge.h"

#include "core/NSingletonSlot.h"
#include "core/NThreadTagger.h"
#include "platform/Platform.h"

#include <unistd.h>

#include <cstring>

namespace
{
NSingletonSlot<NConsoleBridge> gBridge;

// While connected the thread looks at its flag this often; a bare yield loop
// would keep a processor busy for nothing.
constexpr uint32_t kPollMs = 10;

// FALSE means not handled, so by the Win32 rule the event goes on to the next handler.
BOOL IgnoreControlEvent(DWORD)
{
    return FALSE;
}
} // namespace

NConsoleBridge* NConsoleBridge::GetInstance()
{
    // The bridge takes the standard streams over as it is made.
    return gBridge.GetOrCreate([] {
        auto* bridge = new NConsoleBridge();
        bridge->Start();
        return bridge;
    });
}

bool NConsoleBridge::Exists()
{
    return gBridge.Get() != nullptr;
}

void NConsoleBridge::Stop()
{
    NConsoleBridge* bridge = gBridge.Get();
    if (!bridge)
        return;
    bridge->mStop = true;
    // Written before Release, while stdout still leads to the console.
    fputs("Exiting...\n", stdout);
    fflush(stdout);
    // A thread that never started never stops.
    while (bridge->mThreadStarted && !bridge->mStopped)
        PlatformYield();
    bridge->Release();
    gBridge.Destroy();
}

NConsoleBridge::~NConsoleBridge()
{
    std::unique_ptr<char[]> line;
    while (PopLine(mQueue, line))
        line.reset();
}

void NConsoleBridge::Start()
{
    std::unique_ptr<char[]> line;
    while (PopLine(mQueue, line))
        line.reset();
    mStop = false;
    mStopped = false;
    // All three are saved before one is replaced, so Release has a record even for a stream the
    // loop below skips.
    for (int which = 0; which < 3; ++which)
        mSaved[which] = SaveCrtStream(which);
    SetConsoleCtrlHandler(&IgnoreControlEvent, TRUE);
    const DWORD handles[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    for (int which = 0; which < 3; ++which)
    {
        const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(GetStdHandle(handles[which])), _O_TEXT);
        if (descriptor == -1)
            continue;
        FILE* stream = _fdopen(descriptor, which == 0 ? "r" : "w");
        if (!stream)
        {
            // _fdopen takes the descriptor over only when it succeeds.
            close(descriptor);
            continue;
        }
        ReplaceCrtStream(which, stream);
        setvbuf(CrtStandardStream(which), nullptr, _IONBF, 0);
    }
    // Comes after the flags are reset, as the thread tests mStop at once. A null result leaves
    // mThreadStarted false, and Stop then does not wait.
    mThreadStarted = NThreadTagger::GetInstance()->CreateThread("Console Thread", &ThreadProc, this) != nullptr;
}

int NConsoleBridge::ThreadProc(void* bridge)
{
    auto* self = static_cast<NConsoleBridge*>(bridge);
    while (!self->mStop)
        PlatformSleepMs(kPollMs);
    // The bridge may be gone as soon as this is seen.
    self->mStopped = true;
    return 0;
}

void NConsoleBridge::Release()
{
    FreeConsole();
    for (int which = 0; which < 3; ++which)
        RestoreCrtStream(which, mSaved[which]);
    SetConsoleCtrlHandler(&IgnoreControlEvent, FALSE);
    std::unique_ptr<char[]> line;
    while (PopLine(mQueue, line))
        line.reset();
}

bool NConsoleBridge::PopLine(LineQueue& queue, std::unique_ptr<char[]>& out)
{
    // exchange returns the old value: false means this caller took the lock, true that another
    // holds it.
    while (queue.lock.exchange(true, std::memory_order_acquire))
        PlatformYield();
    LineNode* head = queue.head;
    if (!head)
    {
        queue.lock.store(false, std::memory_order_release);
        return false;
    }
    // A node without text comes out as an empty string of one byte, not as a null pointer.
    const size_t bytes = head->text ? strlen(head->text.get()) + 1 : 1;
    out = std::make_unique<char[]>(bytes);
    if (head->text)
        memcpy(out.get(), head->text.get(), bytes);
    queue.head = head->next;
    if (queue.head)
    {
        queue.head->back = nullptr;
        --queue.count;
    }
    else
    {
        queue.count = 0;
    }
    delete head;
    queue.lock.store(false, std::memory_order_release);
    return true;
}
