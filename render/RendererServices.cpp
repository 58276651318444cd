#include "render/RendererServices.h"

#include "app/NBaseGame.h"
#include "app/NConsoleCommands.h"
#include "entity/NRenderObject.h"
#include "render/NGlyphAliasMap.h"
#include "render/NRenderGroup.h"
#include "render/NRenderer.h"
#include "render/NTexture.h"

#include <cstring>

namespace
{
void RenderPasses()
{
    NRenderer::GetInstance()->RenderFrame();
}

void SetFinalClearColor(const uint8_t rgba[4])
{
    static const NHashedString id = NHashedString::FromText("__VELK_Final_Pass_Clear");
    if (auto* clear = NRenderer::GetInstance()->GetRenderPass<NRenderPass_Clear>(id))
        memcpy(clear->mColor, rgba, sizeof(clear->mColor));
}

void ReleaseRenderResources()
{
    NRenderer* renderer = NRenderer::GetInstance();
    renderer->DestroyRootPass();
    renderer->ReleaseAllResources();
    renderer->DestroyPasses();
    renderer->DestroyRenderGroups();
    renderer->DestroyOwnedMeshes();
}

void TeardownRenderAssets()
{
    NGlyphAliasMap::Clear();
    NTextureMgr::DestroyInstance();
}

void AppendRendererHandlers()
{
    RenderGroupCallbackMap.Set(NHashedString::FromText("__VELK_Default_Alpha_Sort"), &NRenderGroup::DefaultCompare);
}

void RemoveFromAllRenderGroups(NRenderObject* object)
{
    if (NRenderer* renderer = NRenderer::GetExisting())
        renderer->RemoveFromAllRenderGroups(object);
}

void RequestCapture()
{
    NRenderer::GetInstance()->RequestCapture();
}
} // namespace

void ConnectRenderer(NBaseGame& app, NRenderBackend& backend)
{
    NRenderer* renderer = NRenderer::GetInstance();
    renderer->SetBackend(&backend);
    app.SetRenderDevice(renderer);
    NAppServices& services = app.GetServices();
    services.renderPasses = &RenderPasses;
    services.setFinalClearColor = &SetFinalClearColor;
    services.releaseRenderResources = &ReleaseRenderResources;
    services.teardownRenderAssets = &TeardownRenderAssets;
    services.appendEngineHandlers = &AppendRendererHandlers;
    NRenderObject::SetGroupRemover(&RemoveFromAllRenderGroups);
}

void ConnectRendererCommands(NConsoleSubsystems& subsystems)
{
    subsystems.requestRenderTargetCapture = &RequestCapture;
}
