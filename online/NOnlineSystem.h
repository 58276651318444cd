#pragma once
// Installs the online services into a running program: the running-request
// count the shutdown waits on, the frame loop's delivery of replies, the
// bodies of the application's service requests and the console's "create"
// action. The program makes it after the console, before NBaseGame::run, and
// it removes the entries again when it goes.

#include "app/NOnlineServices.h"

class NConsoleCommands;

class NOnlineSystem final : public NOnlineServices
{
public:
    NOnlineSystem(NBaseGame& app, NConsoleCommands* commands);
    ~NOnlineSystem();
    NOnlineSystem(const NOnlineSystem&) = delete;
    NOnlineSystem& operator=(const NOnlineSystem&) = delete;

    int32_t RunningRequests() override;
    void DeliverReplies() override;
    void BeginServiceRequest(NBaseGame& game, const NStringMap& params, NServiceReplyHandler handler) override;
    void PostServiceAction(NBaseGame& game, const NString& key) override;

private:
    NBaseGame& mApp;
    NConsoleCommands* mCommands;
};
