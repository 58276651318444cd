/*
 * Answers the shader parameters of a framed backdrop from the rectangle of the piece being drawn.
 * The owner fills two maps beforehand, piece to slot and slot to rectangle, and SetShaderParam
 * reads them through GetRectOf at draw time. Nothing computed is kept, so a changed rectangle
 * shows at the next request.
 */
#include "ui/NFramedBackdrop.h"

#include "core/NMatrix.h"
#include "entity/ComponentAccess.h"
#include "entity/NRenderableComponent.h"
#include "render/NEffect.h"

template <NFixedText Name>
NFramedBackdrop<Name>::~NFramedBackdrop()
{
    if (NRenderableComponent* renderables = GetComponent<NRenderableComponent>(this))
        renderables->ReleaseRenderables();
}

template <NFixedText Name>
const NBackdropRect& NFramedBackdrop<Name>::GetRectOf(const NShaderParamSource* drawn) const
{
    // Two lookups in a row: pieces that share a slot name share its rectangle and move together.
    return mRectOfSlot.Find(mSlotOfDrawn.Find(drawn));
}

template <NFixedText Name>
bool NFramedBackdrop<Name>::SetShaderParam(NEffectParam* parameter, NHashedString techniqueId,
                                           NShaderParamSource* origin)
{
    static const NHashedString kPlacement = NHashedString::FromText("wvpMat");
    static const NHashedString kAspectRatio = NHashedString::FromText("AspectRatio");
    static const NHashedString kCornerScale = NHashedString::FromText("CornerScale");
    static const NHashedString kCenterScale = NHashedString::FromText("CenterScale");

    const NBackdropRect& rect = GetRectOf(origin);
    // The panel is 256 x 208 units; a rectangle of no height has no corners.
    const float unitsHigh = rect.mHeight * 208.0f;
    const NHashedString name = parameter->mNameId;
    // Scale, then two moves. With width 0.5 and left 0.25, x runs -0.5 to 0.5, then -1 to 0, then
    // -0.5 to 0.5: the middle half of the screen.
    if (name == kPlacement)
        parameter->SetMatrix(NMatrix::Scaling(Vec3(rect.mWidth, rect.mHeight, 1.0f)) *
                             NMatrix::Translation(Vec3(rect.mWidth - 1.0f, 1.0f - rect.mHeight, 0.0f)) *
                             NMatrix::Translation(Vec3(2.0f * rect.mLeft, -2.0f * rect.mTop, 0.0f)));
    else if (name == kAspectRatio)
        parameter->SetFloat(unitsHigh != 0.0f ? rect.mWidth * 256.0f / unitsHigh : 0.0f);
    else if (name == kCornerScale)
        parameter->SetFloat(unitsHigh != 0.0f ? 8.0f / unitsHigh : 0.0f);
    else if (name == kCenterScale)
        parameter->SetFloat(3.0f);
    else
        return NShaderParamSource::SetShaderParam(parameter, techniqueId, origin);
    return true;
}

// The member bodies are in this source file, so each name used elsewhere needs its instantiation
// here to link.
template class NFramedBackdrop<"NDialogBackdrop">;
template class NFramedBackdrop<"NPopupBackdrop">;
