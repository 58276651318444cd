// How the streaming thread keeps the device fed: a sound that loads holds
// nothing a pass needs, a cut is timed as a start is, so music that replaces
// music follows it without a gap (and, changed while the passes are held up,
// is quiet only as long as the change took: what the device played as
// silence counts once), a bus buffer longer than two device reads is written
// ahead of the device, a pass sleeps until just after a device read whatever
// its period and no longer than the device has bytes written for, and after
// a stall the mixer writes further ahead. A bus's first pass writes half its
// buffer ahead, so a long stream starts sounds late. A request to stop ends
// the thread's sleep, however long its pass period.

#include "tests/audio/AudioTestSupport.h"
#include "tests/support/CountingAllocator.h"

#include <chrono>
#include <limits>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
class StreamingThreadTest : public AudioFixture
{
protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        Audio()->SetMasterGain(1.0f);
        Audio()->CreateBus(Id("Bus"));
    }
};

// A pass run on a thread of its own from the middle of a load.
struct PassDuringLoad
{
    std::mutex mutex;
    std::condition_variable ended;
    bool passEnded = false;
    bool endedDuringLoad = false;
    std::thread thread;
};
PassDuringLoad* gPass = nullptr;

void RunAPassAndWaitForIt()
{
    gPass->thread = std::thread([] {
        NAudioMgr::GetInstance()->RunPass();
        std::lock_guard<std::mutex> lock(gPass->mutex);
        gPass->passEnded = true;
        gPass->ended.notify_all();
    });
    // Only a lock held over the load keeps the pass from its end: the limit
    // guards against that hanging the test, it measures nothing.
    std::unique_lock<std::mutex> lock(gPass->mutex);
    gPass->ended.wait_for(lock, std::chrono::seconds(60), [] { return gPass->passEnded; });
    gPass->endedDuringLoad = gPass->passEnded;
}

TEST_F(StreamingThreadTest, APassRunsToItsEndWhileASoundLoads)
{
    // The load is held where it makes the sound's block (its frames in the
    // mixer's 4 bytes each) until a pass on another thread has ended.
    constexpr size_t kFrames = 12345;
    WriteFile("long.wav", EncodeWav(Constant(kFrames, 300, 300)));
    LoadFrames("Hum", Constant(4410, 100, 100));
    Audio()->PlaySoundEx(Id("Hum"), Id("Bus"), true, 0.0f, 1.0f, 0.0f, 0.0f);
    PassDuringLoad pass;
    gPass = &pass;
    counting_allocator::CallOnAllocation(kFrames * 4, &RunAPassAndWaitForIt);
    const uint32_t sound = Audio()->LoadSound("long.wav", Id("Long"));
    counting_allocator::CallOnAllocation(0, nullptr);
    ASSERT_TRUE(pass.thread.joinable()) << "the load made no block of the sound's size";
    pass.thread.join();
    gPass = nullptr;
    EXPECT_TRUE(pass.endedDuringLoad);
    EXPECT_NE(sound, 0u);
    EXPECT_EQ(Audio()->FindSound(Id("Long")), sound);
    EXPECT_EQ(Object<NStaticSound>(sound)->GetDataSize(), kFrames * 4);
}

TEST_F(StreamingThreadTest, MusicThatReplacesMusicInOneFrameFollowsItWithoutAGap)
{
    LoadFrames("Title", Constant(1000, 1000, 1000));
    LoadFrames("Game", Constant(1000, 2000, 2000));
    Audio()->PlaySoundEx(Id("Title"), Id("Bus"), true, 0.0f, 1.0f, 0.0f, 0.0f);
    ASSERT_EQ(Play(4096).back(), 1000);
    // A frame 10 ms after the last pass's commands stops the title's music
    // and starts the game's, as a new game does.
    Now() += 10000;
    Audio()->StopSound(Id("Title"), 0.0f);
    Audio()->PlaySoundEx(Id("Game"), Id("Bus"), true, 0.0f, 1.0f, 0.0f, 0.0f);
    const std::vector<int16_t> heard = Play(16384);
    size_t changes = 0;
    for (size_t frame = 0; frame < heard.size() / 2; ++frame)
    {
        ASSERT_NE(heard[2 * frame], 0) << "silence at frame " << frame;
        changes += frame > 0 && heard[2 * frame] != heard[2 * frame - 2] ? 1 : 0;
    }
    EXPECT_EQ(heard.front(), 1000);
    EXPECT_EQ(heard.back(), 2000);
    EXPECT_EQ(changes, 1u);
}

TEST_F(StreamingThreadTest, MusicChangedWhileThePassesAreHeldUpIsQuietOnlyAsLongAsTheChangeTook)
{
    LoadFrames("Title", Constant(1000, 1000, 1000));
    LoadFrames("Game", Constant(1000, 2000, 2000));
    Audio()->PlaySoundEx(Id("Title"), Id("Bus"), true, 0.0f, 1.0f, 0.0f, 0.0f);
    std::vector<int16_t> heard = Play(8192);
    // 10 ms after the last pass the title's music stops; the game's starts
    // 12 device reads later, no pass running meanwhile (a frame that keeps
    // the manager locked), so the device plays what the mixer had written
    // ahead, then silence.
    constexpr size_t kHeldReads = 12;
    constexpr size_t kStopFrames = 441;
    Now() += 10000;
    Audio()->StopSound(Id("Title"), 0.0f);
    const uint64_t lateBefore = Audio()->GetLateBlockTotal();
    for (size_t read = 0; read < kHeldReads; ++read)
    {
        uint8_t block[4096];
        NAudioMgr::AudioCallback(nullptr, block, sizeof(block));
        for (size_t i = 0; i < sizeof(block); i += 2)
            heard.push_back(int16_t(uint16_t(block[i] | block[i + 1] << 8)));
        Now() += 23220; // a read's 1024 frames
    }
    Audio()->PlaySoundEx(Id("Game"), Id("Bus"), true, 0.0f, 1.0f, 0.0f, 0.0f);
    const std::vector<int16_t> after = Play(44100);
    heard.insert(heard.end(), after.begin(), after.end());
    EXPECT_GT(Audio()->GetLateBlockTotal(), lateBefore) << "the hold-up outlasted what was written ahead";

    // The title's music, then one silence, then the game's: the title's stop
    // fell in the device's silence, and the game's music starts as long
    // after it as the change took, not that again once the passes resume.
    size_t frame = 0;
    while (frame < heard.size() / 2 && heard[2 * frame] == 1000)
        ++frame;
    const size_t quiet = frame;
    while (frame < heard.size() / 2 && heard[2 * frame] == 0)
        ++frame;
    ASSERT_LT(frame, heard.size() / 2);
    EXPECT_EQ(heard[2 * frame], 2000) << "at frame " << frame;
    EXPECT_NEAR(double(frame - quiet), double(kStopFrames + kHeldReads * 1024), 1.0);
}

TEST(LateBytes, TheJumpToTheWriteCursorCountsWhatTheDevicePlayedAsSilenceOnce)
{
    // The default bus buffer; a device read is 4096 bytes.
    constexpr uint32_t kSize = 56448;
    struct Case
    {
        const char* what;
        uint32_t position; // where the last write ended
        uint32_t write;    // the write cursor
        uint64_t behind;   // bytes the device read past the last write
        uint64_t late;
    };
    const Case cases[] = {
        {"two reads past; the cursor is where the device reads next", 1000, 9192, 8192, 8192},
        {"two reads past; the cursor ends the device's next read", 1000, 13288, 8192, 12288},
        {"not past, the last write ending within the next read", 5000, 8192, 0, 3192},
        {"past the buffer's end", 55000, 2648, 4096, 4096},
        {"more than a lap past", 1000, 9192, kSize + 8192, kSize + 8192},
        {"a read more after the cursors were taken", 1000, 9192, 12288, 8192},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NAudioMgr::GetLateBytes(c.position, c.write, c.behind, kSize), c.late) << c.what;
}

// A bus buffer of two device reads (8192 bytes) or less is never written
// ahead of the device: a looping tone on it is never heard. The shortest
// stream a setting keeps, 0.046446 s, makes one of 8196 bytes, on which it
// is heard and stays.
TEST_F(AudioFixture, ABusBufferOfTwoDeviceReadsIsNeverHeardAndTheShortestKeptIs)
{
    const struct
    {
        float seconds;
        bool heard;
    } cases[] = {{0.046446f, true}, {0.046445f, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        NAudioMgr::DestroyInstance();
        Audio()->SetClock(&ReadClock, kFrequency);
        Audio()->SetMasterGain(1.0f);
        Audio()->SetStreamLength(c.seconds);
        Audio()->CreateBus(Id("Bus"));
        LoadFrames("Tone", Constant(4410, 1000, 1000));
        Play(44100); // the bus's cursors settle
        Audio()->PlaySoundEx(Id("Tone"), Id("Bus"), true, 0.0f, 1.0f, 0.0f, 0.0f);
        const std::vector<int16_t> heard = Play(88200);
        size_t first = 0;
        while (first < 88200 && heard[2 * first] != 1000)
            ++first;
        EXPECT_EQ(first < 88200, c.heard);
        for (size_t frame = first; frame < 88200; ++frame)
            ASSERT_EQ(heard[2 * frame], 1000) << "dropped at frame " << frame;
    }
}

// The mixer writes up to 1.5 average cursor advances beyond the midpoint of
// the device's two cursors, and a bus's first pass, whose cursors have not
// moved, counts a whole buffer's advance: it writes half the buffer ahead.
// A sound played after it starts where the next pass writes, once the
// device gets there: half the stream length after the bus was made, 1.5 s
// of a 3 s stream.
TEST_F(AudioFixture, ASoundPlayedAfterABusIsMadeStartsHalfTheStreamLengthLater)
{
    Audio()->SetMasterGain(1.0f);
    Audio()->SetStreamLength(3.0f);
    Audio()->CreateBus(Id("Bus"));
    LoadFrames("Tone", Constant(4410, 1000, 1000));
    Play(1024); // the bus's first pass, then a device read
    Audio()->PlaySoundEx(Id("Tone"), Id("Bus"), true, 0.0f, 1.0f, 0.0f, 0.0f);
    const std::vector<int16_t> heard = Play(88200);
    size_t first = 0;
    while (first < 88200 && heard[2 * first] == 0)
        ++first;
    EXPECT_EQ(1024 + first, 66150u);
}

// A pass period is StreamLength times StreamUpdatePercent, each used as
// written: one shorter than what the sleep leaves (0.02 of the default
// stream, 6.4 ms), none at all or a negative one still sleeps until just
// after the next device read, where a yield would keep the thread spinning;
// one of hours sleeps no longer than the device has bytes written for.
TEST(PassSleep, WakesJustAfterADeviceReadAndBeforeTheReadThatWouldFindNothing)
{
    // The default pass period, 80 ms; a device read is 1024 frames, 23.2 ms,
    // 4096 bytes.
    constexpr float kPeriod = 0.08f;
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        float period;       // seconds
        double work;        // seconds
        uint32_t ahead;     // bytes
        double sinceRead;   // milliseconds, negative: no read yet
        uint32_t sleep;     // milliseconds
    };
    const Case cases[] = {
        {"no read yet, plenty written: the period less 15.6 ms", kPeriod, 0.0, 40000, -1.0, 63},
        {"a pass that took the whole period: no read to wait for", kPeriod, 0.09, 40000, -1.0, 1},
        {"a pass that took the whole period waits for the next read", kPeriod, 0.09, 40000, 5.0, 20},
        {"one read written, the next read due any moment", kPeriod, 0.0, 4096, -1.0, 18},
        {"nothing written: at once, but never a yield", kPeriod, 0.0, 0, -1.0, 1},
        {"read 10 ms ago: 2 ms after the third read from then", kPeriod, 0.0, 40000, 10.0, 61},
        {"read 10 ms ago, two reads written: before the third", kPeriod, 0.0, 8192, 10.0, 54},
        {"a long pass: 2 ms after the next read", kPeriod, 0.05, 40000, 5.0, 20},
        {"0.02 of 0.32 s, read 10 ms ago", 0.32f * 0.02f, 0.0, 40000, 10.0, 15},
        {"no period", 0.0f, 0.0, 40000, 10.0, 15},
        {"a negative period", -0.32f, 0.0, 40000, 10.0, 15},
        {"not a number", kNaN, 0.0, 40000, 10.0, 15},
        {"0.02 of 0.32 s, no read yet", 0.32f * 0.02f, 0.0, 40000, -1.0, 1},
        {"an hour, one read written (no bus yet)", 3600.0f, 0.0, 4096, -1.0, 18},
        {"an hour, two reads written, read 10 ms ago", 3600.0f, 0.0, 8192, 10.0, 54},
        {"an infinite period", kInf, 0.0, 8192, 10.0, 54},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NAudioMgr::GetPassSleep(c.period, c.work, c.ahead, c.sinceRead), c.sleep) << c.what;
}

// The real streaming thread at a stream of length seconds and a share of
// fraction, with a bus or without, asked to stop once its first pass has
// begun: whether it ends within a limit that only a sleep the request leaves
// running reaches.
bool EndsWhenAskedAfterAPass(float length, float fraction, bool withBus)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    NAudioMgr* audio = NAudioMgr::GetInstance();
    // The bus and the commands are there before the first pass, which waits
    // for the lock initDevice returns with.
    audio->initDevice();
    audio->SetStreamLength(length);
    audio->SetStreamUpdateFraction(fraction);
    const NHashedString bus = NHashedString::FromText("Bus");
    if (withBus)
        audio->CreateBus(bus);
    // Commands for no sound: the pass that runs them empties the queue, then
    // mixes and sleeps.
    audio->PlaySound(NHashedString::FromText("Nothing"), bus, 0.0f);
    audio->Unlock();
    audio->SetInitialised(true);
    while (audio->GetQueuedCount() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    audio->RequestStop();
    while (!audio->IsFinished() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return audio->IsFinished();
}

// The streaming thread made before any bus, with a pass period of about
// seventeen days (the longest DirectSound stream at a share of 1000): asked
// to stop after a pass, it ends, as it comes back within a device read while
// no bus is made.
TEST_F(AudioFixture, WithoutABusAPassComesBackWithinADeviceReadHoweverLongItsPeriod)
{
    EXPECT_TRUE(EndsWhenAskedAfterAPass(1521.742798f, 1000.0f, false));
}

// A stream of 600 s at the default share: a pass period of 150 s, and a
// bus's first pass writes half its buffer ahead, so the thread then sleeps
// about 150 s. Asked to stop in that sleep, it ends without waiting it out.
TEST_F(AudioFixture, AStopRequestEndsTheStreamingThreadsSleepWhateverThePassPeriod)
{
    EXPECT_TRUE(EndsWhenAskedAfterAPass(600.0f, 0.25f, true));
}

TEST(PassStall, TheMixerWritesFurtherAheadAfterALateWakeOrALateDeviceRead)
{
    // The default stream, 0.32 s; a device read is 23.2 ms.
    constexpr float kStream = 0.32f;
    struct Case
    {
        const char* what;
        float stall;      // seconds, before the pass
        double lateWake;  // seconds
        double sinceRead; // milliseconds, negative: unknown
        float expected;   // seconds
    };
    const Case cases[] = {
        {"a pass on time just after a read", 0.0f, 0.0, 2.0, 0.0f},
        {"no read yet", 0.0f, 0.0, -1.0, 0.0f},
        {"a read a little late is the device's own unevenness", 0.0f, 0.0, 27.0, 0.0f},
        {"the pass woke 30 ms late", 0.0f, 0.03, 2.0, 0.03f},
        {"the device's next read is 25.8 ms overdue", 0.0f, 0.0, 49.0, 0.02578f},
        {"the larger of the two", 0.0f, 0.01, 60.0, 0.03678f},
        {"an earlier stall fades by 0.2 % a pass", 0.1f, 0.0, 2.0, 0.0998f},
        {"a new stall below the faded one changes nothing", 0.1f, 0.05, 2.0, 0.0998f},
        {"at most half the stream", 0.0f, 0.5, 2.0, 0.16f},
        {"a device that stopped reading, at most half the stream too", 0.0f, 0.0, 5000.0, 0.16f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(NAudioMgr::GetStall(c.stall, c.lateWake, c.sinceRead, kStream), c.expected, 1e-5f) << c.what;

    // Half is left after about 25 s of passes on time (350 passes of 70 ms).
    float stall = 0.1f;
    for (int pass = 0; pass < 350; ++pass)
        stall = NAudioMgr::GetStall(stall, 0.0, 2.0, kStream);
    EXPECT_NEAR(stall, 0.05f, 0.002f);
}
} // namespace
