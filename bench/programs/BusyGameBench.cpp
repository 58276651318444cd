// The Marrowby_TOSK program's whole frame (events, a fixed step, the updates,
// rendering and presentation) in a busy moment of a game: ten capsule toys in
// play, a bomb going off every third of a second, the world tree grown to 40
// pairs; with the log on (as a player may turn it on; it writes every
// controller's per-step lines) and off. Against it, the engine's empty frame
// in the same program: no game, no menu open. One fixed step of 1/60 s per
// frame; each frame ends with glFinish, so the CPU times compare the work the
// program's thread does around the device; the whole process's stands beside
// them (the driver draws on threads of its own). The program runs in its own user folder with a 640 x 480
// window and the log off but for the logging run; the log's lines go to
// standard output as in the program (--benchmark_out keeps the table apart).
// Needs an X display (xvfb-run); without one it reports nothing.

#include "app/EngineSettings.h"
#include "bench/ProcessCpu.h"
#include "bench/programs/ProgramBench.h"
#include "entity/ComponentAccess.h"
#include "game/BrackwinApp.h"
#include "game/BrackwinPlayer.h"
#include "game/CapsuleToy.h"
#include "game/Explosion.h"
#include "game/GameFlow.h"
#include "game/WorldTree.h"
#include "programs/tosk/ToskProgram.h"
#include "ui/NMenuMgr.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

namespace
{
constexpr int32_t kTreePairs = 40;
constexpr int32_t kFramesBetweenBombs = 20;
constexpr int64_t kFramesPerRun = 600; // ten seconds of game time: the tree stays below 64 pairs
// Frames run before each timed run, so that no run pays for what the first
// game of the program loads.
constexpr int kWarmUpFrames = 60;

class BusyGameApp : public ProgramBench<BusyGameApp>
{
public:
    // One pass of the program's loop, finished on the device.
    void Frame()
    {
        BrackwinApp::PumpEvents();
        RunFrame();
        glFinish();
    }

    // No game and no menu.
    void EnterEmptyMoment()
    {
        LeaveGame(false);
        if (NMenuMgr* menus = NMenuMgr::GetExisting())
            menus->CloseAll(NMenuMgr::kForward);
        mBusy = false;
        Frame();
    }

    // A new game with every toy dropped and the tree grown.
    void EnterBusyMoment()
    {
        EnterEmptyMoment();
        StartNewGame();
        SpawnCapsuleToys(1000.0f);
        for (NEntity* object : GetObjects())
        {
            if (auto* tree = DynamicCast<WorldTree>(object))
            {
                for (int32_t i = 0; i < kTreePairs; ++i)
                    tree->AddBranchPair();
            }
        }
        mBusy = true;
        mFrames = 0;
        Frame();
    }

    void FixedUpdate() override
    {
        BrackwinApp::FixedUpdate();
        if (!mBusy)
            return;
        // Toys that left play drop again at once; a strike never ends the game.
        if (GetCapsules().GetCount() < kToysPerGame)
            SpawnCapsuleToys(1000.0f);
        if (auto* player = DynamicCast<BrackwinPlayer>(GetPlayerHandle().Get()))
            player->mStrikes = 0;
        if (++mFrames % kFramesBetweenBombs == 0)
            LightFuse();
    }

    int32_t CountExplosions() const
    {
        int32_t count = 0;
        for (NEntity* object : GetObjects())
            count += object != nullptr && object->IsA(Explosion::StaticTypeId()) ? 1 : 0;
        return count;
    }

    int32_t CountTreePairs() const
    {
        for (NEntity* object : GetObjects())
        {
            if (const auto* tree = DynamicCast<WorldTree>(object))
                return tree->GetPairCount();
        }
        return 0;
    }

private:
    // The oldest toy becomes a bomb that goes off in the next fixed step.
    void LightFuse()
    {
        for (NEntity* entity : GetCapsules().GetEntries())
        {
            if (auto* toy = DynamicCast<CapsuleToy>(entity); toy != nullptr && !toy->mExploded)
            {
                toy->SetKind(kToyBomb);
                toy->mAge = CapsuleToy::kFuseAge;
                return;
            }
        }
    }

    bool mBusy = false;
    int64_t mFrames = 0;
};

void BM_EmptyEngineFrame(benchmark::State& state)
{
    BusyGameApp* app = BusyGameApp::Running();
    app->EnterEmptyMoment();
    const CpuTimes start = CpuTimes::Now();
    for (auto _ : state)
        app->Frame();
    ReportCpu(state, CpuTimes::Now() - start, double(state.iterations()));
}
BENCHMARK(BM_EmptyEngineFrame)->Unit(benchmark::kMicrosecond);

void BM_BusyGameFrame(benchmark::State& state)
{
    BusyGameApp* app = BusyGameApp::Running();
    EngineSettings::kDoLogging.Set(state.range(0) != 0);
    app->EnterBusyMoment();
    for (int i = 0; i < kWarmUpFrames; ++i)
        app->Frame();
    int64_t toys = 0;
    int64_t explosions = 0;
    const CpuTimes start = CpuTimes::Now();
    for (auto _ : state)
    {
        app->Frame();
        toys += app->GetCapsules().GetCount();
        explosions += app->CountExplosions();
    }
    const double frames = static_cast<double>(state.iterations());
    ReportCpu(state, CpuTimes::Now() - start, frames);
    state.counters["toys"] = static_cast<double>(toys) / frames;
    state.counters["explosions"] = static_cast<double>(explosions) / frames;
    state.counters["pairs"] = app->CountTreePairs();
    app->EnterEmptyMoment();
    EngineSettings::kDoLogging.Set(false);
}
BENCHMARK(BM_BusyGameFrame)->ArgName("logging")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->Iterations(kFramesPerRun);
} // namespace

int main(int argc, char** argv)
{
    return RunProgramBenchmarks(new BusyGameApp(), argc, argv, "BusyGameBench",
                                "DoLogging: false\r\nFixedEngineFPS: 60\r\nFixedGameFPS: 60\r\n[Video]\r\n"
                                "Fullscreen: false\r\nWidthWindowed: 640\r\nHeightWindowed: 480\r\nVSync: false\r\n",
                                &RunToskProgram);
}
