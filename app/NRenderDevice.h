#pragma once
// The part of the renderer's device layer the application framework drives:
// the drawing context on the game window, clears, presentation, the swap
// interval and the reset after a size change. The SDL program installs the
// OpenGL device (render/gl/); tests install a fake. Main thread only.

#include "core/NArray.h"
#include "core/NString.h"

#include <cstdint>

class NRenderSettingsSource;
class NWindow;

class NRenderDevice
{
public:
    using Callback = void (*)();

    virtual ~NRenderDevice() = default;

    // Creates the context on window and sets the default state; false when no
    // context can be made (the program cannot draw then).
    virtual bool Init(NWindow* window, int width, int height) = 0;
    // Deletes the context; the device can be started again afterwards.
    virtual void Shutdown() = 0;
    // Rebuilds the size-dependent device state for a new window size.
    virtual void Reset(NWindow* window, int width, int height) = 0;

    // The keys of what Init found lacking but could start without (each
    // names a text of the warning box); none by default.
    virtual void GetInitWarnings(NArray<NString>& /*keys*/) const {}
    // The longest side of a render target the device can make; 0 while it
    // is not known (before Init).
    virtual int32_t GetLargestTargetSide() const { return 0; }

    virtual bool IsInitialised() const = 0;
    virtual bool IsDeviceLost() const = 0;

    // Clears the current viewport; rgba is red, green, blue, alpha.
    virtual void Clear(bool clearColor, bool clearDepth, const uint8_t rgba[4], float depth) = 0;
    virtual void MakeCurrent() = 0;
    // The window was resized at the window system since the drawing context
    // last took it up: the context takes it up anew, so that the frame drawn
    // next fills the window's back buffer at the window's size. A driver may
    // size the back buffer only as it presents or takes up a window.
    virtual void TakeUpResizedWindow() {}
    // Bracket the drawing of one frame, before its present; a device that
    // draws without such a bracket ignores them.
    virtual void BeginScene() {}
    virtual void EndScene() {}
    virtual void Present() = 0;
    // The frame drawn last is not presented (it was drawn for another size
    // than the window's): a device that begins a frame's drawing only after
    // a presentation begins the next one all the same.
    virtual void WithholdFrame() {}
    // The OpenGL swap interval (1 with VSync); a device whose presentation
    // parameters carry the interval reads VSync through the render settings
    // when it starts and at each reset instead.
    virtual void SetSwapInterval(int interval) = 0;

    // Called around each reset (pre, post) and when the device is lost; each
    // added only when not yet present.
    virtual void AddResetCallbacks(Callback preReset, Callback postReset, Callback lostDevice) = 0;

    // The application's video settings (the high-performance format of
    // render targets, VSync); set before Init, which may read them.
    virtual void SetRenderSettingsSource(NRenderSettingsSource*) {}
};
