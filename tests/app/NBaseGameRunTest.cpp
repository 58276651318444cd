#include "app/NBaseGame.h"

#include "app/NConsoleSystem.h"
#include "core/NLog.h"
#include "data/NStreamMgr.h"
#include "platform/Platform.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/NameRegistryKeeper.h"
#include "tests/support/ServiceFakes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace
{
class NBaseGameRun : public AppTest
{
protected:
    ~NBaseGameRun() override { NStreamMgr::DestroyInstance(); }

    // One start of the program as far as preinit, with a fresh application,
    // settings store and log, as a new run of the program has them.
    void Start()
    {
        NCoreApp::DestroyInstance(false);
        NConfigVarMgr::DestroyInstance();
        NStreamMgr::DestroyInstance();
        NLog::DestroyInstance();
        MakeGame()->preinit();
    }

    std::string ConfigPath() const { return mHome / "My Games/VELK Base Game/Config/Config.ini"; }
    std::string LogText() const { return TempFolder::ReadFile(mHome / "My Games/VELK Base Game/Logs/Log.txt"); }

    void WriteConfig(const std::string& text) const
    {
        std::filesystem::create_directories(std::filesystem::path(ConfigPath()).parent_path());
        std::ofstream(ConfigPath(), std::ios::binary) << text;
    }

    // A whole run of the game made makes, with a fresh application, settings
    // store and streams; answers its exit code, and what it said on stderr in said.
    int RunWhole(const std::function<TestGame*()>& make, std::string& said)
    {
        NCoreApp::DestroyInstance(false);
        NConfigVarMgr::DestroyInstance();
        NStreamMgr::DestroyInstance();
        mGame = make();
        int code = 0;
        testing::internal::CaptureStderr();
        {
            NameRegistryKeeper names; // the run's teardown frees the registry
            code = mGame->run("");
        }
        said = testing::internal::GetCapturedStderr();
        return code;
    }
};

// Logging is off unless the player's file asks for it: a first run logs its
// start-up as far as reading the settings, and so does every later run whose
// file does not turn it on.
TEST_F(NBaseGameRun, LoggingStopsOnceTheSettingsAreReadUnlessTheFileTurnsItOn)
{
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        Start();
        EXPECT_FALSE(mGame->IsLoggingEnabled());
        const std::string log = LogText();
        for (const char* line : {"NBaseGame::preinit", "#### Load version info.", "Loading config vars from file..."})
            EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
        EXPECT_TRUE(log.ends_with("Loading config vars from file...\r\n")) << "nothing after the settings\n" << log;
        // Only the value was turned off: the file keeps it against the default.
        mGame->SaveConfig();
        EXPECT_EQ(TempFolder::ReadFile(ConfigPath()), "DoLogging: false\r\n");
    }
}

// Start-up turns logging off, not its default: the console lists the default
// as on, and resetting the setting turns logging on.
TEST_F(NBaseGameRun, StartUpTurnsLoggingOffButItsDefaultStaysOn)
{
    Start();
    NConfigVarMgr& vars = NConfigVarMgr::GetInstance();
    const NHashedString doLogging = NHashedString::FromText("DoLogging");
    NString line;
    vars.FormatVar(gNullNameId, doLogging, line, false);
    EXPECT_STREQ(line.GetText(), "    DoLogging: false* (default: true)");
    EXPECT_FALSE(mGame->IsLoggingEnabled());
    EXPECT_TRUE(vars.ResetVar(gNullNameId, doLogging));
    EXPECT_TRUE(mGame->IsLoggingEnabled());
    WriteLogLine("After the reset");
    EXPECT_TRUE(LogText().ends_with("After the reset\r\n")) << LogText();
    // The player's choice is kept, though it is the default.
    mGame->SaveConfig();
    EXPECT_EQ(TempFolder::ReadFile(ConfigPath()), "DoLogging: true\r\n");
}

TEST_F(NBaseGameRun, ThePlayersLoggingChoiceStaysAcrossRuns)
{
    for (const bool logging : {true, false})
    {
        SCOPED_TRACE(logging);
        WriteConfig(logging ? "DoLogging: true\r\n" : "DoLogging: false\r\n");
        Start();
        EXPECT_EQ(mGame->IsLoggingEnabled(), logging);
        mGame->SaveConfig();
        EXPECT_EQ(TempFolder::ReadFile(ConfigPath()).find("DoLogging: true") != std::string::npos, logging);
        Start();
        EXPECT_EQ(mGame->IsLoggingEnabled(), logging);
        EXPECT_EQ(LogText().find("Get and parse screen modes...") != std::string::npos, logging);
    }
}

TEST_F(NBaseGameRun, AStartRemovesTheTemporaryFilesOfWritesThatEndedRunsLeftUnfinished)
{
    const std::filesystem::path product = mHome / "My Games/VELK Base Game";
    // No process has a number this high: the writes it names were cut short.
    const std::vector<std::string> stale = {"Config/.Config.ini.99999999.3.1a2b.tmp",
                                            "Config/.ControlBindings.bnd.99999998.0.ff.tmp",
                                            "Saves/slot1/save/.packages.nsd.99999997.12.0.tmp"};
    // Another program's, a running process's (the first one's), and no temporary file.
    const std::vector<std::string> kept = {"Config/Config.ini.tmp", "Config/.ConsoleMemory.txt.1.4.9c.tmp",
                                           "Config/.Config.ini.99999999.3.tmp", "Config/Config.ini.99999999.3.1a.tmp"};
    for (const std::vector<std::string>* list : {&stale, &kept})
    {
        for (const std::string& name : *list)
        {
            std::filesystem::create_directories((product / name).parent_path());
            std::ofstream(product / name) << "half a file";
        }
    }
    Start();
    for (const std::string& name : stale)
        EXPECT_FALSE(std::filesystem::exists(product / name)) << name;
    for (const std::string& name : kept)
        EXPECT_TRUE(std::filesystem::exists(product / name)) << name;
    EXPECT_NE(LogText().find("Removed 3 temporary files that an earlier run left unfinished"), std::string::npos)
        << LogText();
}

// A window system that fails at the step given, in its own words.
class FailingPlatform : public FakePlatform
{
public:
    enum Step
    {
        kStart,
        kWindow,
        kContext,
    };
    bool Init() override { return mFailAt != kStart; }
    NWindow* CreateGameWindow(const char* title, int width, int height, int leastWidth, int leastHeight) override
    {
        return mFailAt == kWindow ? nullptr
                                  : FakePlatform::CreateGameWindow(title, width, height, leastWidth, leastHeight);
    }
    NString GetLastErrorText() const override { return NString("No available video device"); }

    Step mFailAt = kStart;
};

class NoContextDevice : public FakeDevice
{
public:
    bool Init(NWindow*, int, int) override { return false; }
};

class FailingGame : public TestGame
{
public:
    explicit FailingGame(FailingPlatform::Step step)
    {
        mFailing.mFailAt = step;
        // Today's loop would run on: the first frame's events end it.
        mFailing.mEvents.push_back(NAppEvent{NAppEvent::kQuit});
        SetPlatform(&mFailing);
        SetRenderDevice(&mNoContext);
    }

    FailingPlatform mFailing;
    NoContextDevice mNoContext;
};

TEST_F(NBaseGameRun, WhenTheWindowCannotStartTheRunSaysWhyAndEndsSavingNothing)
{
    const struct
    {
        FailingPlatform::Step step;
        const char* reason;
    } cases[] = {
        {FailingPlatform::kStart, "The window system could not start: No available video device."},
        {FailingPlatform::kWindow, "The game window could not be created: No available video device."},
        {FailingPlatform::kContext, "OpenGL could not start on the game window: No available video device."},
    };
    const std::string players = "; tuned by hand\r\n[Audio]\r\nVolume: 0.5\r\n";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.reason);
        WriteConfig(players);
        std::string said;
        EXPECT_EQ(RunWhole([&] { return new FailingGame(c.step); }, said), 1);
        EXPECT_NE(said.find(std::string("Error: ") + c.reason), std::string::npos) << said;
        EXPECT_EQ(TempFolder::ReadFile(ConfigPath()), players);
        EXPECT_EQ(mGame->GetWindow(), nullptr);
    }
}

// A game whose packages are the ones given, the required ones first.
class PackagedGame : public TestGame
{
public:
    void addStreamSources() override
    {
        for (const std::string& package : mRequired)
            AddRequiredPackage(package.c_str());
        for (const std::string& package : mPackages)
            NStreamMgr::GetInstance()->AddPackageSource(package.c_str());
    }

    using NBaseGame::HasStartFailed;

    std::vector<std::string> mRequired;
    std::vector<std::string> mPackages;
};

// What stands in a package's place.
enum class PackageIs
{
    kMissing,
    kDamaged, // a header whose table lies far beyond the 16 bytes of the file
    kFolder,
    kFifo, // an open would wait for a writer
};

// Each package that serves nothing is one message naming it and what it is.
// Without one the program requires, the run ends at once with an error,
// before any window and saving nothing; without another the game runs on, as
// it does when that package is missing.
TEST_F(NBaseGameRun, APackageThatServesNothingIsNamedAndOnlyARequiredOneEndsTheRun)
{
    const std::string damage = "is damaged: table at offset 16 of 4294967040 bytes lies past the end of the file "
                               "(16 bytes)";
    const struct
    {
        PackageIs is;
        bool required;
        std::string what;
    } cases[] = {
        {PackageIs::kMissing, true, "was not found"},
        {PackageIs::kDamaged, true, damage},
        {PackageIs::kFolder, true, "is a folder, not a package file"},
        {PackageIs::kFifo, true, "is a FIFO (named pipe), not a package file"},
        {PackageIs::kMissing, false, "was not found"},
        {PackageIs::kDamaged, false, damage},
        {PackageIs::kFolder, false, "is a folder, not a package file"},
        {PackageIs::kFifo, false, "is a FIFO (named pipe), not a package file"},
    };
    const std::string players = "; tuned by hand\r\n[Audio]\r\nVolume: 0.5\r\n";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what + (c.required ? ", required" : ", optional"));
        WriteConfig(players);
        TempFolder program;
        const std::string package = program / "Game.npk";
        switch (c.is)
        {
        case PackageIs::kMissing:
            break;
        case PackageIs::kDamaged:
            program.WriteFile("Game.npk", std::string(".npk\x02\x00\x00\x00\x10\x00\x00\x00\x00\xff\xff\xff", 16));
            break;
        case PackageIs::kFolder:
            std::filesystem::create_directory(package);
            break;
        case PackageIs::kFifo:
            ASSERT_EQ(mkfifo(package.c_str(), 0600), 0);
            break;
        }
        // A sound package beside it, which serves as ever.
        program.WriteFile("Sound.npk", std::string(".npk\x02\x00\x00\x00\x10\x00\x00\x00\x00\x00\x00\x00", 16));
        const auto make = [&] {
            auto* game = new PackagedGame();
            (c.required ? game->mRequired : game->mPackages).push_back(package);
            game->mPackages.push_back(program / "Sound.npk");
            return game;
        };
        const std::string message = "The package " + package + " " + c.what;
        if (c.required)
        {
            std::string said;
            EXPECT_EQ(RunWhole(make, said), 1);
            const std::string error = "Error: " + message + ". The program cannot run without it: install the game "
                                                            "again.\n";
            EXPECT_NE(said.find(error), std::string::npos) << said;
            // Said once: no other package line before or after it.
            EXPECT_EQ(said.find("The package "), said.find(message)) << said;
            EXPECT_EQ(said.find("The package ", said.find(error) + error.size()), std::string::npos) << said;
            EXPECT_NE(LogText().find(message), std::string::npos) << LogText();
            EXPECT_EQ(TempFolder::ReadFile(ConfigPath()), players);
            EXPECT_EQ(mGame->GetWindow(), nullptr);
        }
        else
        {
            testing::internal::CaptureStderr();
            NCoreApp::DestroyInstance(false);
            NConfigVarMgr::DestroyInstance();
            NStreamMgr::DestroyInstance();
            NLog::DestroyInstance();
            auto* game = make();
            mGame = game;
            game->preinit();
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_FALSE(game->HasStartFailed()) << said;
            const std::string line = message + ". The game runs without it: the files it holds are missing unless "
                                               "they lie beside the program";
            EXPECT_NE(said.find(line), std::string::npos) << said;
            EXPECT_EQ(said.find("The package "), said.find(line)) << said;
            EXPECT_EQ(said.find("The package ", said.find(line) + line.size()), std::string::npos) << said;
            EXPECT_NE(LogText().find(line), std::string::npos) << LogText();
        }
    }
}

// The printing thread may find the console system at any moment of its
// teardown; a print under way holds the system until it is done.
TEST_F(NBaseGameRun, PrintsFromAnotherThreadNeverReachATornDownConsole)
{
    MakeGame();
    std::atomic<bool> stop = false;
    std::atomic<int> prints = 0;
    std::thread printer([&] {
        while (!stop)
        {
            ConsolePrint("from a request thread");
            ++prints;
        }
    });
    while (prints == 0)
        std::this_thread::yield();
    for (int i = 0; i < 2000; ++i)
        delete new NConsoleSystem(*mGame);
    stop = true;
    printer.join();
    EXPECT_EQ(NConsoleSystem::GetInstalled(), nullptr);
}

// A game whose start-up only opens the window, which runs a few frames of the
// real loop and records the steps of each one.
class LoopGame : public TestGame
{
public:
    void init() override { OpenWindow(); }
    void postinit() override {}
    void shutdown() override { mSteps.push_back("shutdown"); }
    bool PumpEvents() override
    {
        mSteps.push_back("events");
        return mFramesLeft-- > 0 && NBaseGame::PumpEvents();
    }
    bool ShouldUpdate() override { return mUpdates; }
    void Update() override
    {
        mSteps.push_back("update");
        NBaseGame::Update();
    }
    void DispatchTextInput() override
    {
        mSteps.push_back("typed text");
        NBaseGame::DispatchTextInput();
    }

    std::vector<std::string> mSteps;
    int mFramesLeft = 3;
    bool mUpdates = true;

protected:
    void YieldTimeSlice() override { mSteps.push_back("yield"); }
};

// Each pass of the loop hands over typed text and then gives up the rest of
// its time slice once, whether the frame was updated or not (a minimised
// window); nothing else comes between one frame and the next frame's events,
// so only presentation with VSync limits the frame rate.
TEST_F(NBaseGameRun, EachFrameEndsWithOneYieldAndTheNextFollowsAtOnce)
{
    for (const bool updates : {true, false})
    {
        SCOPED_TRACE(updates ? "updated" : "not updated");
        LoopGame* game = nullptr;
        std::string said;
        ASSERT_EQ(RunWhole(
                      [&] {
                          game = new LoopGame();
                          game->mUpdates = updates;
                          return game;
                      },
                      said),
                  0)
            << said;
        std::vector<std::string> frame = {"events", "typed text", "yield"};
        if (updates)
            frame.insert(frame.begin() + 1, "update");
        std::vector<std::string> expected;
        for (int i = 0; i < 3; ++i)
            expected.insert(expected.end(), frame.begin(), frame.end());
        expected.insert(expected.end(), {"events", "shutdown"});
        EXPECT_EQ(game->mSteps, expected);
        EXPECT_EQ(game->mDeviceFake.mPresents, updates ? 3 : 0);
    }
}

// The start-up figure is what a player waits: from the process's start, as
// the system recorded it, loading and all that comes before the engine's own
// start-up included, up to the title's first frame on the screen.
TEST_F(NBaseGameRun, TheTitlesFirstFrameIsTimedFromTheProcesssStart)
{
    WriteConfig("DoLogging: true\r\n");
    // A program slow to load: a tenth of a second before the engine starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Start();
    static FakeMenus menus;
    mGame->GetServices().menus = menus.Use();
    menus.openTitle = [] { return true; };
    mGame->OpenWindow();
    double before = 0.0;
    ASSERT_TRUE(PlatformSecondsSinceProcessStart(before));
    mGame->AdvanceIntroSplash();
    // Shown by the second frame where presentation waits a frame.
    mGame->NBaseGame::RunFrame();
    mGame->NBaseGame::RunFrame();
    double after = 0.0;
    ASSERT_TRUE(PlatformSecondsSinceProcessStart(after));
    const std::string log = LogText();
    const std::string line = "#### The title's first frame is on the screen, ";
    const size_t at = log.find(line);
    ASSERT_NE(at, std::string::npos) << log;
    const double figure = std::stod(log.substr(at + line.size()));
    EXPECT_EQ(log.substr(log.find(" ", at + line.size()), 24), " seconds into start-up\r\n") << log;
    // Printed to the thousandth.
    EXPECT_GE(figure, before - 0.0005);
    EXPECT_LE(figure, after + 0.0005);
}
} // namespace
