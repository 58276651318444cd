#pragma once
// Named random-number generators whose sequences can be reproduced. Each
// generator is an MT19937 seeded by a "Rand" block of the definition: a
// hexadecimal "Seed", or "time", "guid", "timeguid"/"guidtime" (the
// application's fixed time seed, the entity's GUID, or both XORed). Its exact
// position (seed, blocks generated, index) is saved as a "Rand" block with
// the "Seed" "init"; loading such a block restores the position only while
// the definition's seed still gives the saved seed, so a sequence continues
// where it stopped after a reload.
//
// Generators asked for by a name no block declared are made on demand,
// seeded with 0. Spawn rules, AI weights and the script condition "roll" draw
// from them. Its state is written before every other component's (save
// order -100). Short name "RNG". Main thread only.

#include "core/NMersenneTwister.h"
#include "core/NTreeMap.h"
#include "entity/NSerialComponent.h"


class NRNGComponent : public NRTTIClass<NSerialComponent, "NRNGComponent">
{
public:
    enum SeedMode : int32_t
    {
        kSeedNone = 0,
        kSeedValue = 1,
        kSeedTime = 2,
        kSeedGuid = 3,
        kSeedTimeGuid = 4,
    };

    struct Entry
    {
        NMersenneTwister* Generator = nullptr; // owned by the component
        int32_t Mode = kSeedNone;
    };

    struct PendingSeed
    {
        NHashedString Name;
        int32_t Mode = kSeedNone;
        uint32_t Value = 0; // the seed of mode kSeedValue
    };

    // Restoring a saved position regenerates every block up to it; a saved
    // block count beyond this is refused as damaged.
    static constexpr int32_t kMaxRestoredBlocks = 1 << 16;

    NRNGComponent();
    // Deletes every generator.
    ~NRNGComponent() override;

    void Load(const NDefNode& block, NArray<NString>& strings, bool fromSave) override;
    void PostLoad(NHandle spawner, bool restored) override;
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    // The generator entry of the name, made (seeded with 0, no mode) when missing.
    Entry& GetOrCreateRNG(NHashedString name);
    // The seed a mode gives now for this entity.
    uint32_t SeedFor(int32_t mode, uint32_t value) const;

    const NTreeMap<NHashedString, Entry>& GetGenerators() const { return mGenerators; }
    const NArray<PendingSeed>& GetPendingSeeds() const { return mPendingSeeds; }

private:
    // A saved "Rand" block: the first pending seed of its name that still
    // gives its seed takes the saved position.
    void RestoreSaved(NHashedString name, const NDefNode& rand);

    NTreeMap<NHashedString, Entry> mGenerators; // ascending name id
    NArray<PendingSeed> mPendingSeeds;          // from Load, seeded by PostLoad
};
