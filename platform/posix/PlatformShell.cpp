/*
 * Starts xdg-open on a target without waiting for it, and joins separate words into one command
 * line. Each child started is kept in a list shared between calls, and the next open that gets
 * past its checks sweeps out those that have ended. The list has no lock, so two threads must not
 * open targets at once.
 */
#include "platform/PlatformShell.h"

#include "platform/Platform.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <csignal>
#include <cstring>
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
        // Reached for an ended child and for a waitpid error alike. The next entry slides into
        // slot i, so i stays put.
        gOpenedChildren.erase(gOpenedChildren.begin() + static_cast<std::ptrdiff_t>(i));
    }
}
} // namespace

bool PlatformOpenInShell(const char* target)
{
    // xdg-open would read a leading '-' as an option, not as a target.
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
    // SIGPIPE as a program expects it, whatever this one ignores.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    const bool spawned = posix_spawnp(&child, "xdg-open", nullptr, &attributes, argv, environ) == 0;
    posix_spawnattr_destroy(&attributes);
    if (!spawned)
        return false;
    gOpenedChildren.push_back(child);
    // True tells only that the program started; its exit status is dropped when it is reaped.
    return true;
}

std::string JoinCommandLineWords(int count, const char* const* words)
{
    std::string line;
    for (int i = 0; i < count; ++i)
    {
        const char* word = words[i] ? words[i] : "";
        // An empty word needs quotes to stay visible in the line, and a leading quote mark would
        // otherwise look like an opening one.
        bool quote = word[0] == '\0' || word[0] == '"' || word[0] == '\'';
        for (const char* at = word; *at && !quote; ++at)
            quote = *at == ' ' || (*at >= '\t' && *at <= '\r');
        if (i > 0)
            line += ' ';
        if (!quote)
        {
            line += word;
            continue;
        }
        // The word say "hi" holds double quotes and no single ones, so it becomes 'say "hi"'; it's
        // here becomes "it's here".
        const char mark = strchr(word, '"') && !strchr(word, '\'') ? '\'' : '"';
        line += mark;
        line += word;
        line += mark;
    }
    return line;
}
