// The frame loop: events, timing with its fixed steps, the per-frame and
// per-step updates, rendering and presentation, and typed text.

#include "app/EngineSettings.h"
#include "app/KeyCodes.h"
#include "app/NBaseGame.h"
#include "app/NRenderDevice.h"
#include "app/NTextInputListener.h"
#include "app/NWindow.h"
#include "app/NWindowShell.h"
#include "core/NLog.h"
#include "core/NTaskList.h"
#include "core/NTempStringPool.h"
#include "core/NTickMgr.h"
#include "core/TextFormat.h"
#include "platform/Platform.h"

#include <cstdio>
#include <cstring>

namespace
{
// Runs the program from start-up to shutdown as a loop: each turn reads the window system's
// events, advances the clock, runs the fixed steps that are due, updates, draws and hands out
// typed text. UpdateTiming has to come first in a frame, because the later stages read their times
// and step count from mClock. Text read from events waits in mTextQueue until DispatchTextInput
// gives it to the listener added last. Drawing and presenting are separate steps, so a frame can
// be shown right after it is drawn or at the start of the next frame's drawing.
constexpr uint8_t kWhite[4] = {255, 255, 255, 255};
constexpr uint8_t kStopwatchColor[4] = {0, 128, 255, 255};

// What asked for the end that event (a close or a quit) brings.
const char* EndCauseOf(const NAppEvent& event)
{
    if (event.kind == NAppEvent::kClose)
        return event.altF4 ? "Alt+F4" : "the window's close request";
    if (const char* signal = PlatformQuitSignalName())
        return signal;
    return "the window system's request to end the program";
}
} // namespace

int NBaseGame::run(const char* commandLine)
{
    mCommandLine = commandLine ? commandLine : "";
    preinit();
    // Either stage can fail the start, so the result is tested after each, and init does not run
    // on top of a failed preinit.
    if (!HasStartFailed())
        init();
    if (HasStartFailed())
    {
        // No window to run frames in: say why and end, saving nothing.
        AbandonStart();
        return 1;
    }
    postinit();
    // The end is noticed only here, between frames: a Quit called inside RunFrame lets the rest of
    // that frame run before the loop stops.
    while (PumpEvents())
        RunFrame();
    shutdown();
    return 0;
}

void NBaseGame::RunFrame()
{
    UpdateTiming();
    // Timing, which also runs the frame group's ticks and tasks, and typed text go on even when
    // the shell holds back updates; only the fixed steps, updates and drawing are skipped.
    if (ShouldUpdate())
    {
        for (int32_t i = 0; i < mClock.mStepCount; ++i)
        {
            // The time moves before the step, so a step sees the time at its own end. With a step
            // of 0.01, a count of 3 and a start at 1.00, the steps run at 1.01, 1.02 and 1.03.
            mClock.mFixedTime += mClock.mFixedStepLength;
            FixedUpdate();
        }
        bool fixed = false;
        float step = 0.0f;
        GetFixedGameStep(fixed, step);
        // Placed after the fixed steps and before Update, so that the render time is ready for
        // everything the frame updates and draws.
        mClock.ComputeRenderTime(fixed, step);
        Update();
        LateUpdate();
        PreRender();
        // The window system may have put the game window over it meanwhile.
        if (mSplashWindow)
            mSplashWindow->Raise();
        RenderFrame();
        PostRender();
        // The game window's first frame is on the screen: the splash gives way.
        if (mSplashWindow && mPresented)
        {
            // mPresented becomes true only when a drawn frame has been presented, not when one has
            // merely been drawn. With delayed presentation the splash therefore stays at least one
            // frame longer.
            mSplashWindow->Hide();
            delete mSplashWindow;
            mSplashWindow = nullptr;
        }
        if (mTitleFramePending && mPresented)
        {
            // The pending flag is cleared and the shown flag set together, so the line is logged
            // once; AdvanceIntroSplash checks the shown flag before asking again.
            mTitleFramePending = false;
            mTitleFrameShown = true;
            LogStep(FormatTempString("#### The title's first frame is on the screen, %.3f seconds into start-up",
                                     SecondsIntoStartup()),
                    true);
        }
    }
    // If the console was open, Update has already emptied the queue and this call finds nothing to
    // do.
    DispatchTextInput();
    YieldTimeSlice();
}

void NBaseGame::YieldTimeSlice()
{
    PlatformYield();
}

bool NBaseGame::PumpEvents()
{
    bool result = !IsExiting();
    if (!mPlatform)
        return result;
    // News of the window and the display is read whole first and followed
    // once (FollowWindowSystem): a burst of it costs the frame one look.
    bool displayNews = false;
    NAppEvent event;
    // The loop drains the queue even after a close or quit, and no later event sets the result
    // back to true.
    while (mPlatform->PollEvent(event))
    {
        switch (event.kind)
        {
        case NAppEvent::kResized:
            // A resize needs no mark of its own: FollowWindowSystem runs after every pump that
            // does not end the program, whether or not there was news.
            break;
        case NAppEvent::kMaximized:
            mMaximized = true;
            break;
        case NAppEvent::kRestored:
            mMaximized = false;
            break;
        case NAppEvent::kDisplayChanged:
            displayNews = true;
            break;
        case NAppEvent::kClose:
        case NAppEvent::kQuit:
            // The system's quit (SIGTERM, logout) ends the program like the
            // close button instead of leaving it unstoppable.
            OnCloseRequested();
            Quit(EndCauseOf(event));
            result = false;
            break;
        case NAppEvent::kTextEditing:
            // Text still being composed goes straight to the listener added last, while finished
            // text is queued. With no listener it is dropped.
            if (mTextListeners.GetCount() > 0)
                mTextListeners[mTextListeners.GetCount() - 1]->OnTextEditing(event);
            break;
        case NAppEvent::kTextInput:
        {
            // Every event counts: long texts arrive in several events of one
            // millisecond, and a fast typist's "ll" as two equal ones.
            QueuedText queued;
            memcpy(queued.text, event.text, sizeof(queued.text));
            // The copy takes the whole buffer, so the last byte is forced to zero in case the text
            // filled it.
            queued.text[sizeof(queued.text) - 1] = '\0';
            queued.key = event.key;
            mTextQueue.Add(queued);
            break;
        }
        case NAppEvent::kNone:
            break;
        }
    }
    if (result)
        FollowWindowSystem(displayNews);
    return result;
}

bool NBaseGame::ShouldUpdate()
{
    NWindowShell* shell = GetWindowShell();
    return !shell || shell->ShouldUpdate();
}

void NBaseGame::AdvanceFrameTimer()
{
    gTimer.Update();
}

void NBaseGame::UpdateTiming()
{
    AdvanceFrameTimer();
    mClock.BeginFrame(static_cast<float>(gTimer.GetElapsed()), static_cast<float>(gTimer.GetLastDelta()));
    // Must stand between BeginFrame and AdvanceEngineTime: during start-up the check sets the
    // delta to zero, and this has to happen before the delta is added to the engine time.
    CheckStartupThrottling(&mClock.mEngineDelta);
    mClock.AdvanceEngineTime();

    if (IsMenuBlocking())
    {
        // A blocking menu holds only the game's clock. Input, controls, ticks, tasks and menus
        // below run on engine time, so the menu itself stays alive.
        mClock.HoldGame();
    }
    else
    {
        bool fixed = false;
        float step = 0.0f;
        GetFixedGameStep(fixed, step);
        mClock.RunGameTime(GetTimeScale(), fixed, step);
    }

    const float engineDelta = mClock.mEngineDelta;
    if (mServices.input)
        mServices.input->Frame(engineDelta);
    if (mServices.controls)
        mServices.controls->Update(engineDelta, mClock.mEngineTime, kFrameGroup);
    // Temporary strings live until the next frame's timing, so a pointer into the pool must not be
    // kept across frames. Freeing comes before the ticks and tasks, which may make new ones for
    // this frame.
    NTempStringPool::GetInstance()->FreeAll();
    NTickMgr::GetInstance()->Tick(engineDelta, kFrameGroup);
    NTaskList::GetInstance()->Update(kFrameGroup, mClock.mEngineTime, engineDelta);
    if (mServices.menus)
        mServices.menus->Update(mClock.mEngineTime);
}

void NBaseGame::GetFixedGameStep(bool& fixed, float& step)
{
    step = mClock.mFixedGameStep;
    fixed = step > 0.0f;
    float recorderStep = 0.0f;
    // An active recorder overrides the setting, even when the game otherwise runs without a fixed
    // step.
    if (mServices.recorder && mServices.recorder->Active(&recorderStep))
    {
        fixed = true;
        step = recorderStep;
    }
}

// Holds the engine's time still while start-up makes the frames uneven, by setting the delta to
// zero until the threshold is reached. After that it returns at once for the rest of the run.
void NBaseGame::CheckStartupThrottling(float* engineDelta)
{
    if (mThrottlingEnded)
        return;
    const bool fastFrame = mClock.mTrueDelta < 0.1f;
    const bool lateEnough = mClock.mAbsoluteTime > 5.0f;
    const float averageRate = mClock.GetAverageRate();
    const bool steadyRate = averageRate > 10.0f;
    // A quick frame counts only with a steady average. A delta of 0.016 at an average of 40 ends
    // the throttling; the same delta at an average of 8 does not, until the absolute time passes 5
    // seconds and ends it regardless.
    if ((fastFrame && steadyRate) || lateEnough)
    {
        if (IsLoggingEnabled())
        {
            char text[512];
            snprintf(text, sizeof(text),
                     "#### Startup throttling threshold reached.\r\n####     True delta: %f (%s)\r\n####     True "
                     "absolute: %f (%s)\r\n####     Average FPS: %f (%s)",
                     mClock.mTrueDelta, fastFrame ? "MET" : "not met", mClock.mAbsoluteTime,
                     lateEnough ? "MET" : "not met", averageRate, steadyRate ? "MET" : "not met");
            NLog::GetInstance()->Write(text);
            NLog::GetInstance()->Print(text);
        }
        mThrottlingEnded = true;
        OnStartupThrottlingEnded();
        // Returns before the delta is cleared, so the frame that reaches the threshold is the
        // first to move the engine time.
        return;
    }
    *engineDelta = 0.0f;
}

void NBaseGame::FixedUpdate()
{
    const float step = mClock.mFixedStepLength;
    if (mServices.controls)
        mServices.controls->Update(step, mClock.mFixedTime, kFixedStepGroup);
    NTickMgr::GetInstance()->Tick(step, kFixedStepGroup);
    NTaskList::GetInstance()->Update(kFixedStepGroup, mClock.mFixedTime, step);
    // Deletion waits until the controls, ticks and tasks of this step have run, and happens once
    // per step, not once per frame.
    DeleteDeadObjects();
    if (IsDebugCameraEnabled())
        UpdateDebugCamera();
}

void NBaseGame::Update()
{
    // Replies of web requests continue their exchanges here, on the main thread.
    if (mServices.online)
        mServices.online->DeliverReplies();
    mClock.RecordFrameTime();
    mClock.RecordStepCount();
    const NAppServices& s = mServices;
    // Without a key service both helpers answer false, so the shortcuts do nothing and need no
    // checks of their own.
    auto pressed = [&s](int key) { return s.keys && s.keys->Pressed(key); };
    auto held = [&s](int key) { return s.keys && s.keys->Held(key); };
    const bool alt = held(kKeyLeftAlt) || held(kKeyRightAlt);
    const bool ctrl = held(kKeyLeftCtrl) || held(kKeyRightCtrl);
    const bool devMode = EngineSettings::kDevMode.Get();

    if (mWindow)
    {
        const bool consoleOpen = s.console && s.console->IsOpen();
        const bool pausePressed = s.controls && s.controls->Pressed(FixedName<"General">(), FixedName<"Pause">());
        const bool consolePressed =
            s.controls && s.controls->Pressed(FixedName<"Utility">(), FixedName<"OpenConsole">());
        // With the console open, Pause closes it instead of opening the pause menu. While the
        // input capture menu is open the console key does not count here, and the branches below
        // are tried instead.
        if ((consolePressed && !mInputCaptureMenuOpen) || (pausePressed && consoleOpen))
        {
            // Demo mode can refuse the console, but the press is still used up: neither the pause
            // menu nor the menus' input is reached in that frame.
            const bool allowed = !EngineSettings::kDemoMode.Get() || IsConsoleAllowedInDemoMode();
            if (allowed && s.console)
                s.console->Toggle();
        }
        else if (!IsMenuBlocking())
        {
            if (pausePressed && s.menus)
                s.menus->OpenPause();
        }
        else if (!consoleOpen && s.menus)
        {
            // Menus get their input only while the console is closed, so one key press does not
            // act on both.
            s.menus->HandleInput();
        }

        // The key combination is also looked for here, besides the close event in PumpEvents; both
        // ways call OnCloseRequested before Quit.
        if (alt && pressed(kKeyF4))
        {
            OnCloseRequested();
            Quit("Alt+F4");
        }
        if (devMode && ctrl)
        {
            if (pressed(kKeyM))
            {
                EngineSettings::kMute.Set(!EngineSettings::kMute.Get());
                ApplyAudioSettings();
                SaveConfig();
            }
            if (pressed(kKeyF))
            {
                EngineSettings::kShowFPS.Set(!EngineSettings::kShowFPS.Get());
                SaveConfig();
            }
            if (pressed(kKeyR) && s.recorder)
            {
                s.recorder->SetStep(mClock.mRecordStep);
                s.recorder->ToggleRecording();
            }
            if (pressed(kKeyP) && s.recorder)
                s.recorder->TogglePlayback();
        }
        // Every tap toggles, however many a slow frame holds, in the frames
        // that follow: an even count leaves the mode as it was.
        if (s.keys)
            mFullscreenTaps += s.keys->PressesWithAlt(kKeyReturn) + s.keys->PressesWithAlt(kKeyKeypadEnter);
        if (mFullscreenTaps > 0)
        {
            // Only one tap is spent per frame, and the rest stay counted: three taps found in one
            // frame toggle now and in the two frames after it.
            --mFullscreenTaps;
            LogLine("************************** Alt + Enter **************************");
            ToggleFullscreen();
        }
        if (pressed(kKeyLeftGui) || pressed(kKeyRightGui))
            LogLine("************************** Windows key **************************");
        if (alt && pressed(kKeyR) && s.render)
            s.render->DumpRenderStates();
    }

    DrawOverlays(devMode, alt);

    if (s.console && s.console->IsOpen())
    {
        // The frame's typed text goes in before the console's keys act: a
        // slow frame may hold a line's last characters and its Return both.
        DispatchTextInput();
        s.console->Draw();
    }
}

// Looks a label up on first use and then returns the caller's buffer as filled. Each label needs
// its own buffer and its own bit below 32; two labels sharing a bit would leave one buffer
// unfilled. While the bit is set, a change of language does not reach the label.
const char* NBaseGame::OverlayLabel(char* buffer, size_t size, uint32_t bit, NHashedString key)
{
    if ((mLoadedLabels & (1u << bit)) == 0)
    {
        NLocalizationServices* localization = mServices.localization;
        const NString text =
            localization ? localization->GetString(FixedName<"General">(), gNullNameId, key) : NString(key);
        // Copied through "%s" so that percent signs in the label survive: the stopwatch and lap
        // labels are used as formats later.
        snprintf(buffer, size, "%s", text.GetText());
        mLoadedLabels |= 1u << bit;
    }
    return buffer;
}

void NBaseGame::DrawOverlays(bool devMode, bool alt)
{
    const NAppServices& s = mServices;
    auto pressed = [&s](int key) { return s.keys && s.keys->Pressed(key); };
    if (s.assets)
    {
        char line[64];
        if (EngineSettings::kShowFPS.Get())
        {
            char fps[40];
            snprintf(fps, sizeof(fps), "%s: %d\n", OverlayLabel(mFpsLabel, sizeof(mFpsLabel), 0, FixedName<"FPS">()),
                     static_cast<int>(mClock.GetAverageRate()));
            s.assets->DrawOverlayText(0, fps, kWhite);
        }
        if (EngineSettings::kMute.Get())
            s.assets->DrawOverlayText(1, OverlayLabel(mMuteLabel, sizeof(mMuteLabel), 1, FixedName<"Mute">()), kWhite);
        if (devMode)
        {
            const int32_t mode = s.recorder ? s.recorder->Mode() : 0;
            if (mode == 1)
                s.assets->DrawOverlayText(2, OverlayLabel(mRecordLabel, sizeof(mRecordLabel), 2, FixedName<"RM_Rec">()),
                                          kWhite);
            else if (mode == 2)
                s.assets->DrawOverlayText(2, OverlayLabel(mPlayLabel, sizeof(mPlayLabel), 3, FixedName<"RM_Play">()),
                                          kWhite);

            uint32_t base = 0;
            // The sign chooses the display: negative draws nothing, 0 prints the text for no base,
            // and a positive result prints the base in hexadecimal. With the setting off, -1 is
            // used without asking.
            const int32_t basing =
                EngineSettings::kShowPlayerBase.Get() ? GetBasingState(GetPlayerHandle(), &base) : -1;
            if (basing >= 0)
            {
                // Looked up every frame.
                const NString baseLabel =
                    s.localization ? s.localization->GetString(FixedName<"General">(), gNullNameId, FixedName<"Base">())
                                   : NString("Base");
                if (basing > 0)
                    snprintf(line, sizeof(line), "%s: 0x%08x", baseLabel.GetText(), base);
                else
                {
                    const NString noBase =
                        s.localization
                            ? s.localization->GetString(FixedName<"General">(), gNullNameId, FixedName<"NoBase">())
                            : NString("NoBase");
                    snprintf(line, sizeof(line), "%s: %s", baseLabel.GetText(), noBase.GetText());
                }
                s.assets->DrawOverlayText(3, line, kWhite);
            }
        }
    }

    // Only the stopwatch and its shortcuts follow. Leaving developer mode during a capture freezes
    // and hides it, but the time and laps are kept for when the mode returns.
    if (!devMode)
        return;
    if (alt && pressed(kKeyT))
        ToggleTimeCapture();
    if (alt && pressed(kKeyP) && mCapturing)
        mCapturePaused = !mCapturePaused;
    if (alt && pressed(kKeyL))
        CaptureTime();
    if (alt && pressed(kKeyR))
        ClearTimeCapture();
    if (!mCapturing)
        return;
    // Adds engine time, so slow motion or a menu that holds the game does not slow the stopwatch.
    if (!mCapturePaused)
        mCaptureTime += mClock.mEngineDelta;
    if (!s.assets)
        return;
    const char* stopwatch = OverlayLabel(mStopwatchLabel, sizeof(mStopwatchLabel), 4, FixedName<"Stopwatch">());
    const char* lap = OverlayLabel(mLapLabel, sizeof(mLapLabel), 5, FixedName<"Lap">());
    // The labels are formats; one that asks for other arguments is shown as
    // text followed by the values.
    char text[1024];
    int used = IsFormatOf(stopwatch, "f") ? snprintf(text, sizeof(text), stopwatch, mCaptureTime)
                                          : snprintf(text, sizeof(text), "%s %f", stopwatch, mCaptureTime);
    // The lap format takes the lap number, the time and the split, in that order.
    const bool lapIsFormat = IsFormatOf(lap, "dff");
    // snprintf returns the length the whole text would have had, so used can pass the end of the
    // buffer, and it is negative on an error. Testing it before each write keeps the offset and
    // the remaining size valid; laps that no longer fit are left out.
    for (uint32_t i = 0; i < mLaps.GetCount() && used >= 0 && used < static_cast<int>(sizeof(text)); ++i)
    {
        const int number = static_cast<int>(i + 1);
        // The split is the distance from the lap before: laps at 2.0 and 3.5 give 1.5 for the
        // second. The first lap has none before it and shows 0.
        const float split = i > 0 ? mLaps[i] - mLaps[i - 1] : 0.0f;
        used += snprintf(text + used, sizeof(text) - used, "\n");
        if (used >= static_cast<int>(sizeof(text)))
            break;
        used += lapIsFormat ? snprintf(text + used, sizeof(text) - used, lap, number, mLaps[i], split)
                            : snprintf(text + used, sizeof(text) - used, "%s %d: %f (%f)", lap, number, mLaps[i], split);
    }
    s.assets->DrawOverlayText(3, text, kStopwatchColor);
}

// This group runs on game time, unlike the frame group in UpdateTiming, which runs on engine time.
void NBaseGame::LateUpdate()
{
    NTickMgr::GetInstance()->Tick(mClock.mGameDelta, kLateGroup);
    NTaskList::GetInstance()->Update(kLateGroup, mClock.mGameTime, mClock.mGameDelta);
}

void NBaseGame::RenderFrame()
{
    if (IsExiting() || !mDevice || !mDevice->IsInitialised())
        return;
    // A lost device is only reset in this frame; drawing is tried again in the next one.
    if (mDevice->IsDeviceLost())
    {
        LogLine("### Resetting due to inability to render due to lost device");
        ResetRenderer();
        return;
    }
    int shownWidth = 0;
    int shownHeight = 0;
    if (mWindow)
        mWindow->GetShownSize(shownWidth, shownHeight);
    // Read once and used at both places below, so the presentation comes either before the drawing
    // or after it within one frame.
    const bool delayPresentation = EngineSettings::kDelayPresentation.Get();
    // The frame drawn last time, if there was one.
    if (delayPresentation)
        PresentDrawnFrame(DrawnFor(shownWidth, shownHeight));
    // The window's back buffer takes the window's new size only as the
    // drawing context takes the window up: drawn before, the frame would be
    // cut to the old size, or stand in a corner of the buffer. After the
    // presentation, which shows the buffer as it was drawn.
    if (shownWidth != mTakenUpWidth || shownHeight != mTakenUpHeight)
    {
        // The size is remembered with the call, so the device is asked again only when the
        // window's shown size differs from the one last taken up.
        mDevice->TakeUpResizedWindow();
        mTakenUpWidth = shownWidth;
        mTakenUpHeight = shownHeight;
    }
    mDevice->BeginScene();
    if (mServices.render)
        mServices.render->RenderPasses();
    else
    {
        // Without a render path the frame is the final clear alone.
        uint8_t rgba[4];
        GetBackgroundColor(rgba);
        mDevice->Clear(true, true, rgba, 1.0f);
    }
    mDevice->EndScene();
    mDrawn = true;
    mFrameWidth = mDrawnWidth;
    mFrameHeight = mDrawnHeight;
    if (!delayPresentation)
        PresentDrawnFrame(DrawnForTheWindow());
}

void NBaseGame::PresentDrawnFrame(bool forTheWindow)
{
    // Only a frame drawn for the window as it is reaches the screen: one
    // drawn for another size would show cut, or in a corner. The device
    // hears of a frame withheld all the same: its next frame draws whole.
    if (!forTheWindow)
    {
        // Before the first frame is drawn there is nothing to withhold, so the device is not told.
        if (mDrawn)
            mDevice->WithholdFrame();
        return;
    }
    mDevice->Present();
    // Presenting before anything has been drawn does not count as a shown frame, which keeps
    // RunFrame from removing the splash too early.
    mPresented = mDrawn;
}

void NBaseGame::DispatchTextInput()
{
    for (const QueuedText& text : mTextQueue)
    {
        // Text that finds no listener is dropped, because the queue is emptied below in any case.
        // The test is repeated for each text since a listener may remove itself or add another
        // while handling one; the rest then goes to whichever is last.
        if (mTextListeners.GetCount() == 0)
            break;
        NAppEvent event;
        event.kind = NAppEvent::kTextInput;
        memcpy(event.text, text.text, sizeof(event.text));
        event.key = text.key;
        mTextListeners[mTextListeners.GetCount() - 1]->OnTextInput(event);
    }
    mTextQueue.SetCount(0);
}

void NBaseGame::ToggleTimeCapture()
{
    mCapturing = !mCapturing;
    // A capture starts paused at zero, so the time runs only after the pause shortcut is used.
    // Switching it off clears the laps and the time as well.
    mCapturePaused = true;
    mLaps.Clear();
    mCaptureTime = 0.0f;
}

void NBaseGame::CaptureTime()
{
    if (!mCapturing)
        return;
    // A lap must be later than the one before, so asking twice while paused adds only one. The
    // laps are therefore strictly rising, and the splits after the first are positive.
    if (mLaps.GetCount() == 0 || mCaptureTime > mLaps[mLaps.GetCount() - 1])
        mLaps.Add(mCaptureTime);
}

void NBaseGame::ClearTimeCapture()
{
    if (!mCapturing)
        return;
    // The capture and pause states are left alone, so a running stopwatch carries on from zero.
    mLaps.Clear();
    mCaptureTime = 0.0f;
}
