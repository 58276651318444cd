// The Marrowby_TOSK program idling at its title menu with VSync off, running
// its own loop (events, the frame, the wait for the next one) for a few
// seconds: the main thread's and the whole process's CPU time (the driver
// draws on threads of its own) against the time spent inside frames, and the
// bare program's, clearing and swapping for as long in the same run. The
// program runs in its own user folder with a 640 x 480 window and the log
// off. Needs an X display (xvfb-run); without one it reports nothing.

#include "app/NWindow.h"
#include "bench/ProcessCpu.h"
#include "bench/programs/ProgramBench.h"
#include "programs/tosk/ToskProgram.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double kSecondsPerRun = 4.0;

struct LoopFigures
{
    int64_t frames = 0;
    double inFrames = 0.0; // seconds inside frames (events to typed text)
    CpuTimes spent;        // while the loop ran
};

class TitleLoopApp : public ProgramBench<TitleLoopApp>
{
public:
    // The program's loop, as run has it, for a while.
    LoopFigures RunLoop(double seconds)
    {
        LoopFigures figures;
        const CpuTimes start = CpuTimes::Now();
        double now = start.wall;
        while (now - start.wall < seconds)
        {
            const double frameStart = now;
            BrackwinApp::PumpEvents();
            RunFrame();
            figures.inFrames += CpuTimes::Now().wall - frameStart;
            WaitForNextFrame();
            ++figures.frames;
            now = CpuTimes::Now().wall;
        }
        figures.spent = CpuTimes::Now() - start;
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
    state.counters["frames/s"] = frames / figures.spent.wall;
    state.counters["in-frame ms"] = 1000.0 * figures.inFrames / frames;
    state.counters["thread cpu/in-frame"] = figures.spent.thread / figures.inFrames;
    state.counters["process cpu/in-frame"] = figures.spent.process / figures.inFrames;
    state.counters["thread cores"] = figures.spent.thread / figures.spent.wall;
    ReportAgainstBare(state, figures.spent, frames, kSecondsPerRun);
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
