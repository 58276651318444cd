// A soak build of the Marrowby_TOSK program: it starts a game from the title
// menu and plays the recorded game (the file VELK_RECORDED_GAME names, by
// default tests/game/e2e/data/RecordedGame.txt) through the input recorder,
// at the recorder's fixed step, over and over, starting a new game whenever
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
// A recording it cannot read is logged ("Soak: <reason>") and ends the run
// with exit code 3. Everything else is the program's.

#include "core/NLog.h"
#include "core/NTickMgr.h"
#include "game/BrackwinApp.h"
#include "game/GameFlow.h"
#include "programs/tosk/ToskProgram.h"
#include "tests/game/e2e/program/RecordedGame.h"
#include "ui/NMenuMgr.h"
#include "ui/TitleMenu.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace
{
// Fixed steps a replay runs on after the recording's last change.
constexpr int32_t kAfterLastChange = 60;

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

bool gRecordingUnread = false;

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
            if (!mInGame && !StartReplaying())
                return;
            LeaveGame(false);
            char line[128];
            std::snprintf(line, sizeof line, "Soak: game %d at %.1f s game time, RSS %ld kB", ++mGames, mGameSeconds,
                          ResidentKilobytes());
            WriteLogLine(line);
            mGameStartSeconds = mGameSeconds;
            if (StartNewGame())
                menus->CloseAll(NMenuMgr::kForward);
            mInGame = true;
        }
        if (mMarked)
        {
            ++mFrames;
            if (mFinished && !mQuitAsked)
            {
                mQuitAsked = true;
                Report();
                Quit("the soak's end");
            }
        }
    }

    void FixedUpdate() override
    {
        BrackwinApp::FixedUpdate();
        if (!mInGame || mFinished)
            return;
        // Played to its end: once more from the start.
        NInputRecorder* recorder = NInputRecorder::GetInstance();
        if (recorder->GetStartDelay() == 0 && recorder->GetStepNumber() > mRecording.LastStep() + kAfterLastChange)
            StartReplaying();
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

private:
    // Quits when the recording cannot be played.
    bool StartReplaying()
    {
        std::string error;
        if ((mReplays == 0 && !LoadRecordedGame(mRecording, error)) || !PlayRecordedGame(mRecording, error))
        {
            WriteLogLine(("Soak: " + error).c_str());
            gRecordingUnread = true;
            mFinished = true;
            mQuitAsked = true;
            Quit("the soak's failure");
            return false;
        }
        ++mReplays;
        return true;
    }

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
    RecordedGame mRecording;
    double mSoakSeconds = 6.0;
    double mMarkSeconds = 3.0;
    double mGameSeconds = 0.0;
    double mGameStartSeconds = 0.0;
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
    const int code = RunToskProgram(new SoakApp(), argc, argv);
    return code == 0 && gRecordingUnread ? 3 : code;
}
