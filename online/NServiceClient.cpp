/*
 * Runs an exchange of two HTTP posts, a handshake that yields a key and then an action carrying
 * it. Callbacks on request threads put an Arrival into a locked queue; DeliverReplies takes the
 * queue over on the main thread and runs the step each arrival calls for. Every request carries
 * the exchange number current when it was posted. That number moves on at a start, a final reply
 * or a failure, so a late arrival no longer matches and is dropped.
 */
#include "online/NServiceClient.h"

#include "app/NBaseGame.h"
#include "app/NConsoleSystem.h"
#include "core/NLog.h"
#include "core/NServiceXmlNode.h"
#include "core/NSingletonSlot.h"
#include "core/TextFormat.h"
#include "online/NHttpMgr.h"
#include "online/WebEncoding.h"

#include <utility>

namespace
{
NSingletonSlot<NServiceClient> gClient;

// The number itself travels in the pointer argument and is never followed as an address, so no
// memory has to outlive the request. Queue converts it back.
void* ExchangeWord(uint32_t exchange)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(exchange));
}

// The reply body as a tree; a reply the reader had to stop early is logged.
NServiceXmlNode ParseReply(const std::string& body)
{
    NServiceXmlNode root;
    const char* cursor = body.c_str();
    // What was read before the stop is still returned, so a key found in that part carries the
    // handshake on.
    if (!NServiceXmlNode::ParseContent(cursor, root, true))
        WriteLogLine("Quillet reply nested too deeply or too large; read in part.");
    return root;
}

// root -> quillet -> element's attribute, or the empty text.
NString QuilletAttribute(const NServiceXmlNode& root, const char* element, const char* attribute)
{
    const NServiceXmlNode& quillet = root.GetChildren().Find(NString("quillet"));
    return quillet.GetChildren().Find(NString(element)).GetAttributes().Find(NString(attribute));
}
} // namespace

NServiceClient& NServiceClient::GetInstance()
{
    return *gClient.GetOrCreate([] { return new NServiceClient(); });
}

void NServiceClient::BeginServiceRequest(NBaseGame& game, const NStringMap& params, NServiceReplyHandler handler)
{
    // Advanced before the post, so the handshake already carries the new number: if 4 was under
    // way, this one is 5 and an arrival marked 4 is dropped.
    ++mExchange;
    mGame = &game;
    mParams = params;
    mHandler = handler;
    NStringMap handshake;
    handshake.Set(NString("context"), NString("vux_client"));
    handshake.Set(NString("id_client"), game.GetClientId());
    handshake.Set(NString("action"), NString("handshake"));
    Post(std::move(handshake), &OnServiceHandshake);
}

// Leaves mExchange alone: the action goes out under its handshake's number, and its reply still
// matches in DeliverReplies.
void NServiceClient::PostServiceAction(NBaseGame& game, const NString& key)
{
    mGame = &game;
    NStringMap action;
    action.Set(NString("context"), NString("vux_client"));
    action.Set(NString("id_client"), game.GetClientId());
    action.Set(NString("key_act"), key);
    mParams.InsertAll(action);
    Post(std::move(action), &OnServiceReply);
    mParams.Clear();
}

void NServiceClient::Post(NStringMap form, void (*onReply)(const char*, int32_t, int32_t, void*))
{
    const NString body = BuildFormBody(std::move(form));
    NHttpRequest request;
    request.method = kHttpPost;
    request.host = mHost.c_str();
    request.path = kPath;
    request.referer = kReferer;
    request.contentType = kContentType;
    // Points into the local body, which is enough because StartRequest has copied it by the time
    // it returns.
    request.sendBody = body.GetText();
    request.sendBodyLength = body.GetByteLength();
    request.timeout = kTimeout;
    request.onReply = onReply;
    request.replyUser = ExchangeWord(mExchange);
    request.onFailure = &OnServiceFailure;
    request.failureUser = ExchangeWord(mExchange);
    // A refused start is queued like a failure from a request thread, so the exchange does not end
    // inside this call but at a later DeliverReplies.
    if (!NHttpMgr::StartRequest(request, mPort))
        Queue(Step::kFailure, request.failureUser, nullptr, 0);
}

void NServiceClient::SetServer(const char* host, uint16_t port)
{
    mHost = host;
    mPort = port;
}

void NServiceClient::Queue(Step step, void* user, const char* body, int32_t length)
{
    // The body is copied because the HTTP client frees it after the callback, and before locking,
    // so the lock covers just the push. A length of 0 leaves mBody empty, which is later handled
    // as a failure.
    Arrival arrival{step, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(user)), std::string(), body != nullptr};
    if (body && length > 0)
        arrival.mBody.assign(body, size_t(length));
    NMutexLock lock(mQueueLock);
    mArrivals.push_back(std::move(arrival));
}

void NServiceClient::OnServiceHandshake(const char* body, int32_t length, int32_t, void* user)
{
    GetInstance().Queue(Step::kHandshake, user, body, length);
}

void NServiceClient::OnServiceReply(const char* body, int32_t length, int32_t, void* user)
{
    GetInstance().Queue(Step::kReply, user, body, length);
}

void NServiceClient::OnServiceFailure(void* user)
{
    GetInstance().Queue(Step::kFailure, user, nullptr, 0);
}

void NServiceClient::DeliverReplies()
{
    std::vector<Arrival> arrivals;
    {
        // The lock is held for the swap alone. A step run below may post again and reach Queue,
        // which takes this same lock.
        NMutexLock lock(mQueueLock);
        arrivals.swap(mArrivals);
    }
    for (const Arrival& arrival : arrivals)
    {
        // Tested for each arrival, since an earlier one in this batch may have ended the exchange:
        // once a failure moves 7 to 8, another arrival marked 7 is dropped.
        if (arrival.mExchange != mExchange || !mGame)
        {
            WriteLogLine("Quillet reply of an earlier exchange dropped.");
            continue;
        }
        if (arrival.mStep == Step::kFailure || arrival.mBody.empty())
            OnServiceFailure();
        else if (arrival.mStep == Step::kHandshake)
            OnServiceHandshake(ParseReply(arrival.mBody));
        else
            OnServiceReply(ParseReply(arrival.mBody));
        if (mGame)
            mGame->OnServiceCallback();
    }
}

void NServiceClient::OnServiceHandshake(const NServiceXmlNode& root)
{
    const NString key = QuilletAttribute(root, "quil_action", "key");
    if (key.IsEmpty())
    {
        WriteLogLine("Quillet handshake reply without a key.");
        OnServiceFailure();
        return;
    }
    mGame->PostServiceAction(key);
}

void NServiceClient::OnServiceReply(const NServiceXmlNode& root)
{
    // Taken out before the call: a handler that begins a new exchange stores its own in mHandler,
    // and clearing afterwards would lose it.
    const NServiceReplyHandler handler = mHandler;
    mHandler = nullptr;
    // The exchange is over: whatever the handler starts is a new one.
    ++mExchange;
    if (handler)
        handler(root, mGame);
}

// Ends the exchange at either step. The stored handler is dropped without being called, so it does
// not learn of the failure.
void NServiceClient::OnServiceFailure()
{
    ConsolePrint("QUILLET CONNECTION FAILED.");
    mParams.Clear();
    mHandler = nullptr;
    ++mExchange;
}
