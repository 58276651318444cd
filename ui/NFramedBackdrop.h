#pragma once
// The entities that frame dialogs and pop-ups with a nine-slice backdrop
// (NDialogBackdrop, NPopupBackdrop, alike but for their class names). Each is
// the parameter source of its backdrop's pieces: the owner gives each drawn
// piece a slot (SetSlot) and each slot a rectangle of the screen
// (SetSlotRect: width, height, left and top as fractions of the screen), and
// the entity answers for the piece drawn:
//   wvpMat       the quad from -1 to 1 placed onto the rectangle in clip space
//                (x from 2 left - 1 to 2 (left + width) - 1, y from
//                1 - 2 top down to 1 - 2 (top + height));
//   AspectRatio  width x 256 / (height x 208);
//   CornerScale  8 / (height x 208);
//   CenterScale  3;
// every other parameter goes to the attached sources (the backdrop material).
// A piece without a slot, or a slot without a rectangle, gets the zero
// rectangle: a quad of no size, with AspectRatio and CornerScale 0.
// Built by the engine's entity creator; deleting it deletes its render
// objects. Main thread only.

#include "core/NTreeMap.h"
#include "entity/NEntity.h"
#include "entity/NShaderParamSource.h"

struct NBackdropRect
{
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    float mLeft = 0.0f;
    float mTop = 0.0f;
};

template <NFixedText Name>
class NFramedBackdrop : public NRTTIClass<NEntity, Name>, public NShaderParamSource
{
public:
    // Releases the render objects of its renderable component.
    ~NFramedBackdrop() override;

    NRTTIBase* GetOwner() override { return this; }
    bool SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin) override;

    void SetSlot(const NShaderParamSource* drawn, NHashedString slot) { mSlotOfDrawn.Set(drawn, slot); }
    void SetSlotRect(NHashedString slot, const NBackdropRect& rect) { mRectOfSlot.Set(slot, rect); }
    // The rectangle of the piece drawn.
    const NBackdropRect& GetRectOf(const NShaderParamSource* drawn) const;

private:
    NTreeMap<const NShaderParamSource*, NHashedString> mSlotOfDrawn;
    NTreeMap<NHashedString, NBackdropRect> mRectOfSlot;
};
