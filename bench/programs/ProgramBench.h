#pragma once
// What the benchmarks of the programs share: the program runs in
// a user folder of its own with a seeded "Config.ini" (the player's files are
// never touched), and once its title menu is up the benchmarks run in place
// of its frame loop, after which it quits. Needs an X display (xvfb-run);
// without one nothing is reported.

#include "game/BrackwinApp.h"
#include "tests/support/TempFolder.h"
#include "ui/NMenuMgr.h"
#include "ui/TitleMenu.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

// The program's application class of a benchmark; App is the class derived
// from it, which the benchmarks reach through Running.
template <class App>
class ProgramBench : public BrackwinApp
{
public:
    // The program while its benchmarks run.
    static App* Running() { return sRunning; }

    bool PumpEvents() override
    {
        if (mBenchmarksRun)
            return false;
        NMenuMgr* menus = NMenuMgr::GetExisting();
        if (menus == nullptr || dynamic_cast<const TitleMenu*>(menus->GetTopMenu()) == nullptr)
            return BrackwinApp::PumpEvents();
        mBenchmarksRun = true;
        sRunning = static_cast<App*>(this);
        benchmark::RunSpecifiedBenchmarks();
        sRunning = nullptr;
        Quit("the benchmarks' end");
        return false;
    }

private:
    static inline App* sRunning = nullptr;
    bool mBenchmarksRun = false;
};

// The main of a program benchmark named name: app run by runProgram (the
// Marrowby_TOSK or the Marrowby program's body), its "Config.ini" holding settings.
using ProgramBody = int (*)(BrackwinApp* game, int argc, char** argv);
inline int RunProgramBenchmarks(BrackwinApp* app, int argc, char** argv, const char* name, const char* settings,
                                ProgramBody runProgram)
{
    if (!getenv("DISPLAY"))
    {
        std::fprintf(stderr, "%s needs an X display (run it under xvfb-run)\n", name);
        delete app;
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    TempFolder home;
    home.BecomeDataHome();
    const std::filesystem::path folder = std::filesystem::path(home.Path()) / "My Games" / "Quendle" / "Config";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "Config.ini", std::ios::binary) << settings;
    setenv("VELK_UNATTENDED", "1", 0);
    const int code = runProgram(app, 1, argv);
    benchmark::Shutdown();
    return code;
}
