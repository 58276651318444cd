// Marrowby's effects: D3DX effects made from the compiled effect files, and
// the renderer's technique and pass brackets on the effect whose technique
// is begun.

#include "d3d9/backend/render/ND3D9Device.h"
#include "d3d9/backend/render/ND3D9Effect.h"

NEffect* ND3D9Device::CreateEffect(NHashedString id, const char* fileName)
{
    // Without a device the record is still made, around a null effect, so the caller gets an
    // object whose techniques and parameters are empty.
    return new ND3D9Effect(id, mDevice ? ND3D9Effect::CreateEffect(mDevice, fileName) : nullptr);
}

void ND3D9Device::BeginTechnique(NEffect& effect, const NTechniqueBinding& technique)
{
    auto* d3d = dynamic_cast<ND3D9Effect*>(&effect);
    // An effect of another kind, or one whose file failed to load, leaves this null; the pass
    // calls up to the next technique then do nothing.
    mActiveEffect = d3d ? d3d->GetEffect() : nullptr;
    if (!mActiveEffect)
        return;
    mActiveEffect->SetTechnique(d3d->FindTechnique(technique.mTechniqueId));
    UINT passes = 0;
    mActiveEffect->Begin(&passes, D3DXFX_DONOTSAVESTATE);
}

void ND3D9Device::EndTechnique(NEffect& effect)
{
    const auto* d3d = dynamic_cast<const ND3D9Effect*>(&effect);
    // End goes only to the effect that was begun; the pointer is cleared either way, so a later
    // pass call cannot reach it.
    if (d3d && d3d->GetEffect() == mActiveEffect && mActiveEffect)
        mActiveEffect->End();
    mActiveEffect = nullptr;
}

void ND3D9Device::BeginPass(uint32_t pass)
{
    if (mActiveEffect)
        mActiveEffect->BeginPass(pass);
}

void ND3D9Device::CommitChanges()
{
    if (mActiveEffect)
        mActiveEffect->CommitChanges();
}

void ND3D9Device::EndPass()
{
    if (mActiveEffect)
        mActiveEffect->EndPass();
}
