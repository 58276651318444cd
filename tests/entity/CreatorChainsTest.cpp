#include "entity/CreatorChains.h"

#include "entity/ComponentAccess.h"
#include "entity/NDeleteComponent.h"
#include "tests/entity/EntityTestFixture.h"

#include <gtest/gtest.h>

namespace
{
class GameThing : public NRTTIClass<NSerialComponent, "ChainTestGameThing">
{
public:
    NHashedString GetComponentName() const override { return Id("GameThing"); }
    void Save(NDefNode&, NArray<NString>&) override {}
};

// The game's creator: knows "GameThing" and, like the engine, "Delete".
NComponent* GameCreator(NEntity* entity, NHashedString name)
{
    if (name == Id("GameThing"))
        return FindOrCreateComponent<GameThing>(entity);
    // Answers an engine name with the wrong type on purpose: if the game were asked before the
    // engine, no NDeleteComponent would exist and the first test would fail.
    if (name == Id("Delete"))
        return FindOrCreateComponent<GameThing>(entity);
    return nullptr;
}

int gConditionCalls = 0;
// Returning false means "not my condition", and result stays untouched. That differs from a known
// condition that is false, which would return true with *result set to false.
bool Unknowing(bool*, NHashedString*, NArray<NString>&, NHandle, NHandle)
{
    ++gConditionCalls;
    return false;
}
bool Knowing(bool* result, NHashedString*, NArray<NString>&, NHandle, NHandle)
{
    ++gConditionCalls;
    *result = true;
    return true;
}
bool Verb(NHashedString* verb, NArray<NString>&, NHandle, NHandle)
{
    return *verb == Id("kill");
}

// Appends the game's creator while the walk runs.
NComponent* Appender(NEntity*, NHashedString)
{
    // The list grows while it is being walked, so a walk that fixed the count beforehand would end
    // before reaching GameCreator.
    ComponentCreatorList.Add(&GameCreator);
    return nullptr;
}

class CreatorChainsTest : public EntityTestFixture
{
protected:
    void TearDown() override
    {
        // The handler lists outlive the test object, so handlers left in them would also answer in
        // the next test.
        VerbHandlerList.RemoveAll();
        ConditionHandlerList.RemoveAll();
        EntityTestFixture::TearDown();
    }
};

TEST_F(CreatorChainsTest, TheEngineAnswersFirstAndOtherNamesReachTheGame)
{
    ComponentCreatorList.Add(nullptr);
    ComponentCreatorList.Add(&GameCreator);
    NEntity entity;

    NComponent* engine = CreateComponentByName(&entity, Id("Delete"));
    // Needed beside the comparison below, which would also pass if both sides were null.
    EXPECT_NE(engine, nullptr);
    EXPECT_EQ(engine, GetComponent<NDeleteComponent>(&entity));
    NComponent* game = CreateComponentByName(&entity, Id("gamething"));
    EXPECT_EQ(game, GetComponent<GameThing>(&entity));
    EXPECT_NE(game, nullptr);
    EXPECT_EQ(CreateComponentByName(&entity, Id("Components")), nullptr);
}

TEST_F(CreatorChainsTest, AnEntryAppendedDuringTheWalkIsAskedInTheSameWalk)
{
    ComponentCreatorList.RemoveAll();
    ComponentCreatorList.Add(&Appender);
    NEntity entity;
    EXPECT_NE(CreateComponentByName(&entity, Id("GameThing")), nullptr);
}

TEST_F(CreatorChainsTest, EmptyChainsAnswerNothing)
{
    EntityCreatorList.RemoveAll();
    ComponentCreatorList.RemoveAll();
    NEntity entity;
    NArray<NString> words;
    NHashedString verb = Id("kill");
    bool result = false;
    EXPECT_EQ(CreateEntityOfClass(NEntity::StaticTypeId()), nullptr);
    EXPECT_EQ(CreateComponentByName(&entity, Id("Delete")), nullptr);
    EXPECT_FALSE(RunVerbHandlers(&verb, words, NHandle(), NHandle()));
    EXPECT_FALSE(RunConditionHandlers(&result, &verb, words, NHandle(), NHandle()));
}

TEST_F(CreatorChainsTest, AConditionHandlerThatDoesNotKnowLeavesTheResultToTheNext)
{
    gConditionCalls = 0;
    ConditionHandlerList.Add(&Unknowing);
    ConditionHandlerList.Add(nullptr);
    NArray<NString> words;
    NHashedString condition = Id("roll");
    bool result = false;

    EXPECT_FALSE(RunConditionHandlers(&result, &condition, words, NHandle(), NHandle()));
    EXPECT_FALSE(result);
    ConditionHandlerList.Add(&Knowing);
    ConditionHandlerList.Add(&Knowing);
    gConditionCalls = 0;
    // Unknowing is asked, the null entry is skipped and the first Knowing answers, which makes 2
    // calls. The count was reset because the run above had already added one.
    EXPECT_TRUE(RunConditionHandlers(&result, &condition, words, NHandle(), NHandle()));
    EXPECT_TRUE(result);
    EXPECT_EQ(gConditionCalls, 2); // the second knowing handler is not asked
}

TEST_F(CreatorChainsTest, VerbHandlersAnswerWhetherTheyRanTheVerb)
{
    VerbHandlerList.Add(&Verb);
    NArray<NString> words;
    // Upper case here against "kill" in the handler: hashed names match regardless of case.
    NHashedString kill = Id("KILL");
    NHashedString jump = Id("jump");
    EXPECT_TRUE(RunVerbHandlers(&kill, words, NHandle(), NHandle()));
    EXPECT_FALSE(RunVerbHandlers(&jump, words, NHandle(), NHandle()));
}
} // namespace
