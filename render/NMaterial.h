#pragma once
// Materials: what a renderable draws with. A material answers, for the
// renderer's technique id, the technique binding (effect and technique) to
// draw with, and sets the material-scope shader parameters through its
// parameter source. NMaterial keeps a default binding and a table of bindings
// by technique id, both filled when the material loads its effect; it does
// not own the bindings (the effect does). NPostMaterial feeds a named texture
// (a render target's, as a rule) to one texture parameter of a full-screen
// post-process pass.
//
// Ownership: the creator of a material owns it (a renderable's owner, the
// renderer's owned-object list, a registry). Main thread only.

#include "core/NTreeMap.h"
#include "render/NRenderPathAsset.h"
#include "entity/NShaderParamSource.h"

struct NTechniqueBinding;
class NMaterial;

class NMaterialInterface : public NRTTIClass<NRenderPathAsset, "NMaterialInterface">,
                           public NShaderParamSource,
                           public NAssetCreator
{
public:
    virtual NTechniqueBinding* GetTechnique(NHashedString techniqueId) const;
    // Drops the texture bindings of the effects it draws with.
    virtual void ResetBindings() {}
    // The object bound at the material-instance scope, or null.
    virtual NShaderParamSource* GetMaterialInstance() { return nullptr; }
    virtual NMaterial* AsMaterial() { return nullptr; }

    NRTTIBase* GetOwner() override { return this; }
    NAssetCreator* CreateCopy() const override;
};

class NMaterial : public NRTTIClass<NMaterialInterface, "NMaterial">
{
public:
    // The binding mapped to the id, else the default binding (may be null).
    NTechniqueBinding* GetTechnique(NHashedString techniqueId) const override;
    void ResetBindings() override;
    NMaterial* AsMaterial() override { return this; }
    virtual void OnFirstInstance() {}
    virtual void OnLastInstance() {}

    // A plain material with the same technique table and no default binding.
    NAssetCreator* CreateCopy() const override;

    NTechniqueBinding* mDefaultBinding = nullptr;                 // not owned
    NTreeMap<NHashedString, NTechniqueBinding*> mTechniques;      // not owned
};

class NPostMaterial : public NRTTIClass<NMaterial, "NPostMaterial">
{
public:
    // The source parameter gets the texture registered under the source
    // texture id; every other parameter goes to the base.
    bool SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin) override;

    NHashedString mSourceParamId;   // the texture parameter fed; null name: none
    NHashedString mSourceTextureId; // the texture fed to it
};
