/*
 * Implements the common behaviour of a menu: owning items and underlays, choosing colours, moving
 * the selection and turning messages and pointer events into actions. HandleInput is the entry
 * point; keys lead to MoveSelection or AdjustSelected, and pointer events to HandlePointer. Clicks
 * on most items are sent back through the manager as ordinary messages, so a derived menu handles
 * mouse and keys in one place. Selection and activation are kept as indices, with -1 for none, and
 * GetItem turns any index outside the list into null.
 */
#include "ui/NMenu.h"

#include "app/NAppScreen.h"
#include "ui/NMenuItem.h"
#include "ui/NMenuMgr.h"
#include "ui/NMenuQuad.h"

#include <cmath>
#include <cstdlib>

namespace
{
constexpr NColor32 kLightGrey{192, 192, 192, 255};
constexpr NColor32 kDarkGrey{64, 64, 64, 255};
constexpr NColor32 kGrey{128, 128, 128, 255};
constexpr NColor32 kWhite{255, 255, 255, 255};
constexpr NColor32 kRed{255, 0, 0, 255};
constexpr NColor32 kMagenta{255, 0, 255, 255};
constexpr NColor32 kGreen{0, 255, 0, 255};
constexpr NColor32 kCyan{0, 255, 255, 255};

// Compared with a squared length, so it stands for a move of 0.001.
constexpr float kMovedSquared = 0.000001f; // smaller pointer moves are no move

uint8_t ModulateChannel(uint8_t a, uint8_t b)
{
    // The halves make 255 neutral: 128 with 255 gives 128.5 * 255.5 / 256 = 128.2, cut to 128, and
    // 255 with 255 stays 255. A plain a * b / 256 would darken 255 to 254.
    return static_cast<uint8_t>(static_cast<int32_t>((a + 0.5f) * (b + 0.5f) / 256.0f));
}

bool IsValueItem(const NMenuItem* item)
{
    return item && (item->IsHorizontalValue() || item->IsVerticalValue());
}
} // namespace

NColor32 ModulateColor32(NColor32 a, NColor32 b)
{
    return NColor32(ModulateChannel(a.r, b.r), ModulateChannel(a.g, b.g), ModulateChannel(a.b, b.b),
                    ModulateChannel(a.a, b.a));
}

NMenu::NMenu() = default;

NMenu::~NMenu()
{
    for (NMenuItem* item : mItems)
        delete item;
    mItems.Clear();
    ClearUnderlays();
}

NMenuItem* NMenu::AddItem(NMenuItem* item)
{
    // The item learns its menu before it joins the list, and its index is the count from before
    // the call.
    item->mOwner = this;
    mItems.Add(item);
    return item;
}

NMenuItem* NMenu::GetItem(int32_t index) const
{
    if (index < 0 || index >= GetItemCount())
        return nullptr;
    return mItems[static_cast<uint32_t>(index)];
}

int32_t NMenu::IndexOf(const NMenuItem* item) const
{
    for (int32_t i = 0; i < GetItemCount(); ++i)
    {
        if (mItems[static_cast<uint32_t>(i)] == item)
            return i;
    }
    return -1;
}

void NMenu::SelectItem(int32_t index)
{
    NMenuItem* item = GetItem(index);
    // An index outside the list keeps the old selection. Whether the item is selectable is not
    // asked here; callers that care test it first.
    if (!item)
        return;
    // Stored before OnSelected runs, so the item already finds itself selected there.
    mSelected = index;
    item->OnSelected();
}

NMenuUnderlay* NMenu::AddUnderlay(float marginX, float marginY)
{
    return AddUnderlay(marginX, marginY, 0, GetItemCount());
}

NMenuUnderlay* NMenu::AddUnderlay(float marginX, float marginY, int32_t first, int32_t end)
{
    // Starts inside out so that the first item replaces both ends. The range should hold at least
    // one item, as otherwise these start values go into the size.
    float min[2] = {10000.0f, 10000.0f};
    float max[2] = {-10000.0f, -10000.0f};
    for (int32_t i = first; i < end; ++i)
    {
        if (const NMenuItem* item = GetItem(i))
            item->ExpandBounds(min, max);
    }
    auto* underlay = new NMenuUnderlay();
    underlay->mCenterX = (min[0] + max[0]) * 0.5f;
    underlay->mCenterY = (min[1] + max[1]) * 0.5f;
    // Items from x = 300 to 700 with a margin of 80 give a centre of 500 and a width of 400 + 160
    // = 560.
    underlay->mWidth = max[0] - min[0] + 2.0f * marginX;
    underlay->mHeight = max[1] - min[1] + 2.0f * marginY;
    underlay->mAlignment = 0;
    // Runs once the centre, size and alignment are all set.
    underlay->UpdateLayout();
    mUnderlays.Add(underlay);
    return underlay;
}

void NMenu::ClearUnderlays()
{
    for (NMenuUnderlay* underlay : mUnderlays)
        delete underlay;
    mUnderlays.Clear();
}

void NMenu::ClearItems()
{
    for (NMenuItem* item : mItems)
        delete item;
    mItems.Clear();
    // The active index would otherwise point at whatever item takes that place in the rebuilt
    // list. The kept selection yields null until enough items are added again.
    mActive = -1;
    mDragging = false;
    ClearUnderlays();
}

NColor32 NMenu::GetItemColor(const NMenuItem* item) const
{
    // Plain labels, which can be neither selected nor activated, keep their colour even while
    // another item is active.
    if (!item->TakesInputWhenActive() && !item->IsSelectable())
        return item->IsDisabled() ? kDarkGrey : kLightGrey;
    const int32_t index = IndexOf(item);
    // An item of another menu has index -1, which must not match a selection or active index of
    // -1.
    const bool selected = index >= 0 && index == mSelected;
    const bool active = index >= 0 && index == mActive;
    // While one item holds the input, the other items that could be chosen go dark. Past this line
    // either nothing is active or this item is.
    if (mActive >= 0 && !active)
        return kDarkGrey;
    if (item->TakesInputWhenActive())
    {
        if (active)
            return selected ? kCyan : kGreen;
        return selected ? kMagenta : kRed;
    }
    return selected ? kWhite : kGrey;
}

void NMenu::HandleInput(int32_t message, const NMenuPointerEvent* pointer)
{
    NMenuItem* selected = GetSelectedItem();
    switch (message)
    {
    case kMenuUp:
    case kMenuDown:
    {
        const int32_t direction = message == kMenuUp ? kUp : kDown;
        // A vertical slider uses up and down for its value, so the selection cannot leave it with
        // these keys; the horizontal kind does the same with left and right.
        if (selected && selected->IsVerticalValue())
            AdjustSelected(direction);
        else
            MoveSelection(direction);
        break;
    }
    case kMenuLeft:
    case kMenuRight:
    {
        const int32_t direction = message == kMenuLeft ? kLeft : kRight;
        if (selected && selected->IsHorizontalValue())
            AdjustSelected(direction);
        else
            MoveSelection(direction);
        break;
    }
    case kMenuNext:
        MoveSelection(kNext);
        break;
    case kMenuAccept:
        if (mSoundsToSkip > 0)
            --mSoundsToSkip;
        else
            NMenuMgr::PlayMenuSound();
        if (selected && selected->TakesInputWhenActive())
        {
            // The active index and the item's own state are both set before the message goes out,
            // so its receiver sees the finished change.
            mActive = mSelected;
            selected->SetActive(true);
            NMenuMgr::GetInstance()->SendToTop(kMenuItemActivated);
        }
        break;
    case kMenuCancel:
        // The manager deletes a closed menu, so nothing of this object may be touched after the
        // call.
        if (!mCancelLocked)
            NMenuMgr::GetInstance()->CloseMenu();
        break;
    case kMenuPointer:
        if (pointer)
            HandlePointer(*pointer);
        break;
    case kMenuOpened:
        // A menu that chose its item beforehand keeps that choice.
        if (mSelected == -1)
            SelectItem(0);
        ShowQuads(true);
        break;
    case kMenuClosing:
    case kMenuCovered:
        ShowQuads(false);
        break;
    case kMenuRevealed:
        ShowQuads(true);
        break;
    case kMenuFrame:
        DrawItems();
        break;
    case kMenuReleaseActive:
        // Without an active item the message is silent. The index is cleared even if it no longer
        // leads to an item.
        if (mActive >= 0)
        {
            NMenuMgr::PlayMenuSound();
            if (NMenuItem* active = GetItem(mActive))
                active->SetActive(false);
            mActive = -1;
        }
        break;
    default:
        break;
    }
}

void NMenu::ShowQuads(bool shown)
{
    // Items without a quad are told false in both cases.
    for (NMenuItem* item : mItems)
        item->ShowQuad(shown && item->HasQuad());
    for (NMenuUnderlay* underlay : mUnderlays)
        underlay->Show(shown);
}

void NMenu::DrawItems()
{
    const NColor32 fade = NMenuMgr::GetInstance()->GetFadeColor();
    for (NMenuItem* item : mItems)
    {
        // The state colour is multiplied by the manager's fade, so texts dim with the menu; a
        // white fade leaves them unchanged.
        if (item)
            item->Draw(ModulateColor32(GetItemColor(item), fade), NColor32(255, 255, 255, 255), false);
    }
}

// A neighbour set on the item wins. Otherwise the nearest item ahead along the axis is taken, and
// failing that the farthest one behind, which makes the selection wrap around. Distance across the
// axis plays no part.
void NMenu::MoveSelection(int32_t direction)
{
    NMenuItem* selected = GetSelectedItem();
    if ((direction == kLeft || direction == kRight) && selected && selected->mClickKind == NMenuItem::kClickLeftRight)
        return;
    // The range check also guards the index into mNeighbors below.
    if (!selected || direction < kUp || direction > kNext)
        return;

    int32_t taken = selected->mNeighbors[direction];
    if (taken < 0)
    {
        int32_t ahead = -1;
        float aheadDistance = 0.0f;
        int32_t wrapped = -1;
        float wrappedDistance = 0.0f;
        for (int32_t i = 0; i < GetItemCount(); ++i)
        {
            const NMenuItem* item = mItems[static_cast<uint32_t>(i)];
            if (i == mSelected || !item->IsSelectable())
                continue;
            float d = 0.0f;
            switch (direction)
            {
            case kUp: d = selected->mAnchorY - item->mAnchorY; break;
            case kDown: d = item->mAnchorY - selected->mAnchorY; break;
            case kLeft: d = selected->mAnchorX - item->mAnchorX; break;
            case kRight: d = item->mAnchorX - selected->mAnchorX; break;
            // Next goes by list order. The factor of 100 lifts one index step well above the
            // threshold of 1 used below.
            default: d = static_cast<float>(i - mSelected) * 100.0f; break;
            }
            // Items within 1 unit count as level and are passed over. On equal distances the
            // earlier item stays, as the comparison is strict.
            if (d > 1.0f && (ahead < 0 || d < aheadDistance))
            {
                ahead = i;
                aheadDistance = d;
            }
            // With items at y = 100, 200 and 300 and the last one selected, down finds nothing
            // ahead; the distances are -200 and -100, so the item at 100 is taken.
            if (d < -1.0f && (wrapped < 0 || std::fabs(d) > wrappedDistance))
            {
                wrapped = i;
                wrappedDistance = std::fabs(d);
            }
        }
        taken = ahead >= 0 ? ahead : wrapped;
        // Nowhere to go: no sound and no second OnSelected.
        if (taken < 0)
            return;
    }
    NMenuMgr::PlayMenuSound();
    SelectItem(taken);
}

void NMenu::AdjustSelected(int32_t direction)
{
    NMenuItem* selected = GetSelectedItem();
    if (!IsValueItem(selected))
        return;
    if (direction == kUp || direction == kLeft)
        selected->Step(-1);
    else if (direction == kDown || direction == kRight)
        selected->Step(1);
}

void NMenu::HandlePointer(const NMenuPointerEvent& pointer)
{
    NAppScreen* game = NAppScreen::Get();
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    if (game)
    {
        const NVideoLayout& layout = game->GetLayout();
        offsetX = layout.offsetX;
        offsetY = layout.offsetY;
        scaleX = layout.unitsPerPixelX;
        scaleY = layout.unitsPerPixelY;
    }
    // The offset is in pixels and is added before scaling to menu units: pixel 900 with offset 100
    // and 0.5 units per pixel gives 500.
    const float x = (pointer.x + offsetX) * scaleX;
    const float y = (pointer.y + offsetY) * scaleY;
    NMenuMgr* manager = NMenuMgr::GetInstance();

    if (!pointer.dragging)
    {
        for (int32_t i = 0; i < GetItemCount(); ++i)
        {
            NMenuItem* item = mItems[static_cast<uint32_t>(i)];
            if (!item->IsSelectable() || !item->Contains(x, y))
                continue;
            // Hovering is enough to select. It also has to precede the click messages, which act
            // on the selected item.
            SelectItem(i);
            if (pointer.clicked)
            {
                switch (item->mClickKind)
                {
                case NMenuItem::kClickAccept:
                    manager->SendToTop(kMenuAccept);
                    break;
                case NMenuItem::kClickLeftRight:
                    // The side of the middle decides: for an item from 400 to 600, x = 450 steps
                    // left and x = 500 steps right.
                    manager->SendToTop(x < item->mLeft + item->mWidth * 0.5f ? kMenuLeft : kMenuRight);
                    break;
                case NMenuItem::kClickUpDown:
                    manager->SendToTop(y < item->mTop + item->mHeight * 0.5f ? kMenuUp : kMenuDown);
                    break;
                case NMenuItem::kClickSlider:
                    // The value jumps to the pointer first; later moves then change it by their
                    // distance.
                    item->PointAt(x);
                    mDragging = true;
                    break;
                default:
                    break;
                }
            }
            break;
        }
    }
    else if (pointer.dx * pointer.dx + pointer.dy * pointer.dy + pointer.dz * pointer.dz > kMovedSquared)
    {
        NMenuItem* selected = GetSelectedItem();
        // mDragging is set by a click on a slider, so a drag begun elsewhere moves nothing.
        // Differences are scaled without the offset, which would cancel out.
        if (IsValueItem(selected) && mDragging)
            selected->Drag(selected->IsHorizontalValue() ? pointer.dx * scaleX : pointer.dy * scaleY);
        return;
    }

    if (pointer.released)
    {
        NMenuItem* selected = GetSelectedItem();
        if (IsValueItem(selected))
            selected->EndDrag();
        // Cleared whatever is selected, so the next drag needs a new click on a slider.
        mDragging = false;
    }
}
