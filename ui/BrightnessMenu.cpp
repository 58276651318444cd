#include "ui/BrightnessMenu.h"

#include "app/EngineSettings.h"
#include "ui/NMenuMgr.h"
#include "ui/NMenuSlider.h"
#include "ui/StockMenuItems.h"

namespace
{
const char* const kSection = "BrightnessMenu";
} // namespace

BrightnessMenu::BrightnessMenu()
{
    AddMenuButton(*this, kSection, "Back", 512.0f, 672.0f);
    CreateMenuWidget(*this, 332.8f, 608.0f, 0.5f, 0.8f, 1.0f, EngineSettings::kBrightness,
                     GetMenuText(kSection, "Brightness"), NString(), nullptr,
                     "%+.2f", "%+.2f");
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
