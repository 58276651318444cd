#pragma once
// Installs the online services into a running program: the running-request
// count the shutdown waits on, the frame loop's delivery of replies, the
// bodies of the application's service requests and the console's "create"
// action. The program makes it after the console, before NBaseGame::run, and
// it removes the entries again when it goes.

class NBaseGame;
class NConsoleCommands;

class NOnlineServices
{
public:
    NOnlineServices(NBaseGame& app, NConsoleCommands* commands);
    ~NOnlineServices();
    NOnlineServices(const NOnlineServices&) = delete;
    NOnlineServices& operator=(const NOnlineServices&) = delete;

private:
    NBaseGame& mApp;
    NConsoleCommands* mCommands;
};
