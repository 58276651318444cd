/*
 * Keeps the stack of open menus, queues the requests to change it and runs the fades between them.
 * A request waits for Update, which first fades out a top menu that has a fade-out time, then
 * plays the whole queue in ApplyRequests and starts the new top's fade-in. The fade state, its
 * start time and the direction are shared by these steps, and the slide offset and backdrop
 * opacity are worked out from them. Messages go through SendToTop, and ProcessInput sends none
 * during a fade. New requests are refused while Update is changing the stack.
 */
#include "ui/NMenuMgr.h"

#include "app/KeyCodes.h"
#include "app/NAppFlow.h"
#include "app/NAppNames.h"
#include "app/NAppScreen.h"
#include "core/NCoreApp.h"
#include "core/NLog.h"
#include "core/NSingletonSlot.h"
#include "input/NControlMgr.h"
#include "input/NInputHandler.h"
#include "render/NRenderer.h"
#include "ui/NMenu.h"
#include "ui/NMenuBackdrop.h"
#include "ui/NMenuItem.h"

namespace
{
NSingletonSlot<NMenuMgr> sInstance;
NMenuEnvironment sEnvironment;

// Squared pixels: the pointer has to travel more than 0.001 pixel to count as moved.
constexpr float kMovedSquared = 0.000001f;
constexpr float kPressThreshold = 0.5f;

struct MenuControls
{
    NHashedString group = NHashedString::FromText("Menus");
    NHashedString up = NHashedString::FromText("NavUp");
    NHashedString down = NHashedString::FromText("NavDown");
    NHashedString left = NHashedString::FromText("NavLeft");
    NHashedString right = NHashedString::FromText("NavRight");
    NHashedString next = NHashedString::FromText("NavNext");
    NHashedString accept = NHashedString::FromText("Accept");
    NHashedString cancel = NHashedString::FromText("Cancel");
    NHashedString click = NHashedString::FromText("Click");
};

void LogRefused(const char* text)
{
    if (NCoreApp::ShouldLog())
        NLog::GetInstance()->Write(text);
}

void RequestPause(bool pause)
{
    if (NAppFlow* game = NAppFlow::Get())
        game->RequestPause(pause);
}
} // namespace

NMenuMgr* NMenuMgr::GetInstance()
{
    return sInstance.GetOrCreate([] { return new NMenuMgr(); });
}

NMenuMgr* NMenuMgr::GetExisting()
{
    return sInstance.Get();
}

void NMenuMgr::DestroyInstance()
{
    sInstance.Destroy();
}

// The manager's constructor reads the environment to build the backdrop, so this has to be called
// before the first GetInstance.
void NMenuMgr::SetEnvironment(const NMenuEnvironment& environment)
{
    sEnvironment = environment;
}

const NMenuEnvironment& NMenuMgr::GetEnvironment()
{
    return sEnvironment;
}

NMenuFont* NMenuMgr::GetMenuFont()
{
    return sEnvironment.menuFont ? sEnvironment.menuFont() : nullptr;
}

// Looks the manager up without creating it; a sound asked for before it exists, or with no
// playSound set, is dropped.
void NMenuMgr::PlayMenuSound()
{
    NMenuMgr* manager = GetExisting();
    NAppNames* game = NAppNames::Get();
    if (sEnvironment.playSound && manager && game)
        sEnvironment.playSound(manager->mMenuSound, game->GetUIBusId());
}

NMenuMgr::NMenuMgr()
{
    // The stack empties whenever play goes on; it keeps its storage, so a
    // menu opened again asks the heap for nothing.
    mMenus.SetFixed(true);
    UpdateSlideOffset();
    NAppNames* game = NAppNames::Get();
    if (!sEnvironment.createBackdropMaterial || !game)
        return;
    mBackdrop = new NMenuBackdrop();
    mBackdrop->mMaterial = sEnvironment.createBackdropMaterial();
    NRenderer::GetInstance()->AddToRenderGroup(mBackdrop, game->GetMenuBackdropGroupId());
    // Hidden until HoldPause shows it for the first menu.
    mBackdrop->SetVisible(false);
}

// Sends the closing messages without any fade. An open still queued ahead of the CloseAll is
// pushed first and then closed with the rest, so that menu is told and deleted too.
NMenuMgr::~NMenuMgr()
{
    mRequestsAllowed = true;
    CloseAll(kBack);
    ApplyRequests();
    DestroyAllMenus();
    if (mBackdrop)
    {
        if (NRenderer* renderer = NRenderer::GetExisting())
        {
            // Taken out of its groups before the delete, so that the renderer is not left drawing
            // a deleted object.
            renderer->RemoveFromAllRenderGroups(mBackdrop);
            renderer->ReleaseMeshBuffers(*mBackdrop);
        }
        delete mBackdrop->mMaterial;
        delete mBackdrop;
        mBackdrop = nullptr;
    }
}

// ---- Requests ----

void NMenuMgr::OpenMenu(NMenu* menu)
{
    if (!mRequestsAllowed)
    {
        LogRefused("Attempted to call NMenuMgr::OpenMenu during Update().");
        // Calling OpenMenu hands the menu over, so a refused one is deleted here and the caller
        // must not use it afterwards.
        delete menu;
        return;
    }
    mDirection = kForward;
    mRequests.Add(NMenuRequest{NMenuRequest::kOpen, menu});
    // The listeners hear of the request; the menu joins the stack later, in ApplyRequests.
    mOpenListeners.InvokeVoid(*this);
}

void NMenuMgr::CloseMenu()
{
    if (!mRequestsAllowed)
    {
        LogRefused("Attempted to call NMenuMgr::CloseMenu() during Update().");
        return;
    }
    mDirection = kBack;
    mRequests.Add(NMenuRequest{NMenuRequest::kClose, nullptr});
}

void NMenuMgr::CloseAll(int32_t direction)
{
    if (!mRequestsAllowed)
    {
        LogRefused("Attempted to call NMenuMgr::CloseAll() during Update().");
        return;
    }
    mDirection = direction;
    mRequests.Add(NMenuRequest{NMenuRequest::kCloseAll, nullptr});
}

// Marks the opens still in the queue, so it has to be called between OpenMenu and the update that
// applies it. Menus already on the stack are left alone.
void NMenuMgr::SkipEntryEffects()
{
    for (const NMenuRequest& request : mRequests)
    {
        if (request.kind == NMenuRequest::kOpen && request.menu)
        {
            request.menu->mSkipBackdropFade = true;
            request.menu->mForceSlide = true;
        }
    }
}

// Deletes the stacked menus and those whose open is still queued, since the manager owns both. It
// sends no closing messages and leaves the pause as it is.
void NMenuMgr::DestroyAllMenus()
{
    for (NMenu* menu : mMenus)
        delete menu;
    mMenus.RemoveAll();
    for (const NMenuRequest& request : mRequests)
    {
        if (request.kind == NMenuRequest::kOpen)
            delete request.menu;
    }
    mRequests.RemoveAll();
    mPreviousTop = nullptr;
}

// ---- Update ----

void NMenuMgr::Update(float engineTime)
{
    mNow = engineTime;
    mRequestsAllowed = false;
    // Requests made during a fade-out join the queue and are applied together when it ends. One
    // made during a fade-in does not wait for the fade-in to finish.
    if (mFadeState != kFadingOut && mRequests.GetCount() > 0)
    {
        NMenu* top = GetTopMenu();
        // A top menu that cannot fade out lets the requests through at once.
        if (!top || !(top->mFadeOutTime > 0.0f))
            ApplyRequests();
        else
            BeginFadeOut();
    }
    // Fetched again, since ApplyRequests may have deleted the earlier top.
    NMenu* top = GetTopMenu();
    if (mFadeState != kNoFade && top)
    {
        UpdateFade();
        const float fadeTime = mFadeState == kFadingIn ? top->mFadeInTime : top->mFadeOutTime;
        // The comparison is strict: a 0.5 second fade begun at 10.0 still runs at 10.5 and ends
        // with the first update after that.
        if (fadeTime < mNow - mFadeStart)
        {
            if (mFadeState == kFadingOut)
            {
                SendToTop(kMenuFadeOutEnded);
                ApplyRequests();
            }
            else
            {
                SendToTop(kMenuFadeInEnded);
                EndFade();
            }
        }
    }
    else if (mFadeState == kNoFade)
    {
        UpdateFade();
    }
    mRequestsAllowed = true;
    // The gradient covers the whole height of the chosen resolution.
    if (mBackdrop && mBackdropShown)
    {
        const NAppScreen* game = NAppScreen::Get();
        mBackdrop->FitHeight(game ? game->GetChosenHeight() : 0);
    }
    // Computed again, because the steps above may have changed the top menu or the fade state.
    UpdateFade();
    // Sent once requests are allowed again, so a menu may open or close another from this message;
    // the next update takes the request up.
    SendToTop(kMenuFrame);
}

// Plays the queue in order within one call, so a menu can be covered before it was ever shown. It
// still gets the messages its fades would have brought: opening A and B together sends A opened,
// fade-in ended, fade-out ended and covered, and then sends B opened.
void NMenuMgr::ApplyRequests()
{
    NMenu* opened = nullptr;   // by an earlier request of this batch
    NMenu* revealed = nullptr; // by an earlier close of this batch
    bool revealedSet = false;
    for (uint32_t i = 0; i < mRequests.GetCount(); ++i)
    {
        const NMenuRequest request = mRequests[i];
        mRequests[i].menu = nullptr; // the stack owns it from here
        if (request.kind == NMenuRequest::kOpen)
        {
            if (!request.menu)
                continue;
            if (opened)
            {
                if (revealedSet && revealed == opened)
                    revealedSet = false;
                SendToTop(kMenuFadeInEnded);
                SendToTop(kMenuFadeOutEnded);
            }
            else if (revealedSet)
            {
                // A close followed by an open: the menu uncovered in between is told that its
                // fade-out is over before it is covered again.
                revealedSet = false;
                SendToTop(kMenuFadeOutEnded);
            }
            SendToTop(kMenuCovered);
            // Null when the stack was empty, which is the case in which GetBackdropOpacity lets
            // the backdrop fade in.
            mPreviousTop = GetTopMenu();
            mMenus.Add(request.menu);
            SendToTop(kMenuOpened);
            BeginFadeIn();
            opened = request.menu;
            // The first menu takes the pause and the close that empties the stack gives it back;
            // menus opened on top of others leave it alone.
            if (mMenus.GetCount() == 1)
                HoldPause();
        }
        else if (request.kind == NMenuRequest::kClose)
        {
            NMenu* top = GetTopMenu();
            if (top)
            {
                // Sent before the pop, because SendToTop reaches whichever menu is last in the
                // stack; after the pop the same call reaches the menu below.
                SendToTop(kMenuClosing);
                mPreviousTop = top;
                mMenus.RemoveAt(mMenus.GetCount() - 1);
                delete top;
                SendToTop(kMenuRevealed);
            }
            revealed = GetTopMenu();
            revealedSet = true;
            // Needed ahead of BeginFadeIn, which leaves the state untouched when the stack is
            // empty or the revealed menu has no fade-in time; the finished fade-out would
            // otherwise stay on.
            ResetFade();
            UpdateSlideOffset();
            BeginFadeIn();
            if (mMenus.GetCount() == 0)
                ReleasePause();
        }
        else if (request.kind == NMenuRequest::kCloseAll)
        {
            // Closes from the top down. The menus underneath get their closing message but are not
            // told that they were revealed.
            while (NMenu* top = GetTopMenu())
            {
                SendToTop(kMenuClosing);
                mPreviousTop = top;
                mMenus.RemoveAt(mMenus.GetCount() - 1);
                delete top;
            }
            ResetFade();
            UpdateSlideOffset();
            ReleasePause();
        }
    }
    mRequests.RemoveAll();
    // The queue is already cleared here, so listeners find the stack as the batch left it.
    mAppliedListeners.InvokeVoid(*this);
}

void NMenuMgr::BeginFadeIn()
{
    NMenu* top = GetTopMenu();
    if (!top || !(top->mFadeInTime > 0.0f))
        return;
    if (top->mFadesToSkip > 0)
    {
        // Shown at once.
        --top->mFadesToSkip;
        EndFade();
        return;
    }
    mFadeState = kFadingIn;
    mFadeStart = mNow;
    UpdateFade();
}

void NMenuMgr::BeginFadeOut()
{
    NMenu* top = GetTopMenu();
    if (!top || !(top->mFadeOutTime > 0.0f))
        return;
    // A skipped fade-out is tried again by the next update.
    if (top->mFadesToSkip > 0)
    {
        --top->mFadesToSkip;
        return;
    }
    mFadeState = kFadingOut;
    mFadeStart = mNow;
    UpdateFade();
}

// Works from mNow and mFadeStart alone, so it can run several times in one update. Without a menu
// or a fade the value is 1. Half a second into a 2 second fade-in gives 0.25, into a fade-out of
// that length 0.75.
void NMenuMgr::UpdateFade()
{
    mFade = 1.0f;
    NMenu* top = GetTopMenu();
    if (top)
    {
        float fade = 1.0f;
        if (mFadeState == kFadingIn)
            fade = (mNow - mFadeStart) / top->mFadeInTime;
        else if (mFadeState == kFadingOut)
            fade = 1.0f - (mNow - mFadeStart) / top->mFadeOutTime;
        // Written as a negation so that a NaN, from 0 / 0, also becomes 0.
        if (!(fade > 0.0f))
            fade = 0.0f;
        else if (fade >= 1.0f)
            fade = 1.0f;
        mFade = fade;
        // The menu is given a copy to adjust: the alpha follows it, while the slide and the
        // backdrop keep the plain mFade. The cast truncates, so 0.5 gives 127.
        float adjusted = mFade;
        top->AdjustFade(adjusted);
        mFadeColor.a = static_cast<uint8_t>(static_cast<int32_t>(adjusted * 255.0f));
    }
    UpdateSlideOffset();
}

void NMenuMgr::UpdateSlideOffset()
{
    NMenu* top = GetTopMenu();
    if (top && top->OverridesSlide(mDirection, mFadeState))
    {
        mSlideOffset = 0.0f;
        return;
    }
    float t = (1.0f - mFade) * (1.0f - mFade);
    t = t * t;
    if (mDirection == kForward)
        mSlideOffset = mFadeState == kFadingIn ? t : -t;
    else if (mDirection == kBack)
        mSlideOffset = mFadeState == kFadingIn ? -t : t;
    else
        mSlideOffset = 0.0f;
}

// Leaves mSlideOffset as it was, so callers follow it with UpdateSlideOffset.
void NMenuMgr::ResetFade()
{
    mFadeStart = 0.0f;
    mFade = 1.0f;
    mFadeColor = NColor32(255, 255, 255, 255);
    mFadeState = kNoFade;
}

void NMenuMgr::EndFade()
{
    ResetFade();
    UpdateSlideOffset();
}

void NMenuMgr::HoldPause()
{
    mBackdropShown = true;
    if (mBackdrop)
        mBackdrop->SetVisible(true);
    RequestPause(true);
}

void NMenuMgr::ReleasePause()
{
    mBackdropShown = false;
    if (mBackdrop)
        mBackdrop->SetVisible(false);
    RequestPause(false);
}

// ---- Input ----

void NMenuMgr::ProcessInput()
{
    static const MenuControls controls;
    float position[2] = {0.0f, 0.0f};
    NAppScreen* game = NAppScreen::Get();
    if (game)
        game->GetMousePosition(position);

    // A menu that is fading gets no input at all; presses made meanwhile are not kept for later.
    if (mFadeState == kNoFade)
    {
        NControlMgr* registry = NControlMgr::GetInstance();
        const NInputHandler* input = NInputHandler::GetInstance();
        // Opposite directions pressed together add up to 0 and send neither message.
        const float horizontal = (registry->IsPressedRepeat(controls.group, controls.right) ? 1.0f : 0.0f) +
                                 (registry->IsPressedRepeat(controls.group, controls.left) ? -1.0f : 0.0f);
        const float vertical = (registry->IsPressedRepeat(controls.group, controls.down) ? 1.0f : 0.0f) +
                               (registry->IsPressedRepeat(controls.group, controls.up) ? -1.0f : 0.0f);
        bool next = registry->IsPressedRepeat(controls.group, controls.next);
        bool accept = registry->IsPressed(controls.group, controls.accept, kPressThreshold);
        const bool cancel = registry->IsPressed(controls.group, controls.cancel, kPressThreshold);
        // Alt+Enter toggles fullscreen, Shift+Tab is not "next".
        if (input->IsKeyDown(input->KeyCodeOf(kKeyLeftAlt)) || input->IsKeyDown(input->KeyCodeOf(kKeyRightAlt)))
            accept = false;
        if (input->IsKeyDown(input->KeyCodeOf(kKeyLeftShift)) || input->IsKeyDown(input->KeyCodeOf(kKeyRightShift)))
            next = false;

        SendToTop(kMenuInputBegin);
        if (horizontal >= 0.5f || horizontal <= -0.5f)
            SendToTop(horizontal > 0.0f ? kMenuRight : kMenuLeft);
        if (vertical >= 0.5f || vertical <= -0.5f)
            SendToTop(vertical > 0.0f ? kMenuDown : kMenuUp);
        if (next)
            SendToTop(kMenuNext);
        if (accept)
            SendToTop(kMenuAccept);
        if (cancel)
            SendToTop(kMenuCancel);
        if (registry->GetActiveInputKind() == NControlBinding::kKeyboardMouse)
        {
            NMenuPointerEvent pointer;
            pointer.x = position[0];
            pointer.y = position[1];
            pointer.dx = position[0] - mLastPointer[0];
            pointer.dy = position[1] - mLastPointer[1];
            pointer.clicked = registry->IsPressed(controls.group, controls.click, kPressThreshold);
            pointer.dragging =
                registry->IsHeld(controls.group, controls.click, kPressThreshold) && !pointer.clicked;
            pointer.released = registry->IsReleased(controls.group, controls.click, kPressThreshold);
            // A button held on a resting mouse sends nothing: dragging reaches the menu only along
            // with movement.
            if (pointer.clicked || pointer.released || pointer.dx * pointer.dx + pointer.dy * pointer.dy > kMovedSquared)
                SendToTop(kMenuPointer, &pointer);
        }
        SendToTop(kMenuInputEnd);
    }
    // Stored during fades and for other input kinds too, so the next movement is measured from the
    // previous call and does not jump.
    mLastPointer[0] = position[0];
    mLastPointer[1] = position[1];
}

// ---- Reading ----

NMenu* NMenuMgr::GetTopMenu() const
{
    const uint32_t count = mMenus.GetCount();
    return count > 0 ? mMenus[count - 1] : nullptr;
}

// An active item that takes input gets every message in place of the menu, the life-cycle ones
// included. NMenuItem::HandleInput passes kinds from 12 up to its owner, and an override has to do
// the same if the menu is to hear of them.
void NMenuMgr::SendToTop(int32_t message, const NMenuPointerEvent* pointer)
{
    NMenu* top = GetTopMenu();
    if (!top)
        return;
    NMenuItem* active = top->GetItem(top->mActive);
    if (active && active->TakesInputWhenActive())
        active->HandleInput(message, pointer);
    else
        top->HandleInput(message, pointer);
}

// Here left estimates how many menus are involved once the queue is played. One menu with another
// open queued gives 2, so the backdrop stays solid while they change places. A queued CloseAll
// sets it to 1, so the backdrop can fade with the last top menu, unless an open queued behind it
// raises the count to 2 again.
float NMenuMgr::GetBackdropOpacity() const
{
    float opacity = mMenus.GetCount() > 0 ? 1.0f : 0.0f;
    int32_t left = static_cast<int32_t>(mMenus.GetCount());
    for (const NMenuRequest& request : mRequests)
    {
        if (request.kind == NMenuRequest::kOpen)
            ++left;
        else if (request.kind == NMenuRequest::kCloseAll)
            left = 1;
    }
    NMenu* top = GetTopMenu();
    if (left == 1 && top)
    {
        // Fades in only for a menu opened on an empty stack; after another menu the backdrop is
        // already there.
        if (mFadeState == kFadingIn && top->FadesBackdropIn() && !mPreviousTop)
            opacity = mFade;
        else if (mFadeState == kFadingOut && top->FadesBackdropOut())
            opacity = mFade;
    }
    if (top)
        top->AdjustBackdropOpacity(opacity, 0);
    return opacity;
}

// Queued opens count at once, while queued closes are not taken off until they are applied: two
// open menus with one open and one close waiting give 3.
int32_t NMenuMgr::CountBlockingMenus() const
{
    int32_t count = static_cast<int32_t>(mMenus.GetCount());
    for (const NMenuRequest& request : mRequests)
    {
        if (request.kind == NMenuRequest::kOpen)
            ++count;
    }
    return count;
}
