#pragma once
// Keeps an entity glued to the base it rides on (its basing component's
// base): in every fixed step, after the base has moved, it takes the base's
// facing and the base's positions in all four spatial states plus the
// hard-attach offset (or a fixed height above the base, "RelZ"); in every
// late update it takes the base's visibility and trades sprite sub-palettes
// with the base. Nothing happens while the entity rides on nothing.
//
// Keys: "Transmit", "InheritSubpalette", "OverrideOnly" (sprite colours
// between the two), "RelZ". Short name "Attachment" (also "Attach"); nothing
// is saved. Ticks in kFixedAndLateGroups at priority 100, after the entities
// it follows. Main thread only.

#include "core/NTickMgr.h"
#include "entity/NSerialComponent.h"

class NAttachmentComponent : public NRTTIClass<NSerialComponent, "NAttachmentComponent">, public NTickable
{
public:
    static constexpr int32_t kTickPriority = 100;

    NAttachmentComponent();

    void Load(const NDefNode& block, NArray<NString>& strings, bool fromSave) override;
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    void Tick(float /*dt*/, uint8_t /*mask*/) override {}
    void LateTick(float dt, uint8_t mask) override;

    // Follows the base for the tick groups in groupBits (2 positions and
    // facing, 4 visibility).
    static void Update(NAttachmentComponent* attachment, uint8_t groupBits);

    bool Transmits() const { return bTransmit; }
    bool InheritsSubpalette() const { return bInheritSubpalette; }
    bool IsOverrideOnly() const { return bOverrideOnly; }
    bool HasRelZ() const { return bHasRelZ; }
    float GetRelZ() const { return mRelZ; }

private:
    bool bTransmit = false;         // the base takes this entity's sprite colours
    bool bInheritSubpalette = true; // this entity takes the base's sprite colours
    bool bOverrideOnly = false;     // ... only the override colours
    bool bHasRelZ = false;
    float mRelZ = 0.0f;             // height above the base, when given
};
