#include "fuzz/FuzzInput.h"

#include "core/NTempStringPool.h"

// libFuzzer scans the whole heap for leaks after every input that leaves more
// allocations than it freed, which slows fuzzing to a crawl. No frame runs
// here, so the texts an input formatted into the temporary-string pool are
// freed as the next frame would.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int result = FuzzOneInput(data, size);
    NTempStringPool::GetInstance()->FreeAll();
    return result;
}
