#pragma once
// The display settings: resolution (from the application's display modes),
// window or fullscreen, vertical sync and the way to the brightness screen.
// Spinning changes only the menu's own copy; leaving while the spinners show
// something else than they showed on opening asks (Yes, No, Cancel with
// Cancel selected) and only Yes applies the three settings and resets the
// renderer. Main thread only.

#include "core/NString.h"
#include "ui/NMenu.h"

#include <cstdint>

class VideoMenu : public NMenu
{
public:
    VideoMenu();

    void HandleInput(int32_t message, const NMenuPointerEvent* pointer) override;

    // The last display mode not larger than the current screen size (0 when none).
    static int32_t FindCurrentResolution();
    // "< Resolution: WxH (a:b) >"; 8:5 shows as 16:10 and 1366 or 1360 x 768 as ~16:9.
    NString FormatResolution() const;
    static int32_t GreatestCommonDivisor(int32_t a, int32_t b);
    void Spin(int32_t step);
    void Leave();
    // The confirmation's Yes: applies and closes the video menu.
    static void OnConfirmApply(void* menu);

    bool mChanged = false; // the spinners differ from what they showed on opening
    int32_t mResolutionIndex = 0;
    int32_t mWindowMode = 0; // 0 windowed, 1 fullscreen
    bool mVSync = false;
    // The spinners on opening. Only a resolution other than the opening one
    // is applied, so that switching vertical sync or the window mode keeps
    // a window size that is not in the display-mode list.
    int32_t mOpenedResolutionIndex = 0;
    int32_t mOpenedWindowMode = 0;
    bool mOpenedVSync = false;

private:
    NString FormatWindowing() const;
    NString FormatVSync() const;
};
