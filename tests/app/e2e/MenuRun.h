#pragma once
// A run of the menu test program (tests/app/e2e/program/ToskMenuTest.cpp, of
// either build) for tests that drive its menus with the real keyboard: each
// key is tapped once, briefly, and the run waits for what that key must do
// before the next one (a menu on top and taking input, a selection, the
// console opening), as a player waits for the screen to answer.

#include "tests/app/e2e/E2ESupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace e2e
{
// The settings of a menu run: the engine's clock steps a thirtieth of a
// second a frame, and a small window; videoLines: more lines of its [Video]
// section.
inline void WriteMenuConfig(const std::filesystem::path& product, const std::string& videoLines = "")
{
    WriteConfig(product, std::string("FixedEngineFPS: 30\r\n") + kSmallWindow + videoLines);
}

// The settings of a menu run that starts in fullscreen or in a window of
// width x height, the window kept for the way back; VSync off. A run that
// saves back buffers (VELK_MENU_TEST_CAPTURE) delays presentation, so that a
// frame is still in its back buffer once drawn.
inline void WriteWindowConfig(const std::filesystem::path& product, bool fullscreen, int width, int height,
                              bool delayPresentation = false)
{
    WriteConfig(product, std::string("FixedEngineFPS: 30\r\n[Video]\r\nFullscreen: ") + (fullscreen ? "true" : "false") +
                             "\r\nWidthWindowed: " + std::to_string(width) + "\r\nHeightWindowed: " +
                             std::to_string(height) + "\r\nVSync: false\r\n" +
                             (delayPresentation ? "DelayPresentation: true\r\n" : ""));
}

// The line each program logs for Alt+Enter.
inline constexpr const char* kAltEnterLine = "************************** Alt + Enter **************************";
// The line each program logs as it takes its window manager's answer to the
// mode last asked, once the manager has handled every request of it.
inline constexpr const char* kAnswerLine = "The window manager answered: the game window is ";

class MenuRun
{
public:
    // Starts program in the user folder home, whose "Config.ini" the test
    // wrote; extra: more settings of its environment; its standard error
    // into errorFile when one is named. The log of an earlier run in the same
    // folder goes first, so its lines count for nothing.
    MenuRun(const char* program, const std::string& home, const std::vector<std::string>& extra = {},
            const std::string& errorFile = std::string())
        : mProduct(std::filesystem::path(home) / "My Games" / "Quendle"), mLog(mProduct / "Logs" / "Log.txt")
    {
        std::error_code ignored;
        std::filesystem::remove(mLog, ignored);
        mPid = Spawn(program, ChildEnvironment(home, extra), errorFile);
    }
    ~MenuRun() { Stop(); }
    MenuRun(const MenuRun&) = delete;
    MenuRun& operator=(const MenuRun&) = delete;

    void Stop()
    {
        if (mPid <= 0)
            return;
        Kill(mPid);
        mPid = -1;
    }

    // Frames run, the window has the focus and the keyboard reaches the
    // program, the logo splash began and Escape cut it short for the title
    // menu, which takes input; else the reason, with the log. The settings
    // must step the engine's clock (WriteMenuConfig).
    std::string ReachTitle()
    {
        if (mPid <= 0)
            return "not started";
        if (!WaitForText(mPid, mLog, "Menu test: logo began", kStartLimit))
            return "no logo splash:\n" + ReadWhole(mLog);
        const Window window = WaitForWindowOf(mPid, "Quendle", kStepLimit);
        if (window == 0)
            return "no window titled Quendle";
        if (!Focus(window))
            return "no focus";
        if (!WaitForKeyboard(mPid, mLog))
            return "the keyboard does not reach the program:\n" + ReadWhole(mLog);
        if (!Opens("Escape", "TitleMenu"))
            return "no title menu:\n" + ReadWhole(mLog);
        // The test build holds the logo at its first moment: only Escape ends it.
        const std::string text = ReadWhole(mLog);
        const std::string ended = "Menu test: logo ended after ";
        const size_t at = text.find(ended);
        if (at == std::string::npos || !(std::stof(text.substr(at + ended.size())) < 4.5f))
            return "Escape did not cut the logo short:\n" + text;
        return "";
    }

    // Frames run, the window titled "Quendle" (window) has the focus and the
    // keyboard reaches the program; else the reason, with the log.
    std::string TakeKeyboard(Window& window)
    {
        std::string failure;
        window = WaitUntilRunning(mPid, mLog, "Quendle", failure);
        if (window == 0)
            return failure;
        if (!Focus(window))
            return "no focus";
        if (!WaitForKeyboard(mPid, mLog))
            return "the keyboard does not reach the program:\n" + ReadWhole(mLog);
        return "";
    }

    // After a change of window mode: the window has the focus again and the
    // keyboard reaches the program, so a frame was drawn since the change.
    bool Refocus()
    {
        return Focus(WaitForWindowOf(mPid, "Quendle", kStepLimit)) && WaitForKeyboard(mPid, mLog);
    }

    // The window manager's answers the program took so far (kAnswerLine).
    size_t Answers() const { return CountOf(mLog, kAnswerLine); }
    // Waits until the program took one more answer than before: the window
    // manager has handled every request of a mode asked since then.
    bool WaitForAnswer(size_t before) { return WaitForCount(mPid, mLog, kAnswerLine, before + 1, kStepLimit); }
    // Alt+Enter, and the window manager's answer to the mode it asks for.
    bool SwitchesMode()
    {
        const size_t before = Answers();
        return Acts("alt+Return", kAltEnterLine) && WaitForAnswer(before);
    }

    // Taps key and waits for the log to gain line once more, and for the key
    // to show up again: a key down in two frames in a row is one press, so
    // the next tap of it must come after a frame that saw it up.
    bool Acts(const char* key, const std::string& line)
    {
        const std::string up = "Menu test: keys up\r\n";
        const size_t before = CountOf(mLog, line);
        const size_t ups = CountOf(mLog, up);
        return TapFor(mPid, mLog, key, line, before + 1) && WaitForCount(mPid, mLog, up, ups + 1, kStepLimit);
    }

    // From the title menu, its first entry selected, to the video settings:
    // Options, then Video; false when a step did not act.
    bool OpensVideoSettings()
    {
        return Acts("Down", SelectLine("TitleMenu", 1)) && Opens("Return", "OptionsMenu") &&
               Opens("Return", "VideoMenu");
    }

    // Taps key and waits until menu is on top again and takes input.
    bool Opens(const char* key, const char* menu) { return Acts(key, InputLine(menu)); }

    // Taps key and waits until the top menu, menu, selects another item.
    bool Selects(const char* key, const char* menu)
    {
        return Acts(key, std::string("Menu test: ") + menu + " selects ");
    }

    // The back buffer of the next frame the program draws at its window's
    // size as the display server has it, saved to frame (a name of its own
    // for each) and read back; capture: the file the run reads such requests
    // from (VELK_MENU_TEST_CAPTURE). False when none was saved.
    bool CaptureFrame(const std::string& capture, const std::string& frame, Picture& picture)
    {
        AskForFrame(capture, frame, false);
        return WaitForFrame(frame, picture);
    }

    // Asks for the back buffer of the next frame the program draws at its
    // window's size as the display server has it, as CaptureFrame; with hold,
    // the program then stops itself once the frame is on the screen
    // (WaitUntilHeld). Asked while the program is held, the frame is the
    // first it draws at its window's size when it goes on.
    static void AskForFrame(const std::string& capture, const std::string& frame, bool hold)
    {
        std::ofstream(capture + ".new") << frame << "\n" << (hold ? "hold\n" : "");
        std::filesystem::rename(capture + ".new", capture);
    }
    // The frame asked for, once saved and read back; false when none was.
    bool WaitForFrame(const std::string& frame, Picture& picture)
    {
        return WaitForText(mPid, mLog, "Menu test: back buffer saved to " + frame, kStepLimit) &&
               ReadPicture(frame, picture);
    }
    // Waits until the program has stopped itself (SIGSTOP) with the frame
    // asked for with hold on the screen, in the frame after it, which it has
    // drawn; false when it did not. It draws nothing and reads no event until
    // Continue().
    bool WaitUntilHeld()
    {
        if (!WaitForCount(mPid, mLog, "Menu test: holding the saved frame", ++mHolds, kStepLimit))
            return false;
        int status = 0;
        return waitpid(mPid, &status, WUNTRACED) == mPid && WIFSTOPPED(status);
    }
    void Continue() { kill(mPid, SIGCONT); }

    // Waits for the program to end by itself; its exit status, -1 when it
    // did not end.
    int Ends() { return EndsWhile([] { return true; }); }

    // Waits for the program to end by itself while goesOn answers true
    // (asked every 20 ms); its exit status, -1 when it did not end.
    template <class GoesOn>
    int EndsWhile(GoesOn goesOn)
    {
        const auto end = std::chrono::steady_clock::now() + kEndLimit;
        int status = 0;
        while (std::chrono::steady_clock::now() < end && goesOn())
        {
            if (waitpid(mPid, &status, WNOHANG) == mPid)
            {
                mPid = -1;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    // Taps key and waits for the program to end; its exit status, -1 when it
    // did not end.
    int EndsWith(const char* key) { return Tap(key) ? Ends() : -1; }

    // Closes the window as its close button does and waits for a clean end.
    void Close()
    {
        ASSERT_TRUE(CloseWindowOf(mPid, "Quendle"));
        int status = 0;
        ASSERT_EQ(WaitForExit(mPid, kEndLimit, status), 0) << ReadWhole(mLog);
        mPid = -1;
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    pid_t GetPid() const { return mPid; }
    const std::filesystem::path& GetLog() const { return mLog; }
    const std::filesystem::path& GetProduct() const { return mProduct; }

private:
    std::filesystem::path mProduct;
    std::filesystem::path mLog;
    pid_t mPid = -1;
    size_t mHolds = 0; // of frames asked for with hold, waited for
};
} // namespace e2e
