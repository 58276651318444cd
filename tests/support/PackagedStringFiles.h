#pragma once
// String files read from one package the build wrote, the way start-up reads
// them: registered in the order given, then the start-up part and the rest
// of their default tables loaded. Needs VELK_PACKAGE_DIR (velk_assets_location).

#include "data/NStreamMgr.h"
#include "ui/NLocMgr.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

class PackagedStringFiles : public testing::Test
{
protected:
    static void Load(const char* package, std::initializer_list<const char*> files)
    {
        NLocMgr::DestroyInstance();
        NStreamMgr::GetInstance()->AddPackageSource((std::string(VELK_PACKAGE_DIR) + "/" + package).c_str());
        for (const char* file : files)
            Loc().AddStringFile(file);
        Loc().SetDefaultPath(true);
        Loc().SetDefaultPath(false);
    }
    void TearDown() override
    {
        NLocMgr::DestroyInstance();
        NStreamMgr::DestroyInstance();
    }

    static NLocMgr& Loc() { return *NLocMgr::GetInstance(); }

    // The text of file.section.key; a null section is the file's NULL section.
    static std::string Text(const char* file, const char* section, const char* key)
    {
        return Loc()
            .GetString(NHashedString::FromText(file), NHashedString::FromText(section), NHashedString::FromText(key))
            .GetText();
    }
};
