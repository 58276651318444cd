/*
 * Adds Language and About to the options after the engine's own entries, which the base call has
 * to put in first.
 */
#include "game/BrackwinOptionsMenu.h"

void BrackwinOptionsMenu::AddEntries(NArray<OptionsMenuEntry>& entries)
{
    OptionsMenu::AddEntries(entries);
    const NHashedString menus = FixedName<"Menus">();
    const NHashedString section = FixedName<"OptionsMenu">();
    for (const NHashedString id : {FixedName<"Language">(), FixedName<"About">()})
        entries.Add(OptionsMenuEntry{id, menus, section, id});
}
