// The sanitizer build of each program ends in order, whatever the environment
// gives it: started with no sanitizer options of the test's, closed at the
// title, it ends with exit code 0 having written the player's files. Its
// leak check reads no thread-local block whose extent the sanitizer guessed:
// a guess reads the sanitizer's own chunk header as a block's start and size
// when the block happens to start 16 bytes past a page, and the check then
// falls over ("Tracer caught signal 11", exit code 1) on some runs only. So
// the program keeps no such record; run talkative, the sanitizer says of no
// such block.

#include "tests/app/e2e/OrderlyEnd.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <string>
#include <sys/types.h>

namespace
{
using namespace e2e;

class SanitizedEnd : public ::testing::TestWithParam<ProgramFiles>
{
};

TEST_P(SanitizedEnd, ClosedAtTheTitleEndsInOrderWithoutGuessedThreadBlocks)
{
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a run of the sanitizer build";
#else
    const PrivateDisplay display;
    if (!display.IsOpen())
        GTEST_SKIP() << "needs Xvfb";
    const SeededHome home;
    pid_t pid = 0;
    std::string failure;
    // Only the sanitizer's talk asked for: the options are the program's own.
    const Window window = StartUntilRunning(GetParam(), home, pid, failure, {"ASAN_OPTIONS=verbosity=2"});
    ASSERT_NE(window, 0u) << failure;
    ASSERT_NO_FATAL_FAILURE(ExpectAClosedWindowEndsInOrder(pid, home, GetParam().mBindingsFile));
    const std::string said = ReadWhole(home.mErrors);
    const size_t guessed = said.find("__tls_get_addr:");
    EXPECT_EQ(guessed, std::string::npos) << said.substr(guessed == std::string::npos ? 0 : guessed, 400);
#endif
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, SanitizedEnd, ::testing::ValuesIn(kProgramFiles),
                         [](const ::testing::TestParamInfo<ProgramFiles>& info) { return info.param.mName; });
} // namespace
