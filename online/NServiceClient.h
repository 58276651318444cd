#pragma once
// The client of the event web service ("Quillet"). One exchange is two form
// POSTs to the same endpoint: a handshake that returns a key, then the action
// with that key and the caller's fields. The final reply's XML tree goes to
// the caller's handler, a failure of either step prints "QUILLET CONNECTION
// FAILED." on the console. A reply that is not 2xx, has no body, or a
// handshake without a key is a failure: no action is posted without a key.
//
// The service's host ("host" or "host:port", port 80 by default) is the
// setting [Online] ServiceHost; its default is a reserved name that never
// resolves, so nothing is sent until a host is configured.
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

    static NServiceClient& GetInstance();

    // Stores the fields and the handler and posts the handshake.
    void BeginServiceRequest(NBaseGame& game, const NStringMap& params, NServiceReplyHandler handler);
    // Posts the action with the key, then forgets the stored fields.
    void PostServiceAction(NBaseGame& game, const NString& key);
    // Main thread, once a frame: runs the steps whose replies have arrived.
    void DeliverReplies();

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
    NBaseGame* mGame = nullptr;
    NStringMap mParams;                     // the caller's fields until the action is posted
    NServiceReplyHandler mHandler = nullptr; // until the final reply or a failure
    uint32_t mExchange = 0;                 // counts exchanges; replies of older ones are dropped
};
