#include "core/NTempStringPool.h"

#include "core/NSingletonSlot.h"

namespace
{
NSingletonSlot<NTempStringPool> gTempStringPool;

// Static initialisation runs on the process's main thread, before any worker.
const std::thread::id gMainThreadId = std::this_thread::get_id();

// Texts formatted on a thread other than the pool's owner: the newest
// kWorkerKeptTexts stay readable, older ones go as new ones arrive, and the
// rest go when the thread ends.
class NWorkerTexts
{
public:
    NWorkerTexts() = default;
    NWorkerTexts(const NWorkerTexts&) = delete;
    NWorkerTexts& operator=(const NWorkerTexts&) = delete;
    ~NWorkerTexts()
    {
        for (char* text : mTexts)
        {
            delete[] text;
        }
    }

    void Add(char* text)
    {
        delete[] mTexts[mNext];
        mTexts[mNext] = text;
        mNext = (mNext + 1) % NTempStringPool::kWorkerKeptTexts;
    }

private:
    char* mTexts[NTempStringPool::kWorkerKeptTexts] = {};
    int mNext = 0;
};

thread_local NWorkerTexts tWorkerTexts;
} // namespace

NTempStringPool* NTempStringPool::GetInstance()
{
    return gTempStringPool.GetOrCreate([] { return new NTempStringPool(); });
}

void NTempStringPool::DestroyInstance()
{
    gTempStringPool.Destroy();
}

NTempStringPool::NTempStringPool() : mOwner(gMainThreadId)
{
}

NTempStringPool::~NTempStringPool()
{
    FreeAll();
}

void NTempStringPool::FreeAll()
{
    NMutexLock lock(mMutex);
    for (char* buffer : mBuffers)
    {
        delete[] buffer;
    }
    // Removing one entry at a time lets the storage shrink by the array's
    // usual rule; from the back, so nothing moves.
    while (mBuffers.GetCount() > 0)
    {
        mBuffers.RemoveAt(mBuffers.GetCount() - 1);
    }
}

void NTempStringPool::Add(char* buffer)
{
    if (std::this_thread::get_id() != mOwner)
    {
        tWorkerTexts.Add(buffer);
        return;
    }
    NMutexLock lock(mMutex);
    mBuffers.Add(buffer);
}

uint32_t NTempStringPool::GetCount()
{
    NMutexLock lock(mMutex);
    return mBuffers.GetCount();
}
