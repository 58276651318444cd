#include "ui/StockMenuItems.h"

#include "ui/NLocMgr.h"
#include "ui/NMenu.h"
#include "ui/NMenuFont.h"
#include "ui/NMenuItem.h"
#include "ui/NMenuMgr.h"

NString GetMenuText(const char* section, const char* key)
{
    static const NHashedString menus = NHashedString::FromText("Menus");
    return NLocMgr::GetInstance()->GetString(menus, NHashedString::FromText(section), NHashedString::FromText(key));
}

float GetMenuTextScale(float s)
{
    const NMenuFont* font = NMenuMgr::GetMenuFont();
    const float size = font && font->GetSize() > 0.0f ? font->GetSize() : 56.0f;
    return s * 56.0f / size;
}

NMenuItem* AddMenuButton(NMenu& menu, const char* section, const char* key, float x, float y, int32_t alignment,
                         float scale)
{
    return menu.AddItem(new NMenuItem(GetMenuText(section, key), x, y, alignment, NMenuMgr::GetMenuFont(),
                                      GetMenuTextScale(scale), MenuCommandId(key)));
}

NMenuItem* AddMenuLabel(NMenu& menu, const NString& text, float x, float y, int32_t alignment, float scale)
{
    return menu.AddItem(
        new NMenuLabel(text, x, y, alignment, NMenuMgr::GetMenuFont(), GetMenuTextScale(scale), gNullNameId));
}
