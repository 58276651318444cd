#pragma once
// The screen as the libraries above the framework see it: the size the game
// draws at with its 4:3 layout, the mouse in those coordinates, the display's
// resolutions, the video options, the brightness and the fade of the picture.
// The application object answers (NBaseGame); Get reaches it the way
// NBaseGame::GetInstance does. Main thread only.

#include "app/NVideoLayout.h"
#include "core/NArray.h"

#include <cstdint>

class NAppScreen
{
public:
    static NAppScreen* Get();

    virtual int32_t GetChosenWidth() const = 0;
    virtual int32_t GetChosenHeight() const = 0;
    virtual const NVideoLayout& GetLayout() const = 0;
    // The mouse position in rendering coordinates.
    virtual void GetMousePosition(float out[2]) = 0;
    // The display's distinct resolutions, ascending.
    virtual const NArray<NResolution>& GetScreenModes() const = 0;
    virtual void SetAllVideoOptions(int32_t width, int32_t height, bool vsync, bool fullscreen) = 0;
    virtual bool IsBrightnessAvailable() const = 0;
    virtual float GetBrightnessFactor() const = 0;
    // Sent to the pre-HUD pass as "FadeOut": 1 shows the picture, 0 is black.
    virtual float GetFadeValue() const = 0;
    virtual void SetFadeValue(float value) = 0;

protected:
    ~NAppScreen() = default;
};
