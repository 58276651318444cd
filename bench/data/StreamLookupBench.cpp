// What finding a data file costs the stream manager: a loose file next to the
// program (the folder source's exact hit) against a name only a package holds
// (the folder source misses first), with 50 and with 500 files in the folder.

#include "data/NStreamMgr.h"
#include "data/PackageFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace
{
// One program folder of count files and a package beside it, made once.
class Layout
{
public:
    explicit Layout(int count)
    {
        mFolder = std::filesystem::temp_directory_path() / ("velk-bench-" + std::to_string(count));
        std::filesystem::remove_all(mFolder);
        std::filesystem::create_directories(mFolder / "Program");
        for (int i = 0; i < count; ++i)
        {
            char name[32];
            snprintf(name, sizeof(name), "file%03d.dat", i);
            std::ofstream(mFolder / "Program" / name) << i;
        }
        std::ofstream(mFolder / "Program" / "Loose.ndd") << "loose";
        NPackageInput packed;
        packed.mName = "Packed.ndd";
        packed.mData = {'p'};
        std::string error;
        WritePackageFile((mFolder / "Game.npk").c_str(), std::span(&packed, 1), error);
        // Folder listings are kept once the folder has settled.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    }
    ~Layout() { std::filesystem::remove_all(mFolder); }

    // A stream manager as start-up makes it: the program folder, then the package.
    void Install() const
    {
        NStreamMgr::DestroyInstance();
        NStreamMgr* streams = NStreamMgr::GetInstance();
        streams->AddDirectorySource((mFolder / "Program").c_str());
        streams->AddPackageSource((mFolder / "Game.npk").c_str());
    }

private:
    std::filesystem::path mFolder;
};

const Layout& LayoutOf(int count)
{
    static std::map<int, std::unique_ptr<Layout>> layouts;
    auto& layout = layouts[count];
    if (!layout)
        layout = std::make_unique<Layout>(count);
    return *layout;
}

void Lookup(benchmark::State& state, const char* name, int32_t expected)
{
    LayoutOf(static_cast<int>(state.range(0))).Install();
    NStreamMgr* streams = NStreamMgr::GetInstance();
    for (auto _ : state)
    {
        const int32_t source = streams->FindSource(name, false);
        if (source != expected)
            state.SkipWithError("looked up in the wrong source");
        benchmark::DoNotOptimize(source);
    }
    NStreamMgr::DestroyInstance();
}

void BM_LooseFileHit(benchmark::State& state)
{
    Lookup(state, "loose.ndd", 0); // spelled as data names it, found exactly after one listing
}

void BM_LooseFileExactHit(benchmark::State& state)
{
    Lookup(state, "Loose.ndd", 0);
}

void BM_PackagedLookup(benchmark::State& state)
{
    Lookup(state, "Packed.ndd", 1);
}
} // namespace

BENCHMARK(BM_LooseFileExactHit)->Arg(50)->Arg(500);
BENCHMARK(BM_LooseFileHit)->Arg(50)->Arg(500);
BENCHMARK(BM_PackagedLookup)->Arg(50)->Arg(500);
BENCHMARK_MAIN();
