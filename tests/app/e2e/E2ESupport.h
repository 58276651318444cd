#pragma once
// What the end-to-end runs share: a seeded "Config.ini", the child's
// environment, waiting for it to end or for what it logs, finding and closing
// the window it made on the test's display, and typing into it.
//
// Nothing here waits for a set time: every wait is for something the program
// writes (its log, its files) or the display server reports, with a limit
// that only a broken run reaches. Keys are tapped as briefly as a fast
// typist's, a few milliseconds: the program must see every tap however slow
// its frames are.

#include "tests/support/PrivateDisplay.h"
#include "tests/support/Xdotool.h"

#include <gtest/gtest.h>

// After Google Test, whose headers X11's macros (None) break.
#include "tests/app/e2e/WindowsOnDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace e2e
{
// A program a test runs, by the name its test is named after.
struct NamedProgram
{
    const char* mName;
    const char* mPath;
};

inline void PrintTo(const NamedProgram& program, std::ostream* out)
{
    *out << program.mName;
}

// How long a run may take at most: limits only a broken run reaches. A
// loaded machine running the sanitizer build takes ten times as long as a
// quiet one, and seconds for what takes a frame.
inline constexpr std::chrono::seconds kStepLimit{90};   // a step: what a key or a line does
inline constexpr std::chrono::seconds kStartLimit{300}; // from the start to the first steady frames
inline constexpr std::chrono::seconds kEndLimit{180};   // from the request to end to the end
inline constexpr std::chrono::seconds kRunLimit{600};   // a whole run that ends by itself

inline std::string ReadWhole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The child's environment: ours with the user folder and the unattended
// switches set, then the extra settings given ("NAME=value", replacing ours).
inline std::vector<std::string> ChildEnvironment(const std::string& home, const std::vector<std::string>& extra = {})
{
    std::vector<std::string> settings = {"XDG_DATA_HOME=" + home, "VELK_UNATTENDED=1", "SDL_AUDIODRIVER=dummy",
                                         // No session bus: SDL's start must not launch one for the test.
                                         "DBUS_SESSION_BUS_ADDRESS=disabled:"};
    settings.insert(settings.end(), extra.begin(), extra.end());
    std::vector<std::string> out;
    for (char** entry = environ; *entry; ++entry)
    {
        const std::string text = *entry;
        bool replaced = false;
        for (const std::string& setting : settings)
            replaced = replaced || text.rfind(setting.substr(0, setting.find('=') + 1), 0) == 0;
        if (!replaced)
            out.push_back(text);
    }
    // A later setting of the same name wins.
    for (size_t i = 0; i < settings.size(); ++i)
    {
        const std::string name = settings[i].substr(0, settings[i].find('=') + 1);
        bool overridden = false;
        for (size_t j = i + 1; j < settings.size(); ++j)
            overridden = overridden || settings[j].rfind(name, 0) == 0;
        if (!overridden)
            out.push_back(settings[i]);
    }
    return out;
}

// Waits for the child to end, at most limit; -1 when it is still running.
inline int WaitForExit(pid_t pid, std::chrono::seconds limit, int& status)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end)
    {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
}

// Waits for the child to end, at most limit; when it runs on, kills it and
// answers false.
inline bool EndsWithin(pid_t pid, std::chrono::seconds limit, int& status)
{
    if (WaitForExit(pid, limit, status) == 0)
        return true;
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return false;
}

// A folder of its own for program (folder/"run"), with a link to each file
// beside the program that wanted answers true for; answers the program's path there.
template <class Wanted>
std::filesystem::path MakeRunFolder(const std::filesystem::path& folder, const std::filesystem::path& program,
                                    Wanted wanted)
{
    const std::filesystem::path run = folder / "run";
    std::filesystem::create_directories(run);
    const std::filesystem::path copy = run / program.filename();
    std::error_code linked;
    std::filesystem::create_hard_link(program, copy, linked);
    if (linked)
        std::filesystem::copy_file(program, copy);
    for (const auto& entry : std::filesystem::directory_iterator(program.parent_path()))
    {
        if (entry.is_regular_file() && entry.path() != program && wanted(entry.path()))
            std::filesystem::create_symlink(std::filesystem::absolute(entry.path()), run / entry.path().filename());
    }
    return copy;
}

// The files a program reads beside itself: its packages, the test
// definitions and the splash picture.
inline bool IsProgramData(const std::filesystem::path& file)
{
    return file.extension() == ".npk" || file.extension() == ".ndd" || file.filename() == "splash.bmp";
}

// A 24-bit BMP file as the engine writes it: rows bottom-up, padded to 4 bytes.
struct Picture
{
    int mWidth = 0;
    int mHeight = 0;
    std::vector<uint8_t> mBytes;
    int mStride = 0;
    uint32_t mOffset = 0;

    // Red, green, blue of pixel (x, y), (0, 0) the top-left.
    std::array<int, 3> At(int x, int y) const
    {
        const size_t at = mOffset + size_t(mHeight - 1 - y) * size_t(mStride) + size_t(x) * 3;
        return {mBytes[at + 2], mBytes[at + 1], mBytes[at]};
    }
};

inline uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

// Reads a 24-bit BMP file; false when it is not one or is cut short.
inline bool ReadPicture(const std::filesystem::path& path, Picture& out)
{
    const std::string text = ReadWhole(path);
    out.mBytes.assign(text.begin(), text.end());
    if (out.mBytes.size() < 54 || out.mBytes[0] != 'B' || out.mBytes[1] != 'M' || out.mBytes[28] != 24)
        return false;
    out.mOffset = Le32(out.mBytes, 10);
    out.mWidth = int(Le32(out.mBytes, 18));
    out.mHeight = int(Le32(out.mBytes, 22));
    out.mStride = (out.mWidth * 3 + 3) & ~3;
    return out.mBytes.size() >= out.mOffset + size_t(out.mStride) * size_t(out.mHeight);
}

// Asks the child to end (SIGTERM) and expects it to end cleanly within
// kEndLimit; kills it when it does not. Run under ASSERT_NO_FATAL_FAILURE.
inline void EndAndExpectCleanExit(pid_t pid)
{
    int status = 0;
    kill(pid, SIGTERM);
    if (WaitForExit(pid, kEndLimit, status) != 0)
    {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the program did not end when asked";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A connection to the test's display. Windows of the programs on it come and
// go while the test walks the tree: a request on one already gone fails, and
// the caller sees the failure in what the call answers. Xlib's own handler
// would end the whole test program instead, leaving the program under test
// running behind it.
inline Display* OpenTestDisplay()
{
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    return XOpenDisplay(nullptr);
}

// The rectangle of the screen at x, y of width x height as the display
// server shows it, read into a picture; false when it cannot be read.
inline bool ReadScreen(int x, int y, int width, int height, Picture& out)
{
    Display* display = OpenTestDisplay();
    if (!display)
        return false;
    XImage* screen = XGetImage(display, DefaultRootWindow(display), x, y, unsigned(width), unsigned(height), AllPlanes,
                               ZPixmap);
    if (screen)
    {
        out.mWidth = width;
        out.mHeight = height;
        out.mStride = (width * 3 + 3) & ~3;
        out.mOffset = 0;
        out.mBytes.assign(size_t(out.mStride) * size_t(height), 0);
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
            {
                const unsigned long pixel = XGetPixel(screen, column, row);
                const size_t at = size_t(height - 1 - row) * size_t(out.mStride) + size_t(column) * 3;
                out.mBytes[at] = uint8_t(pixel & 0xFF);
                out.mBytes[at + 1] = uint8_t((pixel >> 8) & 0xFF);
                out.mBytes[at + 2] = uint8_t((pixel >> 16) & 0xFF);
            }
        XDestroyImage(screen);
    }
    XCloseDisplay(display);
    return screen != nullptr;
}

// Where pid's game window stands on the screen and how large it is, as the
// display server has it; false when there is no such window.
inline bool WindowOnScreen(Display* display, pid_t pid, int& x, int& y, int& width, int& height)
{
    const Window window = FindWindowOf(display, DefaultRootWindow(display), "Quendle", pid);
    XWindowAttributes attributes{};
    Window child = 0;
    if (window == 0 || !XGetWindowAttributes(display, window, &attributes) ||
        !XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child))
        return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

// Whether a window manager keeps window fullscreen: its _NET_WM_STATE names
// _NET_WM_STATE_FULLSCREEN.
inline bool HasFullscreenState(Display* display, Window window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool named = false;
    const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM,
                           &type, &format, &count, &after, &data) == Success &&
        type == XA_ATOM)
    {
        for (unsigned long i = 0; i < count; ++i)
            named = named || reinterpret_cast<const Atom*>(data)[i] == fullscreen;
    }
    if (data)
        XFree(data);
    return named;
}

// What the screen shows of pid's game window: where it stands, how large it
// is and whether it is in the window manager's fullscreen; not found when
// there is no such window.
struct OnScreen
{
    bool mFound = false;
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
    bool mFullscreenState = false;
    std::array<int, 4> mFrame{}; // x, y, width, height of the window with its frame (FrameOf)
};

// The window given (x, y of width x height on the screen) with its frame:
// with the borders the window manager says it drew (_NET_FRAME_EXTENTS),
// else its top-level window, border included (the window itself without a
// window manager). A frame may be larger than what it draws (metacity's
// invisible borders): the extents say what shows.
inline std::array<int, 4> FrameOf(Display* display, Window window, int x, int y, int width, int height)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::array<int, 4> frame = {x, y, width, height};
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_FRAME_EXTENTS", False), 0, 4, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data && format == 32 && count == 4)
    {
        // Left, right, top, bottom.
        const long* extents = reinterpret_cast<const long*>(data);
        frame = {x - int(extents[0]), y - int(extents[2]), width + int(extents[0] + extents[1]),
                 height + int(extents[2] + extents[3])};
    }
    else
    {
        Window top = window;
        for (Window at = window, root = 0, parent = 0;; at = parent)
        {
            Window* children = nullptr;
            unsigned int childCount = 0;
            if (!XQueryTree(display, at, &root, &parent, &children, &childCount))
                break;
            if (children)
                XFree(children);
            if (parent == root || parent == 0)
            {
                top = at;
                break;
            }
        }
        XWindowAttributes attributes{};
        Window child = 0;
        int topX = 0;
        int topY = 0;
        if (XGetWindowAttributes(display, top, &attributes) &&
            XTranslateCoordinates(display, top, DefaultRootWindow(display), 0, 0, &topX, &topY, &child))
            frame = {topX - attributes.border_width, topY - attributes.border_width,
                     attributes.width + 2 * attributes.border_width, attributes.height + 2 * attributes.border_width};
    }
    if (data)
        XFree(data);
    return frame;
}

inline OnScreen WindowOf(pid_t pid)
{
    OnScreen shown;
    Display* display = OpenTestDisplay();
    if (!display)
        return shown;
    shown.mFound = WindowOnScreen(display, pid, shown.mX, shown.mY, shown.mWidth, shown.mHeight);
    const Window window = shown.mFound ? FindWindowOf(display, DefaultRootWindow(display), "Quendle", pid) : 0;
    shown.mFullscreenState = shown.mFound && HasFullscreenState(display, window);
    if (shown.mFound)
        shown.mFrame = FrameOf(display, window, shown.mX, shown.mY, shown.mWidth, shown.mHeight);
    XCloseDisplay(display);
    return shown;
}

// Waits until the display server shows pid's game window as match answers
// true for, at most limit; what it shows then.
template <class Match>
OnScreen WaitForWindowWhere(pid_t pid, Match match, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    OnScreen shown = WindowOf(pid);
    while (!(shown.mFound && match(shown)) && std::chrono::steady_clock::now() < end)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        shown = WindowOf(pid);
    }
    return shown;
}

// Sends the window the close request a window manager sends when its close
// button is pressed.
inline void RequestClose(Display* display, Window window)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// The top-level window titled title on the display, with its place; 0 when
// none appears within limit.
inline Window WaitForTopLevel(Display* display, const char* title, XWindowAttributes& place, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end)
    {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        {
            for (unsigned int i = 0; i < count && found == 0; ++i)
            {
                // The box's name is UTF-8, which XFetchName does not answer.
                XTextProperty name = {};
                if (XGetWMName(display, children[i], &name) && name.value)
                {
                    if (std::string(reinterpret_cast<const char*>(name.value), name.nitems) == title &&
                        XGetWindowAttributes(display, children[i], &place) && place.map_state == IsViewable)
                        found = children[i];
                    XFree(name.value);
                }
            }
            if (children)
                XFree(children);
        }
        if (found != 0)
            return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
}

// The splash window of pid: the viewable window it made that is not the
// game's; 0 when it shows none.
inline Window SplashWindowOf(Display* display, pid_t pid)
{
    return FindWindowWhere(display, DefaultRootWindow(display), [&](Window window) {
        XWindowAttributes attributes = {};
        return WindowPid(display, window) == pid && XGetWindowAttributes(display, window, &attributes) &&
               attributes.map_state == IsViewable && !HasTitle(display, window, "Quendle");
    });
}

// Does act to the window find answers on the test's display, and waits until
// the display server has done it; false when find answers none.
template <class Find, class Act>
bool ActOnFoundWindow(Find find, Act act)
{
    Display* display = OpenTestDisplay();
    if (!display)
        return false;
    const Window window = find(display);
    if (window != 0)
        act(display, window);
    XSync(display, False);
    XCloseDisplay(display);
    return window != 0;
}

// Sends the close request to the window find answers on the test's display;
// false when it answers none.
template <class Find>
bool CloseFoundWindow(Find find)
{
    return ActOnFoundWindow(find, &RequestClose);
}

// Destroys the window find answers on the test's display, as another program
// does (xdotool windowclose); false when it answers none.
template <class Find>
bool DestroyFoundWindow(Find find)
{
    return ActOnFoundWindow(find, [](Display* display, Window window) { XDestroyWindow(display, window); });
}

// Sends pid's window titled title the close request; false when there is no
// such window.
inline bool CloseWindowOf(pid_t pid, const char* title)
{
    return CloseFoundWindow(
        [&](Display* display) { return FindWindowOf(display, DefaultRootWindow(display), title, pid); });
}

// Starts program with the environment given, its standard error into
// errorFile when one is named; -1 when it did not start.
inline pid_t Spawn(const std::string& program, std::vector<std::string> environment,
                   const std::string& errorFile = std::string())
{
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string path = program;
    char* argv[] = {path.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!errorFile.empty())
        posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int result = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : -1;
}

// Starts program with the environment of ChildEnvironment(home).
inline pid_t Spawn(const std::string& program, const std::string& home)
{
    return Spawn(program, ChildEnvironment(home));
}

// The runs wait on the log: its settings file always switches it on.
inline constexpr const char* kLoggingOn = "DoLogging: true\r\n";
// A small window, which software drawing fills quickly.
inline constexpr const char* kSmallWindow =
    "[Video]\r\nFullscreen: false\r\nWidthWindowed: 640\r\nHeightWindowed: 360\r\n";

// A seeded "Config.ini": logging on, then lines (each ending in CR LF).
inline void WriteConfig(const std::filesystem::path& product, const std::string& lines)
{
    std::filesystem::create_directories(product / "Config");
    std::ofstream config(product / "Config" / "Config.ini", std::ios::binary);
    config << kLoggingOn << lines;
}

// A seeded "Config.ini": logging on, a fixed engine rate, a small window.
// topLines: more lines of the file's first (unnamed) section, each ending in CR LF.
inline void WriteTestConfig(const std::filesystem::path& product, const char* topLines = "")
{
    WriteConfig(product, std::string("FixedEngineFPS: 30\r\n") + topLines + kSmallWindow + "VSync: false\r\n");
}

// How many times text stands in the file.
inline size_t CountOf(const std::filesystem::path& file, const std::string& text)
{
    const std::string whole = ReadWhole(file);
    size_t count = 0;
    for (size_t at = whole.find(text); at != std::string::npos; at = whole.find(text, at + 1))
        ++count;
    return count;
}

// Waits until the file holds text count times; false when the child ended
// first or the limit passed.
inline bool WaitForCount(pid_t pid, const std::filesystem::path& file, const std::string& text, size_t count,
                         std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < end)
    {
        if (CountOf(file, text) >= count)
            return true;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Waits until the file holds text; false when the child ended first or the
// limit passed.
inline bool WaitForText(pid_t pid, const std::filesystem::path& file, const std::string& text,
                        std::chrono::seconds limit)
{
    return WaitForCount(pid, file, text, 1, limit);
}

// The menu test program's log lines: menu became the top one; its fade-in
// ended so it takes input; it selected item index.
inline std::string TopLine(const char* menu)
{
    return std::string("Menu test: top is ") + menu + "\r\n";
}
inline std::string InputLine(const char* menu)
{
    return std::string("Menu test: ") + menu + " takes input\r\n";
}
inline std::string SelectLine(const char* menu, int index)
{
    return std::string("Menu test: ") + menu + " selects " + std::to_string(index) + "\r\n";
}

// Counts the lines of the menu test program's log saying that menu became the top one.
inline size_t CountTops(const std::filesystem::path& log, const char* menu)
{
    return CountOf(log, TopLine(menu));
}

// Waits until menu has become the top menu count times.
inline bool WaitForTop(pid_t pid, const std::filesystem::path& log, const char* menu, size_t count)
{
    return WaitForCount(pid, log, TopLine(menu), count, kStepLimit);
}

// Waits until menu has taken input for the count-th time: keys before that
// go to its fade-in, which ignores them.
inline bool WaitForInput(pid_t pid, const std::filesystem::path& log, const char* menu, size_t count)
{
    return WaitForCount(pid, log, InputLine(menu), count, kStepLimit);
}

// A tap as brief as a fast typist's: the key is down for 3 ms.
inline bool Tap(const char* key)
{
    return RunXdotool({"key", "--delay", "6", key});
}

// Types text in taps of 3 ms with 3 ms between them, capitals with Shift.
inline bool TypeText(const std::string& text)
{
    return RunXdotool({"type", "--delay", "6", text});
}

// Taps key, then waits until the log holds text count times: what the key does.
inline bool TapFor(pid_t pid, const std::filesystem::path& log, const char* key, const std::string& text,
                   size_t count)
{
    return Tap(key) && WaitForCount(pid, log, text, count, kStepLimit);
}

// Gives the window the keyboard focus and waits until the display server has.
inline bool Focus(Window window)
{
    return RunXdotool({"windowfocus", "--sync", std::to_string(window)});
}

// Waits until the menu test program sees the keyboard: a Shift tap, which no
// menu acts on, shows up in its log. The program may read the keyboard only
// a frame after it took the focus, so the tap is repeated until it is seen.
inline bool WaitForKeyboard(pid_t pid, const std::filesystem::path& log)
{
    const std::string seen = "Menu test: pressed Left Shift\r\n";
    for (int attempt = 0; attempt < 10; ++attempt)
    {
        const size_t before = CountOf(log, seen);
        if (!Tap("shift"))
            return false;
        if (WaitForCount(pid, log, seen, before + 1, std::chrono::seconds(10)))
            return true;
    }
    return false;
}

// The window titled title that pid made, waiting for it to appear; 0 when none.
inline Window WaitForWindowOf(pid_t pid, const char* title, std::chrono::seconds limit)
{
    Display* display = OpenTestDisplay();
    if (!display)
        return 0;
    Window window = 0;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (window == 0 && std::chrono::steady_clock::now() < end)
    {
        window = FindWindowOf(display, DefaultRootWindow(display), title, pid);
        if (window == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    XCloseDisplay(display);
    return window;
}

// Kills the child and waits for it to end.
inline void Kill(pid_t pid)
{
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

// Waits for the child's first steady frames, then for its window titled
// title. On failure the child is killed and failure says why; 0 then.
inline Window WaitUntilRunning(pid_t pid, const std::filesystem::path& log, const char* title, std::string& failure)
{
    if (!WaitForText(pid, log, "#### Startup throttling threshold reached.", kStartLimit))
    {
        Kill(pid);
        failure = "no frames:\n" + ReadWhole(log);
        return 0;
    }
    const Window window = WaitForWindowOf(pid, title, kStepLimit);
    if (window == 0)
    {
        Kill(pid);
        failure = std::string("no window titled ") + title;
    }
    return window;
}

// The box (left, top, right, bottom) of the pixels in white or light grey,
// as menu texts are drawn, of the screen's rectangle given; all -1 when none.
inline std::array<int, 4> TextBox(Display* display, int x, int y, int width, int height)
{
    std::array<int, 4> box = {-1, -1, -1, -1};
    XImage* screen = XGetImage(display, DefaultRootWindow(display), x, y, unsigned(width), unsigned(height),
                               AllPlanes, ZPixmap);
    if (!screen)
        return box;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
        {
            const unsigned long pixel = XGetPixel(screen, column, row);
            const int r = int((pixel >> 16) & 0xFF);
            const int g = int((pixel >> 8) & 0xFF);
            const int b = int(pixel & 0xFF);
            if (std::min({r, g, b}) < 150 || std::max({r, g, b}) - std::min({r, g, b}) > 24)
                continue;
            box[0] = box[0] < 0 ? column : std::min(box[0], column);
            box[1] = box[1] < 0 ? row : box[1];
            box[2] = std::max(box[2], column);
            box[3] = row;
        }
    XDestroyImage(screen);
    return box;
}

// A display of the test's own (tests/support/PrivateDisplay.h).
using ::PrivateDisplay;
} // namespace e2e
