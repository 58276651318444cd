/*
 * Keeps a map from achievement id to unlocked flag, fills it from "Ach" children, writes it back
 * in the same form and passes unlocked ids to one report function shared by all instances.
 * Changing the map does not report by itself; that happens in ReportUnlocked, which PostLoad
 * calls.
 */
#include "entity/NAchievementsComponent.h"


namespace
{
NAchievementsComponent::ReportFn sReport = nullptr;

struct AchievementWords
{
    NHashedString ach = NHashedString::FromText("Ach");
    NHashedString name = NHashedString::FromText("Name");
    NHashedString unlocked = NHashedString::FromText("Unlocked");
};

const AchievementWords& Words()
{
    static const AchievementWords words;
    return words;
}
} // namespace

void NAchievementsComponent::Load(const NDefNode& block, NArray<NString>& strings, bool fromSave)
{
    NSerialComponent::Load(block, strings, fromSave);
    const AchievementWords& words = Words();
    for (const NDefNode& child : block.GetChildren())
    {
        // A child lacking either attribute is skipped, leaving an existing entry as it was.
        if (child.GetName() != words.ach || !child.HasAttribute(words.name) || !child.HasAttribute(words.unlocked))
            continue;
        mUnlocked.Set(child.GetAttribute(words.name).ToHashedString(), child.GetAttribute(words.unlocked).ToBool());
    }
}

void NAchievementsComponent::PostLoad(NHandle /*spawner*/, bool /*restored*/)
{
    // Runs after definitions and saved state are both loaded, so an entry the definition unlocks
    // but the save locks is not reported.
    ReportUnlocked();
}

NHashedString NAchievementsComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Achievements");
    return id;
}

void NAchievementsComponent::Save(NDefNode& node, NArray<NString>& /*strings*/)
{
    const AchievementWords& words = Words();
    for (const auto* entry = mUnlocked.GetFirst(); entry != nullptr; entry = entry->Successor())
    {
        NDefNode child;
        child.SetName(words.ach);
        child.SetAttribute(words.name, entry->GetKey().GetText());
        // Locked entries are written as well, so that on restore they override an unlocked default
        // from the definition.
        child.SetAttribute(words.unlocked, entry->GetValue() ? "true" : "false");
        node.AddChild(child);
    }
}

void NAchievementsComponent::ReportUnlocked()
{
    if (sReport == nullptr)
        return;
    for (const auto* entry = mUnlocked.GetFirst(); entry != nullptr; entry = entry->Successor())
    {
        if (entry->GetValue())
            sReport(entry->GetKey());
    }
}

void NAchievementsComponent::SetUnlocked(NHashedString achievement, bool unlocked)
{
    mUnlocked.Set(achievement, unlocked);
}

bool NAchievementsComponent::IsUnlocked(NHashedString achievement) const
{
    const auto* entry = mUnlocked.FindNode(achievement);
    return entry != nullptr && entry->GetValue();
}

void NAchievementsComponent::ResetAll()
{
    // With the map empty, Save adds no children.
    mUnlocked.Clear();
}

void NAchievementsComponent::SetReportHook(ReportFn report)
{
    sReport = report;
}

