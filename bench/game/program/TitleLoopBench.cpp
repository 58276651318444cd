// The Marrowby_TOSK program idling at its title menu with VSync off, running
// its own loop (events, the frame, the wait for the next one) for a few
// seconds: the main thread's CPU time against the time it spends inside
// frames, the share of a core it keeps busy, and the cores the whole process
// keeps busy (the driver may draw on threads of its own). The program runs in its own
// user folder with a 640 x 480 window and the log off. Needs an X display
// (xvfb-run); without one it reports nothing.

#include "app/NWindow.h"
#include "bench/game/program/ProgramBench.h"
#include "game/program/ToskProgram.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

namespace
{
constexpr double kSecondsPerRun = 4.0;

double CpuSeconds(clockid_t clock)
{
    timespec now;
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct LoopFigures
{
    int64_t frames = 0;
    double wall = 0.0;     // seconds the loop ran
    double inFrames = 0.0; // of which inside frames (events to typed text)
    double cpu = 0.0;      // the main thread's CPU seconds meanwhile
    double processCpu = 0.0; // all threads' (the driver draws on threads of its own)
};

class TitleLoopApp : public ProgramBench<TitleLoopApp>
{
public:
    // The program's loop, as run has it, for a while.
    LoopFigures RunLoop(double seconds)
    {
        LoopFigures figures;
        const double cpuStart = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const double processStart = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double start = WallSeconds();
        double now = start;
        while (now - start < seconds)
        {
            const double frameStart = now;
            BrackwinApp::PumpEvents();
            RunFrame();
            figures.inFrames += WallSeconds() - frameStart;
            WaitForNextFrame();
            ++figures.frames;
            now = WallSeconds();
        }
        figures.wall = now - start;
        figures.cpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart;
        figures.processCpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart;
        return figures;
    }
};

void BM_TitleLoopVSyncOff(benchmark::State& state)
{
    TitleLoopApp* app = TitleLoopApp::Running();
    LoopFigures figures;
    for (auto _ : state)
        figures = app->RunLoop(kSecondsPerRun);
    const double frames = double(figures.frames);
    state.counters["frames/s"] = frames / figures.wall;
    state.counters["in-frame ms"] = 1000.0 * figures.inFrames / frames;
    state.counters["cpu ms"] = 1000.0 * figures.cpu / frames;
    state.counters["cpu/in-frame"] = figures.cpu / figures.inFrames;
    state.counters["core share"] = figures.cpu / figures.wall;
    state.counters["process cores"] = figures.processCpu / figures.wall;
    state.counters["refresh Hz"] = app->GetWindow() != nullptr ? app->GetWindow()->GetRefreshRate() : 0;
}
BENCHMARK(BM_TitleLoopVSyncOff)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunProgramBenchmarks(new TitleLoopApp(), argc, argv, "TitleLoopBench",
                                "DoLogging: false\r\n[Video]\r\nFullscreen: false\r\nWidthWindowed: 640\r\n"
                                "HeightWindowed: 480\r\nVSync: false\r\n",
                                &RunToskProgram);
}
