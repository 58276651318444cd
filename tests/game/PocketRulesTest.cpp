// The pocket rules in a running game application: pocketed toys heal the
// healed entity, score and give their places back; bombs explode on their
// fuse, set each other off and strike the player; three strikes end the
// game. Toys are built with the components their definition gives them,
// without render items (no device here).

#include "game/CapsuleToy.h"
#include "game/PocketRules.h"

#include "components/NHealthComponent.h"
#include "entity/NDeleteComponent.h"
#include "game/BrackwinPlayer.h"
#include "game/GameCallbackComponents.h"
#include "game/GameFlow.h"
#include "physics/NCollisionComponent.h"
#include "physics/NCollisionInstance.h"
#include "physics/NCollisionSphere.h"
#include "physics/NSpatialComponent.h"
#include "tests/game/BrackwinAppFixture.h"

#include <gtest/gtest.h>

namespace
{
constexpr float kStep = 1.0f / 64.0f;

NCollisionSphere* AddSphere(NEntity* entity, const char* name, float radius, uint32_t group)
{
    auto* sphere = new NCollisionSphere();
    sphere->SetRadius(radius);
    sphere->SetGroupMask(group);
    sphere->SetTransformSource(GetComponent<NSpatialComponent>(entity));
    GetComponent<NCollisionComponent>(entity)->AddPrimitive(Id(name), sphere);
    return sphere;
}

class PocketRulesTest : public BrackwinAppTest
{
protected:
    PocketRulesTest()
    {
        mApp->preinit();
        mPlayer = new BrackwinPlayer();
        mApp->SetPlayer(mPlayer);
        mTree = new NEntity();
        mHealth = CreateComponent<NHealthComponent>(mTree);
        mHealth->MaxHealth = 8.0f;
        mHealth->Health = 3.0f;
        gObjectGuids.Set(mTree, kHealedEntityGuid);
        mApp->ToysToSpawn() = 0;
    }

    ~PocketRulesTest() override
    {
        mApp->DeleteAllObjects(false);
        mApp->SetPlayer(nullptr);
        DeleteEntity(mPlayer);
        DeleteEntity(mTree);
        CapsuleToy::SetRandomSource(nullptr);
    }

    // A toy of the kind at the position, as its definition builds it, in play.
    CapsuleToy* MakeToy(int32_t kind, const Vec3& position, float age = 0.0f)
    {
        auto* toy = new CapsuleToy();
        NSpatialComponent* spatial = CreateComponent<NSpatialComponent>(toy);
        CreateComponent<NCollisionComponent>(toy);
        CreateComponent<NDeleteComponent>(toy);
        CreateComponent<PocketableComponent>(toy);
        CreateComponent<VolatileComponent>(toy);
        AddSphere(toy, "Ball", 1.125f, 4);
        AddSphere(toy, "Trace", 0.5f, 0);
        AddSphere(toy, "BlastRadius", 8.0f, 0);
        spatial->GetCurrent().mPosition = position;
        spatial->SnapToCurrent();
        toy->HookCallbacks();
        toy->SetKind(kind);
        toy->mAge = age;
        mApp->GetCapsules().Add(toy);
        mApp->AddObject(toy);
        return toy;
    }

    // The engine's fixed step (ticks, then the sweep of the dead) without the
    // game's drops, so the places given back stay counted.
    void Step()
    {
        mApp->GetClock().mFixedStepLength = kStep;
        mApp->NBaseGame::FixedUpdate();
    }

    static bool IsDead(NEntity* toy) { return GetComponent<NDeleteComponent>(toy)->IsDead(); }

    BrackwinPlayer* mPlayer = nullptr;
    NEntity* mTree = nullptr;
    NHealthComponent* mHealth = nullptr;
    NEntity mRadar;
};

TEST_F(PocketRulesTest, PocketedToysHealScoreAndGiveTheirPlaceBack)
{
    const struct
    {
        int32_t kind;
        int32_t strikes, endState;
        float health;
        int32_t strikesAfter, endStateAfter;
    } cases[] = {
        {kToyCherry, 1, kGamePlaying, 4.0f, 1, kGamePlaying},
        {kToyStrawberry, 1, kGamePlaying, 8.0f, 1, kGamePlaying},
        {kToyBomb, 1, kGamePlaying, 3.0f, 1, kGamePlaying},
        {kToyOneUp, 0, kGamePlaying, 3.0f, 0, kGamePlaying},
        {kToyOneUp, 2, kGamePlaying, 3.0f, 1, kGamePlaying},
        {kToyOneUp, 3, kGameOver, 3.0f, 2, kGamePlaying},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " strikes " << c.strikes);
        mHealth->Health = 3.0f;
        mPlayer->mStrikes = c.strikes;
        if (c.endState == kGameOver)
            mApp->EnterEndState(kGameOver);
        const int32_t places = mApp->ToysToSpawn();
        CapsuleToy* toy = MakeToy(c.kind, Vec3(50.0f, 25.0f, -4.0f));
        GetComponent<PocketableComponent>(toy)->GetCallbacks().InvokeUntilResult(toy, &mRadar);
        EXPECT_TRUE(IsDead(toy));
        EXPECT_TRUE(GetComponent<NDeleteComponent>(toy)->IsPermanent());
        EXPECT_EQ(mApp->ToysToSpawn(), places + 1);
        EXPECT_FLOAT_EQ(mHealth->Health, c.health);
        EXPECT_EQ(mPlayer->mStrikes, c.strikesAfter);
        EXPECT_EQ(mApp->GetEndState(), c.endStateAfter);
        // A pocketed bomb does not go off.
        Step();
        EXPECT_EQ(mPlayer->mStrikes, c.strikesAfter);
        EXPECT_FALSE(mApp->GetCapsules().GetEntries().Contains(toy));
    }
}

TEST_F(PocketRulesTest, AToyLeavesPlayOnceHoweverOftenItsPocketingIsReported)
{
    mPlayer->mStrikes = 2;
    CapsuleToy* fruit = MakeToy(kToyCherry, Vec3(50.0f, 25.0f, -4.0f));
    CapsuleToy* oneUp = MakeToy(kToyOneUp, Vec3(-50.0f, 25.0f, -4.0f));
    for (int i = 0; i < 2; ++i)
    {
        ToyPocketed(fruit, &mRadar);
        ToyPocketed(oneUp, &mRadar);
    }
    EXPECT_EQ(mApp->ToysToSpawn(), 2);
    EXPECT_FLOAT_EQ(mHealth->Health, 4.0f);
    EXPECT_EQ(mPlayer->mStrikes, 1);
}

TEST_F(PocketRulesTest, ABombExplodesInTheFirstStepAfterFifteenSeconds)
{
    CapsuleToy* bomb = MakeToy(kToyBomb, Vec3(0.0f, 0.0f, 1.2f));
    const NHandle handle = bomb->GetHandle();
    int steps = 0;
    while (handle.Get() != nullptr && steps < 64 * 20)
    {
        Step();
        ++steps;
    }
    // 960 steps make 15.0 s exactly; the fuse needs more.
    EXPECT_EQ(steps, 961);
    EXPECT_EQ(mPlayer->mStrikes, 1);
    EXPECT_EQ(mApp->ToysToSpawn(), 1);
}

TEST_F(PocketRulesTest, ABombPocketedInTheStepItsFuseBurnsOutExplodesNever)
{
    CapsuleToy* bomb = MakeToy(kToyBomb, Vec3(50.0f, 25.0f, -4.0f), 15.0f - kStep / 2.0f);
    ToyPocketed(bomb, &mRadar);
    Step();
    EXPECT_EQ(mPlayer->mStrikes, 0);
    EXPECT_EQ(mApp->ToysToSpawn(), 1);
    EXPECT_EQ(mApp->GetCapsules().GetCount(), 0u);
}

TEST_F(PocketRulesTest, TwoBombsSpawnedInOneStepExplodeOnceEachAndAThirdStrikeEndsTheGame)
{
    // Within each other's blast, with one fuse: whichever goes first sets the other off.
    MakeToy(kToyBomb, Vec3(0.0f, 0.0f, 1.2f), 15.0f - kStep / 2.0f);
    MakeToy(kToyBomb, Vec3(3.0f, 0.0f, 1.2f), 15.0f - kStep / 2.0f);
    // A cherry in both blasts is taken once.
    MakeToy(kToyCherry, Vec3(1.5f, 2.0f, 1.2f));
    Step();
    EXPECT_EQ(mPlayer->mStrikes, 2);
    EXPECT_EQ(mApp->ToysToSpawn(), 3);
    EXPECT_EQ(mApp->GetCapsules().GetCount(), 0u);
    EXPECT_EQ(mApp->GetEndState(), kGamePlaying);

    // The third strike starts the game over; a fourth leaves the countdown alone.
    MakeToy(kToyBomb, Vec3(-30.0f, 0.0f, 1.2f), 15.0f);
    Step();
    EXPECT_EQ(mPlayer->mStrikes, 3);
    EXPECT_EQ(mApp->GetEndState(), kGameOver);
    EXPECT_EQ(mApp->GetEndCountdown(), kEndCountdown);
}

TEST_F(PocketRulesTest, ABombSetOffByAnotherBlastInTheStepItsFuseBurnsOutCountsOnce)
{
    // The second bomb's fuse passes 15 s in this step too; whichever of the
    // two goes first sets the other off, which then must not go off again.
    MakeToy(kToyBomb, Vec3(0.0f, 0.0f, 1.2f), 15.5f);
    MakeToy(kToyBomb, Vec3(0.0f, 4.0f, 1.2f), 15.0f - kStep / 4.0f);
    // And a third one, far off, on a fuse of its own that has time.
    CapsuleToy* far = MakeToy(kToyBomb, Vec3(-40.0f, 0.0f, 1.2f), 10.0f);
    Step();
    EXPECT_EQ(mPlayer->mStrikes, 2);
    EXPECT_EQ(mApp->ToysToSpawn(), 2);
    ASSERT_EQ(mApp->GetCapsules().GetCount(), 1u);
    EXPECT_EQ(mApp->GetCapsules().GetEntries()[0], far);
}

TEST_F(PocketRulesTest, TheRadarPassesTouchesToThePocketableAndStopsNothing)
{
    auto* radar = new PocketRadar();
    CreateComponent<NSpatialComponent>(radar);
    NCollisionComponent* collision = CreateComponent<NCollisionComponent>(radar);
    NCollisionSphere* trigger = AddSphere(radar, "Trigger", 1.97f, 4);
    collision->SetDefaultPrimitiveId(Id("Trigger"));
    radar->OnSpawned();
    CapsuleToy* toy = MakeToy(kToyCherry, Vec3(0.0f, 0.0f, 1.2f));
    NCollisionInterface* body = GetComponent<NCollisionComponent>(toy)->GetPrimitive(Id("Ball"));
    EXPECT_FALSE(trigger->IsBlockerFor(body, nullptr));
    EXPECT_TRUE(trigger->CanTouch(body, nullptr));

    collision->GetTouchHandlers().InvokeVoid(radar, trigger, body, nullptr);
    EXPECT_TRUE(IsDead(toy));
    EXPECT_EQ(mApp->ToysToSpawn(), 1);
    EXPECT_FLOAT_EQ(mHealth->Health, 4.0f);
    DeleteEntity(radar);
}

TEST_F(PocketRulesTest, AnInjectedSourceDrawsTheKindAndTheColour)
{
    static int draws[] = {20000, 6554};
    static int next = 0;
    next = 0;
    CapsuleToy::SetRandomSource([] { return draws[next++ % 2]; });
    mPlayer->mInstructionIndex = 2;
    CapsuleToy* toy = MakeToy(kToyCherry, Vec3());
    toy->ChooseKindAndColour();
    EXPECT_EQ(toy->GetKind(), kToyBomb);
    EXPECT_EQ(toy->mCapsuleColour.x, 0.3125f);
    EXPECT_EQ(toy->mCapsuleColour.z, 0.875f);
    // With that bomb in play a bomb weighs 0.35 of 1.59: the same draw gives a cherry.
    CapsuleToy* second = MakeToy(kToyCherry, Vec3(10.0f, 0.0f, 0.0f));
    second->ChooseKindAndColour();
    EXPECT_EQ(second->GetKind(), kToyCherry);
}
} // namespace
