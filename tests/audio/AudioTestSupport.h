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

    // Waits until done answers true, looking every 10 ms, and says why not.
    // A busy machine only makes the wait longer: done still false after 200
    // looks that found the device had read the bus since the last (a read or
    // more each; without a device a pass of the thread or more) is a fault
    // of the thread, which had the time; no read in a minute is a device or
    // a thread that stands still.
    template <class Done>
    static testing::AssertionResult WaitWhileTheDeviceReads(NHashedString bus, Done done)
    {
        constexpr int kReadLimit = 200;
        constexpr auto kStillLimit = std::chrono::seconds(60);
        uint32_t cursor = WriteCursor(bus);
        int reads = 0;
        auto lastRead = std::chrono::steady_clock::now();
        while (!done())
        {
            const auto now = std::chrono::steady_clock::now();
            const uint32_t next = WriteCursor(bus);
            if (next != cursor)
            {
                cursor = next;
                lastRead = now;
                if (++reads > kReadLimit)
                    return testing::AssertionFailure() << "not done after " << kReadLimit << " device reads";
            }
            else if (now - lastRead > kStillLimit)
            {
                return testing::AssertionFailure() << "no device read for a minute, after " << reads;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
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

    // The real streaming thread: opens the output's device, starts the thread,
    // plays a 0.2 s sound on a new bus to its end, then releases everything,
    // stops the thread and waits until it has left the thread registry.
    // Whether the device opened.
    bool PlayOnTheStreamingThread()
    {
        const uint32_t threadsBefore = NThreadTagger::GetInstance()->GetThreadCount();
        Audio()->initDevice();
        Audio()->SetStreamLength(0.32f);
        Audio()->Unlock();
        Audio()->SetInitialised(true);
        Audio()->CreateBus(Id("Bus"));
        EXPECT_NE(LoadFrames("Blip", Constant(8820, 100, 100)), 0u);
        const uint32_t voice = Audio()->PlaySound(Id("Blip"), Id("Bus"), 0.0f);
        EXPECT_TRUE(WaitWhileTheDeviceReads(Id("Bus"), [voice] { return MadeAndEnded(voice); }))
            << "the voice did not play to its end";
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
        return Audio()->HasDevice();
    }

    template <class T>
    static T* Object(uint32_t handle)
    {
        return dynamic_cast<T*>(Audio()->GetObject(handle));
    }

    TempFolder mFolder;
};
