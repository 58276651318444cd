#pragma once
// The renderer's passes and resources as the application framework drives
// them. Main thread only.

#include <cstdint>

class NMaterial;
class NRenderObject;

class NRenderServices
{
public:
    virtual void LoadRenderPath(const char* fileName) = 0;
    virtual void RenderPasses() = 0; // frame state reset, then the root pass
    virtual void SetFinalClearColor(const uint8_t rgba[4]) = 0;
    virtual void SelectFinalPassTechnique(float brightness, bool highPerfMode) = 0;
    virtual void ApplyHighPerfPasses(bool highPerfMode) = 0; // pre-HUD pass and setters
    // The final pass's viewport, as fractions of the back buffer.
    virtual void SetFinalPassViewport(float x, float y, float width, float height) = 0;
    // Around a change of video options: the pre-HUD quad gives up its
    // material (the quad is returned, null without one) and takes a new one
    // (deleted unless it is a post-process material).
    virtual NRenderObject* DetachPreHUDMaterial() = 0;
    virtual void AttachPreHUDMaterial(NRenderObject* quad, NMaterial* material) = 0;
    // Lists every render-state value the loaded effects use (Alt+R).
    virtual void DumpRenderStates() = 0;
    // After the engine assets: the root pass, render targets, passes, groups
    // and the objects handed to the renderer.
    virtual void ReleaseRenderResources() = 0;
    virtual void ClearTextureBindings() = 0;
    // Appends the renderer's entries: the render-path element parser, the
    // default alpha sort and the material creator, after the entity,
    // component, verb and condition entries preinit appends itself.
    virtual void AppendEngineHandlers() = 0;
    // Textures and effects: before the device.
    virtual void Teardown() = 0;

protected:
    ~NRenderServices() = default;
};
