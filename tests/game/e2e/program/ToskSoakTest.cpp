// A soak build of the Marrowby_TOSK program: it starts a game from the title
// menu, records a stretch of scripted play with the input recorder (the
// script sets the gameplay controls each fixed step, the recorder takes
// them as if they came from the devices), then plays that recording back
// (30 s, or a third of a shorter run) over and over at the recorder's fixed step, starting a new game whenever
// one ends, until VELK_SOAK_MINUTES (default 0.1) minutes of game time have
// run. It logs the resident memory (VmRSS of /proc/self/status) after the
// first minute of game time (or half the run when shorter) and at the end,
// with the CPU time per frame, then quits:
//   "Soak: title after <s> s"
//   "Soak: game <n> at <s> s game time, RSS <kB> kB" (each game's start, the last one left)
//   "Soak: first mark at <s> s game time, RSS <kB> kB"
//   "Soak: at <s> s game time, RSS <kB> kB" (each further minute, so a cut run still tells)
//   "Soak: end at <s> s game time, RSS <kB> kB, grew <kB> kB, <ms> ms CPU per frame over <n> frames,
//    <n> replays"
//   "Soak: done"
// Everything else is the program's.

#include "core/NLog.h"
#include "core/NTickMgr.h"
#include "game/BrackwinApp.h"
#include "game/GameFlow.h"
#include "game/program/ToskProgram.h"
#include "input/NControlMgr.h"
#include "input/NInputRecorder.h"
#include "ui/NMenuMgr.h"
#include "ui/TitleMenu.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace
{
constexpr double kLongestRecording = 30.0; // seconds of game time

long ResidentKilobytes()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return -1;
    char line[256];
    long kilobytes = -1;
    while (std::fgets(line, sizeof line, status) != nullptr)
    {
        if (std::strncmp(line, "VmRSS:", 6) == 0)
        {
            kilobytes = std::strtol(line + 6, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return kilobytes;
}

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The scripted play: rolls, turns, jumps, in a pattern of 12 seconds at 60 Hz.
float ScriptedValue(const char* control, int32_t step)
{
    const int32_t phase = (step / 60) % 12;
    if (std::strcmp(control, "MoveForward") == 0)
        return phase < 4 || phase == 6 || phase == 7 ? 1.0f : 0.0f;
    if (std::strcmp(control, "MoveBackward") == 0)
        return phase == 9 || phase == 10 ? 1.0f : 0.0f;
    if (std::strcmp(control, "MoveRight") == 0)
        return phase == 2 || phase == 7 ? 1.0f : 0.0f;
    if (std::strcmp(control, "MoveLeft") == 0)
        return phase == 5 || phase == 10 ? 1.0f : 0.0f;
    if (std::strcmp(control, "YawRight") == 0)
        return phase == 4 ? 0.5f : 0.0f;
    if (std::strcmp(control, "YawLeft") == 0)
        return phase == 8 ? 0.5f : 0.0f;
    if (std::strcmp(control, "Jump") == 0)
        return (step % 240) < 4 ? 1.0f : 0.0f;
    return 0.0f;
}

// Within each fixed step, after the controls were read from the devices and
// before the recorder samples them: sets the script's values while recording.
class ScriptedControls : public NTickable
{
public:
    ScriptedControls() : NTickable(2) { mTickPriority = -20000; }

    void Tick(float, uint8_t) override
    {
        NInputRecorder* recorder = NInputRecorder::GetInstance();
        if (recorder->GetMode() != NInputRecorder::kRecording)
            return;
        NControlMgr* controls = NControlMgr::GetInstance();
        static const NHashedString gameplay = NHashedString::FromText("Gameplay");
        for (const char* name :
             {"MoveForward", "MoveBackward", "MoveLeft", "MoveRight", "YawLeft", "YawRight", "Jump"})
        {
            if (NControl* control = controls->GetControl(gameplay, NHashedString::FromText(name)))
                control->mValue = ScriptedValue(name, recorder->GetStepNumber());
        }
    }
    void LateTick(float, uint8_t) override {}
};

class SoakApp : public BrackwinApp
{
public:
    SoakApp() : mStart(std::chrono::steady_clock::now())
    {
        const char* minutes = getenv("VELK_SOAK_MINUTES");
        mSoakSeconds = (minutes != nullptr ? std::strtod(minutes, nullptr) : 0.1) * 60.0;
        if (!(mSoakSeconds > 0.0))
            mSoakSeconds = 6.0;
        mMarkSeconds = mSoakSeconds >= 120.0 ? 60.0 : mSoakSeconds * 0.5;
        mRecordingSeconds = std::min(kLongestRecording, mSoakSeconds / 3.0);
    }

    void Update() override
    {
        BrackwinApp::Update();
        NMenuMgr* menus = NMenuMgr::GetExisting();
        const bool onTitle = menus != nullptr && dynamic_cast<const TitleMenu*>(menus->GetTopMenu()) != nullptr;
        if (onTitle && !mTitleSeen)
        {
            mTitleSeen = true;
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - mStart).count();
            char line[96];
            std::snprintf(line, sizeof line, "Soak: title after %.3f s", seconds);
            WriteLogLine(line);
        }
        // A game that ended (or never began) is started again from its menu;
        // the menu closing over the first frames of a game does not count.
        const bool startedNow = mInGame && !(mGameSeconds > mGameStartSeconds);
        if (!mFinished && !startedNow &&
            (onTitle ||
             (mInGame && GetEndState() != kGamePlaying && menus != nullptr && menus->GetTopMenu() != nullptr)))
        {
            LeaveGame(false);
            char line[128];
            std::snprintf(line, sizeof line, "Soak: game %d at %.1f s game time, RSS %ld kB", ++mGames, mGameSeconds,
                          ResidentKilobytes());
            WriteLogLine(line);
            mGameStartSeconds = mGameSeconds;
            if (StartNewGame())
                menus->CloseAll(NMenuMgr::kForward);
            mInGame = true;
            if (mScript == nullptr)
                mScript = new ScriptedControls();
        }
        if (mMarked)
        {
            ++mFrames;
            if (mFinished && !mQuitAsked)
            {
                mQuitAsked = true;
                Report();
                Quit();
            }
        }
    }

    void FixedUpdate() override
    {
        BrackwinApp::FixedUpdate();
        if (!mInGame || mFinished)
            return;
        NInputRecorder* recorder = NInputRecorder::GetInstance();
        const int32_t recordedSteps = static_cast<int32_t>(mRecordingSeconds / recorder->GetRecordStep());
        if (recorder->GetMode() == NInputRecorder::kIdle && recorder->GetRecords().GetCount() == 0)
            recorder->ToggleRecording();
        else if (recorder->GetMode() == NInputRecorder::kRecording && recorder->GetStepNumber() >= recordedSteps)
        {
            recorder->TogglePlayback();
            ++mReplays;
        }
        else if (recorder->GetMode() == NInputRecorder::kPlaying && recorder->GetStepNumber() >= recordedSteps)
        {
            // Played to its end: once more from the start.
            recorder->Stop();
            recorder->TogglePlayback();
            ++mReplays;
        }
        mGameSeconds += GetClock().mFixedStepLength;
        if (!mMarked && mGameSeconds >= mMarkSeconds)
        {
            mMarked = true;
            mMarkKilobytes = ResidentKilobytes();
            mMarkCpu = ProcessCpuSeconds();
            char line[128];
            std::snprintf(line, sizeof line, "Soak: first mark at %.1f s game time, RSS %ld kB", mGameSeconds,
                          mMarkKilobytes);
            WriteLogLine(line);
        }
        if (mMarked && mGameSeconds >= mNextMinute)
        {
            mNextMinute += 60.0;
            char line[96];
            std::snprintf(line, sizeof line, "Soak: at %.1f s game time, RSS %ld kB", mGameSeconds,
                          ResidentKilobytes());
            WriteLogLine(line);
        }
        if (mGameSeconds >= mSoakSeconds)
            mFinished = true;
    }

    ~SoakApp() override { delete mScript; }

private:
    void Report()
    {
        const long kilobytes = ResidentKilobytes();
        const double cpu = ProcessCpuSeconds() - mMarkCpu;
        char line[224];
        std::snprintf(line, sizeof line,
                      "Soak: end at %.1f s game time, RSS %ld kB, grew %ld kB, %.3f ms CPU per frame over %d frames, "
                      "%d replays",
                      mGameSeconds, kilobytes, kilobytes - mMarkKilobytes,
                      mFrames > 0 ? cpu * 1000.0 / mFrames : 0.0, mFrames, mReplays);
        WriteLogLine(line);
        WriteLogLine("Soak: done");
    }

    std::chrono::steady_clock::time_point mStart;
    ScriptedControls* mScript = nullptr;
    double mSoakSeconds = 6.0;
    double mMarkSeconds = 3.0;
    double mGameSeconds = 0.0;
    double mGameStartSeconds = 0.0;
    double mRecordingSeconds = 2.0;
    double mNextMinute = 120.0;
    double mMarkCpu = 0.0;
    long mMarkKilobytes = 0;
    int mFrames = 0;
    int mReplays = 0;
    int mGames = 0;
    bool mTitleSeen = false;
    bool mInGame = false;
    bool mMarked = false;
    bool mFinished = false;
    bool mQuitAsked = false;
};
} // namespace

int main(int argc, char** argv)
{
    return RunToskProgram(new SoakApp(), argc, argv);
}
