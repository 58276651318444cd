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
// as a parameter of its own.
//
// The parameters are the effect's, not a pass's: every pass binds the one
// set. Their setters, clearing a texture too, act on the renderer's current
// device effect, not on the parameter's own, and do nothing when there is
// none. Drawing makes the drawn effect current (the device's technique
// brackets begin and end its techniques and passes); clearing an effect's
// texture bindings, and taking back a texture one of its parameters holds,
// make that effect current first. Main thread only.

#include "core/NHashedString.h"
#include "core/NTreeMap.h"
#include "d3d9/layer/d3d/D3DX.h"
#include "render/NEffect.h"
#include "render/NGLTechnique.h"

#include <cstdint>

class ND3D9Effect : public NEffect
{
public:
    // Kinds as the engine's parameter types number them.
    enum Kind : int32_t
    {
        kInt = kParamTypeInt,
        kFloat = kParamTypeFloat,
        kVector = kParamTypeVector,
        kMatrix = kParamTypeMatrix,
        kBool = kParamTypeBool,
        kTexture = kParamTypeTexture,
    };

    // Takes the effect's reference (null: an effect without techniques) and
    // scans it.
    ND3D9Effect(NHashedString effectId, ID3DXEffect* effect);
    ~ND3D9Effect() override;

    // Reads fileName through the stream manager and makes its effect on
    // device; null when the file is missing or no effect can be made, after
    // the "Shader Compilation Error" box with D3DX's reason (or "Error
    // loading effect file" without one).
    static ID3DXEffect* CreateEffect(IDirect3DDevice9* device, const char* fileName);

    ID3DXEffect* GetEffect() const { return mEffect; }
    // The technique's handle; null when the effect has none of that name.
    D3DXHANDLE FindTechnique(NHashedString nameId) const;
    // Every pass binds the effect-wide set.
    NEffectParamSet* GetParamSet(NGLPass* pass) const override;
    void OnLostDevice() override;
    void OnResetDevice() override;

private:
    void LoadEffectParams();
    void ScanParameter(D3DXHANDLE parent, UINT index);

    ID3DXEffect* mEffect = nullptr;
    NTreeMap<NHashedString, D3DXHANDLE> mTechniques;
};

// The renderer's records of such an effect's techniques and passes, which
// the effect owns as its device effect; they name the D3DX effect that the
// parameters' setters act on while it is the renderer's current one.
class ND3D9TechniqueTable : public NGLTechniqueTable
{
public:
    explicit ND3D9TechniqueTable(ID3DXEffect* effect) : mEffect(effect) {}

    ID3DXEffect* mEffect = nullptr; // the owning effect's reference
};

// A pass of such an effect: the vertex usages its vertex shader declares as
// inputs, when the effect tells them.
class ND3D9Pass : public NGLPass
{
public:
    // Every usage while the inputs are not known.
    bool Reads(uint32_t usage) const { return !mInputsKnown || (usage < 32 && ((mInputs >> usage) & 1) != 0); }

    bool mInputsKnown = false;
    uint32_t mInputs = 0; // a bit for each vertex usage (VertexUsage.h)
};

// One registered parameter, by its handle at the top level of its effect.
class ND3D9EffectParam : public NEffectParam
{
public:
    ND3D9EffectParam(ND3D9Effect* effect, D3DXHANDLE handle, NHashedString nameId, int32_t kind,
                     int32_t elementCount);

    NEffectParam* Clone() const override;
    NEffect* GetEffect() const override;
    void SetBool(bool value) override;
    void SetBoolArray(const int32_t* values, int32_t count) override;
    void SetInt(int32_t value) override;
    void SetIntArray(const int32_t* values, int32_t count) override;
    void SetFloat(float value) override;
    void SetFloatArray(const float* values, int32_t count) override;
    void SetVector(float x, float y, float z, float w) override;
    void SetVectorArray(const float* values, int32_t count) override;
    void SetMatrix(const NMatrix& matrix) override;
    void SetMatrixArray(const float* values, int32_t count) override;
    // Records the binding, then hands the effect the texture's Direct3D
    // texture; the null id hands it none, an id the registry does not hold
    // changes nothing.
    void SetTexture(NHashedString textureId) override;
    // Records no binding; a texture parameter is handed no texture.
    void ClearTexture() override;

    ND3D9Effect* mEffect = nullptr; // the owner, which the parameter does not outlive
    D3DXHANDLE mHandle = nullptr;
};
