/*
 * Keeps a record for each running thread it started, plus one for the main thread, in a map keyed
 * by thread id. CreateThread fills in a record and passes it to ThreadTrampoline, which calls the
 * entry on the new thread, then takes the record out and deletes it. One global mutex guards the
 * map, so queries can read the names of threads that are about to end. DestroyInstance empties the
 * slot; threads ending later find it null and just free their own record.
 */
#include "core/NThreadTagger.h"

#include "core/NSingletonSlot.h"
#include "platform/PlatformMutex.h"

#include <algorithm>

namespace
{
// Never destroyed before the threads that take it: a plain global with static
// storage, outliving every registry object.
NMutex gTaggerMutex;
NSingletonSlot<NThreadTagger> gTagger;

constexpr int kStatusTextBytes = 512;

// Shows the low 32 bits of the id as a signed number: 4294967295 prints as [-1]. The id comes
// last, so an overlong name cuts it off.
void FormatRecordName(NThreadRecord& record, const char* name)
{
    snprintf(record.name, sizeof(record.name), "%s [%d]", name, int(uint32_t(record.id)));
}
}

NThreadTagger* NThreadTagger::GetInstance()
{
    return gTagger.GetOrCreate([] { return new NThreadTagger(); });
}

void NThreadTagger::DestroyInstance()
{
    NMutexLock lock(gTaggerMutex);
    // The slot is emptied before the destructor runs. The destructor takes the same mutex again,
    // so NMutex must let its holder relock it.
    delete gTagger.Exchange(nullptr);
}

NThreadTagger::NThreadTagger()
{
    RegisterMainThread();
}

NThreadTagger::~NThreadTagger()
{
    NMutexLock lock(gTaggerMutex);
    if (mMain)
        mThreads.Erase(mMain->id);
    delete mMain;
    mMain = nullptr;
    mThreads.Clear(); // the other records belong to their threads
}

void NThreadTagger::RegisterMainThread()
{
    NMutexLock lock(gTaggerMutex);
    NThreadRecord* record = new NThreadRecord();
    record->id = PlatformCurrentThreadId();
    FormatRecordName(*record, "Main Thread");
    if (mMain)
    {
        // The earlier record may stand under another id, if a different thread registered it.
        // Setting the new one would not replace it then, and the map would keep a pointer to a
        // deleted record.
        Unregister(mMain);
        delete mMain;
    }
    mMain = record;
    mThreads.Set(record->id, record);
}

PlatformThread* NThreadTagger::CreateThread(const char* name, PlatformThreadEntry entry, void* data)
{
    // Held until the record is in the map: the trampoline takes this lock before it calls the
    // entry, so even a very short entry cannot unregister before Set has run.
    NMutexLock lock(gTaggerMutex);
    if (!name)
        name = "Unnamed Thread";
    NThreadRecord* record = new NThreadRecord();
    record->entry = entry;
    record->data = data;
    uint64_t id = 0;
    PlatformThread* thread = PlatformCreateThread(name, ThreadTrampoline, record, &id);
    if (!thread)
    {
        delete record; // the thread never started, so nothing else holds it
        return nullptr;
    }
    record->id = id;
    record->thread = thread;
    FormatRecordName(*record, name);
    mThreads.Set(id, record);
    return thread;
}

int NThreadTagger::ThreadTrampoline(void* argument)
{
    NThreadRecord* record = static_cast<NThreadRecord*>(argument);
    {
        // Waits until CreateThread has finished recording this thread.
        NMutexLock lock(gTaggerMutex);
    }
    const int result = record->entry(record->data);
    {
        // Reading the slot under the lock keeps DestroyInstance from deleting the registry between
        // the test and Unregister.
        NMutexLock lock(gTaggerMutex);
        // After the teardown there is no registry left to leave.
        NThreadTagger* tagger = gTagger.Get();
        if (tagger)
            tagger->Unregister(record);
    }
    delete record;
    return result;
}

// Callers hold gTaggerMutex.
void NThreadTagger::Unregister(NThreadRecord* record)
{
    // The system may reuse an id once its thread ended: remove only this record.
    if (mThreads.Find(record->id) == record)
        mThreads.Erase(record->id);
}

NHashedString NThreadTagger::GetCurrentThreadName()
{
    NMutexLock lock(gTaggerMutex);
    const NThreadRecord* record = mThreads.Find(PlatformCurrentThreadId());
    return record ? NHashedString::FromText(record->name) : gNullNameId;
}

NString NThreadTagger::ListThreads()
{
    // Held for the whole walk: a thread that ends meanwhile must wait for it before erasing its
    // node and deleting its record.
    NMutexLock lock(gTaggerMutex);
    const uint64_t current = PlatformCurrentThreadId();
    NString list;
    for (const auto* node = mThreads.GetFirst(); node; node = node->Successor())
    {
        const NThreadRecord* record = node->GetValue();
        list += record->name;
        if (record == mMain)
            list += " (MAIN)";
        if (record->id == current)
            list += " (CURRENT)";
        list += "\n";
    }
    return list;
}

uint32_t NThreadTagger::GetThreadCount()
{
    NMutexLock lock(gTaggerMutex);
    return mThreads.GetCount();
}

std::unique_ptr<char[]> NThreadTagger::StatusText()
{
    std::unique_ptr<char[]> text(new char[kStatusTextBytes]);
    int length = snprintf(text.get(), kStatusTextBytes, "Thread tagger:");
    NMutexLock lock(gTaggerMutex);
    const NThreadTagger* tagger = gTagger.Get();
    if (!tagger)
    {
        snprintf(text.get() + length, size_t(kStatusTextBytes - length), " Shut down.");
        return text;
    }
    for (const auto* node = tagger->mThreads.GetFirst(); node && length < kStatusTextBytes - 1; node = node->Successor())
    {
        // Names that no longer fit are cut; the text always ends with a zero.
        const int written = snprintf(text.get() + length, size_t(kStatusTextBytes - length), "\n%s", node->GetValue()->name);
        // snprintf returns the length the uncut text would have. At length 500 a 20-character name
        // gives 21, and min(521, 511) leaves 511, which ends the loop.
        length = written < 0 ? kStatusTextBytes - 1 : std::min(length + written, kStatusTextBytes - 1);
    }
    return text;
}
