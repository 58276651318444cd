// HTTP replies come from the network: any bytes, split into receives of any
// size, must parse without reading past what arrived, and a decoded body must
// fit in the bytes received, be followed by a zero byte and come only from a
// header block the client accepted.

#include "online/NHttpMgr.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the size of the receives, as a peer may split a reply anywhere.
    const size_t piece = 1 + data[0] % 64;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;

    NHttpTransfer transfer;
    transfer.host = "fuzz";
    transfer.received.assign(1, '\0');
    for (size_t at = 0; at < length; at += piece)
    {
        const size_t count = length - at < piece ? length - at : piece;
        transfer.received.pop_back();
        transfer.received.insert(transfer.received.end(), bytes + at, bytes + at + count);
        transfer.received.push_back('\0');
        NHttpMgr::FindHeaderBlock(transfer);
    }
    const bool decoded = NHttpMgr::ParseResponseHeaders(transfer);
    // A refused header block (a coding not decoded among them) never yields a body.
    if (decoded && !transfer.headerFault.empty())
        std::abort();
    if (!transfer.body.empty())
    {
        if (!decoded || transfer.body.back() != '\0' || transfer.body.size() - 1 > length)
            std::abort();
    }
    // The shortest header block is a blank line of two bare LFs; interim
    // replies before it lie within the header length.
    if (transfer.headersDone && (transfer.request.headerLength < 2 || size_t(transfer.request.headerLength) > length ||
                                 transfer.headerStart >= size_t(transfer.request.headerLength)))
        std::abort();
    return 0;
}
