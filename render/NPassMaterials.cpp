/*
 * Builds the materials for the last two full-screen passes and answers their shader parameters.
 * Each constructor loads its effect under a fixed id and the destructor releases it under the same
 * id. When an effect parameter is bound, SetShaderParam compares its name id with those it knows,
 * sets the value from the application's current state, and hands other names to NPostMaterial.
 * CreateEnginePassMaterial turns a class name into a new material through a small table of
 * creators.
 */
#include "render/NPassMaterials.h"

#include "app/NAppDrawing.h"
#include "app/NAppScreen.h"
#include "render/NEffect.h"
#include "render/NShaderMgr.h"

#include <cmath>

namespace
{
NHashedString Id(const char* text)
{
    return NHashedString::FromText(text);
}

// The id is hashed on the first call and kept, so the constructor and destructor name the same
// effect.
NHashedString FinalPassEffectId()
{
    static const NHashedString id = Id("__Final_Pass Shader");
    return id;
}

NHashedString PreHUDPassEffectId()
{
    static const NHashedString id = Id("__PreHUD_Pass Shader");
    return id;
}

// The application may make the material, but only an NPostMaterial is let through. Anything else
// is deleted here, since no one else holds it; deleting null does nothing.
NMaterial* CreatePreHUDPassMaterialChecked()
{
    NAppDrawing* app = NAppDrawing::Get();
    NMaterial* material = app ? app->CreatePreHUDPassMaterial() : nullptr;
    if (DynamicCast<NPostMaterial>(material))
        return material;
    delete material;
    return nullptr;
}

NMaterial* CreateFinalPassMaterial()
{
    return new NFinalPassMaterial();
}
} // namespace

NFinalPassMaterial::NFinalPassMaterial()
{
    mEffect = LoadMaterialEffect(*this, FinalPassEffectId(), "__VELK_Final_Pass.fxo",
                                 FixedName<"FinalPassTechnique_NoEffects">());
}

NFinalPassMaterial::~NFinalPassMaterial()
{
    // The pointer is dropped before the release, after which the effect may be gone.
    mEffect = nullptr;
    ReleaseMaterialEffect(FinalPassEffectId());
}

// The fast flag is tested first and overrides brightness: fast with 0.2 gives the Fast technique,
// while -0.3 without it gives FinalPassTechnique, because the sign is ignored.
NTechniqueBinding* NFinalPassMaterial::SelectTechnique(float brightness, bool fast)
{
    const NHashedString name = fast                           ? FixedName<"FinalPassTechnique_Fast">()
                               : std::fabs(brightness) > 0.0f ? FixedName<"FinalPassTechnique">()
                                                              : FixedName<"FinalPassTechnique_NoEffects">();
    NTechniqueBinding* binding = mEffect ? mEffect->FindParameter(name) : nullptr;
    if (binding)
        mDefaultBinding = binding;
    return binding;
}

bool NFinalPassMaterial::SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin)
{
    static const NHashedString kBackbuffer = Id("FinalPassBackbuffer");
    static const NHashedString kBrightness = Id("Brightness");
    static const NHashedString kFinalTexture = Id("__VELK_Final_Pass_Texture");

    if (parameter->mNameId == kBackbuffer)
        parameter->SetTexture(kFinalTexture);
    else if (parameter->mNameId == kBrightness)
    {
        NAppScreen* app = NAppScreen::Get();
        // Without an application the factor is a neutral 1.
        parameter->SetFloat(app ? app->GetBrightnessFactor() : 1.0f);
    }
    else
        return NPostMaterial::SetShaderParam(parameter, techniqueId, origin);
    return true;
}

NPreHUDPassMaterial::NPreHUDPassMaterial()
{
    LoadMaterialEffect(*this, PreHUDPassEffectId(), "__VELK_PreHUD_Pass.fxo", FixedName<"PreHUDPassTechnique">());
}

NPreHUDPassMaterial::~NPreHUDPassMaterial()
{
    ReleaseMaterialEffect(PreHUDPassEffectId());
}

bool NPreHUDPassMaterial::SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin)
{
    static const NHashedString kBackbuffer = Id("PreHUDPassBackbuffer");
    static const NHashedString kPixel = Id("rcpFrame");
    static const NHashedString kFade = Id("FadeOut");
    static const NHashedString kPreHUDTexture = Id("__VELK_PreHUD_Pass_Texture");

    NAppScreen* app = NAppScreen::Get();
    if (parameter->mNameId == kBackbuffer)
        parameter->SetTexture(kPreHUDTexture);
    else if (parameter->mNameId == kPixel)
    {
        // Read at every bind, so a new resolution shows at once.
        const float width = app && app->GetChosenWidth() > 0 ? static_cast<float>(app->GetChosenWidth()) : 1.0f;
        // A missing application or a size of 0 counts as 1, which avoids a division by zero. At
        // 1280 x 720 the vector is (0.00078125, 0.00138889, 0, 0).
        const float height = app && app->GetChosenHeight() > 0 ? static_cast<float>(app->GetChosenHeight()) : 1.0f;
        parameter->SetVector(1.0f / width, 1.0f / height, 0.0f, 0.0f);
    }
    else if (parameter->mNameId == kFade)
        parameter->SetFloat(app ? app->GetFadeValue() : 1.0f);
    else
        return NPostMaterial::SetShaderParam(parameter, techniqueId, origin);
    return true;
}

NMaterial* CreateEnginePassMaterial(NHashedString* materialClass, const NDefNode&)
{
    using CreatorFn = NMaterial* (*)();
    static NTreeMap<NHashedString, CreatorFn> creators;
    // The table is filled on the first call alone. A new engine pass class needs an entry here, or
    // its name yields null.
    if (creators.GetCount() == 0)
    {
        creators.Set(FixedName<"NPreHUDPassMaterial">(), &CreatePreHUDPassMaterialChecked);
        creators.Set(FixedName<"NFinalPassMaterial">(), &CreateFinalPassMaterial);
    }
    const auto* creator = materialClass ? creators.FindNode(*materialClass) : nullptr;
    return creator ? creator->GetValue()() : nullptr;
}
