#include "app/NBaseGame.h"

#include "app/NConsoleSystem.h"
#include "core/NLog.h"
#include "data/NStreamMgr.h"
#include "platform/Platform.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/NameRegistryKeeper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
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
        mGame->SaveConfig();
        EXPECT_EQ(TempFolder::ReadFile(ConfigPath()).find("DoLogging"), std::string::npos);
    }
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
    NWindow* CreateGameWindow(const char* title, int width, int height) override
    {
        return mFailAt == kWindow ? nullptr : FakePlatform::CreateGameWindow(title, width, height);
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

    std::vector<std::string> mRequired;
    std::vector<std::string> mPackages;
};

TEST_F(NBaseGameRun, AMissingPackageIsNamedAndADamagedOneEndsTheRunSavingNothing)
{
    const std::string players = "; tuned by hand\r\n[Audio]\r\nVolume: 0.5\r\n";
    WriteConfig(players);
    TempFolder program;
    // A header whose table lies far beyond the 16 bytes of the file.
    program.WriteFile("Game.npk", std::string(".npk\x02\x00\x00\x00\x10\x00\x00\x00\x00\xff\xff\xff", 16));
    std::string said;
    const auto make = [&] {
        auto* game = new PackagedGame();
        game->mPackages = {program / "Extra.npk", program / "Game.npk"};
        return game;
    };
    EXPECT_EQ(RunWhole(make, said), 1);
    EXPECT_NE(said.find("The package " + program / "Extra.npk" + " was not found: "), std::string::npos) << said;
    const std::string damaged = "The package " + program / "Game.npk" +
                                " is damaged: table at offset 16 of 4294967040 bytes lies past the end of the file (16 "
                                "bytes). The program cannot run without it: install the game again.";
    EXPECT_NE(said.find("Error: " + damaged), std::string::npos) << said;
    EXPECT_NE(LogText().find(damaged), std::string::npos) << LogText();
    EXPECT_EQ(TempFolder::ReadFile(ConfigPath()), players);
}

// Without a package it requires the game would run with error boxes and a
// blank window: the run ends at once with an error naming it, before any
// window; the other missing packages are named as before.
TEST_F(NBaseGameRun, AMissingRequiredPackageEndsTheRunSavingNothing)
{
    const std::string players = "; tuned by hand\r\n[Audio]\r\nVolume: 0.5\r\n";
    WriteConfig(players);
    TempFolder program;
    std::string said;
    const auto make = [&] {
        auto* game = new PackagedGame();
        game->mRequired = {program / "Engine.npk"};
        game->mPackages = {program / "Extra.npk"};
        return game;
    };
    EXPECT_EQ(RunWhole(make, said), 1);
    const std::string missing = "The package " + program / "Engine.npk" +
                                " was not found. The program cannot run without it: install the game again.";
    EXPECT_NE(said.find("Error: " + missing + "\n"), std::string::npos) << said;
    EXPECT_NE(said.find("The package " + program / "Extra.npk" + " was not found: "), std::string::npos) << said;
    EXPECT_NE(LogText().find(missing), std::string::npos) << LogText();
    EXPECT_EQ(TempFolder::ReadFile(ConfigPath()), players);
    EXPECT_EQ(mGame->GetWindow(), nullptr);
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
} // namespace
