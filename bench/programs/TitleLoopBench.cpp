// The Marrowby_TOSK program idling at its title menu with VSync off, running
// its own loop (events, the frame, the yield) for a few seconds: with nothing
// to wait for, frames follow each other at once, so the figures are the frame
// rate, the cores the main thread and the whole process keep busy (the driver
// draws on threads of its own) and the CPU each frame costs, against the bare
// program's, clearing and swapping for as long in the same run. The program
// runs in its own user folder with a 640 x 480 window and the log off. Needs
// an X display (xvfb-run); without one it reports nothing.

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
    CpuTimes spent; // while the loop ran
};

class TitleLoopApp : public ProgramBench<TitleLoopApp>
{
public:
    // The program's loop, as run has it, for a while.
    LoopFigures RunLoop(double seconds)
    {
        LoopFigures figures;
        const CpuTimes start = CpuTimes::Now();
        while (CpuTimes::Now().wall - start.wall < seconds)
        {
            BrackwinApp::PumpEvents();
            RunFrame();
            ++figures.frames;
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
    state.counters["thread cores"] = figures.spent.thread / figures.spent.wall;
    ReportAgainstBare(state, figures.spent, frames, kSecondsPerRun);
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
