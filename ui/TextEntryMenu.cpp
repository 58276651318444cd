/*
 * Builds a small page of widgets in the constructor and closes it from HandleInput. Closing
 * depends on the order in which the constructor adds items: mSelected is compared with positions,
 * so Accept must stay first and Cancel, when present, second. The prompt label is shared by
 * SetPrompt and the bound slider.
 */
#include "ui/TextEntryMenu.h"

#include "app/EngineSettings.h"
#include "ui/NMenuMgr.h"
#include "ui/NMenuSlider.h"
#include "ui/NMenuTextBox.h"
#include "ui/StockMenuItems.h"

namespace
{
constexpr NFixedNameGetter kSection = FixedName<"TextEntryMenu">;
} // namespace

TextEntryMenu::TextEntryMenu(bool withCancel) : mWithCancel(withCancel)
{
    mCancelLocked = true;
    AddMenuButton(*this, kSection(), FixedName<"Accept">(), withCancel ? 256.0f : 512.0f, 440.0f);
    if (withCancel)
        AddMenuButton(*this, kSection(), FixedName<"Cancel">(), 768.0f, 440.0f);
    // Created before the bound slider, which takes this label as an argument; SetPrompt later
    // writes to the same label.
    mPrompt = AddMenuLabel(*this, NString(), 512.0f, 216.0f, 0, 0.75f);

    mTextBox = new NMenuTextBox();
    mTextBox->Place(512.0f, 328.0f, 0, NMenuMgr::GetMenuFont(), GetMenuTextScale(1.0f));
    mTextBox->SetText(NString("Text Entry"));
    AddItem(mTextBox);

    mTestSlider =
        CreateMenuWidget(*this, 256.0f, 384.0f, 1.0f, 1.0f, 1.0f, EngineSettings::kFOV,
                         GetMenuText(FixedName<"AudioMenu">(), FixedName<"VolumeSFX">()),
                         GetMenuText(FixedName<"AudioMenu">(), FixedName<"VolumeSFXDesc">()), mPrompt, "%.0f", "%.0f");

    auto* freeSlider = new NMenuConfigSlider();
    freeSlider->Place(512.0f, 664.0f, 0, NMenuMgr::GetMenuFont(), GetMenuTextScale(1.0f));
    freeSlider->SetValue(freeSlider->mMin);
    AddItem(freeSlider);
    AddUnderlay(80.0f, 64.0f);
}

void TextEntryMenu::SetPrompt(NString text)
{
    mPrompt->SetText(text);
}

void TextEntryMenu::HandleInput(int32_t message, const NMenuPointerEvent* pointer)
{
    NMenu::HandleInput(message, pointer);
    if (message == kMenuAccept)
    {
        // Position 1 is Cancel only when mWithCancel is set; otherwise the prompt label holds it,
        // hence the second test.
        if (mSelected == 0 || (mSelected == 1 && mWithCancel))
            NMenuMgr::GetInstance()->CloseMenu();
    }
    else if (message == kMenuCancel && mWithCancel)
    {
        NMenuMgr::GetInstance()->CloseMenu();
    }
}
