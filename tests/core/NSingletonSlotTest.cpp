#include "core/NSingletonSlot.h"

#include <gtest/gtest.h>

namespace
{
struct Registry;

NSingletonSlot<Registry> gSlot;
int gMade = 0;
// What the dying object's destructor found in the slot.
const Registry* gSeenWhileDying = nullptr;

struct Registry
{
    ~Registry() { gSeenWhileDying = gSlot.Get(); }
};

Registry* GetRegistry()
{
    return gSlot.GetOrCreate([] {
        ++gMade;
        return new Registry();
    });
}
} // namespace

TEST(NSingletonSlot, MadeOnFirstUseAndKeptUntilDestroyed)
{
    gMade = 0;
    EXPECT_EQ(nullptr, gSlot.Get());
    Registry* first = GetRegistry();
    EXPECT_EQ(first, GetRegistry());
    EXPECT_EQ(1, gMade);

    gSlot.Destroy();
    // The destructor still reached the object being torn down, not a new one.
    EXPECT_EQ(first, gSeenWhileDying);
    EXPECT_EQ(1, gMade);
    EXPECT_EQ(nullptr, gSlot.Get());

    // A use after the teardown makes a fresh object.
    GetRegistry();
    EXPECT_EQ(2, gMade);
    gSlot.Destroy();
    gSlot.Destroy(); // an empty slot stays empty
    EXPECT_EQ(nullptr, gSlot.Get());
}
