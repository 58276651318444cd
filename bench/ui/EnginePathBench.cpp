// The engine's whole render path per frame, as the program draws it: the
// packed "RenderPath_Engine" (scene target cleared, depth backdrop in the
// background colour, Pre-HUD pass into the final texture, final pass onto the
// back buffer inside its viewport) and the swap, against a bare loop that
// clears the back buffer and swaps. A third run draws the path in
// high-performance mode (no Pre-HUD pass). Each frame ends with glFinish, so
// the CPU times compare the work the program's thread does around the
// device; the whole process's CPU time stands beside the main thread's (the
// driver draws on threads of its own). Needs an X display (xvfb-run);
// without one it reports nothing.

#include "bench/ProcessCpu.h"
#include "bench/render/GLBench.h"
#include "app/EngineSettings.h"
#include "core/NCoreApp.h"
#include "data/NConfigVar.h"
#include "data/NStreamMgr.h"
#include "entity/CreatorChains.h"
#include "render/NPassMaterials.h"
#include "render/NRenderGroup.h"
#include "render/NRenderPathLoader.h"
#include "render/RendererServices.h"
#include "tests/render/SizedGame.h"
#include "ui/NDepthBackdrop.h"

#include <GL/glew.h>

#include <memory>
#include <string>

namespace
{
constexpr int kWidth = 640;
constexpr int kHeight = 480;

struct EnginePath : GLBenchContext
{
    SizedGame* game = nullptr; // deleted with the application instance
    std::unique_ptr<NDepthBackdrop> backdrop;
};

EnginePath* gPath = nullptr;

bool BuildPath(EnginePath& path)
{
    if (!path.Start("EnginePathBench", kWidth, kHeight))
        return false;
    path.game = new SizedGame();
    path.game->Choose(kWidth, kHeight);
    path.game->UseWindow(path.window);
    ConnectRenderer(*path.game, path.device);
    NStreamMgr::GetInstance()->AddPackageSource((std::string(VELK_PACKAGE_DIR) + "/Engine.npk").c_str());
    // The engine's entries of the chains the path's elements and materials go through.
    RenderPathParserList.AddUnique(&NRenderPathLoader::ParseElement);
    MaterialCreatorList.AddUnique(&CreateEnginePassMaterial);
    path.game->CreateRenderPasses();
    // The backdrop joins the backdrop group the path made.
    path.backdrop = std::make_unique<NDepthBackdrop>();
    path.game->ApplyBrightness();
    const NRenderGroup* finalGroup = path.renderer->FindRenderGroup(path.game->GetFinalGroupId());
    const NRenderGroup* backdropGroup = path.renderer->FindRenderGroup(path.game->GetDefaultBackdropGroupId());
    if (!finalGroup || finalGroup->GetRenderables().GetCount() == 0 || !backdropGroup ||
        backdropGroup->GetRenderables().GetCount() == 0)
    {
        fprintf(stderr, "EnginePathBench: the engine path did not load from %s\n", VELK_PACKAGE_DIR);
        return false;
    }
    path.renderer->RenderFrame();
    glFinish();
    return true;
}

void DestroyPath(EnginePath& path)
{
    path.backdrop.reset();
    path.Finish();
    NStreamMgr::DestroyInstance();
    NCoreApp::DestroyInstance(false);
    NConfigVarMgr::DestroyInstance();
}

void BM_ClearAndSwap(benchmark::State& state)
{
    const CpuTimes start = CpuTimes::Now();
    for (auto _ : state)
    {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gPath->renderer->Present();
        glFinish();
    }
    ReportCpu(state, CpuTimes::Now() - start, double(state.iterations()));
}
BENCHMARK(BM_ClearAndSwap)->Unit(benchmark::kMicrosecond);

void BM_EnginePath(benchmark::State& state)
{
    const CpuTimes start = CpuTimes::Now();
    for (auto _ : state)
    {
        gPath->renderer->RenderFrame();
        gPath->renderer->Present();
        glFinish();
    }
    ReportCpu(state, CpuTimes::Now() - start, double(state.iterations()));
}
BENCHMARK(BM_EnginePath)->Unit(benchmark::kMicrosecond);

void BM_EnginePathHighPerfMode(benchmark::State& state)
{
    EngineSettings::kHighPerfMode.Set(true);
    gPath->renderer->RenderFrame();
    const CpuTimes start = CpuTimes::Now();
    for (auto _ : state)
    {
        gPath->renderer->RenderFrame();
        gPath->renderer->Present();
        glFinish();
    }
    ReportCpu(state, CpuTimes::Now() - start, double(state.iterations()));
    EngineSettings::kHighPerfMode.Set(false);
}
BENCHMARK(BM_EnginePathHighPerfMode)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    EnginePath path;
    gPath = &path;
    return RunGLBenchmarks(
        argc, argv, "EnginePathBench", [] { return BuildPath(*gPath); }, [] { DestroyPath(*gPath); });
}
