#include "audio/NAudioMgr.h"

#include "audio/NAudioBus.h"
#include "audio/NAudioFilter.h"
#include "audio/NAudioOutput.h"
#include "audio/NSound.h"
#include "audio/NVoice.h"
#include "core/AsciiCase.h"
#include "core/NLog.h"
#include "core/NSingletonSlot.h"
#include "core/NThreadTagger.h"
#include "platform/Platform.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
NSingletonSlot<NAudioMgr> gAudioMgr;

// A sound file refused for its kind or its size.
void ReportRefusedSound(const char* format, const char* fileName)
{
    // Also called on the streaming thread: no temporary strings here.
    char line[512];
    snprintf(line, sizeof(line), format, fileName);
    ReportFileProblem(line);
}

NAudioCommand MakeCommand(uint32_t opcode, uint32_t handle)
{
    NAudioCommand command;
    command.mOpcode = opcode;
    command.mHandle = handle;
    return command;
}
} // namespace

NAudioMgr* NAudioMgr::GetInstance()
{
    return gAudioMgr.GetOrCreate([] { return new NAudioMgr(); });
}

void NAudioMgr::DestroyInstance()
{
    gAudioMgr.Destroy();
}

NHashedString NAudioMgr::GetTempSoundId()
{
    static const NHashedString id = NHashedString::FromText("__VELK_Temp_Audio_Stream");
    return id;
}

NAudioMgr::NAudioMgr() : mCounter(&PlatformCounter), mFrequency(PlatformCounterFrequency())
{
    RestartClock();
}

NAudioMgr::~NAudioMgr()
{
    DeleteAllBuses();
    Lock();
    Unlock();
    if (mDeviceOpen)
        GetOutput().Close();
    mDeviceOpen = false;
    // Sounds that no streaming pass released (no thread ran, or it was never
    // asked to stop) go with the manager.
    NArray<NSound*> sounds;
    for (NTreeIterator<NHashedString, NSound*> it(mSounds); it.IsAtEntry(); it.Next())
        sounds.AddUnique(it.GetValue());
    mSounds.Clear();
    // Sounds made under the temporary name are in no map but the object map.
    for (NTreeIterator<uint32_t, NAudioObject*> it(mObjects); it.IsAtEntry(); it.Next())
    {
        if (NSound* sound = dynamic_cast<NSound*>(it.GetValue()))
            sounds.AddUnique(sound);
    }
    for (NSound* sound : sounds)
        delete sound;
    mQueue.Clear();
}

// ---- Settings ----

void NAudioMgr::SetMasterGain(float gain)
{
    NMutexLock lock(mLock);
    // A gain that is no finite number would turn even silence into NaN samples;
    // the default stands in for it. Any other gain is the mix's, saturated there.
    mMasterGain = std::isfinite(gain) ? gain : 1.0f;
}

void NAudioMgr::SetStreamLength(float seconds)
{
    NMutexLock lock(mLock);
    mStreamLength = std::isfinite(seconds) ? seconds : kDefaultStreamLength;
}

void NAudioMgr::SetStreamUpdateFraction(float fraction)
{
    NMutexLock lock(mLock);
    mStreamUpdateFraction = std::isfinite(fraction) ? fraction : kDefaultStreamUpdateFraction;
}

// ---- Sounds ----

uint32_t NAudioMgr::CreateSource(const char* fileName, NHashedString soundName)
{
    {
        NMutexLock lock(mLock);
        if (mSounds.Contains(soundName))
            return mSounds.Find(soundName)->GetHandle();
    }
    const size_t length = fileName ? strlen(fileName) : 0;
    const char* extension = length >= 4 ? fileName + length - 4 : "";
    NFileSource* source = nullptr;
    // Loose files keep whatever case their maker gave them ("PROBE.WAV").
    if (EqualsAsciiNoCase(extension, ".wav"))
        source = new NWavSource();
    else if (EqualsAsciiNoCase(extension, ".ogg"))
        source = new NOggSource();
    else
    {
        ReportRefusedSound("Sound %s is neither a .wav nor an .ogg file; not loaded", fileName ? fileName : "(none)");
        return 0;
    }
    if (!source->Open(fileName))
    {
        delete source;
        return 0;
    }
    RegisterSound(source, soundName);
    return source->GetHandle();
}

uint32_t NAudioMgr::LoadSound(const char* fileName, NHashedString soundName)
{
    {
        NMutexLock lock(mLock);
        if (soundName != GetTempSoundId() && mSounds.Contains(soundName))
            return mSounds.Find(soundName)->GetHandle();
    }
    const uint32_t handle = CreateSource(fileName, GetTempSoundId());
    NFileSource* source = dynamic_cast<NFileSource*>(GetObject(handle));
    if (!source || source->IsDying())
        return 0;
    if (source->GetMixerDataSize() > NStaticSound::kMaxBytes)
    {
        ReportRefusedSound("Sound %s is too long to keep in memory; not loaded", fileName);
        delete source;
        return 0;
    }
    // Read and decoded without the manager lock, which the streaming thread
    // needs for every pass. Nothing it runs reaches these objects: no map
    // names the source or the sound yet, and the reading voice leaves the
    // object map, so the deletion its end posts finds nothing.
    NStaticSound* sound = new NStaticSound(*source);
    if (NVoice* voice = source->CreateVoice())
    {
        UnregisterObject(voice);
        voice->Open();
        NAudioRegion first = sound->GetBuffer();
        NAudioRegion second;
        voice->FillRegions(first, second);
    }
    delete source;
    RegisterSound(sound, soundName);
    return sound->GetHandle();
}

uint32_t NAudioMgr::FindSound(NHashedString soundName)
{
    NMutexLock lock(mLock);
    NSound* sound = mSounds.Contains(soundName) ? mSounds.Find(soundName) : nullptr;
    return sound ? sound->GetHandle() : 0;
}

void NAudioMgr::DestroyObject(uint32_t handle)
{
    NMutexLock lock(mLock);
    NAudioObject* object = GetObject(handle);
    if (!object)
        return;
    object->SetDying();
    NAudioCommand command = MakeCommand(kDestroyObject, handle);
    PostCommand(command);
}

void NAudioMgr::ReleaseAllSounds()
{
    NMutexLock lock(mLock);
    for (NTreeIterator<NHashedString, NSound*> it(mSounds); it.IsAtEntry(); it.Next())
        DestroyObject(it.GetValue()->GetHandle());
}

// ---- Voices ----

uint32_t NAudioMgr::CreateVoice(uint32_t sound, NHashedString bus)
{
    NMutexLock lock(mLock);
    const uint32_t voice = mNextHandle++;
    NAudioCommand command = MakeCommand(kCreateVoice, sound);
    command.mValues[0].u = uint32_t(bus.GetId());
    command.mValues[1].u = voice;
    PostCommand(command);
    return voice;
}

uint32_t NAudioMgr::CreateVoiceByName(NHashedString soundName, NHashedString bus)
{
    return CreateVoice(FindSound(soundName), bus);
}

void NAudioMgr::PlayVoice(uint32_t voice, bool loop, float fadeIn)
{
    NAudioCommand command = MakeCommand(kPlayVoice, voice);
    command.mValues[0].u = loop ? 1 : 0;
    command.mValues[1].f = fadeIn;
    PostCommand(command);
}

uint32_t NAudioMgr::PlaySound(NHashedString soundName, NHashedString bus, float fadeIn)
{
    const uint32_t voice = CreateVoiceByName(soundName, bus);
    PlayVoice(voice, false, fadeIn);
    return voice;
}

uint32_t NAudioMgr::PlaySoundEx(NHashedString soundName, NHashedString bus, bool loop, float fadeIn, float volume,
                                float pan, float startFraction)
{
    const uint32_t voice = CreateVoiceByName(soundName, bus);
    SetVoiceVolume(voice, volume, 0.0f);
    SetVoicePan(voice, pan, 0.0f);
    SeekVoice(voice, startFraction);
    PlayVoice(voice, loop, fadeIn);
    return voice;
}

void NAudioMgr::StopSound(NHashedString soundName, float fadeOut)
{
    NMutexLock lock(mLock);
    NArray<uint32_t> voices;
    CollectVoicesOfSound(soundName, voices);
    // Voices asked for this frame do not exist yet; they would play on.
    const uint32_t sound = mSounds.Contains(soundName) ? mSounds.Find(soundName)->GetHandle() : 0;
    for (const NAudioCommand& queued : mQueue)
    {
        if (sound != 0 && queued.mOpcode == kCreateVoice && queued.mHandle == sound)
            voices.AddUnique(queued.mValues[1].u);
    }
    for (uint32_t voice : voices)
    {
        NAudioCommand command = MakeCommand(kStopVoice, voice);
        command.mValues[0].f = fadeOut;
        PostCommand(command);
    }
}

void NAudioMgr::PostVoiceCommand(uint32_t opcode, uint32_t voice, float a, float b, float c)
{
    NAudioCommand command = MakeCommand(opcode, voice);
    command.mValues[0].f = a;
    command.mValues[1].f = b;
    command.mValues[2].f = c;
    PostCommand(command);
}

void NAudioMgr::SeekVoice(uint32_t voice, float fraction)
{
    PostVoiceCommand(kSeekVoice, voice, fraction, 0.0f, 0.0f);
}

void NAudioMgr::SetVoiceVolume(uint32_t voice, float volume, float time)
{
    PostVoiceCommand(kSetVoiceVolume, voice, volume, time, 0.0f);
}

void NAudioMgr::SetVoicePan(uint32_t voice, float pan, float time)
{
    PostVoiceCommand(kSetVoicePan, voice, pan, time, 0.0f);
}

void NAudioMgr::SetVoiceVolumeAndPan(uint32_t voice, float volume, float pan, float time)
{
    PostVoiceCommand(kSetVoiceVolumeAndPan, voice, volume, pan, time);
}

// ---- Buses ----

uint32_t NAudioMgr::CreateBus(NHashedString busName)
{
    NMutexLock lock(mLock);
    NAudioBus* bus = new NAudioBus(busName, mStreamLength, GetOutput(), mMuteWhenUnfocused);
    if (mBuses.Contains(busName))
        delete mBuses.Find(busName);
    mBuses.Set(busName, bus);
    return bus->GetHandle();
}

uint32_t NAudioMgr::FindBus(NHashedString busName)
{
    NMutexLock lock(mLock);
    NAudioBus* bus = GetBus(busName);
    return bus ? bus->GetHandle() : 0;
}

NAudioBus* NAudioMgr::GetBus(NHashedString busName)
{
    NMutexLock lock(mLock);
    return mBuses.Contains(busName) ? mBuses.Find(busName) : nullptr;
}

void NAudioMgr::SetBusVolume(NHashedString busName, float volume)
{
    NAudioCommand command = MakeCommand(kSetBusVolume, FindBus(busName));
    command.mValues[0].f = volume;
    PostCommand(command);
}

// ---- Registry ----

NAudioObject* NAudioMgr::GetObject(uint32_t handle)
{
    NMutexLock lock(mLock);
    return mObjects.Contains(handle) ? mObjects.Find(handle) : nullptr;
}

uint32_t NAudioMgr::RegisterObject(NAudioObject* object)
{
    NMutexLock lock(mLock);
    const uint32_t handle = mNextHandle++;
    mObjects.Set(handle, object);
    return handle;
}

void NAudioMgr::UnregisterObject(NAudioObject* object)
{
    NMutexLock lock(mLock);
    if (GetObject(object->GetHandle()) == object)
        mObjects.Erase(object->GetHandle());
}

void NAudioMgr::RehandleObject(uint32_t handle, NAudioObject* object)
{
    NMutexLock lock(mLock);
    UnregisterObject(object);
    object->SetHandle(handle);
    mObjects.Set(handle, object);
}

void NAudioMgr::AttachVoiceToBus(uint32_t voice, NHashedString busName)
{
    NMutexLock lock(mLock);
    NAudioBus* bus = GetBus(busName);
    NVoice* object = dynamic_cast<NVoice*>(GetObject(voice));
    if (bus && object)
        bus->GetVoices().Add(object);
}

void NAudioMgr::DetachVoice(uint32_t voice)
{
    NMutexLock lock(mLock);
    for (NTreeIterator<NHashedString, NAudioBus*> it(mBuses); it.IsAtEntry(); it.Next())
    {
        NArray<NVoice*>& voices = it.GetValue()->GetVoices();
        for (uint32_t i = voices.GetCount(); i-- > 0;)
        {
            if (voices[i]->GetHandle() == voice)
                voices.RemoveAt(i);
        }
    }
}

void NAudioMgr::DeleteAllBuses()
{
    NMutexLock lock(mLock);
    for (NTreeIterator<NHashedString, NAudioBus*> it(mBuses); it.IsAtEntry(); it.Next())
        delete it.GetValue();
    mBuses.Clear();
}

void NAudioMgr::RegisterSound(NSound* sound, NHashedString soundName)
{
    if (soundName == GetTempSoundId())
        return;
    NMutexLock lock(mLock);
    mSounds.Set(soundName, sound);
}

void NAudioMgr::CollectVoicesOfSound(NHashedString soundName, NArray<uint32_t>& out)
{
    NMutexLock lock(mLock);
    if (!mSounds.Contains(soundName))
        return;
    for (NVoice* voice : mSounds.Find(soundName)->GetVoices())
        out.Add(voice->GetHandle());
}

// ---- Commands ----

void NAudioMgr::RestartClock()
{
    mClock.ResetAt(int64_t(mCounter()), mFrequency);
}

void NAudioMgr::UpdateClock()
{
    mClock.UpdateAt(int64_t(mCounter()));
}

void NAudioMgr::SetClock(CounterFn counter, uint64_t frequency)
{
    NMutexLock lock(mLock);
    mCounter = counter;
    mFrequency = frequency;
    RestartClock();
}

void NAudioMgr::PostCommand(NAudioCommand& command)
{
    NMutexLock lock(mLock);
    // With no streaming thread nothing would ever take them off the queue.
    if (mThreadStarted == false && mFinished)
        return;
    UpdateClock();
    command.mTime = float(mClock.GetElapsed());
    mQueue.Add(command);
}

void NAudioMgr::ExecuteCommand(const NAudioCommand& command)
{
    NMutexLock lock(mLock);
    NAudioObject* object = GetObject(command.mHandle);
    if (!object)
        return;
    // A handle of another kind than the opcode expects does nothing.
    NVoice* voice = dynamic_cast<NVoice*>(object);
    switch (command.mOpcode)
    {
    case kSetBusVolume:
        if (NAudioBus* bus = dynamic_cast<NAudioBus*>(object))
            bus->SetVolume(command.mValues[0].f);
        break;
    case kDestroyObject:
    {
        if (NAudioBus* bus = dynamic_cast<NAudioBus*>(object))
        {
            if (GetBus(bus->GetName()) == bus)
                mBuses.Erase(bus->GetName());
        }
        else if (!dynamic_cast<NSound*>(object) && !voice)
            break; // filters belong to their bus
        NArray<NHashedString> names;
        for (NTreeIterator<NHashedString, NSound*> it(mSounds); it.IsAtEntry(); it.Next())
        {
            if (it.GetValue() == object)
                names.Add(it.GetKey());
        }
        for (NHashedString name : names)
            mSounds.Erase(name);
        delete object;
        break;
    }
    case kDeleteVoice:
        if (voice)
        {
            voice->Close();
            delete voice;
        }
        break;
    case kCreateVoice:
    {
        NSound* sound = dynamic_cast<NSound*>(object);
        NVoice* created = sound && !sound->IsDying() ? sound->CreateVoice() : nullptr;
        if (!created)
            break;
        RehandleObject(command.mValues[1].u, created);
        AttachVoiceToBus(created->GetHandle(), NHashedString(int32_t(command.mValues[0].u)));
        created->Open();
        break;
    }
    case kPlayVoice:
        if (voice)
        {
            voice->SetStartDelay(command.mTime);
            voice->SetPlaying(true);
            voice->SetLooping((command.mValues[0].u & 0xFF) != 0);
            if (command.mValues[1].f > 0.0f)
                voice->FadeIn(command.mValues[1].f);
        }
        break;
    case kStopVoice:
        // A cut is timed as a start is, so music that replaces other music
        // in the same frame follows it without a gap.
        if (voice && !(command.mValues[0].f > 0.0f) && voice->IsPlaying())
            voice->StopAfter(command.mTime);
        else if (voice)
            voice->Stop(command.mValues[0].f);
        break;
    case kSeekVoice:
        if (voice)
            voice->Seek(command.mValues[0].f);
        break;
    case kSetVoiceVolume:
        if (voice)
            voice->SetVolumeRamp(command.mValues[0].f, command.mValues[1].f);
        break;
    case kSetVoicePan:
        if (voice)
            voice->SetPanRamp(command.mValues[0].f, command.mValues[1].f);
        break;
    case kSetVoiceVolumeAndPan:
        if (voice)
        {
            voice->SetVolumeRamp(command.mValues[0].f, command.mValues[2].f);
            voice->SetPanRamp(command.mValues[1].f, command.mValues[2].f);
        }
        break;
    default:
        break;
    }
}

// ---- The streaming thread ----

bool NAudioMgr::RunPass()
{
    {
        NMutexLock lock(mLock);
        UpdateClock();
        for (uint32_t i = 0; i < mQueue.GetCount(); ++i)
        {
            // Commands may post further commands, which moves the queue.
            const NAudioCommand command = mQueue[i];
            ExecuteCommand(command);
        }
        mQueue.RemoveAll();
        RestartClock();
    }
    {
        NMutexLock lock(mLock);
        uint32_t late = 0;
        mAhead = UINT32_MAX;
        mLastReadAt = 0;
        for (NTreeIterator<NHashedString, NAudioBus*> it(mBuses); it.IsAtEntry(); it.Next())
        {
            NAudioBus& bus = *it.GetValue();
            Mix(bus);
            // The same device reads play every bus: the latest bus counts.
            late = bus.mLateReads > late ? bus.mLateReads : late;
            if (bus.GetOutput())
                mAhead = bus.mAhead < mAhead ? bus.mAhead : mAhead;
            mLastReadAt = bus.mLastReadAt > mLastReadAt ? bus.mLastReadAt : mLastReadAt;
        }
        // With no bus to play, a pass comes back within a device read, for a
        // bus made meanwhile, however long the period.
        if (mAhead == UINT32_MAX)
            mAhead = kDeviceReadFrames * 4;
        LogLateBlocks(late, false);
    }
    NMutexLock lock(mLock);
    if (!mStop)
        return false;
    // A sound registered after the release would keep the thread, and the
    // shutdown waiting for it, alive: it is released as well.
    if (mSounds.GetCount() > 0)
        ReleaseAllSounds();
    const bool ends = mSounds.GetCount() == 0 && mQueue.GetCount() == 0;
    if (ends)
        LogLateBlocks(0, true);
    return ends;
}

void NAudioMgr::LogLateBlocks(uint32_t blocks, bool flush)
{
    mLateBlocks += blocks;
    mLateBlockTotal += blocks;
    if (mLateBlocks == 0)
        return;
    const uint64_t now = mCounter();
    if (!flush && mLateLogged && now - mLateLoggedAt < mFrequency)
        return;
    char line[128];
    snprintf(line, sizeof(line), "Sound mixing fell behind the device: %u blocks played silence", mLateBlocks);
    WriteLogLine(line);
    mLateBlocks = 0;
    mLateLogged = true;
    mLateLoggedAt = now;
}

int NAudioMgr::StreamingThreadEntry(void* manager)
{
    static_cast<NAudioMgr*>(manager)->StreamingThreadMain();
    return 0;
}

uint32_t NAudioMgr::GetPassSleep(float period, double work, uint32_t ahead, double sinceRead)
{
    double milliseconds = std::floor(double(period - float(work)) * 1000.0) - 15.6;
    // Nothing left of the period: the pass waits for the next device read.
    if (!(milliseconds > 0.0))
        milliseconds = 0.0;
    // The device reads a block at a time. Just after a read the next pass has
    // the most time before the read that would meet bytes not written yet:
    // the pass comes then, at the read nearest the period's end.
    const double blocks = double(ahead / (kDeviceReadFrames * 4));
    double starving = blocks * kDeviceReadMs; // from now, if a read is due now
    if (sinceRead >= 0.0)
    {
        double reads = std::floor((milliseconds + sinceRead - kAfterReadMs) / kDeviceReadMs + 0.5);
        reads = reads >= 1.0 ? reads : 1.0;
        milliseconds = reads * kDeviceReadMs - sinceRead + kAfterReadMs;
        starving = (blocks + 1.0) * kDeviceReadMs - sinceRead;
    }
    const double latest = starving - kWakeMarginMs;
    milliseconds = latest < milliseconds ? latest : milliseconds;
    // Never a yield here: at a real-time priority a yield is no pause, and a
    // device that stopped reading would keep the thread spinning.
    return milliseconds >= 1.0 ? uint32_t(milliseconds) : 1;
}

void NAudioMgr::StreamingThreadMain()
{
    // Mixing late is heard, however busy the machine is with other work.
    if (!PlatformRaiseThreadPriority())
        WriteLogLine("The audio streaming thread runs at ordinary priority: on a busy machine its sound may drop out");
    uint64_t passStart = PlatformCounter();
    const double secondsPerCount = 1.0 / double(PlatformCounterFrequency());
    uint64_t unheardReadAt = passStart;
    while (!RunPass())
    {
        // With no device the buffers would never be read and the voices
        // never end: the thread reads them itself at the device's pace.
        if (!mDeviceOpen)
            ReadUnheard(unheardReadAt);
        const double work = double(PlatformCounter() - passStart) * secondsPerCount;
        uint32_t sleep = 1;
        double sinceRead = -1.0;
        {
            NMutexLock lock(mLock);
            const uint64_t now = PlatformCounter();
            if (mLastReadAt != 0 && mLastReadAt <= now)
                sinceRead = double(now - mLastReadAt) * secondsPerCount * 1000.0;
            sleep = GetPassSleep(mStreamLength * mStreamUpdateFraction, work, mAhead, sinceRead);
        }
        const uint64_t sleepStart = PlatformCounter();
        // A request to stop ends the sleep, however long the pass period.
        mStopWake.SleepMs(sleep);
        passStart = PlatformCounter();
        const double slept = double(passStart - sleepStart) * secondsPerCount;
        NoteLatePass(slept - double(sleep) / 1000.0, sinceRead);
    }
    NMutexLock lock(mLock);
    mFinished = true;
}

void NAudioMgr::ReadUnheard(uint64_t& readAt)
{
    const uint64_t frequency = PlatformCounterFrequency();
    const uint64_t reads = (PlatformCounter() - readAt) * uint64_t(kDeviceRate) / frequency / kDeviceReadFrames;
    uint8_t block[kDeviceReadFrames * 4];
    for (uint64_t read = 0; read < reads; ++read)
        AudioCallback(nullptr, block, int(sizeof(block)));
    readAt += reads * kDeviceReadFrames * frequency / uint64_t(kDeviceRate);
}

float NAudioMgr::GetStall(float stall, double lateWake, double sinceRead, float streamLength)
{
    constexpr float kDecay = 0.998f;
    // A pass comes just after a read, so its next read is overdue by as much
    // as the time since the last one exceeds a read's length.
    const double overdue = sinceRead > kDeviceReadMs + kWakeMarginMs ? (sinceRead - kDeviceReadMs) / 1000.0 : 0.0;
    const float seen = float(lateWake > overdue ? lateWake : overdue);
    const float decayed = stall * kDecay;
    const float next = seen > decayed ? seen : decayed;
    const float most = 0.5f * streamLength;
    return next < most ? next : most;
}

void NAudioMgr::NoteLatePass(double lateWake, double sinceRead)
{
    NMutexLock lock(mLock);
    mStallSeconds = GetStall(mStallSeconds, lateWake, sinceRead, mStreamLength);
}

void NAudioMgr::RequestStop()
{
    {
        NMutexLock lock(mLock);
        mStop = true;
    }
    mStopWake.Raise();
}

bool NAudioMgr::IsFinished()
{
    NMutexLock lock(mLock);
    return mFinished;
}

bool NAudioMgr::IsThreadRunning()
{
    NMutexLock lock(mLock);
    return mThreadStarted && !mFinished;
}

uint32_t NAudioMgr::GetQueuedCount()
{
    NMutexLock lock(mLock);
    return mQueue.GetCount();
}

uint32_t NAudioMgr::GetSoundCount()
{
    NMutexLock lock(mLock);
    return mSounds.GetCount();
}

void NAudioMgr::initDevice()
{
    mDeviceOpen = GetOutput().Open();
    Lock();
    RestartClock();
    if (mDeviceOpen || GetOutput().StreamsWithoutDevice())
    {
        mThreadStarted = NThreadTagger::GetInstance()->CreateThread("Streaming Thread", &StreamingThreadEntry, this);
        if (!mThreadStarted)
            WriteLogLine("The audio streaming thread could not be started; playing no sound");
    }
    else
    {
        WriteLogLine("No sound device: the audio streaming thread is not started");
    }
    // Nothing will wait for a thread that never ran.
    if (!mThreadStarted)
        mFinished = true;
    mQueue.SetMinCapacity(32);
    mQueue.SetFixed(true);
    // Commands pile up while the streaming thread sleeps or waits for a busy
    // machine; room for a crowd of them keeps a frame of play from growing it.
    mQueue.Reserve(kQueueRoom);
}
