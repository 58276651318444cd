#include "platform/PlatformShell.h"

#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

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
} // namespace
