#pragma once
// The fixture of a run on a display of its own, under a window manager of
// Debian's or with none, with a user folder of its own.

#include "tests/app/e2e/E2ESupport.h"
#include "tests/app/e2e/MenuRun.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowManagers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

// A test build that logs its menus, on a display under a window manager or
// with none.
struct ProgramOnDisplay
{
    const char* mName;
    const char* mPath;
    WindowManagerKind mManager;
};

inline void PrintTo(const ProgramOnDisplay& run, std::ostream* out)
{
    *out << run.mName;
}

template <typename Param>
class OwnDisplayRun : public ::testing::TestWithParam<Param>
{
protected:
    // The display ("WIDTHxHEIGHTxDEPTH") and the window manager asked for on
    // it; the test is skipped where Xvfb is missing. Called from SetUp.
    void StartDisplay(const char* screen, WindowManagerKind manager)
    {
        mDisplay = std::make_unique<PrivateDisplay>(screen);
        if (!mDisplay->IsOpen())
            GTEST_SKIP() << "needs Xvfb";
        if (manager == WindowManagerKind::kNone)
            return;
        mManager = std::make_unique<DebianWindowManager>(manager);
        ASSERT_TRUE(mManager->IsRunning()) << NameOf(manager) << " did not start (scripts/setup.sh installs it)";
    }

    // The window manager (manager, none once it is gone) has handled all
    // that the program asked before, the program drew a frame since, and
    // the manager handled what that frame asked; the program then drew
    // another, having heard all of it.
    static void Settle(e2e::MenuRun& run, const DebianWindowManager* manager)
    {
        for (int look = 0; look < 2; ++look)
        {
            if (manager)
            {
                ASSERT_TRUE(manager->CaughtUp(e2e::kStepLimit)) << NameOf(manager->Kind()) << " does not answer";
            }
            ASSERT_TRUE(run.Refocus()) << e2e::ReadWhole(run.GetLog());
        }
    }

    // A file of the test's own, in the data home beside the game's folder.
    std::string Saved(const std::string& name) const { return (std::filesystem::path(mHome.Path()) / name).string(); }

    std::unique_ptr<PrivateDisplay> mDisplay;
    std::unique_ptr<DebianWindowManager> mManager;
    TempFolder mHome;
    std::filesystem::path mProduct = std::filesystem::path(mHome.Path()) / "My Games" / "Quendle";
};
