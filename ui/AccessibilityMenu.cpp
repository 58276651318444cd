/*
 * Edits display comfort settings through four sliders and a mode spinner, with a preview picture
 * behind them. The sliders are bound to their settings when built, while the spinner is driven by
 * hand: HandleInput turns Left, Right and Accept into Spin steps. Each message goes to the base
 * class first and then to the preview.
 */
#include "ui/AccessibilityMenu.h"

#include "app/EngineSettings.h"
#include "app/NAppScreen.h"
#include "core/NIndexedNames.h"
#include "ui/NMenuItem.h"
#include "ui/NMenuMgr.h"
#include "ui/NMenuSlider.h"
#include "ui/StockMenuItems.h"

namespace
{
constexpr NFixedNameGetter kSection = FixedName<"AccessibilityMenu">;

// Without an application object the answer is false, so the items that depend on it start
// disabled.
bool HighPerfAllows()
{
    const NAppScreen* game = NAppScreen::Get();
    return game && game->IsBrightnessAvailable();
}
} // namespace

AccessibilityMenu::AccessibilityMenu()
{
    // Must be added first: HandleInput knows Back as item 0. Its text comes from the
    // BrightnessMenu section, not from kSection.
    AddMenuButton(*this, FixedName<"BrightnessMenu">(), FixedName<"Back">(), 80.0f, 680.81f, 4, 0.65f);
    static const struct
    {
        float y;
        const NSetting<float>& setting;
        NFixedNameGetter label;
        bool highPerfOnly;
    } kSliders[] = {
        {571.6f, EngineSettings::kColorBlindCorrection, FixedName<"Correction">, true},
        {608.0f, EngineSettings::kColorBlindSimulation, FixedName<"Simulation">, true},
        {644.4f, EngineSettings::kScreenShake, FixedName<"ScreenShake">, false},
        {680.8f, EngineSettings::kFlashing, FixedName<"Flashing">, false},
    };
    for (const auto& slider : kSliders)
    {
        NMenuConfigSlider* item =
            CreateMenuWidget(*this, 624.0f, slider.y, 0.5f, 0.5f, 1.0f, slider.setting,
                             GetMenuText(kSection(), slider.label()), NString(), nullptr, "%+.2f", "%+.2f");
        if (slider.highPerfOnly && !HighPerfAllows())
            item->mEnabled = false;
    }
    // Has to be read before the spinner is made, because FormatMode builds the label from it.
    mColorBlindType = EngineSettings::kColorBlindType.Get();
    mModeSpinner = AddMenuSpinner(*this, FormatMode(), FixedName<"Spinner_Mode">(), 80.0f, 571.59f, 4, 0.65f);
    mModeSpinner->mEnabled = HighPerfAllows();
    AddCentredUnderlay(*this);
    mPreview.AddFrame(*this);
}

NString AccessibilityMenu::FormatMode() const
{
    // For mColorBlindType 2 the last part is the text named "Mode2".
    return NString("< ") + GetMenuText(kSection(), FixedName<"Mode">()) + ": " +
           GetMenuText(kSection(), IndexedName<"Mode%d">(mColorBlindType)) + " >";
}

void AccessibilityMenu::Spin(int32_t step)
{
    if (GetSelectedItem() != mModeSpinner)
        return;
    mColorBlindType += step;
    EngineSettings::kColorBlindType.Set(mColorBlindType);
    // The label is made from the value the setting kept, so a refused step does not show a mode
    // that is not in force.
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
        // Accept steps the mode forward, as Right does.
        if (GetSelectedItem() == mModeSpinner)
            Spin(1);
        else if (mSelected == 0)
            NMenuMgr::GetInstance()->CloseMenu();
        break;
    default:
        break;
    }
}
