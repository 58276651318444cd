// A test build of the game that replays a recorded game (the file
// VELK_RECORDED_GAME names, by default tests/game/e2e/data/RecordedGame.txt)
// through the input recorder. On the title menu it starts playback and a new
// game together; the recorder's start delay holds the game still, then the
// recording plays at the recorder's fixed step, VELK_REPLAY_SPEED (default
// 4) times as fast as the frames' time (the console's "slomo" factor). It logs the
// game's course by the recorder's step number and, once the game is over or
// won or 600 steps after the recording's last change, its outcome, then quits:
//   "Replay: step <s> pocketed <n>", "Replay: step <s> explosion <n>", "Replay: step <s> strikes <n>"
//   "Replay: outcome at step <s>: <end>, strikes <n>, pocketed <n>, explosions <n>, tree pairs <n>,
//    ball <x> <y> <z>"
// with <end> "game over", "victory" or "playing" and the ball rounded to a
// hundredth. A recording it cannot read is logged ("Replay: <reason>") and
// ends the program with exit code 3. Everything else is the program's. Built
// with VELK_REPLAY_D3D9 it runs the Marrowby program's body.

#include "core/NLog.h"
#include "entity/ComponentAccess.h"
#include "game/BrackwinApp.h"
#include "game/BrackwinPlayer.h"
#include "game/CapsuleToy.h"
#include "game/Explosion.h"
#include "game/GameCallbackComponents.h"
#include "game/GameFlow.h"
#include "game/WorldTree.h"
#ifdef VELK_REPLAY_D3D9
#include "programs/marrowby/MarrowbyProgram.h"
#else
#include "programs/tosk/ToskProgram.h"
#endif
#include "physics/NSpatialComponent.h"
#include "tests/game/e2e/program/RecordedGame.h"
#include "ui/NMenuMgr.h"
#include "ui/TitleMenu.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
// Steps the game may run on after the recording's last change.
constexpr int32_t kAfterLastChange = 600;

NArray<NHandle> gPocketed;
bool gRecordingUnread = false;

bool Contains(const NArray<NHandle>& handles, const NHandle& handle)
{
    for (const NHandle& held : handles)
    {
        if (held == handle)
            return true;
    }
    return false;
}

// Beside the game's own pocket callback: counts each toy once, however often
// its touch is reported.
bool NotePocketed(NEntity* toy, NEntity* /*radar*/)
{
    if (!Contains(gPocketed, toy->GetHandle()))
        gPocketed.Add(toy->GetHandle());
    return false;
}

class ReplayTestApp : public BrackwinApp
{
public:
    ReplayTestApp()
    {
        const char* speed = getenv("VELK_REPLAY_SPEED");
        mSpeed = speed != nullptr ? static_cast<float>(std::strtod(speed, nullptr)) : 4.0f;
        if (!(mSpeed > 0.0f && mSpeed <= 10.0f))
            mSpeed = 4.0f;
    }

    void Update() override
    {
        BrackwinApp::Update();
        if (mFailed || mDone)
        {
            if (!mQuitAsked)
            {
                mQuitAsked = true;
                Quit();
            }
            return;
        }
        NMenuMgr* menus = NMenuMgr::GetExisting();
        if (mStarted || menus == nullptr || dynamic_cast<const TitleMenu*>(menus->GetTopMenu()) == nullptr)
            return;
        mStarted = true;
        std::string error;
        if (!LoadRecordedGame(mRecording, error) || !PlayRecordedGame(mRecording, error))
        {
            WriteLogLine(("Replay: " + error).c_str());
            gRecordingUnread = true;
            mFailed = true;
            return;
        }
        LeaveGame(false);
        if (StartNewGame())
            menus->CloseAll(NMenuMgr::kForward);
        GetClock().mSlowMotion = mSpeed;
    }

    void FixedUpdate() override
    {
        BrackwinApp::FixedUpdate();
        NInputRecorder* recorder = NInputRecorder::GetInstance();
        auto* player = DynamicCast<BrackwinPlayer>(GetPlayerHandle().Get());
        if (!mStarted || mDone || player == nullptr || recorder->GetMode() != NInputRecorder::kPlaying ||
            recorder->GetStartDelay() > 0)
            return;
        // The recorder has counted this step already.
        const int32_t step = recorder->GetStepNumber() - 1;
        HookNewToys();
        Follow(step, *player);
        if (GetEndState() != kGamePlaying || step >= mRecording.LastStep() + kAfterLastChange)
        {
            mDone = true;
            LogOutcome(step, *player);
        }
    }

private:
    void HookNewToys()
    {
        for (NEntity* entity : GetCapsules())
        {
            PocketableComponent* pocketable = entity != nullptr ? GetComponent<PocketableComponent>(entity) : nullptr;
            if (pocketable == nullptr || Contains(mHooked, entity->GetHandle()))
                continue;
            mHooked.Add(entity->GetHandle());
            pocketable->GetCallbacks().Add(&NotePocketed);
        }
    }

    void Follow(int32_t step, const BrackwinPlayer& player)
    {
        if (gPocketed.GetCount() != mPocketed)
        {
            mPocketed = gPocketed.GetCount();
            LogCourse(step, "pocketed", static_cast<int>(mPocketed));
        }
        for (NEntity* object : GetObjects())
        {
            if (object != nullptr && object->IsA(Explosion::StaticTypeId()) &&
                !Contains(mExplosions, object->GetHandle()))
            {
                mExplosions.Add(object->GetHandle());
                LogCourse(step, "explosion", static_cast<int>(mExplosions.GetCount()));
            }
        }
        if (player.mStrikes != mStrikes)
        {
            mStrikes = player.mStrikes;
            LogCourse(step, "strikes", mStrikes);
        }
    }

    void LogCourse(int32_t step, const char* what, int value) const
    {
        char line[96];
        std::snprintf(line, sizeof line, "Replay: step %d %s %d", step, what, value);
        WriteLogLine(line);
    }

    void LogOutcome(int32_t step, BrackwinPlayer& player)
    {
        int pairs = 0;
        for (NEntity* object : GetObjects())
        {
            if (auto* tree = DynamicCast<WorldTree>(object))
                pairs = tree->GetPairCount();
        }
        const Vec3 ball = GetComponent<NSpatialComponent>(&player)->GetCurrent().mPosition;
        const int32_t end = GetEndState();
        char line[256];
        std::snprintf(line, sizeof line,
                      "Replay: outcome at step %d: %s, strikes %d, pocketed %u, explosions %u, tree pairs %d, "
                      "ball %.2f %.2f %.2f",
                      step, end == kGameOver ? "game over" : end == kGameVictory ? "victory" : "playing",
                      player.mStrikes, gPocketed.GetCount(), mExplosions.GetCount(), pairs, ball.x, ball.y, ball.z);
        WriteLogLine(line);
    }

    RecordedGame mRecording;
    NArray<NHandle> mHooked;
    NArray<NHandle> mExplosions;
    uint32_t mPocketed = 0;
    int mStrikes = 0;
    float mSpeed = 4.0f;
    bool mStarted = false;
    bool mDone = false;
    bool mFailed = false;
    bool mQuitAsked = false;
};
} // namespace

int main(int argc, char** argv)
{
#ifdef VELK_REPLAY_D3D9
    const int code = RunMarrowbyProgram(new ReplayTestApp(), argc, argv);
#else
    const int code = RunToskProgram(new ReplayTestApp(), argc, argv);
#endif
    return code == 0 && gRecordingUnread ? 3 : code;
}
