/*
 * Loads a D3DX effect from a file and builds lookup tables over its techniques and parameters.
 * CreateEffect reads and compiles the text and returns a bare effect, or null after reporting the
 * failure; an object built on that effect takes it over and fills its tables at once. Parameters
 * are walked recursively through structures, and annotations decide which scope list each one
 * joins and whether it is registered. Techniques are found afterwards by hashed name.
 */
#include "platform/d3d9/render/ND3D9Effect.h"

#include "core/NLog.h"
#include "core/TextFormat.h"
#include "data/NStreamMgr.h"
#include "platform/Platform.h"

#include <cstring>
#include <memory>
#include <strings.h>

namespace
{
constexpr int32_t kMaxEffectFileBytes = 16 * 1024 * 1024;

// Compares without regard to case and returns the given scope for a missing or unknown value, so
// "rendinst" gives 3 while a misspelt name leaves a parameter at its default of 0. The result
// indexes mParams, so a new scope needs a list there as well.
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
    case D3DXPC_VECTOR:
        return ND3D9Effect::kVector;
    // Both matrix layouts share one kind, so the row or column order can't be told from the
    // registered kind.
    case D3DXPC_MATRIX_ROWS:
    case D3DXPC_MATRIX_COLUMNS:
        return ND3D9Effect::kMatrix;
    case D3DXPC_OBJECT:
        return desc.Type == D3DXPT_TEXTURE ? ND3D9Effect::kTexture : 0;
    // Structures end here as well: they aren't registered themselves, but ScanParameter still goes
    // through their members.
    default:
        return 0;
    }
}
} // namespace

// Takes over the caller's reference without adding one, and the destructor releases it. A null
// effect, as CreateEffect returns on failure, is accepted and nothing is scanned.
ND3D9Effect::ND3D9Effect(ID3DXEffect* effect) : mEffect(effect)
{
    if (mEffect)
        LoadEffectParams();
}

ND3D9Effect::~ND3D9Effect()
{
    if (mEffect)
        mEffect->Release();
}

ID3DXEffect* ND3D9Effect::CreateEffect(IDirect3DDevice9* device, const char* fileName)
{
    NStreamMgr* streams = NStreamMgr::GetInstance();
    const int32_t size = fileName ? streams->GetFileSize(fileName) : -1;
    std::unique_ptr<char[]> buffer;
    int32_t read = -1;
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    // Starting from a failure code sends a null name, a missing or oversized file and a failed
    // read down the same reporting path as a compile error.
    HRESULT result = D3DXERR_INVALIDDATA;
    if (size >= 0 && size <= kMaxEffectFileBytes && streams->ReadFile(fileName, false, read, buffer) && read >= 0)
    {
        // D3DX is handed the file and a zero byte after it.
        std::unique_ptr<char[]> text(new char[size_t(read) + 1]);
        std::memcpy(text.get(), buffer.get(), size_t(read));
        text[size_t(read)] = 0;
        // The length counts the added zero byte: a file of 100 bytes is passed as 101.
        result = D3DXCreateEffect(device, text.get(), UINT(read) + 1, nullptr, nullptr, 0, nullptr, &effect, &errors);
    }
    if (result < 0)
    {
        const char* reason = errors ? static_cast<const char*>(errors->GetBufferPointer()) : nullptr;
        // With no error buffer a general text stands in; a buffer holding an empty string shows
        // and logs nothing.
        if (!errors)
            reason = "Error loading effect file";
        if (reason && reason[0])
        {
            WriteLogLine(FormatTempString("Shader Compilation Error: %s: %s", fileName ? fileName : "", reason));
            PlatformShowMessageBox("Shader Compilation Error", reason, PlatformBoxIcon::kError);
        }
        effect = nullptr;
    }
    // Released only after the message is shown, because reason points into this buffer. It sits
    // outside the failure branch since D3DX can also return warnings when compilation succeeds.
    if (errors)
        errors->Release();
    return effect;
}

D3DXHANDLE ND3D9Effect::FindTechnique(NHashedString nameId) const
{
    // The handle belongs to mEffect and is good only while this object keeps the effect alive.
    return mTechniques.Find(nameId);
}

void ND3D9Effect::LoadEffectParams()
{
    D3DXEFFECT_DESC desc{};
    mEffect->GetDesc(&desc);
    for (UINT i = 0; i < desc.Parameters; ++i)
        ScanParameter(nullptr, i);
    for (UINT i = 0; i < desc.Techniques; ++i)
    {
        const D3DXHANDLE technique = mEffect->GetTechnique(i);
        D3DXTECHNIQUE_DESC techniqueDesc{};
        // A technique that can't be described has no name to file it under, so it is left out and
        // the rest are still loaded.
        if (mEffect->GetTechniqueDesc(technique, &techniqueDesc) < 0)
            continue;
        mTechniques.Set(NHashedString::FromText(techniqueDesc.Name),
                           mEffect->GetTechniqueByName(techniqueDesc.Name));
    }
}

// A null parent addresses the effect's top-level parameters; a structure's handle addresses its
// members. Annotations are read before registering because they settle the scope and may exclude
// the parameter.
void ND3D9Effect::ScanParameter(D3DXHANDLE parent, UINT index)
{
    const D3DXHANDLE handle = mEffect->GetParameter(parent, index);
    D3DXPARAMETER_DESC desc{};
    if (mEffect->GetParameterDesc(handle, &desc) < 0)
        return;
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
            // AutoGen set to false keeps out only this parameter; the members of a structure are
            // still scanned, each by its own annotations.
            if (mEffect->GetBool(annotation, &value) >= 0)
                registered = value == TRUE;
        }
    }
    const int32_t kind = KindOf(desc);
    // Elements is the array length, 0 for a plain parameter: float4 x[8] is stored with 8, float4
    // x with 0, and textures with 0 in either case.
    if (registered && kind != 0 && desc.Name)
        AddParameter(desc.Name, scope, kind, kind == kTexture ? 0 : int32_t(desc.Elements));
    if (desc.Class == D3DXPC_STRUCT)
    {
        for (UINT i = 0; i < desc.StructMembers; ++i)
            ScanParameter(handle, i);
    }
}

// The scope picks the list with no range check here, so it must be one of the values 0 to 3 that
// ScanParameter gets from ScopeOf.
void ND3D9Effect::AddParameter(const char* name, int32_t scope, int32_t kind, int32_t elementCount)
{
    Param param;
    param.mHandle = mEffect->GetParameterByName(nullptr, name);
    param.mNameId = NHashedString::FromText(name);
    param.mKind = kind;
    param.mElementCount = elementCount;
    mParams[scope].Add(param);
}
