#pragma once
// An application object for the renderer's tests: the engine's settings
// registered as preinit does, a chosen window size, and the test's window.

#include "app/EngineSettings.h"
#include "app/NBaseGame.h"
#include "data/NConfigVar.h"

// The application object with the engine's settings, choosing the window
// size the test gives.
class SizedGame : public NBaseGame
{
public:
    void Choose(int32_t width, int32_t height)
    {
        if (!mRegistered)
        {
            NConfigVarMgr& vars = NConfigVarMgr::GetInstance();
            vars.SetDeferCallbacks(true);
            registerConfigVars();
            vars.SetDeferCallbacks(false);
            mRegistered = true;
        }
        EngineSettings::kFullscreen.Set(false);
        EngineSettings::kWidthWindowed.Set(width);
        EngineSettings::kHeightWindowed.Set(height);
        ChooseResolution();
    }

    // The game window is the test's: the application uses it, never deletes it.
    void UseWindow(NWindow* window) { mWindow = window; }
    ~SizedGame() override { mWindow = nullptr; }

private:
    bool mRegistered = false;
};
