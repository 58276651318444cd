// What the real game's frames ask of the machine besides time: the heap
// allocations the program's own code makes on the main thread (operator new:
// the drivers and SDL below use malloc), and the OpenGL calls its drawing
// device makes (the OpenGL device, or the Direct3D layer's device), counted
// through the device's entry points: all of them, per draw, read-backs
// (glGet*, glReadPixels), the ones that set a state, binding, program,
// attribute array, sampler or uniform to the value it had, texture-unit
// selections and those overridden before anything used the unit, programs
// made current that drew nothing, and the vertex-buffer bytes mapped (or
// uploaded) against the bytes draws read of them; and beside the allocations
// the main thread's and the whole process's CPU time (the driver draws on
// threads of its own).
// Two moments: the title (the title menu over the title scene) and play (a
// new game from a fixed seed, some seconds in). Each is warmed up first, then
// measured frame by frame; and in play, the pause menu opened again: the
// frames from the request until it is up, by time, allocations and the
// programs, shaders and textures the device is asked to make then. A frame is
// the program's own (events, fixed step, updates, rendering, presentation) at
// a fixed engine rate of 60 frames a second. Built twice: FrameBudgetBench
// runs the Marrowby_TOSK program, FrameBudgetBench_D3D9 the Marrowby program.
// The program runs in its own user folder with a 640 x 480 window and the log
// off.
// Needs an X display (xvfb-run); without one it reports nothing.

#include "bench/ProcessCpu.h"
#include "bench/programs/ProgramBench.h"
#include "platform/Platform.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/ProgramGLCalls.h"
#include "ui/NMenuMgr.h"
#ifdef VELK_FRAME_BUDGET_D3D9
#include "programs/marrowby/MarrowbyProgram.h"
#else
#include "programs/tosk/ToskProgram.h"
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr uint32_t kGameSeed = 20261213;
constexpr int kWarmUpFrames = 120;
constexpr int64_t kTitleFrames = 300;
constexpr int64_t kGameFrames = 600;
// Frames a menu has to open or close (its fades take a quarter of a second),
// and the openings measured.
constexpr int kMenuFrames = 30;
constexpr int64_t kMenuOpenings = 20;

class FrameBudgetApp : public ProgramBench<FrameBudgetApp>
{
public:
    // One pass of the program's loop.
    void Frame()
    {
        BrackwinApp::PumpEvents();
        RunFrame();
    }

    void WarmUp()
    {
        for (int i = 0; i < kWarmUpFrames; ++i)
            Frame();
    }

    // A new game from the fixed seed, warmed up.
    void EnterPlay()
    {
        if (!mPlaying)
        {
            if (NMenuMgr* menus = NMenuMgr::GetExisting())
                menus->CloseAll(NMenuMgr::kForward);
            PlatformSrand(kGameSeed);
            StartNewGame();
            mPlaying = true;
        }
        WarmUp();
    }

    // kMenuFrames frames with the pause menu requested in the first.
    void OpenPauseMenu()
    {
        GetServices().menus->OpenPause();
        for (int i = 0; i < kMenuFrames; ++i)
            Frame();
    }

    // As many with every menu closed in the first.
    void CloseMenus()
    {
        NMenuMgr::GetInstance()->CloseAll(NMenuMgr::kBack);
        for (int i = 0; i < kMenuFrames; ++i)
            Frame();
    }

    // In play, the pause menu opened and closed once: what opening it again
    // may skip has been made.
    void EnterPlayPastAPause()
    {
        EnterPlay();
        OpenPauseMenu();
        CloseMenus();
    }

private:
    bool mPlaying = false;
};

// Allocations per frame: mean and largest, and the median frame's; and CPU time.
void MeasureAllocations(benchmark::State& state)
{
    std::vector<uint64_t> frames;
    frames.reserve(size_t(state.max_iterations));
    const CpuTimes start = CpuTimes::Now();
    for (auto _ : state)
    {
        AllocationCount count;
        FrameBudgetApp::Running()->Frame();
        frames.push_back(count.Stop());
    }
    ReportCpu(state, CpuTimes::Now() - start, double(frames.size()));
    uint64_t total = 0;
    for (uint64_t frame : frames)
        total += frame;
    std::sort(frames.begin(), frames.end());
    state.counters["allocs_mean"] = double(total) / double(frames.size());
    state.counters["allocs_median"] = double(frames[frames.size() / 2]);
    state.counters["allocs_max"] = double(frames.back());
}

// The benchmarks run in the order they stand here: the title's before the
// game's.
void BM_TitleFrameAllocations(benchmark::State& state)
{
    FrameBudgetApp::Running()->WarmUp();
    MeasureAllocations(state);
}
BENCHMARK(BM_TitleFrameAllocations)->Unit(benchmark::kMicrosecond)->Iterations(kTitleFrames);

// OpenGL calls per frame, per draw, read-backs, redundant ones, unit
// selections, and bytes mapped and drawn.
void MeasureGLCalls(benchmark::State& state, const char* moment)
{
    const std::unique_ptr<GLCallCounter> counter = CountProgramGLCalls();
    if (!counter)
    {
        state.SkipWithError("the renderer draws without OpenGL");
        return;
    }
    // One frame lets the counter learn the state it starts from.
    FrameBudgetApp::Running()->Frame();
    counter->ResetCounts();
    for (auto _ : state)
        FrameBudgetApp::Running()->Frame();
    const double frames = double(state.iterations());
    state.counters["calls"] = double(counter->GetCalls()) / frames;
    state.counters["draws"] = double(counter->GetDraws()) / frames;
    state.counters["calls_per_draw"] =
        counter->GetDraws() > 0 ? double(counter->GetCalls()) / double(counter->GetDraws()) : 0.0;
    state.counters["gets"] = double(counter->GetGets()) / frames;
    state.counters["redundant"] = double(counter->GetRedundantStates()) / frames;
    state.counters["redundant_uniforms"] = double(counter->GetRedundantUniforms()) / frames;
    state.counters["active_texture"] = double(counter->GetCalls(GLFunction::ActiveTexture)) / frames;
    state.counters["active_texture_unused"] = double(counter->GetUnusedUnitSelections()) / frames;
    state.counters["idle_programs"] = double(counter->GetIdlePrograms()) / frames;
    state.counters["mapped_kB"] = double(counter->GetMappedBytes()) / 1024.0 / frames;
    state.counters["drawn_kB"] = double(counter->GetDrawnBytes()) / 1024.0 / frames;
    if (getenv("VELK_GL_CALLS_DESCRIBE"))
        fprintf(stderr, "%s: %s\n", moment, counter->Describe().c_str());
}

void BM_TitleFrameGLCalls(benchmark::State& state)
{
    FrameBudgetApp::Running()->WarmUp();
    MeasureGLCalls(state, "title");
}
BENCHMARK(BM_TitleFrameGLCalls)->Unit(benchmark::kMicrosecond)->Iterations(kTitleFrames);

void BM_PlayFrameAllocations(benchmark::State& state)
{
    FrameBudgetApp::Running()->EnterPlay();
    MeasureAllocations(state);
}
BENCHMARK(BM_PlayFrameAllocations)->Unit(benchmark::kMicrosecond)->Iterations(kGameFrames);

void BM_PlayFrameGLCalls(benchmark::State& state)
{
    FrameBudgetApp::Running()->EnterPlay();
    MeasureGLCalls(state, "play");
}
BENCHMARK(BM_PlayFrameGLCalls)->Unit(benchmark::kMicrosecond)->Iterations(kGameFrames);

// Opening the pause menu again in play, by the frames from the request until
// it is up: their CPU time, and the main thread's for the request and the
// frame that applies it (median and largest), and allocations, per opening.
// The first opening is not measured.
void BM_PauseMenuOpenedAgain(benchmark::State& state)
{
    FrameBudgetApp* app = FrameBudgetApp::Running();
    app->EnterPlayPastAPause();
    std::vector<double> requests;
    uint64_t allocations = 0;
    CpuTimes spent;
    for (auto _ : state)
    {
        AllocationCount count;
        const CpuTimes start = CpuTimes::Now();
        app->GetServices().menus->OpenPause();
        app->Frame();
        requests.push_back((CpuTimes::Now() - start).thread);
        for (int i = 1; i < kMenuFrames; ++i)
            app->Frame();
        const CpuTimes opening = CpuTimes::Now() - start;
        spent.thread += opening.thread;
        spent.process += opening.process;
        spent.wall += opening.wall;
        allocations += count.Stop();
        state.PauseTiming();
        app->CloseMenus();
        state.ResumeTiming();
    }
    const double openings = double(state.iterations());
    ReportCpu(state, spent, openings);
    std::sort(requests.begin(), requests.end());
    state.counters["request thread cpu ms"] = 1000.0 * requests[requests.size() / 2];
    state.counters["request thread cpu ms max"] = 1000.0 * requests.back();
    state.counters["allocs"] = double(allocations) / openings;
}
BENCHMARK(BM_PauseMenuOpenedAgain)->Unit(benchmark::kMillisecond)->Iterations(kMenuOpenings);

// What the device is asked to make per opening of the pause menu again:
// programs linked, shaders compiled, textures uploaded.
void BM_PauseMenuOpenedAgainGLCalls(benchmark::State& state)
{
    FrameBudgetApp* app = FrameBudgetApp::Running();
    app->EnterPlayPastAPause();
    const std::unique_ptr<GLCallCounter> counter = CountProgramGLCalls();
    if (!counter)
    {
        state.SkipWithError("the renderer draws without OpenGL");
        return;
    }
    app->Frame();
    counter->ResetCounts();
    for (auto _ : state)
    {
        app->OpenPauseMenu();
        app->CloseMenus();
    }
    const double openings = double(state.iterations());
    state.counters["linked"] = double(counter->GetCalls(GLFunction::LinkProgram)) / openings;
    state.counters["compiled"] = double(counter->GetCalls(GLFunction::CompileShader)) / openings;
    state.counters["textures"] = double(counter->GetCalls(GLFunction::TexImage2D) +
                                        counter->GetCalls(GLFunction::CompressedTexImage2D)) /
                                 openings;
}
BENCHMARK(BM_PauseMenuOpenedAgainGLCalls)->Unit(benchmark::kMillisecond)->Iterations(kMenuOpenings);

} // namespace

int main(int argc, char** argv)
{
    return RunProgramBenchmarks(new FrameBudgetApp(), argc, argv, "FrameBudgetBench",
                                "DoLogging: false\r\nFixedEngineFPS: 60\r\n[Video]\r\nFullscreen: false\r\n"
                                "WidthWindowed: 640\r\nHeightWindowed: 480\r\nVSync: false\r\n",
#ifdef VELK_FRAME_BUDGET_D3D9
                                &RunMarrowbyProgram);
#else
                                &RunToskProgram);
#endif
}
