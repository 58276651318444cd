#pragma once
// The entity's GUID, its lasting identity: saved state, reserved handle
// numbers and saved references all hang on it. GUIDs at 0xC0000000 and above
// are automatic ones drawn from the save store; all others are explicit ones
// from definitions or from the spawner. The component is defined but not
// serial: it is never saved and never loaded from saved state.

#include "entity/NDefinedComponent.h"

#include <cstdint>

class NGUIDComponent : public NRTTIClass<NDefinedComponent, "NGUIDComponent">
{
public:
    static constexpr uint32_t kNoGuid = 0xFFFFFFFFu;

    // Both top bits set: drawn from the save store's counter.
    static constexpr bool IsAutomaticGuid(uint32_t guid) { return (guid & 0xC0000000u) == 0xC0000000u; }

    // "GUID" "assign" draws an automatic GUID unless one is held; a
    // hexadecimal text replaces the GUID, giving an automatic one back.
    void Load(const NDefNode& block, NArray<NString>& strings, bool fromSave) override;

    uint32_t GetGuid() const { return mGuid; }
    void SetGuid(uint32_t guid) { mGuid = guid; }

private:
    uint32_t mGuid = kNoGuid;
};
