#pragma once
// The engine's audio service. Code on the main thread registers sounds and
// buses and asks for voices to be played, stopped, moved and faded; every
// request that changes playback becomes a fixed-size command in a queue,
// stamped with the time it was posted. The "Streaming Thread" runs the queued
// commands at the start of each pass, mixes every bus into its output buffer
// (Mix), then sleeps for the rest of the pass, waking just after a read of
// the device (GetPassSleep), or until it is asked to stop (RequestStop), at
// any pass period. It runs at a real-time priority where the system
// allows one, so a busy machine does not make its sound drop out. The output
// device's callback (AudioCallback, on the device's audio thread) plays the
// buses' buffers.
//
// Sounds, voices, buses and filters are known by the manager's own handles
// (from 1; 0 is none); sounds and buses also by the name id they were made
// under.
//
// Ownership: one manager, made on first use and deleted by the engine
// teardown (DestroyInstance), which also closes the device. It owns the buses
// and the sounds in its sound map.
//
// Threads: every public operation takes the manager lock briefly, and no
// loading holds it (LoadSound decodes without it); the streaming thread holds
// it for a whole command step and a whole mixing step.
// The ring-buffer lock (NSoundRingBuffer) is only ever taken inside it.
// initDevice returns with the manager lock held: the application stores the
// settings, then releases it, so the first pass sees them.

#include "core/NArray.h"
#include "core/NHashedString.h"
#include "core/NTimer.h"
#include "core/NTreeMap.h"
#include "platform/PlatformMutex.h"
#include "platform/PlatformWakeSignal.h"

#include <atomic>
#include <cstdint>

class NAudioBus;
class NAudioObject;
class NAudioOutput;
class NSound;
class NVoice;

struct NAudioCommand
{
    union Value
    {
        float f;
        uint32_t u;
    };

    uint32_t mOpcode = 0;
    uint32_t mHandle = 0;
    Value mValues[4] = {{0.0f}, {0.0f}, {0.0f}, {0.0f}};
    float mTime = 0.0f; // seconds since the command clock's last restart
};

class NAudioMgr
{
public:
    enum Opcode : uint32_t
    {
        kSetBusVolume = 3,
        kDestroyObject = 5,
        kDeleteVoice = 7,
        kCreateVoice = 8,
        kPlayVoice = 9,
        kStopVoice = 11,
        kSeekVoice = 12,
        kSetVoiceVolume = 13,
        kSetVoicePan = 14,
        kSetVoiceVolumeAndPan = 15,
    };

    static NAudioMgr* GetInstance();
    // Engine teardown: deletes the manager (buses, remaining sounds, device).
    static void DestroyInstance();
    // The output device every manager plays through; null: ring buffers that no
    // device plays (NRingBufferOutput).
    static void SetOutput(NAudioOutput* output);
    static NAudioOutput& GetOutput();
    // The name id that marks a temporary sound, kept out of the sound map.
    static NHashedString GetTempSoundId();
    ~NAudioMgr();

    // ---- Start and settings (the application) ----
    // Opens the output device, takes the manager lock, restarts the command
    // clock and starts the "Streaming Thread". Returns with the lock held. A
    // device that cannot open leaves a working manager whose output nobody
    // hears; when the device does not stream without a device no thread
    // starts, nothing waits for one and playback requests are dropped.
    void initDevice();
    void Lock() { mLock.Lock(); }
    void Unlock() { mLock.Unlock(); }
    // A value that is no finite number gives 1.
    void SetMasterGain(float gain);
    float GetMasterGain() const { return mMasterGain; }
    // Seconds each bus made from now on holds (NAudioBus::BufferSizeFor); a
    // value that is no finite number gives the default 0.32.
    void SetStreamLength(float seconds);
    float GetStreamLength() const { return mStreamLength; }
    // The share of the stream length a pass period lasts; a value that is no
    // finite number gives the default 0.25. Any other is the pass's, which
    // keeps its sleep within bounds (GetPassSleep).
    void SetStreamUpdateFraction(float fraction);
    float GetStreamUpdateFraction() const { return mStreamUpdateFraction; }
    void SetStreamWriteDelay(float seconds) { mStreamWriteDelay = seconds; }
    void SetMuteWhenUnfocused(bool mute) { mMuteWhenUnfocused = mute; }
    void SetInitialised(bool initialised) { mInitialised = initialised; }
    bool IsInitialised() const { return mInitialised; }
    bool HasDevice() const { return mDeviceOpen; }
    bool GetMuteWhenUnfocused() const { return mMuteWhenUnfocused; }

    // ---- Sounds ----
    // A streamed source for the file under the name (".wav" or ".ogg", by the
    // last four bytes in any case); the existing sound's handle when the name
    // has one. 0, reported, for another kind of name or a file that cannot be
    // read.
    uint32_t CreateSource(const char* fileName, NHashedString soundName);
    // The whole file in memory under the name, converted to the mixer's
    // format; 0 when it cannot be read or is too long to keep. The file is
    // read and decoded without the manager lock: passes go on meanwhile.
    uint32_t LoadSound(const char* fileName, NHashedString soundName);
    uint32_t FindSound(NHashedString soundName);
    // Marks the object dying and queues its deletion.
    void DestroyObject(uint32_t handle);
    void ReleaseAllSounds();

    // ---- Voices ----
    // A fresh voice handle at once; the voice is made on the next pass, and the
    // handle refers to nothing when the sound does not exist.
    uint32_t CreateVoice(uint32_t sound, NHashedString bus);
    uint32_t CreateVoiceByName(NHashedString soundName, NHashedString bus);
    void PlayVoice(uint32_t voice, bool loop, float fadeIn);
    uint32_t PlaySound(NHashedString soundName, NHashedString bus, float fadeIn);
    uint32_t PlaySoundEx(NHashedString soundName, NHashedString bus, bool loop, float fadeIn, float volume,
                         float pan, float startFraction);
    // Stops every voice of the sound, also those still queued for creation.
    void StopSound(NHashedString soundName, float fadeOut);
    void SeekVoice(uint32_t voice, float fraction);
    void SetVoiceVolume(uint32_t voice, float volume, float time);
    void SetVoicePan(uint32_t voice, float pan, float time);
    void SetVoiceVolumeAndPan(uint32_t voice, float volume, float pan, float time);

    // ---- Buses ----
    uint32_t CreateBus(NHashedString busName);
    uint32_t FindBus(NHashedString busName);
    // The bus, for installing a filter; the caller holds the manager lock.
    NAudioBus* GetBus(NHashedString busName);
    void SetBusVolume(NHashedString busName, float volume);

    // ---- Registry (the audio objects themselves) ----
    // The object under the handle or null; the caller holds the manager lock.
    NAudioObject* GetObject(uint32_t handle);
    uint32_t RegisterObject(NAudioObject* object);
    void UnregisterObject(NAudioObject* object);
    void RehandleObject(uint32_t handle, NAudioObject* object);
    void AttachVoiceToBus(uint32_t voice, NHashedString bus);
    void DetachVoice(uint32_t voice);
    void DeleteAllBuses();
    void RegisterSound(NSound* sound, NHashedString soundName);
    void CollectVoicesOfSound(NHashedString soundName, NArray<uint32_t>& out);

    // ---- Commands and the streaming thread ----
    void PostCommand(NAudioCommand& command);
    void ExecuteCommand(const NAudioCommand& command);
    // One mixing step of one bus; the caller holds the manager lock.
    void Mix(NAudioBus& bus);
    // The bytes a bus's write position jumps over to the write cursor write,
    // in a buffer of size bytes, when the device has read behind bytes past
    // the end of the last write, which ended at position; they played as
    // silence. The device may have gone round the buffer more than once, and
    // may have read once more between the cursors and the late reads being
    // taken: from where it reads next to the cursor is within half the
    // buffer, before it or after.
    static uint64_t GetLateBytes(uint32_t position, uint32_t write, uint64_t behind, uint32_t size);
    // Steps 1 to 3 of a pass: commands, mixing, the stop test. True when the
    // thread ends after this pass. Device reads that played silence because
    // the mixing came late are logged at most once a second (on the command
    // clock's counter), and once more when the thread ends.
    bool RunPass();
    // Milliseconds to sleep after a pass that took work seconds of a pass
    // period of period seconds: the rest of the period less 15.6 ms, moved to
    // just after the device's read nearest that time when the device last
    // read sinceRead milliseconds ago (negative: unknown), and never so long
    // that the next pass would come later than a margin before the read that
    // meets bytes not written yet, ahead being what the buses hold written
    // beyond the write cursor. At least 1 ms: a period that leaves nothing (a
    // short one, or a pass that took it all) waits for the device's next
    // read, as a pass that yields at once would keep the thread spinning.
    static uint32_t GetPassSleep(float period, double work, uint32_t ahead, double sinceRead);
    static int StreamingThreadEntry(void* manager);
    void StreamingThreadMain();
    // How far beyond its target the mixer writes after a pass, from stall,
    // the seconds it wrote beyond before: as far as the pass woke later than
    // its sleep asked for (lateWake seconds) or the device's next read is
    // overdue (sinceRead milliseconds after its last, negative: unknown),
    // less by 0.2 % with every pass (half after about 25 s of passes on
    // time), so that the stalls of a busy machine are heard as sound a little
    // later, not as silence. A device read coming late shows this machine
    // keeping threads from the CPU before the mixer is kept from it too. At
    // most half of streamLength seconds.
    static float GetStall(float stall, double lateWake, double sinceRead, float streamLength);
    // Sets the buses to be written as far ahead as GetStall gives.
    void NoteLatePass(double lateWake, double sinceRead);
    // Asks the streaming thread to end once everything is released; a sleep
    // of the thread under way ends at once, and it sleeps no more.
    void RequestStop();
    bool IsFinished();
    bool IsThreadRunning();

    // The device's callback (SDL's in Marrowby_TOSK): plays every bus's ring
    // buffer into stream.
    static void AudioCallback(void* userData, uint8_t* stream, int length);

    // The command clock's counter (tests replace it).
    using CounterFn = uint64_t (*)();
    void SetClock(CounterFn counter, uint64_t frequency);

    uint32_t GetQueuedCount();
    uint32_t GetSoundCount();
    // Device reads that played silence because the mixing came late, since
    // the manager was made, logged or not yet. Read without the manager
    // lock: a thread that watches it never holds up the streaming thread.
    uint64_t GetLateBlockTotal() const { return mLateBlockTotal.load(); }

private:
    NAudioMgr();
    void RestartClock();
    void UpdateClock();
    void PostVoiceCommand(uint32_t opcode, uint32_t voice, float a, float b, float c);
    // Adds the late device reads of a pass; logs what has gathered unless a
    // line went out less than a second ago (flush: in any case).
    void LogLateBlocks(uint32_t blocks, bool flush);
    // Plays the buffers unheard for the time since readAt, in device-sized
    // reads, and moves readAt on by what was read.
    void ReadUnheard(uint64_t& readAt);

    NTreeMap<uint32_t, NAudioObject*> mObjects;
    uint32_t mNextHandle = 1;
    bool mInitialised = false;
    bool mDeviceOpen = false;
    float mMasterGain = 1.0f;
    static constexpr float kDefaultStreamLength = 0.32f;
    static constexpr float kDefaultStreamUpdateFraction = 0.25f;
    float mStreamLength = kDefaultStreamLength;
    float mStreamUpdateFraction = kDefaultStreamUpdateFraction;
    float mStreamWriteDelay = 0.05f;
    bool mMuteWhenUnfocused = false;
    NTreeMap<NHashedString, NAudioBus*> mBuses;
    NTreeMap<NHashedString, NSound*> mSounds;
    NMutex mLock;
    bool mStop = false;
    NWakeSignal mStopWake; // raised with mStop: ends the thread's sleeps
    bool mFinished = false;
    bool mThreadStarted = false;
    static constexpr uint32_t kQueueRoom = 512; // commands the queue holds before it grows
    NArray<NAudioCommand> mQueue;
    NTimer mClock;
    CounterFn mCounter;
    uint64_t mFrequency;
    uint32_t mLateBlocks = 0;    // late device reads not logged yet
    std::atomic<uint64_t> mLateBlockTotal{0};
    bool mLateLogged = false;    // a line about them went out
    uint64_t mLateLoggedAt = 0;  // when, on mCounter
    uint32_t mAhead = UINT32_MAX; // fewest bytes a bus's last mix wrote beyond its write cursor
    uint64_t mLastReadAt = 0;     // the device's latest read of a bus (PlatformCounter), 0: none yet
    float mStallSeconds = 0.0f;   // how far beyond its target the mixer writes
    static constexpr double kWakeMarginMs = 5.0; // for a pass's commands and mixing
    static constexpr double kAfterReadMs = 2.0;  // a wake this long after a read comes after it
};
