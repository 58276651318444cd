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
} // namespace

bool NServiceConsoleKeys::IsDown(int key) const
{
    NKeyServices* keys = mApp.GetServices().keys;
    return keys && keys->Held(key);
}

bool NServiceConsoleKeys::IsPressed(int key) const
{
    NKeyServices* keys = mApp.GetServices().keys;
    return keys && keys->Pressed(key);
}

NKeyRepeatState* NServiceConsoleKeys::GetSharedRepeatState() const
{
    NKeyServices* keys = mApp.GetServices().keys;
    return keys ? keys->RepeatState() : nullptr;
}

NKeyRepeatState& NServiceConsoleKeys::GetRepeatState()
{
    NKeyRepeatState* shared = GetSharedRepeatState();
    return shared ? *shared : mRepeat;
}

int NServiceConsoleKeys::TypeFromKeys(char* out, int limit)
{
    NKeyServices* keys = mApp.GetServices().keys;
    return keys ? keys->TypeFromKeys(out, limit) : 0;
}

bool NServiceConsoleKeys::IsConsoleKey(int key) const
{
    NKeyServices* keys = mApp.GetServices().keys;
    return keys && keys->IsConsoleKey(key);
}

void NServiceConsoleKeys::GiveBack()
{
    if (NKeyServices* keys = mApp.GetServices().keys)
        keys->DropKeys();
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
    app.GetServices().console = this;
}

NConsoleSystem::~NConsoleSystem()
{
    mApp.GetServices().console = nullptr;
    NMutexLock lock(gPrintLock);
    NConsoleSystem* self = this;
    gInstalled.compare_exchange_strong(self, nullptr);
}

bool NConsoleSystem::IsOpen()
{
    // Asked once per frame on the main thread before anything else runs:
    // lines printed by worker threads are taken over here.
    mConsole.DrainPending();
    return mConsole.IsOpen();
}

void NConsoleSystem::Draw()
{
    if (!mKeys.GetSharedRepeatState())
        mKeys.CountDown(mApp.GetClock().mEngineDelta);
    mConsole.Draw();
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
