#include "platform/Platform.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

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
