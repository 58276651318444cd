#pragma once
// The fixture of a run on a display of its own, under openbox or with no
// window manager, with a user folder of its own.

#include "tests/app/e2e/E2ESupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowManagers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

// A test build that logs its menus, on a display under openbox or with no
// window manager.
struct ProgramOnDisplay
{
    const char* mName;
    const char* mPath;
    bool mOpenbox; // else no window manager
};

inline void PrintTo(const ProgramOnDisplay& run, std::ostream* out)
{
    *out << run.mName;
}

template <typename Param>
class OwnDisplayRun : public ::testing::TestWithParam<Param>
{
protected:
    // The display ("WIDTHxHEIGHTxDEPTH") and, if asked, openbox on it; the
    // test is skipped where Xvfb is missing. Called from SetUp.
    void StartDisplay(const char* screen, bool openbox)
    {
        mDisplay = std::make_unique<PrivateDisplay>(screen);
        if (!mDisplay->IsOpen())
            GTEST_SKIP() << "needs Xvfb";
        if (!openbox)
            return;
        mOpenbox = std::make_unique<Openbox>();
        ASSERT_TRUE(mOpenbox->IsRunning()) << "openbox did not start (scripts/setup.sh installs it)";
    }

    // A file of the test's own, in the data home beside the game's folder.
    std::string Saved(const std::string& name) const { return (std::filesystem::path(mHome.Path()) / name).string(); }

    std::unique_ptr<PrivateDisplay> mDisplay;
    std::unique_ptr<Openbox> mOpenbox;
    TempFolder mHome;
    std::filesystem::path mProduct = std::filesystem::path(mHome.Path()) / "My Games" / "Quendle";
};
