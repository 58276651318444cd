#pragma once
// The player's achievements: per achievement name, whether it is unlocked.
// Definitions and saved state hold one "Ach" child per achievement, with a
// "Name" and an "Unlocked" bool text; loading only adds or overwrites
// entries, so the definition's list and the saved list add up, and the map is
// saved with the player entity like every serial component, so unlocks
// persist through its saved state.
//
// The application's unlock and reset operations reach it on the entity the
// application names for achievements (the script verb "unlockach" goes
// through the application too). Unlocked entries are reported to the
// platform achievement service, a seam that records nothing in this program.
// Short name "Achievements". Main thread only.

#include "core/NTreeMap.h"
#include "entity/NSerialComponent.h"

class NAchievementsComponent : public NRTTIClass<NSerialComponent, "NAchievementsComponent">
{
public:
    // Receives one unlocked achievement; none installed: nothing is told.
    using ReportFn = void (*)(NHashedString achievement);

    void Load(const NDefNode& block, NArray<NString>& strings, bool fromSave) override;
    // Reports the unlocked entries.
    void PostLoad(NHandle spawner, bool restored) override;
    NHashedString GetComponentName() const override;
    // One "Ach" child per entry, locked ones too, in ascending id order.
    void Save(NDefNode& node, NArray<NString>& strings) override;

    // Hands each unlocked entry, in id order, to the platform service.
    void ReportUnlocked();
    // Creates the entry when missing.
    void SetUnlocked(NHashedString achievement, bool unlocked);
    bool IsUnlocked(NHashedString achievement) const;
    // Removes every entry.
    void ResetAll();
    const NTreeMap<NHashedString, bool>& GetUnlocked() const { return mUnlocked; }

    static void SetReportHook(ReportFn report);

private:
    NTreeMap<NHashedString, bool> mUnlocked; // achievement name id -> unlocked
};

