#pragma once
// The visual of a melee swing: a stretched shape swept about the entity's z
// axis over the swing's duration, shown only in swing state 2, with a hit
// sphere of radius 0.8 that penetrates what it meets. The engine starts no
// swing and makes no render object: a game that swings sets the state and
// times and gives the component its render object, whose "wvpMat" is
// answered here. The hit sphere stays disabled until a game uses it. Short
// name "Melee"; saves nothing.

#include "components/ShaderParamAnswer.h"
#include "entity/NSerialComponent.h"

#include <cstdint>

class NCollisionSphere;
class NRenderObject;

class NMeleeComponent : public NRTTIClass<NSerialComponent, "NMeleeComponent">
{
public:
    NMeleeComponent();
    // Takes the render object out of every group and deletes it and the sphere.
    ~NMeleeComponent() override;

    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    // The swing's world matrix (row vectors), from the entity's render state.
    NMatrix GetSwingMatrix() const;
    // "wvpMat": the swing matrix times the view-projection of the camera
    // component's camera (the identity without one).
    bool AnswerShaderParam(NHashedString parameter, NShaderParamAnswer& out) const;

    int32_t MeleeState = 0;
    float SwingDuration = 0.0f;        // seconds
    float SwingElapsed = 0.0f;         // seconds
    NRenderObject* RenderObject = nullptr; // owned
    NCollisionSphere* HitSphere = nullptr;        // owned
};
