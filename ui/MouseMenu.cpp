/*
 * Builds a page of three sliders, each tied to one engine setting, and a Back button that closes
 * the page. The constructor creates all the items; afterwards only the input handler runs, and it
 * adds nothing beyond the Back action.
 */
#include "ui/MouseMenu.h"

#include "app/EngineSettings.h"
#include "ui/NMenuMgr.h"
#include "ui/NMenuSlider.h"
#include "ui/StockMenuItems.h"

namespace
{
constexpr NFixedNameGetter kSection = FixedName<"MouseMenu">;
} // namespace

MouseMenu::MouseMenu()
{
    AddMenuButton(*this, kSection(), FixedName<"Back">(), 512.0f, 576.0f);
    static const struct
    {
        float y;
        const NSetting<float>& setting;
        NFixedNameGetter label;
        const char* format;
    } kSliders[] = {
        {320.0f, EngineSettings::kMouseScalar, FixedName<"MouseSpeed">, "%+.2f"},
        {384.0f, EngineSettings::kMouseAccel, FixedName<"MouseAccel">, "%.2f"},
        {448.0f, EngineSettings::kMousePivot, FixedName<"MousePivot">, "%.2f"},
    };
    for (const auto& slider : kSliders)
    {
        CreateMenuWidget(*this, 332.8f, slider.y, 0.5f, 0.8f, 1.0f, slider.setting,
                         GetMenuText(kSection(), slider.label()), NString(), nullptr, slider.format, slider.format);
    }
    AddCentredUnderlay(*this);
}

void MouseMenu::HandleInput(int32_t message, const NMenuPointerEvent* pointer)
{
    NMenu::HandleInput(message, pointer);
    // The base class has handled the message by now, so mSelected is current. Item 0 is Back,
    // which is why the constructor adds that button before the sliders.
    if (message == kMenuAccept && mSelected == 0)
        NMenuMgr::GetInstance()->CloseMenu();
}
