#include "platform/PlatformShell.h"

#include "platform/Platform.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace
{
// Children started here; reaped once they end so none stays a zombie.
std::vector<pid_t> gOpenedChildren;

void ReapEndedChildren()
{
    for (size_t i = 0; i < gOpenedChildren.size();)
    {
        int status = 0;
        const pid_t done = waitpid(gOpenedChildren[i], &status, WNOHANG);
        if (done == 0)
        {
            ++i;
            continue;
        }
        gOpenedChildren.erase(gOpenedChildren.begin() + static_cast<std::ptrdiff_t>(i));
    }
}
} // namespace

bool PlatformOpenInShell(const char* target)
{
    if (!target || !target[0] || target[0] == '-')
        return false;
    if (PlatformIsUnattended())
    {
        PlatformDebugOutput((std::string("Not opening in an unattended run: ") + target + "\n").c_str());
        return false;
    }
    ReapEndedChildren();
    std::string program = "xdg-open";
    std::string argument = target;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv, environ) != 0)
        return false;
    gOpenedChildren.push_back(child);
    return true;
}
