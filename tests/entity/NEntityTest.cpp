/*
 * Tests how an entity keeps its components in a map keyed by type id, which tick groups an actor
 * joins, and how a template is picked from definitions. Looking a component up by a base type adds
 * a map entry for the same object, so one component can sit under several ids and must still be
 * destroyed once. The template tests write definition files through the fixture and search them
 * with FindTemplateIds.
 */
#include "entity/NEntity.h"

#include "core/NTickMgr.h"
#include "entity/ComponentAccess.h"
#include "entity/NActorEntity.h"
#include "entity/NSerialComponent.h"
#include "tests/entity/EntityTestFixture.h"

#include <gtest/gtest.h>

namespace
{
// Raised by every CountedBase destructor, so a test that reads it sets it to zero first.
int gDestroyed = 0;

class CountedBase : public NRTTIClass<NSerialComponent, "EntityTestCountedBase">
{
public:
    ~CountedBase() override { ++gDestroyed; }
    NHashedString GetComponentName() const override { return Id("Counted"); }
    void Save(NDefNode&, NArray<NString>&) override {}
};

class CountedLeaf : public NRTTIClass<CountedBase, "EntityTestCountedLeaf">
{
};

TEST(NEntity, DeletesAComponentStoredUnderThreeIdsOnce)
{
    gDestroyed = 0;
    NEntity entity;
    CountedLeaf* leaf = CreateComponent<CountedLeaf>(&entity);
    // Each lookup by a base type stores the leaf under that id too: one entry from creation, then
    // two, then three.
    ASSERT_EQ(GetComponent<CountedBase>(&entity), leaf);
    ASSERT_EQ(GetComponent<NSerialComponent>(&entity), leaf);
    ASSERT_EQ(entity.GetComponentMap().GetCount(), 3u);

    entity.DeleteComponents();

    EXPECT_EQ(gDestroyed, 1);
    EXPECT_EQ(entity.GetComponentMap().GetCount(), 0u);
}

TEST(NEntity, ListsAComponentOncePerMapEntryInKeyOrder)
{
    NEntity entity;
    CountedLeaf* leaf = CreateComponent<CountedLeaf>(&entity);
    GetComponent<CountedBase>(&entity);

    NArray<NComponent*> all;
    entity.GetAllComponents(all);

    // One base lookup was made, so the map has two entries and the listing repeats the leaf for
    // each. Code that acts once per component must allow for such duplicates.
    ASSERT_EQ(all.GetCount(), 2u);
    EXPECT_EQ(all[0], leaf);
    EXPECT_EQ(all[1], leaf);
    EXPECT_LT(entity.GetComponentMap().GetFirst()->GetKey(), entity.GetComponentMap().GetLast()->GetKey());
}

TEST(NEntity, DestroyingTheEntityDestroysItsComponents)
{
    gDestroyed = 0;
    {
        NEntity entity;
        CreateComponent<CountedLeaf>(&entity);
    }
    EXPECT_EQ(gDestroyed, 1);
}

TEST(NActorEntity, TicksInTheFixedStepAndLateGroups)
{
    class Actor : public NRTTIClass<NActorEntity, "EntityTestActor">
    {
    public:
        // Gathers the bits of every group that ticks the actor, so a wrong call would still show
        // in the final value.
        void Tick(float, uint8_t mask) override { mMasks |= mask; }
        void LateTick(float, uint8_t) override {}
        uint8_t mMasks = 0;
    };
    Actor actor;
    // 6 is 2 | 4, the two groups ticked below; group 1 must not reach the actor.
    EXPECT_EQ(actor.GetGroupMask(), 6);
    EXPECT_TRUE(actor.IsA(NEntity::StaticTypeId()));
    NTickMgr::GetInstance()->Tick(0.0f, 1);
    EXPECT_EQ(actor.mMasks, 0);
    NTickMgr::GetInstance()->Tick(0.0f, 2);
    NTickMgr::GetInstance()->Tick(0.0f, 4);
    EXPECT_EQ(actor.mMasks, 6);
}

class FindTemplateIdsTest : public EntityTestFixture
{
};

TEST_F(FindTemplateIdsTest, TakesTheFirstTemplateOverTheDefinitions)
{
    WriteDefinition("NoTemplate.ndd", {Node("EntInst"), Node("Health")});
    WriteDefinition("First.ndd", {Node("EntInst", {{"Template", "Crate"}})});
    WriteDefinition("Second.ndd", {Node("EntInst", {{"Template", "Barrel"}})});

    // Definitions are searched in list order. NoTemplate.ndd has an EntInst without a template and
    // Missing.ndd is never written; both are passed over. Row three names Second.ndd before
    // First.ndd, so Barrel wins.
    const struct
    {
        std::initializer_list<const char*> definitions;
        const char* expected; // null: no template
    } cases[] = {
        {{"NoTemplate.ndd"}, nullptr},
        {{"First.ndd", "Second.ndd"}, "Crate"},
        {{"NoTemplate.ndd", "Second.ndd", "First.ndd"}, "Barrel"},
        {{"Missing.ndd", "First.ndd"}, "Crate"},
    };
    for (const auto& c : cases)
    {
        const NArray<NHashedString> ids = FindTemplateIds(Definitions(c.definitions));
        if (c.expected == nullptr)
        {
            EXPECT_EQ(ids.GetCount(), 0u);
            continue;
        }
        ASSERT_EQ(ids.GetCount(), 1u) << c.expected;
        EXPECT_EQ(ids[0], Id(c.expected));
    }
}

TEST_F(FindTemplateIdsTest, SetDefinitionIdsKeepsTheListAndItsTemplate)
{
    WriteDefinition("First.ndd", {Node("EntInst", {{"Template", "Crate"}})});
    NEntity entity;
    // Other.ndd is not written here, yet its id stays in the list, and the template comes from the
    // second definition.
    entity.SetDefinitionIds(Definitions({"Other.ndd", "First.ndd"}));
    ASSERT_EQ(entity.GetDefinitionIds().GetCount(), 2u);
    EXPECT_EQ(entity.GetDefinitionIds()[1], Id("First.ndd"));
    ASSERT_EQ(entity.GetTemplateIds().GetCount(), 1u);
    EXPECT_EQ(entity.GetTemplateIds()[0], Id("crate"));
}
} // namespace
