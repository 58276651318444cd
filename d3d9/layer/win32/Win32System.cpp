// The process: its instance, the last error, the computer name, the entry,
// message boxes, the console's standard handles and the C runtime's streams.

#include "d3d9/layer/win32/Win32.h"
#include "d3d9/layer/win32/Win32Layer.h"
#include "d3d9/layer/win32/Win32_Internal.h"
#include "platform/Platform.h"
#include "platform/PlatformBoxText.h"
#include "platform/PlatformShell.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
thread_local DWORD gLastError = ERROR_SUCCESS;

// The one module: any non-null value serves as its handle.
HMODULE ProgramInstance()
{
    static char module;
    return reinterpret_cast<HMODULE>(&module);
}

std::vector<PHANDLER_ROUTINE>& ControlHandlers()
{
    static std::vector<PHANDLER_ROUTINE> handlers;
    return handlers;
}

// How the C runtime buffers a standard stream when the program starts.
int InitialBuffering(int which)
{
    if (which == 2)
        return _IONBF;
    return isatty(which) ? _IOLBF : _IOFBF;
}

// Handles carry the descriptor plus one, so that descriptor 0 is no null handle.
int DescriptorOf(intptr_t handle)
{
    return handle > 0 ? static_cast<int>(handle - 1) : -1;
}
} // namespace

FILE* CrtStandardStream(int which)
{
    switch (which)
    {
    case 0:
        return stdin;
    case 1:
        return stdout;
    default:
        return stderr;
    }
}

HMODULE GetModuleHandleA(LPCSTR moduleName)
{
    return moduleName ? nullptr : ProgramInstance();
}

DWORD GetLastError()
{
    return gLastError;
}

void SetLastError(DWORD error)
{
    gLastError = error;
}

BOOL GetComputerNameA(LPSTR buffer, DWORD* size)
{
    if (!size)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string name = PlatformComputerName();
    if (name.size() > MAX_COMPUTERNAME_LENGTH)
        name.resize(MAX_COMPUTERNAME_LENGTH);
    const DWORD needed = static_cast<DWORD>(name.size()) + 1;
    if (!buffer || *size < needed)
    {
        *size = needed;
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    memcpy(buffer, name.c_str(), needed);
    *size = needed - 1;
    return TRUE;
}

BOOL SwitchToThread()
{
    PlatformYield();
    return TRUE;
}

int RunWinMain(int argc, char** argv, WinMainEntry entry)
{
    std::string commandLine = argc > 1 ? JoinCommandLineWords(argc - 1, argv + 1) : std::string();
    return entry(GetModuleHandleA(nullptr), nullptr, commandLine.data(), SW_SHOWDEFAULT);
}

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type)
{
    const PlatformBoxIcon icon = (type & 0xF0) == MB_ICONERROR ? PlatformBoxIcon::kError : PlatformBoxIcon::kWarning;
    PlatformShowMessageBox(caption ? caption : "Error", text ? text : "", icon);
    return IDOK;
}

void Win32ShowSystemMessageBox(PlatformBoxIcon icon, const char* title, const char* text)
{
    const Uint32 flags = icon == PlatformBoxIcon::kWarning ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_ERROR;
    // MessageBoxA wraps its text to the box; SDL's box does not.
    SDL_ShowSimpleMessageBox(flags, title, PlatformWrapBoxText(text, kPlatformBoxColumns).c_str(), nullptr);
}

const char* Win32GetSystemErrorText()
{
    // Why the video did not start names the part that failed; SDL's own
    // text does not.
    const std::string& videoError = GetWin32State().videoError;
    if (!videoError.empty())
        return videoError.c_str();
    const char* text = SDL_GetError();
    return text ? text : "";
}

// ---- Console ----

BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add)
{
    // Control events reach this process as signals with their default
    // handling, which is what a handler answering FALSE leaves in place.
    auto& handlers = ControlHandlers();
    if (add)
    {
        handlers.push_back(handler);
        return TRUE;
    }
    for (auto it = handlers.begin(); it != handlers.end(); ++it)
    {
        if (*it == handler)
        {
            handlers.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

HANDLE GetStdHandle(DWORD which)
{
    int descriptor = -1;
    if (which == STD_INPUT_HANDLE)
        descriptor = 0;
    else if (which == STD_OUTPUT_HANDLE)
        descriptor = 1;
    else if (which == STD_ERROR_HANDLE)
        descriptor = 2;
    else
        return INVALID_HANDLE_VALUE;
    // A process started without the handle has none.
    if (fcntl(descriptor, F_GETFD) == -1)
        return nullptr;
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(descriptor) + 1);
}

BOOL FreeConsole()
{
    // The bridge attaches no console of its own, so there is none to free.
    return TRUE;
}

int _open_osfhandle(intptr_t handle, int)
{
    const int descriptor = DescriptorOf(handle);
    return descriptor < 0 ? -1 : fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
}

FILE* _fdopen(int descriptor, const char* mode)
{
    return descriptor < 0 ? nullptr : fdopen(descriptor, mode);
}

CrtStreamRecord SaveCrtStream(int which)
{
    fflush(CrtStandardStream(which));
    CrtStreamRecord record;
    record.descriptor = fcntl(which, F_DUPFD_CLOEXEC, 3);
    return record;
}

void ReplaceCrtStream(int which, FILE* stream)
{
    if (!stream)
        return;
    fflush(CrtStandardStream(which));
    fflush(stream);
    dup2(fileno(stream), which);
    fclose(stream);
}

void RestoreCrtStream(int which, CrtStreamRecord& record)
{
    FILE* standard = CrtStandardStream(which);
    fflush(standard);
    if (record.descriptor >= 0)
    {
        dup2(record.descriptor, which);
        close(record.descriptor);
    }
    record.descriptor = -1;
    setvbuf(standard, nullptr, InitialBuffering(which), BUFSIZ);
}
