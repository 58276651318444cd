#pragma once
// The value a gameplay component gives for one effect parameter of a render
// item it serves (sprites, shadows, the melee swing, the popup backdrop). The
// renderer's parameter source of the item asks the component by parameter
// name and sets what comes back; a component that does not know the name
// answers false and the renderer's default binding takes over. Kept apart
// from the renderer so the values are reachable without a device.
//
// NComponentParamSource is the component's parameter-source part: attached
// to a render item, it hands the item's parameters to the component's
// AnswerShaderParam and sets what comes back.

#include "core/NMatrix.h"
#include "core/NVector.h"
#include "entity/NShaderParamSource.h"

class NEffectParam;

struct NShaderParamAnswer
{
    enum Kind
    {
        kNone,
        kMatrix,
        kFloat,
        kVec4,
    };

    Kind mKind = kNone;
    NMatrix mMatrix;
    float mFloat = 0.0f;
    Vec4 mVec4;

    void SetMatrix(const NMatrix& m)
    {
        mKind = kMatrix;
        mMatrix = m;
    }
    void SetFloat(float f)
    {
        mKind = kFloat;
        mFloat = f;
    }
    void SetVec4(const Vec4& v)
    {
        mKind = kVec4;
        mVec4 = v;
    }
};

// The name a parameter is asked for by.
NHashedString GetEffectParamName(const NEffectParam* parameter);
// Sets the parameter to the answer; false for an empty answer.
bool SetEffectParam(NEffectParam* parameter, const NShaderParamAnswer& answer);

template <class Component>
class NComponentParamSource : public NShaderParamSource
{
public:
    explicit NComponentParamSource(Component* component) : mComponent(component) {}
    NComponentParamSource(const NComponentParamSource&) = delete;
    NComponentParamSource& operator=(const NComponentParamSource&) = delete;

    NRTTIBase* GetOwner() override { return mComponent; }
    // The component's answer, else the attached sources.
    bool SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin) override
    {
        NShaderParamAnswer answer;
        if (mComponent->AnswerShaderParam(GetEffectParamName(parameter), answer))
            return SetEffectParam(parameter, answer);
        return NShaderParamSource::SetShaderParam(parameter, techniqueId, origin);
    }

private:
    Component* mComponent;
};
