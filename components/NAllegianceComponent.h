#pragma once
// The side an entity is on, which decides who may hurt whom (the health
// component asks AreHostile with its own allegiance first) and which
// entities the script target words "Enemy", "Friend" and "Friendly" find.
// Short name "Allegiance" (alias "Alleg"); saves "MyAllegiance".

#include "entity/NSerialComponent.h"

#include <cstdint>

class NAllegianceComponent : public NRTTIClass<NSerialComponent, "NAllegianceComponent">
{
public:
    enum Allegiance : int32_t
    {
        kNone = 0,
        kPlayer = 1,
        kEnemy = 2,
        kEnvironmental = 3,
        kPassive = 4, // "PassiveEnemy" is the same side
    };

    void Load(const NDefNode& block, NArray<NString>& strings, bool fromSave) override;
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    // "None", "Player", "Enemy", "Environmental", "Passive", "PassiveEnemy"
    // (any case); any other name is None.
    static int32_t ParseAllegiance(NHashedString name);
    // Sides differ, except that players and enemies leave passive things
    // alone and passive things leave enemies alone; false when either is missing.
    static bool AreHostile(const NAllegianceComponent* a, const NAllegianceComponent* b);
    static bool AreHostileValues(int32_t a, int32_t b);
    // True when either is missing, else not hostile.
    static bool AreAllied(const NAllegianceComponent* a, const NAllegianceComponent* b);

    int32_t MyAllegiance = kNone;
};
