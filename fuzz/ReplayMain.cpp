// Runs a fuzz target over every file of the corpus folders given on the
// command line, so the suite replays known inputs (crafted bad files among
// them) on every run without needing libFuzzer.
//
// With AddressSanitizer it also counts allocations as libFuzzer does: an
// input whose run leaves more allocations than it frees, run after run,
// would make the fuzzer scan the whole heap for leaks after every such input.
// The first runs may meet names, singletons or a new block of the name
// registry for good; a third that still leaves memory fails the replay.

#include "tests/support/SanitizerAllocationHooks.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace
{
#ifdef VELK_COUNT_ALLOCATIONS
// Whether the input leaves memory at every one of three runs.
bool LeavesMemory(const std::vector<uint8_t>& bytes, int64_t& left)
{
    for (int run = 0; run < 3; ++run)
    {
        left = AllocationsLeftBy([&] { LLVMFuzzerTestOneInput(bytes.data(), bytes.size()); });
        if (left <= 0)
            return false;
    }
    return true;
}
#else
bool LeavesMemory(const std::vector<uint8_t>& bytes, int64_t&)
{
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return false;
}
#endif
} // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    int replayed = 0;
    int leaving = 0;
    for (int i = 1; i < argc; ++i)
    {
        std::error_code error;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(argv[i], error))
        {
            if (!entry.is_regular_file())
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::printf("replaying %s (%zu bytes)\n", entry.path().c_str(), bytes.size());
            std::fflush(stdout);
            int64_t left = 0;
            if (LeavesMemory(bytes, left))
            {
                std::fprintf(stderr, "%s leaves %lld allocations behind at every run\n", entry.path().c_str(),
                             static_cast<long long>(left));
                ++leaving;
            }
            ++replayed;
        }
        if (error)
        {
            std::fprintf(stderr, "cannot read corpus folder %s: %s\n", argv[i], error.message().c_str());
            return 1;
        }
    }
    std::printf("replayed %d inputs\n", replayed);
    return replayed > 0 && leaving == 0 ? 0 : 1;
}
