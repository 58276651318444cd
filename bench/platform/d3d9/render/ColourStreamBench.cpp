// A stream the engine rewrites every frame on the Direct3D device: one
// write-only map of the 32768 vertices of a full particle batch, written over
// the argument's vertices from the first, and the unmap, for a colour stream
// (whose written bytes the device turns into D3DCOLOR words) and for a stream
// of another usage of the same size. The difference is the cost of the colour
// conversion. Runs on the layer's recording device, which keeps the buffers
// in memory; items are vertices written.

#include "platform/d3d9/d3d/D3D9Layer.h"
#include "platform/d3d9/render/ND3D9Device.h"
#include "render/NGLResource.h"
#include "render/VertexUsage.h"
#include "tests/render/NullWindow.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace
{
constexpr size_t kVertices = 32768;

class SmallWindow : public NullWindow
{
public:
    void GetSize(int& width, int& height) const override { width = height = 64; }
};

void MapAndUnmap(benchmark::State& state, uint32_t usage)
{
    D3D9Recorder recorder;
    D3D9InstallRecorder(&recorder);
    SmallWindow window;
    ND3D9Device device;
    bool arbFramebuffer = false;
    bool extFramebuffer = false;
    if (!device.CreateContext(&window, arbFramebuffer, extFramebuffer))
    {
        state.SkipWithError("no device");
        D3D9InstallRecorder(nullptr);
        return;
    }
    NGLBuffer* stream = device.CreateBuffer(false, kVertices * 4, nullptr, false, usage);
    const size_t written = size_t(state.range(0)) * 4;
    for (auto _ : state)
    {
        auto* colours = static_cast<uint8_t*>(device.MapBuffer(stream, true));
        std::memset(colours, 0x5A, written);
        device.UnmapBuffer(stream, written);
        benchmark::DoNotOptimize(colours);
        // The recorder keeps a line per call.
        recorder.Clear();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
    device.DeleteBuffer(stream);
    device.DestroyContext();
    D3D9InstallRecorder(nullptr);
}

void ColourStream(benchmark::State& state)
{
    MapAndUnmap(state, kVertexUsageColor);
}
BENCHMARK(ColourStream)->Arg(kVertices)->Arg(kVertices / 8);

void OtherStream(benchmark::State& state)
{
    MapAndUnmap(state, kVertexUsageTexCoord0);
}
BENCHMARK(OtherStream)->Arg(kVertices)->Arg(kVertices / 8);
} // namespace

BENCHMARK_MAIN();
