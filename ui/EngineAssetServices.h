#pragma once
// Joins the render objects the engine draws with itself to the application
// framework, which reaches them only through its service table
// (NAppServices) and its NEngineAssets slots:
// - start-up makes the ten button glyph sets, each with its glyph material,
//   in the HUD, menu or console glyph group and registered in the glyph-set
//   registry under its family and usage; then the HUD, menu and console
//   fonts (the engine's default font, drawing images with the glyph sets of
//   their usage) and the console backdrop, hidden; then the camera, which
//   follows the screen's aspect; shutdown deletes them;
// - the developer console draws with the console font over the backdrop
//   (its NConsoleView);
// - the frame's overlays draw in the default font;
// - the [Input] "GlyphSet" setting points the controller families at one set,
//   and images of a controller family follow the pad in use (through the
//   input entries of the service table).
// The program makes one after the application object and the console and
// before NBaseGame::run, and deletes it after run returns. Main thread only.

#include "app/NEngineAssetServices.h"

#include <memory>

class NBaseGame;
class NConsole;
class NConsoleView;
class NMaterialInterface;
class NShaderParamSource;

// The materials the engine's text and backdrop draw with, made by the
// renderer's effects. Each is given the parameter source of the object that
// will draw with it, so the object's texture reaches the effect. A missing
// entry leaves the object without a material: it is kept but not drawn.
struct NEngineAssetMaterials
{
    NMaterialInterface* (*mGlyph)(NShaderParamSource* source) = nullptr;
    NMaterialInterface* (*mGlyphMenu)(NShaderParamSource* source) = nullptr;
    NMaterialInterface* (*mHUD)(NShaderParamSource* source) = nullptr;
    NMaterialInterface* (*mConsoleBackdrop)() = nullptr;
};

// The engine's own: NDefaultGlyphMaterial, NDefaultGlyphMaterial_Menu and
// NDefaultHUDMaterial (each with the object's parameter source attached; the
// three fonts draw with the last) and NConsoleBackdropMaterial for the
// console (no menu opacity).
NEngineAssetMaterials GetEngineAssetMaterials();

class NEngineAssetSystem final : public NEngineAssetServices
{
public:
    // Installs the entries; console may be null in a program without one.
    NEngineAssetSystem(NBaseGame& app, NConsole* console, const NEngineAssetMaterials& materials = {});
    // Removes them again.
    ~NEngineAssetSystem();
    NEngineAssetSystem(const NEngineAssetSystem&) = delete;
    NEngineAssetSystem& operator=(const NEngineAssetSystem&) = delete;

    void SetGlyphSetAlias(NHashedString glyphSet) override;
    bool HasGlyphSet(NHashedString family) override;
    void PreLoad() override;
    void Load() override;
    void Release() override;
    NCamera* CreateCamera(float fieldOfView, float aspect, float nearZ, float farZ) override;
    void DestroyCamera(NCamera* camera) override;
    void DrawOverlayText(int line, const char* text, const uint8_t rgba[4]) override;

private:
    NBaseGame& mApp;
    NConsole* mConsole;
    std::unique_ptr<NConsoleView> mView;
};
