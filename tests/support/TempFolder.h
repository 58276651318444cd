#pragma once
// A fresh folder under the system's temporary folder, removed with everything
// in it when the test ends. Optionally points XDG_DATA_HOME at it for the
// test's duration, so code that reaches the user's folder never touches the
// real home.

#include "tests/support/ScopedEnv.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>

class TempFolder
{
public:
    TempFolder()
    {
        std::random_device seed;
        const auto base = std::filesystem::temp_directory_path();
        do
            mPath = base / ("velk-test-" + std::to_string(seed()));
        while (!std::filesystem::create_directory(mPath));
    }

    ~TempFolder()
    {
        mDataHome.reset();
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }

    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Makes this folder the user's data home until the destructor.
    void BecomeDataHome() { mDataHome.emplace("XDG_DATA_HOME", mPath.c_str()); }

    std::string Path() const { return mPath.string(); }
    std::string operator/(const std::string& relative) const { return (mPath / relative).string(); }

    void WriteFile(const std::string& relative, const std::string& bytes) const
    {
        const auto path = mPath / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path mPath;
    std::optional<ScopedEnv> mDataHome;
};
