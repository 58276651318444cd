// CPU time to mix one second of audio: 32 voices (16 in memory, 16 streamed
// from WAV files) on one bus with a comb and a limiter, the device read and a
// streaming pass in turns, as the program runs them.

#include "audio/NAudioBus.h"
#include "audio/NAudioFilter.h"
#include "audio/NAudioMgr.h"
#include "data/NStreamMgr.h"
#include "tools/SoundSynth.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
void MixOneSecondOf32Voices(benchmark::State& state)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "velk-audio-bench";
    std::filesystem::create_directories(folder);
    NSoundRecipe recipe;
    recipe.mName = "hum.wav";
    recipe.mKind = "tone";
    recipe.mSeconds = 2.0f;
    recipe.mAmplitude = 0.1f;
    recipe.mNumbers = {220.0f, 330.0f};
    NSynthSamples samples;
    std::string error;
    SynthesizeSound(recipe, samples, error);
    const std::vector<uint8_t> wav = EncodeWav(samples);
    std::ofstream(folder / "hum.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
    NStreamMgr::GetInstance()->AddDirectorySource((folder.string() + "/").c_str());

    NAudioMgr* audio = NAudioMgr::GetInstance();
    audio->SetMasterGain(0.7f);
    const NHashedString bus = NHashedString::FromText("Bus");
    audio->CreateBus(bus);
    NFilterChain* chain = new NFilterChain();
    chain->AddFilter(new NCombFilter(45.0f, 1.5f, 44100.0f));
    chain->AddFilter(new NLimiterFilter(0.95f, 0.95f, 10.0f));
    audio->GetBus(bus)->SetFilter(chain);
    audio->LoadSound("hum.wav", NHashedString::FromText("Static"));
    audio->CreateSource("hum.wav", NHashedString::FromText("Streamed"));
    for (int i = 0; i < 16; ++i)
    {
        audio->PlaySoundEx(NHashedString::FromText("Static"), bus, true, 0.0f, 1.0f, 0.0f, float(i) / 16.0f);
        audio->PlaySoundEx(NHashedString::FromText("Streamed"), bus, true, 0.0f, 1.0f, 0.0f, float(i) / 16.0f);
    }
    audio->RunPass();
    uint8_t block[4096];
    for (auto _ : state)
    {
        // One second: 44100 frames in device reads of 1024.
        for (int read = 0; read < 43; ++read)
        {
            NAudioMgr::AudioCallback(nullptr, block, sizeof(block));
            audio->RunPass();
        }
        benchmark::DoNotOptimize(block);
    }
    NAudioMgr::DestroyInstance();
    NStreamMgr::DestroyInstance();
    std::filesystem::remove_all(folder);
}
BENCHMARK(MixOneSecondOf32Voices)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
