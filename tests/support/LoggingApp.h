#pragma once
// An application object that logs, for a test's duration: what the engine
// logs lands in "Log.txt" under the user's data home the test chose (and on
// standard output). The log and a bare application come back afterwards.

#include "core/NCoreApp.h"
#include "core/NLog.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <string>

class ScopedLoggingApp
{
public:
    explicit ScopedLoggingApp(const char* product = "Test")
    {
        NLog::DestroyInstance();
        NCoreApp::DestroyInstance(false);
        new App(product); // owned by NCoreApp
    }

    ~ScopedLoggingApp()
    {
        NLog::DestroyInstance();
        NCoreApp::DestroyInstance(false);
    }

    ScopedLoggingApp(const ScopedLoggingApp&) = delete;
    ScopedLoggingApp& operator=(const ScopedLoggingApp&) = delete;

    // Everything logged so far under home.
    static std::string LogText(const TempFolder& home)
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home.Path()))
        {
            if (entry.path().filename() == "Log.txt")
                return TempFolder::ReadFile(entry.path().string());
        }
        return "";
    }

private:
    class App : public NCoreApp
    {
    public:
        explicit App(const char* product) : mProduct(product)
        {
            SetInstance(this);
            SetLoggingFlag(true);
        }
        const char* GetProductName() const override { return mProduct; }
        bool IsBareCore() const override { return false; }

    private:
        const char* mProduct;
    };
};
