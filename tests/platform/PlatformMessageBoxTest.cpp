// A message box and the requests to end the program (the signals it
// catches). The boxes here are shown as SDL shows its own: in a child process
// that the hook forks and waits for, which never ends by itself here (a
// person who never comes); a broken wait would leave it to its alarm, and the
// test would see that alarm, not the end the request gave it.

#include "platform/Platform.h"

#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <thread>

namespace
{
// What a box's child did, as the hook that waited for it saw it.
std::atomic<pid_t> gBoxChild = 0;
int gBoxStatus = 0;
int gBoxesShown = 0;
// Whether the hook raises a request to end the program just before it forks
// the box's process, as one that comes while SDL readies its box does.
bool gAskToEndFirst = false;

void ForkedBox(PlatformBoxIcon, const char*, const char*)
{
    ++gBoxesShown;
    if (gAskToEndFirst)
        raise(SIGTERM);
    const pid_t child = fork();
    if (child == 0)
    {
        alarm(60);
        for (;;)
            pause();
    }
    gBoxChild = child;
    while (waitpid(child, &gBoxStatus, 0) < 0 && errno == EINTR)
    {
    }
}

class PlatformMessageBox : public testing::Test
{
protected:
    void SetUp() override
    {
        PlatformCatchQuitSignals();
        PlatformTakeQuitRequest(); // none left from an earlier case
        gBoxChild = 0;
        gBoxStatus = 0;
        gBoxesShown = 0;
        gAskToEndFirst = false;
        PlatformSetMessageBoxHook(&ForkedBox);
    }
    void TearDown() override
    {
        PlatformTakeQuitRequest();
        PlatformSetMessageBoxHook(nullptr);
    }

    // A player's run: boxes wait for a person.
    const ScopedEnv mCi{"CI", nullptr};
    const ScopedEnv mVelk{"VELK_UNATTENDED", nullptr};
};

TEST_F(PlatformMessageBox, ARequestToEndTheProgramEndsTheBoxThatWaits)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
    {
        SCOPED_TRACE(signal);
        gBoxChild = 0;
        // The request comes once the box's process is there.
        std::thread sender([signal] {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (gBoxChild == 0 && std::chrono::steady_clock::now() < end)
                std::this_thread::yield();
            kill(getpid(), signal);
        });
        testing::internal::CaptureStderr();
        PlatformShowMessageBox("Error", "No stream source was found containing file a.dds.");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: No stream source was found containing file a.dds.\n");
        sender.join();
        ASSERT_TRUE(WIFSIGNALED(gBoxStatus)) << gBoxStatus;
        EXPECT_EQ(WTERMSIG(gBoxStatus), SIGKILL) << "the box was not ended by the request";
        EXPECT_TRUE(PlatformTakeQuitRequest()) << "the request is still the event pump's to take";
        PlatformSetMessageBoxHook(&ForkedBox);
    }
}

// A box another thread put up, while the event pump takes the request at
// once, before the wait for the box looks for it: the box ends all the same.
TEST_F(PlatformMessageBox, ARequestTheEventPumpTookAtOnceEndsTheBoxAnotherThreadPutUp)
{
    testing::internal::CaptureStderr();
    std::thread box([] { PlatformShowMessageBox("Error", "No stream source was found containing file b.dds."); });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (gBoxChild == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::yield();
    ASSERT_EQ(raise(SIGTERM), 0);
    EXPECT_TRUE(PlatformTakeQuitRequest());
    box.join();
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(WIFSIGNALED(gBoxStatus)) << gBoxStatus;
    EXPECT_EQ(WTERMSIG(gBoxStatus), SIGKILL) << "the box was not ended by the request";
}

TEST_F(PlatformMessageBox, NoBoxWaitsOnceTheProgramIsAskedToEnd)
{
    ASSERT_EQ(raise(SIGTERM), 0);
    testing::internal::CaptureStderr();
    PlatformShowMessageBox("Error", "asked while the request waits");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: asked while the request waits\n");
    EXPECT_EQ(gBoxesShown, 0);

    // Taken, the request ends the program: its boxes are only said.
    ASSERT_TRUE(PlatformTakeQuitRequest());
    testing::internal::CaptureStderr();
    PlatformShowMessageBox("Quendle", "Possible deadlock", PlatformBoxIcon::kWarning);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Quendle: Possible deadlock\n");
    EXPECT_EQ(gBoxesShown, 0);
}

TEST_F(PlatformMessageBox, ABoxAskedForAsTheRequestComesShowsNothing)
{
    gAskToEndFirst = true;
    testing::internal::CaptureStderr();
    PlatformShowMessageBox("Error", "readied as the request came");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(gBoxesShown, 1);
    ASSERT_TRUE(WIFEXITED(gBoxStatus)) << "the box's process waited: " << gBoxStatus;
    EXPECT_EQ(WEXITSTATUS(gBoxStatus), 1);
}
} // namespace
