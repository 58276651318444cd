#pragma once
// A display of the test's own (a fresh Xvfb), made the test's DISPLAY while
// it lives. A display holds some things once for all its clients: the
// keyboard focus, the pointer, the clipboard. Tests that type on the
// keyboard, move the pointer or set the clipboard must not share them with
// programs of other tests on a common display. Empty when it did not start.
// The pointer rests in the screen's far corner, away from where windows open,
// so that no menu takes its first sight of the pointer as a hover. Its
// screen can be set to a smaller size and back, as with xrandr.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

class PrivateDisplay
{
public:
    // screen: the server's screen, width x height x depth.
    explicit PrivateDisplay(const char* screen = "1920x1080x24")
    {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        std::string fd = std::to_string(pipeEnds[1]);
        // No reset when the last client leaves, so the pointer stays where it is put.
        std::vector<std::string> words = {"Xvfb", "-displayfd", fd,      "-screen", "0",
                                          screen, "-nolisten",  "tcp", "-noreset"};
        std::vector<char*> argv = Arguments(words);
        const bool started = posix_spawnp(&mServer, "Xvfb", &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(pipeEnds[1]);
        if (!started)
        {
            mServer = -1;
            close(pipeEnds[0]);
            return;
        }
        // The server writes its display number once it accepts clients.
        std::string number;
        char c = 0;
        while (read(pipeEnds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(pipeEnds[0]);
        if (number.empty())
            return;
        const char* previous = getenv("DISPLAY");
        mPrevious = previous ? previous : "";
        mHadPrevious = previous != nullptr;
        mName = ":" + number;
        setenv("DISPLAY", mName.c_str(), 1);
        int width = 0;
        int height = 0;
        if (sscanf(screen, "%dx%d", &width, &height) == 2)
        {
            Run({"xdotool", "mousemove", std::to_string(width - 1), std::to_string(height - 1)});
            mSizes.insert(std::to_string(width) + "x" + std::to_string(height));
        }
    }
    ~PrivateDisplay()
    {
        if (!mName.empty())
        {
            if (mHadPrevious)
                setenv("DISPLAY", mPrevious.c_str(), 1);
            else
                unsetenv("DISPLAY");
        }
        if (mServer > 0)
        {
            kill(mServer, SIGTERM);
            int status = 0;
            waitpid(mServer, &status, 0);
        }
    }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    bool IsOpen() const { return !mName.empty(); }

    // Sets the screen to width x height, as the player's xrandr -s does;
    // false when the server did not. Xvfb's RandR takes any size up to the
    // one it started with once its one output ("screen") has a mode of that
    // size, which is added first.
    bool SetScreenSize(int width, int height)
    {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        if (mSizes.insert(size).second &&
            !(Run({"xrandr", "--newmode", size, "0", std::to_string(width), "0", "0", "0", std::to_string(height), "0",
                   "0", "0"}) &&
              Run({"xrandr", "--addmode", "screen", size})))
            return false;
        return Run({"xrandr", "-s", size});
    }

private:
    static std::vector<char*> Arguments(std::vector<std::string>& words)
    {
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        return argv;
    }

    // Runs a program of the display's clients; true when it succeeded.
    static bool Run(std::vector<std::string> words)
    {
        std::vector<char*> argv = Arguments(words);
        pid_t pid = -1;
        int status = 0;
        return posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 &&
               waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    pid_t mServer = -1;
    std::string mName;
    std::set<std::string> mSizes; // the screen sizes the server has a mode of
    std::string mPrevious;
    bool mHadPrevious = false;
};
