#pragma once
// Cinematics: timed tasks (NTask) that play before the game starts. The
// application keeps a queue of them (NBaseGame::StartIntroSplash); each runs
// in the fixed-step phase, counts its own time and finishes when its
// duration is over or when the player skips it with Accept, Cancel or Click
// (not with Alt held). A cinematic with a confirm time asks for a second
// press, showing a prompt that names the button. When a cinematic of the
// queue ends it starts the next one, and after the last one a new game
// (quick start) or the title menu.
//
// NLeadInCinematic is a short blank pause that cannot be skipped and blocks
// the task-blockable controls while it runs. Ownership: the queue owns a
// cinematic until it becomes a task; the task list deletes it after its End.
// Main thread only.

#include "core/NHashedString.h"
#include "core/NString.h"
#include "core/NTaskList.h"
#include "ui/NLocListener.h"

// 6t^5 - 15t^4 + 10t^3, not clamped.
float SmootherStep(float t);

class NCinematic : public NTask
{
public:
    NCinematic();

    void Begin() override {}
    void End(bool) override {}
    bool Update(float, float) override { return true; }
    bool WantsUpdates() override { return true; }
    virtual float GetElapsed() const { return 0.0f; }

    float mSkipAfter = -1.0f;    // seconds from which a press skips; negative: never
    float mConfirmTime = -1.0f;  // above 0: the first press shows the prompt this long
    float mConfirmTimer = -1.0f; // seconds left on the prompt
    NLocText mSkipPrompt;        // binding text of the control that opened the prompt
    NString mPromptText;         // the prompt as drawn
};

class NIntroSplashCinematic : public NCinematic
{
public:
    NIntroSplashCinematic();

    void Begin() override;
    // Starts the next queued cinematic, a new game or the title menu.
    void End(bool interrupted) override;
    // The skip and prompt handling, then the clock; true while not finished.
    bool Update(float time, float dt) override;
    bool WantsUpdates() override;
    float GetElapsed() const override { return mElapsed; }
    virtual float GetDuration() const { return mDuration; }
    void SetDuration(float seconds) { mDuration = seconds; }
    bool IsSkipPromptShown() const { return mConfirmTimer > 0.0f; }

protected:
    float mElapsed = 0.0f;  // seconds since Begin
    float mDuration = 0.0f; // seconds
};

class NLeadInCinematic : public NIntroSplashCinematic
{
public:
    NLeadInCinematic();
};

// The control whose press opened the last skip prompt (shared by all cinematics).
NHashedString GetSkipPromptControl();
