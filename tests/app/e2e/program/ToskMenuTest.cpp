// A test build of the Marrowby_TOSK program whose application logs the menus
// and keys as MenuLog.h says, when its logo splash begins and ends (with the
// seconds of the engine's clock it ran) and which of the game's entities a
// new game spawned, so an end-to-end test
// driving the real keyboard can follow the menus and wait for each key to
// act. The logo holds its first moment until a key cuts it short: a test
// reaches it with its keys however long they take on a busy machine. With
// VELK_MENU_TEST_LOGO_RUNS set, it runs on the engine's clock instead and
// ends by itself, so that the title comes in a count of frames without a key.
// Everything else is the program's.
//
// With VELK_MENU_TEST_FRAME_MS set, each frame also waits that many
// milliseconds, as on a machine too busy to keep up: keys then go down and up
// between two frames. With VELK_MENU_TEST_FRAME_LINES set, each frame logs
// "Menu test: frame" before its keys, so that a test can count frames, and,
// where the run loaded the X reply counter (tests/support/XReplyCounter.h),
// what the main thread did so far: "Menu test: X so far: 17 replies waited
// for by ours, 4 by the GL driver, 0 events read". With
// VELK_MENU_TEST_CAPTURE naming a file, whenever that file appears holding a
// path, the back buffer of the next frame drawn at the game window's size as
// the display server has it (asked on a connection of the test build's own,
// not as the program takes its window to be) is saved there as a BMP file
// ("Menu test: back buffer saved to <path>") and the file is removed; the
// settings must delay presentation, so that the frame is still in the back
// buffer after it is drawn. A second line "hold" in the file also stops the
// program (SIGSTOP) in the next frame, once that one has presented the saved
// frame ("Menu test: holding the saved frame"), so that a test can read the
// screen while it shows it, until it sends SIGCONT; a frame asked for
// meanwhile is one drawn after that. Built with VELK_MENU_TEST_D3D9 it runs
// the Marrowby program's body instead.

#include "core/NLog.h"
#include "entity/EntitySpawn.h"
#include "game/BrackwinApp.h"
#include "game/WorldTree.h"
#ifdef VELK_MENU_TEST_D3D9
#include "programs/marrowby/MarrowbyProgram.h"
#else
#include "programs/tosk/ToskProgram.h"
#endif
#include "tests/app/e2e/WindowsOnDisplay.h"
#include "tests/app/e2e/program/BackBuffer.h"
#include "tests/app/e2e/program/MenuLog.h"
#include "tests/support/XReplyCounter.h"
#include "ui/NLogoSplashCinematic.h"

#include <GL/glx.h>
#include <dlfcn.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
// The game window's size as the display server has it, asked on a connection
// of its own, opened at the first question.
class ServerWindow
{
public:
    ServerWindow() = default;
    ~ServerWindow()
    {
        if (mDisplay)
            XCloseDisplay(mDisplay);
    }
    ServerWindow(const ServerWindow&) = delete;
    ServerWindow& operator=(const ServerWindow&) = delete;

    // False while the program has no window titled "Quendle".
    bool GetSize(int& width, int& height)
    {
        if (!mDisplay)
            mDisplay = XOpenDisplay(nullptr);
        if (!mDisplay)
            return false;
        if (mWindow == 0)
            mWindow = e2e::FindWindowOf(mDisplay, DefaultRootWindow(mDisplay), "Quendle", getpid());
        XWindowAttributes attributes{};
        if (mWindow == 0 || !XGetWindowAttributes(mDisplay, mWindow, &attributes))
        {
            mWindow = 0;
            return false;
        }
        width = attributes.width;
        height = attributes.height;
        return true;
    }

private:
    Display* mDisplay = nullptr;
    Window mWindow = 0;
};

class LoggedLogoSplash : public NLogoSplashCinematic
{
public:
    explicit LoggedLogoSplash(bool runs) : mRuns(runs) {}

    void Begin() override
    {
        NLogoSplashCinematic::Begin();
        WriteLogLine("Menu test: logo began");
    }
    // Unless it runs, its clock stands still: only a key ends it.
    bool Update(float time, float dt) override { return NLogoSplashCinematic::Update(time, mRuns ? dt : 0.0f); }
    void End(bool interrupted) override
    {
        char line[64];
        std::snprintf(line, sizeof line, "Menu test: logo ended after %.2f s", GetElapsed());
        WriteLogLine(line);
        NLogoSplashCinematic::End(interrupted);
    }

private:
    bool mRuns;
};

class MenuTestApp : public BrackwinApp
{
public:
    // frameWait: milliseconds each frame waits, 0 for none; frameLines:
    // whether each frame logs a line; logoRuns: whether the logo ends by
    // itself; capture: the file that asks for the back buffer, empty for none.
    MenuTestApp(int frameWait, bool frameLines, bool logoRuns, const char* capture)
        : mFrameWait(frameWait), mFrameLines(frameLines), mLogoRuns(logoRuns), mCapture(capture ? capture : "")
    {
    }

    void PlayIntroSplash() override { StartIntroSplash(new LoggedLogoSplash(mLogoRuns)); }

    bool StartNewGame() override
    {
        const bool started = BrackwinApp::StartNewGame();
        const std::string line = std::string("Menu test: game started with") + (mPlayer ? " player" : "") +
                                 (mWorld ? " world" : "") + (FindObjectByGuid(kWorldTreeGuid) ? " tree" : "");
        WriteLogLine(line.c_str());
        return started;
    }

    void Update() override
    {
        if (mFrameLines)
        {
            WriteLogLine("Menu test: frame");
            LogXCounts();
        }
        mMenuLog.Keys();
        BrackwinApp::Update();
        mMenuLog.Menus(mServices.console && mServices.console->IsOpen());
        if (mFrameWait > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(mFrameWait));
    }

    void PostRender() override
    {
        BrackwinApp::PostRender();
        // A frame asked for while the program is held is one drawn after it.
        if (mHolding)
            return Hold();
        if (mCapture.empty())
            return;
        std::ifstream request(mCapture);
        std::string path;
        if (!std::getline(request, path) || path.empty())
            return;
        // A frame drawn for another size than the window's has at the display
        // server is not shown: the next one that is drawn at it is saved.
        int width = 0;
        int height = 0;
        if (!mServerWindow.GetSize(width, height) || width != GetDrawnWidth() || height != GetDrawnHeight())
            return;
        std::string hold;
        mHolding = std::getline(request, hold) && hold == "hold";
        if (SaveBackBuffer(path, width, height))
            WriteLogLine(("Menu test: back buffer saved to " + path).c_str());
        std::filesystem::remove(mCapture);
    }

private:
    void LogXCounts()
    {
        if (!mXReplyCounts)
            return;
        XReplyCounts counts{};
        mXReplyCounts(&counts);
        char line[160];
        std::snprintf(line, sizeof line,
                      "Menu test: X so far: %llu replies waited for by ours, %llu "
                      "by the GL driver, %llu events read",
                      static_cast<unsigned long long>(counts.mOurs), static_cast<unsigned long long>(counts.mDriver),
                      static_cast<unsigned long long>(counts.mEvents));
        WriteLogLine(line);
    }

    // Presentation is delayed: this frame has presented the one saved.
    void Hold()
    {
        mHolding = false;
        // What was presented reaches the display server before the stop.
        glFinish();
        if (Display* drawing = glXGetCurrentDisplay())
            XSync(drawing, False);
        WriteLogLine("Menu test: holding the saved frame");
        raise(SIGSTOP);
    }

    MenuLog mMenuLog;
    int mFrameWait = 0;
    bool mFrameLines = false;
    bool mLogoRuns = false;
    std::string mCapture;
    // The X reply counter's, null when the run did not load it.
    XReplyCountsFunction* mXReplyCounts =
        reinterpret_cast<XReplyCountsFunction*>(dlsym(RTLD_DEFAULT, kXReplyCountsName));
    ServerWindow mServerWindow;
    bool mHolding = false; // the frame saved last is to be held on the screen
};
} // namespace

int main(int argc, char** argv)
{
    const char* wait = std::getenv("VELK_MENU_TEST_FRAME_MS");
    const bool frameLines = std::getenv("VELK_MENU_TEST_FRAME_LINES") != nullptr;
    const bool logoRuns = std::getenv("VELK_MENU_TEST_LOGO_RUNS") != nullptr;
    MenuTestApp* game =
        new MenuTestApp(wait ? std::atoi(wait) : 0, frameLines, logoRuns, std::getenv("VELK_MENU_TEST_CAPTURE"));
#ifdef VELK_MENU_TEST_D3D9
    return RunMarrowbyProgram(game, argc, argv);
#else
    return RunToskProgram(game, argc, argv);
#endif
}
