// The time from each program's start to its first title frame (the line its
// log prints then), against the bare program's first frame (SDL2 and OpenGL,
// clear and swap): rounds of the bare program, Marrowby_TOSK and Marrowby run
// one after the other, and the median of each. The programs run in user
// folders of their own with a 640 x 480 window, the log on (the line is the
// log's) and no intro; each is ended as the system ends it once the line is
// in. Needs an X display (xvfb-run); without one it reports nothing.

#include "bench/ProcessCpu.h"
#include "tests/support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr int kRounds = 5;
constexpr double kStartLimitSeconds = 60.0;
constexpr const char* kBareFirstFrame = "Bare program: first frame";
constexpr const char* kTitleFirstFrame = "The title's first frame is on the screen";
constexpr const char* kSettings = "DoLogging: true\r\nQuickStart: true\r\n[Video]\r\nFullscreen: false\r\n"
                                  "WidthWindowed: 640\r\nHeightWindowed: 480\r\nVSync: false\r\n";

// Milliseconds from the start of path until its output holds line; negative
// when it never came.
double MillisecondsToLine(const std::string& path, const char* line, const std::vector<std::string>& env)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const auto start = std::chrono::steady_clock::now();
    ChildProgram program;
    if (!program.Start(path, {}, folder, env) || !program.WaitForText(line, kStartLimitSeconds))
    {
        std::fprintf(stderr, "%s never printed \"%s\":\n%s\n", path.c_str(), line, program.Text().c_str());
        return -1.0;
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double ProgramMilliseconds(const char* path)
{
    TempFolder home;
    const std::filesystem::path config = std::filesystem::path(home.Path()) / "My Games" / "Quendle" / "Config";
    std::filesystem::create_directories(config);
    std::ofstream(config / "Config.ini", std::ios::binary) << kSettings;
    return MillisecondsToLine(path, kTitleFirstFrame,
                              {"XDG_DATA_HOME=" + home.Path(), "VELK_UNATTENDED=1",
                               // No session bus: SDL's start must not launch one.
                               "DBUS_SESSION_BUS_ADDRESS=disabled:"});
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_FirstTitleFrame(benchmark::State& state)
{
    std::vector<double> bare;
    std::vector<double> tosk;
    std::vector<double> marrowby;
    for (auto _ : state)
    {
        for (int round = 0; round < kRounds; ++round)
        {
            bare.push_back(MillisecondsToLine(VELK_BARE_PROGRAM, kBareFirstFrame, {"DBUS_SESSION_BUS_ADDRESS=disabled:"}));
            tosk.push_back(ProgramMilliseconds(MARROWBY_TOSK_PATH));
            marrowby.push_back(ProgramMilliseconds(MARROWBY_PATH));
        }
    }
    for (const std::vector<double>* runs : {&bare, &tosk, &marrowby})
    {
        if (std::find_if(runs->begin(), runs->end(), [](double ms) { return ms < 0.0; }) != runs->end())
        {
            state.SkipWithError("a program did not reach its first frame");
            return;
        }
    }
    const double bareMs = Median(bare);
    state.counters["bare ms"] = bareMs;
    state.counters["Marrowby_TOSK ms"] = Median(tosk);
    state.counters["Marrowby ms"] = Median(marrowby);
    state.counters["Marrowby_TOSK/bare"] = Median(tosk) / bareMs;
    state.counters["Marrowby/bare"] = Median(marrowby) / bareMs;
}
BENCHMARK(BM_FirstTitleFrame)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY"))
    {
        std::fprintf(stderr, "FirstTitleBench needs an X display (run it under xvfb-run)\n");
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
