/*
 * Implements the application's render and material services on top of the NRenderer singleton.
 * Passes and groups are looked up by name on each call, so a setting whose pass is absent from the
 * loaded render path is dropped and not remembered. The pre-HUD material is swapped in two steps:
 * detaching returns the quad, and attaching gives that quad its new material. The Connect
 * functions at the end store pointers to the two file-level objects in the application's and the
 * console's tables.
 */
#include "render/RendererServices.h"

#include "app/NAppNames.h"
#include "app/NBaseGame.h"
#include "app/NConsoleCommands.h"
#include "core/TextFormat.h"
#include "entity/CreatorChains.h"
#include "entity/NRenderObject.h"
#include "platform/Platform.h"
#include "render/NDefaultHUDMaterial.h"
#include "render/NDepthBackdropMaterial.h"
#include "render/NGlyphAliasMap.h"
#include "render/NPassMaterials.h"
#include "render/NRenderGroup.h"
#include "render/NRenderPathLoader.h"
#include "render/NRenderer.h"
#include "render/NShaderMgr.h"
#include "render/NTexture.h"
#include "render/TechniqueFiles.h"

#include <cstring>

namespace
{
// The renderer behind the application's service table: its passes and
// resources, and the engine's materials.
class NEngineRenderer final : public NRenderServices, public NEngineMaterialServices
{
public:
    void LoadRenderPath(const char* fileName) override;
    void RenderPasses() override;
    void SetFinalClearColor(const uint8_t rgba[4]) override;
    void SelectFinalPassTechnique(float brightness, bool highPerfMode) override;
    void ApplyHighPerfPasses(bool highPerfMode) override;
    void SetFinalPassViewport(float x, float y, float width, float height) override;
    NRenderObject* DetachPreHUDMaterial() override;
    void AttachPreHUDMaterial(NRenderObject* object, NMaterial* material) override;
    void DumpRenderStates() override;
    void ReleaseRenderResources() override;
    void ClearTextureBindings() override;
    void AppendEngineHandlers() override;
    void Teardown() override;

    NMaterial* CreatePreHUDPassMaterial() override;
    NMaterial* CreateDepthBackdropMaterial() override;
    NMesh* CreateDepthBackdropQuad() override;
    NMaterial* CreateMenuUnderlayMaterial() override;
};

// Declares no fields of its own; what it changes lives in the renderer, its passes and the
// registries.
NEngineRenderer gEngineRenderer;

NHashedString Id(const char* text)
{
    return NHashedString::FromText(text);
}

void NEngineRenderer::LoadRenderPath(const char* fileName)
{
    NRenderer::GetInstance()->LoadRenderPath(fileName);
}

void NEngineRenderer::RenderPasses()
{
    NRenderer::GetInstance()->RenderFrame();
}

void NEngineRenderer::SetFinalClearColor(const uint8_t rgba[4])
{
    // Hashed on the first call and reused afterwards.
    static const NHashedString id = Id("__VELK_Final_Pass_Clear");
    // The size comes from the pass's field, because the rgba parameter is only a pointer here.
    if (auto* clear = NRenderer::GetInstance()->GetRenderPass<NRenderPass_Clear>(id))
        memcpy(clear->mColor, rgba, sizeof(clear->mColor));
}

void NEngineRenderer::SetFinalPassViewport(float x, float y, float width, float height)
{
    static const NHashedString id = Id("__VELK_Final_Pass_Viewport");
    if (auto* pass = NRenderer::GetInstance()->GetRenderPass<NRenderPass_SetViewport>(id))
    {
        pass->mViewport.mX = x;
        pass->mViewport.mY = y;
        pass->mViewport.mW = width;
        pass->mViewport.mH = height;
    }
}

// The first renderable of the group as a post quad, or null.
NRenderableInterface* FirstRenderable(NHashedString group)
{
    const NRenderGroup* found = NRenderer::GetInstance()->FindRenderGroup(group);
    if (found == nullptr)
        return nullptr;
    const NArray<NRenderableInterface*>& renderables = found->GetRenderables();
    // A missing group and an empty one give the same null.
    return renderables.GetCount() > 0 ? renderables[0] : nullptr;
}

void NEngineRenderer::SelectFinalPassTechnique(float brightness, bool highPerfMode)
{
    NAppNames* app = NAppNames::Get();
    // With no application names, an empty final group or another type of material, the technique
    // stays as it was.
    NRenderableInterface* quad = app ? FirstRenderable(app->GetFinalGroupId()) : nullptr;
    if (auto* material = quad ? DynamicCast<NFinalPassMaterial>(quad->mMaterial) : nullptr)
        material->SelectTechnique(brightness, highPerfMode);
}

// The render target registered under a texture name, or null.
NRenderTarget* TargetNamed(NHashedString name)
{
    const NTexture* texture = NTextureMgr::GetInstance()->Find(name);
    return texture ? texture->GetRenderTarget() : nullptr;
}

// High-performance mode draws the scene straight into the final texture.
void NEngineRenderer::ApplyHighPerfPasses(bool highPerfMode)
{
    NAppNames* app = NAppNames::Get();
    if (!app)
        return;
    NRenderer* renderer = NRenderer::GetInstance();
    // The pre-HUD pass is off in high-performance mode, as the scene is then already drawn into
    // the final texture.
    if (auto* preHUD = renderer->GetRenderPass<NRenderPass_Subpasses>(app->GetPreHUDPassId()))
        preHUD->mEnabled = !highPerfMode;
    // The scene's target and the pass's enabled state must change together. If the chosen name has
    // no render-target texture, the setter receives null.
    if (auto* setter = renderer->GetRenderPass<NRenderPass_SetTarget>(app->GetPreHUDRTSetterId()))
        setter->mTarget = TargetNamed(highPerfMode ? FixedName<"__VELK_Final_Pass_Texture">()
                                                   : FixedName<"__VELK_PreHUD_Pass_Texture">());
    // Reset in both modes.
    if (auto* setter = renderer->GetRenderPass<NRenderPass_SetTarget>(app->GetActualRTSetterId()))
        setter->mTarget = nullptr;
}

// Deletes the quad's material but leaves the quad in its group with a null material until
// AttachPreHUDMaterial fills it. Returns null when there is no quad to detach from.
NRenderObject* NEngineRenderer::DetachPreHUDMaterial()
{
    NAppNames* app = NAppNames::Get();
    NRenderableInterface* quad = app ? FirstRenderable(app->GetPreHUDGroupId()) : nullptr;
    if (!quad)
        return nullptr;
    // Must come before the delete, or the renderer would go on holding a pointer to a destroyed
    // material.
    if (auto* post = DynamicCast<NPostMaterial>(quad->mMaterial))
        NRenderer::GetInstance()->RemoveOwnedObject(post);
    delete quad->mMaterial;
    quad->mMaterial = nullptr;
    return quad;
}

// Takes ownership of material. The object must be the non-null quad that DetachPreHUDMaterial
// returned: the cast is unchecked, and the old material pointer is overwritten without being
// freed.
void NEngineRenderer::AttachPreHUDMaterial(NRenderObject* object, NMaterial* material)
{
    auto* quad = static_cast<NRenderableInterface*>(object);
    auto* post = DynamicCast<NPostMaterial>(material);
    // Only post materials can be registered with the renderer; another type is deleted here, and
    // the quad stays without a material.
    if (!post)
    {
        delete material;
        return;
    }
    NRenderer::GetInstance()->AddOwnedObject(post);
    quad->mMaterial = post;
}

NMaterial* NEngineRenderer::CreatePreHUDPassMaterial()
{
    return new NPreHUDPassMaterial();
}

NMaterial* NEngineRenderer::CreateDepthBackdropMaterial()
{
    return new NDepthBackdropMaterial();
}

NMesh* NEngineRenderer::CreateDepthBackdropQuad()
{
    return new NDepthBackdropQuad();
}

NMaterial* NEngineRenderer::CreateMenuUnderlayMaterial()
{
    auto* material = new NMenuUnderlayMaterial();
    // The menu underlay is handed out with its resources loaded; the other two material creators
    // return theirs without this call.
    material->LoadResources();
    return material;
}

void NEngineRenderer::ClearTextureBindings()
{
    // Clearing must not bring a shader manager into being, so a missing one simply means there is
    // nothing to clear.
    if (NShaderMgr* shaders = NShaderMgr::GetExisting())
        shaders->ClearAllTextureBindings();
}

// Every render-state key with the values the loaded passes give it.
void NEngineRenderer::DumpRenderStates()
{
    const NRenderStateValues& registry = GetRenderStateValueRegistry();
    // The registry is a map of maps: the outer keys are states, and the keys of each inner map are
    // the values, printed below their state with a tab.
    for (const auto* key = registry.GetFirst(); key; key = key->Successor())
    {
        const char* keyText = key->GetKey().GetText();
        // A key without text prints as an empty line, since a null pointer must not reach %s.
        PlatformDebugOutput(FormatTempString("%s\r\n", keyText ? keyText : ""));
        for (const auto* value = key->GetValue().GetFirst(); value; value = value->Successor())
        {
            const char* valueText = value->GetKey().GetText();
            PlatformDebugOutput(FormatTempString("\t%s\r\n", valueText ? valueText : ""));
        }
    }
}

// Empties the renderer but leaves the object itself alive, so it can still be reached until the
// program destroys it.
void NEngineRenderer::ReleaseRenderResources()
{
    NRenderer* renderer = NRenderer::GetInstance();
    renderer->DestroyRootPass();
    renderer->ReleaseAllResources();
    renderer->DestroyPasses();
    renderer->DestroyRenderGroups();
    renderer->DestroyOwnedMeshes();
}

void NEngineRenderer::Teardown()
{
    NGlyphAliasMap::Clear();
    // Shaders go before textures, so the textures are deleted after the effects whose parameters
    // may be bound to them.
    NShaderMgr::DestroyInstance();
    NTextureMgr::DestroyInstance();
}

// Only registers function pointers; none of the handlers runs here.
void NEngineRenderer::AppendEngineHandlers()
{
    RenderPathParserList.Add(&NRenderPathLoader::ParseElement);
    RenderGroupCallbackMap.Set(FixedName<"__VELK_Default_Alpha_Sort">(), &NRenderGroup::DefaultCompare);
    MaterialCreatorList.Add(&CreateEnginePassMaterial);
}

class NRenderConsole final : public NRenderConsoleServices
{
public:
    void RequestRenderTargetCapture() override { NRenderer::GetInstance()->RequestCapture(); }
};

NRenderConsole gRenderConsole;
} // namespace

// The backend is passed on by address and not copied, so it must outlive the renderer's use of it.
void ConnectRenderer(NBaseGame& app, NRenderBackend& backend)
{
    NRenderer* renderer = NRenderer::GetInstance();
    renderer->SetBackend(&backend);
    app.SetRenderDevice(renderer);
    NAppServices& services = app.GetServices();
    // Both entries lead to the same object, each through a different base class.
    services.render = &gEngineRenderer;
    services.materials = &gEngineRenderer;
}

void ConnectRendererCommands(NConsoleSubsystems& subsystems)
{
    subsystems.render = &gRenderConsole;
}
