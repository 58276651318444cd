#pragma once
// A blob shadow under the entity. It sweeps one of the entity's collision
// primitives ("Trace" for the game) 100 units straight down from the
// rendered position and lays the shadow on the first contact, aligned with
// the contact's normal: at 1.125 units above the ground it has its nominal
// size and full opacity, every further 1.125 units add a tenth to its size,
// and the opacity falls with the square of that growth. With nothing below
// it is scaled to 0 far below. Freezing keeps the matrix of that moment
// (objects at rest save the sweep).
//
// It draws nothing itself: its creator builds the render item (a shadow
// mesh) whose "wvpMat" and "Opacity" are answered here. Short name
// "Shadow"; saves nothing. Main thread only.

#include "components/ShaderParamAnswer.h"
#include "entity/NSerialComponent.h"

class NShadowComponent : public NRTTIClass<NSerialComponent, "NShadowComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    // Freezing keeps the matrix computed now.
    void SetFrozen(bool frozen);
    bool IsFrozen() const { return mFrozen != 0; }
    // Cleared directly, without computing (the pickup's way).
    void ClearFrozen() { mFrozen = 0; }
    // The shadow's world matrix; updates the scale and the opacity.
    NMatrix ComputeShadowMatrix();
    // "wvpMat" (world x the application's view-projection) and "Opacity".
    bool AnswerShaderParam(NHashedString parameter, NShaderParamAnswer& out);

    float mSize = 1.0f;
    float mScale = 1.0f;
    float mOpacity = 1.0f;
    NHashedString mRenderItemName = gNullNameId;
    NHashedString mPrimitiveName = gNullNameId;

private:
    uint8_t mFrozen = 0;
    NMatrix mCachedMatrix;
};
