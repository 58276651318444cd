/*
 * Builds an effect's bindings and parameters from its technique table, then carries values from
 * parameter sources to the device. At a draw, BindScope picks a pass's list for one scope, BindAll
 * offers each parameter to the source, and the source answers through a setter that uploads to the
 * uniform. Textures take a longer way: the registry records the parameter's texture id, then the
 * texture is bound to the samplers in the parameter's record. Construction order matters, since
 * the declaration scan relies on the parameter sets and texture records made before it.
 */
#include "render/NEffect.h"

#include "core/NMatrix.h"
#include "render/NGLTechnique.h"
#include "render/NRenderBackend.h"
#include "render/NRenderTarget.h"
#include "render/NRenderer.h"
#include "entity/NShaderParamSource.h"
#include "render/NTexture.h"
#include "render/TechniqueFiles.h"

namespace
{
NRenderBackend* Backend()
{
    return NRenderer::GetInstance()->GetBackend();
}
} // namespace

NEffectParam::NEffectParam(NGLUniform* uniform, NHashedString nameId, int32_t typeCode, int32_t elementCount,
                           NGLPass* pass)
    : mUniform(uniform), mNameId(nameId), mTypeCode(typeCode), mElementCount(elementCount), mPass(pass)
{
}

NEffectParam::~NEffectParam()
{
    // Binding to the null id is how a parameter leaves the registry; without a texture manager
    // there is no registry to leave.
    if (NTextureMgr* textures = NTextureMgr::GetExisting())
        textures->BindParam(this, gNullNameId);
}

NEffectParam* NEffectParam::Clone() const
{
    // The clone shares the uniform record, so its setters reach the same uniform, but with a null
    // pass GetEffect returns null for it.
    return new NEffectParam(mUniform, mNameId, mTypeCode, mElementCount, nullptr);
}

NEffect* NEffectParam::GetEffect() const
{
    return mPass ? mPass->mEffect : nullptr;
}

void NEffectParam::SetBool(bool value)
{
    const int32_t v = value ? 1 : 0;
    SetIntArray(&v, 1);
}

void NEffectParam::SetBoolArray(const int32_t* values, int32_t count)
{
    SetIntArray(values, count);
}

void NEffectParam::SetInt(int32_t value)
{
    SetIntArray(&value, 1);
}

void NEffectParam::SetIntArray(const int32_t* values, int32_t count)
{
    // Without a backend or a uniform record the value is dropped silently, so a source may answer
    // a parameter that feeds nothing. The other numeric setters keep the same rule.
    if (NRenderBackend* backend = Backend(); backend && mUniform)
        backend->SetUniformInts(*mUniform, values, count);
}

void NEffectParam::SetFloat(float value)
{
    SetFloatArray(&value, 1);
}

void NEffectParam::SetFloatArray(const float* values, int32_t count)
{
    if (NRenderBackend* backend = Backend(); backend && mUniform)
        backend->SetUniformFloats(*mUniform, values, count);
}

void NEffectParam::SetVector(float x, float y, float z, float w)
{
    const float values[4] = {x, y, z, w};
    if (NRenderBackend* backend = Backend(); backend && mUniform)
        backend->SetUniformVector(*mUniform, values);
}

void NEffectParam::SetVectorArray(const float* values, int32_t count)
{
    if (NRenderBackend* backend = Backend(); backend && mUniform)
        backend->SetUniformVectors(*mUniform, values, count);
}

void NEffectParam::SetMatrix(const NMatrix& matrix)
{
    if (NRenderBackend* backend = Backend(); backend && mUniform)
        backend->SetUniformMatrix(*mUniform, matrix.m);
}

void NEffectParam::SetMatrixArray(const float* values, int32_t count)
{
    if (NRenderBackend* backend = Backend(); backend && mUniform)
        backend->SetUniformMatrices(*mUniform, values, count);
}

void NEffectParam::SetTexture(NHashedString textureId)
{
    NRenderer::GetInstance()->BindTextureParam(this, textureId);
}

void NEffectParam::ClearTexture()
{
    if (NTextureMgr* textures = NTextureMgr::GetExisting())
        textures->BindParam(this, gNullNameId);
}

void NRenderer::BindTextureParam(NEffectParam* parameter, NHashedString textureId)
{
    NTextureMgr* textures = NTextureMgr::GetInstance();
    // The registry learns the id before anything is looked up, so the binding is recorded even
    // when no device texture can be bound now. A null id stops after this step and leaves the
    // texture units as they are.
    textures->BindParam(parameter, textureId);
    if (textureId == gNullNameId)
        return;
    NTexture* texture = textures->Find(textureId);
    // Only a texture parameter's record lists the samplers it feeds.
    const NGLTextureParam* record = parameter->mUniform ? parameter->mUniform->AsTextureParam() : nullptr;
    if (!texture || !record || !texture->mDeviceTexture)
        return;
    for (NGLUniform* sampler : record->mFeeds)
    {
        if (!sampler || !sampler->mSampler)
            continue;
        if (mBackend)
            mBackend->BindTextureUnit(*sampler, texture->mDeviceTexture);
        NRenderTarget* target = texture->GetRenderTarget();
        // GenerateMipmaps names no texture, so it has to follow the bind above. Clearing the flag
        // inside the loop means that a render target feeding two samplers gets its mips built for
        // the first one and not again for the second.
        if (target && target->mMips && target->mMipsDirty)
        {
            if (mBackend)
                mBackend->GenerateMipmaps();
            target->mMipsDirty = false;
        }
        ParseSamplerState(sampler->mSampler->mSection, textureId);
    }
}

NEffectParamList* NEffectParamList::Clone() const
{
    auto* copy = new NEffectParamList();
    for (const NEffectParam* parameter : mParams)
        copy->mParams.Add(parameter->Clone());
    return copy;
}

void NEffectParamList::BindAll(NShaderParamSource* source, NHashedString techniqueId)
{
    // The source is passed twice: as the object asked and as the origin its handlers receive.
    for (NEffectParam* parameter : mParams)
        source->BindShaderParam(parameter, techniqueId, source);
}

void NEffectParamList::Clear()
{
    for (NEffectParam* parameter : mParams)
        delete parameter;
    mParams.Clear();
}

NEffectParamSet::NEffectParamSet()
{
    for (NEffectParamList*& list : mLists)
        list = new NEffectParamList();
}

NEffectParamSet::~NEffectParamSet()
{
    for (NEffectParamList* list : mLists)
        delete list;
}

NEffect::NEffect(NHashedString effectId, NGLTechniqueTable* deviceEffect)
    : mEffectId(effectId), mDeviceEffect(deviceEffect)
{
    // The set under the null pass exists even for an effect without a table, so
    // GetParamSet(nullptr) finds one here.
    mParamSets.Set(nullptr, new NEffectParamSet());
    if (!deviceEffect)
        return;
    for (NGLTechnique* technique : deviceEffect->mTechniques)
    {
        const NHashedString id = NHashedString::FromText(technique->mName.GetText());
        auto* binding = new NTechniqueBinding{this, id, deviceEffect->FindTechnique(technique->mName.GetText())};
        // A later technique of the same name takes the entry; its binding still
        // names the first technique of that name.
        NTechniqueBinding*& slot = mBindings.FindOrInsert(id);
        // Names A, B, A leave two bindings: the third technique replaces the first one's record,
        // which would leak without this delete.
        delete slot;
        slot = binding;
    }
    // Each pass needs its set before the scans, because AddParameter deletes a parameter whose
    // pass has none.
    for (NGLTechnique* technique : deviceEffect->mTechniques)
    {
        for (NGLPass* pass : technique->mPasses)
        {
            pass->mEffect = this;
            NEffectParamSet*& set = mParamSets.FindOrInsert(pass);
            delete set;
            set = new NEffectParamSet();
        }
    }
    NRenderer* renderer = NRenderer::GetExisting();
    NRenderBackend* backend = renderer ? renderer->GetBackend() : nullptr;
    if (!backend)
        return;
    for (NGLTechnique* technique : deviceEffect->mTechniques)
    {
        for (NGLPass* pass : technique->mPasses)
        {
            // Samplers come first: this scan puts the texture records into the pass's uniforms,
            // where ScanDeclarations looks them up. In the reverse order a texture parameter would
            // find no record and SetTexture would reach no sampler.
            ScanSamplers(*pass, *backend);
            ScanDeclarations(*pass, *backend);
        }
    }
}

void NEffect::ScanSamplers(NGLPass& pass, NRenderBackend& backend)
{
    // Units count from 0 in each pass and are used up by accepted samplers alone: of three
    // sections whose second is not in the program, the first gets unit 0 and the third unit 1.
    int32_t unit = 0;
    for (auto* section = pass.mSamplerSections.GetFirst(); section; section = section->Successor())
    {
        const auto* texture = section->GetValue().FindNode(GetSamplerTextureKeyId());
        // Sections naming the same texture share one record, so a single SetTexture feeds all
        // their samplers. Sections without a texture key meet under the null id.
        NGLUniform*& slot = pass.mUniforms.FindOrInsert(texture ? texture->GetValue() : gNullNameId);
        if (!slot)
            slot = new NGLTextureParam();
        // A texture parameter named like a uniform of the program feeds nothing.
        NGLTextureParam* record = slot->AsTextureParam();
        const char* name = section->GetKey().GetText();
        if (!record || !name || backend.GetUniformLocation(pass.mProgram, name) == -1)
            continue;
        const auto* catalogued = pass.mUniforms.FindNode(NHashedString::FromText(name, true));
        NGLUniform* sampler = catalogued ? catalogued->GetValue() : nullptr;
        // A uniform that already has a sampler keeps its unit, and a texture record cannot serve
        // as a sampler.
        if (!sampler || sampler->mSampler || sampler->AsTextureParam())
            continue;
        sampler->mSampler = new NGLSampler(unit++, section->GetKey());
        record->mFeeds.Add(sampler);
    }
}

void NEffect::ScanDeclarations(NGLPass& pass, NRenderBackend& backend)
{
    // The document keeps the file's spelling of the section name.
    const NIniFile::KeyMap* declarations = nullptr;
    for (const auto* section = pass.mStates.GetSections().GetFirst(); section; section = section->Successor())
    {
        // The search runs to the end, so of several sections whose names differ in case alone, the
        // last in map order is used.
        if (section->GetKey().MakeCaseInsensitive() == GetUniformsSectionId())
            declarations = &section->GetValue();
    }
    if (!declarations)
        return;
    for (const auto* entry = declarations->GetFirst(); entry; entry = entry->Successor())
    {
        const NUniformDeclaration declaration = ParseUniformDeclaration(entry->GetValue().GetText());
        const bool texture = declaration.mType == kParamTypeTexture;
        const char* name = entry->GetKey().GetText();
        // A texture parameter skips the location test because its name stands for a texture
        // record, while the program knows the sampler's name.
        if (!texture && (!name || backend.GetUniformLocation(pass.mProgram, name) == -1))
            continue;
        NGLUniform* uniform = pass.FindUniform(entry->GetKey());
        // A texture parameter only ever holds a texture record, any other
        // parameter only a uniform: a file that names one for the other gets
        // a parameter that sets nothing.
        if (uniform && (uniform->AsTextureParam() != nullptr) != texture)
            uniform = nullptr;
        AddParameter(new NEffectParam(uniform, entry->GetKey().MakeCaseInsensitive(), declaration.mType,
                                      declaration.mCount, &pass),
                     declaration.mScope);
    }
}

NEffect::~NEffect()
{
    mEffectId = gNullNameId;
    // The renderer lets go of the effect first, while its table, bindings and parameters still
    // exist.
    if (NRenderer* renderer = NRenderer::GetExisting())
        renderer->ForgetEffect(this);
    // Without a renderer the context is gone with it: only the records go.
    if (NRenderer* renderer = NRenderer::GetExisting())
        renderer->ReleaseEffect(mDeviceEffect);
    else
        delete mDeviceEffect;
    mDeviceEffect = nullptr;
    for (auto* node = mBindings.GetFirst(); node != nullptr; node = node->Successor())
        delete node->GetValue();
    mBindings.Clear();
    // Deleting a set deletes its lists and their parameters. This can follow the table's release
    // because a parameter's destructor uses the texture registry and does not touch its uniform
    // record.
    for (auto* node = mParamSets.GetFirst(); node != nullptr; node = node->Successor())
        delete node->GetValue();
    mParamSets.Clear();
}

NTechniqueBinding* NEffect::FindParameter(NHashedString techniqueId) const
{
    const auto* node = mBindings.FindNode(techniqueId);
    return node != nullptr ? node->GetValue() : nullptr;
}

void NEffect::AddParameter(NEffectParam* parameter, int32_t scope)
{
    // Ownership passes in every case: with an unknown pass or a scope outside 0..3 the parameter
    // is deleted here, so the caller must not use the pointer after a refused call.
    NEffectParamSet* set = GetParamSet(parameter->mPass);
    if (!set || scope < 0 || scope >= kScopeCount)
    {
        delete parameter;
        return;
    }
    set->mLists[scope]->mParams.Add(parameter);
}

NEffectParamSet* NEffect::GetParamSet(NGLPass* pass) const
{
    const auto* node = mParamSets.FindNode(pass);
    return node != nullptr ? node->GetValue() : nullptr;
}

void NEffect::BindScope(NShaderParamSource* source, bool& bound, NGLPass* pass, int32_t scope,
                        NHashedString techniqueId)
{
    NEffectParamSet* set = GetParamSet(pass);
    if (!set || !source || scope < 0 || scope >= kScopeCount)
        return;
    NEffectParamList* list = set->mLists[scope];
    // An empty list leaves bound as it was, and nothing here sets it to false, so a caller can
    // pass one flag through several scopes and learn whether any had parameters.
    if (list->mParams.GetCount() == 0)
        return;
    list->BindAll(source, techniqueId);
    bound = true;
}

void NEffect::ClearTextureBindings()
{
    // The renderer is switched before the parameters are cleared. The walk below covers every set,
    // including the one under the null pass, and changes registry entries without a device call.
    NRenderer::GetInstance()->ForgetTechnique(mDeviceEffect);
    for (auto* node = mParamSets.GetFirst(); node != nullptr; node = node->Successor())
    {
        for (NEffectParamList* list : node->GetValue()->mLists)
        {
            for (NEffectParam* parameter : list->mParams)
                parameter->ClearTexture();
        }
    }
}
