#pragma once
// A developer tool that records the values of the game's controls per fixed
// step and plays them back at the same step numbers, so a run of the game can
// be repeated. While it records or plays, the frame loop runs fixed steps of
// one length (the record step). The engine's groups "General", "Utility",
// "Menus" and "VisOnly" never take part, so the console, pause and menu keys
// keep working during playback. The recording is held in memory only.
//
// A recording carries the seed of the engine's shared random generator: the
// recorder seeds the generator with it when recording starts and again when
// playback starts, so a game started at that moment draws the same numbers
// when it is replayed.
//
// A tickable of kFixedAndLateGroups with priority -10000: within each fixed step it
// runs after the controls were updated and before the game's tickables.
//
// Ownership: a singleton made on first use, deleted by the engine teardown
// (DestroyInstance). Main thread only.

#include "core/NArray.h"
#include "core/NTickMgr.h"
#include "input/NControlMgr.h"

#include <cstdint>

class NInputRecorder : public NTickable
{
public:
    enum Mode : int32_t
    {
        kIdle = 0,
        kRecording = 1,
        kPlaying = 2,
    };

    struct Record
    {
        int32_t mEntry = 0;  // index into the control list
        float mValue = 0.0f;
        int32_t mStep = 0;
    };

    static NInputRecorder* GetInstance();
    static void DestroyInstance();
    // Asked every step: while a menu blocks the game the recorder waits.
    static void SetMenuBlockingQuery(bool (*isMenuBlocking)());

    ~NInputRecorder() override;

    void ToggleRecording();
    void TogglePlayback();
    void Stop();
    void Begin();

    void Tick(float dt, uint8_t mask) override;
    void LateTick(float dt, uint8_t mask) override;

    int32_t GetMode() const { return mMode; }
    int32_t GetStepNumber() const { return mStepNumber; }
    int32_t GetStartDelay() const { return mStartDelay; }
    float GetRecordStep() const { return mRecordStep; }
    void SetRecordStep(float step) { mRecordStep = step; }
    const NArray<NControlValueEntry>& GetControlList() const { return mControls; }
    const NArray<Record>& GetRecords() const { return mRecords; }
    uint32_t GetSeed() const { return mSeed; }
    // Replaces the recording with one kept elsewhere; its entries index the
    // control list of the current mode. While playing, the generator is
    // seeded again with the new seed.
    void SetRecording(uint32_t seed, const NArray<Record>& records);

private:
    NInputRecorder();

    int32_t mMode = kIdle;
    int32_t mStepNumber = 0;           // fixed steps recorded or played since the mode started
    NArray<NControlValueEntry> mControls;
    NArray<Record> mRecords;           // the recorded value changes
    int32_t mStartDelay = 0;           // fixed steps still to wait before playback
    float mRecordStep = 0.0f;          // seconds: 1 / "RecGameFPS"
    uint32_t mSeed = 0;                // the shared generator's seed when the recording started
};
