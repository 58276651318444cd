#pragma once
// Device translations: default bindings are written for one reference layout
// of pad inputs, and each known device model (vendor and product id) may carry
// rows that name an input the defaults expect and the input this device
// delivers in its place. The control registry applies the selected device's
// rows whenever it rebuilds its resolved bindings; binding names map
// translated inputs back. Rows come from the shipped definition file, the
// bindings file and the joystick set-up wizard, and can be exported as XML.
//
// Ownership: a process-wide singleton made empty on first use and deleted by
// the engine teardown (DestroyTable). Main thread only.

#include "core/NArray.h"
#include "core/NString.h"
#include "core/NTreeMap.h"
#include "input/NControlBinding.h"

#include <cstddef>
#include <cstdint>
#include <span>

class NDefNode;

struct NDeviceTranslation
{
    NControlBinding mDefaultInput; // what the defaults expect
    NControlBinding mNewInput;     // what this device delivers instead
};

struct NDeviceTranslationSet
{
    NString mName;
    NArray<NDeviceTranslation> mRows; // in the order added
};

class NDeviceTranslations
{
public:
    // vendor * 65536 + product: ordered by vendor, then product.
    static uint32_t MakeKey(uint16_t vendor, uint16_t product) { return static_cast<uint32_t>(vendor) << 16 | product; }

    static NDeviceTranslations* GetInstance();
    static void DestroyTable();

    // The entry of key, or a shared empty entry; never inserts.
    const NDeviceTranslationSet& Find(uint32_t key);
    NDeviceTranslationSet& FindOrAdd(uint32_t key);
    // The selected joystick's key; (0, 0) when none is selected.
    static uint32_t GetActiveKey();
    const NDeviceTranslationSet& GetActiveDevice() { return Find(GetActiveKey()); }
    void ClearActiveDevice();
    void SetActiveDeviceRow(const NControlBinding& defaultInput, const NControlBinding& newInput);
    void SetActiveDeviceName();

    // Appends the devices and rows of a definition tree ("Devices" / "Device"
    // / "Translation" with "DefInput" and "NewInput").
    void Load(const NDefNode& root);
    static NControlBinding ParseInput(const NDefNode& input);
    // Reads a whole definition file held in bytes and loads it; false (with
    // what was read before the damage loaded) when the bytes are damaged.
    bool LoadFileBytes(std::span<const uint8_t> bytes);

    // The XML export: every entry in key order with its rows, CR LF lines.
    NString BuildXml() const;
    // Writes BuildXml to "DeviceTranslations_TOSK.xml" in the current folder.
    bool Save() const;

    NTreeMap<uint32_t, NDeviceTranslationSet>& GetMap() { return mMap; }

private:
    NTreeMap<uint32_t, NDeviceTranslationSet> mMap;
};
