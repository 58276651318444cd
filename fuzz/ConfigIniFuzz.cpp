// "Config.ini" lives in the user's folder and may hold anything: every byte
// sequence must apply to the store without harm, leave every number finite and
// those held within their ends, a size set aside whole, and the store must
// still format every variable afterwards.

#include "fuzz/FuzzInput.h"

#include "core/NArray.h"
#include "core/NHashedString.h"
#include "core/NString.h"
#include "data/NConfigVar.h"
#include "data/NSetting.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace
{
void OnChange() {}

NHashedString Name(const char* text)
{
    return NHashedString::FromText(text);
}

// As the engine holds them (app/EngineSettings.h): a slider's track is not
// what a value is held in.
constexpr NSetting<int32_t> kWidth{"Video", "Width", 1280, {320.0f, 16384.0f, 0.0f, true, 320.0f, 16384.0f}};
constexpr float kNoUpperEnd = std::numeric_limits<float>::infinity();
constexpr NSetting<int32_t> kFullscreenWidth{"Video", "FullscreenWidth", -1,
                                             {320.0f, 16384.0f, 0.0f, true, 320.0f, kNoUpperEnd}};
constexpr NSetting<int32_t> kFullscreenHeight{"Video", "FullscreenHeight", -1,
                                              {240.0f, 16384.0f, 0.0f, true, 240.0f, kNoUpperEnd}};
constexpr NSetting<float> kBrightness{"Video", "Brightness", 0.0f, {-1.0f, 1.0f, 0.05f, true, -3.177156f, 10.375110f}};
constexpr NSetting<Vec4> kBackgroundColor{"Video", "BackgroundColor", Vec4{0.4f, 0.65f, 0.95f, 1.0f}};

bool Within(float value, float low, float high)
{
    return value >= low && value <= high;
}
} // namespace

int FuzzOneInput(const uint8_t* data, size_t size)
{
    // A fresh store each run: the file may create any number of sections.
    NConfigVarMgr::DestroyInstance();
    NConfigVarMgr& store = NConfigVarMgr::GetInstance();
    store.RegisterName(gNullNameId, Name("Language"), Name("English"), &OnChange);
    store.RegisterBool(gNullNameId, Name("QuickStart"), false, &OnChange);
    kWidth.Register();
    kFullscreenWidth.Register();
    kFullscreenHeight.Register();
    kFullscreenWidth.Var().mSetAsideWith = kFullscreenHeight.NameId();
    kFullscreenHeight.Var().mSetAsideWith = kFullscreenWidth.NameId();
    kBrightness.Register(&OnChange);
    kBackgroundColor.Register(&OnChange);
    store.RegisterFloat(Name("Audio"), Name("Volume"), 0.7f, nullptr);
    store.RegisterFloat(Name("Audio"), Name("Volume"), 0.7f, &OnChange); // registered twice on purpose

    store.ReadIniText(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size));

    const Vec4 colour = kBackgroundColor.Get();
    // A fullscreen size is a pair of sides or -1, -1, the display's.
    const int32_t sides[2] = {kFullscreenWidth.Get(), kFullscreenHeight.Get()};
    const bool display = sides[0] == -1 && sides[1] == -1;
    if (!display && (sides[0] < 320 || sides[1] < 240))
        std::abort();
    if (kWidth.Get() < 320 || kWidth.Get() > 16384 || !Within(kBrightness.Get(), -3.177156f, 10.375110f) ||
        !std::isfinite(colour.x) || !std::isfinite(colour.y) || !std::isfinite(colour.z) || !std::isfinite(colour.w))
        std::abort();
    for (const NConfigVar& var : store.GetSection(Name("Audio")).mVars)
    {
        if (!std::isfinite(var.mValue.mFloat))
            std::abort();
    }

    NArray<NString> lines;
    store.PrintDeltas(lines);
    store.PrintSections(lines);
    store.PrintSection(Name("Video"), lines);
    NConfigVarMgr::DestroyInstance();
    return 0;
}
