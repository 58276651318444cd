// "ControlBindings.bnd" lives in the user's folder and may be damaged or
// written by anything: any bytes must read without reading past the end, a
// file that is not whole must change nothing, and what was read must write
// back and read again to the same registry.

#include "input/EngineControls.h"
#include "input/NControlMgr.h"
#include "input/NDeviceTranslations.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool made = [] {
        CreateEngineControls();
        return true;
    }();
    (void)made;
    NControlMgr* controls = NControlMgr::GetInstance();
    NDeviceTranslations::DestroyTable();
    controls->ClearAllBindings(false);
    BindEngineDefaults();
    const std::vector<uint8_t> defaults = controls->BuildBindingsFile();

    // An exact-size copy, so reading one byte past the length is caught.
    const std::vector<uint8_t> bytes(data, data + size);
    const int32_t result = controls->ReadBindingsBytes(bytes);
    const std::vector<uint8_t> written = controls->BuildBindingsFile();
    if (result <= 0 && written != defaults)
        std::abort();
    if (result > 0)
    {
        controls->ClearAllBindings(false);
        if (controls->ReadBindingsBytes(written) != 1 || controls->BuildBindingsFile() != written)
            std::abort();
    }
    return 0;
}
