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

#ifdef VELK_COUNT_ALLOCATIONS
#include <atomic>
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace
{
#ifdef VELK_COUNT_ALLOCATIONS
std::atomic<bool> gCounting{false};
std::atomic<int64_t> gLeft{0}; // allocations minus frees while counting

void OnMalloc(const volatile void*, size_t)
{
    if (gCounting)
        ++gLeft;
}

void OnFree(const volatile void*)
{
    if (gCounting)
        --gLeft;
}

// Allocations one run of the input leaves behind, the frees of older ones
// taken off.
int64_t RunCounted(const std::vector<uint8_t>& bytes)
{
    gLeft = 0;
    gCounting = true;
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    gCounting = false;
    return gLeft;
}

// Whether the input leaves memory at every one of three runs.
bool LeavesMemory(const std::vector<uint8_t>& bytes, int64_t& left)
{
    for (int run = 0; run < 3; ++run)
    {
        left = RunCounted(bytes);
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
#ifdef VELK_COUNT_ALLOCATIONS
    __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree);
#endif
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
