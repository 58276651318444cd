/*
 * Builds a two-column screen from the control registry and turns the accepted item into a group
 * switch, a bindings screen or a confirmed change of the registry. Build makes the items anew from
 * NControlMgr and fills two maps that lead from an item back to its registry index, since hidden
 * entries get no row. HandleInput looks the selected item up in those maps first and compares
 * fixed indices after that. Reset and Clear go through Ask, whose callbacks change the registry
 * and rebuild the menu while it is still covered.
 */
#include "ui/ControlGroupsMenu.h"

#include "app/EngineSettings.h"
#include "app/NAppFlow.h"
#include "core/RichText.h"
#include "input/NControlMgr.h"
#include "input/NInputHandler.h"
#include "ui/ConfirmationMenu.h"
#include "ui/NLocMgr.h"
#include "ui/NMenuItem.h"
#include "ui/NMenuMgr.h"
#include "ui/StockMenuItems.h"

namespace
{
constexpr NFixedNameGetter kSection = FixedName<"ControlGroupsMenu">;
// Build adds two labels and three buttons before the group rows, so those rows start at index 5.
// The indices below follow the same order of adding; a new fixed item must change them too.
constexpr int32_t kFixedItems = 5;
constexpr int32_t kBack = 2;
constexpr int32_t kReset = 3;
constexpr int32_t kClear = 4;
constexpr float kRowHeight = 28.0f * 1.2f;
constexpr float kFirstRowY = 144.0f;
constexpr float kRowScale = 0.5f;

// The share of their size a column of rows keeps so that the last row ends
// above limit: rows and their texts shrink alike.
float ColumnFit(int32_t rows, float limit)
{
    // With a limit of 656, 512 units are free: 15 rows need 504 and keep their size, 20 rows need
    // 672 and shrink to about 0.76.
    const float needed = static_cast<float>(rows) * kRowHeight;
    return needed > limit - kFirstRowY ? (limit - kFirstRowY) / needed : 1.0f;
}

NHashedString NamesFile(const NControlGroup& group)
{
    return group.mEngine ? FixedName<"EngineControls">() : FixedName<"Controls">();
}

NString GroupName(const NControlGroup& group)
{
    // A group's own name is filed under the null section, its controls' names under the group's
    // id.
    return NLocMgr::GetInstance()->GetString(NamesFile(group), gNullNameId, group.mId);
}

NControlGroup* GroupAt(int32_t index)
{
    const NArray<NControlGroup*>& groups = NControlMgr::GetInstance()->GetGroups();
    // An index outside the registry gives null; Build then leaves the header blank and lists no
    // controls.
    if (index < 0 || static_cast<uint32_t>(index) >= groups.GetCount())
        return nullptr;
    return groups[static_cast<uint32_t>(index)];
}

// Which of a control's bindings the list shows: pad bindings only for the
// kind of pad in use.
bool IsListed(const NControlBinding& binding, const NInputHandler& input)
{
    // A controller slot in use hides joystick bindings even while a joystick is open, so a line
    // never mixes the two kinds.
    const bool controller = input.GetControllerSlot() >= 0;
    switch (binding.GetInputKind())
    {
    case NControlBinding::kKeyboardMouse:
        return true;
    case NControlBinding::kGameController:
        return controller;
    case NControlBinding::kJoystick:
        return !controller && input.IsJoystickOpen();
    default:
        return false;
    }
}

// "Name: binding, binding"; parsed as markup when a pad's glyphs are in it.
NString ControlLine(const NControlGroup& group, const NControl& control)
{
    NLocMgr* loc = NLocMgr::GetInstance();
    NString line = loc->GetString(NamesFile(group), group.mId, control.mId) + ": ";
    const NInputHandler* input = NInputHandler::GetInstance();
    // Set apart from the loop position because skipped bindings must not leave a comma behind. A
    // control with no listed binding ends as its name and a colon.
    bool first = true;
    bool markup = false;
    for (const NControlBinding& binding : control.mBindings)
    {
        if (!IsListed(binding, *input))
            continue;
        NHashedString section;
        NHashedString key;
        input->GetBindingDisplay(binding, section, key);
        if (!first)
            line += ", ";
        line += loc->GetString(FixedName<"Input">(), section, key);
        first = false;
        // One pad binding is enough to have the whole line parsed; a line of keyboard and mouse
        // bindings stays plain text.
        markup = markup || binding.IsPadInput();
    }
    return markup ? ParseMarkupText(line) : line;
}
} // namespace

ControlGroupsMenu::ControlGroupsMenu()
{
    // Input restarts before the lists are built, because ControlLine asks the input handler which
    // kind of pad is in use.
    if (NAppFlow* app = NAppFlow::Get())
        app->RestartInput();
    mGroupIndex = 0;
    Build(true);
}

void ControlGroupsMenu::Build(bool stayHidden)
{
    // The maps are keyed by item pointers, so they are emptied together with the items; a leftover
    // key would name an item that is no longer in the menu.
    ClearItems();
    mGroupItems.Clear();
    mControlItems.Clear();

    AddMenuLabel(*this, GetMenuText(kSection(), FixedName<"Groups">()), 48.0f, 48.0f, 1, 1.0f);
    NMenuItem* header = AddMenuLabel(*this, NString(), 256.0f, 48.0f, 1, 1.0f);
    NMenuItem* back = AddMenuButton(*this, kSection(), FixedName<"Back">(), 48.0f, 720.0f, 6);
    NMenuItem* reset = AddMenuButton(*this, kSection(), FixedName<"Reset">(), 256.0f, 720.0f, 6);
    NMenuItem* clear = AddMenuButton(*this, kSection(), FixedName<"Clear">(), 256.0f, 656.0f, 6);

    NControlMgr* controls = NControlMgr::GetInstance();
    const NControlGroup* shown = GroupAt(mGroupIndex);
    if (shown)
    {
        header->SetText(GetMenuText(kSection(), FixedName<"ControlsHeader">())
                            .Replace(NString("%1"), GetMenuText(kSection(), FixedName<"Controls">()))
                            .Replace(NString("%2"), GroupName(*shown)));
    }

    // Counted ahead of the rows because the buttons link to rows that don't exist yet. With three
    // visible groups the last group row is 7 and the first control row 8.
    int32_t visibleGroups = 0;
    for (const NControlGroup* group : controls->GetGroups())
        visibleGroups += group->mHidden ? 0 : 1;
    const int32_t visibleControls = shown ? controls->CountVisibleControls(shown->mId) : 0;
    const int32_t lastGroupRow = kFixedItems + visibleGroups - 1;
    const int32_t firstControlRow = kFixedItems + visibleGroups;

    // Neighbours are item indices, with -1 for no neighbour in that direction.
    auto link = [](NMenuItem* item, int32_t up, int32_t down, int32_t left, int32_t right) {
        item->mNeighbors[NMenu::kUp] = up;
        item->mNeighbors[NMenu::kDown] = down;
        item->mNeighbors[NMenu::kLeft] = left;
        item->mNeighbors[NMenu::kRight] = right;
    };
    link(back, lastGroupRow, kFixedItems, kReset, kReset);
    link(reset, kClear, kFixedItems, kBack, kBack);
    link(clear, lastGroupRow, kReset, kBack, kBack);

    // Developer mode opens groups that are otherwise not rebindable.
    const bool editable = shown && (shown->mRebindable || EngineSettings::kDevMode.Get());

    const NArray<NControlGroup*>& groups = controls->GetGroups();
    const float groupFit = ColumnFit(visibleGroups, back->mTop);
    int32_t listed = 0;
    for (uint32_t i = 0; i < groups.GetCount(); ++i)
    {
        const NControlGroup& group = *groups[i];
        if (group.mHidden)
            continue;
        NMenuItem* row = AddItem(new NMenuItem(
            GroupName(group), 64.0f, kFirstRowY + static_cast<float>(listed) * kRowHeight * groupFit, 1,
            NMenuMgr::GetMenuFont(), GetMenuTextScale(kRowScale * groupFit), gNullNameId));
        // The map keeps the registry index, not the row number: if group 0 is hidden, the row at
        // item index 5 stands for group 1.
        mGroupItems.Set(row, static_cast<int32_t>(i));
        const int32_t index = kFixedItems + listed;
        // Stepping sideways needs a selectable control row. In a locked group the first item after
        // the groups is the notice, so there the link is -1.
        const int32_t sideways = editable && visibleControls > 0 ? firstControlRow : -1;
        link(row, listed == 0 ? kBack : index - 1, listed == visibleGroups - 1 ? kBack : index + 1, sideways, sideways);
        ++listed;
    }

    // The control column ends above the buttons under it.
    const int32_t firstControlLine = editable ? 0 : 2;
    // In a locked group the notice takes the first two lines, and they count towards the fit: 14
    // controls then need 16 lines.
    const float controlFit = ColumnFit(firstControlLine + visibleControls, clear->mTop);
    const float controlScale = GetMenuTextScale(kRowScale * controlFit);
    if (!editable)
        AddMenuLabel(*this, GetMenuText(kSection(), FixedName<"CannotBind">()), 272.0f, kFirstRowY, 1,
                     kRowScale * controlFit);
    int32_t row = firstControlLine;
    if (shown)
    {
        int32_t k = 0;
        for (uint32_t i = 0; i < shown->mControls.GetCount(); ++i)
        {
            const NControl& control = *shown->mControls[i];
            if (control.mHidden)
                continue;
            const NString text = ControlLine(*shown, control);
            const float y = kFirstRowY + static_cast<float>(row) * kRowHeight * controlFit;
            // Rows of a locked group are labels and get no neighbour links.
            NMenuItem* item =
                editable ? new NMenuItem(text, 272.0f, y, 1, NMenuMgr::GetMenuFont(), controlScale, gNullNameId)
                         : new NMenuLabel(text, 272.0f, y, 1, NMenuMgr::GetMenuFont(), controlScale, gNullNameId);
            AddItem(item);
            mControlItems.Set(item, static_cast<int32_t>(i));
            if (editable)
            {
                // The item has an index only once it is added. The first and last visible controls
                // link to Back, closing the loop.
                const int32_t index = IndexOf(item);
                link(item, k == 0 ? kBack : index - 1, k == visibleControls - 1 ? kBack : index + 1, kFixedItems,
                     kFixedItems);
            }
            ++row;
            ++k;
        }
    }

    AddUnderlay(80.0f, 64.0f);
    // When the quads stay hidden, the next reveal builds the menu again and shows them.
    if (!stayHidden)
        ShowQuads(true);
}

// Asks with Yes and No alone. The No callback stays unset, so that answer leaves the registry as
// it is, and the menu passes itself as user data for the static callbacks to rebuild.
void ControlGroupsMenu::Ask(NHashedString key, void (*onYes)(void*))
{
    NAppFlow* game = NAppFlow::Get();
    ConfirmationMenu* confirmation = game ? game->CreateConfirmationMenu(false) : nullptr;
    if (!confirmation)
        return;
    confirmation->SetMessage(GetMenuText(kSection(), key));
    confirmation->mOnYes = onYes;
    confirmation->mUserData = this;
    NMenuMgr::GetInstance()->OpenMenu(confirmation);
}

void ControlGroupsMenu::OnConfirmReset(void* menu)
{
    // The order matters: old bindings go first, including those of locked groups, then the
    // defaults are set, and the device translations are applied last so that they also reach the
    // new defaults.
    NControlMgr* controls = NControlMgr::GetInstance();
    controls->ClearAllBindings(false);
    if (NAppFlow* game = NAppFlow::Get())
        game->SetUpDefaultControlBindings();
    controls->ApplyDeviceTranslations();
    static_cast<ControlGroupsMenu*>(menu)->Build(true);
}

void ControlGroupsMenu::OnConfirmClear(void* menu)
{
    NControlMgr::GetInstance()->ClearAllBindings(true);
    // The confirmation still covers this menu, so the quads stay hidden until the reveal.
    static_cast<ControlGroupsMenu*>(menu)->Build(true);
}

void ControlGroupsMenu::HandleInput(int32_t message, const NMenuPointerEvent* pointer)
{
    NMenu::HandleInput(message, pointer);
    switch (message)
    {
    case kMenuOpened:
        SelectItem(kBack);
        break;
    case kMenuRevealed:
        // The bindings may have changed in the screen that was on top, so the rows are made again.
        Build(false);
        break;
    case kMenuAccept:
    {
        NMenuItem* selected = GetSelectedItem();
        if (!selected)
            break;
        // Build replaces the items, so the selected pointer must not be used after it.
        if (mGroupItems.Contains(selected))
        {
            mGroupIndex = mGroupItems.Find(selected);
            Build(false);
        }
        else if (mControlItems.Contains(selected))
        {
            // The bindings screen is given ids, which don't depend on this menu's items or
            // indices.
            const NControlGroup* group = GroupAt(mGroupIndex);
            const NHashedString groupId = group ? group->mId : gNullNameId;
            const NHashedString controlId =
                NControlMgr::GetInstance()->GetControlIdAt(groupId, mControlItems.Find(selected));
            if (NAppFlow* game = NAppFlow::Get())
                NMenuMgr::GetInstance()->OpenMenu(game->CreateBindingsMenu(groupId, controlId));
        }
        else if (mSelected == kBack)
        {
            NMenuMgr::GetInstance()->CloseMenu();
        }
        else if (mSelected == kReset)
        {
            Ask(FixedName<"ConfirmResetControls">(), &OnConfirmReset);
        }
        else if (mSelected == kClear)
        {
            Ask(FixedName<"ConfirmClearControls">(), &OnConfirmClear);
        }
        break;
    }
    default:
        break;
    }
}
