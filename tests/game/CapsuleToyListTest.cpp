// The game's list of toys in play against a plain list kept as the game's
// course reads it: drops append, a toy going takes its first entry out and
// keeps the others' order, and the kind draw counts the kinds of the toys in
// the list as they are now. Random drops, entries of other entities,
// deletions, kind changes and emptyings, read at random moments, give the
// same entries in the same order and the same counts.

#include "game/CapsuleToy.h"
#include "game/CapsuleToyList.h"

#include "tests/game/BrackwinAppFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <unordered_set>
#include <vector>

namespace
{
// An entity that answers to the toy's class name without being one: the
// list must read nothing of it.
class StandInToy : public NRTTIClass<NEntity, "CapsuleToy">
{
};

using CapsuleToyListTest = BrackwinAppTest;

TEST_F(CapsuleToyListTest, RandomCoursesLeaveTheEntriesAndCountsAPlainListWouldHold)
{
    CapsuleToyList& list = mApp->GetCapsules();
    for (uint32_t seed = 1; seed <= 30; ++seed)
    {
        std::mt19937 random(seed);
        auto below = [&random](uint32_t n) { return static_cast<uint32_t>(random() % n); };
        std::vector<NEntity*> plain;        // the entries, as the game would keep them in an array
        std::vector<CapsuleToy*> toys;      // live toys, in the list or not
        std::unordered_set<NEntity*> live;  // the same
        std::vector<NEntity*> others;       // live entities that are no toys
        auto eraseFirst = [&plain](NEntity* entity) {
            const auto found = std::find(plain.begin(), plain.end(), entity);
            if (found != plain.end())
                plain.erase(found);
        };
        // Counted as the kind draw would walk the entries.
        auto counts = [&] {
            std::array<int32_t, kToyKindCount> out{};
            for (NEntity* entity : plain)
            {
                const int32_t kind = live.count(entity) != 0 ? static_cast<CapsuleToy*>(entity)->GetKind() : -1;
                if (kind >= 0 && kind < kToyKindCount)
                    ++out[kind];
            }
            return out;
        };
        list.RemoveAll();

        for (int step = 0; step < 2000; ++step)
        {
            const uint32_t action = below(100);
            if (action < 30)
            {
                auto* toy = new CapsuleToy();
                toy->SetKind(static_cast<int32_t>(below(kToyKindCount + 1))); // one kind out of range
                toys.push_back(toy);
                live.insert(toy);
                list.Add(toy);
                plain.push_back(toy);
            }
            else if (action < 35)
            {
                NEntity* other = below(2) == 0 ? static_cast<NEntity*>(new StandInToy()) : new NEntity();
                others.push_back(other);
                list.Add(other);
                plain.push_back(other);
            }
            else if (action < 38)
            {
                list.Add(nullptr);
                plain.push_back(nullptr);
            }
            else if (action < 65 && !toys.empty())
            {
                // A toy goes, in play or not: it takes its own entry out.
                const uint32_t index = below(static_cast<uint32_t>(toys.size()));
                eraseFirst(toys[index]);
                live.erase(toys[index]);
                delete toys[index];
                toys.erase(toys.begin() + index);
            }
            else if (action < 70 && !others.empty())
            {
                const uint32_t index = below(static_cast<uint32_t>(others.size()));
                list.Remove(others[index]);
                eraseFirst(others[index]);
                delete others[index];
                others.erase(others.begin() + index);
            }
            else if (action < 85 && !toys.empty())
            {
                toys[below(static_cast<uint32_t>(toys.size()))]->SetKind(static_cast<int32_t>(below(kToyKindCount)));
            }
            else if (action < 86)
            {
                // A new game: the toys still alive stay in the object list.
                list.RemoveAll();
                plain.clear();
            }
            else if (action < 95)
            {
                const NArray<NEntity*>& entries = list.GetEntries();
                ASSERT_EQ(std::vector<NEntity*>(entries.begin(), entries.end()), plain)
                    << "seed " << seed << ", step " << step;
            }
            ASSERT_EQ(list.GetCount(), plain.size()) << "seed " << seed << ", step " << step;
            const std::array<int32_t, kToyKindCount> expected = counts();
            for (int32_t kind = 0; kind < kToyKindCount; ++kind)
                ASSERT_EQ(list.CountKind(kind), expected[kind]) << "seed " << seed << ", step " << step;
        }
        const NArray<NEntity*>& entries = list.GetEntries();
        EXPECT_EQ(std::vector<NEntity*>(entries.begin(), entries.end()), plain) << "seed " << seed;
        for (CapsuleToy* toy : toys)
            delete toy;
        for (NEntity* other : others)
            delete other;
    }
    list.RemoveAll();
}

TEST_F(CapsuleToyListTest, OnlyLiveToysAreToys)
{
    StandInToy standIn;
    auto* toy = new CapsuleToy();
    EXPECT_EQ(CapsuleToy::FindLive(toy), toy);
    EXPECT_EQ(CapsuleToy::FindLive(&standIn), nullptr);
    EXPECT_EQ(CapsuleToy::FindLive(nullptr), nullptr);
    delete toy;
    EXPECT_EQ(CapsuleToy::FindLive(toy), nullptr);
}
} // namespace
