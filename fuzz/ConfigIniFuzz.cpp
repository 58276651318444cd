// "Config.ini" lives in the user's folder and may hold anything: every byte
// sequence must apply to the store without harm, and the store must still
// format every variable afterwards.

#include "core/NArray.h"
#include "core/NHashedString.h"
#include "core/NString.h"
#include "data/NConfigVar.h"

#include <cstddef>
#include <cstdint>

namespace
{
void OnChange() {}

NHashedString Name(const char* text)
{
    return NHashedString::FromText(text);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A fresh store each run: the file may create any number of sections.
    NConfigVarMgr::DestroyInstance();
    NConfigVarMgr& store = NConfigVarMgr::GetInstance();
    store.RegisterName(gNullNameId, Name("Language"), Name("English"), &OnChange);
    store.RegisterBool(gNullNameId, Name("QuickStart"), false, &OnChange);
    store.RegisterInt(Name("Video"), Name("Width"), 1280);
    store.RegisterFloat(Name("Video"), Name("Brightness"), 0.0f, &OnChange);
    store.RegisterVec4(Name("Video"), Name("BackgroundColor"), Vec4{0.4f, 0.65f, 0.95f, 1.0f}, &OnChange);
    store.RegisterFloat(Name("Audio"), Name("Volume"), 0.7f, nullptr);
    store.RegisterFloat(Name("Audio"), Name("Volume"), 0.7f, &OnChange); // registered twice on purpose

    store.ReadIniText(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size));

    NArray<NString> lines;
    store.PrintDeltas(lines);
    store.PrintSections(lines);
    store.PrintSection(Name("Video"), lines);
    NConfigVarMgr::DestroyInstance();
    return 0;
}
