#pragma once
// An object that follows the screen size: screen-sized render targets and
// full-screen quads of the renderer, and the cameras that keep the window's
// aspect. It joins the application's list of resolution listeners when it is
// made and leaves it when it is destroyed; after every change of the chosen
// resolution the application calls each listener, in list order, with the new
// width and height (NBaseGame::ChooseResolution). Main thread only.

#include <cstdint>

class NResSensListener
{
public:
    NResSensListener();
    virtual ~NResSensListener();
    NResSensListener(const NResSensListener&) = delete;
    NResSensListener& operator=(const NResSensListener&) = delete;

    virtual void OnResolutionChanged(int32_t width, int32_t height) = 0;
};
