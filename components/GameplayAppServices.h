#pragma once
// What the gameplay components ask of the application above them: the render
// clock and whether drawn frames interpolate (the fixed-step clock and the
// interpolation fraction are the physics library's), the game's object list
// and named entities, its camera, player and hooks (text filter, time seed,
// checkpoint hints, sprite group), and the renderer's output size. The
// program installs one object at start-up (programs/common/EngineServices.cpp)
// and checks it is there; until then (a library test that installs none) the
// readers answer as the engine's own application object does without a game:
// no time, no camera, no player, text unchanged, seed 0, nothing told.
//
// Main thread only.

#include "core/NHandle.h"
#include "core/NHashedString.h"
#include "core/NMatrix.h"
#include "core/NServiceSlot.h"
#include "core/NString.h"

#include <cstdint>

class NCamera;
class NEntity;
class NMaterial;
class NMesh;

class NGameplayAppServices
{
public:
    virtual float RenderTime() = 0; // clock of flashes and blinks
    // Whether drawn frames interpolate between fixed steps at all.
    virtual bool Interpolates() = 0;
    virtual NCamera* Camera() = 0; // the game's current camera
    // Appends a spawned entity to the game's object list.
    virtual void AddObject(NEntity* entity) = 0;
    virtual NString FilterText(const NString& text) = 0;
    virtual int32_t FixedTimeSeed() = 0;
    virtual void CheckpointHint(NHandle component, NHandle reacher, const NString& hint) = 0;
    // The named entity of the application's map; null when none.
    virtual NEntity* NamedEntity(NHashedString name) = 0;
    virtual NMatrix ViewProjection() = 0;
    virtual NHashedString SpriteGroup() = 0;
    // The shared mesh and the material of a sprite, by the sprite
    // component's template and material names; null when none.
    virtual NMesh* SpriteSheet(NHashedString name) = 0;
    virtual NMaterial* SpriteMaterial(NHashedString name) = 0;
    // The renderer's output size in pixels times its scale factors.
    virtual bool ScaledOutputSize(float& width, float& height) = 0;
    // Whether the renderer draws with Direct3D's conventions: pixel centres
    // on integer coordinates, packed colours as D3DCOLOR words.
    virtual bool Direct3DConventions() = 0;

protected:
    ~NGameplayAppServices() = default;
};

// The process-wide object; null until installed.
inline NGameplayAppServices* GetGameplayAppServices() { return NServiceSlot<NGameplayAppServices>::Get(); }
inline void SetGameplayAppServices(NGameplayAppServices* services)
{
    NServiceSlot<NGameplayAppServices>::Set(services);
}

// The readers with their defaults.
float GameplayRenderTime();
bool GameplayInterpolates();
NCamera* GameplayCamera();
NString GameplayFilterText(const NString& text);
int32_t GameplayFixedTimeSeed();
NMatrix GameplayViewProjection();
bool GameplayUsesDirect3DConventions();
// The player entity (through the script services' player), or null.
NEntity* GameplayPlayer();
