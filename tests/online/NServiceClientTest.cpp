/*
 * Drives a two-step web exchange end to end against a scripted loopback server: a handshake POST
 * fetches a key, an action POST carries that key, and the reply goes to a handler or is printed on
 * the console. The fixture builds game, console and online system, Serve points the shared client
 * at the server, and the tests run frames until a console line or the handler record shows the
 * outcome. The client instance and gHandlerRecord outlive a single test, so the fixture resets
 * both. The last test skips the network and checks how a reply tree is laid out as console lines.
 */
#include "online/NServiceClient.h"

#include "app/NConsoleSystem.h"
#include "core/NServiceXmlNode.h"
#include "core/TextFormat.h"
#include "online/NHttpMgr.h"
#include "online/NOnlineSystem.h"
#include "online/ServiceConsole.h"
#include "tests/app/ConsoleTestSupport.h"
#include "tests/online/HttpTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Strings = std::vector<std::string>;

class ServiceGame : public TestGame
{
public:
    // Comes back in the action request as id%5Fgame=7.
    int32_t GetVesperId() const override { return 7; }
    void OnServiceCallback() override { ++mServiceCallbacks; }
    int mServiceCallbacks = 0;
};

std::string XmlReply(const std::string& xml)
{
    // Content-Length is computed from the XML, so a reply can be edited without a length going
    // stale.
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(xml.size()) +
           "\r\n\r\n" + xml;
}

std::string BodyOf(const std::string& request)
{
    // The blank line takes 4 bytes and the closing CR LF 2, hence the 6. With the header ending at
    // 100 and a 10-byte body the request is 116 bytes long, and substr(104, 10) returns the body.
    const size_t start = request.find("\r\n\r\n");
    if (start == std::string::npos || request.size() < start + 6)
        return "(none)";
    return request.substr(start + 4, request.size() - start - 6); // without the closing CR LF
}

const std::string kHandshake =
    XmlReply("<?xml version=\"1.0\"?><quillet><quil_action key='K123'/></quillet>");
const std::string kCreated = XmlReply("<quillet><quil_event url=\"http://quillet.invalid/e/9\"/></quillet>");

struct HandlerRecord
{
    int calls = 0;
    std::thread::id thread;
    std::string url;
};
HandlerRecord gHandlerRecord;

void RecordingHandler(const NServiceXmlNode& root, NBaseGame*)
{
    // The record has no lock. It relies on the handler running inside RunFrame on the test's own
    // thread, which HandlerRunsOnTheMainThreadOnce checks.
    ++gHandlerRecord.calls;
    gHandlerRecord.thread = std::this_thread::get_id();
    const NServiceXmlNode& event = root.GetChildren().Find(NString("quillet")).GetChildren().Find(NString("quil_event"));
    gHandlerRecord.url = event.GetAttributes().Find(NString("url")).GetText();
}
} // namespace

class ServiceExchange : public AppTest
{
protected:
    ServiceExchange()
    {
        mServiceGame = new ServiceGame();
        mGame = mServiceGame;
        mGame->SetPlatform(&mPlatform);
        mGame->RegisterSettings();
        mGame->GetClock().ResetHistories(16, 32);
        mConsole = std::make_unique<NConsoleSystem>(*mGame);
        mConsole->GetCommands().RegisterConsoleCommands();
        // The online system is handed a pointer to the console's commands, so the console is built
        // first and the destructor releases it last.
        mOnline = std::make_unique<NOnlineSystem>(*mGame, &mConsole->GetCommands());
        gHandlerRecord = HandlerRecord();
    }
    ~ServiceExchange() override
    {
        // The order matters: wait until no request is in flight, let one Update drain what they
        // queued, and then take down the objects those callbacks may use. mServer is a member and
        // goes after this body, so it outlasts the requests.
        EXPECT_TRUE(WaitForNoRequests());
        // Nothing the requests queued may reach the next test's game.
        mGame->Update();
        // The client is a single shared instance. Without this the next test would still aim at
        // this test's closed loopback port.
        NServiceClient::GetInstance().SetServer(NServiceClient::kHost, NHttpMgr::kPort);
        mOnline.reset();
        mConsole.reset();
    }

    void Serve(std::vector<ScriptedReply> replies)
    {
        // The client must be pointed at the new server each time, since a second call replaces the
        // server and with it the port.
        mServer = std::make_unique<LoopbackServer>(std::move(replies));
        NServiceClient::GetInstance().SetServer(mServer->Host().c_str(), mServer->Port());
    }

    void Run(const char* line) { mConsole->GetCommands().ExecuteConsoleLine(line); }

    // Runs frames until the console's newest line is last (at most a minute).
    bool FramesUntil(const char* last)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end)
        {
            // Game time advances by a fixed 16 ms a frame while the sleep gives the network real
            // time to answer. Just the newest line is compared, so a line followed by another
            // within the same frame is missed, and one left over from earlier matches at once.
            mGame->RunFrame(0.016);
            if (LastLine() == last)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    std::string LastLine() const { return mConsole->GetConsole().GetLine(NConsole::kLineCount - 1); }

    // The console's lines after the last one equal to after.
    Strings LinesAfter(const std::string& after) const
    {
        Strings lines;
        for (int i = 0; i < NConsole::kLineCount; ++i)
        {
            const std::string line = mConsole->GetConsole().GetLine(i);
            // Clearing on every match makes the last occurrence count. If the line never appears,
            // all non-empty lines are returned.
            if (line == after)
                lines.clear();
            else if (!line.empty())
                lines.push_back(line);
        }
        return lines;
    }

    ServiceGame* mServiceGame = nullptr;
    ClipboardPlatform mPlatform;
    std::unique_ptr<NConsoleSystem> mConsole;
    std::unique_ptr<NOnlineSystem> mOnline;
    std::unique_ptr<LoopbackServer> mServer;
};

TEST_F(ServiceExchange, ConsoleCreateRunsHandshakeThenActionAndPrintsTheReply)
{
    Serve({{{kHandshake}}, {{kCreated}}});
    // The name has to be set before the exchange starts, because the client id in both requests is
    // its hash.
    Run("debugname tester");
    Run("vesper create");
    ASSERT_TRUE(FramesUntil("        url: http://quillet.invalid/e/9"));

    const std::string id = FormatTempString("0x%08x", HashStringElf("tester"));
    const Strings requests = mServer->Requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const std::string& request : requests)
    {
        // rfind with position 0 can match at the start alone, so this is a starts-with test.
        EXPECT_EQ(request.rfind("POST /quil/dev/index.php HTTP/1.1\r\n", 0), 0u);
        EXPECT_NE(request.find("\r\nReferer: Quillet\r\n"), std::string::npos);
        EXPECT_NE(request.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
    }
    // Fields in key order; underscores of keys and values encoded too.
    EXPECT_EQ(BodyOf(requests[0]), "action=handshake&context=vux%5Fclient&id%5Fclient=" + id);
    // The percent sign (0x25) sorts before the letters, so the three keys that begin with it lead
    // the body, each with its own sign encoded as %25. K123 is the key from the handshake reply.
    EXPECT_EQ(BodyOf(requests[1]), "%25loot=500%20gold%20coins&%25player=Placeholdermans&"
                                   "%25thing=a%20shambling%20horror&action=createevent&context=vux%5Fclient&"
                                   "id%5Faward=4&id%5Fclient=" + id +
                                       "&id%5Fevent=2&id%5Fgame=7&key%5Fact=K123&uses=15");
    EXPECT_EQ(LinesAfter("> vesper create"),
              (Strings{"[quillet]", "    [quil_event]", "        url: http://quillet.invalid/e/9"}));
    EXPECT_STREQ(mPlatform.mClipboard.GetText(), "http://quillet.invalid/e/9");
    // One exchange has two replies, handshake and action, and the callback is counted for both.
    EXPECT_EQ(mServiceGame->mServiceCallbacks, 2);
}

TEST_F(ServiceExchange, HandlerRunsOnTheMainThreadOnce)
{
    Serve({{{kHandshake}}, {{kCreated}}});
    NStringMap fields;
    fields.Set(NString("action"), NString("createevent"));
    mGame->BeginServiceRequest(fields, &RecordingHandler);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (gHandlerRecord.calls == 0 && std::chrono::steady_clock::now() < end)
    {
        mGame->RunFrame(0.016);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The loop above stops at the first call. These extra frames give a wrongly repeated call the
    // chance to show up in the count.
    for (int i = 0; i < 5; ++i)
        mGame->RunFrame(0.016);
    EXPECT_EQ(gHandlerRecord.calls, 1);
    EXPECT_EQ(gHandlerRecord.thread, std::this_thread::get_id());
    EXPECT_EQ(gHandlerRecord.url, "http://quillet.invalid/e/9");
}

TEST_F(ServiceExchange, FailuresEndTheExchangeWithoutAnAction)
{
    struct Case
    {
        const char* what;
        std::string handshake;
    };
    // None of these handshakes yields a key. The second differs from the working one by the line
    // break after the XML declaration, which is enough to end the exchange.
    const Case cases[] = {
        {"handshake without key", XmlReply("<quillet><quil_action/></quillet>")},
        {"key after a line break at the top level",
         XmlReply("<?xml version=\"1.0\"?>\n<quillet><quil_action key=\"K\"/></quillet>")},
        {"error status", "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 2\r\n\r\nno"},
        {"no body", "HTTP/1.1 200 OK\r\n\r\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The action reply is scripted although it must stay unused: if an action were posted, it
        // would be answered and the request count would become 2.
        Serve({{{c.handshake}}, {{kCreated}}});
        gHandlerRecord = HandlerRecord();
        mGame->BeginServiceRequest(NStringMap(), &RecordingHandler);
        ASSERT_TRUE(FramesUntil("QUILLET CONNECTION FAILED."));
        EXPECT_TRUE(WaitForNoRequests());
        EXPECT_EQ(mServer->Requests().size(), 1u);
        EXPECT_EQ(gHandlerRecord.calls, 0);
        // The next case waits for the same failure text, and an old copy left as the newest line
        // would satisfy it after one frame.
        mConsole->GetConsole().ClearOutput();
    }
}

TEST_F(ServiceExchange, RefusedConnectionPrintsTheFailure)
{
    uint16_t port = 0;
    // Listening with port 0 obtains a free port, written back through the reference. Closing the
    // socket at once leaves a port where nobody listens, so the connection is refused.
    PlatformSocketClose(PlatformTcpListenLoopback(port));
    NServiceClient::GetInstance().SetServer("127.0.0.1", port);
    Run("vesper create");
    EXPECT_TRUE(FramesUntil("QUILLET CONNECTION FAILED."));
}

TEST_F(ServiceExchange, TheServiceHostNeverResolves)
{
    // The .invalid top-level domain is reserved and never resolves. Serve is not called here, so
    // the request goes to this default host and fails at name lookup.
    EXPECT_STREQ(NServiceClient::kHost, "quillet.invalid");
    Run("vesper create");
    EXPECT_TRUE(FramesUntil("QUILLET CONNECTION FAILED."));
}

TEST_F(ServiceExchange, ANewExchangeDropsTheRepliesOfTheOldOne)
{
    // The first exchange's handshake arrives late; its reply must not post an action.
    Serve({{{kHandshake}}, {{kHandshake}}, {{kCreated}}});
    mGame->BeginServiceRequest(NStringMap(), &RecordingHandler);
    // The second exchange may start only once the first handshake has reached the server;
    // otherwise there would be no outdated reply to drop.
    ASSERT_TRUE(mServer->WaitForRequests(1));
    mGame->BeginServiceRequest(NStringMap(), &RecordingHandler);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (gHandlerRecord.calls == 0 && std::chrono::steady_clock::now() < end)
    {
        mGame->RunFrame(0.016);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(gHandlerRecord.calls, 1);
    // Two handshakes and one action. A fourth request would mean the outdated handshake reply had
    // posted an action too.
    EXPECT_EQ(mServer->Requests().size(), 3u);
}

TEST_F(ServiceExchange, ClientIdHashesTheDebugNameElseTheComputerName)
{
    const std::string computer = FormatTempString("0x%08x", HashStringElf(NConsoleCommands::GetComputerName().GetText()));
    EXPECT_EQ(mGame->GetClientId().GetText(), computer);
    Run("debugname tester");
    EXPECT_EQ(mGame->GetClientId().GetText(), std::string(FormatTempString("0x%08x", HashStringElf("tester"))));
    // Without an argument the command clears the name, and the id falls back to the computer name.
    Run("debugname");
    EXPECT_EQ(mGame->GetClientId().GetText(), computer);
}

TEST(ServiceReplyPrinter, LinesAreIndentedAndBounded)
{
    TestGame game;
    NConsoleSystem console(game);
    NServiceXmlNode root;
    NServiceXmlNode& reply = root.GetChildren().FindOrInsert(NString("reply"));
    reply.GetAttributes().Set(NString("b"), NString("2"));
    reply.GetAttributes().Set(NString("a"), NString(std::string(1000, 'v').c_str()));
    reply.GetText() = "text";
    NServiceXmlNode* node = &reply.GetChildren().FindOrInsert(NString("deep"));
    for (int i = 0; i < 70; ++i)
        node = &node->GetChildren().FindOrInsert(NString("d"));
    // "reply" prints at depth 0, "deep" at 1 and the 70 "d" nodes at 2 to 71. At four spaces a
    // level the last one is indented by 284, beyond the 255 characters a line holds, so its line
    // is spaces throughout.
    PrintServiceXmlNode(&game, root, 0);

    Strings lines;
    for (int i = 0; i < NConsole::kLineCount; ++i)
        lines.emplace_back(console.GetConsole().GetLine(i));
    // The newest 24 lines: the deep chain's "[d]" lines, indented and cut.
    EXPECT_EQ(lines.back().size(), 255u);
    EXPECT_EQ(lines.back(), std::string(255, ' '));
    console.GetConsole().ClearOutput();

    // The deep chain has scrolled the lines of "reply" out of the console, so a second tree
    // without the chain shows them.
    NServiceXmlNode flat;
    NServiceXmlNode& top = flat.GetChildren().FindOrInsert(NString("reply"));
    top.GetAttributes().Set(NString("b"), NString("2"));
    top.GetAttributes().Set(NString("a"), NString(std::string(1000, 'v').c_str()));
    top.GetText() = "text";
    PrintServiceXmlNode(&game, flat, 0);
    Strings printed;
    for (int i = 0; i < NConsole::kLineCount; ++i)
        if (console.GetConsole().GetLine(i)[0])
            printed.emplace_back(console.GetConsole().GetLine(i));
    // "    a: " takes 7 of the 255 characters, which leaves 248 for the value. Attributes come in
    // key order although b was set first, and the text follows them.
    EXPECT_EQ(printed, (Strings{"[reply]", "    a: " + std::string(255 - 7, 'v'), "    b: 2", "    text"}));
}
