#pragma once
// A fresh localization manager over a temporary folder: string files written
// there are read through the stream manager, and the folder is also the
// user's data home, so "My Games/VELK Core/Localization/" lies inside it.

#include "data/NStreamMgr.h"
#include "tests/support/TempFolder.h"
#include "ui/NLocMgr.h"

#include <gtest/gtest.h>

#include <string>

class LocTest : public testing::Test
{
protected:
    void SetUp() override
    {
        NLocMgr::DestroyInstance();
        mFolder.BecomeDataHome();
        NStreamMgr::GetInstance()->AddDirectorySource((mFolder / "data").c_str());
    }

    void TearDown() override
    {
        NLocMgr::DestroyInstance();
        NStreamMgr::DestroyInstance();
    }

    static NLocMgr& Loc() { return *NLocMgr::GetInstance(); }

    // A string file of the program's data.
    void WriteData(const std::string& name, const std::string& text) const { mFolder.WriteFile("data/" + name, text); }

    // A file below the user's localization folder.
    void WriteUser(const std::string& relative, const std::string& text) const
    {
        mFolder.WriteFile(UserRelative(relative), text);
    }
    std::string UserPath(const std::string& relative) const { return mFolder / UserRelative(relative); }
    // The localization folder as the engine spells it in messages.
    static std::string EngineLocFolder()
    {
        char folder[kMaxPathBytes];
        EXPECT_TRUE(NLocMgr::GetLocalizationFolder(folder, false));
        return folder;
    }

    static std::string Text(const char* file, const char* section, const char* key)
    {
        return Loc()
            .GetString(NHashedString::FromText(file), NHashedString::FromText(section), NHashedString::FromText(key))
            .GetText();
    }

    TempFolder mFolder;

private:
    static std::string UserRelative(const std::string& relative)
    {
        return "My Games/VELK Core/Localization/" + relative;
    }
};
