// The engine's XML reader over a definition dump nested as deep as the reader
// goes (each level indented by two blanks, as the dumper writes it) and over
// a flat file of as many elements. Each level's closing tag lies past every
// level inside it: a search that read on through the text anew for each level
// would read the deep file once per level.

#include "core/NXml.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
constexpr int kElements = 250;

std::string DeepDump()
{
    std::string text;
    for (int depth = 0; depth < kElements; ++depth)
        text += std::string(depth * 2, ' ') + "<Node name=\"level\">\n";
    for (int depth = kElements - 1; depth >= 0; --depth)
        text += std::string(depth * 2, ' ') + "</Node>\n";
    return text;
}

std::string FlatFile()
{
    std::string text = "<Root>\n";
    for (int i = 0; i < kElements; ++i)
        text += "  <Node name=\"item\"/>\n";
    return text + "</Root>\n";
}

void Parse(benchmark::State& state, const std::string& text)
{
    for (auto _ : state)
    {
        NArray<NXmlNode*> nodes;
        XmlParseSource(nodes, NXmlSource{text.data(), static_cast<int32_t>(text.size())});
        benchmark::DoNotOptimize(nodes.GetCount());
        XmlDeleteNodes(nodes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_XmlParseDeepDump(benchmark::State& state)
{
    Parse(state, DeepDump());
}
BENCHMARK(BM_XmlParseDeepDump);

void BM_XmlParseFlatFile(benchmark::State& state)
{
    Parse(state, FlatFile());
}
BENCHMARK(BM_XmlParseFlatFile);
} // namespace

BENCHMARK_MAIN();
