#pragma once
// Fixture for tests that read data files: a temporary folder that is also the
// user's data home (so the log lands there), an application that logs, and
// capture of the message boxes shown. Restores the application object, the
// log and the box hook afterwards.

#include "platform/Platform.h"
#include "data/PackageFile.h"
#include "tests/support/LoggingApp.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class DataFileFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        mFolder.BecomeDataHome();
        mApp.emplace("Data Test");
        Boxes().clear();
        BoxIcons().clear();
        PlatformSetMessageBoxHook(&CaptureBox);
    }

    void TearDown() override
    {
        PlatformSetMessageBoxHook(nullptr);
        mApp.reset();
    }

    static std::vector<PlatformBoxIcon>& BoxIcons()
    {
        static std::vector<PlatformBoxIcon> icons; // one per box, in order
        return icons;
    }

    static std::vector<std::string>& Boxes()
    {
        static std::vector<std::string> boxes; // "title|text"
        return boxes;
    }

    // Everything logged to "Log.txt" so far.
    std::string LogText() const { return ScopedLoggingApp::LogText(mFolder); }

    static NPackageInput File(const std::string& name, const std::string& data)
    {
        NPackageInput file;
        file.mName = name;
        file.mData.assign(data.begin(), data.end());
        return file;
    }

    // Writes a package into the temporary folder and returns its full path.
    std::string WritePackage(const std::string& relative, const std::vector<NPackageInput>& files) const
    {
        const std::string path = mFolder / relative;
        std::string error;
        EXPECT_TRUE(WritePackageFile(path.c_str(), files, error)) << error;
        return path;
    }

    TempFolder mFolder;

private:
    std::optional<ScopedLoggingApp> mApp;

    static void CaptureBox(PlatformBoxIcon icon, const char* title, const char* text)
    {
        Boxes().push_back(std::string(title) + "|" + text);
        BoxIcons().push_back(icon);
    }

    // Boxes reach the hook only in an attended run.
    ScopedEnv mUnattended{"VELK_UNATTENDED", nullptr};
    ScopedEnv mCi{"CI", nullptr};
};
