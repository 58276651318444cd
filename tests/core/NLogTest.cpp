#include "core/NLog.h"

#include "core/NCoreApp.h"
#include "core/NString.h"
#include "core/NTimer.h"
#include "tests/support/LoggingApp.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include <sys/stat.h>

namespace
{
class NLogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mTemp.BecomeDataHome();
        NCoreApp::DestroyInstance(false);
        NLog::DestroyInstance();
        SetTimerSeconds(12.5);
    }

    void TearDown() override
    {
        NLog::DestroyInstance();
        NCoreApp::DestroyInstance(false);
        gTimer.ResetAt(0, 1);
    }

    // gTimer as if its last update came this long after its reset.
    static void SetTimerSeconds(double seconds)
    {
        gTimer.ResetAt(0, 10000);
        gTimer.UpdateAt(int64_t(seconds * 10000));
    }

    std::string LogPath() const { return mTemp / "My Games/VELK Core/Logs/Log.txt"; }
    std::string LogText() const { return TempFolder::ReadFile(LogPath()); }

    TempFolder mTemp;
};
}

// Each line starts with the seconds zero-padded to ten characters, four of
// them decimals, then ": ".
TEST_F(NLogTest, FirstLineOfARunReplacesTheOldFileAndLaterLinesAppend)
{
    mTemp.WriteFile("My Games/VELK Core/Logs/Log.txt", "previous run\r\n");
    EXPECT_TRUE(NLog::GetInstance()->Write("abc"));
    EXPECT_EQ(LogText(), "00012.5000: abc\r\n");

    SetTimerSeconds(3725.25);
    NLog::GetInstance()->Write("second");
    EXPECT_EQ(LogText(), "00012.5000: abc\r\n03725.2500: second\r\n");

    NLog::DestroyInstance(); // a new run starts the file anew
    NLog::GetInstance()->Write("again");
    EXPECT_EQ(LogText(), "03725.2500: again\r\n");
}

// A line costs one write: the file opened by the run's first line takes every
// later one (even once renamed), each readable as soon as it is written.
TEST_F(NLogTest, TheRunsFileStaysOpenAndEveryLineIsOnDiskAtOnce)
{
    NLog::GetInstance()->Write("first");
    const std::filesystem::path moved = mTemp / "My Games/VELK Core/Logs/Moved.txt";
    std::filesystem::rename(LogPath(), moved);
    NLog::GetInstance()->Write("second");
    EXPECT_EQ(TempFolder::ReadFile(moved), "00012.5000: first\r\n00012.5000: second\r\n");
    EXPECT_FALSE(std::filesystem::exists(LogPath()));
}

TEST_F(NLogTest, FirstUseCreatesTheLogsFolder)
{
    ASSERT_FALSE(std::filesystem::exists(mTemp / "My Games"));
    NLog::GetInstance();
    EXPECT_TRUE(std::filesystem::is_directory(mTemp / "My Games/VELK Core/Logs"));
}

TEST_F(NLogTest, TextsAreWrittenVerbatim)
{
    NString rich("A");
    rich.AppendColourRecord(255, 0, 0, 255, false); // a record holds zero bytes
    rich += "B";
    const std::string richBytes(rich.GetText(), size_t(rich.GetByteLength()));
    const struct
    {
        std::string text;
        std::string written;
    } cases[] = {
        {"GET /a%20b?q=%s%d%n", "GET /a%20b?q=%s%d%n"}, // never used as a format
        {richBytes, richBytes},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        NLog::DestroyInstance();
        NLog::GetInstance()->Write(c.text.c_str());
        EXPECT_EQ(LogText(), "00012.5000: " + c.written + "\r\n");

        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_TRUE(NLog::GetInstance()->Print(c.text.c_str()));
        // Once on a terminal: standard output only.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "00012.5000: " + c.written + "\r\n");
    }
}

// A log that cannot be written drops its lines, printing none of them in their
// place, and says so once on stderr, naming the file and why, until the file
// takes a line again.
TEST_F(NLogTest, AnUnwritableLogIsSaidOnceOnStderrAndItsLinesAreDropped)
{
    const std::string logs = mTemp / "My Games/VELK Core/Logs";
    const std::string blocked = mTemp / "blocked";
    const struct
    {
        const char* name;
        std::function<void()> block; // makes the file unwritable
        std::string path;            // named in the line
        std::string why;
    } cases[] = {
        // The documents folder is a file, so no Logs folder can exist under it.
        {"no folder",
         [&] { mTemp.WriteFile("blocked", ""); },
         blocked + "/My Games/VELK Core/Logs/Log.txt",
         " (Not a directory)"},
        {"a FIFO no one reads",
         [&] {
             std::filesystem::create_directories(logs);
             ASSERT_EQ(mkfifo((logs + "/Log.txt").c_str(), 0600), 0);
         },
         logs + "/Log.txt",
         ": it is not a regular file"},
        {"a folder", [&] { std::filesystem::create_directories(logs + "/Log.txt"); }, logs + "/Log.txt",
         ": it is not a regular file"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        NLog::DestroyInstance();
        c.block();
        std::optional<ScopedEnv> dataHome;
        if (c.path.rfind(blocked, 0) == 0)
            dataHome.emplace("XDG_DATA_HOME", blocked.c_str());
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_TRUE(NLog::GetInstance()->Write("lost"));
        EXPECT_TRUE(NLog::GetInstance()->Write("lost too"));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  c.path + " not written" + c.why +
                      "; lines for it are dropped, and only those also printed reach standard output\n");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        std::filesystem::remove_all(dataHome ? blocked : logs + "/Log.txt");
    }
    EXPECT_EQ(TempFolder::ReadFile(mTemp / "blocked"), "");

    // The file takes lines again once it can, with nothing said.
    testing::internal::CaptureStderr();
    NLog::GetInstance()->Write("kept");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(LogText(), "00012.5000: kept\r\n");
}

TEST_F(NLogTest, ConcurrentWritersProduceWholeLines)
{
    constexpr int kLinesPerThread = 200;
    NLog* log = NLog::GetInstance();
    auto writer = [log](char tag) {
        for (int i = 0; i < kLinesPerThread; ++i)
            log->Write((std::string(40, tag) + " " + std::to_string(i)).c_str());
    };
    std::thread first(writer, 'a');
    std::thread second(writer, 'b');
    first.join();
    second.join();

    std::istringstream lines(LogText());
    const std::regex whole("00012\\.5000: (a{40}|b{40}) \\d+\\r");
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
        EXPECT_TRUE(std::regex_match(line, whole)) << line;
    EXPECT_EQ(count, 2 * kLinesPerThread);
}

TEST_F(NLogTest, AFileProblemReachesStderrWhetherTheApplicationLogsOrNot)
{
    const std::string refused = "DDS file a.dds refused: no \"DDS \" magic";
    // The bare application does not log: the problem shows all the same, an
    // ordinary line does not.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ReportFileProblem(refused.c_str());
    WriteLogLine("an ordinary line");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), refused + "\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(std::filesystem::exists(mTemp / "My Games"));

    ScopedLoggingApp logging;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ReportFileProblem(refused.c_str());
    WriteLogLine("an ordinary line");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), refused + "\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "00012.5000: an ordinary line\r\n");
    EXPECT_EQ(ScopedLoggingApp::LogText(mTemp), "00012.5000: " + refused + "\r\n00012.5000: an ordinary line\r\n");
}
