/*
 * Binds one slider to the brightness setting and shows a framed calibration picture with it.
 * Messages reach the base class first, then the preview, which shows or hides itself by them, and
 * last the test for Back.
 */
#include "ui/BrightnessMenu.h"

#include "app/EngineSettings.h"
#include "ui/NMenuMgr.h"
#include "ui/NMenuSlider.h"
#include "ui/StockMenuItems.h"

namespace
{
constexpr NFixedNameGetter kSection = FixedName<"BrightnessMenu">;
} // namespace

BrightnessMenu::BrightnessMenu()
{
    // Back must stay the first item, since HandleInput closes on index 0.
    AddMenuButton(*this, kSection(), FixedName<"Back">(), 512.0f, 672.0f);
    CreateMenuWidget(*this, 332.8f, 608.0f, 0.5f, 0.8f, 1.0f, EngineSettings::kBrightness,
                     GetMenuText(kSection(), FixedName<"Brightness">()), NString(), nullptr, "%+.2f", "%+.2f");
    AddCentredUnderlay(*this);
    mPreview.AddFrame(*this);
}

void BrightnessMenu::HandleInput(int32_t message, const NMenuPointerEvent* pointer)
{
    NMenu::HandleInput(message, pointer);
    mPreview.Follow(message);
    if (message == kMenuAccept && mSelected == 0)
        NMenuMgr::GetInstance()->CloseMenu();
}
