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
// hundredth. With the outcome it logs the heap allocations (operator new) of
// the main thread in the frames of play, each counted from one pump of events
// to the next:
//   "Replay allocations: <n> frames, <n> in all, largest <n> at step <s>, <n> steady frames, <n> of them allocating,
//    <n> spawn frames, <n> in all, largest <n> at step <s>"
// A frame of play starts once the recorder's start delay is over, so the
// game's first frame (which builds the world and draws it first) and the
// frames the delay holds still are not among them; the last one ends with the
// step that logs the outcome. A steady frame spawns and deletes nothing: the
// game's objects and toys and the tree's branches stay as they were; every
// other frame is a spawn frame. Every call counts, the GL driver's among them:
// the game has the driver build the programs it draws with as a game starts.
// After the outcome the game is paused for a while: first a key is held for
// kHeldKeyFrames frames (each brings the key's typed text), then the game-end
// menu is opened, closed, and opened again, and it logs
//   "Replay after play: held key <n> frames, <n> texts, <n> allocations;
//    menu opened again <n> frames, <n> allocations;
//    underlay effect open <yes|no>, closed <yes|no>, open again <yes|no>"
// counting the frames of the held key that spawned and deleted nothing, and
// the frames from the second open request until the menu is up (the menu
// itself is made before the count starts); and whether the menus' underlay
// effect is registered while the menu is first up, once it has closed, and
// once it is up again. Then it quits.
// A recording it cannot read is
// logged ("Replay: <reason>") and ends the program with exit code 3.
// Everything else is the program's. Built with VELK_REPLAY_D3D9 it runs the
// Marrowby program's body.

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
#include "render/NShaderMgr.h"
#include "tests/game/e2e/program/RecordedGame.h"
#include "tests/support/CountingAllocator.h"
#include "ui/NMenuMgr.h"
#include "ui/TitleMenu.h"

#ifndef VELK_REPLAY_D3D9
#include <SDL.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
// Steps the game may run on after the recording's last change.
constexpr int32_t kAfterLastChange = 600;
// The frames after the outcome: the held key's, then those the game-end menu
// has to open or close (its fades take a quarter of a second).
constexpr int kHeldKeyFrames = 60;
constexpr int kMenuFrames = 60;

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

int TreePairs(const NArray<NEntity*>& objects)
{
    for (NEntity* object : objects)
    {
        if (auto* tree = DynamicCast<WorldTree>(object))
            return tree->GetPairCount();
    }
    return 0;
}

// What a frame that spawns or deletes something changes.
struct GameCensus
{
    uint32_t entities = 0;
    uint32_t newestHandle = 0; // a spawn takes a number above every older one
    int pairs = 0;

    bool operator==(const GameCensus&) const = default;
};

class ReplayTestApp : public BrackwinApp
{
public:
    ReplayTestApp()
    {
        const char* speed = getenv("VELK_REPLAY_SPEED");
        mSpeed = speed != nullptr ? static_cast<float>(std::strtod(speed, nullptr)) : 4.0f;
        if (!(mSpeed > 0.0f && mSpeed <= 10.0f))
            mSpeed = 4.0f;
        mFrameCount.Stop(); // only the game's frames count
    }

    bool PumpEvents() override
    {
        if (mDone && !mFailed)
            return AfterPlayFrame();
        if (mCountingFrame)
            NoteFrame(mFrameCount.Stop());
        const NInputRecorder* recorder = NInputRecorder::GetInstance();
        mCountingFrame = mStarted && !mDone && !mFailed && GetPlayerHandle().Get() != nullptr &&
                         recorder->GetMode() == NInputRecorder::kPlaying && recorder->GetStartDelay() <= 0;
        if (mCountingFrame)
        {
            mCensus = TakeCensus();
            mFrameCount.Start();
        }
        return BrackwinApp::PumpEvents();
    }

    void Update() override
    {
        BrackwinApp::Update();
        if (mFailed || mAfterPlayOver)
        {
            if (!mQuitAsked)
            {
                mQuitAsked = true;
                Quit("the replay's end");
            }
            return;
        }
        if (mDone)
            return;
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
        mStep = step;
        HookNewToys();
        Follow(step, *player);
        if (GetEndState() != kGamePlaying || step >= mRecording.LastStep() + kAfterLastChange)
        {
            mDone = true;
            LogOutcome(step, *player);
        }
    }

private:
    // One pump of the frames after the outcome, counting from this pump to
    // the next.
    bool AfterPlayFrame()
    {
        const uint64_t allocations = mFrameCount.Stop();
        const int frame = mAfterFrame++;
        if (frame > 0 && frame <= kHeldKeyFrames && TakeCensus() == mCensus)
        {
            ++mHeldFrames;
            mHeldAllocations += allocations;
        }
        const int menuAgain = kHeldKeyFrames + 3 * kMenuFrames;
        if (frame > menuAgain)
        {
            mMenuAllocations += allocations;
            ++mMenuFrames;
        }
        NMenuMgr* menus = NMenuMgr::GetInstance();
        if (frame == 0)
            RequestPause(true); // nothing spawns meanwhile
        if (frame == kHeldKeyFrames + kMenuFrames)
            mUnderlayOpen = HasUnderlayEffect();
        else if (frame == menuAgain)
            mUnderlayClosed = HasUnderlayEffect();
        if (frame == kHeldKeyFrames || frame == menuAgain)
            GetGameMenuAccess().openGameEnd(false);
        else if (frame == kHeldKeyFrames + kMenuFrames)
            menus->CloseAll(NMenuMgr::kBack);
        else if (frame == menuAgain + kMenuFrames)
            return LogAfterPlay();
#ifndef VELK_REPLAY_D3D9
        if (frame < kHeldKeyFrames)
        {
            // A held key types its character again with each repeat.
            SDL_Event event = {};
            event.text.type = SDL_TEXTINPUT;
            event.text.text[0] = 'k';
            SDL_PushEvent(&event);
        }
#endif
        mCensus = TakeCensus();
        mFrameCount.Start();
        const bool result = BrackwinApp::PumpEvents();
        if (frame < kHeldKeyFrames)
            mHeldTexts += GetQueuedTextCount();
        return result;
    }

    // The effect of the menus' underlay panels, which only open menus hold.
    static bool HasUnderlayEffect()
    {
        static const NHashedString underlay = NHashedString::FromText("__Default_Menu_Underlay Shader");
        const NShaderMgr* shaders = NShaderMgr::GetExisting();
        return shaders != nullptr && shaders->FindEffect(underlay) != nullptr;
    }

    bool LogAfterPlay()
    {
        const auto said = [](bool yes) { return yes ? "yes" : "no"; };
        char line[320];
        std::snprintf(line, sizeof line,
                      "Replay after play: held key %d frames, %u texts, %llu allocations; menu opened again %d "
                      "frames, %llu allocations; underlay effect open %s, closed %s, open again %s",
                      mHeldFrames, mHeldTexts, static_cast<unsigned long long>(mHeldAllocations), mMenuFrames,
                      static_cast<unsigned long long>(mMenuAllocations), said(mUnderlayOpen), said(mUnderlayClosed),
                      said(HasUnderlayEffect()));
        WriteLogLine(line);
        mAfterPlayOver = true;
        return BrackwinApp::PumpEvents();
    }

    GameCensus TakeCensus()
    {
        GameCensus census;
        const NArray<NEntity*>* lists[] = {&GetObjects(), &GetCapsules().GetEntries()};
        for (const NArray<NEntity*>* list : lists)
        {
            for (NEntity* entity : *list)
            {
                if (entity == nullptr)
                    continue;
                ++census.entities;
                census.newestHandle = std::max(census.newestHandle, entity->GetHandle().GetNumber());
            }
        }
        census.pairs = TreePairs(GetObjects());
        return census;
    }

    void NoteFrame(uint64_t allocations)
    {
        ++mFrames;
        mAllocations += allocations;
        if (allocations > mLargest)
        {
            mLargest = allocations;
            mLargestStep = mStep;
        }
        if (TakeCensus() == mCensus)
        {
            ++mSteadyFrames;
            if (allocations != 0)
                ++mSteadyAllocating;
            return;
        }
        ++mSpawnFrames;
        mSpawnAllocations += allocations;
        if (allocations > mSpawnLargest)
        {
            mSpawnLargest = allocations;
            mSpawnLargestStep = mStep;
        }
    }

    void LogAllocations() const
    {
        char line[256];
        std::snprintf(line, sizeof line,
                      "Replay allocations: %u frames, %llu in all, largest %llu at step %d, %u steady frames, %u of "
                      "them allocating, %u spawn frames, %llu in all, largest %llu at step %d",
                      mFrames, static_cast<unsigned long long>(mAllocations), static_cast<unsigned long long>(mLargest), mLargestStep, mSteadyFrames,
                      mSteadyAllocating, mSpawnFrames, static_cast<unsigned long long>(mSpawnAllocations),
                      static_cast<unsigned long long>(mSpawnLargest), mSpawnLargestStep);
        WriteLogLine(line);
    }

    void HookNewToys()
    {
        for (NEntity* entity : GetCapsules().GetEntries())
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
        // The last frame of play ends here: what follows is this program's.
        if (mCountingFrame)
            NoteFrame(mFrameCount.Stop());
        mCountingFrame = false;
        const int pairs = TreePairs(GetObjects());
        const Vec3 ball = GetComponent<NSpatialComponent>(&player)->GetCurrent().mPosition;
        const int32_t end = GetEndState();
        char line[256];
        std::snprintf(line, sizeof line,
                      "Replay: outcome at step %d: %s, strikes %d, pocketed %u, explosions %u, tree pairs %d, "
                      "ball %.2f %.2f %.2f",
                      step, end == kGameOver ? "game over" : end == kGameVictory ? "victory" : "playing",
                      player.mStrikes, gPocketed.GetCount(), mExplosions.GetCount(), pairs, ball.x, ball.y, ball.z);
        WriteLogLine(line);
        LogAllocations();
    }

    RecordedGame mRecording;
    AllocationCount mFrameCount;
    bool mCountingFrame = false;
    GameCensus mCensus;
    int32_t mStep = 0;
    uint32_t mFrames = 0;
    uint64_t mAllocations = 0;
    uint64_t mLargest = 0;
    int32_t mLargestStep = 0;
    uint32_t mSteadyFrames = 0;
    uint32_t mSteadyAllocating = 0;
    uint32_t mSpawnFrames = 0;
    uint64_t mSpawnAllocations = 0;
    uint64_t mSpawnLargest = 0;
    int32_t mSpawnLargestStep = 0;
    NArray<NHandle> mHooked;
    NArray<NHandle> mExplosions;
    uint32_t mPocketed = 0;
    int mStrikes = 0;
    float mSpeed = 4.0f;
    bool mStarted = false;
    bool mDone = false;
    bool mFailed = false;
    bool mQuitAsked = false;
    // After the outcome.
    int mAfterFrame = 0;
    int mHeldFrames = 0;
    uint32_t mHeldTexts = 0;
    uint64_t mHeldAllocations = 0;
    int mMenuFrames = 0;
    uint64_t mMenuAllocations = 0;
    bool mUnderlayOpen = false;   // the underlay's effect while the menu was first up
    bool mUnderlayClosed = false; // and once the menu had closed
    bool mAfterPlayOver = false;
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
