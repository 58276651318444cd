// What reading a web-service reply costs on its request thread: the header
// block, the body decoding (Content-Length and chunked) and the service XML
// tree of a typical reply.

#include "core/NServiceXmlNode.h"
#include "online/NHttpMgr.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
const std::string kXml = "<?xml version=\"1.0\"?><quillet status=\"ok\"><quil_event id=\"9\" "
                         "url=\"http://quillet.invalid/e/9\" uses=\"15\">created</quil_event></quillet>";

// Writes whole chunks only, so a size that is not a multiple of 256 rounds up: 1000 gives four
// chunks, 1024 bytes of data.
std::string ChunkedBody(size_t bytes)
{
    std::string body;
    // Chunk sizes are hexadecimal: 100 announces the 256 bytes after it, so the two must change
    // together.
    for (size_t sent = 0; sent < bytes; sent += 256)
        body += "100\r\n" + std::string(256, 'x') + "\r\n";
    return body + "0\r\n\r\n";
}

void DecodeReply(benchmark::State& state, const std::string& reply)
{
    for (auto _ : state)
    {
        // Each pass fills a new transfer, so copying the reply is part of the measured time.
        NHttpTransfer transfer;
        transfer.received.assign(reply.begin(), reply.end());
        transfer.received.push_back('\0');
        NHttpMgr::FindHeaderBlock(transfer);
        benchmark::DoNotOptimize(NHttpMgr::ParseResponseHeaders(transfer));
    }
    // Counts headers and chunk framing as well as the body, but not the added NUL.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(reply.size()));
}

void ContentLengthReply(benchmark::State& state)
{
    // The length is taken from kXml itself, so the header still matches when the XML changes.
    DecodeReply(state, "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(kXml.size()) +
                           "\r\nServer: bench\r\nDate: Sat, 01 Jan 2000 00:00:00 GMT\r\n\r\n" + kXml);
}
BENCHMARK(ContentLengthReply);

void ChunkedReply64K(benchmark::State& state)
{
    // 65536 bytes make 256 chunks, each 263 bytes with its framing.
    DecodeReply(state, "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nTransfer-Encoding: chunked\r\n\r\n" +
                           ChunkedBody(64 * 1024));
}
BENCHMARK(ChunkedReply64K);

void ServiceXmlTree(benchmark::State& state)
{
    for (auto _ : state)
    {
        // A new root and cursor make every pass parse the whole text into an empty tree.
        NServiceXmlNode root;
        const char* cursor = kXml.c_str();
        NServiceXmlNode::ParseContent(cursor, root, true);
        benchmark::DoNotOptimize(root.GetChildren().GetCount());
    }
}
BENCHMARK(ServiceXmlTree);
} // namespace

BENCHMARK_MAIN();
