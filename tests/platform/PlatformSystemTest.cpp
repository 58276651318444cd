#include "platform/Platform.h"

#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cerrno>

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
