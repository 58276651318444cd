/*
 * Checks error texts, quit signals, debug output, the unattended switch and message boxes against
 * the real process: signals are raised in it and its stderr is captured. ScopedEnv fixes the
 * environment variables for one scope at a time. The box tests install a hook that stores what it
 * is given in variables of this file, which the test reads after the call. The hook outlives a
 * test, so each one that installs it ends by setting it back to null.
 */
#include "platform/Platform.h"

#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

TEST(PlatformSystem, ErrorTextsComeFromTheSystem)
{
    // These are the C library's untranslated English texts; a locale that translates system
    // messages would not match them.
    EXPECT_EQ(PlatformErrorText(ENOENT), "No such file or directory");
    EXPECT_EQ(PlatformErrorText(EACCES), "Permission denied");
    EXPECT_FALSE(PlatformErrorText(123456).empty());

    EXPECT_EQ(PlatformFileOpen("/nonexistent-velk-folder/file.txt", "rb"), nullptr);
    // Read straight after the failed open, since a later system call may overwrite the error.
    EXPECT_EQ(PlatformLastError(), ENOENT);
}

// Once the program catches them, the requests to end it only leave a note,
// which the event pump takes once however many came.
TEST(PlatformSystem, RequestsToEndTheProgramAreNotedAndTakenOnce)
{
    // Must come before any raise: the default action of these signals ends the process. The second
    // call shows that installing twice does no harm.
    PlatformCatchQuitSignals();
    PlatformCatchQuitSignals();
    EXPECT_TRUE(PlatformCatchesQuitSignals());
    EXPECT_FALSE(PlatformTakeQuitRequest());
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
    {
        // raise returns only after the handler has run in this thread, so the note can be taken
        // without waiting.
        ASSERT_EQ(raise(signal), 0) << signal;
        EXPECT_TRUE(PlatformTakeQuitRequest()) << signal;
        EXPECT_FALSE(PlatformTakeQuitRequest()) << signal;
    }
    ASSERT_EQ(raise(SIGTERM), 0);
    ASSERT_EQ(raise(SIGTERM), 0);
    EXPECT_TRUE(PlatformTakeQuitRequest());
    // A count of signals instead of a flag would still hold one request here.
    EXPECT_FALSE(PlatformTakeQuitRequest());
}

TEST(PlatformSystem, ComputerNameIsNotEmpty)
{
    EXPECT_FALSE(PlatformComputerName().empty());
}

TEST(PlatformSystem, DebugOutputIsVerbatimOnStderr)
{
    testing::internal::CaptureStderr();
    // The percent signs must arrive as plain text, so the string can't be used as a format.
    PlatformDebugOutput("100% of %s\r\n");
    PlatformDebugOutput(nullptr);
    PlatformDebugOutputBytes("a\0b", 3);
    PlatformDebugOutputBytes(nullptr, 4);
    // 12 bytes of the first text plus 3 of the second, whose zero byte doesn't end it; the null
    // calls add nothing. The explicit 15 keeps that zero in the expected string.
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
        // Both variables are fixed for each row, so the first row also holds on a build machine
        // that sets CI itself.
        ScopedEnv ci("CI", c.ci);
        ScopedEnv velk("VELK_UNATTENDED", c.velk);
        EXPECT_EQ(PlatformIsUnattended(), c.expected);
    }
}

namespace
{
int gBoxesShown = 0;
// Starts as the icon that is not the default, so finding kError later proves that the hook ran.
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
    // The counter outlives the test, which may be repeated in one process.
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
        // Ends the capture; the text itself was already checked above.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(gLastIcon, PlatformBoxIcon::kWarning);
    }
    PlatformSetMessageBoxHook(nullptr);
}

namespace
{
std::string gShownText;

void KeepBoxText(PlatformBoxIcon, const char*, const char* text)
{
    // Copies the text, so it can be compared after the box call has returned.
    gShownText = text;
}
}

TEST(PlatformSystem, ABoxBreaksItsLongLinesSoItFitsASmallScreen)
{
    // The words up to "is" fill exactly 72 bytes; the blank after them becomes the line break.
    const std::string sentence = "The file could not be read because the disk holding the user's folder is full and "
                                 "nothing more can be written to it.";
    const std::string path(100, 'p');
    const struct
    {
        std::string text;
        // In the last row the accented letter starts at byte 72, so its line grows to 71 + 2 = 73
        // bytes rather than splitting it.
        std::string shown;
    } cases[] = {
        {"Disk full", "Disk full"},
        // At the last blank within 72 bytes; the line breaks of the text stay.
        {sentence + "\r\nLine: 12",
         "The file could not be read because the disk holding the user's folder is\nfull and nothing more can be "
         "written to it.\r\nLine: 12"},
        // A word longer than a line takes a line of its own and is cut at 72 bytes.
        {"File: " + path, "File:\n" + path.substr(0, 72) + "\n" + path.substr(72)},
        // Never inside a character: the two bytes of an e with an acute accent stay together.
        {std::string(71, 'a') + "\xC3\xA9" + "b", std::string(71, 'a') + "\xC3\xA9\nb"},
    };
    PlatformSetMessageBoxHook(KeepBoxText);
    // With either variable set no box would be shown, and gShownText would keep the text of the
    // row before.
    ScopedEnv ci("CI", nullptr);
    ScopedEnv velk("VELK_UNATTENDED", nullptr);
    for (const auto& c : cases)
    {
        testing::internal::CaptureStderr();
        PlatformShowMessageBox("Error", c.text.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: " + c.text + "\n") << "stderr keeps the text whole";
        EXPECT_EQ(gShownText, c.shown);
    }
    PlatformSetMessageBoxHook(nullptr);
}
