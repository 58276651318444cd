/*
 * Offers three volume sliders, each bound directly to its setting, above a Back button. The
 * sliders need no code in HandleInput, which passes messages to the base class and then acts only
 * on Accept over Back.
 */
#include "ui/AudioMenu.h"

#include "app/EngineSettings.h"
#include "ui/NMenuMgr.h"
#include "ui/NMenuSlider.h"
#include "ui/StockMenuItems.h"

namespace
{
constexpr NFixedNameGetter kSection = FixedName<"AudioMenu">;
} // namespace

AudioMenu::AudioMenu()
{
    // Added before the sliders so that it is item 0, the index HandleInput tests.
    AddMenuButton(*this, kSection(), FixedName<"Back">(), 512.0f, 576.0f);
    static const struct
    {
        float y;
        const NSetting<float>& setting;
        NFixedNameGetter label;
    } kSliders[] = {
        {256.0f, EngineSettings::kVolume, FixedName<"Volume">},
        {320.0f, EngineSettings::kMusicVolume, FixedName<"VolumeBGM">},
        {384.0f, EngineSettings::kSoundVolume, FixedName<"VolumeSFX">},
    };
    // The label getters are called here, when the menu is built, so the texts are looked up anew
    // for each menu.
    for (const auto& slider : kSliders)
    {
        CreateMenuWidget(*this, 332.8f, slider.y, 0.5f, 0.8f, 1.0f, slider.setting,
                         GetMenuText(kSection(), slider.label()), NString(), nullptr, "%.2f", "%.2f");
    }
    AddCentredUnderlay(*this);
}

void AudioMenu::HandleInput(int32_t message, const NMenuPointerEvent* pointer)
{
    NMenu::HandleInput(message, pointer);
    if (message == kMenuAccept && mSelected == 0)
        NMenuMgr::GetInstance()->CloseMenu();
}
