#pragma once
// What the gameplay components ask of the application above them: the render
// clock and whether drawn frames interpolate (the fixed-step clock and the
// interpolation fraction are the physics library's), the game's object list
// and named entities, its camera, player and hooks (text filter, time seed,
// checkpoint hints, sprite group), and the renderer's output size. The
// program installs the entries at start-up (game/GameplayConnection.cpp); a
// null entry answers as the engine's own application object does without a
// game: no time, no camera, no player, text unchanged, seed 0, nothing told.
// Each Gameplay* reader below applies that default. Main thread only.

#include "core/NHandle.h"
#include "core/NHashedString.h"
#include "core/NMatrix.h"
#include "core/NString.h"

#include <cstdint>

class NCamera;
class NEntity;
class NMaterial;
class NMesh;

struct NGameplayAppServices
{
    float (*renderTime)() = nullptr; // clock of flashes and blinks
    // Whether drawn frames interpolate between fixed steps at all.
    bool (*interpolates)() = nullptr;
    NCamera* (*camera)() = nullptr;  // the game's current camera
    // Appends a spawned entity to the game's object list.
    void (*addObject)(NEntity* entity) = nullptr;
    NString (*filterText)(const NString& text) = nullptr;
    int32_t (*fixedTimeSeed)() = nullptr;
    void (*checkpointHint)(NHandle component, NHandle reacher, const NString& hint) = nullptr;
    // The named entity of the application's map; null when none.
    NEntity* (*namedEntity)(NHashedString name) = nullptr;
    NMatrix (*viewProjection)() = nullptr;
    NHashedString (*spriteGroup)() = nullptr;
    // The shared mesh and the material of a sprite, by the sprite
    // component's template and material names; null when none.
    NMesh* (*spriteSheet)(NHashedString name) = nullptr;
    NMaterial* (*spriteMaterial)(NHashedString name) = nullptr;
    // The renderer's output size in pixels times its scale factors.
    bool (*scaledOutputSize)(float& width, float& height) = nullptr;
    // Whether the renderer draws with Direct3D's conventions: pixel centres
    // on integer coordinates, packed colours as D3DCOLOR words.
    bool (*direct3DConventions)() = nullptr;
};

NGameplayAppServices& GetGameplayAppServices();

float GameplayRenderTime();
bool GameplayInterpolates();
NCamera* GameplayCamera();
NString GameplayFilterText(const NString& text);
int32_t GameplayFixedTimeSeed();
NMatrix GameplayViewProjection();
bool GameplayUsesDirect3DConventions();
// The player entity (through the script services' player), or null.
NEntity* GameplayPlayer();
