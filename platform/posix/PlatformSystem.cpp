#include "platform/Platform.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace
{
std::atomic<PlatformMessageBoxHook> gMessageBoxHook = nullptr;

bool IsSet(const char* variable)
{
    const char* value = getenv(variable);
    return value && value[0];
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
        hook(icon, title, text);
}
