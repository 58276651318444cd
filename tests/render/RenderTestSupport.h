#pragma once
// Effects, materials and meshes made in code for the renderer's tests: a
// technique table whose passes are built from GLSL text through the device
// (the technique files' reader does the same from files), parameter
// declarations, a material with one default technique, a mesh that sets a
// "color" parameter of its own, and one that counts its instances.

#include "core/NHashedString.h"
#include "render/NEffect.h"
#include "render/NGLTechnique.h"
#include "render/NMaterial.h"
#include "render/NRenderBackend.h"
#include "render/NRenderable.h"
#include "render/NRenderer.h"
#include "render/ProceduralMesh.h"
#include "render/VertexUsage.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// A pass of the program built from the two texts, with its active uniforms
// catalogued and its vertex attributes named by usage.
inline NGLPass* MakePass(NRenderBackend& backend, const char* vertexText, const char* fragmentText,
                         std::initializer_list<std::pair<uint32_t, const char*>> attributes)
{
    auto* pass = new NGLPass();
    NProgramBuild build;
    backend.BuildProgram(vertexText, std::char_traits<char>::length(vertexText), fragmentText,
                         std::char_traits<char>::length(fragmentText), build);
    pass->mProgram = build.mProgram;
    pass->mVertexShader = build.mVertexShader;
    pass->mFragmentShader = build.mFragmentShader;
    pass->CatalogueUniforms(backend);
    for (const auto& attribute : attributes)
        pass->mAttributes.Set(attribute.first, NHashedString::FromText(attribute.second, true));
    return pass;
}

inline NGLTechnique* MakeTechnique(const char* name, std::initializer_list<NGLPass*> passes)
{
    auto* technique = new NGLTechnique();
    technique->mName = name;
    for (NGLPass* pass : passes)
        technique->mPasses.Add(pass);
    return technique;
}

inline NGLTechniqueTable* MakeTable(std::initializer_list<NGLTechnique*> techniques)
{
    auto* table = new NGLTechniqueTable();
    for (NGLTechnique* technique : techniques)
        table->mTechniques.Add(technique);
    return table;
}

// Declares a parameter of the pass as the technique files would.
inline NEffectParam* Declare(NEffect& effect, NGLPass* pass, const char* name, int32_t type, int32_t scope)
{
    auto* parameter = new NEffectParam(pass->FindUniform(NHashedString::FromText(name, true)),
                                       NHashedString::FromText(name), type, 1, pass);
    effect.AddParameter(parameter, scope);
    return parameter;
}

// A material drawing with one technique of an effect.
inline NMaterial* MakeMaterial(NEffect& effect, const char* technique)
{
    auto* material = new NMaterial();
    material->mDefaultBinding = effect.FindParameter(NHashedString::FromText(technique));
    return material;
}

// A mesh that answers "color" with its own colour.
class ColouredMesh : public NMesh
{
public:
    bool SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin) override
    {
        static const NHashedString colour = NHashedString::FromText("color");
        if (parameter->mNameId != colour)
            return NMesh::SetShaderParam(parameter, techniqueId, origin);
        parameter->SetVector(mColour[0], mColour[1], mColour[2], mColour[3]);
        return true;
    }

    float mColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

// A mesh that counts when its first instance is made and its last one gone.
class CountingMesh : public NMesh
{
public:
    void OnFirstInstance() override { ++mFirst; }
    void OnLastInstance() override { ++mLast; }
    int mFirst = 0;
    int mLast = 0;
};
