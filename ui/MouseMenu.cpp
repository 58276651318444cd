#include "ui/MouseMenu.h"

#include "ui/NMenuMgr.h"
#include "ui/NMenuSlider.h"
#include "ui/StockMenuItems.h"

namespace
{
const char* const kSection = "MouseMenu";
} // namespace

MouseMenu::MouseMenu()
{
    AddMenuButton(*this, kSection, "Back", 512.0f, 576.0f);
    static const struct
    {
        float y;
        const char* var;
        const char* label;
        const char* format;
    } kSliders[] = {
        {320.0f, "MouseScalar", "MouseSpeed", "%+.2f"},
        {384.0f, "MouseAccel", "MouseAccel", "%.2f"},
        {448.0f, "MousePivot", "MousePivot", "%.2f"},
    };
    const NHashedString input = NHashedString::FromText("Input");
    for (const auto& slider : kSliders)
    {
        CreateMenuWidget(*this, 332.8f, slider.y, 0.5f, 0.8f, 1.0f, input, NHashedString::FromText(slider.var),
                         GetMenuText(kSection, slider.label), NString(), nullptr, slider.format, slider.format);
    }
    AddCentredUnderlay(*this);
}

void MouseMenu::HandleInput(int32_t message, const NMenuPointerEvent* pointer)
{
    NMenu::HandleInput(message, pointer);
    if (message == kMenuAccept && mSelected == 0)
        NMenuMgr::GetInstance()->CloseMenu();
}
