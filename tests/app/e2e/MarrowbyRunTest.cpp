// Starts the Direct3D build on a display of the test's own, from a folder
// that holds the program, its packages and a "splash.bmp" (a program reads its
// data from its own folder), with a seeded user folder: the
// splash window shows while it starts, then the game window runs frames on
// its Direct3D device; Alt+Enter turns the window into a borderless one that
// covers the screen and keeps that setting; closing the window as a window
// manager would ends the program cleanly with its device released. Its sound
// goes to SDL's "disk" driver: the title music is in what it played.

#include "tests/app/e2e/E2ESupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{
using namespace e2e;

constexpr int kSplashWidth = 320;
constexpr int kSplashHeight = 200;

// A 24-bit picture of one colour, as a paint program saves it.
void WriteSplashPicture(const std::filesystem::path& path)
{
    const uint32_t rowBytes = kSplashWidth * 3;
    const uint32_t pixelBytes = rowBytes * kSplashHeight;
    std::vector<uint8_t> file(54 + pixelBytes);
    const auto put32 = [&file](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            file[at + i] = uint8_t(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, uint32_t(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, kSplashWidth);
    put32(22, kSplashHeight);
    file[26] = 1;
    file[28] = 24;
    put32(34, pixelBytes);
    for (size_t at = 54; at < file.size(); at += 3)
    {
        file[at] = 0x40;     // blue
        file[at + 1] = 0x90; // green
        file[at + 2] = 0xE0; // red
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
}

// What the test sees of one window: its size and whether it asks for a frame.
struct Seen
{
    int mWidth = 0;
    int mHeight = 0;
    bool mDecorated = true;
};

Seen Look(Display* display, Window window)
{
    Seen seen;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes))
    {
        seen.mWidth = attributes.width;
        seen.mHeight = attributes.height;
    }
    // The Motif hints: flags, functions, decorations, ...
    const Atom hints = XInternAtom(display, "_MOTIF_WM_HINTS", True);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (hints != None &&
        XGetWindowProperty(display, window, hints, 0, 5, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 32 && count >= 3)
    {
        const long* values = reinterpret_cast<const long*>(data);
        seen.mDecorated = !(values[0] & 2) || values[2] != 0;
    }
    if (data)
        XFree(data);
    return seen;
}

// The sizes of the windows shown on the test's display, as its events tell.
// The display server queues them for the test until it reads them, so a
// window that showed and went while the test was kept from running (the
// machine busy) is seen all the same.
class ShownWindows
{
public:
    // From now on: the test's display tells display of every window shown on it.
    explicit ShownWindows(Display* display) : mDisplay(display)
    {
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
        XSync(display, False);
    }

    // Whether a window of that size has shown by now.
    bool Saw(int width, int height)
    {
        // A round trip: what the server did before it brings its events along.
        XSync(mDisplay, False);
        while (XPending(mDisplay) > 0)
        {
            XEvent event;
            XNextEvent(mDisplay, &event);
            if (event.type == CreateNotify)
                mSizes[event.xcreatewindow.window] = {event.xcreatewindow.width, event.xcreatewindow.height};
            else if (event.type == ConfigureNotify)
                mSizes[event.xconfigure.window] = {event.xconfigure.width, event.xconfigure.height};
            else if (event.type == MapNotify && mSizes.count(event.xmap.window) != 0)
                mShown.push_back(mSizes[event.xmap.window]);
        }
        return std::find(mShown.begin(), mShown.end(), std::pair{width, height}) != mShown.end();
    }

private:
    Display* mDisplay;
    std::map<Window, std::pair<int, int>> mSizes;
    std::vector<std::pair<int, int>> mShown;
};

// Whether a window of pid of the splash picture's size is mapped on the screen.
bool SplashShown(Display* display, pid_t pid)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    bool shown = false;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
    {
        for (unsigned int i = 0; i < count && !shown; ++i)
        {
            XWindowAttributes attributes;
            shown = WindowPid(display, children[i]) == pid && XGetWindowAttributes(display, children[i], &attributes) &&
                    attributes.map_state == IsViewable && attributes.width == kSplashWidth &&
                    attributes.height == kSplashHeight;
        }
        if (children)
            XFree(children);
    }
    return shown;
}

// The loudest of the 16-bit samples in the file; the title music is well
// above the dither of silence.
int PeakOf(const std::string& file)
{
    const std::string sound = ReadWhole(file);
    int peak = 0;
    for (size_t at = 0; at + 1 < sound.size(); at += 2)
    {
        const int sample = int16_t(uint16_t(uint8_t(sound[at]) | uint8_t(sound[at + 1]) << 8));
        peak = std::max(peak, sample < 0 ? -sample : sample);
    }
    return peak;
}

// The program in a folder of its own with its packages and the picture;
// answers the program's path there.
std::filesystem::path MakeMarrowbyFolder(const std::filesystem::path& home)
{
    const std::filesystem::path copy =
        MakeRunFolder(home, MARROWBY_PATH, [](const std::filesystem::path& file) { return file.extension() == ".npk"; });
    WriteSplashPicture(copy.parent_path() / "splash.bmp");
    return copy;
}

TEST(MarrowbyRun, ShowsTheSplashThenTheGameSwitchesTheWindowModeAndQuitsCleanly)
{
    const PrivateDisplay screen("1024x768x24");
    if (!screen.IsOpen())
        GTEST_SKIP() << "needs Xvfb";
    TempFolder home;
    const std::filesystem::path product = std::filesystem::path(home.Path()) / "My Games" / "Quendle";
    WriteTestConfig(product);
    Display* display = OpenTestDisplay();
    ASSERT_NE(display, nullptr);
    // As a window manager that reads them would, so that windows say whether
    // they want a frame.
    XInternAtom(display, "_MOTIF_WM_HINTS", False);
    ShownWindows shown(display);
    const std::string played = (std::filesystem::path(home.Path()) / "played.raw").string();
    const pid_t pid = Spawn(MakeMarrowbyFolder(home.Path()),
                            ChildEnvironment(home.Path(), {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + played}));
    ASSERT_GT(pid, 0);
    const std::filesystem::path log = product / "Logs" / "Log.txt";

    // The splash shows while the game starts.
    int status = 0;
    std::string failure;
    const Window window = WaitUntilRunning(pid, log, "Quendle", failure);
    if (window == 0)
    {
        XCloseDisplay(display);
        FAIL() << failure;
    }
    EXPECT_TRUE(shown.Saw(kSplashWidth, kSplashHeight)) << "no splash window while starting";
    // The display server may take the program's last requests a little after
    // its frames began.
    bool splashGone = false;
    const auto goneEnd = std::chrono::steady_clock::now() + kStepLimit;
    while (!splashGone && std::chrono::steady_clock::now() < goneEnd)
    {
        splashGone = !SplashShown(display, pid);
        if (!splashGone)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(splashGone) << "the splash stayed";

    const Seen windowed = Look(display, window);
    EXPECT_EQ(windowed.mWidth, 640);
    EXPECT_EQ(windowed.mHeight, 360);
    EXPECT_TRUE(windowed.mDecorated);

    // Alt+Enter: fullscreen, a borderless window over the whole screen. The
    // program reads the keyboard from the frame after it took the focus, so
    // the keys are tapped again when they are not seen; the wait for them is
    // long, so that a tap seen late is not followed by a second, which would
    // switch back.
    ASSERT_TRUE(Focus(window));
    bool switched = false;
    for (int attempt = 0; attempt < 3 && !switched; ++attempt)
    {
        ASSERT_TRUE(Tap("alt+Return"));
        switched = WaitForText(pid, log, "ToggleFullscreen() called", kStepLimit);
    }
    Seen fullscreen;
    const auto lookEnd = std::chrono::steady_clock::now() + kStepLimit;
    while (switched && std::chrono::steady_clock::now() < lookEnd)
    {
        fullscreen = Look(display, window);
        if (fullscreen.mWidth == 1024 && !fullscreen.mDecorated)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    XCloseDisplay(display);
    if (!switched)
    {
        Kill(pid);
        FAIL() << "Alt+Enter did not switch the window mode:\n" << ReadWhole(log);
    }
    EXPECT_EQ(fullscreen.mWidth, 1024);
    EXPECT_EQ(fullscreen.mHeight, 768);
    EXPECT_FALSE(fullscreen.mDecorated);

    // The title music plays before the window closes.
    constexpr int kMusicPeak = 1000;
    const auto musicEnd = std::chrono::steady_clock::now() + kStepLimit;
    while (PeakOf(played) <= kMusicPeak && std::chrono::steady_clock::now() < musicEnd &&
           waitpid(pid, &status, WNOHANG) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));

    bool ended = false;
    const auto closeEnd = std::chrono::steady_clock::now() + kEndLimit;
    while (!ended && std::chrono::steady_clock::now() < closeEnd)
    {
        CloseWindowOf(pid, "Quendle");
        ended = WaitForExit(pid, std::chrono::seconds(2), status) == 0;
    }
    if (!ended)
    {
        Kill(pid);
        FAIL() << "the program did not end when its window was closed:\n" << ReadWhole(log);
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string text = ReadWhole(log);
    size_t at = 0;
    for (const char* line : {"Caching primary monitor dimensions...",
                             "#### Show splash screen!!!",
                             "Setting up windows...",
                             "Window class registering",
                             "NBaseGame::setupWindowClass",
                             "NBaseGame::setupWindow",
                             " -- Init renderer",
                             "setParams",
                             "CheckDeviceType for backbuffer",
                             "CreateDevice",
                             "CreateDevice returned D3D_OK",
                             "Presenting a blank scene",
                             "NBaseGame::postinit",
                             "#### Startup throttling threshold reached.",
                             "Alt + Enter",
                             "ToggleFullscreen() called",
                             // The renderer's reset for the new window size.
                             "NRenderer::reset: About to call TestCooperativeLevel()...",
                             "NRenderer::reset: About to call NShaderMgr::GetInstance()->OnLostDevice()...",
                             "NRenderer::reset: About to call Reset()...",
                             "NRenderer::reset: About to call NShaderMgr::GetInstance()->OnResetDevice()...",
                             "NRenderer::reset: Reset was successful",
                             "Reiniting targets",
                             "#### END NRenderer::reset()",
                             ": Exiting\r\n",
                             "mDevice's mCount: 0",
                             "mInterface's mCount: 0"})
    {
        const size_t found = text.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << " (in order)\n" << text;
        if (found != std::string::npos)
            at = found;
    }
    // Fullscreen is the default, which the settings file leaves out.
    const std::string settings = ReadWhole(product / "Config" / "Config.ini");
    EXPECT_NE(settings.find("[Video]"), std::string::npos) << settings;
    EXPECT_NE(settings.find("WidthWindowed: 640"), std::string::npos) << settings;
    EXPECT_EQ(settings.find("Fullscreen"), std::string::npos) << settings;

    EXPECT_GT(PeakOf(played), kMusicPeak) << "no music in " << ReadWhole(played).size() << " bytes played";
}

} // namespace
