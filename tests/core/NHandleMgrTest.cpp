#include "core/NHandleMgr.h"

#include "core/NRTTIBase.h"

#include <gtest/gtest.h>

namespace
{

class TestGuidEntity : public NRTTIClass<NRTTIBase, "TestGuidEntity"> {};

// Reservations outlive the objects that made them: each test starts from an
// empty registry and leaves none behind.
class FreshRegistry
{
public:
    FreshRegistry() { NHandleMgr::DestroyInstance(); }
    ~FreshRegistry() { NHandleMgr::DestroyInstance(); }
};

constexpr uint32_t kGuid = 0xC0000000u; // the first automatic GUID

NHandleMgr& Handles()
{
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
    const NHandle before = TestGuidEntity().GetHandle();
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
    NHandle held;
    {
        TestGuidEntity original;
        held = original.GetHandle();
        // Deletion reserves the entity's own number under its GUID.
        EXPECT_EQ(Handles().ReserveHandle(kGuid, held.GetNumber()), held);
    }
    EXPECT_EQ(held.Get(), nullptr);

    TestGuidEntity respawned;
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
    Handles().ClaimReservedHandle(nullptr, kGuid);
    EXPECT_EQ(Handles().GetReservedGuid(reserved.GetNumber()), kGuid);
}

TEST(NHandleMgr, ThePredecessorsDestructionKeepsTheClaimant)
{
    const FreshRegistry fresh;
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
    EXPECT_EQ(NHandleMgr::FindInstance(), nullptr);

    // A later use starts a new registry; numbers keep counting up.
    TestGuidEntity next;
    EXPECT_NE(NHandleMgr::FindInstance(), nullptr);
    EXPECT_GT(next.GetHandle().GetNumber(), handle.GetNumber());
    EXPECT_EQ(handle.Get(), nullptr);
}

} // namespace
