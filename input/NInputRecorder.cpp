/*
 * Stores control value changes against a step counter and writes them back when the counter
 * reaches the same steps. A record names its control by index into the list that Begin fills, so
 * recording and playback need that list in the same order. Tick samples or applies the values and
 * advances the counter, while LateTick runs down the delay that holds Tick back. The toggles
 * change mode through Stop, which leaves the records and the seed in place for playback.
 */
#include "input/NInputRecorder.h"

#include "core/NSingletonSlot.h"
#include "platform/Platform.h"

#include <ctime>

namespace
{
NSingletonSlot<NInputRecorder> gRecorder;
bool (*gIsMenuBlocking)() = nullptr;

constexpr int32_t kPlaybackDelaySteps = 60;
} // namespace

NInputRecorder* NInputRecorder::GetInstance()
{
    return gRecorder.GetOrCreate([] { return new NInputRecorder(); });
}

void NInputRecorder::DestroyInstance()
{
    gRecorder.Destroy();
}

void NInputRecorder::SetMenuBlockingQuery(bool (*isMenuBlocking)())
{
    gIsMenuBlocking = isMenuBlocking;
}

NInputRecorder::NInputRecorder() : NTickable(kFixedAndLateGroups)
{
    mTickPriority = -10000;
}

NInputRecorder::~NInputRecorder() = default;

void NInputRecorder::Stop()
{
    // Returning early keeps a delay set just before the call: TogglePlayback from idle relies on
    // this for its 60 steps.
    if (mMode == kIdle)
        return;
    mMode = kIdle;
    mStepNumber = 0;
    mControls.SetCount(0);
    mStartDelay = 0;
}

void NInputRecorder::Begin()
{
    static const NArray<NHashedString> excluded = [] {
        NArray<NHashedString> groups;
        for (const char* name : {"General", "Utility", "Menus", "VisOnly"})
            groups.Add(NHashedString::FromText(name));
        return groups;
    }();
    mControls.SetCount(0);
    NControlMgr::GetInstance()->ListControls(mControls, excluded);
}

void NInputRecorder::ToggleRecording()
{
    mStartDelay = 0;
    if (mMode == kRecording)
    {
        Stop();
        return;
    }
    Stop();
    mMode = kRecording;
    // A new recording replaces the last one: its step numbers start again at
    // 0, and playback reads the list from its start.
    mRecords.SetCount(0);
    mSeed = static_cast<uint32_t>(time(nullptr));
    PlatformSrand(mSeed);
    Begin();
}

void NInputRecorder::TogglePlayback()
{
    mStartDelay = kPlaybackDelaySteps;
    if (mMode == kPlaying)
    {
        Stop();
        return;
    }
    // Leaving a recording this way also ends its start delay.
    Stop();
    Begin();
    mMode = kPlaying;
    PlatformSrand(mSeed);
}

void NInputRecorder::SetRecording(uint32_t seed, const NArray<Record>& records)
{
    mSeed = seed;
    mRecords = records;
    // The old positions index the replaced records and could lie past the end of the new ones.
    for (NControlValueEntry& entry : mControls)
        entry.mReadPosition = 0;
    // Handed over as playback starts, it starts the generator as that did.
    if (mMode == kPlaying)
        PlatformSrand(mSeed);
}

void NInputRecorder::Tick(float, uint8_t mask)
{
    if ((mask & kFixedStepGroup) == 0)
        return;
    if (mStartDelay > 0 || (gIsMenuBlocking && gIsMenuBlocking()))
        return;
    if (mMode == kRecording)
    {
        NControlMgr::GetInstance()->SampleValues(mControls);
        for (uint32_t i = 0; i < mControls.GetCount(); ++i)
        {
            if (mControls[i].mChange != 0.0f)
                mRecords.Add(Record{static_cast<int32_t>(i), mControls[i].mValue, mStepNumber});
        }
    }
    else if (mMode == kPlaying)
    {
        for (uint32_t i = 0; i < mControls.GetCount(); ++i)
        {
            NControlValueEntry& entry = mControls[i];
            // Records are appended in step order, so the search ends at the first later one. The
            // last match wins and its position is kept, so the next step starts there and applies
            // the same value again. With records at steps 3 and 7, steps 3 to 6 use the first.
            for (uint32_t j = static_cast<uint32_t>(entry.mReadPosition); j < mRecords.GetCount(); ++j)
            {
                const Record& record = mRecords[j];
                if (record.mStep > mStepNumber)
                    break;
                if (record.mEntry == static_cast<int32_t>(i))
                {
                    entry.mValue = record.mValue;
                    entry.mReadPosition = static_cast<int32_t>(j);
                }
            }
        }
        NControlMgr::GetInstance()->ApplyValues(mControls);
    }
    mStepNumber = mMode == kIdle ? 0 : mStepNumber + 1;
}

void NInputRecorder::LateTick(float, uint8_t mask)
{
    // Runs on while a menu blocks, since the query is not asked here.
    if ((mask & kFixedStepGroup) != 0 && mStartDelay > 0)
        --mStartDelay;
}
