#include "game/BrackwinOptionsMenu.h"

void BrackwinOptionsMenu::AddEntries(NArray<OptionsMenuEntry>& entries)
{
    OptionsMenu::AddEntries(entries);
    const NHashedString menus = NHashedString::FromText("Menus");
    const NHashedString section = NHashedString::FromText("OptionsMenu");
    for (const char* key : {"Language", "About"})
    {
        const NHashedString id = NHashedString::FromText(key);
        entries.Add(OptionsMenuEntry{id, menus, section, id});
    }
}
