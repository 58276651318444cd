#pragma once
// What the end-to-end tests share: reading the files a run wrote, the
// environment a run gets, and waiting for it to end.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

inline std::string ReadWhole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The child's environment: ours with the user folder and the unattended
// switches set.
inline std::vector<std::string> ChildEnvironment(const std::string& home, const std::string& audioDriver = "dummy")
{
    std::vector<std::string> out;
    for (char** entry = environ; *entry; ++entry)
    {
        const std::string text = *entry;
        if (text.rfind("XDG_DATA_HOME=", 0) != 0 && text.rfind("VELK_UNATTENDED=", 0) != 0 &&
            text.rfind("SDL_AUDIODRIVER=", 0) != 0 && text.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) != 0)
            out.push_back(text);
    }
    out.push_back("XDG_DATA_HOME=" + home);
    out.push_back("VELK_UNATTENDED=1");
    out.push_back("SDL_AUDIODRIVER=" + audioDriver);
    // No session bus: SDL's start must not launch one for the test.
    out.push_back("DBUS_SESSION_BUS_ADDRESS=disabled:");
    return out;
}

// Waits for the child to end, at most limit; -1 when it is still running.
inline int WaitForExit(pid_t pid, std::chrono::seconds limit, int& status)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end)
    {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
}


// Starts program with the environment given; 0 when it could not start.
inline pid_t SpawnProgram(std::string program, std::vector<std::string> environment)
{
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    return posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) == 0 ? pid : 0;
}

// A seeded "Config.ini": logging on, a fixed engine rate, a small window.
// topLines: more lines of the file's first (unnamed) section, each ending in CR LF.
inline void WriteTestConfig(const std::filesystem::path& product, const char* topLines = "")
{
    std::filesystem::create_directories(product / "Config");
    std::ofstream config(product / "Config" / "Config.ini", std::ios::binary);
    config << "DoLogging: true\r\nFixedEngineFPS: 30\r\n" << topLines
           << "[Video]\r\nFullscreen: false\r\nWidthWindowed: 640\r\nHeightWindowed: 360\r\nVSync: false\r\n";
}
