// A test build of the Marrowby_TOSK program (built with
// VELK_TITLE_RETURN_D3D9 it runs the Marrowby program's body instead) for
// hearing a game's music changes: the title's music, New Game's and the
// title's again after a lost game. It plays through SDL's "disk" audio
// driver, which writes what the device plays to the file SDL_DISKAUDIOFILE
// names, and logs the menus and keys as the menu test build does (MenuLog.h)
// and each change with the frames the device had played by then (the file's
// size in frames of four bytes):
//   "Title return: title music at <frames>" (the title screen entered)
//   "Title return: game started at <frames>" (played before New Game began)
//   "Title return: game lost at <frames>" (a second and a half into the game)
//   "Title return: game left at <frames>" (played before the world's unload)
//   "Title return: 2 late blocks at <frames>" (device reads that played
//   silence because the mixer came late, as the audio manager counts them,
//   since the count logged before; watched on a thread of its own, since the
//   main thread may spend seconds of a busy machine in a new game, and a
//   count it logged after that would lie far from the silence it counts)
// The keys (Return on the title menu, Return on the game-end menu) come from
// the test, as a player presses them; the game is lost by the program, which
// ends it as a third strike does. No logo splash: the title and its music
// come first. Everything else is the program's.

#include "audio/NAudioMgr.h"
#include "core/NLog.h"
#include "game/BrackwinApp.h"
#include "game/GameFlow.h"
#include "tests/app/e2e/program/MenuLog.h"
#ifdef VELK_TITLE_RETURN_D3D9
#include "programs/marrowby/MarrowbyProgram.h"
#else
#include "programs/tosk/ToskProgram.h"
#endif

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace
{
// Frames of play before the game is lost.
constexpr uintmax_t kPlayFrames = 44100 * 3 / 2;

// The frames the device has played so far.
uintmax_t PlayedFrames()
{
    const char* recording = std::getenv("SDL_DISKAUDIOFILE");
    std::error_code failed;
    const uintmax_t bytes = recording ? std::filesystem::file_size(recording, failed) : 0;
    return failed ? 0 : bytes / 4;
}

void LogAt(const std::string& what, uintmax_t frames)
{
    char line[96];
    std::snprintf(line, sizeof line, "Title return: %s at %ju", what.c_str(), frames);
    WriteLogLine(line);
}

// Logs the audio manager's count of late device reads whenever it grows,
// looking every few milliseconds from its start to its stop.
class LateReadWatch
{
public:
    ~LateReadWatch() { Stop(); }

    void Start()
    {
        if (!mThread.joinable())
            mThread = std::thread([this] { Run(); });
    }

    void Stop()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStop = true;
        }
        mWake.notify_all();
        if (mThread.joinable())
            mThread.join();
    }

private:
    void Run()
    {
        uint64_t logged = 0;
        std::unique_lock<std::mutex> lock(mMutex);
        while (!mWake.wait_for(lock, std::chrono::milliseconds(5), [this] { return mStop; }))
        {
            const uint64_t late = NAudioMgr::GetInstance()->GetLateBlockTotal();
            if (late != logged)
                LogAt(std::to_string(late - logged) + " late blocks", PlayedFrames());
            logged = late;
        }
    }

    std::thread mThread;
    std::mutex mMutex;
    std::condition_variable mWake;
    bool mStop = false;
};

class TitleReturnTestApp : public BrackwinApp
{
public:
    void PlayIntroSplash() override {}

    // The music changes first thing in a new game and in the unload, and the
    // rest of either may take long on a slow machine: the frames are those
    // played before it.
    bool StartNewGame() override
    {
        mStartedAt = PlayedFrames();
        const bool started = BrackwinApp::StartNewGame();
        LogAt("game started", mStartedAt);
        mLost = false;
        return started;
    }

    void UnloadWorld(bool deferred) override
    {
        const bool inGame = mPlayer != nullptr;
        const uintmax_t played = PlayedFrames();
        BrackwinApp::UnloadWorld(deferred);
        if (inGame)
            LogAt("game left", played);
    }

    void EnterTitleScreen(int which) override
    {
        BrackwinApp::EnterTitleScreen(which);
        LogAt("title music", PlayedFrames());
    }

    void Update() override
    {
        mLateReads.Start();
        mMenuLog.Keys();
        BrackwinApp::Update();
        mMenuLog.Menus(mServices.console && mServices.console->IsOpen());
        if (mPlayer == nullptr || mLost || GetEndState() != kGamePlaying)
            return;
        const uintmax_t played = PlayedFrames();
        if (played < mStartedAt + kPlayFrames)
            return;
        mLost = true;
        LogAt("game lost", played);
        EnterEndState(kGameOver);
    }

    // The watch ends before the audio manager does.
    void shutdown() override
    {
        mLateReads.Stop();
        BrackwinApp::shutdown();
    }

private:
    MenuLog mMenuLog;
    LateReadWatch mLateReads;
    uintmax_t mStartedAt = 0;
    bool mLost = false;
};
} // namespace

int main(int argc, char** argv)
{
#ifdef VELK_TITLE_RETURN_D3D9
    return RunMarrowbyProgram(new TitleReturnTestApp(), argc, argv);
#else
    return RunToskProgram(new TitleReturnTestApp(), argc, argv);
#endif
}
