/*
 * Fills the application's table of function pointers with small forwarders to the HTTP manager and
 * the service client, and the console's table with the create action. The constructor and the
 * destructor run the same routine with opposite flags. The application and the console are held by
 * reference and pointer, so both must outlive this object.
 */
#include "online/NOnlineServices.h"

#include "app/NBaseGame.h"
#include "app/NConsoleCommands.h"
#include "online/NHttpMgr.h"
#include "online/NServiceClient.h"
#include "online/ServiceConsole.h"

namespace
{
void DeliverReplies()
{
    NServiceClient::GetInstance().DeliverReplies();
}

void BeginServiceRequest(NBaseGame& game, const NStringMap& params, NServiceReplyHandler handler)
{
    NServiceClient::GetInstance().BeginServiceRequest(game, params, handler);
}

void PostServiceAction(NBaseGame& game, const NString& key)
{
    NServiceClient::GetInstance().PostServiceAction(game, key);
}

// With installed false the entries become null again, so whoever calls one has to test it first. A
// null commands skips the console's entry and leaves the rest in place.
void SetEntries(NAppServices& services, NConsoleCommands* commands, bool installed)
{
    services.httpRunningRequests = installed ? &NHttpMgr::GetRunningCount : nullptr;
    services.httpDeliverReplies = installed ? &DeliverReplies : nullptr;
    services.beginServiceRequest = installed ? &BeginServiceRequest : nullptr;
    services.postServiceAction = installed ? &PostServiceAction : nullptr;
    if (commands)
        commands->GetSubsystems().createServiceEvent = installed ? &CreateServiceEvent : nullptr;
}
} // namespace

NOnlineServices::NOnlineServices(NBaseGame& app, NConsoleCommands* commands) : mApp(app), mCommands(commands)
{
    SetEntries(mApp.GetServices(), mCommands, true);
}

NOnlineServices::~NOnlineServices()
{
    SetEntries(mApp.GetServices(), mCommands, false);
}
