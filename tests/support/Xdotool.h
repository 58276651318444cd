#pragma once
// xdotool on the test's display: it types and moves the pointer as the real
// keyboard and mouse do (through the X server's XTEST extension), in the
// order given, each call done once it returns.

#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

// Runs xdotool with args; true when it succeeded.
inline bool RunXdotool(const std::vector<std::string>& args)
{
    std::vector<std::string> words = {"xdotool"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Alt+Return tapped while the pointer comes into a window: Alt goes down,
// the pointer moves from the screen's corner to (x, y) of the screen, then
// Return goes down and both are let go, Alt first.
inline bool TapAltReturnAsThePointerComesIn(int x, int y)
{
    return RunXdotool({"mousemove", "0", "0"}) &&
           RunXdotool({"keydown", "alt", "mousemove", std::to_string(x), std::to_string(y), "keydown", "Return",
                       "keyup", "alt", "keyup", "Return"});
}
