#pragma once
// An effect: a named set of techniques, each a list of passes, each pass a
// linked program (NGLTechnique.h) with the shader parameters its technique
// files declare, sorted into four binding scopes:
//   0 material, 1 material instance, 2 renderable, 3 renderable instance.
// Drawing binds a scope by offering each of its parameters to the scope's
// parameter source (BindScope); the source sets the value through one of the
// parameter's setters, which upload it to the pass's program.
//
// Materials hold NTechniqueBinding records (an effect and one technique of
// it); the renderer switches effect and technique on them. The effect owns
// its device technique table, the bindings and the parameters.
//
// The technique-file reader makes the table and declares the parameters
// (AddParameter); the effect registry shares effects between materials.
// Main thread only, with the device's context current.

#include "core/NArray.h"
#include "core/NHashedString.h"
#include "core/NTreeMap.h"

#include <cstdint>

class NEffect;
class NGLPass;
class NGLTechnique;
class NGLTechniqueTable;
class NGLUniform;
class NMatrix;
class NRenderBackend;
class NShaderParamSource;

// Parameter type codes of technique-file declarations.
enum NEffectParamType : int32_t
{
    kParamTypeNone = 0,
    kParamTypeInt = 1,
    kParamTypeFloat = 2,
    kParamTypeVector = 3,
    kParamTypeMatrix = 4,
    kParamTypeBool = 5,
    kParamTypeTexture = 6,
};

// Binding scopes.
inline constexpr int32_t kScopeMaterial = 0;
inline constexpr int32_t kScopeMaterialInstance = 1;
inline constexpr int32_t kScopeRenderable = 2;
inline constexpr int32_t kScopeRenderableInstance = 3;
inline constexpr int32_t kScopeCount = 4;

struct NTechniqueBinding
{
    NEffect* mEffect = nullptr;
    NHashedString mTechniqueId;          // the technique's name, without regard to case
    NGLTechnique* mTechnique = nullptr;  // the device technique
};

// One declared parameter of one pass. The setters upload to the program of
// the pass, which must be current (it is, while the renderer draws the
// pass). A parameter without a uniform record (a texture parameter no
// sampler reads) takes no values.
class NEffectParam
{
public:
    NEffectParam(NGLUniform* uniform, NHashedString nameId, int32_t typeCode, int32_t elementCount, NGLPass* pass);
    // Leaves the texture-binding registry.
    virtual ~NEffectParam();
    NEffectParam(const NEffectParam&) = delete;
    NEffectParam& operator=(const NEffectParam&) = delete;

    // Same uniform, name, type and count; no pass.
    virtual NEffectParam* Clone() const;
    // The effect the parameter belongs to: its pass's; null without a pass.
    virtual NEffect* GetEffect() const;
    virtual void SetBool(bool value);
    virtual void SetBoolArray(const int32_t* values, int32_t count);
    virtual void SetInt(int32_t value);
    virtual void SetIntArray(const int32_t* values, int32_t count);
    virtual void SetFloat(float value);
    virtual void SetFloatArray(const float* values, int32_t count);
    // Shaped by the uniform's type: two, three or four components.
    virtual void SetVector(float x, float y, float z, float w);
    virtual void SetVectorArray(const float* values, int32_t count);
    // Row-major engine matrix; shaped by the uniform's type (2x2, 3x3, 4x4).
    virtual void SetMatrix(const NMatrix& matrix);
    virtual void SetMatrixArray(const float* values, int32_t count);
    // Binds the texture registered under textureId to every sampler this
    // parameter feeds.
    virtual void SetTexture(NHashedString textureId);
    // Forgets the texture binding (no device call).
    virtual void ClearTexture();

    NGLUniform* mUniform = nullptr;
    NHashedString mNameId;  // the parameter's name, without regard to case
    int32_t mTypeCode = kParamTypeNone;
    int32_t mElementCount = 0;
    NGLPass* mPass = nullptr;
};

// The parameters of one scope of one pass, owned.
class NEffectParamList
{
public:
    NEffectParamList() = default;
    virtual ~NEffectParamList() { Clear(); }
    NEffectParamList(const NEffectParamList&) = delete;
    NEffectParamList& operator=(const NEffectParamList&) = delete;

    // A list of clones of every parameter.
    virtual NEffectParamList* Clone() const;
    // Offers every parameter, in list order, to source.
    void BindAll(NShaderParamSource* source, NHashedString techniqueId);
    // Deletes every parameter.
    void Clear();

    NArray<NEffectParam*> mParams;
};

struct NEffectParamSet
{
    NEffectParamSet();
    ~NEffectParamSet();
    NEffectParamSet(const NEffectParamSet&) = delete;
    NEffectParamSet& operator=(const NEffectParamSet&) = delete;

    NEffectParamList* mLists[kScopeCount];
};

class NEffect
{
public:
    // Takes the device technique table (null: an effect without techniques),
    // makes a binding for every technique and a parameter set for every pass,
    // and makes each pass this effect's. Each pass's linked program (its
    // uniforms catalogued) then gets texture units for its sampler sections,
    // in ascending section-id order, and the parameters its "Uniforms"
    // section declares for uniforms the program uses (texture parameters
    // always).
    NEffect(NHashedString effectId, NGLTechniqueTable* deviceEffect);
    // Releases the device table and deletes bindings and parameters.
    virtual ~NEffect();
    NEffect(const NEffect&) = delete;
    NEffect& operator=(const NEffect&) = delete;

    // The binding of a technique name id, or null.
    NTechniqueBinding* FindParameter(NHashedString techniqueId) const;
    // Appends a declared parameter to a scope of its pass (which must be one
    // of this effect's); the effect owns it from now on.
    void AddParameter(NEffectParam* parameter, int32_t scope);
    // Offers the scope's parameters of pass to source; sets bound when the
    // scope has any.
    void BindScope(NShaderParamSource* source, bool& bound, NGLPass* pass, int32_t scope, NHashedString techniqueId);
    // This effect's device effect becomes the renderer's current one, with
    // no technique and no pass; then every parameter forgets its texture.
    void ClearTextureBindings();

    // The parameters a pass binds: its own set, or the effect-wide set
    // under the null pass for an effect whose parameters are the effect's.
    virtual NEffectParamSet* GetParamSet(NGLPass* pass) const;
    // The device's reset: what the effect holds of the device's surfaces is
    // released before it and made again after it. Programs survive a reset.
    virtual void OnLostDevice() {}
    virtual void OnResetDevice() {}
    NHashedString GetEffectId() const { return mEffectId; }
    NGLTechniqueTable* GetDeviceEffect() const { return mDeviceEffect; }

private:
    void ScanSamplers(NGLPass& pass, NRenderBackend& backend);
    void ScanDeclarations(NGLPass& pass, NRenderBackend& backend);

    NTreeMap<NGLPass*, NEffectParamSet*> mParamSets; // one per pass, one under the null pass
    NHashedString mEffectId;
    NGLTechniqueTable* mDeviceEffect = nullptr;
    NTreeMap<NHashedString, NTechniqueBinding*> mBindings; // owned
};
