#include "core/UserFile.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

// A user file that cannot be written says why: which folder could not be
// made when its folder is missing, and it claims to keep a previous file
// only where there is one.
TEST(UserFile, AFailedWriteSaysWhatHappened)
{
    TempFolder home;
    // A file where the product's folder belongs: no folder can be made under it.
    home.WriteFile("My Games", "not a folder");
    const std::string product = home / "My Games/Quendle";
    const std::string longName = home / std::string(300, 'n');
    const struct
    {
        const char* what;
        std::string path;
        std::string said;
    } cases[] = {
        {"a folder on the way cannot be made", product + "/Config/Config.ini",
         product + "/Config/Config.ini not written: the folder " + product + " could not be made (Not a directory)\n"},
        {"no previous file", longName, longName + " not written (File name too long)\n"},
    };
    for (const auto& c : cases)
    {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(WriteUserFile(c.path.c_str(), "Volume: 0.5\r\n", 13)) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said) << c.what;
    }
}
