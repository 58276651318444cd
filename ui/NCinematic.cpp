/*
 * Runs a timed task that ends by its clock or by a skip press, then hands control back to the
 * application flow to choose what follows. Begin resets the clock, Update handles the skip, the
 * optional confirmation prompt and the elapsed time, and End advances the queue. The derived
 * constructors differ only in the values they set, so the same Update serves both. The control
 * that opened a prompt is kept in one file-level variable that all cinematics share.
 */
#include "ui/NCinematic.h"

#include "core/NTickMgr.h"
#include "app/KeyCodes.h"
#include "app/NAppFlow.h"
#include "app/NAppFrame.h"
#include "input/NControlMgr.h"
#include "input/NInputHandler.h"
#include "ui/NLocMgr.h"
#include "ui/NMenuFont.h"
#include "ui/NMenuMgr.h"

#include <cmath>

namespace
{
constexpr float kPressThreshold = 0.5f;

NHashedString sPressedControl = gNullNameId;

struct SkipControls
{
    NHashedString menus = NHashedString::FromText("Menus");
    NHashedString gameTime = NHashedString::FromText("GameTimeSubs");
    NHashedString controls[3] = {NHashedString::FromText("Accept"), NHashedString::FromText("Cancel"),
                                 NHashedString::FromText("Click")};
};

const SkipControls& Controls()
{
    static const SkipControls controls;
    return controls;
}

// Tests the controls in array order and stops at the first one pressed, so Accept wins over Click
// when both are down. The output is left untouched when none is pressed.
bool AnyPressed(NHashedString group, NHashedString* which)
{
    NControlMgr* registry = NControlMgr::GetInstance();
    for (NHashedString control : Controls().controls)
    {
        if (registry->IsPressed(group, control, kPressThreshold))
        {
            if (which)
                *which = control;
            return true;
        }
    }
    return false;
}
} // namespace

float SmootherStep(float t)
{
    // Evaluated in nested form: at t = 0.5 it gives 0.125 * (0.5 * -12 + 10) = 0.5.
    return t * t * t * (t * (6.0f * t - 15.0f) + 10.0f);
}

NHashedString GetSkipPromptControl()
{
    return sPressedControl;
}

NCinematic::NCinematic()
{
    mFinished = 0;
    mBlocking = 0;
    mPhaseMask = kFixedStepGroup;
    mDefaultId = gNullNameId;
    mDefaultPriority = -1;
}

NIntroSplashCinematic::NIntroSplashCinematic()
{
    mDefaultId = FixedName<"Intro Splash Cinematic">();
    mDefaultPriority = 0;
    // Zero makes the skip available from the first update, and the zero confirm time below lets a
    // single press finish.
    mSkipAfter = 0.0f;
    mConfirmTime = 0.0f;
}

NLeadInCinematic::NLeadInCinematic()
{
    mDuration = 0.15f;
    // The negative skip time set next fails the first test of the skip condition in Update, so
    // only this duration ends the pause.
    mSkipAfter = -1.0f;
    mConfirmTime = -1.0f;
    mBlocking = 1;
}

void NIntroSplashCinematic::Begin()
{
    mElapsed = 0.0f;
}

void NIntroSplashCinematic::End(bool)
{
    if (NAppFlow* game = NAppFlow::Get())
        game->AdvanceIntroSplash();
}

bool NIntroSplashCinematic::WantsUpdates()
{
    // A duration of zero asks for no updates. A negative one does ask, and then never ends by
    // time, because Update compares only durations of at least zero.
    return std::fabs(mDuration) > 0.0001f;
}

bool NIntroSplashCinematic::Update(float, float dt)
{
    const SkipControls& controls = Controls();
    NAppFrame* game = NAppFrame::Get();
    // Counted down before the press is examined, so a press arriving as the prompt expires opens
    // it again instead of confirming.
    if (mConfirmTimer >= 0.0f)
        mConfirmTimer -= dt;

    if (mSkipAfter >= 0.0f && mSkipAfter <= mElapsed && game && !game->IsMenuBlocking())
    {
        const NHashedString group = (mPhaseMask & kFixedStepGroup) ? controls.gameTime : controls.menus;
        bool pressed = AnyPressed(group, nullptr);
        const NInputHandler* input = NInputHandler::GetInstance();
        // Holding either Alt discards the press, so key combinations with Alt do not skip.
        if (input->IsKeyDown(input->KeyCodeOf(kKeyLeftAlt)) || input->IsKeyDown(input->KeyCodeOf(kKeyRightAlt)))
            pressed = false;
        if (pressed)
        {
            // With a confirm time of 2, the first press sets the timer to 2 and a press while it
            // is still above 0 takes the other branch and finishes. With a confirm time of 0 the
            // first press finishes.
            if (mConfirmTime > 0.0f && mConfirmTimer <= 0.0f)
            {
                mConfirmTimer = mConfirmTime;
                // Asked again of the menus group, whichever group saw the press, because the
                // binding text below is looked up in that group.
                AnyPressed(controls.menus, &sPressedControl);
            }
            else
            {
                mFinished = 1;
            }
        }
    }

    if (mConfirmTimer > 0.0f)
    {
        bool changed = false;
        const NString& binding = mSkipPrompt.GetBindingText(controls.menus, sPressedControl, changed);
        if (changed)
        {
            static const NHashedString general = NHashedString::FromText("General");
            static const NHashedString confirm = NHashedString::FromText("Confirm");
            // Plain substitution: the text is never a printf format.
            mPromptText = NLocMgr::GetInstance()->GetString(general, gNullNameId, confirm).Replace(NString("%s"), binding);
        }
        if (NMenuFont* font = NMenuMgr::GetMenuFont())
        {
            // Scales the font to 56 units and then by 0.65: a font of size 28 gets 2 * 0.65 = 1.3.
            // A size of zero would divide by zero, so it falls back to 0.65.
            const float scale = (font->GetSize() > 0.0f ? 56.0f / font->GetSize() : 1.0f) * 0.65f;
            float width = 0.0f;
            float height = 0.0f;
            font->MeasureText(mPromptText, scale, scale, width, height);
            const NColor32 white(255, 255, 255, 255);
            // Subtracting the measured size pins the text's lower right corner at (992, 736),
            // whatever its length.
            font->DrawTextShadowed(mPromptText, 992.0f - width, 736.0f - height, scale, scale, white, white, false,
                                   2.0f, 2.0f, NColor32(0, 0, 0, 255));
        }
    }

    mElapsed += dt;
    if (mDuration >= 0.0f && mDuration <= mElapsed)
        mFinished = 1;
    return mFinished == 0;
}
