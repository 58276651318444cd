#pragma once
// The web requests and the event web service. Main thread only.

#include "core/NString.h"
#include "core/NStringMap.h"

#include <cstdint>

class NBaseGame;
class NServiceXmlNode;

// Receives the final reply of an exchange with the event web service, on the
// main thread: the reply's tree and the game.
using NServiceReplyHandler = void (*)(const NServiceXmlNode& root, NBaseGame* game);

class NOnlineServices
{
public:
    virtual int32_t RunningRequests() = 0;
    // Once a frame: the replies and failures request threads handed over.
    virtual void DeliverReplies() = 0;
    // The bodies of NBaseGame::BeginServiceRequest and PostServiceAction.
    virtual void BeginServiceRequest(NBaseGame& game, const NStringMap& params, NServiceReplyHandler handler) = 0;
    virtual void PostServiceAction(NBaseGame& game, const NString& key) = 0;

protected:
    ~NOnlineServices() = default;
};
