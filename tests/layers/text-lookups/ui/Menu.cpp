// What the settings check must find: lookups of settings by their text.
#include "app/EngineSettings.h"

void Menu()
{
    NConfigVarMgr::GetInstance().GetVar(NHashedString::FromText("Video"), NHashedString::FromText("VSync"));
    NConfigVarMgr::GetInstance().SetFromText(gNullNameId, NHashedString::FromText("FOV"), "60");
    EngineSettings::GetBool("Video", "Fullscreen");
    EngineSettings::kFullscreen.Set(true);
    NConfigVarMgr::GetInstance().SetFromText(mSection, mKey, text);
}
