// "DeviceTranslations_TOSK.ndd" comes from the packages or a loose file next
// to the program: any bytes must load without a crash or a read past the
// end, and whatever was loaded must export as XML.

#include "fuzz/FuzzInput.h"

#include "input/NDeviceTranslations.h"

#include <cstddef>
#include <cstdint>
#include <vector>

int FuzzOneInput(const uint8_t* data, size_t size)
{
    NDeviceTranslations::DestroyTable();
    const std::vector<uint8_t> bytes(data, data + size);
    NDeviceTranslations* table = NDeviceTranslations::GetInstance();
    table->LoadFileBytes(bytes);
    table->BuildXml();
    return 0;
}
