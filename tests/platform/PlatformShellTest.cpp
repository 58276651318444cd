#include "platform/PlatformShell.h"

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

namespace
{
TEST(PlatformShell, RefusesTargetsThatAreEmptyOrReadAsOptions)
{
    ScopedEnv attended("VELK_UNATTENDED", nullptr);
    ScopedEnv ci("CI", nullptr);
    for (const char* target : {static_cast<const char*>(nullptr), "", "-v", "--help"})
        EXPECT_FALSE(PlatformOpenInShell(target)) << (target ? target : "(null)");
}

TEST(PlatformShell, UnattendedRunsOpenNothing)
{
    ScopedEnv unattended("VELK_UNATTENDED", "1");
    EXPECT_FALSE(PlatformOpenInShell("/tmp"));
    EXPECT_FALSE(PlatformOpenInShell("https://example.invalid/a b;rm -rf ~"));
}

// The program ignores SIGPIPE (a write on a lost display connection then
// fails instead of ending it); what it opens in the shell gets it back as
// every program expects it. The xdg-open found first on PATH here writes
// its ignored signals to the file it is asked to open.
TEST(PlatformShell, WhatOpensGetsSigpipeAsEveryProgramHasIt)
{
    ScopedEnv attended("VELK_UNATTENDED", nullptr);
    ScopedEnv ci("CI", nullptr);
    const TempFolder folder;
    const std::string opener = folder / "xdg-open";
    std::ofstream(opener) << "#!/bin/sh\ngrep SigIgn /proc/$$/status > \"$1.part\" && mv \"$1.part\" \"$1\"\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    const char* path = getenv("PATH");
    ScopedEnv searched("PATH", (folder.Path() + ":" + (path ? path : "")).c_str());
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before = {};
    sigaction(SIGPIPE, &ignore, &before);
    const std::string told = folder / "ignored";
    const bool opened = PlatformOpenInShell(told.c_str());
    sigaction(SIGPIPE, &before, nullptr);
    ASSERT_TRUE(opened);
    // Only a spawn that never runs the script keeps the file from coming.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(told) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string line = TempFolder::ReadFile(told);
    ASSERT_EQ(line.rfind("SigIgn:", 0), 0u) << line;
    const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
    EXPECT_EQ(mask & (1ull << (SIGPIPE - 1)), 0u) << line;
}
} // namespace
