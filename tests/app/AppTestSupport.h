#pragma once
// Fakes for the application framework's seams: a window system with one
// display and a scripted event queue, a window that records what was asked of
// it, a drawing device that counts its calls, and an application whose frame
// timer is driven by counter readings the test gives. Each test makes its own
// TestGame; the fixture deletes it and the settings store afterwards.

#include "app/NAppPlatform.h"
#include "app/NBaseGame.h"
#include "app/NRenderDevice.h"
#include "app/NWindow.h"
#include "core/NTimer.h"
#include "data/NConfigVar.h"
#include "tests/support/NameRegistryKeeper.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// What a window system does with a fullscreen request.
enum class FullscreenAnswer
{
    kTakes,           // the window covers its display
    kRefusesSilently, // nothing changes, yet the request reports success
    kRefuses,         // the request fails
    // Nobody answers the request, and a window placed over the display is
    // shrunk to leave rows for a panel (FakeWindow::mLargest), as a window
    // manager that keeps a panel does.
    kShrinks,
};

class FakeWindow : public NWindow
{
public:
    explicit FakeWindow(const NRect* display = nullptr) : mDisplay(display) {}

    void Show() override { mShown = true; }
    void Hide() override { mShown = false; }
    void Raise() override {}
    // As a window manager does, a window in fullscreen keeps its size and
    // place from before for later.
    void SetSize(int width, int height) override
    {
        if (Kept([=, this] { SetSize(width, height); }) || mFullscreen)
            return;
        mWidth = mLargest[0] > 0 && width > mLargest[0] ? mLargest[0] : width;
        mHeight = mLargest[1] > 0 && height > mLargest[1] ? mLargest[1] : height;
    }
    void GetSize(int& width, int& height) const override
    {
        width = mWidth;
        height = mHeight;
    }
    void SetPosition(int x, int y) override
    {
        if (Kept([=, this] { SetPosition(x, y); }) || mFullscreen)
            return;
        mX = x;
        mY = y;
    }
    void GetPosition(int& x, int& y) const override
    {
        x = mX;
        y = mY;
    }
    int GetDisplayIndex() const override { return 0; }
    bool SetFullscreenDesktop(bool fullscreen) override
    {
        if (Kept([=, this] { SetFullscreenDesktop(fullscreen); }))
            return true;
        if (fullscreen && mAnswer == FullscreenAnswer::kRefuses)
            return false;
        if (mAnswer == FullscreenAnswer::kShrinks)
            return true;
        const bool covers = fullscreen && mAnswer == FullscreenAnswer::kTakes && mDisplay;
        if (covers && !mFullscreen)
        {
            mWindowedWidth = mWidth;
            mWindowedHeight = mHeight;
        }
        if (covers)
        {
            mWidth = mDisplay->right - mDisplay->left;
            mHeight = mDisplay->bottom - mDisplay->top;
        }
        else if (!fullscreen && mFullscreen && mAnswer == FullscreenAnswer::kTakes)
        {
            mWidth = mWindowedWidth;
            mHeight = mWindowedHeight;
        }
        mFullscreen = fullscreen;
        return true;
    }
    void SetGrab(bool grab) override { mGrab = grab; }
    void* GetNativeHandle() const override { return nullptr; }

    // A window manager stopped a while: every request is kept, unanswered,
    // and what the window shows answers none of them meanwhile; once it goes
    // on it answers them in order, and the next look finds it settled.
    void StopManager() { mStopped = true; }
    void ContinueManager()
    {
        mStopped = false;
        std::vector<std::function<void()>> kept;
        kept.swap(mKept);
        for (const auto& answer : kept)
            answer();
    }
    Look LookAtNews() override
    {
        Look look;
        look.settled = !mStopped;
        return look;
    }

    const NRect* mDisplay;
    FullscreenAnswer mAnswer = FullscreenAnswer::kTakes;
    int mLargest[2] = {0, 0}; // the largest window the window system makes; 0 for no limit
    int mLeast[2] = {0, 0};   // the least size the window system was told
    int mWindowedWidth = 0;
    int mWindowedHeight = 0;
    bool mShown = false;
    bool mFullscreen = false;
    bool mGrab = false;
    int mWidth = 0;
    int mHeight = 0;
    int mX = 0;
    int mY = 0;

private:
    // While the window manager is stopped: keeps answer for later.
    bool Kept(std::function<void()> answer)
    {
        if (!mStopped)
            return false;
        mKept.push_back(std::move(answer));
        return true;
    }

    bool mStopped = false;
    std::vector<std::function<void()>> mKept;
};

class FakePlatform : public NAppPlatform
{
public:
    bool Init() override { return true; }
    void Shutdown() override {}
    bool GetDesktopSize(int& width, int& height) override
    {
        width = mDisplay.right;
        height = mDisplay.bottom;
        return true;
    }
    bool GetDisplayBounds(int, NRect& out) override
    {
        out = mDisplay;
        return true;
    }
    void GetDisplayModes(NArray<NDisplayMode>& out) override
    {
        for (const NDisplayMode& mode : mModes)
            out.Add(mode);
    }
    NWindow* CreateGameWindow(const char*, int width, int height, int leastWidth, int leastHeight) override
    {
        auto* window = new FakeWindow(&mDisplay);
        window->mWidth = width;
        window->mHeight = height;
        window->mLeast[0] = leastWidth;
        window->mLeast[1] = leastHeight;
        window->mAnswer = mFullscreenAnswer;
        return window;
    }
    bool PollEvent(NAppEvent& out) override
    {
        if (mEvents.empty())
            return false;
        out = mEvents.front();
        mEvents.pop_front();
        return true;
    }
    void SetRelativeMouseMode(bool relative) override { mRelative = relative; }
    void ShowCursor(bool shown) override { mCursorShown = shown; }
    void GetMouseState(int& x, int& y) override
    {
        x = mMouseX;
        y = mMouseY;
    }
    NString GetClipboardText() override { return NString(); }
    void SetClipboardText(const NString&) override {}

    NRect mDisplay{0, 0, 1920, 1080};
    FullscreenAnswer mFullscreenAnswer = FullscreenAnswer::kTakes; // of the windows made from now on
    NArray<NDisplayMode> mModes;
    std::deque<NAppEvent> mEvents;
    bool mRelative = false;
    bool mCursorShown = false;
    bool IsPointerButtonDown() override { return mButtonDown; }
    bool mButtonDown = false;
    int mMouseX = 0;
    int mMouseY = 0;
};

class FakeDevice : public NRenderDevice
{
public:
    bool Init(NWindow*, int width, int height) override
    {
        mInitialised = true;
        mWidth = width;
        mHeight = height;
        return true;
    }
    void Shutdown() override { mInitialised = false; }
    void Reset(NWindow*, int width, int height) override
    {
        ++mResets;
        mWidth = width;
        mHeight = height;
    }
    bool IsInitialised() const override { return mInitialised; }
    bool IsDeviceLost() const override { return false; }
    int32_t GetLargestTargetSide() const override { return mLargestSide; }
    void Clear(bool, bool, const uint8_t rgba[4], float) override
    {
        ++mClears;
        for (int i = 0; i < 4; ++i)
            mLastClear[i] = rgba[i];
    }
    void MakeCurrent() override {}
    void TakeUpResizedWindow() override { mFrame.push_back("take up window"); }
    void BeginScene() override { mFrame.push_back("begin scene"); }
    void EndScene() override { mFrame.push_back("end scene"); }
    void Present() override
    {
        ++mPresents;
        mFrame.push_back("present");
    }
    void WithholdFrame() override { mFrame.push_back("withhold"); }
    void SetSwapInterval(int interval) override { mSwapInterval = interval; }
    void AddResetCallbacks(Callback, Callback, Callback) override {}

    bool mInitialised = false;
    int mWidth = 0;
    int mHeight = 0;
    int mResets = 0;
    int mClears = 0;
    int mPresents = 0;
    int mSwapInterval = -1;
    int32_t mLargestSide = 0; // of a render target; 0 for no limit known
    uint8_t mLastClear[4] = {};
    std::vector<std::string> mFrame; // scene brackets, presents, frames withheld, take-ups, in order
};

// The application with a frame timer driven by the test: each frame advances
// the counter by the next delta given (1 count = 1 microsecond).
class TestGame : public NBaseGame
{
public:
    static constexpr uint64_t kFrequency = 1000000;

    TestGame()
    {
        SetPlatform(&mPlatformFake);
        gTimer.ResetAt(0, kFrequency);
    }

    // The tests add the packages they read themselves: none is required.
    void addStreamSources() override {}

    // Registers the settings the way preinit does, for a desktop of the size given.
    void RegisterSettings(int32_t desktopWidth = 1920, int32_t desktopHeight = 1080)
    {
        mDesktopWidth = desktopWidth;
        mDesktopHeight = desktopHeight;
        mDisplayBounds = NRect{0, 0, desktopWidth, desktopHeight};
        mPlatformFake.mDisplay = mDisplayBounds;
        NConfigVarMgr& vars = NConfigVarMgr::GetInstance();
        vars.SetDeferCallbacks(true);
        registerConfigVars();
        vars.SetDeferCallbacks(false);
        mForceLogging = false;
        RestartTimer();
    }

    // Makes the window and the device as init does.
    void OpenWindow()
    {
        SetRenderDevice(&mDeviceFake);
        ChooseResolution();
        setupWindow();
        mDeviceFake.Init(mWindow, mWindowWidth, mWindowHeight);
        // As the first frame's look finds the window.
        mWindow->GetShownSize(mDrawnWidth, mDrawnHeight);
        mClock.ResetHistories(GetFrameTimeHistoryLength(), GetStepCountHistoryLength());
        mRunning = true;
        RestartTimer();
    }

    // Start-up log lines bring gTimer up to the real counter: the test's
    // counter starts again from 0 afterwards.
    void RestartTimer()
    {
        mCount = 0;
        gTimer.ResetAt(0, kFrequency);
    }

    // One frame's timing with a measured delta of seconds.
    void Frame(double seconds)
    {
        mNextDelta = seconds;
        UpdateTiming();
    }

    // The loop body of run for one frame, without the event pump.
    void RunFrame(double seconds)
    {
        Frame(seconds);
        for (int32_t i = 0; i < mClock.mStepCount; ++i)
        {
            mClock.mFixedTime += mClock.mFixedStepLength;
            FixedUpdate();
        }
        mClock.ComputeRenderTime(mClock.mFixedGameStep > 0.0f, mClock.mFixedGameStep);
        Update();
        LateUpdate();
    }

    void EndThrottling() { mThrottlingEnded = true; }
    // The command line as run stores it.
    void SetCommandLine(const char* text) { mCommandLine = text; }
    void OnStartupThrottlingEnded() override { ++mThrottlingEnds; }
    FakeWindow* Window() const { return static_cast<FakeWindow*>(mWindow); }
    // The desktop's handler, or the test's stand-in when one is set.
    bool OpenInShell(const char* target) override
    {
        return mOpenInShell ? mOpenInShell(target) : NBaseGame::OpenInShell(target);
    }
    std::function<bool(const char*)> mOpenInShell;
    int32_t GetBasingState(NHandle entity, uint32_t* outBase) const override
    {
        return mBasingState ? mBasingState(entity, outBase) : NBaseGame::GetBasingState(entity, outBase);
    }
    std::function<int32_t(NHandle, uint32_t*)> mBasingState;
    void TeardownEarly() override
    {
        if (mTeardownEarly)
            mTeardownEarly();
    }
    std::function<void()> mTeardownEarly;

    bool WaitForWorkers() { return WaitForWorkerThreads(); }
    // The names cached by earlier tests keep their meaning after the registry is freed.
    void Teardown(bool workersStopped)
    {
        NameRegistryKeeper names;
        DestroyEngineSubsystems(workersStopped);
    }
    bool AreWorkersBusy() override { return mWorkersBusy; }
    double ReadShutdownClock(NTimer&) override { return mShutdownClock += 1.0; }

    FakePlatform mPlatformFake;
    FakeDevice mDeviceFake;
    int mThrottlingEnds = 0;
    bool mWorkersBusy = false;
    double mShutdownClock = 0.0;

protected:
    void AdvanceFrameTimer() override
    {
        mCount += static_cast<int64_t>(mNextDelta * kFrequency + 0.5);
        gTimer.UpdateAt(mCount);
    }

private:
    double mNextDelta = 0.0;
    int64_t mCount = 0;
};

// Each test gets a fresh settings store, a temporary user folder and deletes
// its application object at the end.
class AppTest : public ::testing::Test
{
protected:
    AppTest() { mHome.BecomeDataHome(); }
    ~AppTest() override
    {
        NCoreApp::DestroyInstance(false);
        NConfigVarMgr::DestroyInstance();
    }

    TestGame* MakeGame()
    {
        mGame = new TestGame();
        return mGame;
    }

    TempFolder mHome;
    TestGame* mGame = nullptr;
};
