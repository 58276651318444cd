/*
 * Keeps one shared effect for each id and counts its users. LoadEffect makes the entry on first
 * use, and each load needs one ReleaseEffect to balance it. The device and texture calls walk the
 * whole tree and forward to each effect without a null check, which holds because MakeEffect
 * always returns an effect.
 */
#include "render/NShaderMgr.h"

#include "core/NSingletonSlot.h"
#include "render/NEffect.h"
#include "render/NMaterial.h"
#include "render/NRenderer.h"

namespace
{
NSingletonSlot<NShaderMgr> gShaderMgr;
} // namespace

NShaderMgr* NShaderMgr::GetInstance()
{
    return gShaderMgr.GetOrCreate([] { return new NShaderMgr(); });
}

NShaderMgr* NShaderMgr::GetExisting()
{
    return gShaderMgr.Get();
}

void NShaderMgr::DestroyInstance()
{
    gShaderMgr.Destroy();
}

NShaderMgr::~NShaderMgr()
{
    // Only the effects are deleted during the walk; the nodes stay until Clear, so Successor
    // remains valid.
    for (auto* node = mEffects.GetFirst(); node != nullptr; node = node->Successor())
        delete node->GetValue().mEffect;
    mEffects.Clear();
}

NEffect* NShaderMgr::LoadEffect(NHashedString id, const char* fileName)
{
    if (!fileName)
        return nullptr;
    Entry& entry = mEffects.FindOrInsert(id);
    // A new entry starts with a null effect and count 0. The first load builds and leaves 1; a
    // second returns the same effect and leaves 2.
    if (!entry.mEffect)
        entry.mEffect = NRenderer::GetInstance()->MakeEffect(id, fileName);
    ++entry.mCount;
    return entry.mEffect;
}

void NShaderMgr::ReleaseEffect(NHashedString id)
{
    auto* node = mEffects.FindNode(id);
    if (!node)
        return;
    Entry& entry = node->GetValue();
    entry.mEffect->ClearTextureBindings();
    if (--entry.mCount > 0)
        return;
    // The entry lives inside the node, so the effect is deleted through it before Erase takes the
    // node away.
    delete entry.mEffect;
    mEffects.Erase(id);
}

void NShaderMgr::OnLostDevice()
{
    for (auto* node = mEffects.GetFirst(); node != nullptr; node = node->Successor())
        node->GetValue().mEffect->OnLostDevice();
}

void NShaderMgr::OnResetDevice()
{
    for (auto* node = mEffects.GetFirst(); node != nullptr; node = node->Successor())
        node->GetValue().mEffect->OnResetDevice();
}

void NShaderMgr::ClearAllTextureBindings()
{
    for (auto* node = mEffects.GetFirst(); node != nullptr; node = node->Successor())
        node->GetValue().mEffect->ClearTextureBindings();
}

NEffect* NShaderMgr::FindEffect(NHashedString id) const
{
    const auto* node = mEffects.FindNode(id);
    return node ? node->GetValue().mEffect : nullptr;
}

int32_t NShaderMgr::GetReferenceCount(NHashedString id) const
{
    const auto* node = mEffects.FindNode(id);
    return node ? node->GetValue().mCount : 0;
}

NEffect* LoadMaterialEffect(NMaterial& material, NHashedString effectId, const char* fileName, NHashedString technique)
{
    NEffect* effect = NShaderMgr::GetInstance()->LoadEffect(effectId, fileName);
    if (effect)
    {
        if (NTechniqueBinding* binding = effect->FindParameter(technique))
            material.mDefaultBinding = binding;
    }
    return effect;
}

void ReleaseMaterialEffect(NHashedString effectId)
{
    // GetExisting, because GetInstance would make a new registry for a release that comes after
    // teardown.
    if (NShaderMgr* shaders = NShaderMgr::GetExisting())
        shaders->ReleaseEffect(effectId);
}
