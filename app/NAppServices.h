#pragma once
// Where the application framework reaches the subsystems that sit above it or
// beside it: the menus, the developer console, input and controls, audio,
// localization, the renderer's passes and materials, the engine's assets,
// the start-up cinematics, the web requests and the entity lifecycle. Each
// subsystem's own start-up sets its entries (NBaseGame::GetServices) to an
// object it keeps. Each entry is an N<X>Services interface, as every call up
// a layer is. Both programs fill every entry before the game runs and check
// them with the other boundaries (RequireEngineServices,
// programs/common/EngineServices.cpp), so none is optional in a program; the
// framework still skips a step whose entry is empty, as it skips any object
// that does not exist yet, which lets its own tests run it without the
// subsystems above it. The holder owns nothing; Get reaches the
// application object's table the way NBaseGame::GetInstance reaches it (null
// once it is gone). Main thread only.

#include "app/NAudioServices.h"
#include "app/NCameraServices.h"
#include "app/NCinematicServices.h"
#include "app/NConsoleServices.h"
#include "app/NControlServices.h"
#include "app/NControllerServices.h"
#include "app/NEngineAssetServices.h"
#include "app/NEngineMaterialServices.h"
#include "app/NEntityLifecycleServices.h"
#include "app/NInputServices.h"
#include "app/NKeyServices.h"
#include "app/NLocalizationServices.h"
#include "app/NMenuServices.h"
#include "app/NOnlineServices.h"
#include "app/NRecorderServices.h"
#include "app/NRenderServices.h"
#include "app/NStockMenuServices.h"

struct NAppServices
{
    static NAppServices* Get();

    NMenuServices* menus = nullptr;
    NStockMenuServices* stockMenus = nullptr;
    NCinematicServices* cinematics = nullptr;
    NConsoleServices* console = nullptr;
    NInputServices* input = nullptr;
    NControllerServices* controllers = nullptr;
    NKeyServices* keys = nullptr;
    NControlServices* controls = nullptr;
    NRecorderServices* recorder = nullptr;
    NAudioServices* audio = nullptr;
    NLocalizationServices* localization = nullptr;
    NRenderServices* render = nullptr;
    NEngineMaterialServices* materials = nullptr;
    NEngineAssetServices* assets = nullptr;
    NCameraServices* cameras = nullptr;
    NOnlineServices* online = nullptr;
    NEntityLifecycleServices* entities = nullptr;
};
