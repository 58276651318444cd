#pragma once
// A menu screen: a list of item widgets (NMenuItem and its kinds) laid out in
// the 1024 x 768 menu space and a list of underlays, background panels framing
// groups of items. The menu manager delivers numbered messages to the top
// menu (NMenuMessage.h); the base handling moves the selection, steps
// sliders, activates text boxes, plays the menu sound, closes the menu on
// Cancel and queues the items' texts once per frame. Concrete menus build
// their items in their constructors, act on Accept for their own items in
// their HandleInput and call the base for everything else.
//
// Ownership: a new menu belongs to its creator until it is handed to
// NMenuMgr::OpenMenu; the manager deletes it when it is closed. A menu owns
// its items and underlays. Main thread only.

#include "core/NArray.h"
#include "core/NColor.h"
#include "ui/NMenuMessage.h"

#include <cstdint>

class NMenuItem;
class NMenuUnderlay;

class NMenu
{
public:
    // Directions of MoveSelection and AdjustSelected.
    static constexpr int32_t kUp = 0;
    static constexpr int32_t kDown = 1;
    static constexpr int32_t kLeft = 2;
    static constexpr int32_t kRight = 3;
    static constexpr int32_t kNext = 4;
    // The menu space, which every screen shape shows whole.
    static constexpr float kMenuSpaceWidth = 1024.0f;
    static constexpr float kMenuSpaceHeight = 768.0f;
    // The standard panel's margin beside its items: texts keep that far from
    // the menu space's sides, so a panel never passes the screen.
    static constexpr float kPanelMargin = 80.0f;

    NMenu();
    virtual ~NMenu();
    NMenu(const NMenu&) = delete;
    NMenu& operator=(const NMenu&) = delete;

    virtual void HandleInput(int32_t message, const NMenuPointerEvent* pointer);
    virtual void MoveSelection(int32_t direction);
    virtual void AdjustSelected(int32_t direction);
    // While a menu answering false is the top, the demo-mode idle timer stands still.
    virtual bool AllowsIdleTimer() const { return false; }
    virtual bool IsTitleMenu() const { return false; }
    // Asked by NMenuMgr::GetBackdropOpacity: whether the backdrop fades with the menu.
    virtual bool FadesBackdropIn() const { return false; }
    virtual bool FadesBackdropOut() const { return false; }
    // True: no slide for this transition.
    virtual bool OverridesSlide(int32_t /*direction*/, int32_t /*fadeState*/) const { return false; }
    virtual void AdjustBackdropOpacity(float& /*opacity*/, int32_t /*unused*/) const {}
    // Offsets the menu and title materials read; the top menu may change them.
    virtual void AdjustXOffset(float& /*offset*/) const {}
    virtual void AdjustYOffset(float& /*offset*/) const {}
    virtual void AdjustTitleOffset(float& /*offset*/) const {}
    virtual void AdjustFade(float& /*fraction*/) const {}
    virtual float ReservedFactor() const { return 1.0f; }

    // Takes the item over: it belongs to this menu and gets the next index.
    NMenuItem* AddItem(NMenuItem* item);
    // An underlay centred on the items' bounding box, larger by the margins
    // on each side.
    NMenuUnderlay* AddUnderlay(float marginX, float marginY);
    // The same around the items first .. end - 1 only.
    NMenuUnderlay* AddUnderlay(float marginX, float marginY, int32_t first, int32_t end);
    void ClearUnderlays();
    // Deletes every item and underlay for a rebuild; the selected index stays.
    void ClearItems();
    // Makes the item the selection and runs its OnSelected (nothing outside the list).
    void SelectItem(int32_t index);
    // The colour an item is drawn in (and its quad's "SelectionColor").
    NColor32 GetItemColor(const NMenuItem* item) const;

    NMenuItem* GetItem(int32_t index) const;
    // The selected item, or null.
    NMenuItem* GetSelectedItem() const { return GetItem(mSelected); }
    int32_t GetItemCount() const { return static_cast<int32_t>(mItems.GetCount()); }
    int32_t IndexOf(const NMenuItem* item) const;
    const NArray<NMenuUnderlay*>& GetUnderlays() const { return mUnderlays; }

    NArray<NMenuItem*> mItems;          // owned; indices are the order of adding
    NArray<NMenuUnderlay*> mUnderlays;  // owned
    int32_t mSelected = -1;
    int32_t mActive = -1;               // the item that took the input (a text box being edited)
    bool mDragging = false;             // a slider follows the mouse
    float mFadeInTime = 0.25f;          // seconds
    float mFadeOutTime = 0.25f;
    int32_t mFadesToSkip = 0;           // each fade that would start is skipped while above 0
    int32_t mSoundsToSkip = 0;          // Accept presses that play no sound
    bool mCancelLocked = false;         // Cancel does not close the menu
    bool mSkipBackdropFade = false;     // entry effects, set by NMenuMgr::SkipEntryEffects
    bool mForceSlide = false;

protected:
    void ShowQuads(bool shown);
    void HandlePointer(const NMenuPointerEvent& pointer);
    void DrawItems();
};

// Per channel floor((a + 0.5) * (b + 0.5) / 256).
NColor32 ModulateColor32(NColor32 a, NColor32 b);
