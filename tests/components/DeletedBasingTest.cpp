/*
 * Checks that a basing link is cut at both ends when either entity goes away, whether it is marked
 * dead through its delete component or destroyed outright. The fixture routes the release through
 * an entity service hook and puts the old services back afterwards. A recording component stands
 * in for the normal event handling, so the tests can compare which base lost which rider, and in
 * what order.
 */
#include "components/NBasingComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/NDeleteComponent.h"
#include "tests/entity/EntityTestFixture.h"
#include "tests/entity/FakeEntityServices.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
// Marking an entity dead reaches its basing component through the entity
// hook the program installs.
class DeletedBasing : public testing::Test
{
protected:
    void SetUp() override
    {
        // The services in place are remembered before the fake replaces them, because they serve
        // both as its fallback and as what TearDown puts back.
        mSaved = GetEntityServices();
        mHooks.fallback = mSaved;
        mHooks.releaseBasing = &ReleaseEntityBasing;
        SetEntityServices(&mHooks);
    }
    void TearDown() override { SetEntityServices(mSaved); }

private:
    NEntityServices* mSaved = nullptr;
    FakeEntityServices mHooks;
};

// Records the entries its events hand it: (acting, other).
class RecordingBasing : public NRTTIClass<NBasingComponent, "DeleteTestBasing">
{
public:
    // Recording replaces the normal handling, so the commands inside an event block are not run.
    // Returning true reports the entry as handled.
    bool HandleEventNode(const NDefNode&, NHandle self, NHandle other) override
    {
        mFired.emplace_back(self, other);
        return true;
    }
    std::vector<std::pair<NHandle, NHandle>> mFired;
};

RecordingBasing* BasingWithUnbasedEvent(NEntity& entity)
{
    RecordingBasing* basing = CreateComponent<RecordingBasing>(&entity);
    NArray<NString> strings;
    // The component needs an OnUnbased block with something in it, or there would be no entry to
    // hand to the recorder. The word itself does not matter.
    basing->Load(Node("Basing", {}, {EventBlock("OnUnbased", {"x"})}), strings, false);
    return basing;
}

void Ride(NEntity& rider, NEntity& base)
{
    NBasingComponent::SetBase(CreateComponent<NBasingComponent>(&rider), base.GetHandle());
}

TEST_F(DeletedBasing, DeletingDropsTheRidersAndLeavesTheBase)
{
    NEntity ground;
    NEntity crate;
    NEntity first;
    NEntity second;
    RecordingBasing* groundBasing = BasingWithUnbasedEvent(ground);
    RecordingBasing* crateBasing = BasingWithUnbasedEvent(crate);
    // The crate is the middle of a chain: it rides the ground and carries two riders, so it needs
    // both roles.
    crateBasing->SetRoles(true, true);
    Ride(crate, ground);
    // The hard attachment makes the case stricter, since an ordinary Unbase would be refused;
    // deletion has to release the crate all the same.
    NBasingComponent::HardAttachNow(crateBasing);
    Ride(first, crate);
    Ride(second, crate);

    CreateComponent<NDeleteComponent>(&crate)->Delete(false);

    EXPECT_FALSE(crateBasing->CanBeParent());
    EXPECT_FALSE(crateBasing->CanBeChild());
    EXPECT_EQ(crateBasing->GetRiders().GetCount(), 0u);
    EXPECT_EQ(GetComponent<NBasingComponent>(&first)->GetBase(), nullptr);
    EXPECT_EQ(GetComponent<NBasingComponent>(&second)->GetBase(), nullptr);
    using Fired = std::vector<std::pair<NHandle, NHandle>>;
    // The riders are let go in the order they mounted, and the crate is the acting entity in both
    // entries.
    EXPECT_EQ(crateBasing->mFired, (Fired{{crateBasing->GetHandle(), first.GetHandle()},
                                          {crateBasing->GetHandle(), second.GetHandle()}}));
    EXPECT_EQ(crateBasing->GetBase(), nullptr);
    EXPECT_FALSE(crateBasing->IsHardAttached());
    EXPECT_EQ(groundBasing->GetRiders().GetCount(), 0u);
    // The ground hears once that the crate left. The crate's own riders are no concern of the
    // ground's.
    EXPECT_EQ(groundBasing->mFired, (Fired{{groundBasing->GetHandle(), crate.GetHandle()}}));
}

TEST_F(DeletedBasing, ADestroyedRiderOrBaseLetsGoOfTheOtherEnd)
{
    NEntity ground;
    RecordingBasing* groundBasing = BasingWithUnbasedEvent(ground);
    // The rider lives on the heap so that it can be destroyed while the ground still exists. No
    // delete component is involved, so the destruction itself has to undo the link.
    NEntity* rider = new NEntity();
    Ride(*rider, ground);
    delete rider;
    EXPECT_EQ(groundBasing->GetRiders().GetCount(), 0u);
    EXPECT_EQ(groundBasing->mFired.size(), 1u);

    NEntity survivor;
    NEntity* base = new NEntity();
    CreateComponent<NBasingComponent>(base);
    Ride(survivor, *base);
    // The same in the other direction: the base goes first, and the survivor's reference must be
    // cleared rather than left pointing at freed memory.
    delete base;
    EXPECT_EQ(GetComponent<NBasingComponent>(&survivor)->GetBase(), nullptr);
}

} // namespace
