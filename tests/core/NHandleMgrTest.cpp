/*
 * Checks how entity handles resolve, how numbers are reserved under GUIDs and how a later object
 * claims them back. Constructing an entity gives it a number at once; ReserveHandle and
 * GetHandleForGuid tie a number to a GUID with no object behind it, and ClaimReservedHandle moves
 * an object onto that number. All tests share the one registry behind Handles(), so each declares
 * its FreshRegistry before its entities: locals die in reverse order, so the registry goes last.
 * The final test replays random operations against plain maps.
 */
#include "core/NHandleMgr.h"

#include "core/NRTTIBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace
{

// An empty body is enough: construction alone yields a numbered handle that the tests can read.
class TestGuidEntity : public NRTTIClass<NRTTIBase, "TestGuidEntity"> {};

// Reservations outlive the objects that made them: each test starts from an
// empty registry and leaves none behind.
class FreshRegistry
{
public:
    // Numbers go on counting across DestroyInstance, so the tests compare numbers with one another
    // instead of expecting a fixed first value.
    FreshRegistry() { NHandleMgr::DestroyInstance(); }
    ~FreshRegistry() { NHandleMgr::DestroyInstance(); }
};

constexpr uint32_t kGuid = 0xC0000000u; // the first automatic GUID

NHandleMgr& Handles()
{
    // Asked for anew on each call: a reference kept across DestroyInstance would dangle.
    return *NHandleMgr::GetInstance();
}

TEST(NHandleMgr, UnknownNumbersResolveToNull)
{
    const FreshRegistry fresh;
    EXPECT_EQ(NHandle().Get(), nullptr);
    EXPECT_EQ(Handles().GetObject(0), nullptr);
    EXPECT_EQ(NHandle(0xFFFFFFF0u).Get(), nullptr); // never given out
    EXPECT_EQ(Handles().GetReservedGuid(0xFFFFFFF0u), NHandleMgr::kNoGuid);

    TestGuidEntity entity;
    const NHandle handle = entity.GetHandle();
    Handles().Unregister(NHandle(0xFFFFFFF0u)); // unknown: nothing changes
    EXPECT_EQ(handle.Get(), &entity);
}

TEST(NHandleMgr, ReservingAFreshNumberAdvancesTheCounter)
{
    const FreshRegistry fresh;
    // The temporary dies at the end of this statement; only its number is kept. If that is 5, the
    // reservation below gets 6 and the next entity 7.
    const NHandle before = TestGuidEntity().GetHandle();
    // A number of 0 asks for the next fresh one; any other value names the number to reserve.
    const NHandle reserved = Handles().ReserveHandle(kGuid, 0);
    EXPECT_EQ(reserved.GetNumber(), before.GetNumber() + 1);
    EXPECT_EQ(Handles().GetReservedGuid(reserved.GetNumber()), kGuid);
    EXPECT_EQ(reserved.Get(), nullptr); // not claimed yet

    TestGuidEntity next;
    EXPECT_EQ(next.GetHandle().GetNumber(), reserved.GetNumber() + 1);
}

TEST(NHandleMgr, ASecondReservationForAGuidIsRefused)
{
    const FreshRegistry fresh;
    const NHandle first = Handles().ReserveHandle(kGuid, 0);
    ASSERT_FALSE(first.IsNull());
    EXPECT_TRUE(Handles().ReserveHandle(kGuid, 0).IsNull());
    // Naming another number does not get round the refusal, and the refused call must leave 12345
    // without a GUID, as checked below.
    EXPECT_TRUE(Handles().ReserveHandle(kGuid, 12345).IsNull());
    EXPECT_EQ(Handles().GetHandleForGuid(kGuid), first);
    EXPECT_EQ(Handles().GetReservedGuid(12345), NHandleMgr::kNoGuid);
}

TEST(NHandleMgr, GetHandleForGuidReservesOnce)
{
    const FreshRegistry fresh;
    const NHandle first = Handles().GetHandleForGuid(kGuid);
    EXPECT_FALSE(first.IsNull());
    EXPECT_EQ(Handles().GetHandleForGuid(kGuid), first);
    EXPECT_EQ(Handles().GetReservedGuid(first.GetNumber()), kGuid);
}

TEST(NHandleMgr, RespawnUnderAGuidTakesBackTheOldNumber)
{
    const FreshRegistry fresh;
    // Declared outside the block so that it outlives the original entity, as a reference held
    // elsewhere would.
    NHandle held;
    {
        TestGuidEntity original;
        held = original.GetHandle();
        // Deletion reserves the entity's own number under its GUID.
        EXPECT_EQ(Handles().ReserveHandle(kGuid, held.GetNumber()), held);
    }
    EXPECT_EQ(held.Get(), nullptr);

    TestGuidEntity respawned;
    // The new entity first gets a number of its own; the claim then moves it to the old one, and
    // the number from construction stops resolving.
    const NHandle constructed = respawned.GetHandle();
    EXPECT_NE(constructed, held);
    Handles().ClaimReservedHandle(&respawned, kGuid);

    EXPECT_EQ(held.Get(), &respawned);
    EXPECT_EQ(respawned.GetHandle(), held);
    EXPECT_EQ(constructed.Get(), nullptr);
    EXPECT_EQ(Handles().GetReservedGuid(held.GetNumber()), NHandleMgr::kNoGuid);
    // The GUID has no reservation left: asking again gives a fresh number.
    EXPECT_NE(Handles().GetHandleForGuid(kGuid), held);
}

TEST(NHandleMgr, ASavedReferenceResolvesOnceTheEntityClaimsIt)
{
    const FreshRegistry fresh;
    const NHandle reference = Handles().GetHandleForGuid(kGuid);
    EXPECT_EQ(reference.Get(), nullptr);
    TestGuidEntity entity;
    Handles().ClaimReservedHandle(&entity, kGuid);
    EXPECT_EQ(reference.Get(), &entity);
}

TEST(NHandleMgr, ClaimWithoutReservationOrObjectDoesNothing)
{
    const FreshRegistry fresh;
    TestGuidEntity entity;
    const NHandle constructed = entity.GetHandle();
    Handles().ClaimReservedHandle(&entity, kGuid);
    EXPECT_EQ(entity.GetHandle(), constructed);
    EXPECT_EQ(constructed.Get(), &entity);

    const NHandle reserved = Handles().ReserveHandle(kGuid, 0);
    // A claim without an object must not use up the reservation, so the number still reports its
    // GUID afterwards.
    Handles().ClaimReservedHandle(nullptr, kGuid);
    EXPECT_EQ(Handles().GetReservedGuid(reserved.GetNumber()), kGuid);
}

TEST(NHandleMgr, ThePredecessorsDestructionKeepsTheClaimant)
{
    const FreshRegistry fresh;
    // On the heap, so that it can be deleted after the claim. Both entities then carry the same
    // number, and destroying the older one must not remove the entry that now points to the newer.
    auto* original = new TestGuidEntity();
    const NHandle held = original->GetHandle();
    Handles().ReserveHandle(kGuid, held.GetNumber());
    TestGuidEntity respawned;
    Handles().ClaimReservedHandle(&respawned, kGuid);
    delete original; // destroyed only after its successor claimed the number
    EXPECT_EQ(held.Get(), &respawned);
}

TEST(NHandleMgr, TeardownIsNotUndoneByLaterDestruction)
{
    const FreshRegistry fresh;
    auto* survivor = new TestGuidEntity();
    const NHandle handle = survivor->GetHandle();
    NHandleMgr::DestroyInstance();
    delete survivor; // as a static object destroyed at exit would be
    // FindInstance looks without creating, so null here shows that the entity's destructor did not
    // bring the registry back.
    EXPECT_EQ(NHandleMgr::FindInstance(), nullptr);

    // A later use starts a new registry; numbers keep counting up.
    TestGuidEntity next;
    EXPECT_NE(NHandleMgr::FindInstance(), nullptr);
    // Were the numbers to start over, the old handle could resolve to an unrelated new entity.
    EXPECT_GT(next.GetHandle().GetNumber(), handle.GetNumber());
    EXPECT_EQ(handle.Get(), nullptr);
}

// Objects made and destroyed at random, numbers reserved for GUIDs and
// claimed: every number given out resolves as a plain map of the live
// objects, kept as the registry's contract reads, says it must.
TEST(NHandleMgr, RandomLivesResolveAsAPlainMapSays)
{
    const FreshRegistry fresh;
    std::mt19937 random(78);
    // n must not be 0; the callers check for an empty list or a zero highest first.
    auto below = [&random](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    std::vector<std::unique_ptr<TestGuidEntity>> live;
    std::map<uint32_t, NRTTIBase*> objects;
    std::map<uint32_t, uint32_t> reservedByGuid;
    // A number reserved again under a second GUID shows the newer GUID here, while the older one
    // keeps its entry in reservedByGuid.
    std::map<uint32_t, uint32_t> guidByReserved;
    uint32_t highest = 0;
    for (int step = 0; step < 20000; ++step)
    {
        // 0 to 3 create, 4 to 6 destroy, 7 and 8 reserve, 9 claims. With nothing alive, 4 to 6
        // fall through to reserving and 9 changes nothing.
        const uint32_t action = below(10);
        if (action < 4)
        {
            live.push_back(std::make_unique<TestGuidEntity>());
            const uint32_t number = live.back()->GetHandle().GetNumber();
            objects[number] = live.back().get();
            highest = std::max(highest, number);
        }
        else if (action < 7 && !live.empty())
        {
            const uint32_t index = below(static_cast<uint32_t>(live.size()));
            const auto entry = objects.find(live[index]->GetHandle().GetNumber());
            // Another entity may have claimed this number since. If A and B both carry 5 and the
            // map says B, deleting A must leave the entry alone.
            if (entry != objects.end() && entry->second == live[index].get())
                objects.erase(entry);
            live.erase(live.begin() + index);
        }
        else if (action < 9)
        {
            // A deleted entity's own number, or a fresh one.
            const uint32_t guid = kGuid + below(64);
            // With highest at 9 this picks from 1 to 9, which may hit the number of an entity
            // still alive.
            const uint32_t number = below(2) == 0 && highest > 0 ? 1 + below(highest) : 0;
            const NHandle reserved = Handles().ReserveHandle(guid, number);
            if (reservedByGuid.count(guid) != 0)
            {
                ASSERT_TRUE(reserved.IsNull());
                continue;
            }
            reservedByGuid[guid] = reserved.GetNumber();
            guidByReserved[reserved.GetNumber()] = guid;
            highest = std::max(highest, reserved.GetNumber());
        }
        else if (!live.empty())
        {
            TestGuidEntity* claimant = live[below(static_cast<uint32_t>(live.size()))].get();
            const uint32_t guid = kGuid + below(64);
            const uint32_t before = claimant->GetHandle().GetNumber();
            Handles().ClaimReservedHandle(claimant, guid);
            const auto reservation = reservedByGuid.find(guid);
            if (reservation != reservedByGuid.end())
            {
                // Erased before the new entry is written: if the reserved number is the claimant's
                // own, the other order would remove the entry just made.
                objects.erase(before);
                objects[reservation->second] = claimant;
                guidByReserved.erase(reservation->second);
                reservedByGuid.erase(reservation);
            }
        }
        for (uint32_t probe = 0; probe < 8; ++probe)
        {
            // Runs from 0 to highest + 1, so the null number and one not yet given out are probed
            // too.
            const uint32_t number = below(highest + 2);
            const auto found = objects.find(number);
            ASSERT_EQ(Handles().GetObject(number), found != objects.end() ? found->second : nullptr) << "step " << step;
            const auto guid = guidByReserved.find(number);
            ASSERT_EQ(Handles().GetReservedGuid(number), guid != guidByReserved.end() ? guid->second : NHandleMgr::kNoGuid);
        }
    }
}

} // namespace
