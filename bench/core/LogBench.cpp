// One line of the log as the game writes them in play (a controller's
// per-step line): to "Log.txt" alone, and to the file and standard output as
// WriteLogLine sends it. The log lives in a user folder of the benchmark's
// own; its lines also go to standard output, so keep the table apart with
// --benchmark_out.

#include "core/NCoreApp.h"
#include "core/NLog.h"
#include "tests/support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace
{
constexpr char kLine[] = "Gameplay CommitUpdate";

void BM_LogLineToTheFile(benchmark::State& state)
{
    NLog* log = NLog::GetInstance();
    for (auto _ : state)
        log->Write(kLine);
}
BENCHMARK(BM_LogLineToTheFile);

void BM_LogLineToTheFileAndOutput(benchmark::State& state)
{
    NLog* log = NLog::GetInstance();
    for (auto _ : state)
    {
        log->Write(kLine);
        log->Print(kLine);
    }
}
BENCHMARK(BM_LogLineToTheFileAndOutput);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TempFolder home;
    home.BecomeDataHome();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    NLog::DestroyInstance();
    NCoreApp::DestroyInstance(false);
    return 0;
}
