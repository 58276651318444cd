// What a player hears of a game on a busy machine: dropouts, stretches where
// the sound falls to digital silence, which the game's music never does. The
// program plays through SDL's "disk" audio driver, which writes what the
// device plays to a file. From the title, its music playing, a new game runs
// for a minute of real time in the program's own loop (frames back to back,
// a yield between them); the recording from a second before the new game to
// the end is searched for runs of at least 32 frames (0.7 ms) of silence on
// both channels.
// Counters: dropouts (such runs), silent_ms (their total), longest_ms,
// newgame_ms (the longest of them within a second of the new game),
// late_blocks (the device reads the program itself counted as played
// silence, which it logs) and load1 (the machine's load average at the end).
// The load is made from outside, for example one busy loop per core:
//   for i in $(seq $(nproc)); do (while :; do :; done) & done
// Built twice: SoundDropoutBench runs the Marrowby_TOSK program,
// SoundDropoutBench_D3D9 the Marrowby program. Needs an X display
// (xvfb-run); without one it reports nothing.

#include "audio/NAudioMgr.h"
#include "bench/programs/ProgramBench.h"
#include "ui/NMenuMgr.h"
#ifdef VELK_SOUND_DROPOUT_D3D9
#include "programs/marrowby/MarrowbyProgram.h"
#else
#include "programs/tosk/ToskProgram.h"
#endif

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
constexpr size_t kFrameBytes = 4;
constexpr double kRate = 44100.0;
constexpr size_t kShortestDropout = 32; // frames
constexpr auto kTitleTime = std::chrono::seconds(3);
constexpr auto kPlayTime = std::chrono::seconds(60);

std::string gRecording;

class SoundDropoutApp : public ProgramBench<SoundDropoutApp>
{
public:
    // The program's own loop for a while.
    void RunFor(std::chrono::steady_clock::duration time)
    {
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end)
        {
            BrackwinApp::PumpEvents();
            RunFrame();
        }
    }

    void EnterPlay()
    {
        if (NMenuMgr* menus = NMenuMgr::GetExisting())
            menus->CloseAll(NMenuMgr::kForward);
        StartNewGame();
    }
};

size_t RecordedFrames()
{
    std::error_code failed;
    const uintmax_t bytes = std::filesystem::file_size(gRecording, failed);
    return failed ? 0 : size_t(bytes / kFrameBytes);
}

double LoadAverage()
{
    double load = 0.0;
    if (FILE* file = fopen("/proc/loadavg", "r"))
    {
        if (fscanf(file, "%lf", &load) != 1)
            load = 0.0;
        fclose(file);
    }
    return load;
}

void BM_NewGameDropouts(benchmark::State& state)
{
    SoundDropoutApp* app = SoundDropoutApp::Running();
    size_t newGameAt = 0;
    for (auto _ : state)
    {
        app->RunFor(kTitleTime);
        newGameAt = RecordedFrames();
        app->EnterPlay();
        app->RunFor(kPlayTime);
    }
    const std::string bytes = TempFolder::ReadFile(gRecording);
    const size_t frames = bytes.size() / kFrameBytes;
    const size_t from = newGameAt > size_t(kRate) ? newGameAt - size_t(kRate) : 0;
    const auto silent = [&bytes](size_t frame) {
        for (size_t i = 0; i < kFrameBytes; ++i)
        {
            if (bytes[frame * kFrameBytes + i] != 0)
                return false;
        }
        return true;
    };
    size_t dropouts = 0;
    size_t silentFrames = 0;
    size_t longest = 0;
    size_t newGameGap = 0;
    for (size_t f = from; f < frames;)
    {
        if (!silent(f))
        {
            ++f;
            continue;
        }
        const size_t start = f;
        while (f < frames && silent(f))
            ++f;
        const size_t run = f - start;
        if (run < kShortestDropout)
            continue;
        ++dropouts;
        silentFrames += run;
        longest = run > longest ? run : longest;
        if (start < newGameAt + size_t(kRate))
            newGameGap = run > newGameGap ? run : newGameGap;
    }
    const auto ms = [](size_t count) { return double(count) * 1000.0 / kRate; };
    state.counters["dropouts"] = double(dropouts);
    state.counters["silent_ms"] = ms(silentFrames);
    state.counters["longest_ms"] = ms(longest);
    state.counters["newgame_ms"] = ms(newGameGap);
    state.counters["late_blocks"] = double(NAudioMgr::GetInstance()->GetLateBlockTotal());
    state.counters["load1"] = LoadAverage();
    state.counters["recorded_s"] = double(frames - from) / kRate;
}
BENCHMARK(BM_NewGameDropouts)->Unit(benchmark::kSecond)->Iterations(1);
} // namespace

int main(int argc, char** argv)
{
    TempFolder folder;
    gRecording = folder / "played.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", gRecording.c_str(), 1);
    return RunProgramBenchmarks(new SoundDropoutApp(), argc, argv, "SoundDropoutBench",
                                "DoLogging: false\r\n[Video]\r\nFullscreen: false\r\n"
                                "WidthWindowed: 640\r\nHeightWindowed: 480\r\n",
#ifdef VELK_SOUND_DROPOUT_D3D9
                                &RunMarrowbyProgram);
#else
                                &RunToskProgram);
#endif
}
