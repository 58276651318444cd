#include "app/NConsoleSystem.h"

#include "app/NBaseGame.h"

namespace
{
NConsoleSystem* gInstalled = nullptr;

bool ConsoleIsOpen()
{
    // Asked once per frame on the main thread before anything else runs:
    // lines printed by worker threads are taken over here.
    gInstalled->GetConsole().DrainPending();
    return gInstalled->GetConsole().IsOpen();
}

void ConsoleToggle()
{
    gInstalled->GetConsole().Toggle();
}

void ConsoleDraw()
{
    NBaseGame* app = NBaseGame::GetInstance();
    if (app)
        gInstalled->GetKeys().CountDown(app->GetClock().mEngineDelta);
    gInstalled->GetConsole().Draw();
}

void ConsoleInit()
{
    gInstalled->GetConsole().Init();
}

void ConsoleLoadMemory(const char* path)
{
    gInstalled->GetConsole().LoadMemory(path);
}

void ConsoleSaveMemory(const char* path)
{
    gInstalled->GetConsole().SaveMemory(path);
}

void RegisterCommands()
{
    gInstalled->GetCommands().RegisterConsoleCommands();
}

void RunCommandLine(const char* commandLine, int pass)
{
    gInstalled->GetCommands().RunCommandLine(commandLine, pass != 0);
}
} // namespace

bool NServiceConsoleKeys::IsDown(int key) const
{
    const NAppServices& services = mApp.GetServices();
    return services.keyHeld && services.keyHeld(key);
}

bool NServiceConsoleKeys::IsPressed(int key) const
{
    const NAppServices& services = mApp.GetServices();
    return services.keyPressed && services.keyPressed(key);
}

void NServiceConsoleKeys::CountDown(float seconds)
{
    mRepeat.mTimer -= seconds;
    if (mRepeat.mTimer < 0.0f)
        mRepeat.mTimer = 0.0f;
}

NConsoleSystem::NConsoleSystem(NBaseGame& app, CommandsFactory makeCommands) : mApp(app), mKeys(app)
{
    mCommands = makeCommands ? makeCommands(&app, mConsole) : std::make_unique<NConsoleCommands>(&app, mConsole);
    mConsole.SetApplication(&app);
    mConsole.SetCommands(mCommands.get());
    mConsole.SetKeys(&mKeys);

    gInstalled = this;
    NAppServices& services = app.GetServices();
    services.consoleIsOpen = &ConsoleIsOpen;
    services.consoleToggle = &ConsoleToggle;
    services.consoleDraw = &ConsoleDraw;
    services.consoleInit = &ConsoleInit;
    services.consoleLoadMemory = &ConsoleLoadMemory;
    services.consoleSaveMemory = &ConsoleSaveMemory;
    services.registerConsoleCommands = &RegisterCommands;
    services.runCommandLine = &RunCommandLine;
}

NConsoleSystem::~NConsoleSystem()
{
    NAppServices& services = mApp.GetServices();
    services.consoleIsOpen = nullptr;
    services.consoleToggle = nullptr;
    services.consoleDraw = nullptr;
    services.consoleInit = nullptr;
    services.consoleLoadMemory = nullptr;
    services.consoleSaveMemory = nullptr;
    services.registerConsoleCommands = nullptr;
    services.runCommandLine = nullptr;
    if (gInstalled == this)
        gInstalled = nullptr;
}

void ConsolePrint(const char* text)
{
    if (NConsoleSystem* system = gInstalled)
        system->GetConsole().Print(text);
}

NConsoleSystem* NConsoleSystem::GetInstalled()
{
    return gInstalled;
}
