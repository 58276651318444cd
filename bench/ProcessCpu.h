#pragma once
// CPU time as the benchmarks of windowed programs report it. The main thread's
// alone leaves out most of the cost on a software OpenGL driver, which draws
// on threads of its own: the whole process's stands beside it, and beside
// both the bare program's (SDL2 and OpenGL, clear and swap), run as a child
// in the same run, wherever a figure is set against it. Programs run as
// children print to a pipe the benchmark reads.

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

// CPU seconds of the calling thread and of the whole process, and the wall
// clock's, at one moment or between two.
struct CpuTimes
{
    double thread = 0.0;
    double process = 0.0;
    double wall = 0.0;

    static CpuTimes Now()
    {
        const auto seconds = [](clockid_t clock) {
            timespec now;
            clock_gettime(clock, &now);
            return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
        };
        CpuTimes times;
        times.thread = seconds(CLOCK_THREAD_CPUTIME_ID);
        times.process = seconds(CLOCK_PROCESS_CPUTIME_ID);
        times.wall = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        return times;
    }

    CpuTimes operator-(const CpuTimes& start) const
    {
        return {thread - start.thread, process - start.process, wall - start.wall};
    }
};

// Sets, per frame of frames, the main thread's and the process's CPU
// milliseconds, and the cores the process kept busy.
inline void ReportCpu(benchmark::State& state, const CpuTimes& spent, double frames)
{
    if (frames <= 0.0)
        return;
    state.counters["thread cpu ms"] = 1000.0 * spent.thread / frames;
    state.counters["process cpu ms"] = 1000.0 * spent.process / frames;
    if (spent.wall > 0.0)
        state.counters["process cores"] = spent.process / spent.wall;
}

// A program run as a child with its standard output on a pipe; ended (SIGTERM,
// then SIGKILL) when it goes.
class ChildProgram
{
public:
    ChildProgram() = default;
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;
    ~ChildProgram() { Stop(); }

    // Starts path with args, in folder, with the variables in env
    // ("NAME=value") set; false when it could not.
    bool Start(const std::string& path, const std::vector<std::string>& args, const std::string& folder = ".",
               const std::vector<std::string>& env = {})
    {
        // Made before the fork: the child of a threaded process may not allocate.
        std::vector<char*> argv{const_cast<char*>(path.c_str())};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& variable : env)
            envp.push_back(const_cast<char*>(variable.c_str()));
        for (char** variable = environ; *variable != nullptr; ++variable)
            envp.push_back(*variable);
        envp.push_back(nullptr);
        int pipes[2];
        if (pipe2(pipes, O_CLOEXEC) != 0)
            return false;
        mPid = fork();
        if (mPid == 0)
        {
            dup2(pipes[1], STDOUT_FILENO);
            if (chdir(folder.c_str()) == 0)
                execve(path.c_str(), argv.data(), envp.data());
            _exit(127);
        }
        close(pipes[1]);
        mOut = pipes[0];
        mText.clear();
        return mPid > 0;
    }

    // Reads its output until text is in it; false at its end, or when
    // seconds pass first.
    bool WaitForText(const char* text, double seconds)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (mText.find(text) == std::string::npos)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !ReadSome(int(left.count())))
                return false;
        }
        return true;
    }

    // Its output until it ends (or seconds pass), then its exit.
    std::string WaitForEnd(double seconds)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !ReadSome(int(left.count())))
                break;
        }
        Stop();
        return mText;
    }

    // Asks it to end, as the system's quit does, and waits for it; killed when it will not.
    void Stop()
    {
        if (mPid <= 0)
            return;
        kill(mPid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 500 && waitpid(mPid, &status, WNOHANG) == 0; ++i)
            usleep(10000);
        if (waitpid(mPid, &status, WNOHANG) == 0)
        {
            kill(mPid, SIGKILL);
            waitpid(mPid, &status, 0);
        }
        mPid = -1;
        close(mOut);
        mOut = -1;
    }

    const std::string& Text() const { return mText; }

private:
    bool ReadSome(int milliseconds)
    {
        pollfd wait{mOut, POLLIN, 0};
        if (poll(&wait, 1, milliseconds) <= 0)
            return false;
        char buffer[4096];
        const ssize_t count = read(mOut, buffer, sizeof(buffer));
        if (count <= 0)
            return false;
        mText.append(buffer, size_t(count));
        return true;
    }

    pid_t mPid = -1;
    int mOut = -1;
    std::string mText;
};

// The bare program's loop over some seconds, as it reports it; frames is 0
// when it did not run.
struct BareFigures
{
    long frames = 0;
    CpuTimes spent;
};

inline BareFigures RunBareProgram(double seconds)
{
    BareFigures figures;
    ChildProgram bare;
    if (!bare.Start(VELK_BARE_PROGRAM, {std::to_string(seconds)}))
        return figures;
    const std::string text = bare.WaitForEnd(seconds + 30.0);
    const size_t line = text.find("Bare program: ", text.find("first frame"));
    if (line == std::string::npos ||
        std::sscanf(text.c_str() + line, "Bare program: %ld frames in %lf s, process CPU %lf s, main thread CPU %lf s",
                    &figures.frames, &figures.spent.wall, &figures.spent.process, &figures.spent.thread) != 4)
        figures.frames = 0;
    return figures;
}

// The bare program's figures beside the benchmark's, run for seconds: its
// CPU milliseconds per frame and cores, and the process's of the benchmark
// against them.
inline void ReportAgainstBare(benchmark::State& state, const CpuTimes& spent, double frames, double seconds)
{
    ReportCpu(state, spent, frames);
    const BareFigures bare = RunBareProgram(seconds);
    if (bare.frames <= 0 || frames <= 0.0)
    {
        std::fprintf(stderr, "The bare program did not run: %s\n", VELK_BARE_PROGRAM);
        return;
    }
    const double bareMs = 1000.0 * bare.spent.process / double(bare.frames);
    state.counters["bare process cpu ms"] = bareMs;
    state.counters["bare process cores"] = bare.spent.process / bare.spent.wall;
    state.counters["bare frames/s"] = double(bare.frames) / bare.spent.wall;
    state.counters["process cpu/bare"] = 1000.0 * spent.process / frames / bareMs;
}
