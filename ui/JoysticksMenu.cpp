/*
 * Shows the input handler's devices as a list and turns the player's pick into both a live
 * selection and stored settings. Build makes the whole item list from the current devices and
 * settings; a change made here stores its setting and calls Build again, so no text is patched in
 * place. HandleInput tells items apart partly by id and partly by position, so it depends on the
 * order in which Build adds them.
 */
#include "ui/JoysticksMenu.h"

#include "app/EngineSettings.h"
#include "app/NAppFlow.h"
#include "core/RichText.h"
#include "input/NInputHandler.h"
#include "ui/ControllerWizardMenu.h"
#include "ui/NMenuItem.h"
#include "ui/NMenuMgr.h"
#include "ui/NMenuQuad.h"
#include "ui/StockMenuItems.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr NFixedNameGetter kSection = FixedName<"JoysticksMenu">;
constexpr int32_t kFirstDevice = 3;
constexpr float kRow = 56.0f * 0.65f;
// The glyph sets the player can choose (the empty name: the one the
// controller asks for) and the keys of their texts.
constexpr NFixedNameGetter kGlyphSets[] = {FixedName<"">, FixedName<"xbox">, FixedName<"ps">, FixedName<"gen">};
// Runs parallel to kGlyphSets: mGlyphOverride indexes both, so an entry added to one needs its
// partner here, and the bounds 3 and 4 used below must grow with them.
constexpr NFixedNameGetter kGlyphKeys[] = {FixedName<"Glyphs_Def">, FixedName<"Glyphs_Xbox">, FixedName<"Glyphs_PS">,
                                           FixedName<"Glyphs_Gen">};

// Rows lie 36.4 apart: device 0 is at 96 + 2 * 36.4 = 168.8 and device 1 at 205.2.
float RowY(int32_t index)
{
    return 96.0f + static_cast<float>(kFirstDevice + index - 1) * kRow;
}

// Recentres a panel on x 512 and widens it by the distance moved, to at least 960. One centred at
// 300 and 500 wide moves 212, which gives 712 and so becomes 960, spanning 32 to 992.
void CentreWide(NMenuUnderlay* underlay)
{
    const float moved = std::fabs(512.0f - underlay->mCenterX);
    underlay->mCenterX = 512.0f;
    underlay->mWidth = std::max(960.0f, underlay->mWidth + moved);
    underlay->UpdateLayout();
}
} // namespace

JoysticksMenu::JoysticksMenu()
{
    if (NAppFlow* app = NAppFlow::Get())
        app->RestartInput();
    Build(true);
}

void JoysticksMenu::Build(bool stayHidden)
{
    ClearItems();
    const NInputHandler* input = NInputHandler::GetInstance();
    const NArray<NInputDeviceInfo> devices = input->CopyDeviceList();
    const int32_t selected = input->GetSelectedIndex();

    AddMenuButton(*this, kSection(), FixedName<"Back">(), 512.0f, 672.0f, 7);

    const NHashedString glyphSet = EngineSettings::kGlyphSet.Get();
    // Stays 0 when the stored name matches none of the three sets compared, so an unknown name
    // shows as the default.
    mGlyphOverride = 0;
    for (int32_t i = 1; i < 4; ++i)
    {
        if (glyphSet == kGlyphSets[i]())
            mGlyphOverride = i;
    }
    const NString spinner = NString("< ") + GetMenuText(kSection(), FixedName<"GlyphSet">()) + ": " +
                            ParseMarkupText(GetMenuText(kSection(), kGlyphKeys[mGlyphOverride]())) + " >";
    AddMenuSpinner(*this, spinner, FixedName<"Spinner_Override">(), 512.0f, 532.0f, 7);
    AddMenuButton(*this, kSection(), FixedName<"Wizard">(), 512.0f, 602.0f, 7);

    const NString mark = GetMenuText(kSection(), FixedName<"Selected">()) + " ";
    const bool showIds = EngineSettings::kShowDeviceGUIDs.Get();
    const auto count = static_cast<int32_t>(devices.GetCount());
    for (int32_t i = 0; i < count; ++i)
    {
        const NInputDeviceInfo& device = devices[static_cast<uint32_t>(i)];
        NString text = device.GetDisplayName();
        if (showIds)
            text = text + " (" + NString(device.mGlyphSetId) + ", " + NString(device.mDeviceId) + ")";
        if (i == selected)
            text = mark + text;
        // Device rows carry no id of their own; HandleInput finds the device from the row's index.
        AddItem(new NMenuItem(text, 96.0f, RowY(i), 1, NMenuMgr::GetMenuFont(), GetMenuTextScale(0.65f), gNullNameId));
    }
    NString none = GetMenuText(kSection(), FixedName<"None">());
    if (selected < 0)
        none = mark + none;
    AddItem(new NMenuItem(none, 96.0f, RowY(count), 1, NMenuMgr::GetMenuFont(), GetMenuTextScale(0.65f), gNullNameId));
    AddMenuLabel(*this, GetMenuText(kSection(), FixedName<"Devices">()), 96.0f, 96.0f, 1, 1.0f);

    CentreWide(AddUnderlay(80.0f, 64.0f, kFirstDevice, GetItemCount()));
    CentreWide(AddUnderlay(80.0f, 64.0f, 0, kFirstDevice));
    if (!stayHidden)
        ShowQuads(true);
}

void JoysticksMenu::CycleGlyphOverride(int32_t step)
{
    // Wraps for steps of one either way: 0 - 1 gives 3, and 3 + 1 gives 0.
    mGlyphOverride += step;
    if (mGlyphOverride < 0)
        mGlyphOverride = 3;
    else if (mGlyphOverride > 3)
        mGlyphOverride = 0;
    EngineSettings::kGlyphSet.Set(kGlyphSets[mGlyphOverride]());
    Build(false);
}

void JoysticksMenu::HandleInput(int32_t message, const NMenuPointerEvent* pointer)
{
    NMenu::HandleInput(message, pointer);
    // Read after the base class has had the message, and not used again once Build has run, since
    // Build clears the items.
    const NMenuItem* selected = GetSelectedItem();
    const bool onSpinner = selected && selected->mId == FixedName<"Spinner_Override">();
    switch (message)
    {
    case kMenuLeft:
        if (onSpinner)
            CycleGlyphOverride(-1);
        break;
    case kMenuRight:
        if (onSpinner)
            CycleGlyphOverride(1);
        break;
    case kMenuAccept:
        if (selected && selected->mId == FixedName<"Wizard">())
        {
            NMenuMgr::GetInstance()->OpenMenu(new ControllerWizardMenu());
        }
        else if (mSelected == 0)
        {
            NMenuMgr::GetInstance()->CloseMenu();
        }
        else if (mSelected >= kFirstDevice && mSelected < GetItemCount() - 1)
        {
            NInputHandler* input = NInputHandler::GetInstance();
            // The None row comes right after the devices, so it passes the device count, one past
            // the last index. When no device results, the null id is stored.
            input->SelectJoystick(mSelected - kFirstDevice);
            const NInputDeviceInfo* device = input->GetSelectedDevice();
            EngineSettings::kController.Set(device ? device->mDeviceId : gNullNameId);
            if (!device)
                EngineSettings::kUsePreferredController.Set(false);
            Build(false);
        }
        else if (onSpinner)
        {
            CycleGlyphOverride(1);
        }
        break;
    default:
        break;
    }
}
