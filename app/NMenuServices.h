#pragma once
// The menus as the application framework drives them: the blocking count, the
// per-frame update and input, the title and pause menus, what the menu
// materials read, and the teardown of the menu manager. Main thread only.

#include <cstdint>

class NMenuServices
{
public:
    enum MenuOffset
    {
        kMenuOffsetX,
        kMenuOffsetY,
        kMenuOffsetTitleY,
    };

    virtual int32_t BlockingCount() = 0; // menus on the stack + queued opens
    virtual void Update(float engineTime) = 0;
    virtual void HandleInput() = 0;      // the "Menus" controls to the top menu
    virtual void DestroyAll() = 0;
    virtual bool OpenTitle() = 0;        // false when no title menu was made
    virtual bool OpenPause() = 0;
    // The fade colour (packed, red in the lowest byte; opaque white without
    // menus), the horizontal slide, and the top menu's adjustment of an offset.
    virtual uint32_t OpacityColor() = 0;
    virtual float SlideOffset() = 0;
    virtual void AdjustOffset(MenuOffset which, float& offset) = 0;
    // The menu backdrop's opacity 0..1 (0 with no menu open).
    virtual float BackdropOpacity() = 0;
    // After the save store and the definition cache, before the other teardowns.
    virtual void Teardown() = 0;

protected:
    ~NMenuServices() = default;
};
