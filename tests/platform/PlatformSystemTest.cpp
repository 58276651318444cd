#include "platform/Platform.h"
#include "platform/PlatformMemory.h"

#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

TEST(PlatformSystem, ErrorTextsComeFromTheSystem)
{
    EXPECT_EQ(PlatformErrorText(ENOENT), "No such file or directory");
    EXPECT_EQ(PlatformErrorText(EACCES), "Permission denied");
    EXPECT_FALSE(PlatformErrorText(123456).empty());

    EXPECT_EQ(PlatformFileOpen("/nonexistent-velk-folder/file.txt", "rb"), nullptr);
    EXPECT_EQ(PlatformLastError(), ENOENT);
}

TEST(PlatformSystem, ComputerNameIsNotEmpty)
{
    EXPECT_FALSE(PlatformComputerName().empty());
}

TEST(PlatformSystem, DebugOutputIsVerbatimOnStderr)
{
    testing::internal::CaptureStderr();
    PlatformDebugOutput("100% of %s\r\n");
    PlatformDebugOutput(nullptr);
    PlatformDebugOutputBytes("a\0b", 3);
    PlatformDebugOutputBytes(nullptr, 4);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("100% of %s\r\na\0b", 15));
}

TEST(PlatformSystem, UnattendedWhenCiOrVelkVariableIsSet)
{
    const struct
    {
        const char* ci;
        const char* velk;
        bool expected;
    } cases[] = {
        {nullptr, nullptr, false},
        {"true", nullptr, true},
        {nullptr, "1", true},
        {"", "", false}, // set but empty counts as unset
    };
    for (const auto& c : cases)
    {
        ScopedEnv ci("CI", c.ci);
        ScopedEnv velk("VELK_UNATTENDED", c.velk);
        EXPECT_EQ(PlatformIsUnattended(), c.expected);
    }
}

namespace
{
int gBoxesShown = 0;
PlatformBoxIcon gLastIcon = PlatformBoxIcon::kWarning;

void CountBox(PlatformBoxIcon icon, const char*, const char*)
{
    ++gBoxesShown;
    gLastIcon = icon;
}
}

TEST(PlatformSystem, MessageBoxAlwaysPrintsAndShowsOnlyWhenAttended)
{
    PlatformSetMessageBoxHook(CountBox);
    gBoxesShown = 0;
    {
        ScopedEnv ci("CI", nullptr);
        ScopedEnv velk("VELK_UNATTENDED", "1");
        testing::internal::CaptureStderr();
        PlatformShowMessageBox("Error", "Disk full 100%");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Disk full 100%\n");
        EXPECT_EQ(gBoxesShown, 0);
    }
    {
        ScopedEnv ci("CI", nullptr);
        ScopedEnv velk("VELK_UNATTENDED", nullptr);
        testing::internal::CaptureStderr();
        PlatformShowMessageBox("Dev Error", "shown");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Dev Error: shown\n");
        EXPECT_EQ(gBoxesShown, 1);
        EXPECT_EQ(gLastIcon, PlatformBoxIcon::kError); // boxes are error boxes unless told
        testing::internal::CaptureStderr();
        PlatformShowMessageBox("Quendle", "Possible deadlock", PlatformBoxIcon::kWarning);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(gLastIcon, PlatformBoxIcon::kWarning);
    }
    PlatformSetMessageBoxHook(nullptr);
}

namespace
{
// Resident bytes of this process (the second field of /proc/self/statm, in pages).
long ResidentBytes()
{
    long pages = 0;
    long resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr)
        return -1;
    const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
    std::fclose(statm);
    return read == 2 ? resident * sysconf(_SC_PAGESIZE) : -1;
}
} // namespace

TEST(PlatformSystem, FreedHeapMemoryGoesBackToTheSystem)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator keeps freed blocks in its quarantine";
#endif
    // 32 MB in blocks too small to be mapped on their own, freed but for the
    // last: the free space lies below a used block, where freeing alone never
    // gives it back.
    constexpr size_t kBlock = 32 * 1024;
    constexpr size_t kBlocks = 1024;
    std::vector<char*> blocks;
    for (size_t i = 0; i < kBlocks; ++i)
    {
        blocks.push_back(static_cast<char*>(std::malloc(kBlock)));
        ASSERT_NE(blocks.back(), nullptr);
        std::memset(blocks.back(), static_cast<int>(i), kBlock);
    }
    for (size_t i = 0; i + 1 < kBlocks; ++i)
        std::free(blocks[i]);
    const long before = ResidentBytes();
    PlatformReleaseFreeMemory();
    const long after = ResidentBytes();
    std::free(blocks.back());
    ASSERT_GT(before, 0);
    EXPECT_GT(before - after, static_cast<long>(kBlock * kBlocks / 2)) << before << " -> " << after;
}
