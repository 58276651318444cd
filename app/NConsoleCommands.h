#pragma once
// The console's command registry: a map from command name (hashed, so names
// match without regard to case) to handler, argument help text and a
// developer flag. Typed lines are echoed, split into words and dispatched to
// the handler of their first word; the console asks the registry for the
// completion candidates of a half-typed name; the program's command line is
// offered twice to the switch handler (and never run as commands).
//
// The engine's commands are one ordered data table (ConsoleCommandTable.cpp)
// with their handlers in ConsoleCommands_<Area>.cpp. A game derives its own
// registry class to filter lines or add switches, and calls the engine's
// versions from its overrides.
//
// Commands that need a subsystem built above or beside the application
// framework reach it through one interface per subsystem, held in
// NConsoleSubsystems. The program fills them at start-up and checks they are
// there (programs/common/EngineServices.cpp); a registry without one (a
// library test) makes its commands say the subsystem is not there.
//
// Ownership: one registry per application, next to its console; the map
// lives as long as the registry. Main thread only.

#include "app/NConsoleWords.h"
#include "core/NArray.h"
#include "core/NHashedString.h"
#include "core/NString.h"
#include "core/NTreeMap.h"

#include <cstdint>

class NBaseGame;
class NConsole;
class NConsoleCommands;
struct NConsoleCompletion;

// A command: gets the registry (the application, the console) and the words
// of the line, word 0 being the command as typed.
using NConsoleCommandFn = void (*)(NConsoleCommands& commands, const NConsoleWords& words);

struct NConsoleCommandEntry
{
    NConsoleCommandFn mHandler = nullptr;
    NHashedString mHelp = gNullNameId; // the argument help text
    bool mDevOnly = false;             // hidden from completion unless "DevMode"
};

class NLocalizationConsoleServices
{
public:
    virtual void ListStringFiles(NArray<NString>& outNames) = 0;
    virtual void ExportCsv() = 0;
    virtual NString ImportCsv() = 0; // the line to print
    virtual float LocalizedFraction(int32_t& outKnown, int32_t& outLocalized) = 0;
    virtual void WordCounts(int32_t& outStrings, int32_t& outWords) = 0;

protected:
    ~NLocalizationConsoleServices() = default;
};

class NMenuConsoleServices
{
public:
    virtual void OpenTextEntryMenu(const char* text) = 0;

protected:
    ~NMenuConsoleServices() = default;
};

class NRenderConsoleServices
{
public:
    virtual void RequestRenderTargetCapture() = 0;

protected:
    ~NRenderConsoleServices() = default;
};

class NInputConsoleServices
{
public:
    virtual void ClearDeviceTranslations() = 0; // then re-applies the bindings
    virtual void ExportDeviceTranslations() = 0;

protected:
    ~NInputConsoleServices() = default;
};

// The online event service: its "create" action.
class NOnlineConsoleServices
{
public:
    virtual void CreateServiceEvent(NConsoleCommands& commands) = 0;

protected:
    ~NOnlineConsoleServices() = default;
};

// The subsystems' interfaces together; the holder owns none of them.
struct NConsoleSubsystems
{
    NLocalizationConsoleServices* localization = nullptr;
    NMenuConsoleServices* menus = nullptr;
    NRenderConsoleServices* render = nullptr;
    NInputConsoleServices* input = nullptr;
    NOnlineConsoleServices* online = nullptr;
};

class NConsoleCommands
{
public:
    // Longest command line handed to the switch handler, in bytes.
    static constexpr int kMaxCommandLineBytes = 32767;

    NConsoleCommands(NBaseGame* app, NConsole& console);
    virtual ~NConsoleCommands() = default;
    NConsoleCommands(const NConsoleCommands&) = delete;
    NConsoleCommands& operator=(const NConsoleCommands&) = delete;

    // The engine's command table, in its order.
    virtual void RegisterConsoleCommands();
    // Registering a name again replaces its entry. A null help text is the
    // null name, an empty one the empty name.
    void AddConsoleCommand(NHashedString name, NConsoleCommandFn handler, const char* help, bool devOnly);
    const NTreeMap<NHashedString, NConsoleCommandEntry>& GetCommandMap() const { return mCommands; }

    // Echoes, runs and remembers one typed line. A line without any word
    // does nothing.
    void ExecuteConsoleLine(const char* line);
    // Runs the handler of word 0, or prints that the name is unrecognized.
    virtual void RunConsoleCommand(const NConsoleWords& words);
    // Fills candidates (in map order; the console sorts them) with the
    // commands whose names hold the first word of text, or equal it once the
    // word is complete; returns that word's length.
    int32_t FindConsoleCompletions(const char* text, NArray<NConsoleCompletion>& candidates);
    // Offers the program's command line to the switch handler.
    void RunCommandLine(const char* text, bool secondPass);
    virtual void HandleCommandLineSwitches(const NConsoleWords& words, bool secondPass);

    NBaseGame* GetApp() const { return mApp; }
    void SetApplication(NBaseGame* app) { mApp = app; }
    NConsole& GetConsole() const { return mConsole; }
    NConsoleSubsystems& GetSubsystems() { return mSubsystems; }

    void Print(const char* text);
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Prints that the command's subsystem is not part of this program.
    void PrintUnavailable(const NConsoleWords& words);

    // The name that stands in for the computer's name at the web service.
    const NString& GetDebugName() const { return mDebugName; }
    void SetDebugName(const char* name) { mDebugName = name; }
    // The computer's name, at most 15 characters as the engine reads it.
    static NString GetComputerName();
    // "0x%08x" of the ELF hash of the debug name, or of the computer name.
    NString GetClientId() const { return ClientIdOf(mDebugName); }
    // The same for a given debug name (empty: the computer name).
    static NString ClientIdOf(const NString& debugName);
    // The user's settings folder + "ConsoleMemory.txt"; empty without one.
    NString GetMemoryPath() const;

private:
    NBaseGame* mApp;
    NConsole& mConsole;
    NTreeMap<NHashedString, NConsoleCommandEntry> mCommands;
    NConsoleSubsystems mSubsystems;
    NString mDebugName;
};
