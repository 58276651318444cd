// "ControlBindings.bnd" lives in the user's folder and may be damaged or
// written by anything: any bytes must read without reading past the end, a
// file that is not whole must change nothing, and what was read must write
// back and read again to the same registry.

#include "fuzz/FuzzInput.h"

#include "input/EngineControls.h"
#include "input/NControlMgr.h"
#include "input/NDeviceTranslations.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

int FuzzOneInput(const uint8_t* data, size_t size)
{
    NControlMgr* controls = NControlMgr::GetInstance();
    // Bound once: binding one by one is most of an input's time, and each
    // input starts from the defaults read back from their file instead.
    static const std::vector<uint8_t> defaults = [controls] {
        CreateEngineControls();
        BindEngineDefaults();
        return controls->BuildBindingsFile();
    }();
    NDeviceTranslations::DestroyTable();
    controls->ClearAllBindings(false);
    if (controls->ReadBindingsBytes(defaults) != 1)
        std::abort();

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
