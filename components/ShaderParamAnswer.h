#pragma once
// The value a gameplay component gives for one effect parameter of a render
// item it serves (sprites, shadows, the melee swing, the popup backdrop). The
// renderer's parameter source of the item asks the component by parameter
// name and sets what comes back; a component that does not know the name
// answers false and the renderer's default binding takes over. Kept apart
// from the renderer so the values are reachable without a device.

#include "core/NMatrix.h"
#include "core/NVector.h"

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
