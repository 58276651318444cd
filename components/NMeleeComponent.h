#pragma once
// The visual of a melee swing: a stretched shape swept about the entity's z
// axis over the swing's duration, shown only in swing state 2, with a hit
// sphere of radius 0.8 that penetrates what it meets. The engine starts no
// swing and makes no shape: a game that swings sets the state and times and
// gives the component its swing item (SetSwingItem), whose "wvpMat" the
// component's parameter source answers. The hit sphere stays disabled until
// a game uses it. Short name "Melee"; saves nothing.

#include "components/ShaderParamAnswer.h"
#include "entity/NSerialComponent.h"

#include <cstdint>

class NCollisionSphere;
class NRenderObject;
class NRenderableInterface;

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
    NShaderParamSource* GetParamSource() { return &mParamSource; }
    // Takes the item (a mesh or an instance with its material): the previous
    // one is taken out of the groups and deleted; the new one asks this
    // component for its parameters and joins the render group when the
    // render path has it.
    void SetSwingItem(NRenderableInterface* item, NHashedString group);

    int32_t MeleeState = 0;
    float SwingDuration = 0.0f;        // seconds
    float SwingElapsed = 0.0f;         // seconds
    NRenderObject* RenderObject = nullptr; // owned
    NCollisionSphere* HitSphere = nullptr;        // owned

private:
    NComponentParamSource<NMeleeComponent> mParamSource{this};
};
