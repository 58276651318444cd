/*
 * Checks how named random generators are seeded from a definition, saved with their entity and
 * drawn from by scripts. A definition's Rand blocks set up generators that GetOrCreateRNG hands
 * out by name. Deleting an entity with a GUID writes seed and position to the save manager, and
 * spawning the same definition again picks the sequence up there. Results are compared with
 * std::mt19937 or with the generator's block count and index.
 */
#include "components/NRNGComponent.h"

#include "data/NSaveMgr.h"
#include "entity/ComponentAccess.h"
#include "entity/ScriptCondition.h"
#include "tests/components/GameplayTestFixture.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
using NRNGComponentTest = GameplayTestFixture;

TEST_F(NRNGComponentTest, SavedPositionContinuesTheSequenceAfterAReload)
{
    const char* xml = R"(<Chest><GUID GUID="91"/><RNG><Rand Name="Loot" Seed="1a2b"/></RNG></Chest>)";
    NEntity* chest = SpawnXml("Chest.ndd", xml);
    ASSERT_NE(chest, nullptr);
    NMersenneTwister* loot = GetComponent<NRNGComponent>(chest)->GetOrCreateRNG(Id("Loot")).Generator;
    EXPECT_EQ(loot->GetSeed(), 0x1A2Bu);
    // The generator works in blocks of 624 numbers, so 1000 draws use one full block and 376 of
    // the next. That is the saved state checked below: 2 sets, index 376.
    for (int i = 0; i < 1000; ++i)
        loot->Next();
    Delete(chest);

    const NDefNode& rand =
        NSaveMgr::GetInstance()->GetEntityState(0x91).mNode.FindChild(0, Id("RNG")).FindChild(0, Id("Rand"));
    EXPECT_EQ(rand.GetAttribute(Id("Name")), "Loot");
    // A saved block has "init" in place of a seed and carries the real one in INIT_Seed, padded to
    // eight hex digits.
    EXPECT_EQ(rand.GetAttribute(Id("Seed")), "init");
    EXPECT_EQ(rand.GetAttribute(Id("INIT_Seed")), "00001a2b");
    EXPECT_EQ(rand.GetAttribute(Id("INIT_Sets")), "2");
    EXPECT_EQ(rand.GetAttribute(Id("INIT_Index")), "376");

    NEntity* again = Spawn({"Chest.ndd"});
    ASSERT_NE(again, nullptr);
    std::mt19937 reference(0x1A2B);
    reference.discard(1000);
    // The next draw must be number 1001 of the sequence, not a restart from the definition's seed.
    EXPECT_EQ(GetComponent<NRNGComponent>(again)->GetOrCreateRNG(Id("Loot")).Generator->Next(), reference());
}

TEST_F(NRNGComponentTest, SeedModes)
{
    // The entity has no GUID, so the "guid" seed of A falls back to 0. B appears twice to show
    // which block counts.
    NEntity* noGuid = SpawnXml("Dice.ndd", R"(<Dice><RNG><Rand Name="A" Seed="guid"/><Rand Name="B" Seed="5"/>
  <Rand Name="B" Seed="TIME"/><Rand Name="C"/></RNG></Dice>)");
    ASSERT_NE(noGuid, nullptr);
    NRNGComponent* rng = GetComponent<NRNGComponent>(noGuid);
    EXPECT_EQ(rng->GetOrCreateRNG(Id("A")).Generator->GetSeed(), 0u);
    EXPECT_EQ(rng->GetOrCreateRNG(Id("A")).Mode, NRNGComponent::kSeedGuid);
    EXPECT_EQ(rng->GetOrCreateRNG(Id("B")).Mode, NRNGComponent::kSeedTime) << "the later block wins";
    EXPECT_EQ(rng->GetGenerators().GetCount(), 2u) << "C, without a seed, is skipped";
    // An unknown name yields a usable generator with seed 0 instead of null.
    EXPECT_EQ(rng->GetOrCreateRNG(Id("Unknown")).Generator->GetSeed(), 0u);

    NEntity* withGuid = SpawnXml("Coin.ndd", R"(<Coin><GUID GUID="abc"/><RNG><Rand Name="A" Seed="timeguid"/></RNG></Coin>)");
    ASSERT_NE(withGuid, nullptr);
    // With a GUID present, "timeguid" takes the seed from it, read as hex.
    EXPECT_EQ(GetComponent<NRNGComponent>(withGuid)->GetOrCreateRNG(Id("A")).Generator->GetSeed(), 0xABCu);
}

// A saved state no pending seed matches, or a damaged one, is seeded anew.
TEST_F(NRNGComponentTest, MismatchedOrDamagedSavedStatesSeedAnew)
{
    struct Case
    {
        const char* seed;
        const char* sets;
        const char* index;
    };
    int n = 0;
    // In turn: a seed one off the pending 1a2b, a block count far too large, a negative one, and
    // an index of 624 where 623 is the last valid one.
    for (const Case& c : {Case{"00001a2c", "2", "376"}, Case{"00001a2b", "999999999", "3"},
                          Case{"00001a2b", "-1", "3"}, Case{"00001a2b", "1", "624"}})
    {
        const std::string file = "Saved" + std::to_string(n++) + ".ndd";
        // The first block leaves the seed 1a2b pending and the second, of the same name, offers
        // the saved state to be matched against it.
        const std::string xml = std::string(R"(<S><RNG><Rand Name="L" Seed="1a2b"/><Rand Name="L" Seed="init" INIT_Seed=")") +
                                c.seed + R"(" INIT_Sets=")" + c.sets + R"(" INIT_Index=")" + c.index + R"("/></RNG></S>)";
        NEntity* entity = SpawnXml(file.c_str(), xml);
        ASSERT_NE(entity, nullptr);
        const NMersenneTwister* generator = GetComponent<NRNGComponent>(entity)->GetOrCreateRNG(Id("L")).Generator;
        // Zero blocks and index 0 mean that nothing has been drawn, so the saved position was not
        // applied.
        EXPECT_EQ(generator->GetBlockCount(), 0u) << file;
        EXPECT_EQ(generator->GetIndex(), 0u);
    }
}

TEST_F(NRNGComponentTest, RollDrawsFromTheNamedGenerator)
{
    NEntity* dice = SpawnXml("Roll.ndd", R"(<Roll><RNG><Rand Name="D" Seed="1"/></RNG></Roll>)");
    ASSERT_NE(dice, nullptr);
    EXPECT_TRUE(EvaluateConditionText(NString("roll Self D 1"), dice->GetHandle(), NHandle()));
    EXPECT_FALSE(EvaluateConditionText(NString("roll Self D 0"), dice->GetHandle(), NHandle()));
    // Both rolls drew a number, even though chances of 1 and 0 leave the outcome in no doubt.
    EXPECT_EQ(GetComponent<NRNGComponent>(dice)->GetOrCreateRNG(Id("D")).Generator->GetIndex(), 2u);
}
} // namespace
