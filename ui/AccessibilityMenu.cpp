#include "ui/AccessibilityMenu.h"

#include "app/EngineSettings.h"
#include "app/NAppScreen.h"
#include "ui/NMenuItem.h"
#include "ui/NMenuMgr.h"
#include "ui/NMenuSlider.h"
#include "ui/StockMenuItems.h"

#include <cstdio>

namespace
{
const char* const kSection = "AccessibilityMenu";

bool HighPerfAllows()
{
    const NAppScreen* game = NAppScreen::Get();
    return game && game->IsBrightnessAvailable();
}
} // namespace

AccessibilityMenu::AccessibilityMenu()
{
    AddMenuButton(*this, "BrightnessMenu", "Back", 80.0f, 680.81f, 4, 0.65f);
    static const struct
    {
        float y;
        const NSetting<float>& setting;
        const char* label;
        bool highPerfOnly;
    } kSliders[] = {
        {571.6f, EngineSettings::kColorBlindCorrection, "Correction", true},
        {608.0f, EngineSettings::kColorBlindSimulation, "Simulation", true},
        {644.4f, EngineSettings::kScreenShake, "ScreenShake", false},
        {680.8f, EngineSettings::kFlashing, "Flashing", false},
    };
    for (const auto& slider : kSliders)
    {
        NMenuConfigSlider* item =
            CreateMenuWidget(*this, 624.0f, slider.y, 0.5f, 0.5f, 1.0f, slider.setting,
                             GetMenuText(kSection, slider.label), NString(), nullptr, "%+.2f", "%+.2f");
        if (slider.highPerfOnly && !HighPerfAllows())
            item->mEnabled = false;
    }
    mColorBlindType = EngineSettings::kColorBlindType.Get();
    mModeSpinner = AddMenuSpinner(*this, FormatMode(), "Spinner_Mode", 80.0f, 571.59f, 4, 0.65f);
    mModeSpinner->mEnabled = HighPerfAllows();
    AddCentredUnderlay(*this);
    mPreview.AddFrame(*this);
}

NString AccessibilityMenu::FormatMode() const
{
    char key[24];
    snprintf(key, sizeof(key), "Mode%d", mColorBlindType);
    return NString("< ") + GetMenuText(kSection, "Mode") + ": " + GetMenuText(kSection, key) + " >";
}

void AccessibilityMenu::Spin(int32_t step)
{
    if (GetSelectedItem() != mModeSpinner)
        return;
    mColorBlindType += step;
    EngineSettings::kColorBlindType.Set(mColorBlindType);
    mColorBlindType = EngineSettings::kColorBlindType.Get();
    mModeSpinner->SetText(FormatMode());
}

void AccessibilityMenu::HandleInput(int32_t message, const NMenuPointerEvent* pointer)
{
    NMenu::HandleInput(message, pointer);
    mPreview.Follow(message);
    switch (message)
    {
    case kMenuLeft:
        Spin(-1);
        break;
    case kMenuRight:
        Spin(1);
        break;
    case kMenuAccept:
        if (GetSelectedItem() == mModeSpinner)
            Spin(1);
        else if (mSelected == 0)
            NMenuMgr::GetInstance()->CloseMenu();
        break;
    default:
        break;
    }
}
