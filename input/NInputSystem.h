#pragma once
// Input and controls in a running program: installs the device layer and
// fills the input entries of the application's service table (NAppServices),
// the control registry's hooks and the console's device-translation
// commands. The program makes one after the application object and before
// NBaseGame::run, and deletes it after run returns; while it lives, start-up
// makes the engine's controls and loads the bindings, every frame polls the
// devices and updates the controls, the engine keys and the console read the
// key states, and shutdown writes the bindings. The input singletons
// themselves are deleted by the engine teardown.
//
// One system at a time per process (the entries are shared objects). Main
// thread only.

class NBaseGame;
class NInputDevices;
struct NConsoleSubsystems;

class NInputSystem
{
public:
    NInputSystem(NBaseGame& app, NInputDevices* devices);
    ~NInputSystem();
    NInputSystem(const NInputSystem&) = delete;
    NInputSystem& operator=(const NInputSystem&) = delete;

    // "cleardevicetranslations" and "exportdevicetranslations".
    static void InstallConsoleCommands(NConsoleSubsystems& subsystems);

    NBaseGame& GetApp() { return mApp; }

private:
    NBaseGame& mApp;
};
