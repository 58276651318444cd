#pragma once
// The application object: the one place the engine's lower libraries ask
// about the running program (its product name, the names of its user folders,
// whether log lines are written). The game's application class derives from it
// (through NBaseGame); until that exists, GetInstance makes a bare core
// application that gives the base answers.
//
// Ownership: the process keeps one application object. The bare one is owned
// here; the game's object stores itself through SetInstance and is deleted by
// the engine teardown through DestroyInstance. Callers use the result of
// GetInstance at once and never keep it.
//
// Threads: created and replaced on the main thread; worker threads only ask
// whether to log, which reads an atomic flag.

#include <atomic>

class NCoreApp
{
public:
    // The application object, creating a bare core application when none exists;
    // null once the teardown has run (DestroyInstance with exiting set).
    static NCoreApp* GetInstance();
    // Deletes the application object. With exiting set, GetInstance answers null
    // from now on; without, a later use creates a fresh bare one (tests).
    static void DestroyInstance(bool exiting);
    // Whether the application object, reached through GetInstance, writes log
    // lines; false when there is none and none may be made.
    static bool ShouldLog();

    virtual ~NCoreApp();

    virtual const char* GetConfigFolder() const { return "Config\\"; }
    virtual const char* GetLocalizationFolder() const { return "Localization\\"; }
    virtual const char* GetLogsFolder() const { return "Logs\\"; }
    virtual const char* GetProductName() const { return "VELK Core"; }
    virtual const char* GetCompanyName() const { return "Greyfold Studio"; } // used in no path
    virtual const char* GetGamesFolderName() const { return "My Games"; }
    virtual bool UsesUtf8Strings() const { return true; }
    virtual bool IsBareCore() const { return true; }
    virtual bool IsLoggingEnabled() const { return mLoggingEnabled.load(std::memory_order_relaxed); }
    virtual void SetLoggingEnabled(bool) {} // the bare application never logs

protected:
    NCoreApp() = default;

    // Makes app the application object; a bare one stored before is deleted.
    static void SetInstance(NCoreApp* app);
    // The answer IsLoggingEnabled gives; kept atomic for the worker threads.
    void SetLoggingFlag(bool on) { mLoggingEnabled.store(on, std::memory_order_relaxed); }

private:
    NCoreApp(const NCoreApp&) = delete;
    NCoreApp& operator=(const NCoreApp&) = delete;

    std::atomic<bool> mLoggingEnabled = false;
};
