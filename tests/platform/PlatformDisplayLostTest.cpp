// The end of a program whose connection to the display server is lost: the
// program's hook writes its files, one line says so on stderr, and the
// process ends with exit code 1. A process the program forked (a message
// box's) ends at once, without the program's hook or the line; a hook that
// meets the lost connection again ends at once too. Each run is a process of
// its own, whose stderr the test reads.

#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace
{
void Say(const char* text)
{
    [[maybe_unused]] const ssize_t written = write(2, text, strlen(text));
}

void MarkHook()
{
    Say("hook ran\n");
}

void MarkHookThenMeetItAgain()
{
    Say("hook ran\n");
    PlatformEndOnLostDisplay();
}

// The program with its hook; a box's process forked by it meets the lost
// connection, and the program says how that process ended.
[[noreturn]] void EndInAForkedProcess()
{
    PlatformSetDisplayLostHook(&MarkHook);
    const pid_t box = fork();
    if (box == 0)
        PlatformEndOnLostDisplay();
    int status = 0;
    waitpid(box, &status, 0);
    Say(WIFEXITED(status) && WEXITSTATUS(status) == 1 ? "box ended with 1\n" : "box ended otherwise\n");
    _exit(0);
}

struct EndCase
{
    const char* name;
    PlatformDisplayLostHook hook; // installed before the end; null: none
    void (*run)();                // what the process does; null: PlatformEndOnLostDisplay
    int exitCode;
    std::string said;
};

// Runs the case in a process of its own; its exit code (-1 unless it exited)
// and what it said on stderr.
int RunEnd(const EndCase& end, std::string& said)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0)
    {
        dup2(pipe[1], 2);
        close(pipe[0]);
        close(pipe[1]);
        if (end.hook)
            PlatformSetDisplayLostHook(end.hook);
        if (end.run)
            end.run();
        PlatformEndOnLostDisplay();
    }
    close(pipe[1]);
    char buffer[256];
    ssize_t count = 0;
    while ((count = read(pipe[0], buffer, sizeof buffer)) > 0)
        said.append(buffer, size_t(count));
    close(pipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PlatformDisplayLost, TheHookWritesThenOneLineEndsTheProcessWithExitCodeOne)
{
    const std::string line = std::string(kPlatformDisplayLostLine) + "\n";
    const EndCase cases[] = {
        {"with the program's hook", &MarkHook, nullptr, 1, "hook ran\n" + line},
        {"without a hook", nullptr, nullptr, 1, line},
        {"met again by the hook", &MarkHookThenMeetItAgain, nullptr, 1, "hook ran\n" + line},
        {"in a process the program forked", nullptr, &EndInAForkedProcess, 0, "box ended with 1\n"},
    };
    for (const EndCase& end : cases)
    {
        SCOPED_TRACE(end.name);
        std::string said;
        EXPECT_EQ(RunEnd(end, said), end.exitCode);
        EXPECT_EQ(said, end.said);
    }
}
} // namespace
