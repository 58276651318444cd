#include "platform/Platform.h"

#include <dlfcn.h>
#include <link.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
std::atomic<PlatformMessageBoxHook> gMessageBoxHook = nullptr;

// Set from the signal handler, read by the main thread: lock-free, so safe in
// a handler.
std::atomic<bool> gQuitRequested = false;
std::atomic<bool> gCatchingQuitSignals = false;
static_assert(std::atomic<bool>::is_always_lock_free);

void NoteQuitRequest(int)
{
    gQuitRequested.store(true);
}

// A box's lines are broken after this many bytes, so that the box fits a
// small screen whatever its text: the system's boxes grow with their longest
// line.
constexpr size_t kBoxColumns = 72;

bool IsSet(const char* variable)
{
    const char* value = getenv(variable);
    return value && value[0];
}

// The text with each line longer than kBoxColumns broken at its last blank
// before the limit, or at the limit when it has none (never inside a UTF-8
// character).
std::string BreakLongLines(const char* text)
{
    std::string out;
    size_t column = 0;                     // bytes of the line being written
    size_t blank = std::string::npos;      // where in out its last blank is
    for (const char* at = text; *at; ++at)
    {
        const char c = *at;
        if (c == '\n')
        {
            out += c;
            column = 0;
            blank = std::string::npos;
            continue;
        }
        const bool continuation = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
        if (column >= kBoxColumns && !continuation && c != ' ' && c != '\r')
        {
            if (blank != std::string::npos)
            {
                out[blank] = '\n';
                column = out.size() - blank - 1;
            }
            else
            {
                out += '\n';
                column = 0;
            }
            blank = std::string::npos;
        }
        if (c == ' ')
            blank = out.size();
        out += c;
        ++column;
    }
    return out;
}
}

void PlatformDebugOutput(const char* text)
{
    if (text)
        fputs(text, stderr);
}

void PlatformDebugOutputBytes(const char* bytes, size_t count)
{
    if (bytes && count > 0)
        fwrite(bytes, 1, count, stderr);
}

std::string PlatformErrorText(int code)
{
    char buffer[256];
    // The GNU form: returns either buffer or a static text.
    return strerror_r(code, buffer, sizeof(buffer));
}

int PlatformLastError()
{
    return errno;
}

std::string PlatformComputerName()
{
    char name[256] = {};
    if (gethostname(name, sizeof(name) - 1) != 0)
        return std::string();
    return name;
}

bool PlatformIsUnattended()
{
    return IsSet("CI") || IsSet("VELK_UNATTENDED");
}

void PlatformSetMessageBoxHook(PlatformMessageBoxHook hook)
{
    gMessageBoxHook = hook;
}

void PlatformShowMessageBox(const char* title, const char* text, PlatformBoxIcon icon)
{
    title = title ? title : "";
    text = text ? text : "";
    fprintf(stderr, "%s: %s\n", title, text);
    const PlatformMessageBoxHook hook = gMessageBoxHook;
    if (hook && !PlatformIsUnattended())
        hook(icon, title, BreakLongLines(text).c_str());
}

void PlatformKeepLoadedLibraries()
{
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* list) {
            if (info->dlpi_name && info->dlpi_name[0])
                static_cast<std::vector<std::string>*>(list)->push_back(info->dlpi_name);
            return 0;
        },
        &names);
    // A reference that is never given back, on a library marked never to be
    // unloaded: it stays whatever its other users do.
    for (const std::string& name : names)
        dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

void PlatformCatchQuitSignals()
{
    if (gCatchingQuitSignals.exchange(true))
        return;
    struct sigaction action = {};
    action.sa_handler = &NoteQuitRequest;
    sigemptyset(&action.sa_mask);
    // A read or a wait the signal interrupts goes on.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

bool PlatformCatchesQuitSignals()
{
    return gCatchingQuitSignals.load();
}

bool PlatformTakeQuitRequest()
{
    return gQuitRequested.exchange(false);
}
