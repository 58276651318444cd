#include "render/NGLTechnique.h"

NGLPass::~NGLPass()
{
    for (auto* node = mUniforms.GetFirst(); node != nullptr; node = node->Successor())
        delete node->GetValue();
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
