#pragma once
// Looping sounds that follow their entity. Short name "Audio": the name of its
// definition block and of its saved state (nothing is saved). Each voice gets
// its volume from the distance to the shared listener entity and its pan from
// the direction relative to the listener's camera, sent to the audio manager
// as a short ramp whenever they change noticeably (checked in the fixed step).
//
// A "Test" child block makes the player the listener and plays the looping
// cue "CountoffLoop" ("countoff.ogg", streamed).
//
// Ownership: the component owns the sounds it registered (its cues) and
// destroys them, with their voices, when it goes. Main thread only.

#include "core/NArray.h"
#include "core/NHandle.h"
#include "core/NTickMgr.h"
#include "core/NTreeMap.h"
#include "core/NVector.h"
#include "entity/NSerialComponent.h"

#include <cstdint>

class NAudioComponent : public NRTTIClass<NSerialComponent, "NAudioComponent">
{
public:
    NAudioComponent();
    ~NAudioComponent() override;

    NHashedString GetComponentName() const override;
    void Load(const NDefNode& block, NArray<NString>& strings, bool fromSave) override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    // Registers "countoff.ogg" as a streamed source under the name; its handle.
    uint32_t AddCue(NHashedString name);
    // Plays the named sound looping on the SFX bus from a random point; the
    // voice handle, kept under the name when not 0.
    uint32_t PlayLooping(NHashedString name);
    // Sends the voice the volume and pan of this entity as the listener hears
    // it, when they moved by more than 0.1 or a quarter second has passed.
    void UpdatePositional(uint32_t voice);

    static NHandle GetListener();
    static void SetListener(NHandle listener);

    const NTreeMap<NHashedString, uint32_t>& GetVoices() const { return mVoices; }
    float GetLastVolume() const { return mLastVolume; }
    float GetLastPan() const { return mLastPan; }
    float GetLastUpdateTime() const { return mLastUpdateTime; }

private:
    // The component's tickable part, in the fixed-step and late groups.
    class Ticker : public NTickable
    {
    public:
        explicit Ticker(NAudioComponent& owner) : NTickable(kFixedAndLateGroups), mOwner(owner) {}
        void Tick(float, uint8_t) override {}
        void LateTick(float dt, uint8_t mask) override;

    private:
        NAudioComponent& mOwner;
    };

    NArray<NHashedString> mCues;
    NTreeMap<NHashedString, uint32_t> mVoices;
    float mLastVolume = -1000.0f;
    float mLastPan = -1000.0f;
    float mLastUpdateTime;
    Ticker mTicker;
};
