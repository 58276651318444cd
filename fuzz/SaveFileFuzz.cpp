// Save files live in the user's folder: any bytes must read or stop cleanly
// through both readers, and what was read must write back and read again to
// the same bytes.

#include "fuzz/FuzzInput.h"

#include "data/NSaveMgr.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

int FuzzOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    NSaveMgr store;
    store.ReadPackageStateBytes(bytes, nullptr, "fuzz input");
    NEntitySaveState one;
    store.ReadEntityStateBytes(bytes, 1, gNullNameId, one, nullptr, "fuzz input");

    const std::vector<uint8_t> written = store.WritePackageStateBytes(0);
    NSaveMgr again;
    if (!again.ReadPackageStateBytes(written, nullptr, "rewritten input"))
        std::abort();
    if (again.WritePackageStateBytes(0) != written)
        std::abort();
    return 0;
}
