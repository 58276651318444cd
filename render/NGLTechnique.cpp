/*
 * Fills a pass's uniform and attribute tables by asking the backend about its linked program, and
 * frees the tree of techniques, passes and uniforms from the top down.
 */
#include "render/NGLTechnique.h"

#include "render/NRenderBackend.h"

NGLPass::~NGLPass()
{
    // Values may be null, since FindUniform inserts an empty entry for a missing name; deleting
    // null does nothing.
    for (auto* node = mUniforms.GetFirst(); node != nullptr; node = node->Successor())
        delete node->GetValue();
}

void NGLPass::CatalogueUniforms(NRenderBackend& backend)
{
    NArray<NActiveUniform> uniforms;
    backend.ListActiveUniforms(mProgram, uniforms);
    for (const NActiveUniform& uniform : uniforms)
    {
        if (uniform.mLocation == -1)
            continue;
        NGLUniform*& slot = mUniforms.FindOrInsert(NHashedString::FromText(uniform.mName, true));
        // Cataloguing again replaces the record under a name, so pointers kept to the old one
        // become invalid.
        delete slot;
        slot = new NGLUniform(uniform.mLocation, uniform.mIndex, uniform.mArraySize, uniform.mGLType);
    }
}

void NGLPass::ResolveAttributes(NRenderBackend& backend)
{
    // Clears every slot first, so a usage dropped from the map does not keep its old location.
    for (int32_t& location : mAttributeLocations)
        location = -1;
    for (const auto* node = mAttributes.GetFirst(); node != nullptr; node = node->Successor())
    {
        const char* name = node->GetValue().GetText();
        // The key indexes a fixed array, so usages outside it are skipped.
        if (node->GetKey() < kVertexUsageNone && name != nullptr)
            mAttributeLocations[node->GetKey()] = backend.GetAttributeLocation(mProgram, name);
    }
    mAttributesResolved = true;
}

NGLTechnique::~NGLTechnique()
{
    for (NGLPass* pass : mPasses)
        delete pass;
}

NGLTechniqueTable::~NGLTechniqueTable()
{
    for (NGLTechnique* technique : mTechniques)
        delete technique;
}

NGLTechnique* NGLTechniqueTable::FindTechnique(const char* name) const
{
    for (NGLTechnique* technique : mTechniques)
    {
        if (name != nullptr && technique->mName.EqualsNoCase(name))
            return technique;
    }
    return nullptr;
}
