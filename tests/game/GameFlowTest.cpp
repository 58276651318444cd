// A game's course on the fixed-step clock: what a new game spawns and where,
// the capsule-toy drops, the end states with their slow-down and menu, and
// leaving the game.

#include "game/GameFlow.h"
#include "game/GameMenus.h"

#include "data/NDefCache.h"
#include "entity/ComponentAccess.h"
#include "entity/EntitySpawn.h"
#include "entity/NEntity.h"
#include "physics/NSpatialComponent.h"
#include "platform/Platform.h"
#include "tests/game/BrackwinAppFixture.h"
#include "tests/support/DefinitionFiles.h"
#include "tests/support/ServiceFakes.h"
#include "tools/SoundSynth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Stand-ins for the game's entity classes, made by their class names.
class TestPlayer : public NRTTIClass<NEntity, "BrackwinPlayer">
{
};
class TestWorld : public NRTTIClass<NEntity, "BrackwinWorld">
{
};
class TestRadar : public NRTTIClass<NEntity, "PocketRadar">
{
};
class TestTree : public NRTTIClass<NEntity, "WorldTree">
{
};
class TestToy : public NRTTIClass<NEntity, "CapsuleToy">
{
};

NEntity* CreateTestEntity(NHashedString classId)
{
    if (classId == TestPlayer::StaticTypeId())
        return new TestPlayer();
    if (classId == TestWorld::StaticTypeId())
        return new TestWorld();
    if (classId == TestRadar::StaticTypeId())
        return new TestRadar();
    if (classId == TestTree::StaticTypeId())
        return new TestTree();
    if (classId == TestToy::StaticTypeId())
        return new TestToy();
    return nullptr;
}

// The menu framework as the flow sees it: what was asked, and the stack it
// makes.
struct MenuLog
{
    int gameEndOpens = 0;
    bool lastVictory = false;
    int closeAlls = 0;
    int titleOpens = 0;
    // The number of open menus that the fake blockingCount reports to the flow. Opening the
    // game-end menu or the title raises it and closing all menus sets it to 0; a test may also set
    // it directly to act as some other open menu.
    int stack = 0;
};
// Global, so the captureless hooks below can write to it. It outlives a single test, hence the
// reset in the fixture's constructor.
MenuLog gMenus;

// With 64 steps to the second, a loop bound such as 64 * 50 reads as fifty seconds of game time.
constexpr float kStep = 1.0f / 64.0f; // exact in binary, so step counts are exact

class GameFlowTest : public BrackwinAppTest
{
protected:
    GameFlowTest()
    {
        mApp->preinit();
        NStreamMgr::GetInstance()->AddDirectorySource(mHome.Path().c_str());
        EntityCreatorList.Add(&CreateTestEntity);
        gMenus = MenuLog();
        GetGameMenuAccess() = NGameMenuAccess{[](bool victory) {
                                                  ++gMenus.gameEndOpens;
                                                  ++gMenus.stack;
                                                  gMenus.lastVictory = victory;
                                                  return true;
                                              },
                                              [] {
                                                  ++gMenus.closeAlls;
                                                  gMenus.stack = 0;
                                              }};
        // Static, because the hooks are called from the test bodies, long after this constructor
        // has returned. The two hooks are assigned anew for each test.
        static FakeMenus menus;
        mApp->GetServices().menus = menus.Use();
        menus.blockingCount = [] { return static_cast<int32_t>(gMenus.stack); };
        menus.openTitle = [] {
            ++gMenus.titleOpens;
            ++gMenus.stack;
            return true;
        };
        // A fixed seed makes the random draws the same on every run.
        PlatformSrand(7);
    }

    ~GameFlowTest() override
    {
        // The world goes first, while the definitions its entities were made from are still
        // cached. The menu hooks are then cleared, so they don't stay in the global access after
        // the test.
        mApp->UnloadWorld(false);
        GetGameMenuAccess() = NGameMenuAccess();
        NDefCache::DestroyInstance();
    }

    // Writes definitions that hold a Spatial node and no Class node, so the class comes from the
    // file's name: CapsuleToy.ndd makes a CapsuleToy. A test that leaves this call out plays a
    // game in which nothing can be spawned.
    void WriteAll()
    {
        for (const char* file :
             {"BrackwinPlayer.ndd", "BrackwinWorld.ndd", "PocketRadar.ndd", "WorldTree.ndd", "CapsuleToy.ndd"})
            WriteDefinitionFile(mHome, file, {Node("Spatial")});
    }

    // Runs one fixed update of dt seconds, which is what moves the toy timer. The length may be
    // far above kStep; some tests pass several seconds to make the timer overshoot.
    void Step(float dt)
    {
        mApp->GetClock().mFixedStepLength = dt;
        mApp->FixedUpdate();
    }

    // Runs one frame update, which is what moves the end countdown. It takes the engine's delta
    // and not game time, so the countdown goes on while game time slows down.
    void Frame(float engineDelta)
    {
        mApp->GetClock().mEngineDelta = engineDelta;
        mApp->Update();
    }
};

TEST(GameFlowPockets, TheRadarsLieAtTheBottomsOfTheDefaultTablesWells)
{
    Vec3 pockets[kPocketCount];
    ComputePocketPositions(pockets);
    // The order counts: the four corners first, then the middles of the two long sides. The
    // new-game test below pairs the radars with the pockets by index. The depth, -5.0625, is exact
    // in binary, so it is compared more tightly than x and y.
    const float expected[kPocketCount][3] = {{50.858f, 25.858f, -5.0625f},  {-50.858f, 25.858f, -5.0625f},
                                             {50.858f, -25.858f, -5.0625f}, {-50.858f, -25.858f, -5.0625f},
                                             {0.0f, 27.25f, -5.0625f},      {0.0f, -27.25f, -5.0625f}};
    for (int i = 0; i < kPocketCount; ++i)
    {
        EXPECT_NEAR(pockets[i].x, expected[i][0], 1e-3f) << i;
        EXPECT_NEAR(pockets[i].y, expected[i][1], 1e-3f) << i;
        EXPECT_FLOAT_EQ(pockets[i].z, expected[i][2]) << i;
    }
}

TEST_F(GameFlowTest, ANewGameSpawnsPlayerWorldRadarsAndTreeAndPlacesTheRadars)
{
    WriteAll();
    ASSERT_TRUE(mApp->StartNewGame());
    // The game's own player and world classes may stand in for the test's: the class name counts.
    const NEntity* spawnedPlayer = Cast<NEntity>(mApp->GetPlayerHandle());
    ASSERT_NE(spawnedPlayer, nullptr);
    EXPECT_EQ(spawnedPlayer->GetTypeId(), TestPlayer::StaticTypeId());
    const NEntity* world = Cast<NEntity>(mApp->GetWorldHandle());
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->GetTypeId(), TestWorld::StaticTypeId());
    // Radars and the tree are the game's objects; player and world are not.
    const NArray<NEntity*>& objects = mApp->GetObjects();
    // Six radars, one for each pocket, and the tree after them at index 6.
    ASSERT_EQ(objects.GetCount(), 7u);
    Vec3 pockets[kPocketCount];
    ComputePocketPositions(pockets);
    for (int i = 0; i < kPocketCount; ++i)
    {
        ASSERT_TRUE(objects[i]->IsA(TestRadar::StaticTypeId()));
        Vec3 at;
        // This works because the definitions have a Spatial node. The positions are compared
        // exactly below, since a radar is put at its pocket's position without further arithmetic.
        GetComponent<NSpatialComponent>(objects[i])->GetPosition(at);
        EXPECT_EQ(at.x, pockets[i].x);
        EXPECT_EQ(at.y, pockets[i].y);
        EXPECT_EQ(at.z, pockets[i].z);
    }
    EXPECT_TRUE(objects[6]->IsA(TestTree::StaticTypeId()));
    EXPECT_EQ(mApp->GetEndState(), kGamePlaying);
    // -1 is the countdown's value while no end is running; CancelGameOver puts it back to this as
    // well.
    EXPECT_EQ(mApp->GetEndCountdown(), -1.0f);
    EXPECT_EQ(mApp->ToysToSpawn(), kToysPerGame);
    EXPECT_EQ(mApp->GetTimeScale(), 1.0f);

    // The handles are taken before the unload. If the entities are really destroyed, and not just
    // dropped from the lists, the handles resolve to null afterwards.
    const NHandle player = mApp->GetPlayerHandle();
    const NHandle radar = HandleOf(objects[0]);
    mApp->UnloadWorld(true);
    EXPECT_EQ(player.Get(), nullptr);
    EXPECT_EQ(radar.Get(), nullptr);
    EXPECT_EQ(mApp->GetObjects().GetCount(), 0u);
    EXPECT_TRUE(mApp->GetPlayerHandle().IsNull());
}

TEST_F(GameFlowTest, AGameWithoutItsDefinitionsStillRunsAndDropsNothing)
{
    ASSERT_TRUE(mApp->StartNewGame());
    EXPECT_TRUE(mApp->GetPlayerHandle().IsNull());
    EXPECT_EQ(mApp->GetObjects().GetCount(), 0u);
    Step(kStep);
    // Nothing was made, so nothing counts: the next try is half a second later.
    EXPECT_EQ(mApp->GetCapsules().GetCount(), 0u);
    // The failed attempt still uses up one of the toys to spawn.
    EXPECT_EQ(mApp->ToysToSpawn(), kToysPerGame - 1);
    // The interval is 2 * sqrt(n) + 0.5 for n toys in play. With n = 0 that is 0.5, added to a
    // timer that the step had taken from 0 to -1/64, which leaves 0.484375.
    EXPECT_FLOAT_EQ(mApp->GetSpawnTimer(), 0.5f - kStep);
}

TEST_F(GameFlowTest, ToysDropInTheFirstStepThenAtTwoRootNPlusAHalf)
{
    WriteAll();
    mApp->StartNewGame();
    std::vector<int> dropSteps;
    // The nine gaps after the first drop add up to about 43.1 seconds, so fifty are enough, and
    // the bound ends the loop if the drops stop coming.
    for (int step = 1; step <= 64 * 50 && dropSteps.size() < 10; ++step)
    {
        const uint32_t before = mApp->GetCapsules().GetCount();
        Step(kStep);
        if (mApp->GetCapsules().GetCount() > before)
            dropSteps.push_back(step);
    }
    ASSERT_EQ(dropSteps.size(), 10u);
    // The timer starts at 0, so the first step takes it below and a toy drops at once.
    EXPECT_EQ(dropSteps[0], 1);
    // The n-th gap: 2.5, 3.328, 3.964, ...; the drop lands on the first step
    // after it.
    for (size_t n = 1; n < dropSteps.size(); ++n)
    {
        const float gap = (dropSteps[n] - dropSteps[n - 1]) * kStep;
        const float interval = 2.0f * std::sqrt(static_cast<float>(n)) + 0.5f;
        // Drops can happen only on whole steps, so a gap may differ from its interval by up to one
        // step. What the timer overshoots is carried into the next interval, which keeps the error
        // from adding up.
        EXPECT_GE(gap, interval - kStep) << n;
        EXPECT_LE(gap, interval + kStep) << n;
    }
    EXPECT_NEAR(ToyDropInterval(2), 3.328f, 1e-3f);
    EXPECT_NEAR(ToyDropInterval(3), 3.964f, 1e-3f);
    // Every toy is placed and is one of the game's objects.
    for (NEntity* toy : mApp->GetCapsules().GetEntries())
    {
        ASSERT_TRUE(toy != nullptr && toy->IsA(TestToy::StaticTypeId()));
        EXPECT_TRUE(mApp->GetObjects().Contains(toy));
    }

    // Ten in play: nothing drops and the timer stands still.
    const float timer = mApp->GetSpawnTimer();
    for (int step = 0; step < 64 * 30; ++step)
        Step(kStep);
    EXPECT_EQ(mApp->GetCapsules().GetCount(), 10u);
    EXPECT_EQ(mApp->GetSpawnTimer(), timer);

    // A toy leaves play: the next drops once the rest of the timer has run.
    mApp->GetCapsules().Remove(mApp->GetCapsules().GetEntries()[0]);
    // Removing the toy from the list is not enough: the flow drops another only if there is one
    // left to spawn, so the test does both halves by hand.
    mApp->ToysToSpawn() += 1;
    int steps = 0;
    while (mApp->GetCapsules().GetCount() < 10u && steps < 64 * 10)
    {
        Step(kStep);
        ++steps;
    }
    // The timer has to reach 0 in whole steps. If 6.8 seconds were left, that would be 6.8 * 64 =
    // 435.2, so the toy would drop in step 436.
    EXPECT_EQ(steps, static_cast<int>(std::ceil(timer / kStep)));
    EXPECT_EQ(mApp->ToysToSpawn(), 0);
}

TEST_F(GameFlowTest, AToyThatLeavesAfterItsIntervalPassedIsReplacedAtOnce)
{
    WriteAll();
    mApp->StartNewGame();
    // The last toy to drop, in a step long enough to leave the timer below 0.
    mApp->ToysToSpawn() = 1;
    Step(4.0f);
    ASSERT_EQ(mApp->GetCapsules().GetCount(), 1u);
    // -4 plus the interval of 2.5 for one toy in play. The timer is still below 0, but with no
    // toys left to spawn the flow stops there.
    ASSERT_FLOAT_EQ(mApp->GetSpawnTimer(), -1.5f);
    mApp->ToysToSpawn() = 1;
    // One short step is enough, because the timer has been below 0 since the last drop and need
    // not run through a new interval first.
    Step(kStep);
    EXPECT_EQ(mApp->GetCapsules().GetCount(), 2u);
}

TEST_F(GameFlowTest, OneLongStepDropsSeveralToys)
{
    WriteAll();
    mApp->StartNewGame();
    // -9, +2.5, +3.328, +3.964: three drops before the timer is above 0.
    Step(9.0f);
    EXPECT_EQ(mApp->GetCapsules().GetCount(), 3u);
    EXPECT_EQ(mApp->ToysToSpawn(), kToysPerGame - 3);
    EXPECT_NEAR(mApp->GetSpawnTimer(), -9.0f + 2.5f + ToyDropInterval(2) + ToyDropInterval(3), 1e-4f);
}

TEST_F(GameFlowTest, AnEntityOfAnotherClassTakesANullPlaceAndStillCounts)
{
    // The Class node overrides the file's name, so asking for a CapsuleToy makes a WorldTree. No
    // other definition is written, which leaves this entity as the sole object of the game.
    WriteDefinitionFile(mHome, "CapsuleToy.ndd", {Node("Class", {{"Name", "WorldTree"}}), Node("Spatial")});
    mApp->StartNewGame();
    Step(kStep);
    ASSERT_EQ(mApp->GetCapsules().GetCount(), 1u);
    EXPECT_EQ(mApp->GetCapsules().GetEntries()[0], nullptr);
    // Placed and kept with the game's objects, so it goes with them.
    ASSERT_EQ(mApp->GetObjects().GetCount(), 1u);
    // The null entry counts as a toy in play: the interval is 2.5, for n = 1, and not the 0.5 that
    // follows when nothing was made.
    EXPECT_FLOAT_EQ(mApp->GetSpawnTimer(), 2.5f - kStep);
}

TEST(GameFlowDrops, AToyStartsOverTheTableAndSwirlsAboutItsCentreEitherWay)
{
    PlatformSrand(11);
    int counterClockwise = 0;
    for (int i = 0; i < 200; ++i)
    {
        NSpatialState state;
        DrawDroppedToyState(state);
        const Vec3& p = state.mPosition;
        const Vec3& v = state.mVelocity;
        // The toy starts within 20 units of the table's centre, 400 being the square of that; the
        // small addition allows for rounding.
        ASSERT_LE(p.x * p.x + p.y * p.y, 400.0f + 1e-3f);
        ASSERT_GE(p.z, 25.0f);
        ASSERT_LT(p.z, 50.0f);
        // A quarter turn of the position, at half its distance per second; up at a
        // fifth of its height.
        EXPECT_NEAR(p.x * v.x + p.y * v.y, 0.0f, 1e-3f);
        EXPECT_NEAR(v.x * v.x + v.y * v.y, 0.25f * (p.x * p.x + p.y * p.y), 1e-2f);
        // For a toy at (10, 0, 30) the velocity is (0, 5, 6) or (0, -5, 6): the dot product in the
        // plane is 0, the squared speed there is 25 = 0.25 * 100, and the rise is 30 / 5.
        EXPECT_FLOAT_EQ(v.z, 0.2f * p.z);
        // The z part of position cross velocity, positive when the toy circles counter-clockwise
        // seen from above.
        counterClockwise += (p.x * v.y - p.y * v.x) > 0.0f;
        const Quat& q = state.mRotation;
        EXPECT_NEAR(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1.0f, 1e-4f);
    }
    // Both directions should come up about equally often, near 100 of 200. The bounds are wide
    // enough that an even draw stays well inside them.
    EXPECT_GT(counterClockwise, 60);
    EXPECT_LT(counterClockwise, 140);
}

TEST_F(GameFlowTest, TheEndSlowsGameTimeToAStandstillAndRequestsItsMenuOnce)
{
    mApp->StartNewGame();
    mApp->EnterEndState(kGameOver);
    ASSERT_EQ(mApp->GetEndCountdown(), 3.0f);
    struct Row
    {
        float delta;     // of the frame
        float dilation;  // set in it, from the countdown before the delta
        float countdown; // after it
        int menus;       // game-end menus asked for so far
    };
    // The dilation is the countdown before the delta divided by 3, and not below 0: 3 / 3 = 1, 1.5
    // / 3 = 0.5, then 0. The second frame takes the full 1.5 off the countdown although time runs
    // at half speed. The menu is asked for in the frame that reaches 0 and not again after it.
    const Row rows[] = {{1.5f, 1.0f, 1.5f, 0}, {1.5f, 0.5f, 0.0f, 1}, {0.5f, 0.0f, -0.5f, 1}, {0.5f, 0.0f, -1.0f, 1}};
    for (const Row& row : rows)
    {
        Frame(row.delta);
        EXPECT_FLOAT_EQ(mApp->GetTimeScale(), row.dilation) << row.countdown;
        EXPECT_FLOAT_EQ(mApp->GetEndCountdown(), row.countdown);
        EXPECT_EQ(gMenus.gameEndOpens, row.menus) << row.countdown;
    }
    EXPECT_FALSE(gMenus.lastVictory);
}

TEST_F(GameFlowTest, TheGameEndMenuWaitsForAnEmptyMenuStack)
{
    mApp->StartNewGame();
    mApp->EnterEndState(kGameVictory);
    gMenus.stack = 1; // the pause menu
    // Longer than the three seconds of the countdown, so from here on nothing but the open menu
    // holds the game-end menu back.
    Frame(3.5f);
    Frame(0.1f);
    EXPECT_EQ(gMenus.gameEndOpens, 0);
    gMenus.stack = 0;
    Frame(0.1f);
    // A second frame after the request, to show that it isn't made again.
    Frame(0.1f);
    EXPECT_EQ(gMenus.gameEndOpens, 1);
    EXPECT_TRUE(gMenus.lastVictory);
}

TEST_F(GameFlowTest, AVictoryIsNeverReplacedNorCancelled)
{
    mApp->StartNewGame();
    mApp->EnterEndState(kGameVictory);
    Frame(1.0f);
    mApp->EnterEndState(kGameOver); // a bomb's third strike
    mApp->CancelGameOver();         // a one-up
    EXPECT_EQ(mApp->GetEndState(), kGameVictory);
    // 3 - 1 = 2: the game over neither took the victory's place nor started the countdown again.
    EXPECT_FLOAT_EQ(mApp->GetEndCountdown(), 2.0f);
}

TEST_F(GameFlowTest, AOneUpInAGameOverRestoresPlayAtFullSpeed)
{
    mApp->StartNewGame();
    mApp->EnterEndState(kGameOver);
    Frame(1.0f);
    // Two frames are needed. The first sets the speed from the full countdown, which is still 1;
    // the second sets it from 2, giving 2/3.
    Frame(1.0f);
    ASSERT_LT(mApp->GetTimeScale(), 1.0f);
    mApp->CancelGameOver();
    EXPECT_EQ(mApp->GetEndState(), kGamePlaying);
    EXPECT_EQ(mApp->GetEndCountdown(), -1.0f);
    EXPECT_EQ(mApp->GetTimeScale(), 1.0f);
    // Longer than the whole countdown, so a countdown that had been left running would ask for the
    // menu here.
    Frame(5.0f);
    EXPECT_EQ(gMenus.gameEndOpens, 0);
}

TEST_F(GameFlowTest, AFourthFallAddsAStrikeWithoutRestartingTheCountdown)
{
    mApp->StartNewGame();
    mApp->EnterEndState(kGameOver); // the third strike
    Frame(1.0f);
    mApp->EnterEndState(kGameOver); // the fourth
    // 3 - 1 = 2, where a restart would show 3 again.
    EXPECT_FLOAT_EQ(mApp->GetEndCountdown(), 2.0f);
    EXPECT_EQ(mApp->GetEndState(), kGameOver);
}

TEST_F(GameFlowTest, UnloadingTheWorldStopsTheRollingVoice)
{
    const std::vector<uint8_t> wav = EncodeWav(NSynthSamples(2000, 0));
    // Built from a pair of iterators, because the WAV data may contain zero bytes, at which a C
    // string would end.
    mHome.WriteFile("Rolling.wav", std::string(wav.begin(), wav.end()));
    NAudioMgr* audio = NAudioMgr::GetInstance();
    // The sound has to be loaded before the game starts, or there would be no rolling voice to
    // stop.
    ASSERT_NE(audio->LoadSound("Rolling.wav", Id("Rolling")), 0u);
    mApp->StartNewGame();
    ASSERT_NE(mApp->GetRollingVoice(), 0u);
    // Counted after the start, so that the commands the start queued are already included and the
    // difference is the unload's alone.
    const uint32_t queued = audio->GetQueuedCount();
    mApp->UnloadWorld(false);
    // The one stop command: of the rolling voice still waiting to be made.
    EXPECT_EQ(audio->GetQueuedCount(), queued + 1);
    EXPECT_EQ(mApp->GetRollingVoice(), 0u);
}

TEST_F(GameFlowTest, TheDemoIdleMenuReturnsToTheTitleOnceWhenItsCountRunsOut)
{
    WriteAll();
    mApp->StartNewGame();
    const NHandle player = mApp->GetPlayerHandle();
    // A negative count selects the default of 15.99 seconds, while the 5 in the next test is taken
    // as given. The fraction lets the label show 15 for almost a full second before it changes.
    DemoIdleMenuState menu(-1.0f);
    EXPECT_FLOAT_EQ(menu.GetCountdown(), 15.99f);
    EXPECT_EQ(menu.GetWholeSeconds(), 15);
    int labelChanges = 0;
    int shown = menu.GetWholeSeconds();
    while (menu.GetCountdown() > 0.0f)
    {
        menu.Tick(0.125f);
        // LateTick stands first so that it runs on each pass. With the operands swapped it would
        // be skipped in the pass where the countdown runs out.
        EXPECT_FALSE(menu.LateTick() && menu.GetCountdown() > 0.0f);
        labelChanges += menu.GetWholeSeconds() != shown;
        shown = menu.GetWholeSeconds();
    }
    // From 15 down to 0, one change for each second; 128 ticks of an eighth of a second take the
    // count just past 0.
    EXPECT_EQ(labelChanges, 15);
    // It fades out for a few more ticks after closing every menu.
    for (int tick = 0; tick < 4; ++tick)
    {
        menu.Tick(0.125f);
        menu.LateTick();
    }
    EXPECT_TRUE(menu.HasLeft());
    EXPECT_EQ(gMenus.closeAlls, 1);
    EXPECT_EQ(gMenus.titleOpens, 1);
    EXPECT_EQ(player.Get(), nullptr); // the game was left
}

TEST_F(GameFlowTest, TheDemoIdleMenuResumesOnResumeOrCancel)
{
    DemoIdleMenuState menu(5.0f);
    EXPECT_FLOAT_EQ(menu.GetCountdown(), 5.0f);
    menu.Accept(Id("Other"));
    EXPECT_EQ(gMenus.closeAlls, 0);
    menu.Accept(kResumeItemId());
    EXPECT_EQ(gMenus.closeAlls, 1);
    // Cancel(true) leaves the menu open; Cancel(false) closes it just as the resume item does.
    menu.Cancel(true);
    EXPECT_EQ(gMenus.closeAlls, 1);
    menu.Cancel(false);
    EXPECT_EQ(gMenus.closeAlls, 2);
    EXPECT_EQ(gMenus.titleOpens, 0);
}

TEST_F(GameFlowTest, ReturnFromTheGameEndMenuLeavesTheGameForTheTitleAfterEitherEnd)
{
    WriteAll();
    for (const bool victory : {true, false})
    {
        mApp->StartNewGame();
        const NHandle world = mApp->GetWorldHandle();
        GameEndMenuState menu(victory);
        EXPECT_STREQ(menu.GetResultKey().GetText(), victory ? "Victory" : "GameOver");
        // Accept returns true when the item leaves the game. The resume item isn't one this menu
        // acts on, so the world is still there.
        EXPECT_FALSE(menu.Accept(kResumeItemId()));
        EXPECT_NE(world.Get(), nullptr);
        EXPECT_TRUE(menu.Accept(kReturnItemId()));
        EXPECT_EQ(world.Get(), nullptr);
    }
    // One for each pass of the loop, so each end closes the menus and opens the title once.
    EXPECT_EQ(gMenus.closeAlls, 2);
    EXPECT_EQ(gMenus.titleOpens, 2);
}

TEST(GameMenuTexts, OnlyOneIntegerConversionOfTheCountdownFormatIsFilledIn)
{
    struct Row
    {
        const char* format;
        const char* text;
    };
    // The first %d or %i is filled in with its flags and width, so %03d gives 015, and %% becomes
    // one percent sign. A second integer conversion, other conversions such as %s and %n, and a
    // lone percent sign are copied as text, since there is just one integer to give them.
    const Row rows[] = {{"Back to the title in %d", "Back to the title in 15"},
                        {"%03d s", "015 s"},
                        {"100%% %i", "100% 15"},
                        {"%d %d", "15 %d"},
                        {"%s%n%d", "%s%n15"},
                        {"no number", "no number"},
                        {"%", "%"}};
    for (const Row& row : rows)
        EXPECT_STREQ(FormatCountdownText(row.format, 15).GetText(), row.text) << row.format;
}
} // namespace
