#pragma once
// The game's capsule toy for the benchmarks, made as the game makes it:
// spawned through SpawnGameEntity from "CapsuleToy.ndd" in the built game
// package, with the engine's and the game's creators in the chains, so each
// toy carries everything its definition gives it (the ball, trace and
// 8-unit blast-radius spheres among them). No renderer is set up: the toys'
// render items join no render group. Logging is off, as the game starts it.

#include "app/NBaseGame.h"
#include "data/NStreamMgr.h"
#include "entity/CreatorChains.h"
#include "entity/EngineRegistry.h"
#include "game/GameChains.h"
#include "game/GameFlow.h"
#include "programs/common/EngineParts.h"
#include "programs/common/EngineServices.h"

#include <cstdlib>

// The application object, not logging: the game starts with "DoLogging" off.
class QuietGame : public NBaseGame
{
public:
    QuietGame() { SetLoggingFlag(false); }
};

// The chains, the package and the application object, once per process.
inline void PrepareCapsuleToys()
{
    static const bool prepared = [] {
        new QuietGame(); // the application object from now on, kept to the end
        RegisterEngineParts();
        InstallEngineServices();
        EntityCreatorList.Add(&CreateEngineEntity);
        ComponentCreatorList.Add(&CreateEngineComponent);
        AppendGameChainEntries();
        NStreamMgr::GetInstance()->AddPackageSource(VELK_PACKAGE_DIR "/Brackwin.npk");
        return true;
    }();
    (void)prepared;
}

// A toy placed at position; aborts when the package gives none.
inline NEntity* SpawnCapsuleToy(const Vec3& position)
{
    NEntity* toy = SpawnGameEntity("CapsuleToy.ndd", NHashedString::FromText("CapsuleToy"));
    if (toy == nullptr || !PlaceGameEntity(toy, position))
        std::abort();
    return toy;
}
