// "Config.ini" lives in the user's folder and may hold anything: every byte
// sequence must apply to the store without harm, leave every number finite and
// those held in a range within it, and the store must still format every
// variable afterwards.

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

namespace
{
void OnChange() {}

NHashedString Name(const char* text)
{
    return NHashedString::FromText(text);
}

constexpr NSetting<int32_t> kWidth{"Video", "Width", 1280, {320.0f, 16384.0f, 0.0f, true}};
constexpr NSetting<float> kBrightness{"Video", "Brightness", 0.0f, {-1.0f, 1.0f, 0.05f, true}};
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
    kBrightness.Register(&OnChange);
    kBackgroundColor.Register(&OnChange);
    store.RegisterFloat(Name("Audio"), Name("Volume"), 0.7f, nullptr);
    store.RegisterFloat(Name("Audio"), Name("Volume"), 0.7f, &OnChange); // registered twice on purpose

    store.ReadIniText(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size));

    const Vec4 colour = kBackgroundColor.Get();
    if (kWidth.Get() < 320 || kWidth.Get() > 16384 || !Within(kBrightness.Get(), -1.0f, 1.0f) ||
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
