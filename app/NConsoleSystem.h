#pragma once
// The developer console of a running program: the console, its command
// registry and the key source it reads, joined to the application through the
// console entry of its service table (NAppServices). The program makes one
// after the application object and before NBaseGame::run, and deletes it
// after run returns but before the application object. While it lives, the
// frame loop opens, draws and feeds the console, start-up registers the
// commands and hands over the command line, and shutdown writes the history.
//
// The key repeat is the input handler's shared state; a program without
// input gives the key source its own, counted down by each drawn frame's
// engine time.
//
// Ownership: the system owns the console, the registry and the key source.
// One system at a time per process (prints reach the installed one).
// Main thread only.

#include "app/NConsole.h"
#include "app/NConsoleCommands.h"
#include "app/NConsoleServices.h"

#include <memory>

class NBaseGame;

// Prints to the installed console (any thread); nothing without one. The
// system is not taken down while a print is under way.
void ConsolePrint(const char* text);

// Key states through the application's input entries.
class NServiceConsoleKeys : public NConsoleKeys
{
public:
    explicit NServiceConsoleKeys(NBaseGame& app) : mApp(app) {}
    bool IsDown(int key) const override;
    bool IsPressed(int key) const override;
    NKeyRepeatState& GetRepeatState() override;
    int TypeFromKeys(char* out, int limit) override;
    void GiveBack() override;
    bool IsConsoleKey(int key) const override;
    // The input handler's key repeat; null without input.
    NKeyRepeatState* GetSharedRepeatState() const;
    // Counts its own repeat timer down, holding it at 0 (without input).
    void CountDown(float seconds);

private:
    NBaseGame& mApp;
    NKeyRepeatState mRepeat;
};

class NConsoleSystem final : public NConsoleServices
{
public:
    // Makes the registry: a game passes its own NConsoleCommands subclass.
    using CommandsFactory = std::unique_ptr<NConsoleCommands> (*)(NBaseGame* app, NConsole& console);

    // Installs the console entry of app's service table.
    explicit NConsoleSystem(NBaseGame& app, CommandsFactory makeCommands = nullptr);
    // Removes it again.
    ~NConsoleSystem();
    NConsoleSystem(const NConsoleSystem&) = delete;
    NConsoleSystem& operator=(const NConsoleSystem&) = delete;

    NConsole& GetConsole() { return mConsole; }
    NConsoleCommands& GetCommands() { return *mCommands; }
    NServiceConsoleKeys& GetKeys() { return mKeys; }

    bool IsOpen() override;
    void Toggle() override { mConsole.Toggle(); }
    void Draw() override;
    void Init() override { mConsole.Init(); }
    void LoadMemory(const char* path) override { mConsole.LoadMemory(path); }
    void SaveMemory(const char* path) override { mConsole.SaveMemory(path); }
    void RegisterCommands() override { mCommands->RegisterConsoleCommands(); }
    void RunCommandLine(const char* commandLine, int pass) override
    {
        mCommands->RunCommandLine(commandLine, pass != 0);
    }

    // The installed system, or null.
    static NConsoleSystem* GetInstalled();

private:
    NBaseGame& mApp;
    NConsole mConsole;
    NServiceConsoleKeys mKeys;
    std::unique_ptr<NConsoleCommands> mCommands;
};
