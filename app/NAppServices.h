#pragma once
// Where the application framework reaches the subsystems that sit above it or
// beside it: the menus, the developer console, input and controls, audio,
// localization, the renderer's passes and materials, the engine's assets,
// the start-up cinematics, the web requests and the entity lifecycle. Each
// subsystem's own start-up sets its entries (NBaseGame::GetServices) to an
// object it keeps; a null entry means the subsystem is not part of this
// program yet, and the framework then skips that step, as it skips any
// object that does not exist yet. The holder owns nothing; Get reaches the
// application object's table the way NBaseGame::GetInstance reaches it (null
// once it is gone). Main thread only.

#include "app/NAudioService.h"
#include "app/NCameraService.h"
#include "app/NCinematicService.h"
#include "app/NConsoleService.h"
#include "app/NControlService.h"
#include "app/NControllerService.h"
#include "app/NEngineAssetService.h"
#include "app/NEngineMaterials.h"
#include "app/NEntityService.h"
#include "app/NInputService.h"
#include "app/NKeyService.h"
#include "app/NLocalizationService.h"
#include "app/NMenuService.h"
#include "app/NOnlineService.h"
#include "app/NRecorderService.h"
#include "app/NRenderService.h"
#include "app/NStockMenus.h"

struct NAppServices
{
    static NAppServices* Get();

    NMenuService* menus = nullptr;
    NStockMenus* stockMenus = nullptr;
    NCinematicService* cinematics = nullptr;
    NConsoleService* console = nullptr;
    NInputService* input = nullptr;
    NControllerService* controllers = nullptr;
    NKeyService* keys = nullptr;
    NControlService* controls = nullptr;
    NRecorderService* recorder = nullptr;
    NAudioService* audio = nullptr;
    NLocalizationService* localization = nullptr;
    NRenderService* render = nullptr;
    NEngineMaterials* materials = nullptr;
    NEngineAssetService* assets = nullptr;
    NCameraService* cameras = nullptr;
    NOnlineService* online = nullptr;
    NEntityService* entities = nullptr;
};
