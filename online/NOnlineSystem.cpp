/*
 * Puts this object behind the application's online pointer and a second, stateless one behind the
 * console's. Calls arriving there are forwarded to the HTTP manager's running count, the service
 * client or the create action. Plain pointers are handed out, so the application and the console
 * must still exist when the destructor clears them.
 */
#include "online/NOnlineSystem.h"

#include "app/NBaseGame.h"
#include "app/NConsoleCommands.h"
#include "online/NHttpMgr.h"
#include "online/NServiceClient.h"
#include "online/ServiceConsole.h"

namespace
{
class NOnlineConsole final : public NOnlineConsoleServices
{
public:
    // The leading :: selects the free function; without it the method would call itself without
    // end.
    void CreateServiceEvent(NConsoleCommands& commands) override { ::CreateServiceEvent(commands); }
};

NOnlineConsole gOnlineConsole;

void SetConsoleEntry(NConsoleCommands* commands, bool installed)
{
    if (commands)
        commands->GetSubsystems().online = installed ? &gOnlineConsole : nullptr;
}
} // namespace

NOnlineSystem::NOnlineSystem(NBaseGame& app, NConsoleCommands* commands) : mApp(app), mCommands(commands)
{
    mApp.GetServices().online = this;
    SetConsoleEntry(mCommands, true);
}

NOnlineSystem::~NOnlineSystem()
{
    mApp.GetServices().online = nullptr;
    SetConsoleEntry(mCommands, false);
}

int32_t NOnlineSystem::RunningRequests()
{
    return NHttpMgr::GetRunningCount();
}

void NOnlineSystem::DeliverReplies()
{
    NServiceClient::GetInstance().DeliverReplies();
}

void NOnlineSystem::BeginServiceRequest(NBaseGame& game, const NStringMap& params, NServiceReplyHandler handler)
{
    NServiceClient::GetInstance().BeginServiceRequest(game, params, handler);
}

void NOnlineSystem::PostServiceAction(NBaseGame& game, const NString& key)
{
    NServiceClient::GetInstance().PostServiceAction(game, key);
}
