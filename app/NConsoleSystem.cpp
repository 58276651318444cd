#include "app/NConsoleSystem.h"

#include "app/NBaseGame.h"
#include "platform/PlatformMutex.h"

#include <atomic>

namespace
{
// Read by ConsolePrint on any thread while the main thread installs and
// removes the system; a print holds gPrintLock, so the system it found is not
// taken down under it.
std::atomic<NConsoleSystem*> gInstalled = nullptr;
NMutex gPrintLock;

bool ConsoleIsOpen()
{
    // Asked once per frame on the main thread before anything else runs:
    // lines printed by worker threads are taken over here.
    gInstalled.load()->GetConsole().DrainPending();
    return gInstalled.load()->GetConsole().IsOpen();
}

void ConsoleToggle()
{
    gInstalled.load()->GetConsole().Toggle();
}

void ConsoleDraw()
{
    NBaseGame* app = NBaseGame::GetInstance();
    if (app && !app->GetServices().keyRepeatState)
        gInstalled.load()->GetKeys().CountDown(app->GetClock().mEngineDelta);
    gInstalled.load()->GetConsole().Draw();
}

void ConsoleInit()
{
    gInstalled.load()->GetConsole().Init();
}

void ConsoleLoadMemory(const char* path)
{
    gInstalled.load()->GetConsole().LoadMemory(path);
}

void ConsoleSaveMemory(const char* path)
{
    gInstalled.load()->GetConsole().SaveMemory(path);
}

void RegisterCommands()
{
    gInstalled.load()->GetCommands().RegisterConsoleCommands();
}

void RunCommandLine(const char* commandLine, int pass)
{
    gInstalled.load()->GetCommands().RunCommandLine(commandLine, pass != 0);
}

// Installs the console's entries, or clears them again.
void SetConsoleEntries(NAppServices& services, bool installed)
{
    services.consoleIsOpen = installed ? &ConsoleIsOpen : nullptr;
    services.consoleToggle = installed ? &ConsoleToggle : nullptr;
    services.consoleDraw = installed ? &ConsoleDraw : nullptr;
    services.consoleInit = installed ? &ConsoleInit : nullptr;
    services.consoleLoadMemory = installed ? &ConsoleLoadMemory : nullptr;
    services.consoleSaveMemory = installed ? &ConsoleSaveMemory : nullptr;
    services.registerConsoleCommands = installed ? &RegisterCommands : nullptr;
    services.runCommandLine = installed ? &RunCommandLine : nullptr;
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

NKeyRepeatState& NServiceConsoleKeys::GetRepeatState()
{
    const NAppServices& services = mApp.GetServices();
    return services.keyRepeatState ? *services.keyRepeatState() : mRepeat;
}

int NServiceConsoleKeys::TypeFromKeys(char* out, int limit)
{
    const NAppServices& services = mApp.GetServices();
    return services.typeFromKeys ? services.typeFromKeys(out, limit) : 0;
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
    SetConsoleEntries(app.GetServices(), true);
}

NConsoleSystem::~NConsoleSystem()
{
    SetConsoleEntries(mApp.GetServices(), false);
    NMutexLock lock(gPrintLock);
    NConsoleSystem* self = this;
    gInstalled.compare_exchange_strong(self, nullptr);
}

void ConsolePrint(const char* text)
{
    NMutexLock lock(gPrintLock);
    if (NConsoleSystem* system = gInstalled.load())
        system->GetConsole().Print(text);
}

NConsoleSystem* NConsoleSystem::GetInstalled()
{
    return gInstalled;
}
