/*
 * Loads compiled effect files through D3DX and presents their techniques, passes and parameters as
 * the renderer's own records. Construction first builds the technique table for the base class,
 * then walks the parameters and registers those of a supported kind, each under a scope read from
 * its annotations. The parameter setters write straight into a D3DX effect, found through the
 * renderer's current device effect and not through the parameter's owner. The renderer must
 * therefore have made the effect current before values are set; without a current D3DX effect a
 * setter does nothing. The D3DX effect belongs to its effect record, which releases it on
 * destruction, while parameters hold plain pointers and handles into it.
 */
#include "d3d9/backend/render/ND3D9Effect.h"

#include "core/NLog.h"
#include "core/NMatrix.h"
#include "core/TextFormat.h"
#include "d3d9/backend/render/ND3D9Device.h"
#include "data/NStreamMgr.h"
#include "platform/Platform.h"
#include "render/NGLTechnique.h"
#include "render/NRenderTarget.h"
#include "render/NRenderer.h"
#include "render/NTexture.h"
#include "render/VertexUsage.h"

#include <cstring>
#include <memory>
#include <strings.h>

namespace
{
// 16,777,216 bytes; a larger file is not read at all and ends in the load error.
constexpr int32_t kMaxEffectFileBytes = 16 * 1024 * 1024;

// Matches without regard to case. A missing or unknown text gives back the scope passed in, so it
// cannot undo one already found: "renderable" gives 2, and an unknown word after it still leaves
// 2.
int32_t ScopeOf(const char* value, int32_t scope)
{
    if (!value)
        return scope;
    if (strcasecmp(value, "MatInst") == 0)
        return 1;
    if (strcasecmp(value, "Renderable") == 0)
        return 2;
    if (strcasecmp(value, "RendInst") == 0 || strcasecmp(value, "Instance") == 0)
        return 3;
    return scope;
}

// The kind a parameter is registered with; 0: not registered.
int32_t KindOf(const D3DXPARAMETER_DESC& desc)
{
    switch (desc.Class)
    {
    case D3DXPC_SCALAR:
        return desc.Type == D3DXPT_FLOAT ? ND3D9Effect::kFloat
               : desc.Type == D3DXPT_INT ? ND3D9Effect::kInt
               : desc.Type == D3DXPT_BOOL ? ND3D9Effect::kBool
                                          : 0;
    // Vectors and matrices are taken whatever their component type, unlike scalars, where a type
    // other than float, int or bool is not registered.
    case D3DXPC_VECTOR:
        return ND3D9Effect::kVector;
    case D3DXPC_MATRIX_ROWS:
    case D3DXPC_MATRIX_COLUMNS:
        return ND3D9Effect::kMatrix;
    case D3DXPC_OBJECT:
        return desc.Type == D3DXPT_TEXTURE ? ND3D9Effect::kTexture : 0;
    default:
        return 0;
    }
}
// The engine's vertex usage of a declared vertex input; none for an input
// no stream of the engine feeds.
uint32_t VertexUsageOf(const D3DXSEMANTIC& input)
{
    // Searches the same table the vertex declarations are built from, so shader inputs and streams
    // cannot disagree on a usage. Stream 0 and 4 components are mere fillers: only the usage and
    // its index are compared. An input declared as texture coordinate 3 finds the engine usage
    // whose element has that semantic with index 3.
    for (uint32_t usage = kVertexUsagePosition; usage <= kVertexUsageBlendWeight; ++usage)
    {
        const D3DVERTEXELEMENT9 element = ND3D9Device::DeclarationElement(0, usage, 4);
        if (element.Usage == input.Usage && element.UsageIndex == input.UsageIndex)
            return usage;
    }
    return kVertexUsageNone;
}

// The renderer's records of the effect's techniques and passes, by their
// names; the passes draw through the effect, so they hold no program. A pass
// knows the vertex inputs its vertex shader declares.
NGLTechniqueTable* TechniqueTable(ID3DXEffect* effect)
{
    if (!effect)
        return nullptr;
    auto* table = new ND3D9TechniqueTable(effect);
    D3DXEFFECT_DESC desc{};
    effect->GetDesc(&desc);
    for (UINT i = 0; i < desc.Techniques; ++i)
    {
        const D3DXHANDLE handle = effect->GetTechnique(i);
        D3DXTECHNIQUE_DESC techniqueDesc{};
        // A technique that cannot be described or has no name gets no record, as the records are
        // found by name.
        if (effect->GetTechniqueDesc(handle, &techniqueDesc) < 0 || !techniqueDesc.Name)
            continue;
        auto* technique = new NGLTechnique();
        technique->mName = techniqueDesc.Name;
        for (UINT p = 0; p < techniqueDesc.Passes; ++p)
        {
            D3DXPASS_DESC passDesc{};
            // The pass record is added even when its description cannot be read, so a pass's place
            // in the list stays equal to its index in the effect.
            auto* pass = new ND3D9Pass();
            if (effect->GetPassDesc(effect->GetPass(handle, p), &passDesc) >= 0)
            {
                if (passDesc.Name)
                    pass->mName = passDesc.Name;
                D3DXSEMANTIC inputs[MAXD3DDECLLENGTH];
                UINT count = 0;
                // When D3DX cannot list the inputs this stays false, and the device then treats
                // the pass as reading every usage.
                pass->mInputsKnown =
                    D3DXGetShaderInputSemantics(passDesc.pVertexShaderFunction, inputs, &count) >= 0;
                for (UINT i = 0; i < count; ++i)
                {
                    const uint32_t usage = VertexUsageOf(inputs[i]);
                    // One bit per usage: usage 3 sets bit value 8. Inputs that no engine stream
                    // feeds are left out of the mask.
                    if (usage < kVertexUsageNone)
                        pass->mInputs |= 1u << usage;
                }
            }
            technique->mPasses.Add(pass);
        }
        table->mTechniques.Add(technique);
    }
    return table;
}

// The D3DX effect of the renderer's current device effect, if it is one of
// these.
ID3DXEffect* CurrentEffect()
{
    NRenderer* renderer = NRenderer::GetExisting();
    // The cast gives null both for no current effect and for a technique table of another kind, so
    // callers need only one null test.
    const auto* table = renderer ? dynamic_cast<const ND3D9TechniqueTable*>(renderer->GetCurrentDeviceEffect())
                                 : nullptr;
    return table ? table->mEffect : nullptr;
}
} // namespace

// The base class is initialised before mEffect, so the table is built from the argument and not
// from the member. The constructor adds no reference: it takes over the caller's, and the
// destructor gives it back.
ND3D9Effect::ND3D9Effect(NHashedString effectId, ID3DXEffect* effect)
    : NEffect(effectId, TechniqueTable(effect)), mEffect(effect)
{
    if (mEffect)
        LoadEffectParams();
}

ND3D9Effect::~ND3D9Effect()
{
    // The renderer drops its pointers to this effect first, while the D3DX object behind them
    // still exists.
    if (NRenderer* renderer = NRenderer::GetExisting())
        renderer->ForgetEffect(this);
    if (mEffect)
        mEffect->Release();
}

ID3DXEffect* ND3D9Effect::CreateEffect(IDirect3DDevice9* device, const char* fileName)
{
    NStreamMgr* streams = NStreamMgr::GetInstance();
    // A null name gives size -1, which fails the range test below, so result keeps its initial
    // failure code and the error path runs.
    const int32_t size = fileName ? streams->GetFileSize(fileName) : -1;
    std::unique_ptr<char[]> buffer;
    int32_t read = -1;
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    HRESULT result = D3DXERR_INVALIDDATA;
    if (size >= 0 && size <= kMaxEffectFileBytes && streams->ReadFile(fileName, false, read, buffer) && read >= 0)
    {
        // D3DX is handed the file and a zero byte after it.
        std::unique_ptr<char[]> text(new char[size_t(read) + 1]);
        // Copies the count actually read, not the size asked for earlier: 100 bytes read become a
        // block of 101 with the last one zero.
        std::memcpy(text.get(), buffer.get(), size_t(read));
        text[size_t(read)] = 0;
        result = D3DXCreateEffect(device, text.get(), UINT(read) + 1, nullptr, nullptr, 0, nullptr, &effect, &errors);
    }
    if (result < 0)
    {
        const char* reason = errors ? static_cast<const char*>(errors->GetBufferPointer()) : nullptr;
        // No error buffer means the file was not read or D3DX gave no text, so a general reason is
        // used. A buffer with empty text shows no box and writes no log line, but the result is
        // still null.
        if (!errors)
            reason = "Error loading effect file";
        if (reason && reason[0])
        {
            WriteLogLine(FormatTempString("Shader Compilation Error: %s: %s", fileName ? fileName : "", reason));
            PlatformShowMessageBox("Shader Compilation Error", reason, PlatformBoxIcon::kError);
        }
        effect = nullptr;
    }
    // The buffer is released last because reason points into its memory.
    if (errors)
        errors->Release();
    return effect;
}

D3DXHANDLE ND3D9Effect::FindTechnique(NHashedString nameId) const
{
    return mTechniques.Find(nameId);
}

void ND3D9Effect::LoadEffectParams()
{
    D3DXEFFECT_DESC desc{};
    mEffect->GetDesc(&desc);
    // Only top-level parameters are started here; members of structures are reached by recursion.
    for (UINT i = 0; i < desc.Parameters; ++i)
        ScanParameter(nullptr, i);
    for (UINT i = 0; i < desc.Techniques; ++i)
    {
        const D3DXHANDLE technique = mEffect->GetTechnique(i);
        D3DXTECHNIQUE_DESC techniqueDesc{};
        if (mEffect->GetTechniqueDesc(technique, &techniqueDesc) < 0)
            continue;
        // Keyed by the hash of the name, so that BeginTechnique can go from a technique id to a
        // D3DX handle without the text.
        mTechniques.Set(NHashedString::FromText(techniqueDesc.Name),
                           mEffect->GetTechniqueByName(techniqueDesc.Name));
    }
}

void ND3D9Effect::ScanParameter(D3DXHANDLE parent, UINT index)
{
    const D3DXHANDLE handle = mEffect->GetParameter(parent, index);
    D3DXPARAMETER_DESC desc{};
    if (mEffect->GetParameterDesc(handle, &desc) < 0)
        return;
    // Without annotations a parameter is registered with scope 0. Each call starts from these
    // defaults, so a structure's scope is not handed down to its members.
    int32_t scope = 0;
    bool registered = true;
    for (UINT i = 0; i < desc.Annotations; ++i)
    {
        const D3DXHANDLE annotation = mEffect->GetAnnotation(handle, i);
        D3DXPARAMETER_DESC annotationDesc{};
        if (mEffect->GetParameterDesc(annotation, &annotationDesc) < 0 || !annotationDesc.Name)
            continue;
        if (strcasecmp(annotationDesc.Name, "Scope") == 0 && annotationDesc.Class == D3DXPC_OBJECT &&
            annotationDesc.Type == D3DXPT_STRING)
        {
            LPCSTR value = nullptr;
            if (mEffect->GetString(annotation, &value) >= 0)
                scope = ScopeOf(value, scope);
        }
        else if (strcasecmp(annotationDesc.Name, "AutoGen") == 0 && annotationDesc.Class == D3DXPC_SCALAR &&
                 annotationDesc.Type == D3DXPT_BOOL)
        {
            BOOL value = FALSE;
            // AutoGen set to false keeps the parameter out of the set; a value that cannot be read
            // leaves the earlier decision standing.
            if (mEffect->GetBool(annotation, &value) >= 0)
                registered = value == TRUE;
        }
    }
    const int32_t kind = KindOf(desc);
    if (registered && kind != 0 && desc.Name)
    {
        // The element count is 0 for a plain value and the array length otherwise, so a float
        // array of 4 gives 4; textures are registered with 0 in either case.
        AddParameter(new ND3D9EffectParam(this, mEffect->GetParameterByName(nullptr, desc.Name),
                                          NHashedString::FromText(desc.Name), kind,
                                          kind == kTexture ? 0 : int32_t(desc.Elements)),
                     scope);
    }
    // A structure has kind 0 and is not registered itself, but its members are scanned even when
    // its own AutoGen is false.
    if (desc.Class == D3DXPC_STRUCT)
    {
        for (UINT i = 0; i < desc.StructMembers; ++i)
            ScanParameter(handle, i);
    }
}

NEffectParamSet* ND3D9Effect::GetParamSet(NGLPass* /*pass*/) const
{
    // The pass is ignored: values are set on the effect as a whole, so its passes share one
    // parameter set.
    return NEffect::GetParamSet(nullptr);
}

void ND3D9Effect::OnLostDevice()
{
    // Must run before the device's Reset, which fails while default-pool objects live;
    // OnResetDevice follows only after a Reset that succeeded.
    if (mEffect)
        mEffect->OnLostDevice();
}

void ND3D9Effect::OnResetDevice()
{
    if (mEffect)
        mEffect->OnResetDevice();
}

ND3D9EffectParam::ND3D9EffectParam(ND3D9Effect* effect, D3DXHANDLE handle, NHashedString nameId, int32_t kind,
                                   int32_t elementCount)
    : NEffectParam(nullptr, nameId, kind, elementCount, nullptr), mEffect(effect), mHandle(handle)
{
}

NEffectParam* ND3D9EffectParam::Clone() const
{
    // The copy shares the owner and the D3DX handle and carries no value, so it too is usable only
    // while the owner lives.
    return new ND3D9EffectParam(mEffect, mHandle, mNameId, mTypeCode, mElementCount);
}

NEffect* ND3D9EffectParam::GetEffect() const
{
    return mEffect;
}

void ND3D9EffectParam::SetBool(bool value)
{
    // The handle came from this parameter's own effect but is used on the current one, so the two
    // must be the same effect. This holds for the setters below as well.
    if (ID3DXEffect* effect = CurrentEffect())
        effect->SetBool(mHandle, value ? TRUE : FALSE);
}

void ND3D9EffectParam::SetBoolArray(const int32_t* values, int32_t count)
{
    if (ID3DXEffect* effect = CurrentEffect())
        effect->SetBoolArray(mHandle, values, UINT(count));
}

void ND3D9EffectParam::SetInt(int32_t value)
{
    if (ID3DXEffect* effect = CurrentEffect())
        effect->SetInt(mHandle, value);
}

void ND3D9EffectParam::SetIntArray(const int32_t* values, int32_t count)
{
    if (ID3DXEffect* effect = CurrentEffect())
        effect->SetIntArray(mHandle, values, UINT(count));
}

void ND3D9EffectParam::SetFloat(float value)
{
    if (ID3DXEffect* effect = CurrentEffect())
        effect->SetFloat(mHandle, value);
}

void ND3D9EffectParam::SetFloatArray(const float* values, int32_t count)
{
    if (ID3DXEffect* effect = CurrentEffect())
        effect->SetFloatArray(mHandle, values, UINT(count));
}

void ND3D9EffectParam::SetVector(float x, float y, float z, float w)
{
    const D3DXVECTOR4 value{x, y, z, w};
    if (ID3DXEffect* effect = CurrentEffect())
        effect->SetVector(mHandle, &value);
}

void ND3D9EffectParam::SetVectorArray(const float* values, int32_t count)
{
    // count is in vectors, not floats: a count of 3 reads 12 consecutive floats.
    if (ID3DXEffect* effect = CurrentEffect())
        effect->SetVectorArray(mHandle, reinterpret_cast<const D3DXVECTOR4*>(values), UINT(count));
}

void ND3D9EffectParam::SetMatrix(const NMatrix& matrix)
{
    // The 16 floats are passed on as they lie, without a transpose.
    if (ID3DXEffect* effect = CurrentEffect())
        effect->SetMatrix(mHandle, reinterpret_cast<const D3DXMATRIX*>(matrix.m));
}

void ND3D9EffectParam::SetMatrixArray(const float* values, int32_t count)
{
    // count is in matrices of 16 floats each, so a count of 2 reads 32 floats.
    if (ID3DXEffect* effect = CurrentEffect())
        effect->SetMatrixArray(mHandle, reinterpret_cast<const D3DXMATRIX*>(values), UINT(count));
}

void ND3D9EffectParam::SetTexture(NHashedString textureId)
{
    ID3DXEffect* effect = CurrentEffect();
    // Leaves before the texture manager is told, so its record of the binding does not change when
    // nothing is set.
    if (!effect)
        return;
    NTextureMgr* textures = NTextureMgr::GetInstance();
    if (textureId == gNullNameId)
    {
        // The null id is a real request to unbind: the manager records it and the sampler is
        // emptied.
        textures->BindParam(this, textureId);
        effect->SetTexture(mHandle, nullptr);
        return;
    }
    NTexture* texture = textures->Find(textureId);
    // An unknown id differs from the null id: the previous texture and its recorded binding both
    // stay.
    if (!texture)
        return;
    textures->BindParam(this, textureId);
    IDirect3DTexture9* d3d = ND3D9Device::GetD3DTexture(texture->mDeviceTexture);
    NRenderTarget* target = texture->GetRenderTarget();
    // Lower mip levels of a render target are made only when it is next bound for reading.
    // Clearing the flag means that binding it again to further samplers does not repeat the work
    // until the target is marked dirty again.
    if (d3d && target && target->mMips && target->mMipsDirty)
    {
        d3d->GenerateMipSubLevels();
        target->mMipsDirty = false;
    }
    // A cube map has no 2-D texture: its cube texture is what the sampler reads.
    effect->SetTexture(mHandle, ND3D9Device::GetBoundTexture(texture->mDeviceTexture));
}

void ND3D9EffectParam::ClearTexture()
{
    // The base class step runs for every kind of parameter; only a texture parameter goes on to
    // empty its sampler in the current effect.
    NEffectParam::ClearTexture();
    if (mTypeCode != kParamTypeTexture)
        return;
    if (ID3DXEffect* effect = CurrentEffect())
        effect->SetTexture(mHandle, nullptr);
}
