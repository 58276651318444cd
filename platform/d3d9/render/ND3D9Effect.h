#pragma once
// An effect of the Direct3D build: a compiled effect file (".fxo") loaded
// through D3DX, its techniques by hashed name, and its parameters sorted into
// the four binding scopes by their annotations:
//   "Scope" (string): "MatInst" material instance, "Renderable" renderable,
//   "RendInst" or "Instance" renderable instance, anything else unchanged;
//   "AutoGen" (bool): registered only when TRUE; registered when absent;
// names compared without regard to case, the last annotation of a kind
// winning, material scope without one. Floats, ints and bools (scalars),
// vectors, matrices and plain textures are registered; samplers, strings and
// typed textures are not; a struct is not, but each of its members is scanned
// as a parameter of its own. Main thread only.

#include "core/NArray.h"
#include "core/NHashedString.h"
#include "core/NTreeMap.h"
#include "platform/d3d9/d3d/D3DX.h"

#include <cstdint>

class ND3D9Effect
{
public:
    // Kinds as the engine's parameter types number them.
    enum Kind : int32_t
    {
        kInt = 1,
        kFloat = 2,
        kVector = 3,
        kMatrix = 4,
        kBool = 5,
        kTexture = 6,
    };

    struct Param
    {
        D3DXHANDLE mHandle = nullptr; // by name at the top level of the effect
        NHashedString mNameId;
        int32_t mKind = 0;
        int32_t mElementCount = 0; // 0 for a non-array and for textures
    };

    // Takes the effect's reference and scans it.
    explicit ND3D9Effect(ID3DXEffect* effect);
    ~ND3D9Effect();
    ND3D9Effect(const ND3D9Effect&) = delete;
    ND3D9Effect& operator=(const ND3D9Effect&) = delete;

    // Reads fileName through the stream manager and makes its effect on
    // device; null when the file is missing or no effect can be made, after
    // the "Shader Compilation Error" box with D3DX's reason (or "Error
    // loading effect file" without one).
    static ID3DXEffect* CreateEffect(IDirect3DDevice9* device, const char* fileName);

    ID3DXEffect* GetEffect() const { return mEffect; }
    const NArray<Param>& GetParams(int32_t scope) const { return mParams[scope]; }
    // The technique's handle; null when the effect has none of that name.
    D3DXHANDLE FindTechnique(NHashedString nameId) const;

private:
    void LoadEffectParams();
    void ScanParameter(D3DXHANDLE parent, UINT index);
    void AddParameter(const char* name, int32_t scope, int32_t kind, int32_t elementCount);

    ID3DXEffect* mEffect = nullptr;
    NArray<Param> mParams[4];
    NTreeMap<NHashedString, D3DXHANDLE> mTechniques;
};
