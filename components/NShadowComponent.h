#pragma once
// A blob shadow under the entity. Once per fixed step it sweeps one of the
// entity's collision primitives ("Trace" for the game) 100 units straight
// down from where the entity will be drawn after the step, and keeps the
// first contact: the shadow lies there, aligned with the contact's normal.
// At 1.125 units above the ground it has its nominal size and full opacity,
// every further 1.125 units add a tenth to its size, and the opacity falls
// with the square of that growth. With nothing below it is scaled to 0 far
// below. A draw sweeps nothing (but before the first step): drawn elsewhere
// than the step swept from, the contact slides along the ground's plane
// under the drawn position and the height is measured from there. Freezing
// keeps the matrix of that moment (objects at rest save the sweep).
//
// It draws nothing itself: its creator builds the render item (a shadow
// mesh) with this component's parameter source attached, which answers
// "wvpMat" and "Opacity". Short name "Shadow"; saves nothing. Main thread
// only.

#include "components/ShaderParamAnswer.h"
#include "core/NTickMgr.h"
#include "entity/NSerialComponent.h"

class NShadowComponent : public NRTTIClass<NSerialComponent, "NShadowComponent">, public NTickable
{
public:
    // After everything that moves entities in a fixed step.
    static constexpr int32_t kTickPriority = 1000;

    NShadowComponent();

    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    // ---- Ticks: the fixed step's ground query, unless frozen ----
    void Tick(float /*dt*/, uint8_t /*mask*/) override {}
    void LateTick(float dt, uint8_t mask) override;

    // Freezing keeps the matrix computed now.
    void SetFrozen(bool frozen);
    bool IsFrozen() const { return mFrozen != 0; }
    // Cleared directly, without computing (the pickup's way).
    void ClearFrozen() { mFrozen = 0; }
    // The fixed step's sweep: the ground below where the entity is drawn
    // after the step (between its previous and current positions by the
    // frame's interpolation fraction, as the late update will place it).
    void QueryGround();
    // The shadow's world matrix from a sweep now, below the drawn position;
    // updates the scale and the opacity.
    NMatrix ComputeShadowMatrix();
    // "wvpMat" (world x the application's view-projection) and "Opacity",
    // both for the drawn position; they update the scale and the opacity.
    bool AnswerShaderParam(NHashedString parameter, NShaderParamAnswer& out);
    NShaderParamSource* GetParamSource() { return &mParamSource; }

    float mSize = 1.0f;
    float mScale = 1.0f;
    float mOpacity = 1.0f;
    NHashedString mRenderItemName = gNullNameId;
    NHashedString mPrimitiveName = gNullNameId;

private:
    // Sweeps down from start and keeps what it met; false (nothing kept)
    // without a spatial component, a collision component or the primitive.
    bool Sweep(const Vec3& start);
    // The kept contact laid under the drawn position: the world matrix, with
    // the scale and the opacity for its height.
    NMatrix Place();

    NComponentParamSource<NShadowComponent> mParamSource{this};
    uint8_t mFrozen = 0;
    NMatrix mCachedMatrix;
    // The last sweep: where it started, whether it met the ground, the
    // contact and its normal, and the rotation onto that normal.
    bool mSwept = false;
    bool mGrounded = false;
    Vec3 mSweptFrom;
    Vec3 mContact;
    Vec3 mNormal;
    NMatrix mRotation;
};
