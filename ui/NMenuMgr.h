#pragma once
// The menu manager owns the stack of open menu screens (NMenu). Nothing
// pushes or pops a menu directly: OpenMenu, CloseMenu and CloseAll queue a
// request. Once per frame Update fades the top menu out, applies the queued
// requests in order, fades the new top menu in and tells the menus what
// happened through numbered messages (NMenuMessage.h); ProcessInput turns the
// "Menus" controls and the mouse into messages for the top menu. While a menu
// is open the manager shows the menu backdrop and holds a pause request; the
// menu materials read its fade colour and slide offset.
//
// Requests made while Update runs (from a menu's handling of the messages
// kMenuOpened to kMenuFrame) are refused and logged; a refused menu is deleted, because the caller
// handed it over.
//
// Ownership: one manager, made on first use and deleted by the engine
// teardown (DestroyInstance). It owns every menu on its stack and every menu
// of a queued open request. Main thread only.

#include "core/NArray.h"
#include "core/NColor.h"
#include "core/NDelegateList.h"
#include "core/NHashedString.h"
#include "ui/NMenuMessage.h"

#include <cstdint>

class NMaterialInterface;
class NMenu;
class NMenuBackdrop;
class NMenuFont;

// What the program supplies to the menus; a null entry leaves that part out
// (no text, no sound, quads without a material).
struct NMenuEnvironment
{
    NMenuFont* (*menuFont)() = nullptr; // the font of every menu text and prompt
    void (*playSound)(NHashedString sound, NHashedString bus) = nullptr;
    // Each call makes a material the caller owns.
    NMaterialInterface* (*createItemQuadMaterial)() = nullptr;
    NMaterialInterface* (*createUnderlayMaterial)() = nullptr;
    NMaterialInterface* (*createTitleMaterial)() = nullptr;
    // The backdrop's material; without it the manager makes no backdrop.
    NMaterialInterface* (*createBackdropMaterial)() = nullptr;
    // The brightness calibration picture (an NCalibrationImageInterface).
    NMaterialInterface* (*createCalibrationMaterial)() = nullptr;
};

struct NMenuRequest
{
    static constexpr int32_t kOpen = 1;
    static constexpr int32_t kClose = 2;
    static constexpr int32_t kCloseAll = 3;

    int32_t kind = 0;
    NMenu* menu = nullptr; // the menu to open; owned while queued
};

class NMenuMgr
{
public:
    static constexpr int32_t kNoFade = 0;
    static constexpr int32_t kFadingIn = 1;
    static constexpr int32_t kFadingOut = 2;
    static constexpr int32_t kForward = 0; // direction of a transition
    static constexpr int32_t kBack = 1;

    using Listener = void (*)(NMenuMgr& manager);

    static NMenuMgr* GetInstance();
    // The manager when one exists, else null (nothing is made).
    static NMenuMgr* GetExisting();
    // Engine teardown: every menu is closed (messages sent) and deleted.
    static void DestroyInstance();
    static void SetEnvironment(const NMenuEnvironment& environment);
    static const NMenuEnvironment& GetEnvironment();
    // The environment's menu font, or null.
    static NMenuFont* GetMenuFont();
    // The menu sound on the UI bus (nothing without a sound player).
    static void PlayMenuSound();

    ~NMenuMgr();
    NMenuMgr(const NMenuMgr&) = delete;
    NMenuMgr& operator=(const NMenuMgr&) = delete;

    // ---- Requests ----
    // Takes the menu over and queues its opening; refused during Update (the
    // menu is then deleted). A null menu is accepted and dropped when applied.
    void OpenMenu(NMenu* menu);
    void CloseMenu();
    // direction: 1 back, 0 forward (the title screen), any other: no slide.
    void CloseAll(int32_t direction);
    // The menus of the queued open requests skip their backdrop fade and
    // slide in: they reopen in place (a language change, back to the title).
    void SkipEntryEffects();
    // Deletes every menu, stacked or queued, at once; no message, no pause release.
    void DestroyAllMenus();

    // ---- Once per frame ----
    // engineTime: the sum of engine frame deltas, running while menus are open.
    void Update(float engineTime);
    void ProcessInput();

    // ---- Reading ----
    NMenu* GetTopMenu() const;
    // To the top menu, or to its active item when that takes input.
    void SendToTop(int32_t message, const NMenuPointerEvent* pointer = nullptr);
    float GetBackdropOpacity() const;
    // Menus on the stack plus queued openings: the game blocks while above 0.
    int32_t CountBlockingMenus() const;
    const NArray<NMenu*>& GetMenus() const { return mMenus; }
    const NArray<NMenuRequest>& GetRequests() const { return mRequests; }
    bool AreRequestsAllowed() const { return mRequestsAllowed; }
    int32_t GetFadeState() const { return mFadeState; }
    int32_t GetDirection() const { return mDirection; }
    float GetFade() const { return mFade; }
    NColor32 GetFadeColor() const { return mFadeColor; }
    float GetSlideOffset() const { return mSlideOffset; }
    NMenu* GetPreviousTop() const { return mPreviousTop; }
    bool IsBackdropShown() const { return mBackdropShown; }
    // The gradient drawn behind the menus, or null without a backdrop material.
    NMenuBackdrop* GetBackdrop() const { return mBackdrop; }

    NHashedString mMenuSound = gNullNameId; // played on the UI bus by Accept
    NDelegateList<void(NMenuMgr&)> mOpenListeners;    // after each OpenMenu
    NDelegateList<void(NMenuMgr&)> mAppliedListeners; // after each ApplyRequests

private:
    NMenuMgr();

    void ApplyRequests();
    void BeginFadeIn();
    void BeginFadeOut();
    void UpdateFade();
    void UpdateSlideOffset();
    void EndFade();
    void ResetFade();
    // The first menu shows the backdrop and pauses the game; the last one
    // closed hides it and releases the pause.
    void HoldPause();
    void ReleasePause();

    float mLastPointer[2] = {0.0f, 0.0f}; // window pixels at the previous ProcessInput
    NArray<NMenuRequest> mRequests;       // in call order
    bool mRequestsAllowed = true;         // false while Update runs
    int32_t mFadeState = kNoFade;
    int32_t mDirection = kForward;        // of the latest request
    NArray<NMenu*> mMenus;                // the stack; the last is the top
    NMenu* mPreviousTop = nullptr;        // the top before the last push or pop
    float mFadeStart = 0.0f;              // engine seconds
    float mFade = 1.0f;                   // the top menu's visibility, 0..1
    NColor32 mFadeColor{255, 255, 255, 255}; // white, alpha = the fade
    float mSlideOffset = 0.0f;            // -1..1
    float mNow = 0.0f;                    // engine time of the running Update
    bool mBackdropShown = false;
    NMenuBackdrop* mBackdrop = nullptr;   // in the menu-backdrop group, visible while shown
};
