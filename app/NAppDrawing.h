#pragma once
// What the game answers about what is drawn: the formats of render targets,
// the title and calibration pictures, the engine materials and meshes a game
// may replace, and the fonts. The application object answers (NBaseGame);
// Get reaches it the way NBaseGame::GetInstance does. Main thread only.

#include "app/NEngineAssets.h"
#include "core/NHashedString.h"

#include <cstdint>

class NFont;
class NMaterial;
class NMesh;

class NAppDrawing
{
public:
    static NAppDrawing* Get();

    // Render-target format codes for targets whose path file names none.
    virtual int32_t GetDefaultRenderTargetFormat() const = 0;
    virtual int32_t QueryRenderTargetFormat(NHashedString target) const = 0; // 0: the default
    virtual bool QueryRenderTargetMips(NHashedString target) const = 0;

    virtual const char* GetTitleTextureName() const = 0;
    virtual float GetTitleScale() const = 0;
    virtual float GetTitleOffsetY() const = 0;
    virtual const char* GetCalibrationTextureName() const = 0;
    virtual float GetCalibrationConstant() const = 0;
    virtual float GetCalibrationOffsetY() const = 0;

    // New objects, owned by the caller; the engine's own unless a game has its own.
    virtual NMaterial* CreatePreHUDPassMaterial() = 0;
    virtual NMaterial* CreateDepthBackdropMaterial() = 0;
    virtual NMesh* CreateDepthBackdropQuad() = 0;
    virtual NMaterial* CreateMenuUnderlayMaterial() = 0;

    virtual NEngineAssets& GetEngineAssets() = 0;
    // The overlays' font; the HUD font unless a game draws them otherwise.
    virtual NFont* GetDefaultFont() const = 0;
    virtual NFont* GetHUDFont() const = 0;
    virtual NFont* GetMenuFont() const = 0;
    virtual NFont* GetConsoleFont() const = 0;
    // The font of the HUD and in-world texts.
    virtual NFont* GetGameFont() const = 0;

protected:
    ~NAppDrawing() = default;
};
