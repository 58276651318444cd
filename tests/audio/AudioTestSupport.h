#pragma once
// Fixture for the audio tests: a fresh audio manager on a clock the test
// steps, a temporary folder that is the only data source, and helpers that
// write sounds there and play the buses as the output device would, a pass of
// the streaming thread after every device read.

#include "audio/NAudioMgr.h"
#include "audio/NAudioObject.h"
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

    // Waits until the thread has made the voice and it has ended; false when
    // that does not happen by the deadline.
    static bool PlaysToItsEnd(uint32_t voice, std::chrono::steady_clock::time_point deadline)
    {
        bool created = false;
        while (std::chrono::steady_clock::now() < deadline)
        {
            Audio()->Lock();
            NAudioObject* object = Audio()->GetObject(voice);
            Audio()->Unlock();
            created = created || object != nullptr;
            if (created && object == nullptr)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // The real streaming thread: opens the output's device, starts the thread,
    // plays a 0.2 s sound on a new bus to its end, then releases everything,
    // stops the thread and waits until it has left the thread registry.
    // Whether the device opened.
    bool PlayOnTheStreamingThread()
    {
        const uint32_t threadsBefore = NThreadTagger::GetInstance()->GetThreadCount();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        Audio()->initDevice();
        Audio()->SetStreamLength(0.32f);
        Audio()->Unlock();
        Audio()->SetInitialised(true);
        Audio()->CreateBus(Id("Bus"));
        LoadFrames("Blip", Constant(8820, 100, 100));
        const uint32_t voice = Audio()->PlaySound(Id("Blip"), Id("Bus"), 0.0f);
        EXPECT_TRUE(PlaysToItsEnd(voice, deadline));
        Audio()->ReleaseAllSounds();
        Audio()->RequestStop();
        while (!Audio()->IsFinished() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(Audio()->IsFinished());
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
