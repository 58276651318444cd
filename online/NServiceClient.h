#pragma once
// The client of the event web service ("Quillet"). One exchange is two form
// POSTs to the same endpoint: a handshake that returns a key, then the action
// with that key and the caller's fields. The final reply's XML tree goes to
// the caller's handler, a failure of either step prints "QUILLET CONNECTION
// FAILED." on the console. A reply that is not 2xx, has no body, or a
// handshake without a key is a failure: no action is posted without a key.
//
// The service's host is kHost on port 80: a reserved name that fails at
// once, without asking a name server, since no such service exists for this
// game. Tests send the exchanges to a server of their own (SetServer).
//
// Threads: the HTTP callbacks run on the request threads and only queue what
// arrived. DeliverReplies, called once a frame on the main thread, runs the
// rest of the exchange there, so the console, the handler and the stored
// fields are only ever touched by the main thread. One exchange at a time:
// starting another drops the replies still due for the earlier one.
//
// Ownership: one client for the process, never destroyed, since a request
// thread may still queue its reply while the program exits.

#include "app/NOnlineServices.h"
#include "core/NStringMap.h"
#include "online/NHttpMgr.h"
#include "platform/PlatformMutex.h"

#include <cstdint>
#include <string>
#include <vector>

class NBaseGame;
class NServiceXmlNode;

class NServiceClient
{
public:
    static constexpr const char* kPath = "/quil/dev/index.php";
    static constexpr const char* kReferer = "Quillet";
    static constexpr const char* kContentType = "application/x-www-form-urlencoded";
    static constexpr float kTimeout = 10.0f; // seconds of silence per request
    static constexpr const char* kHost = "quillet.invalid";

    static NServiceClient& GetInstance();

    // Stores the fields and the handler and posts the handshake.
    void BeginServiceRequest(NBaseGame& game, const NStringMap& params, NServiceReplyHandler handler);
    // Posts the action with the key, then forgets the stored fields.
    void PostServiceAction(NBaseGame& game, const NString& key);
    // Main thread, once a frame: runs the steps whose replies have arrived.
    void DeliverReplies();
    // Tests: the host and port the requests go to from now on.
    void SetServer(const char* host, uint16_t port);

private:
    enum class Step
    {
        kHandshake,
        kReply,
        kFailure,
    };
    struct Arrival
    {
        Step mStep;
        uint32_t mExchange; // the exchange the request belonged to
        std::string mBody;  // the reply body; empty for none
        bool mHasBody;
    };

    NServiceClient() = default;

    // HTTP callbacks (request threads); the user word is the exchange number.
    static void OnServiceHandshake(const char* body, int32_t length, int32_t expected, void* user);
    static void OnServiceReply(const char* body, int32_t length, int32_t expected, void* user);
    static void OnServiceFailure(void* user);
    void Queue(Step step, void* user, const char* body, int32_t length);

    // Posts a form to the service for the current exchange.
    void Post(NStringMap form, void (*onReply)(const char*, int32_t, int32_t, void*));
    void OnServiceFailure();
    void OnServiceHandshake(const NServiceXmlNode& root);
    void OnServiceReply(const NServiceXmlNode& root);

    NMutex mQueueLock;
    std::vector<Arrival> mArrivals; // under mQueueLock, oldest first

    // Main thread only.
    std::string mHost = kHost;
    uint16_t mPort = NHttpMgr::kPort;
    NBaseGame* mGame = nullptr;
    NStringMap mParams;                     // the caller's fields until the action is posted
    NServiceReplyHandler mHandler = nullptr; // until the final reply or a failure
    uint32_t mExchange = 0;                 // counts exchanges; replies of older ones are dropped
};
