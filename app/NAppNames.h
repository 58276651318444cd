#pragma once
// The names of the render passes, render groups and audio buses that
// render-path files and engine code meet on; a game may answer its own. The
// application object answers (NBaseGame); Get reaches it the way
// NBaseGame::GetInstance does. Main thread only.

#include "core/NHashedString.h"

class NAppNames
{
public:
    static NAppNames* Get();

    virtual NHashedString GetPreHUDRTSetterId() const = 0;
    virtual NHashedString GetDefaultPassId() const = 0;
    virtual NHashedString GetFinalRTSetterId() const = 0;
    virtual NHashedString GetPreHUDPassId() const = 0;
    virtual NHashedString GetHUDPassId() const = 0;
    virtual NHashedString GetMenuPassId() const = 0;
    virtual NHashedString GetConsolePassId() const = 0;
    virtual NHashedString GetActualRTSetterId() const = 0;
    virtual NHashedString GetFinalPassId() const = 0;
    virtual NHashedString GetDefaultGroupId() const = 0;
    virtual NHashedString GetDefaultBackdropGroupId() const = 0;
    virtual NHashedString GetDefaultAlphaGroupId() const = 0;
    virtual NHashedString GetPreHUDGroupId() const = 0;
    virtual NHashedString GetHUDGroupId() const = 0;
    virtual NHashedString GetHUDGlyphGroupId() const = 0;
    virtual NHashedString GetMenuGroupId() const = 0;
    virtual NHashedString GetMenuGlyphGroupId() const = 0;
    virtual NHashedString GetMenuBackdropGroupId() const = 0;
    virtual NHashedString GetMenuUnderlayGroupId() const = 0;
    virtual NHashedString GetConsoleBackdropGroupId() const = 0;
    virtual NHashedString GetConsoleGroupId() const = 0;
    virtual NHashedString GetConsoleGlyphGroupId() const = 0;
    virtual NHashedString GetFinalGroupId() const = 0;
    virtual NHashedString GetUIBusId() const = 0;
    virtual NHashedString GetSFXBusId() const = 0;
    virtual NHashedString GetBGMBusId() const = 0;
    virtual NHashedString GetDefaultTitleScreenGroupId() const = 0;

protected:
    ~NAppNames() = default;
};
