/*
 * Tests the deletion of an entity: the state and event it sets off, what a block or a save
 * carries, and the links between entities that follow one another. Delete marks the component dead
 * and fires OnDeleted, whose entries go to HandleEventNode and, where that is not overridden, on
 * to the verb handlers. Follow links are held on both sides, and releasing an entity's links calls
 * the delete listeners of its followers. Listener calls, verb calls and deferred commands land in
 * global lists, so these are emptied before use.
 */
#include "entity/NDeleteComponent.h"

#include "entity/CommandText.h"
#include "entity/ComponentAccess.h"
#include "entity/CreatorChains.h"
#include "entity/NRenderableComponent.h"
#include "tests/entity/EntityTestFixture.h"
#include "tests/entity/NddXmlDefinition.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
// Counts the entries its events hand it.
class RecordingDelete : public NRTTIClass<NDeleteComponent, "DeleteTestRecording">
{
public:
    bool HandleEventNode(const NDefNode&, NHandle self, NHandle other) override
    {
        ++mEntries;
        mSelf = self;
        mOther = other;
        return true;
    }
    int mEntries = 0;
    NHandle mSelf;
    // Starts as a non-empty handle, so a test can tell that the empty one was really passed in and
    // not just left from construction.
    NHandle mOther{99};
};

std::vector<std::pair<NEntity*, NEntity*>> gTold;
void Listener(NEntity* self, NEntity* deleted, int32_t, int32_t, int32_t)
{
    gTold.emplace_back(self, deleted);
}

std::vector<NHandle> gVerbActing;
// Records the acting handle for the one verb the test uses; returning false declines any other
// verb.
bool RecordVerb(NHashedString* verb, NArray<NString>&, NHandle acting, NHandle)
{
    if (*verb != Id("farewell"))
        return false;
    gVerbActing.push_back(acting);
    return true;
}

void Load(NDeleteComponent& component, const NDefNode& block)
{
    NArray<NString> strings;
    component.Load(block, strings, false);
}

TEST(NDeleteComponent, DeletingTwiceFiresOnDeletedOnce)
{
    NEntity entity;
    RecordingDelete* deletion = CreateComponent<RecordingDelete>(&entity);
    Load(*deletion, Node("Delete", {}, {EventBlock("OnDeleted", {"say bye"})}));

    deletion->Delete(false);
    // The component is already dead here, so this call fires nothing and its permanent flag does
    // not replace the false of the first call.
    deletion->Delete(true);

    EXPECT_EQ(deletion->mEntries, 1);
    EXPECT_EQ(deletion->mSelf, entity.GetHandle());
    EXPECT_EQ(deletion->mOther, NHandle());
    EXPECT_TRUE(deletion->IsDead());
    EXPECT_FALSE(deletion->IsPermanent());
}

TEST(NDeleteComponent, OnDeletedRunsItsActionsWithTheEntityAsSelf)
{
    // The handler list is global, so it is copied, cut down to the recorder for this test and put
    // back at the end.
    const NArray<VerbHandlerFn> savedVerbs = VerbHandlerList;
    VerbHandlerList.RemoveAll();
    VerbHandlerList.Add(&RecordVerb);
    gVerbActing.clear();
    ReleaseDeferredCommands();

    NEntity entity;
    NDeleteComponent* deletion = CreateComponent<NDeleteComponent>(&entity);
    NDefNode event = EventBlock("OnDeleted", {"farewell now"});
    // Defer sends this action to the queue instead of the handlers. Firing therefore reaches the
    // recorder once, for the first action, and leaves one command holding its text and acting
    // entity.
    event.AddChild(Node("Action", {{"Text", "farewell later"}, {"Defer", "TRUE"}}));
    Load(*deletion, Node("Delete", {}, {event}));
    deletion->Delete(false);

    ASSERT_EQ(gVerbActing.size(), 1u);
    EXPECT_EQ(gVerbActing[0], entity.GetHandle());
    ASSERT_EQ(gDeferredCommands.GetCount(), 1u);
    EXPECT_EQ(gDeferredCommands[0].text, "farewell later");
    EXPECT_EQ(gDeferredCommands[0].acting, entity.GetHandle());

    ReleaseDeferredCommands();
    VerbHandlerList = savedVerbs;
}

TEST(NDeleteComponent, ABlockReadsDeadBeforeDeletable)
{
    // Row one shows the order: Dead is applied while the component is still deletable, so the
    // false in the same block comes too late to stop it. In row three an earlier block has already
    // made it not deletable, so Dead has no effect although the same block sets Deletable to true.
    // The other rows show that TRUE counts as true and yes does not.
    const struct
    {
        const char* firstDeletable; // null: not given
        const char* dead;
        const char* deletable;
        bool expectDead;
    } cases[] = {
        {nullptr, "true", "false", true},
        {nullptr, "TRUE", nullptr, true},
        {"false", "true", "true", false},
        {nullptr, "yes", nullptr, false},
    };
    for (const auto& c : cases)
    {
        NEntity entity;
        RecordingDelete* deletion = CreateComponent<RecordingDelete>(&entity);
        if (c.firstDeletable != nullptr)
            Load(*deletion, Node("Delete", {{"Deletable", c.firstDeletable}}));
        NDefNode block = Node("Delete", {{"Dead", c.dead}});
        if (c.deletable != nullptr)
            block.SetAttribute(Id("Deletable"), c.deletable);
        Load(*deletion, block);
        EXPECT_EQ(deletion->IsDead(), c.expectDead) << c.dead;
        // A death read from a block counts as permanent, so both queries agree in every row.
        EXPECT_EQ(deletion->IsDeadAndPermanent(), c.expectDead) << c.dead;
    }
}

TEST(NDeleteComponent, ANotDeletableEntityStaysAlive)
{
    NEntity entity;
    RecordingDelete* deletion = CreateComponent<RecordingDelete>(&entity);
    Load(*deletion, Node("Delete", {{"Deletable", "false"}}, {EventBlock("OnDeleted", {"x"})}));
    // With Deletable false even a permanent deletion changes no state and fires no event.
    deletion->Delete(true);
    EXPECT_FALSE(deletion->IsDead());
    EXPECT_EQ(deletion->mEntries, 0);
}

TEST(NDeleteComponent, DeletingHidesTheEntitysRenderObjects)
{
    NEntity entity;
    NRenderableComponent* renderable = CreateComponent<NRenderableComponent>(&entity);
    auto* object = new NRenderObject();
    renderable->AddRenderable(gNullNameId, object);
    // The delete component finds the renderable through the entity they share; both the renderable
    // and the object added to it must end up hidden.
    CreateComponent<NDeleteComponent>(&entity)->Delete(false);
    EXPECT_FALSE(object->IsVisible());
    EXPECT_FALSE(renderable->IsVisible());
}

TEST(NDeleteComponent, OnlyAPermanentDeathIsSaved)
{
    for (bool permanent : {false, true})
    {
        NEntity entity;
        NDeleteComponent* deletion = CreateComponent<NDeleteComponent>(&entity);
        deletion->Delete(permanent);
        NDefNode node = Node("Delete");
        NArray<NString> strings;
        deletion->Save(node, strings);
        // A death that is not permanent leaves no Dead attribute in the saved node, while the
        // EZNode child with its follower count is written either way.
        EXPECT_EQ(node.HasAttribute(Id("Dead")), permanent);
        EXPECT_EQ(node.FindChild(0, Id("EZNode")).GetAttribute(Id("NumFollowers")), "0");
        EXPECT_TRUE(deletion->SavesWhenDeleted());
    }
}

class FollowTest : public EntityTestFixture
{
protected:
    void SetUp() override
    {
        EntityTestFixture::SetUp();
        // The list outlives each test, so calls recorded by an earlier one are dropped here.
        gTold.clear();
    }
};

TEST_F(FollowTest, FollowersAreToldWhenTheEntityTheyFollowIsReleased)
{
    NEntity spawner;
    NEntity spawned;
    NDeleteComponent* spawnerDelete = CreateComponent<NDeleteComponent>(&spawner);
    NDeleteComponent* spawnedDelete = CreateComponent<NDeleteComponent>(&spawned);
    // Must come before AddFollower, which links only a follower that has a delete listener.
    spawnerDelete->GetDeleteListeners().Add(&Listener);

    // The first argument is the follower: the spawner appears among the followers of the spawned
    // entity, and the spawner's followed list gains the other end of the link.
    NDeleteComponent::AddFollower(&spawner, spawnedDelete);
    ASSERT_EQ(spawnedDelete->GetFollowers().GetCount(), 1u);
    ASSERT_EQ(spawnerDelete->GetFollowed().GetCount(), 1u);

    NDeleteComponent::ReleaseFollowLinks(spawnedDelete);
    ASSERT_EQ(gTold.size(), 1u);
    EXPECT_EQ(gTold[0].first, &spawner);
    EXPECT_EQ(gTold[0].second, &spawned);

    // The follower's own release unlinks it from the entity it follows.
    NDeleteComponent::ReleaseFollowLinks(spawnerDelete);
    EXPECT_EQ(spawnedDelete->GetFollowers().GetCount(), 0u);
    // Nothing follows the spawner, so releasing its links adds no listener call.
    EXPECT_EQ(gTold.size(), 1u);
}

TEST_F(FollowTest, AFollowerWithoutListenersIsNotLinked)
{
    NEntity spawner;
    NEntity spawned;
    CreateComponent<NDeleteComponent>(&spawner);
    NDeleteComponent* spawnedDelete = CreateComponent<NDeleteComponent>(&spawned);
    // Three followers are refused in turn: one whose delete component has no listener, a null
    // entity, and one without a delete component.
    NDeleteComponent::AddFollower(&spawner, spawnedDelete);
    NDeleteComponent::AddFollower(nullptr, spawnedDelete);
    NEntity bare;
    NDeleteComponent::AddFollower(&bare, spawnedDelete);
    EXPECT_EQ(spawnedDelete->GetFollowers().GetCount(), 0u);
}

TEST_F(FollowTest, LinksSurviveSavingAsGuids)
{
    WriteNddXmlDefinition(mFolder, "Leader.ndd", R"(<Leader><GUID GUID="10"/><Delete/></Leader>)");
    WriteNddXmlDefinition(mFolder, "Member.ndd", R"(<Member><GUID GUID="11"/><Delete/></Member>)");
    NEntity* leader = Spawn({"Leader.ndd"});
    NEntity* member = Spawn({"Member.ndd"});
    ASSERT_TRUE(leader && member);
    GetComponent<NDeleteComponent>(member)->GetDeleteListeners().Add(&Listener);
    NDeleteComponent::AddFollower(member, GetComponent<NDeleteComponent>(leader));

    NDefNode state = Node("Delete");
    NArray<NString> strings;
    GetComponent<NDeleteComponent>(leader)->Save(state, strings);
    // The link is saved as the follower's GUID in eight hexadecimal digits, so the 11 of
    // Member.ndd becomes 00000011.
    EXPECT_EQ(state.FindChild(0, Id("EZNode")).GetAttribute(Id("Followers[0]")), "00000011");

    NEntity copy;
    NDeleteComponent* restored = CreateComponent<NDeleteComponent>(&copy);
    // Loading turns the saved GUID back into the entity that holds it, so the member must still
    // exist at this point.
    restored->Load(state, strings, true);
    ASSERT_EQ(restored->GetFollowers().GetCount(), 1u);
    EXPECT_EQ(restored->GetFollowers()[0].Get(), member);
}

TEST_F(FollowTest, AFollowerCountBeyondTheSavedKeysIsCut)
{
    NEntity entity;
    NDeleteComponent* deletion = CreateComponent<NDeleteComponent>(&entity);
    // The node claims two billion followers but carries only two attributes, one of them the count
    // itself, so the loaded list may hold two at most.
    NDefNode block = Node("Delete", {}, {Node("EZNode", {{"NumFollowers", "2000000000"}, {"Followers[0]", "12"}})});
    NArray<NString> strings;
    deletion->Load(block, strings, true);
    EXPECT_LE(deletion->GetFollowers().GetCount(), 2u);
}
} // namespace
