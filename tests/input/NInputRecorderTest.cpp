/*
 * Drives the input recorder through simulated fixed steps and checks that it stores changes of
 * control values and later puts them back at the same steps. Each step polls the fake devices,
 * updates the controls and then ticks the recorder, so the recorder works on values that are
 * already current. Playback begins after a delay of 60 steps, which a test must run through before
 * it compares values. The random generator is shared state too: the seed belongs to the recording
 * and is set again for playback.
 */
#include "tests/input/InputTestSupport.h"

#include "core/NTickMgr.h"

#include "platform/Platform.h"

#include <vector>

namespace
{
class NInputRecorderTest : public InputTest
{
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        for (const char* group : {"General", "Gameplay"})
        {
            // Both groups get a control with the same name, so a recorder that ignored the group
            // would list two controls instead of one.
            Controls()->AddGroup(Id(group), false, true, false, false);
            Controls()->AddControl(Id(group), Id("Jump"), false);
        }
        Controls()->Bind(Id("Gameplay"), Id("Jump"), Key(44));
        Controls()->Bind(Id("General"), Id("Jump"), Key(45));
    }
    // One frame with one fixed step: devices, controls, then the recorder.
    void FixedStep(bool jumpHeld)
    {
        // The key has to be set before Frame, which takes the snapshot that the controls are
        // updated from.
        mDevices.mKeys[44] = jumpHeld ? 1 : 0;
        Handler()->Frame(1.0f / 60.0f);
        mTime += 1.0f / 60.0f;
        Controls()->Update(1.0f / 60.0f, mTime, kFixedStepGroup);
        NTickMgr::GetInstance()->Tick(1.0f / 60.0f, 2);
        NTickMgr::GetInstance()->Tick(1.0f / 60.0f, 4);
    }
    float Jump() { return Controls()->GetValue(Id("Gameplay"), Id("Jump")); }
    float mTime = 0.0f;
};

TEST_F(NInputRecorderTest, PlaybackRepeatsTheChangesAtTheSameSteps)
{
    NInputRecorder* recorder = NInputRecorder::GetInstance();
    recorder->ToggleRecording();
    // Only the game's own groups take part.
    ASSERT_EQ(recorder->GetControlList().GetCount(), 1u);
    // Steps count from 0 and the control starts released, so the changes fall at steps 1, 3, 5 and
    // 6: four records for seven steps.
    const std::vector<bool> held = {false, true, true, false, false, true, false};
    for (bool h : held)
        FixedStep(h);
    recorder->ToggleRecording();
    ASSERT_EQ(recorder->GetRecords().GetCount(), 4u);
    EXPECT_EQ(recorder->GetRecords()[0].mStep, 1);
    EXPECT_EQ(recorder->GetRecords()[1].mStep, 3);

    recorder->TogglePlayback();
    // Uses up the start delay exactly. One step fewer or more would shift every value compared
    // below.
    for (int i = 0; i < 60; ++i)
        FixedStep(false);
    EXPECT_EQ(recorder->GetStepNumber(), 0); // the start delay ran out
    std::vector<bool> played;
    for (size_t i = 0; i < held.size(); ++i)
    {
        FixedStep(false); // the devices say nothing; the recording drives the control
        played.push_back(Jump() > 0.5f);
    }
    EXPECT_EQ(played, held);
    // Playback stays on after the end, holding the last value.
    EXPECT_EQ(recorder->GetMode(), NInputRecorder::kPlaying);
}

TEST_F(NInputRecorderTest, ToggleTwiceBeforeTheDelayEndsAppliesNothing)
{
    NInputRecorder* recorder = NInputRecorder::GetInstance();
    recorder->TogglePlayback();
    EXPECT_EQ(recorder->GetStartDelay(), 60);
    FixedStep(true);
    // The second toggle comes with 59 steps of the delay left; it must return to idle and drop the
    // remainder, so that the key drives the control again.
    recorder->TogglePlayback();
    EXPECT_EQ(recorder->GetMode(), NInputRecorder::kIdle);
    EXPECT_EQ(recorder->GetStartDelay(), 0);
    FixedStep(true);
    EXPECT_EQ(Jump(), 1.0f);
}

TEST_F(NInputRecorderTest, ANewRecordingReplacesTheLastOne)
{
    NInputRecorder* recorder = NInputRecorder::GetInstance();
    recorder->ToggleRecording();
    // Pressed at step 0 and released at step 1: two changes, two records.
    FixedStep(true);
    FixedStep(false);
    recorder->ToggleRecording();
    EXPECT_EQ(recorder->GetRecords().GetCount(), 2u);
    recorder->ToggleRecording();
    // The key stays up, so nothing changes. A count of 0 at the end proves that the two earlier
    // records were dropped, not added to.
    FixedStep(false);
    FixedStep(false);
    recorder->ToggleRecording();
    EXPECT_EQ(recorder->GetRecords().GetCount(), 0u);
}

TEST_F(NInputRecorderTest, AMenuPausesTheStepCount)
{
    // Static because the lambda below has no captures and could not read an ordinary local.
    static bool blocking = false;
    NInputRecorder::SetMenuBlockingQuery([] { return blocking; });
    NInputRecorder* recorder = NInputRecorder::GetInstance();
    recorder->ToggleRecording();
    FixedStep(false);
    blocking = true;
    FixedStep(true);
    FixedStep(true);
    // Only the step before the menu opened counts. The key held during the two blocked steps
    // leaves no record.
    EXPECT_EQ(recorder->GetStepNumber(), 1);
    EXPECT_EQ(recorder->GetRecords().GetCount(), 0u);
    blocking = false;
    FixedStep(true);
    EXPECT_EQ(recorder->GetStepNumber(), 2);
    // The query is set through a static call and is not tied to the fixture, so the test removes
    // it itself.
    NInputRecorder::SetMenuBlockingQuery(nullptr);
}

TEST_F(NInputRecorderTest, PlaybackStartsTheSharedGeneratorWhereTheRecordingStartedIt)
{
    NInputRecorder* recorder = NInputRecorder::GetInstance();
    recorder->ToggleRecording();
    // A braced list evaluates its draws from left to right, which keeps the order comparable.
    const std::vector<int> recorded = {PlatformRand(), PlatformRand(), PlatformRand()};
    recorder->ToggleRecording();
    // One extra draw moves the generator on, so the numbers match only if playback seeds it again.
    // That happens in the toggle itself, since no step runs before the draws.
    PlatformRand();
    recorder->TogglePlayback();
    EXPECT_EQ((std::vector<int>{PlatformRand(), PlatformRand(), PlatformRand()}), recorded);
}

TEST_F(NInputRecorderTest, ARecordingKeptElsewherePlaysWithItsSeed)
{
    NInputRecorder* recorder = NInputRecorder::GetInstance();
    // Playback is already on when the recording is handed over; the delay starts here and no step
    // passes before the loop below.
    recorder->TogglePlayback();
    NArray<NInputRecorder::Record> records;
    records.Add({0, 1.0f, 2});
    records.Add({0, 0.0f, 4});
    recorder->SetRecording(77, records);
    PlatformSrand(77);
    const int first = PlatformRand();
    // Moves the generator off the seed 77, so the next draw equals first only if SetRecording
    // seeds it.
    PlatformSrand(5);
    recorder->SetRecording(77, records);
    EXPECT_EQ(PlatformRand(), first);
    EXPECT_EQ(recorder->GetSeed(), 77u);

    // The key is held during the delay and released afterwards, so the 1.0 values below can come
    // only from the records.
    for (int i = 0; i < 60; ++i)
        FixedStep(true);
    std::vector<float> played;
    for (int i = 0; i < 6; ++i)
    {
        FixedStep(false);
        played.push_back(Jump());
    }
    // The record for step 2 shows in the third value and holds through step 3, until the record
    // for step 4 sets the control back to 0.
    EXPECT_EQ(played, (std::vector<float>{0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f}));
}
} // namespace
