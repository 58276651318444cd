// The audio manager's output device: the one a program installs, else ring
// buffers that no device plays (NRingBufferOutput).

#include "audio/NAudioMgr.h"
#include "audio/NSoundRingBuffer.h"

namespace
{
NAudioOutput* gOutput = nullptr;
} // namespace

void NAudioMgr::SetOutput(NAudioOutput* output)
{
    gOutput = output;
}

NAudioOutput& NAudioMgr::GetOutput()
{
    static NRingBufferOutput unheard;
    return gOutput ? *gOutput : unheard;
}

void NAudioMgr::AudioCallback(void* /*userData*/, uint8_t* stream, int length)
{
    if (!stream || length <= 0)
        return;
    NMutexLock lock(NSoundRingBuffer::GetListLock());
    NSoundRingBuffer::MixAll(stream, uint32_t(length));
}
