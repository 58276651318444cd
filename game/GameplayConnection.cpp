#include "game/GameplayConnection.h"

#include "app/NBaseGame.h"
#include "components/GameplayAppServices.h"
#include "components/GameplayScriptServices.h"
#include "components/NCamera.h"
#include "components/NPalette.h"
#include "components/SpriteMaker.h"
#include "render/NRenderBackend.h"
#include "render/NRenderer.h"

namespace
{
// Every entry asks the application object anew, so a game's overrides answer.
NBaseGame* App()
{
    return NBaseGame::GetInstance();
}

float RenderTime()
{
    return App() != nullptr ? App()->GetClock().mRenderTime : 0.0f;
}

bool Interpolates()
{
    return App() != nullptr && App()->GetClock().mFixedGameStep > 0.0f;
}

NCamera* Camera()
{
    return App() != nullptr ? App()->GetGameplayCamera() : nullptr;
}

void AddObject(NEntity* entity)
{
    if (App() != nullptr)
        App()->AddObject(entity);
}

NString FilterText(const NString& text)
{
    return App() != nullptr ? App()->FilterText(text) : text;
}

int32_t FixedTimeSeed()
{
    return App() != nullptr ? App()->GetFixedTimeSeed() : 0;
}

NEntity* NamedEntity(NHashedString name)
{
    return App() != nullptr ? App()->FindTrackedObject(name) : nullptr;
}

NMatrix ViewProjection()
{
    return App() != nullptr ? App()->GetViewProjectionMatrix() : NMatrix();
}

void SetCameraFov(NCamera* camera, float degrees)
{
    camera->SetFieldOfView(degrees);
}

void CameraViewProjection(NCamera* camera, NMatrix& out)
{
    camera->UpdateMatrices();
    out = camera->GetViewProjection();
}

NHashedString SpriteGroup()
{
    return App() != nullptr ? App()->GetSpriteGroupId() : gNullNameId;
}

NMesh* SpriteSheet(NHashedString name)
{
    return App() != nullptr ? App()->GetSpriteSheet(name) : nullptr;
}

NMaterial* SpriteMaterial(NHashedString name)
{
    return App() != nullptr ? App()->GetSpriteMaterial(name) : nullptr;
}

// The back buffer's pixels; this renderer draws at scale 1 on both axes.
bool ScaledOutputSize(float& width, float& height)
{
    const NRenderer* renderer = NRenderer::GetExisting();
    if (renderer == nullptr || renderer->GetBackBufferWidth() <= 0 || renderer->GetBackBufferHeight() <= 0)
        return false;
    width = static_cast<float>(renderer->GetBackBufferWidth());
    height = static_cast<float>(renderer->GetBackBufferHeight());
    return true;
}

bool Direct3DConventions()
{
    const NRenderer* renderer = NRenderer::GetExisting();
    const NRenderBackend* backend = renderer ? renderer->GetBackend() : nullptr;
    return backend != nullptr && backend->UsesDirect3DConventions();
}
} // namespace

void ConnectGameplay(NBaseGame& app)
{
    app.GetServices().setCameraFov = &SetCameraFov;
    app.GetServices().cameraViewProjection = &CameraViewProjection;
    InstallGameplayScriptServices();
    InstallSpriteMaker();
    NGameplayAppServices& services = GetGameplayAppServices();
    services.renderTime = &RenderTime;
    services.interpolates = &Interpolates;
    services.camera = &Camera;
    services.addObject = &AddObject;
    services.filterText = &FilterText;
    services.fixedTimeSeed = &FixedTimeSeed;
    services.namedEntity = &NamedEntity;
    services.viewProjection = &ViewProjection;
    services.spriteGroup = &SpriteGroup;
    services.spriteSheet = &SpriteSheet;
    services.spriteMaterial = &SpriteMaterial;
    services.scaledOutputSize = &ScaledOutputSize;
    services.direct3DConventions = &Direct3DConventions;
}

void TeardownGameplay()
{
    NPalette::DestroyInstance();
}
