/*
 * Feeds chosen frame lengths to a game object and checks what becomes of them: engine and game
 * time, fixed steps, throttling and time scales, then the deletion of entities, the stopwatch and
 * the overlay lines. A timing test sets its rates through the fixture's Set, usually calls
 * EndThrottling so that engine time is not held at 0, calls RunFrame and reads the frame clock.
 * Overlay tests call Update and compare the lines a hook recorded. Hooks share their data with the
 * tests through globals and statics, which must be prepared before the frame runs.
 */
#include "app/NBaseGame.h"

#include "app/EngineSettings.h"
#include "core/NTickMgr.h"
#include "entity/NEntity.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/ServiceFakes.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
class NBaseGameTiming : public AppTest
{
protected:
    NBaseGameTiming()
    {
        // The tick manager is a singleton, so it is dropped before and after a test to keep one
        // test's tick groups out of the next.
        NTickMgr::DestroyInstance();
        MakeGame()->RegisterSettings();
        // The 16 is the number of frames the average rate is taken over. The throttling test
        // relies on it when it allows at most 16 fast frames for the rate to settle.
        mGame->GetClock().ResetHistories(16, 32);
    }
    ~NBaseGameTiming() override { NTickMgr::DestroyInstance(); }

    // Passes the value as text, so inputs such as "nan", "inf" or "default" go through the
    // parsing. The clock's step lengths follow at once, without a frame in between.
    void Set(const char* key, const char* text)
    {
        NConfigVarMgr::GetInstance().SetFromText(gNullNameId, NHashedString::FromText(key), text);
    }
};

// Counts the deltas each tick group receives.
class GroupProbe : public NTickable
{
public:
    explicit GroupProbe(uint8_t mask) : NTickable(mask) {}
    void Tick(float dt, uint8_t mask) override { mDeltas[mask].push_back(dt); }
    void LateTick(float, uint8_t) override {}
    // Indexed by the group's bit itself, not by its position: groups 1, 2 and 4 use the entries of
    // those numbers, and 0 and 3 stay empty. A probe for a higher bit would need a larger array.
    std::vector<float> mDeltas[5];
};

TEST_F(NBaseGameTiming, FpsSettingsGiveTheStepLengths)
{
    const NFrameClock& clock = mGame->GetClock();
    // The defaults: both fixed rates are off, a frame brings at most a tenth of a second of game
    // time, and the recorder steps at 60 per second.
    EXPECT_FLOAT_EQ(clock.mFixedEngineDelta, 0.0f);
    EXPECT_FLOAT_EQ(clock.mFixedGameStep, 0.0f);
    EXPECT_FLOAT_EQ(clock.mMaxGameDelta, 0.1f);
    EXPECT_FLOAT_EQ(clock.mRecordStep, 1.0f / 60.0f);

    Set("FixedEngineFPS", "30");
    // A negative rate gives the length 0, just as a rate of 0 does, and not a negative length.
    Set("FixedGameFPS", "-5");
    Set("MinGameFPS", "0");
    EXPECT_FLOAT_EQ(clock.mFixedEngineDelta, 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(clock.mFixedGameStep, 0.0f);
    EXPECT_FLOAT_EQ(clock.mMaxGameDelta, 0.0f);
}

// Each length is 1 / the setting, however high the rate.
TEST_F(NBaseGameTiming, FrameLengthsAreTheReciprocalsOfTheFrameRateSettings)
{
    // Each row names the clock field it checks by a pointer to member, so one loop serves all four
    // settings. The largest float is about 3.4e38: the reciprocal of 1e-40 would be 1e40 and
    // counts as off, while 1e30 still gives a usable 1e-30.
    const struct
    {
        const char* key;
        const char* text;
        float NFrameClock::*member;
        float expected;
    } cases[] = {
        {"FixedGameFPS", "1000000", &NFrameClock::mFixedGameStep, 1e-6f},
        {"FixedGameFPS", "inf", &NFrameClock::mFixedGameStep, 0.0f}, // no finite number: the default, off
        {"FixedGameFPS", "0.001", &NFrameClock::mFixedGameStep, 1000.0f},
        {"FixedGameFPS", "0.25", &NFrameClock::mFixedGameStep, 4.0f},
        {"FixedGameFPS", "nan", &NFrameClock::mFixedGameStep, 0.0f}, // the default, 0: off
        {"FixedEngineFPS", "1e30", &NFrameClock::mFixedEngineDelta, 1e-30f},
        {"FixedEngineFPS", "0.5", &NFrameClock::mFixedEngineDelta, 2.0f},
        // Its reciprocal is no finite number: off, as 0.
        {"FixedEngineFPS", "1e-45", &NFrameClock::mFixedEngineDelta, 0.0f},
        {"FixedGameFPS", "1e-40", &NFrameClock::mFixedGameStep, 0.0f},
        {"MinGameFPS", "1e9", &NFrameClock::mMaxGameDelta, 1e-9f},
        {"MinGameFPS", "0.5", &NFrameClock::mMaxGameDelta, 2.0f},
        {"MinGameFPS", "0.0001", &NFrameClock::mMaxGameDelta, 10000.0f},
        {"MinGameFPS", "nan", &NFrameClock::mMaxGameDelta, 0.1f}, // the default, 10
        {"RecGameFPS", "99999", &NFrameClock::mRecordStep, 1.0f / 99999.0f},
        {"RecGameFPS", "-nan", &NFrameClock::mRecordStep, 1.0f / 60.0f},
        {"RecGameFPS", "0.2", &NFrameClock::mRecordStep, 5.0f},
    };
    const NFrameClock& clock = mGame->GetClock();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + ": " + c.text);
        Set(c.key, c.text);
        // The comparison allows a few units in the last place and no fixed distance, so a length
        // as small as 1e-30 is not mistaken for 0.
        EXPECT_FLOAT_EQ(clock.*c.member, c.expected);
        // Puts the setting back, so that a row does not start from the value of the row before it.
        Set(c.key, "default");
    }
}

TEST_F(NBaseGameTiming, AFrameRunsABoundedNumberOfFixedSteps)
{
    // A million steps a second asked for: the 0.1 s a frame may bring (MinGameFPS
    // 10) would be 100000 steps; a frame runs 1000, and the next frame comes.
    Set("FixedGameFPS", "1000000");
    // While throttling lasts, the engine delta is held at 0; ending it here lets the very first
    // frame bring time.
    mGame->EndThrottling();
    mGame->RunFrame(0.5);
    EXPECT_EQ(mGame->GetClock().mStepCount, 1000);
    // A step below what the frame's time can be counted in (1e-9 s) ends there too.
    Set("FixedGameFPS", "1e9");
    mGame->RunFrame(0.5);
    EXPECT_EQ(mGame->GetClock().mStepCount, 1000);
    mGame->RunFrame(0.5);
    EXPECT_EQ(mGame->GetClock().mStepCount, 1000);
    Set("FixedGameFPS", "1000");
    mGame->RunFrame(0.5);
    // The capped 0.1 s at 0.001 s a step makes 100 steps, give or take one for rounding. It also
    // shows that the time the bounded frames could not use is not made up for now.
    EXPECT_NEAR(mGame->GetClock().mStepCount, 100, 1);

    // Without the cap on a frame's game time, a long stall runs a second of steps.
    Set("MinGameFPS", "0");
    mGame->RunFrame(30.0);
    // 30 s at 1000 steps a second would be 30000 steps; the bound of 1000 is one second's worth at
    // this rate.
    EXPECT_EQ(mGame->GetClock().mStepCount, 1000);
}

TEST_F(NBaseGameTiming, ThrottlingHoldsTheEngineDeltaUntilTheRateSettles)
{
    // Slow first frames: no engine time.
    for (int i = 0; i < 3; ++i)
    {
        // 0.2 s a frame is 5 frames a second, below the 10 needed.
        mGame->RunFrame(0.2);
        EXPECT_FLOAT_EQ(mGame->GetClock().mEngineDelta, 0.0f);
    }
    EXPECT_FLOAT_EQ(mGame->GetClock().mEngineTime, 0.0f);
    EXPECT_EQ(mGame->mThrottlingEnds, 0);

    // Fast frames raise the average above 10 per second (16-frame history):
    // the delta condition alone does not end it.
    int frames = 0;
    // The limit of 16 ends the loop even if throttling never does, so a failure shows in the check
    // below and not as a hang.
    while (mGame->mThrottlingEnds == 0 && frames < 16)
    {
        mGame->RunFrame(0.01);
        ++frames;
    }
    EXPECT_EQ(mGame->mThrottlingEnds, 1);
    EXPECT_GT(frames, 1);
    EXPECT_FLOAT_EQ(mGame->GetClock().mEngineDelta, 0.01f);

    // Throttling does not come back: a later slow frame passes its whole 0.5 s on and the count of
    // endings stays at 1.
    mGame->RunFrame(0.5);
    EXPECT_EQ(mGame->mThrottlingEnds, 1);
    EXPECT_FLOAT_EQ(mGame->GetClock().mEngineDelta, 0.5f);
}

TEST_F(NBaseGameTiming, ThrottlingEndsAfterFiveSecondsWhateverTheRate)
{
    // Five frames of 0.9 s add up to 4.5 s, just short of the limit; the sixth passes it.
    for (int i = 0; i < 5; ++i)
        mGame->RunFrame(0.9);
    EXPECT_EQ(mGame->mThrottlingEnds, 0);
    mGame->RunFrame(0.9); // absolute time 5.4
    EXPECT_EQ(mGame->mThrottlingEnds, 1);
    // The frame that ends the throttling already gets its own delta in full.
    EXPECT_FLOAT_EQ(mGame->GetClock().mEngineDelta, 0.9f);
    // The game delta is capped by MinGameFPS 10.
    EXPECT_FLOAT_EQ(mGame->GetClock().mGameDelta, 0.1f);
}

TEST_F(NBaseGameTiming, FixedEngineAndGameRatesRunOneStepPerFrame)
{
    Set("FixedEngineFPS", "60");
    Set("FixedGameFPS", "60");
    mGame->EndThrottling();
    float expectedFixedTime = 0.0f;
    // Lengths far below and far above 1/60 s: with a fixed engine rate the measured time must not
    // matter. Each frame counts as 1/60 s, which is exactly one game step.
    for (double measured : {0.001, 0.2, 0.016, 0.05})
    {
        mGame->RunFrame(measured);
        const NFrameClock& clock = mGame->GetClock();
        EXPECT_EQ(clock.mStepCount, 1);
        expectedFixedTime += 1.0f / 60.0f;
        EXPECT_NEAR(clock.mFixedTime, expectedFixedTime, 1e-5f);
        // Render time lies a fraction of a step past the fixed time. Frame and step are equally
        // long here, so next to nothing is left over and the fraction stays under a thousandth.
        EXPECT_NEAR(clock.mRenderTime, clock.mFixedTime + clock.mInterpolation / 60.0f, 1e-6f);
        EXPECT_LT(clock.mInterpolation, 1e-3f);
    }
}

TEST_F(NBaseGameTiming, TimeScalesAndSlowMotionScaleOnlyTheGameDelta)
{
    mGame->EndThrottling();
    mGame->SetTimeScale(NHashedString::FromText("EndGameDilation"), 0.5f);
    mGame->SetTimeScale(NHashedString::FromText("DialogTimeDilation"), 0.2f);
    // Scales set under different names multiply: 0.5 times 0.2 gives 0.1, which turns the 0.05 s
    // frame below into 0.005 s of game time.
    EXPECT_FLOAT_EQ(mGame->GetTimeScale(), 0.1f);
    mGame->RunFrame(0.05);
    EXPECT_FLOAT_EQ(mGame->GetClock().mEngineDelta, 0.05f);
    EXPECT_NEAR(mGame->GetClock().mGameDelta, 0.005f, 1e-7f);

    mGame->RemoveTimeScale(NHashedString::FromText("EndGameDilation"));
    mGame->RemoveTimeScale(NHashedString::FromText("DialogTimeDilation"));
    EXPECT_FLOAT_EQ(mGame->GetTimeScale(), 1.0f);
    // Pairs of the factor asked for and the factor that acts: it is kept between 0 and 10, so 12
    // works as 10 and -1 stops game time.
    const float slowMotion[][2] = {{0.5f, 0.5f}, {12.0f, 10.0f}, {-1.0f, 0.0f}};
    for (const auto& entry : slowMotion)
    {
        mGame->SetSlowMotion(entry[0]);
        mGame->RunFrame(0.05);
        // With factor 10 the game delta is 0.5 s, above the 0.1 s that MinGameFPS allows by
        // default. The cap therefore applies to the frame's time before the scaling, not to the
        // result.
        EXPECT_NEAR(mGame->GetClock().mGameDelta, 0.05f * entry[1], 1e-6f);
        EXPECT_FLOAT_EQ(mGame->GetClock().mEngineDelta, 0.05f);
    }
}

TEST_F(NBaseGameTiming, BlockingMenuStopsGameTimeButNotPhaseOne)
{
    Set("FixedGameFPS", "60");
    mGame->EndThrottling();
    GroupProbe probe(1 | 2 | 4);
    static int menus = 0;
    menus = 1;
    static FakeMenus fakeMenus;
    mGame->GetServices().menus = fakeMenus.Use();
    fakeMenus.blockingCount = [] { return menus; };
    mGame->RunFrame(0.04);
    const NFrameClock& clock = mGame->GetClock();
    // 0.04 s at 60 steps a second would be 2.4 steps. With game time stopped one step still runs,
    // so the groups are ticked, and only group 1 receives the real 0.04 s; the other two get 0.
    EXPECT_EQ(clock.mStepCount, 1);
    EXPECT_FLOAT_EQ(clock.mGameDelta, 0.0f);
    EXPECT_FLOAT_EQ(clock.mFixedTime, 0.0f);
    ASSERT_EQ(probe.mDeltas[1].size(), 1u);
    EXPECT_FLOAT_EQ(probe.mDeltas[1][0], 0.04f);
    ASSERT_EQ(probe.mDeltas[2].size(), 1u);
    EXPECT_FLOAT_EQ(probe.mDeltas[2][0], 0.0f);
    EXPECT_FLOAT_EQ(probe.mDeltas[4][0], 0.0f);

    menus = 0;
    mGame->RunFrame(0.04);
    // Now the 2.4 steps show: two are run and 0.4 of a step remains as interpolation. The blocked
    // frame has left no time behind, or there would be more.
    EXPECT_EQ(clock.mStepCount, 2);
    EXPECT_NEAR(clock.mInterpolation, 0.4f, 1e-4f);
}

// The deletion sweep after each fixed step, over entities the test marks dead.
std::set<NEntity*> gDead;
// Holds the addresses of entities already freed, so they may be compared but not followed.
std::vector<NEntity*> gDeleted;
std::vector<NEntity*> gReleased;
FakeEntities gEntities;

TEST_F(NBaseGameTiming, DeadObjectsAreDeletedAfterTheFixedStep)
{
    gDead.clear();
    gDeleted.clear();
    gReleased.clear();
    NAppServices& services = mGame->GetServices();
    services.entities = gEntities.Use(services.entities);
    gEntities.isDead = [](NEntity* e) { return gDead.count(e) > 0; };
    gEntities.releaseLinks = [](NEntity* e) { gReleased.push_back(e); };
    gEntities.deleteEntity = [](NEntity* e) {
        gDeleted.push_back(e);
        delete e;
    };
    gEntities.markDead = [](NEntity* e) { gDead.insert(e); };

    NEntity* entities[4] = {new NEntity(), new NEntity(), new NEntity(), new NEntity()};
    for (NEntity* e : entities)
        mGame->AddObject(e);
    // The list accepts a null entry, and the sweep has to pass over it and keep its place.
    mGame->AddObject(nullptr);
    // Two neighbours marked: the same index is examined again after a removal.
    gDead = {entities[1], entities[2]};
    mGame->EndThrottling();
    mGame->RunFrame(0.02);
    EXPECT_EQ(gReleased, (std::vector<NEntity*>{entities[1], entities[2]}));
    EXPECT_EQ(gDeleted, (std::vector<NEntity*>{entities[1], entities[2]}));
    ASSERT_EQ(mGame->GetObjects().GetCount(), 3u);
    EXPECT_EQ(mGame->GetObjects()[0], entities[0]);
    EXPECT_EQ(mGame->GetObjects()[1], entities[3]);
    EXPECT_EQ(mGame->GetObjects()[2], nullptr);

    // Deferred deletion marks; the next step deletes.
    mGame->DeleteAllObjects(true);
    EXPECT_EQ(mGame->GetObjects().GetCount(), 3u);
    mGame->RunFrame(0.02);
    // The two living entities went and the null entry stayed, since there is nothing in it to
    // mark. Deletions rise from 2 to 4.
    EXPECT_EQ(mGame->GetObjects().GetCount(), 1u);
    EXPECT_EQ(gDeleted.size(), 4u);
}

// A sweep of many closes the list up once; a deletion that adds objects
// meanwhile has them swept in the same pass, in list order.
NBaseGame* gSweepingGame;
NEntity* gAddedDead;
NEntity* gAddedLiving;

TEST_F(NBaseGameTiming, ASweepOfManyKeepsTheLivingInOrderAndSweepsWhatADeletionAdds)
{
    gDead.clear();
    gDeleted.clear();
    gSweepingGame = mGame;
    gAddedDead = new NEntity();
    gAddedLiving = new NEntity();
    NAppServices& services = mGame->GetServices();
    services.entities = gEntities.Use(services.entities);
    gEntities.isDead = [](NEntity* e) { return gDead.count(e) > 0; };
    gEntities.releaseLinks = [](NEntity*) {};
    gEntities.deleteEntity = [](NEntity* e) {
        // The first deletion adds two objects in the middle of the sweep, the living one before
        // the dead one. The list may grow and move at this point, so the sweep cannot hold on to a
        // pointer into it or to the old count across a deletion.
        if (gDeleted.empty())
        {
            gSweepingGame->AddObject(gAddedLiving);
            gSweepingGame->AddObject(gAddedDead);
        }
        gDeleted.push_back(e);
        delete e;
    };

    mGame->AddObject(nullptr);
    std::vector<NEntity*> living;
    std::vector<NEntity*> dead;
    // One in three is dead, which makes 1000 dead among 2000 living and leaves gaps throughout the
    // list.
    for (int i = 0; i < 3000; ++i)
    {
        NEntity* e = new NEntity();
        mGame->AddObject(e);
        (i % 3 == 1 ? dead : living).push_back(e);
    }
    gDead.insert(dead.begin(), dead.end());
    gDead.insert(gAddedDead);
    mGame->EndThrottling();
    mGame->RunFrame(0.02);

    // The added entity was appended behind the 3000, so in list order it is the last to be
    // deleted.
    dead.push_back(gAddedDead);
    EXPECT_EQ(gDeleted, dead);
    living.insert(living.begin(), nullptr);
    living.push_back(gAddedLiving);
    const NArray<NEntity*>& objects = mGame->GetObjects();
    EXPECT_EQ(std::vector<NEntity*>(objects.begin(), objects.end()), living);
    // Frees the living entities. gDeleted must still hold its entries here: if it were empty, the
    // delete hook would add the two extra entities a second time.
    mGame->DeleteAllObjects(false);
}

TEST_F(NBaseGameTiming, DeferredDeletionWithoutDeleteComponentLeavesTheEntity)
{
    // The engine's own lifecycle: an entity without a delete component is
    // never marked dead.
    NEntity* entity = new NEntity();
    mGame->AddObject(entity);
    mGame->DeleteAllObjects(true);
    mGame->EndThrottling();
    mGame->RunFrame(0.02);
    ASSERT_EQ(mGame->GetObjects().GetCount(), 1u);
    // Deletion at once needs no mark, so it removes the entity that the deferred one had to leave.
    mGame->DeleteAllObjects(false);
    EXPECT_EQ(mGame->GetObjects().GetCount(), 0u);
}

TEST_F(NBaseGameTiming, StopwatchCapturesLapsWhileRunning)
{
    mGame->ToggleTimeCapture();
    EXPECT_TRUE(mGame->IsCapturingTime());
    // No frame runs between the two captures, so both see the same time.
    mGame->CaptureTime();
    mGame->CaptureTime(); // an equal time is not appended
    EXPECT_EQ(mGame->GetLaps().GetCount(), 1u);
    mGame->ClearTimeCapture();
    EXPECT_EQ(mGame->GetLaps().GetCount(), 0u);
    // Clearing emptied the laps but left the stopwatch running, which is why this toggle turns it
    // off and not on.
    mGame->ToggleTimeCapture();
    EXPECT_FALSE(mGame->IsCapturingTime());
    mGame->CaptureTime();
    EXPECT_EQ(mGame->GetLaps().GetCount(), 0u);
}
// One recorded overlay line. Of the colour only green is kept, which is enough to tell the
// stopwatch's 128 from the 255 of the frame rate line.
struct DrawnLine
{
    int line;
    std::string text;
    uint8_t green;
};
std::vector<DrawnLine> gDrawn;
std::map<std::string, std::string> gLabels;
int32_t gRecorderMode = 0;
// What the basing hook answers: with 0 the overlay shows the NoBase label, with 1 the base's
// number as eight hex digits.
int32_t gBasing = -1;

void RecordOverlay(int line, const char* text, const uint8_t rgba[4])
{
    gDrawn.push_back({line, text, rgba[1]});
}

// A key without an entry comes back as its own name, so a label missing from the map is visible in
// the drawn text, as "RM_Play" is below.
NString LookUpLabel(NHashedString file, NHashedString, NHashedString key)
{
    EXPECT_STREQ(file.GetText(), "General");
    const auto found = gLabels.find(key.GetText());
    return NString(found != gLabels.end() ? found->second.c_str() : key.GetText());
}

TEST_F(NBaseGameTiming, OverlaysShowLabelsLookedUpOnceAndFormatTheStopwatchSafely)
{
    gDrawn.clear();
    gLabels = {{"FPS", "Bilder"}, {"Mute", "Stumm"}, {"RM_Rec", "Aufnahme"}, {"Base", "Basis"},
               {"NoBase", "keine"}, {"Stopwatch", "Zeit %.1f s"}, {"Lap", "Runde %s"}};
    gRecorderMode = 1;
    gBasing = 0;
    NAppServices& services = mGame->GetServices();
    static FakeAssets assets;
    static FakeLocalization localization;
    static FakeRecorder recorder;
    services.assets = assets.Use();
    services.localization = localization.Use();
    services.recorder = recorder.Use();
    assets.drawOverlayText = &RecordOverlay;
    localization.getString = &LookUpLabel;
    recorder.mode = [] { return gRecorderMode; };
    mGame->mBasingState = [](NHandle, uint32_t* base) {
        *base = 0x1234;
        return gBasing;
    };
    for (const char* key : {"ShowFPS", "DevMode", "ShowPlayerBase"})
        Set(key, "true");
    EngineSettings::kMute.Set(true);
    mGame->ToggleTimeCapture();
    mGame->CaptureTime();
    mGame->Update();

    // A language change later keeps the labels read first, except the base labels.
    gLabels["FPS"] = "Frames";
    gLabels["Base"] = "Grund";
    gRecorderMode = 2;
    gBasing = 1;
    mGame->Update();

    // The first five lines belong to the first update, the others to the second. "Runde %s" does
    // not suit a lap's number and times, so it is printed as it stands with the values after it.
    // In the second update "Bilder" is kept, while the base label is read again as "Grund".
    const std::vector<std::pair<int, std::string>> expected = {
        {0, "Bilder: 0\n"}, {1, "Stumm"}, {2, "Aufnahme"}, {3, "Basis: keine"},
        {3, "Zeit 0.0 s\nRunde %s 1: 0.000000 (0.000000)"},
        {0, "Bilder: 0\n"}, {1, "Stumm"}, {2, "RM_Play"}, {3, "Grund: 0x00001234"},
        {3, "Zeit 0.0 s\nRunde %s 1: 0.000000 (0.000000)"}};
    ASSERT_EQ(gDrawn.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(gDrawn[i].line, expected[i].first) << i;
        EXPECT_EQ(gDrawn[i].text, expected[i].second) << i;
    }
    EXPECT_EQ(gDrawn[4].green, 128); // the stopwatch colour (0, 128, 255)
    EXPECT_EQ(gDrawn[0].green, 255);

    // Outside developer mode only the frame rate and mute lines remain.
    gDrawn.clear();
    Set("DevMode", "false");
    mGame->Update();
    ASSERT_EQ(gDrawn.size(), 2u);
    mGame->ToggleTimeCapture();
}

TEST_F(NBaseGameTiming, StopwatchLabelsAskingForHugeFieldsArePrintedAsText)
{
    // A width or precision of up to 32 is used as a format; from 33 on the label is printed as
    // text with the values behind it. "%32.3f" pads "0.000" with 27 blanks, while "%.33f" comes
    // out as itself followed by 0.000000. This keeps a label from asking for a text of enormous
    // length.
    const struct
    {
        const char* stopwatch;
        const char* lap;
        const char* drawn;
    } cases[] = {
        {"%.1f s", "Lap %d %.2f %.2f", "0.0 s\nLap 1 0.00 0.00"}, // small fields: formats
        {"%32.3f|", "%-3d%2.1f%.32f", "                           0.000|\n1  0.00.00000000000000000000000000000000"},
        {"%.33f", "%d%f%f", "%.33f 0.000000\n10.0000000.000000"},
        {"%.999999999f", "%999999999d%f%f", "%.999999999f 0.000000\n%999999999d%f%f 1: 0.000000 (0.000000)"},
        {"%33f", "%d%033f%f", "%33f 0.000000\n%d%033f%f 1: 0.000000 (0.000000)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stopwatch);
        // Labels are looked up once per application: a new one for each case.
        NCoreApp::DestroyInstance(false);
        NConfigVarMgr::DestroyInstance();
        MakeGame()->RegisterSettings();
        gDrawn.clear();
        gLabels = {{"Stopwatch", c.stopwatch}, {"Lap", c.lap}};
        NAppServices& services = mGame->GetServices();
        static FakeAssets assets;
        static FakeLocalization localization;
        services.assets = assets.Use();
        services.localization = localization.Use();
        assets.drawOverlayText = &RecordOverlay;
        localization.getString = &LookUpLabel;
        Set("DevMode", "true");
        mGame->ToggleTimeCapture();
        mGame->CaptureTime();
        mGame->Update();
        // Of the overlay settings only DevMode is on, and the settings store is new, so the
        // stopwatch is the one line drawn.
        ASSERT_EQ(gDrawn.size(), 1u);
        EXPECT_EQ(gDrawn[0].text, c.drawn);
    }
}
} // namespace

namespace
{
// A global, because the isA hook captures nothing and still has to compare against this type.
NHashedString gKeepType;

TEST_F(NBaseGameTiming, DeletionByTypeSelectsTheRightEntities)
{
    gDeleted.clear();
    gKeepType = NHashedString::FromText("KeepMe");
    NAppServices& services = mGame->GetServices();
    services.entities = gEntities.Use(services.entities);
    gEntities.deleteEntity = [](NEntity* e) {
        gDeleted.push_back(e);
        delete e;
    };
    // The first and third entity are of the class "KeepMe".
    static NEntity* kept[2];
    gEntities.isA = [](NEntity* e, NHashedString type) {
        return type == gKeepType && (e == kept[0] || e == kept[1]);
    };
    NEntity* entities[3] = {new NEntity(), new NEntity(), new NEntity()};
    kept[0] = entities[0];
    kept[1] = entities[2];
    for (NEntity* e : entities)
        mGame->AddObject(e);
    NArray<NHashedString> types;
    types.Add(gKeepType);
    mGame->DeleteObjectsExceptTypes(types, false);
    // "Except" spares the first and third entity and deletes the second; the call after it names
    // the same type and takes the two that were spared.
    EXPECT_EQ(gDeleted, (std::vector<NEntity*>{entities[1]}));
    mGame->DeleteObjectsOfTypes(types, false);
    EXPECT_EQ(mGame->GetObjects().GetCount(), 0u);
    // An empty list selects every entity for "except".
    mGame->AddObject(new NEntity());
    mGame->DeleteObjectsExceptTypes(NArray<NHashedString>(), false);
    EXPECT_EQ(mGame->GetObjects().GetCount(), 0u);
    // One deleted by the first call, two by the second and one by the call with the empty list.
    EXPECT_EQ(gDeleted.size(), 4u);
}
} // namespace
