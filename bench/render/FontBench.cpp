// A frame of text as the developer console and the overlays queue it: 24
// output lines of 96 characters in one string, the prompt, the input line,
// the cursor and the grey completion, then the frame rate and the stopwatch
// shadowed; laid out and written into the font's quad batches. The device is
// a recording stand-in, so the figure is the font's own CPU cost. The font's
// texture is written to a folder of its own, so the bench runs from anywhere.

#include "core/NColor.h"
#include "data/NStreamMgr.h"
#include "render/NFont.h"
#include "render/NRenderer.h"
#include "tests/render/FakeRenderBackend.h"
#include "tests/render/FontMapBytes.h"
#include "tests/render/ImageBytes.h"
#include "tests/render/NullWindow.h"
#include "tests/support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
void ConsoleAndOverlays(benchmark::State& state)
{
    TempFolder data;
    const std::vector<uint8_t> texture = MakeDDS(64, 64, "DXT1", 0, 1, 64 * 64 / 2);
    data.WriteFile("bench.dds", std::string(texture.begin(), texture.end()));
    NStreamMgr::GetInstance()->AddDirectorySource(data.Path().c_str());
    FakeRenderBackend backend;
    NullWindow window;
    NRenderer* renderer = NRenderer::GetInstance();
    renderer->SetBackend(&backend);
    renderer->Init(&window, 1280, 720);
    // Printable ASCII, 7 pixels wide, in a 13-pixel font.
    std::vector<TestGlyph> glyphs;
    for (int code = 0x20; code < 0x7F; ++code)
        glyphs.push_back({uint16_t(code), 7, 0.0f, 0.0f, 0.05f, 0.05f, 0, 1});
    const std::vector<uint8_t> bytes = MakeFontMap(true, 13, 10, 1, glyphs);
    NFontMapFile map;
    ParseFontMap(bytes.data(), bytes.size(), map, "bench.uv");
    {
        NFont font;
        font.LoadStyle("bench.dds", NHashedString::FromText("BENCH_FONT"), map, gNullNameId);
        std::string output;
        for (int line = 0; line < 24; ++line)
            output += std::string(96, char('a' + line % 26)) + "\n";
        const std::string input(60, 'x');
        const float lineHeight = font.GetLineHeight();
        const uint32_t white = PackRGBA(255, 255, 255, 255), grey = PackRGBA(128, 128, 128, 255);
        for (auto _ : state)
        {
            font.DrawText(output.c_str(), int32_t(output.size()), lineHeight, lineHeight, 1, 1, white, white);
            font.DrawText("> ", 2, lineHeight, 25 * lineHeight, 1, 1, white, white);
            font.DrawText(input.c_str(), int32_t(input.size()), 3 * lineHeight, 25 * lineHeight, 1, 1, white, white);
            font.DrawText("_", 1, 40 * lineHeight, 25 * lineHeight, 1, 1, white, white);
            font.DrawText("ource", 5, 60 * lineHeight, 25 * lineHeight, 1, 1, grey, grey);
            font.DrawTextShadowed("60.0 fps", 8, 8, 8, 1, 1, white, white, false, 0, 0, 0, 1, 1, 1, kFontOpaqueBlack);
            font.DrawTextShadowed("12.345", 6, 8, 8 + 3 * lineHeight, 1, 1, white, white, false, 0, 0, 0, 1, 1, 1,
                                  kFontOpaqueBlack);
            font.Draw(*renderer, nullptr);
            font.LateTick(0.0f, 1);
            backend.Take();
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(output.size() + input.size() + 22));
    }
    NRenderer::DestroyInstance();
    NStreamMgr::DestroyInstance();
}
BENCHMARK(ConsoleAndOverlays)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
