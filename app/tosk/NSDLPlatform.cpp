#include "app/tosk/NSDLPlatform.h"

#include "app/tosk/NSDLWindow.h"
#include "core/NLog.h"
#include "platform/Platform.h"
#include "platform/PlatformBoxText.h"
#include "platform/sdl/PlatformSdlClipboard.h"
#include "platform/sdl/PlatformSdlVideo.h"
#include "platform/sdl/PlatformSdlWindowManager.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace
{
struct ThreadStart
{
    PlatformThreadEntry entry;
    void* data;
};

int SDLCALL RunThread(void* start)
{
    const ThreadStart launch = *static_cast<ThreadStart*>(start);
    delete static_cast<ThreadStart*>(start);
    return launch.entry(launch.data);
}

PlatformThread* CreateSDLThread(const char* name, PlatformThreadEntry entry, void* data, uint64_t* outId)
{
    auto* start = new ThreadStart{entry, data};
    SDL_Thread* thread = SDL_CreateThread(&RunThread, name ? name : "Unnamed Thread", start);
    if (!thread)
    {
        delete start;
        return nullptr;
    }
    if (outId)
        *outId = SDL_GetThreadID(thread);
    // Engine threads are never joined; SDL frees the thread when it ends.
    SDL_DetachThread(thread);
    return reinterpret_cast<PlatformThread*>(thread);
}

uint64_t CurrentSDLThreadId()
{
    return SDL_ThreadID();
}

void ShowSDLMessageBox(PlatformBoxIcon icon, const char* title, const char* text)
{
    const Uint32 flags = icon == PlatformBoxIcon::kWarning ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_ERROR;
    LogMessageBoxShown(title);
    SDL_ShowSimpleMessageBox(flags, title, PlatformWrapBoxText(text, kPlatformBoxColumns).c_str(), nullptr);
}
} // namespace

bool NSDLPlatform::Init()
{
    PlatformThreadApi api{};
    api.create = &CreateSDLThread;
    api.currentId = &CurrentSDLThreadId;
    PlatformSetThreadApi(api);
    PlatformSetMessageBoxHook(&ShowSDLMessageBox);

    // The splash window is drawn straight into X11: a renderer of its own
    // would take the drawing context from under the game window.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetMainReady();
    mError.clear();
    // One part at a time, so a failure names its part. Video comes first: a
    // game without a window ends here, before anything else is started.
    mStarted = PlatformStartSdlVideo(SDL_INIT_EVENTS, mError);
    const struct
    {
        Uint32 flag;
        const char* name;
    } required[] = {{SDL_INIT_TIMER, "timer"}, {SDL_INIT_JOYSTICK, "joystick"},
                    {SDL_INIT_GAMECONTROLLER, "game controller"}};
    for (const auto& part : required)
    {
        if (mStarted && SDL_InitSubSystem(part.flag) != 0)
        {
            mError = std::string(part.name) + ": " + SDL_GetError();
            mStarted = false;
        }
    }
    if (!mStarted)
    {
        SDL_Quit();
        return false;
    }
    // A machine without a sound device or rumble must still show the game.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        PlatformDebugOutput((std::string("Audio could not start, the game runs without sound: ") + SDL_GetError() + "\n")
                                .c_str());
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0)
        PlatformDebugOutput(
            (std::string("Controller rumble could not start: ") + SDL_GetError() + "\n").c_str());
    SDL_DisableScreenSaver();
    // The drawing library sets itself up on the connection to the display
    // server now, before a window of the program's exists through which
    // another client could cut that connection: Mesa's GLX crashes on the
    // missing answers of a connection cut while it does. A failure here is
    // the game window's to report.
    mGLLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
    // What SDL met on the way (a device library it could not load) is no
    // reason of a later failure.
    SDL_ClearError();
    return true;
}

void NSDLPlatform::Shutdown()
{
    PlatformSetMessageBoxHook(nullptr);
    PlatformResetThreadApi();
#ifdef __SANITIZE_ADDRESS__
    // The engine's own memory is all released by now. The check runs here, not
    // at exit, because the system's GL driver is unloaded during SDL_Quit and
    // what it still points to would then look lost.
    __lsan_do_leak_check();
#endif
    if (mGLLoaded)
        SDL_GL_UnloadLibrary();
    mGLLoaded = false;
    if (mStarted)
        SDL_Quit();
    mStarted = false;
}

NString NSDLPlatform::GetLastErrorText() const
{
    if (!mError.empty())
        return NString(mError.c_str());
    const char* text = SDL_GetError();
    return NString(text ? text : "");
}

NString NSDLPlatform::GetVideoDriverName() const
{
    return NString(PlatformSdlVideoDriver().c_str());
}

bool NSDLPlatform::GetDesktopSize(int& width, int& height)
{
    SDL_Rect rect;
    if (!PlatformSdlDisplayBounds(0, rect))
        return false;
    width = rect.w;
    height = rect.h;
    return true;
}

bool NSDLPlatform::GetDisplayBounds(int display, NRect& out)
{
    SDL_Rect rect;
    if (!PlatformSdlDisplayBounds(display, rect))
        return false;
    out = NRect{rect.x, rect.y, rect.x + rect.w, rect.y + rect.h};
    return true;
}

void NSDLPlatform::GetDisplayModes(NArray<NDisplayMode>& out)
{
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i)
    {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0)
            continue;
        out.Add(NDisplayMode{static_cast<uint32_t>(mode.w), static_cast<uint32_t>(mode.h),
                             static_cast<uint32_t>(SDL_BITSPERPIXEL(mode.format)),
                             static_cast<uint32_t>(mode.refresh_rate)});
    }
}

NWindow* NSDLPlatform::CreateGameWindow(const char* title, int width, int height, int leastWidth, int leastHeight)
{
    // A failure is reported by the start-up, with GetLastErrorText. A lost
    // connection ends the program here, before the drawing library meets it.
    PlatformSdlCheckConnection();
    SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!window)
        return nullptr;
    // Told while the window is hidden, before the window manager sees it.
    SDL_SetWindowMinimumSize(window, leastWidth, leastHeight);
    PlatformSdlWatchWindow(window);
    PlatformSdlTakeKeysInOrder(window);
    return new NSDLWindow(window);
}

bool NSDLPlatform::PollEvent(NAppEvent& out)
{
    // A request to end the program that came during start-up, or by a
    // signal at any time, goes first.
    if (mPendingQuit != NAppEvent::kNone || PlatformTakeQuitRequest())
    {
        out = NAppEvent{};
        out.kind = mPendingQuit != NAppEvent::kNone ? mPendingQuit : NAppEvent::kQuit;
        out.timestamp = SDL_GetTicks();
        mPendingQuit = NAppEvent::kNone;
        return true;
    }
    SDL_Event event;
    while (mEvents.Next(event))
    {
        out = NAppEvent{};
        out.timestamp = event.common.timestamp;
        mKeyTimes.Note(event);
        mAltF4.Note(event);
        // Destroyed by another program: the end of the window is its close.
        if (PlatformSdlDestroyedWindow(event) != 0)
        {
            out.kind = NAppEvent::kClose;
            return true;
        }
        if (PlatformSdlDisplayChanged(event))
        {
            out.kind = NAppEvent::kDisplayChanged;
            return true;
        }
        switch (event.type)
        {
        case SDL_QUIT:
            out.kind = NAppEvent::kQuit;
            return true;
        case SDL_WINDOWEVENT:
            switch (event.window.event)
            {
            case SDL_WINDOWEVENT_RESIZED:
                out.kind = NAppEvent::kResized;
                return true;
            case SDL_WINDOWEVENT_MAXIMIZED:
                out.kind = NAppEvent::kMaximized;
                return true;
            case SDL_WINDOWEVENT_RESTORED:
                out.kind = NAppEvent::kRestored;
                return true;
            case SDL_WINDOWEVENT_CLOSE:
                out.kind = NAppEvent::kClose;
                out.altF4 = mAltF4.Closing();
                return true;
            default:
                break;
            }
            break;
        case SDL_TEXTEDITING:
            out.kind = NAppEvent::kTextEditing;
            snprintf(out.text, sizeof(out.text), "%s", event.edit.text);
            return true;
        case SDL_TEXTINPUT:
            out.kind = NAppEvent::kTextInput;
            snprintf(out.text, sizeof(out.text), "%s", event.text.text);
            out.key = mTypingKey;
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // SDL queues a key's text right after its press.
            if (event.type == SDL_KEYDOWN)
                mTypingKey = event.key.keysym.scancode;
            else if (mTypingKey == int32_t(event.key.keysym.scancode))
                mTypingKey = 0;
            if (!TypesLineEnd(event))
                break;
            out.kind = NAppEvent::kTextInput;
            out.text[0] = '\r';
            out.key = event.key.keysym.scancode;
            return true;
        default:
            break;
        }
    }
    return false;
}

bool NSDLPlatform::TypesLineEnd(const SDL_Event& event)
{
    const SDL_Scancode key = event.key.keysym.scancode;
    const uint32_t happened = mKeyTimes.TimeOf(event.key);
    if (key != SDL_SCANCODE_RETURN && key != SDL_SCANCODE_KP_ENTER)
        return false;
    if (event.type == SDL_KEYUP)
    {
        mKeyDowns.Release(key);
        return false;
    }
    // Held, Return ends no more lines; Alt with it switches fullscreen.
    return mKeyDowns.IsPress(key, event.key.repeat != 0, happened) &&
           (event.key.keysym.mod & (KMOD_CTRL | KMOD_ALT)) == 0;
}

NWindow* NSDLPlatform::ShowSplashScreen(const char* fileName)
{
    NSplashImage image;
    if (!LoadSplashImage(mSplashReader, fileName, image))
        return nullptr;
    SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, image.width, image.height,
                                          SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR);
    if (!window)
        return nullptr;
    PlatformSdlWatchWindow(window);
    PlatformSdlMarkSplash(window);
    NSDLWindow* splash = new NSDLWindow(window);
    // The file's rows are bottom-up; the surface's top-down.
    const size_t rowBytes = static_cast<size_t>(image.width) * static_cast<size_t>(image.bytesPerPixel);
    std::vector<uint8_t> rows(rowBytes * static_cast<size_t>(image.height));
    for (int32_t row = 0; row < image.height; ++row)
        memcpy(rows.data() + static_cast<size_t>(row) * rowBytes,
               image.pixels.data() + static_cast<size_t>(image.height - 1 - row) * static_cast<size_t>(image.stride),
               rowBytes);
    // Blue first in memory: red in the third byte.
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(
        rows.data(), image.width, image.height, 8 * image.bytesPerPixel, static_cast<int>(rowBytes),
        image.bytesPerPixel == 3 ? SDL_PIXELFORMAT_BGR24 : SDL_PIXELFORMAT_RGB888);
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (picture && surface)
    {
        SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
        SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(picture, nullptr, surface, nullptr);
    }
    SDL_FreeSurface(picture);
    // Drawn first, then shown: its first frame is the picture.
    PlatformSdlShowWindow(window);
    PlatformSdlRaiseWithoutFocus(window);
    SDL_UpdateWindowSurface(window);
    // The window is drawn once SDL has read the window system's events. What
    // else they hold is dropped, but a request to end the program is kept
    // for the frame loop.
    SDL_Event event;
    while (mEvents.Next(event))
    {
        const bool closed = (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) ||
                            PlatformSdlDestroyedWindow(event) != 0;
        if (event.type == SDL_QUIT)
            mPendingQuit = NAppEvent::kQuit;
        else if (closed && mPendingQuit == NAppEvent::kNone)
            mPendingQuit = NAppEvent::kClose;
    }
    return splash;
}

void NSDLPlatform::SetRelativeMouseMode(bool relative)
{
    SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE);
}

void NSDLPlatform::ShowCursor(bool shown)
{
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

void NSDLPlatform::GetMouseState(int& x, int& y)
{
    SDL_GetMouseState(&x, &y);
}

bool NSDLPlatform::IsPointerButtonDown()
{
    return SDL_GetGlobalMouseState(nullptr, nullptr) != 0;
}

NString NSDLPlatform::GetClipboardText()
{
    std::string text;
    std::string reason;
    if (!PlatformReadSdlClipboard(text, reason))
    {
        WriteLogLine(("The clipboard could not be read (" + reason + "); it reads as empty.").c_str());
        return NString();
    }
    // Another program's text: a stray record marker must not be read as one.
    return NString::FromOutsideText(text.c_str(), static_cast<int>(text.size()));
}

void NSDLPlatform::SetClipboardText(const NString& text)
{
    SDL_SetClipboardText(text.GetText());
}
