// The time from each program's start to its first title frame (the line its
// log prints then), against the bare program's first frame (SDL2 and OpenGL,
// clear and swap): rounds of the bare program, Marrowby_TOSK and Marrowby run
// one after the other, and the median of each. The programs run with a 640 x
// 480 window, the log on (the line is the log's) and no intro, each in a user
// folder of its own: a first start in a new folder (which writes the player's
// files), and the usual start in a folder an earlier start made. Each is ended
// as the system ends it once the line is in. Needs an X display (xvfb-run);
// without one it reports nothing.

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

// A program's user folder and its starts in it.
class ProgramHome
{
public:
    explicit ProgramHome(const char* path) : mPath(path)
    {
        const std::filesystem::path config = std::filesystem::path(mHome.Path()) / "My Games" / "Quendle" / "Config";
        std::filesystem::create_directories(config);
        std::ofstream(config / "Config.ini", std::ios::binary) << kSettings;
    }

    double Start() const
    {
        return MillisecondsToLine(mPath, kTitleFirstFrame,
                                  {"XDG_DATA_HOME=" + mHome.Path(), "VELK_UNATTENDED=1",
                                   // No session bus: SDL's start must not launch one.
                                   "DBUS_SESSION_BUS_ADDRESS=disabled:"});
    }

private:
    std::string mPath;
    TempFolder mHome;
};

// The starts of a program: a first one and a usual one.
struct ProgramStarts
{
    std::vector<double> first;
    std::vector<double> usual;

    void Run(const char* path)
    {
        const ProgramHome home(path);
        first.push_back(home.Start());
        usual.push_back(home.Start());
    }
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_FirstTitleFrame(benchmark::State& state)
{
    std::vector<double> bare;
    ProgramStarts tosk;
    ProgramStarts marrowby;
    for (auto _ : state)
    {
        for (int round = 0; round < kRounds; ++round)
        {
            bare.push_back(MillisecondsToLine(VELK_BARE_PROGRAM, kBareFirstFrame, {"DBUS_SESSION_BUS_ADDRESS=disabled:"}));
            tosk.Run(MARROWBY_TOSK_PATH);
            marrowby.Run(MARROWBY_PATH);
        }
    }
    for (const std::vector<double>* runs : {&bare, &tosk.first, &tosk.usual, &marrowby.first, &marrowby.usual})
    {
        if (std::find_if(runs->begin(), runs->end(), [](double ms) { return ms < 0.0; }) != runs->end())
        {
            state.SkipWithError("a program did not reach its first frame");
            return;
        }
    }
    const double bareMs = Median(bare);
    state.counters["bare ms"] = bareMs;
    state.counters["Marrowby_TOSK ms"] = Median(tosk.usual);
    state.counters["Marrowby ms"] = Median(marrowby.usual);
    state.counters["Marrowby_TOSK/bare"] = Median(tosk.usual) / bareMs;
    state.counters["Marrowby/bare"] = Median(marrowby.usual) / bareMs;
    state.counters["Marrowby_TOSK first ms"] = Median(tosk.first);
    state.counters["Marrowby first ms"] = Median(marrowby.first);
    state.counters["Marrowby_TOSK first/bare"] = Median(tosk.first) / bareMs;
    state.counters["Marrowby first/bare"] = Median(marrowby.first) / bareMs;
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
