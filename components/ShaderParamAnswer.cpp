/*
 * Hands a component's answer to the effect parameter through the setter that matches its kind, and
 * gives out the parameter's name id for the lookup.
 */
#include "components/ShaderParamAnswer.h"

#include "render/NEffect.h"

NHashedString GetEffectParamName(const NEffectParam* parameter)
{
    return parameter->mNameId;
}

bool SetEffectParam(NEffectParam* parameter, const NShaderParamAnswer& answer)
{
    switch (answer.mKind)
    {
    case NShaderParamAnswer::kMatrix: parameter->SetMatrix(answer.mMatrix); return true;
    case NShaderParamAnswer::kFloat: parameter->SetFloat(answer.mFloat); return true;
    case NShaderParamAnswer::kVec4:
        parameter->SetVector(answer.mVec4.x, answer.mVec4.y, answer.mVec4.z, answer.mVec4.w);
        return true;
    case NShaderParamAnswer::kNone: break;
    }
    // No answer: the parameter is left untouched.
    return false;
}
