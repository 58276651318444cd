#pragma once
// The device side of an effect: its techniques in file order, each a list of
// passes, each pass a linked program with what its technique files say about
// it (uniforms and samplers, vertex attributes, render states, sampler
// sections). The technique-file reader fills these records and the effect
// (NEffect) owns them through its technique table; the renderer draws with
// them. Main thread only.

#include "core/NArray.h"
#include "core/NHashedString.h"
#include "core/NString.h"
#include "core/NTreeMap.h"
#include "data/NIniFile.h"
#include "render/NGLResource.h"
#include "render/VertexUsage.h"

#include <cstdint>

class NEffect;
class NGLTextureParam;
class NRenderBackend;

// A sampler uniform's texture unit, counted from 0 within its pass, and the
// sampler section that describes it.
class NGLSampler : public NGLResource
{
public:
    NGLSampler(int32_t unit, NHashedString section) : mUnit(unit), mSection(section) {}

    int32_t mUnit = 0;
    NHashedString mSection;
};

// An active uniform of a linked program. Owns its sampler.
class NGLUniform : public NGLResource
{
public:
    NGLUniform() = default;
    NGLUniform(int32_t location, uint32_t index, int32_t arraySize, uint32_t glType)
        : mLocation(location), mIndex(index), mArraySize(arraySize), mGLType(glType)
    {
    }
    ~NGLUniform() override { delete mSampler; }

    // The record as a texture parameter's, or null for a plain uniform.
    virtual NGLTextureParam* AsTextureParam() { return nullptr; }

    int32_t mLocation = 0;
    NGLSampler* mSampler = nullptr; // set when a sampler section names the uniform
    uint32_t mIndex = 0;            // its index among the program's active uniforms
    int32_t mArraySize = 0;
    uint32_t mGLType = 0;           // the type the program reported

    // The value the program holds as the device last uploaded it, so that the
    // device leaves out an upload of the same value: the device's own record
    // (its generation, a kind of upload and up to 16 words), not part of the
    // uniform's meaning.
    static constexpr uint32_t kRememberedWords = 16;
    mutable uint32_t mUploadGeneration = 0; // 0: nothing remembered
    mutable uint32_t mUploadKind = 0;
    mutable uint32_t mUploadWords = 0;
    mutable uint32_t mUploaded[kRememberedWords] = {};
};

// A texture parameter: the sampler uniforms it feeds (which the pass's
// uniform map owns).
class NGLTextureParam : public NGLUniform
{
public:
    NGLTextureParam* AsTextureParam() override { return this; }

    NArray<NGLUniform*> mFeeds;
};

class NGLPass : public NGLResource
{
public:
    // Deletes the uniform records; the program and shaders are released
    // through the renderer first.
    ~NGLPass() override;

    // The uniform-map entry of name (a null entry is made for a missing name).
    NGLUniform* FindUniform(NHashedString name) { return mUniforms.FindOrInsert(name); }
    // Catalogues the linked program's active uniforms under their names,
    // hashed with regard to case.
    void CatalogueUniforms(NRenderBackend& backend);
    // Looks up the program's location of the attribute each vertex usage of
    // the attribute map feeds, once for the map as it is now; changing the
    // map asks for it again (ForgetAttributes).
    void ResolveAttributes(NRenderBackend& backend);
    void ForgetAttributes() { mAttributesResolved = false; }
    bool AreAttributesResolved() const { return mAttributesResolved; }
    // The location a usage feeds, -1 for none (or before ResolveAttributes).
    int32_t GetAttributeLocation(uint32_t usage) const
    {
        return mAttributesResolved && usage < kVertexUsageNone ? mAttributeLocations[usage] : -1;
    }

    uint32_t mProgram = 0;
    uint32_t mVertexShader = 0;
    uint32_t mFragmentShader = 0;
    NTreeMap<NHashedString, NGLUniform*> mUniforms; // owned; texture parameters too
    NString mName;
    NIniFile mStates; // the pass's state file
    NTreeMap<uint32_t, NHashedString> mAttributes; // vertex usage -> attribute name
    NTreeMap<NHashedString, NHashedString> mRenderStates;
    NTreeMap<NHashedString, NTreeMap<NHashedString, NHashedString>> mSamplerSections;
    NEffect* mEffect = nullptr;

private:
    bool mAttributesResolved = false;
    int32_t mAttributeLocations[kVertexUsageNone] = {}; // by vertex usage
};

class NGLTechnique : public NGLResource
{
public:
    ~NGLTechnique() override;

    NString mName;
    NArray<NGLPass*> mPasses; // owned, in file order
};

class NGLTechniqueTable : public NGLResource
{
public:
    ~NGLTechniqueTable() override;

    // The first technique whose name equals name without regard to case.
    NGLTechnique* FindTechnique(const char* name) const;

    NArray<NGLTechnique*> mTechniques; // owned, in file order
};
