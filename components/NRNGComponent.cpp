/*
 * Turns "Rand" blocks into seeded generators in two stages. Load queues a pending seed for a block
 * with an ordinary seed, while a block of saved state looks for a matching queued seed and uses it
 * up to rebuild the generator at its saved position. PostLoad then seeds whatever is still queued.
 * The definition's blocks must therefore be loaded before the saved ones, since a saved position
 * that finds no queued seed is dropped.
 */
#include "components/NRNGComponent.h"

#include "components/BlockReading.h"
#include "components/GameplayAppServices.h"
#include "core/NLog.h"
#include "core/TextFormat.h"
#include "entity/ComponentAccess.h"
#include "entity/NGUIDComponent.h"

#include <cstdio>

namespace
{
// The mode a "Seed" text names; kSeedNone for the saved-state texts.
int32_t ParseSeedMode(const NString& text, bool& saved)
{
    // Save writes "init"; either text means that the block holds a position and not a seed, so the
    // caller has to look at saved before it uses the returned mode.
    saved = text.EqualsNoCase("file") || text.EqualsNoCase("init");
    if (saved)
        return NRNGComponent::kSeedNone;
    if (text.EqualsNoCase("time"))
        return NRNGComponent::kSeedTime;
    if (text.EqualsNoCase("guid"))
        return NRNGComponent::kSeedGuid;
    if (text.EqualsNoCase("timeguid") || text.EqualsNoCase("guidtime"))
        return NRNGComponent::kSeedTimeGuid;
    // Every other text is taken as a hexadecimal number, which Load parses.
    return NRNGComponent::kSeedValue;
}
} // namespace

NRNGComponent::NRNGComponent()
{
    SetSortOrder(-100);
}

NRNGComponent::~NRNGComponent()
{
    for (auto* entry = mGenerators.GetFirst(); entry != nullptr; entry = entry->Successor())
        delete entry->GetValue().Generator;
}

void NRNGComponent::Load(const NDefNode& block, NArray<NString>& strings, bool fromSave)
{
    NSerialComponent::Load(block, strings, fromSave);
    static const NHashedString randId = NHashedString::FromText("Rand");
    static const NHashedString nameId = NHashedString::FromText("Name");
    static const NHashedString seedId = NHashedString::FromText("Seed");
    ForEachChildNamed(block, randId, [this](const NDefNode& rand) {
        // A block without a seed queues nothing; its name gets a generator only when one is asked
        // for.
        if (!rand.HasAttribute(seedId))
            return;
        const NHashedString name = rand.GetAttribute(nameId).ToHashedString();
        const NString& seedText = rand.GetAttribute(seedId);
        bool saved = false;
        const int32_t mode = ParseSeedMode(seedText, saved);
        if (saved)
        {
            RestoreSaved(name, rand);
            return;
        }
        PendingSeed pending;
        pending.Name = name;
        pending.Mode = mode;
        pending.Value = mode == kSeedValue ? static_cast<uint32_t>(seedText.ToHexInt()) : 0u;
        mPendingSeeds.Add(pending);
    });
}

void NRNGComponent::RestoreSaved(NHashedString name, const NDefNode& rand)
{
    static const NHashedString initSeedId = NHashedString::FromText("INIT_Seed");
    const uint32_t savedSeed = static_cast<uint32_t>(rand.GetAttribute(initSeedId).ToHexInt());
    int32_t blocks = 0;
    int32_t index = 0;
    ReadBlockInt(rand, FixedName<"INIT_Sets">(), blocks);
    ReadBlockInt(rand, FixedName<"INIT_Index">(), index);
    // Checked before a generator is built, because the constructor takes both numbers as its
    // position. On refusal the pending seed stays queued, so PostLoad starts that generator from
    // its beginning.
    if (blocks < 0 || blocks > kMaxRestoredBlocks || index < 0 ||
        index >= static_cast<int32_t>(NMersenneTwister::kStateSize))
    {
        ReportFileProblem(FormatTempString("RNG: saved generator %s at block %d, index %d refused; it is seeded anew",
                                           name.GetText(), blocks, index));
        return;
    }
    for (uint32_t i = 0; i < mPendingSeeds.GetCount(); ++i)
    {
        const PendingSeed pending = mPendingSeeds[i];
        // A saved "000000ff" matches a queued value of 255; once the definition says "100" (256),
        // it no longer does and the saved position is ignored.
        if (pending.Name != name || SeedFor(pending.Mode, pending.Value) != savedSeed)
            continue;
        Entry& entry = GetOrCreateRNG(name);
        // The entry already holds a generator, made by the call above or earlier, and the map
        // stores a bare pointer, so the old one is freed before it is replaced.
        delete entry.Generator;
        entry.Generator = new NMersenneTwister(savedSeed, static_cast<uint32_t>(blocks), static_cast<uint32_t>(index));
        entry.Mode = pending.Mode;
        // Taking the seed off the queue keeps PostLoad from seeding this generator again and
        // losing the restored position.
        mPendingSeeds.RemoveAt(i);
        return;
    }
}

void NRNGComponent::PostLoad(NHandle /*spawner*/, bool /*restored*/)
{
    for (const PendingSeed& pending : mPendingSeeds)
    {
        // When two queued seeds share a name, the later one decides the mode and the sequence.
        Entry& entry = GetOrCreateRNG(pending.Name);
        entry.Mode = pending.Mode;
        entry.Generator->Seed(SeedFor(pending.Mode, pending.Value));
    }
}

NHashedString NRNGComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("RNG");
    return id;
}

void NRNGComponent::Save(NDefNode& node, NArray<NString>& /*strings*/)
{
    // An entity without a GUID component writes no generator state at all.
    if (GetComponent<NGUIDComponent>(GetOwner()) == nullptr)
        return;
    static const NHashedString randId = NHashedString::FromText("Rand");
    for (const auto* entry = mGenerators.GetFirst(); entry != nullptr; entry = entry->Successor())
    {
        const NMersenneTwister& generator = *entry->GetValue().Generator;
        NDefNode rand;
        rand.SetName(randId);
        char text[32];
        rand.SetAttribute(FixedName<"Name">(), entry->GetKey().GetText());
        rand.SetAttribute(FixedName<"Seed">(), "init");
        // Written as eight hexadecimal digits because RestoreSaved reads it as hexadecimal; the
        // two counters below are decimal.
        snprintf(text, sizeof(text), "%08x", generator.GetSeed());
        rand.SetAttribute(FixedName<"INIT_Seed">(), text);
        snprintf(text, sizeof(text), "%d", static_cast<int32_t>(generator.GetBlockCount()));
        rand.SetAttribute(FixedName<"INIT_Sets">(), text);
        snprintf(text, sizeof(text), "%d", static_cast<int32_t>(generator.GetIndex()));
        rand.SetAttribute(FixedName<"INIT_Index">(), text);
        node.AddChild(rand);
    }
}

NRNGComponent::Entry& NRNGComponent::GetOrCreateRNG(NHashedString name)
{
    Entry& entry = mGenerators.FindOrInsert(name);
    // A name new to the map has an entry with a null generator, which is how a first request is
    // recognized.
    if (entry.Generator == nullptr)
        entry.Generator = new NMersenneTwister();
    return entry;
}

uint32_t NRNGComponent::SeedFor(int32_t mode, uint32_t value) const
{
    const NGUIDComponent* guidComponent = GetComponent<NGUIDComponent>(GetOwner());
    // Without a GUID component the GUID counts as 0, so kSeedTimeGuid then gives the plain time
    // seed.
    const uint32_t guid = guidComponent != nullptr ? guidComponent->GetGuid() : 0u;
    const uint32_t time = static_cast<uint32_t>(GameplayFixedTimeSeed());
    switch (mode)
    {
    case kSeedValue:
        return value;
    case kSeedTime:
        return time;
    case kSeedGuid:
        return guid;
    case kSeedTimeGuid:
        return time ^ guid;
    default:
        return 0u;
    }
}
