/*
 * Builds a column of buttons from a list of entries and opens the menu that belongs to the
 * accepted one. BuildItems gives a button its entry's id, and HandleInput passes the selected
 * button's id to OnChoose, which searches a table of NAppFlow factories. The id is the only link
 * between the two halves, so a new entry needs a row in that table or an override of OnChoose.
 */
#include "ui/OptionsMenu.h"

#include "app/NAppFlow.h"
#include "ui/NLocMgr.h"
#include "ui/NMenuFont.h"
#include "ui/NMenuItem.h"
#include "ui/NMenuMgr.h"
#include "ui/StockMenuItems.h"

namespace
{
OptionsMenuEntry MenusEntry(NHashedString key)
{
    // One key serves twice, as the command id and as the name of the button's text.
    return OptionsMenuEntry{key, FixedName<"Menus">(), FixedName<"OptionsMenu">(), key};
}
} // namespace

void OptionsMenu::AddEntries(NArray<OptionsMenuEntry>& entries)
{
    for (const NHashedString key : {FixedName<"Video">(), FixedName<"Audio">(), FixedName<"Controls">()})
        entries.Add(MenusEntry(key));
}

void OptionsMenu::BuildItems()
{
    NArray<OptionsMenuEntry> entries;
    // A virtual call, which is why the list is not built in a constructor: there an override in a
    // subclass would not be reached.
    AddEntries(entries);
    entries.Add(MenusEntry(FixedName<"Back">()));
    // Back has just been added, so the unsigned count is at least 1 and the subtraction cannot
    // wrap. Four entries give a middle of 1.5 and rows at 300, 356, 412 and 468.
    const float middle = static_cast<float>(entries.GetCount() - 1) / 2.0f;
    NMenuFont* font = NMenuMgr::GetMenuFont();
    for (uint32_t i = 0; i < entries.GetCount(); ++i)
    {
        const OptionsMenuEntry& entry = entries[i];
        const NString text = NLocMgr::GetInstance()->GetString(entry.file, entry.section, entry.key);
        AddItem(new NMenuItem(text, 512.0f, 384.0f + 56.0f * (static_cast<float>(i) - middle), 0, font,
                              GetMenuTextScale(1.0f), entry.id));
    }
    AddUnderlay(80.0f, 64.0f);
}

void OptionsMenu::HandleInput(int32_t message, const NMenuPointerEvent* pointer)
{
    NMenu::HandleInput(message, pointer);
    if (message == kMenuAccept)
    {
        const NMenuItem* selected = GetSelectedItem();
        OnChoose(selected ? selected->mId : gNullNameId);
    }
}

bool OptionsMenu::OnChoose(NHashedString id)
{
    NAppFlow* game = NAppFlow::Get();
    if (!game)
        return false;
    using Factory = NMenu* (NAppFlow::*)();
    // Rows such as "Game" and "Language" have no button in this class's AddEntries; they come into
    // play when an override adds one with that id.
    static const struct
    {
        NHashedString id;
        Factory factory;
    } kChoices[] = {
        {FixedName<"Game">(), &NAppFlow::CreateGameOptionsMenu},
        {FixedName<"Video">(), &NAppFlow::CreateVideoMenu},
        {FixedName<"Audio">(), &NAppFlow::CreateAudioMenu},
        {FixedName<"Controls">(), &NAppFlow::CreateControlsMenu},
        {FixedName<"Accessibility">(), &NAppFlow::CreateAccessibilityMenu},
        {FixedName<"About">(), &NAppFlow::CreateAboutMenu},
        {FixedName<"Language">(), &NAppFlow::CreateLanguageMenu},
    };
    for (const auto& choice : kChoices)
    {
        if (choice.id == id)
        {
            NMenuMgr::GetInstance()->OpenMenu((game->*choice.factory)());
            return true;
        }
    }
    if (id == FixedName<"Back">())
    {
        NMenuMgr::GetInstance()->CloseMenu();
        return true;
    }
    return false;
}
