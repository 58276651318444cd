#pragma once
// Fixture for the audio tests: a fresh audio manager on a clock the test
// steps, a temporary folder that is the only data source, and helpers that
// write sounds there and play the buses as the output device would, a pass of
// the streaming thread after every device read.

#include "audio/NAudioBus.h"
#include "audio/NAudioMgr.h"
#include "audio/NAudioObject.h"
#include "audio/NAudioOutput.h"
#include "audio/NSound.h"
#include "core/NThreadTagger.h"
#include "data/NStreamMgr.h"
#include "platform/Platform.h"
#include "tests/support/TempFolder.h"
#include "tools/SoundSynth.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

class AudioFixture : public testing::Test
{
protected:
    static constexpr uint64_t kFrequency = 1000000; // the test clock counts microseconds

    static uint64_t& Now()
    {
        static uint64_t now = 0;
        return now;
    }
    static uint64_t ReadClock() { return Now(); }
    static void NoBox(PlatformBoxIcon, const char*, const char*) {}

    void SetUp() override
    {
        mFolder.BecomeDataHome();
        PlatformSetMessageBoxHook(&NoBox);
        NAudioMgr::DestroyInstance();
        NStreamMgr::DestroyInstance();
        NStreamMgr::GetInstance()->AddDirectorySource((mFolder.Path() + "/").c_str());
        Now() = 0;
        Audio()->SetClock(&ReadClock, kFrequency);
    }

    void TearDown() override
    {
        NAudioMgr::DestroyInstance();
        NStreamMgr::DestroyInstance();
        PlatformSetMessageBoxHook(nullptr);
    }

    static NAudioMgr* Audio() { return NAudioMgr::GetInstance(); }
    static NHashedString Id(const char* text) { return NHashedString::FromText(text); }

    void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(mFolder.Path() + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // A static sound of the frames given, loaded under name.
    uint32_t LoadFrames(const char* name, const NSynthSamples& frames)
    {
        const std::string file = std::string(name) + ".wav";
        WriteFile(file, EncodeWav(frames));
        return Audio()->LoadSound(file.c_str(), Id(name));
    }

    static NSynthSamples Constant(size_t frames, int16_t left, int16_t right)
    {
        NSynthSamples samples;
        for (size_t i = 0; i < frames; ++i)
        {
            samples.push_back(left);
            samples.push_back(right);
        }
        return samples;
    }

    // Runs the queued commands and mixes once, then plays and mixes in turns
    // until frames frames have been played; the played samples.
    static std::vector<int16_t> Play(size_t frames)
    {
        std::vector<int16_t> played;
        Audio()->RunPass();
        while (played.size() < frames * 2)
        {
            uint8_t block[4096];
            NAudioMgr::AudioCallback(nullptr, block, sizeof(block));
            for (size_t i = 0; i < sizeof(block); i += 2)
                played.push_back(int16_t(uint16_t(block[i] | block[i + 1] << 8)));
            Audio()->RunPass();
        }
        played.resize(frames * 2);
        return played;
    }

    // The write cursor of the bus's buffer, which each device read moves on.
    static uint32_t WriteCursor(NHashedString busName)
    {
        uint32_t play = 0;
        uint32_t write = 0;
        Audio()->Lock();
        NAudioBus* bus = Audio()->GetBus(busName);
        if (bus && bus->GetOutput())
            bus->GetOutput()->GetCursors(play, write);
        Audio()->Unlock();
        return write;
    }

    // Looks every 10 ms until done answers true or the device has read the
    // bus reads times since the first look, counting a read for each look
    // that finds the bus's cursor moved (a read or more; without a device a
    // pass of the thread or more); false when no read came for a minute first.
    template <class Done>
    static bool LookWhileTheDeviceReads(NHashedString bus, int reads, Done done, int& seen)
    {
        constexpr auto kStillLimit = std::chrono::seconds(60);
        uint32_t cursor = WriteCursor(bus);
        auto lastRead = std::chrono::steady_clock::now();
        seen = 0;
        while (!done() && seen < reads)
        {
            const auto now = std::chrono::steady_clock::now();
            const uint32_t next = WriteCursor(bus);
            if (next != cursor)
            {
                cursor = next;
                lastRead = now;
                ++seen;
            }
            else if (now - lastRead > kStillLimit)
            {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    // Waits until done answers true, and says why not. A busy machine only
    // makes the wait longer: done still false after 200 device reads is a
    // fault of the thread, which had the time; no read in a minute is a
    // device or a thread that stands still.
    static constexpr int kReadLimit = 200;
    template <class Done>
    static testing::AssertionResult WaitWhileTheDeviceReads(NHashedString bus, Done done)
    {
        int reads = 0;
        if (!LookWhileTheDeviceReads(bus, kReadLimit, done, reads))
            return testing::AssertionFailure() << "no device read for a minute, after " << reads;
        if (!done())
            return testing::AssertionFailure() << "not done after " << kReadLimit << " device reads";
        return testing::AssertionSuccess();
    }

    // Whether the thread has made the voice and deleted it at its end. The
    // voice lives a few passes; a main thread held off the CPU meanwhile
    // would miss it, but not its handle gone with no command left for it.
    static bool MadeAndEnded(uint32_t voice)
    {
        Audio()->Lock();
        const bool ended = Audio()->GetObject(voice) == nullptr && Audio()->GetQueuedCount() == 0;
        Audio()->Unlock();
        return ended;
    }

    // Opens the output's device, starts the real streaming thread and makes
    // a bus; the count of registered threads before.
    uint32_t StartTheStreamingThread()
    {
        const uint32_t threadsBefore = NThreadTagger::GetInstance()->GetThreadCount();
        Audio()->initDevice();
        Audio()->SetStreamLength(0.32f);
        Audio()->Unlock();
        Audio()->SetInitialised(true);
        Audio()->CreateBus(Id("Bus"));
        return threadsBefore;
    }

    // Releases everything, stops the thread and waits until it has left the
    // thread registry.
    static void StopTheStreamingThread(uint32_t threadsBefore)
    {
        Audio()->ReleaseAllSounds();
        Audio()->RequestStop();
        EXPECT_TRUE(WaitWhileTheDeviceReads(Id("Bus"), [] { return Audio()->IsFinished(); }))
            << "the thread did not end after the release and the stop";
        // Its last steps after its passes need no device.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (NThreadTagger::GetInstance()->GetThreadCount() > threadsBefore &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(NThreadTagger::GetInstance()->GetThreadCount(), threadsBefore);
    }

    // The real streaming thread plays a 0.2 s sound to its end, and ends
    // after the release and the stop. The main thread first looks at the
    // voice after heldReads device reads, as a busy machine may hold it off
    // the CPU while the thread plays the whole voice. Whether the device
    // opened.
    bool PlayOnTheStreamingThread(int heldReads = 0)
    {
        const uint32_t threadsBefore = StartTheStreamingThread();
        EXPECT_NE(LoadFrames("Blip", Constant(8820, 100, 100)), 0u);
        const uint32_t voice = Audio()->PlaySound(Id("Blip"), Id("Bus"), 0.0f);
        int held = 0;
        EXPECT_TRUE(LookWhileTheDeviceReads(Id("Bus"), heldReads, [] { return false; }, held))
            << "no device read for a minute while held, after " << held;
        EXPECT_TRUE(WaitWhileTheDeviceReads(Id("Bus"), [voice] { return MadeAndEnded(voice); }))
            << "the voice did not play to its end";
        StopTheStreamingThread(threadsBefore);
        return Audio()->HasDevice();
    }

    template <class T>
    static T* Object(uint32_t handle)
    {
        return dynamic_cast<T*>(Audio()->GetObject(handle));
    }

    TempFolder mFolder;
};
