#pragma once
// The game's capsule toy for the benchmarks, made as the game makes it:
// spawned through SpawnGameEntity from "CapsuleToy.ndd" in the built game
// package, with the engine's and the game's creators in the chains, so each
// toy carries everything its definition gives it (the ball, trace and
// 8-unit blast-radius spheres among them). PrepareCapsuleToys sets up no
// renderer: the toys' render items join no render group. PrepareGameToys
// makes the game's application object instead, connects the renderer as the
// program does (to a device that draws nothing) and loads the engine's and
// the game's render paths, so the items join the game's render groups and
// leave them as in play.
// Logging is off, as the game starts it.

#include "app/NBaseGame.h"
#include "data/NStreamMgr.h"
#include "entity/CreatorChains.h"
#include "entity/EngineRegistry.h"
#include "game/BrackwinApp.h"
#include "game/GameChains.h"
#include "game/GameFlow.h"
#include "programs/common/EngineParts.h"
#include "programs/common/EngineServices.h"
#include "render/NPassMaterials.h"
#include "render/NRenderPathLoader.h"
#include "render/NRenderer.h"
#include "render/RendererServices.h"
#include "tests/render/FakeRenderBackend.h"

#include <cstdlib>

// The application object, not logging: the game starts with "DoLogging" off.
template <class Base>
class Quiet : public Base
{
public:
    Quiet() { this->SetLoggingFlag(false); }
};

// The chains, the package and the application object, once per process.
template <class Game = NBaseGame>
inline void PrepareCapsuleToys()
{
    static const bool prepared = [] {
        new Quiet<Game>(); // the application object from now on, kept to the end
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

// The game's application object and its render groups, once per process;
// aborts when the game's toy groups are not made.
inline BrackwinApp* PrepareGameToys()
{
    static BrackwinApp* const game = [] {
        PrepareCapsuleToys<BrackwinApp>();
        static FakeRenderBackend device;
        ConnectRenderer(*BrackwinApp::GetInstance(), device);
        NStreamMgr::GetInstance()->AddPackageSource(VELK_PACKAGE_DIR "/Engine.npk");
        RenderPathParserList.AddUnique(&NRenderPathLoader::ParseElement);
        MaterialCreatorList.AddUnique(&CreateEnginePassMaterial);
        NRenderer* renderer = NRenderer::GetInstance();
        renderer->LoadRenderPath("RenderPath_Engine.ndd");
        renderer->LoadRenderPath("RenderPath_Brackwin.ndd");
        for (const char* group : {"Capsules Group", "Toys Group", "Shadows Group"})
        {
            if (renderer->FindRenderGroup(NHashedString::FromText(group)) == nullptr)
                std::abort();
        }
        return BrackwinApp::GetInstance();
    }();
    return game;
}

// Where the i-th of many toys stands: in rows of a hundred, apart.
inline Vec3 ToyInRows(int i)
{
    return Vec3(2.5f * float(i % 100), 2.5f * float(i / 100), 5.0f);
}

// A toy placed at position; aborts when the package gives none.
inline NEntity* SpawnCapsuleToy(const Vec3& position)
{
    NEntity* toy = SpawnGameEntity(FixedName<"CapsuleToy.ndd">(), FixedName<"CapsuleToy">());
    if (toy == nullptr || !PlaceGameEntity(toy, position))
        std::abort();
    return toy;
}
