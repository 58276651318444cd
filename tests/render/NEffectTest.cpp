// Effects built from technique files on the recording device: the registry's
// reference counts by id, the parameters each declaration yields, sampler
// units, technique-file edge cases and a pass that does not build.

#include "data/NStreamMgr.h"
#include "render/NEffect.h"
#include "render/NGLTechnique.h"
#include "render/TechniqueFiles.h"
#include "tests/render/RendererFixture.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
constexpr uint32_t kGLFloat = 0x1406;
constexpr uint32_t kGLFloatVec3 = 0x8B51;
constexpr uint32_t kGLFloatMat4 = 0x8B5C;
constexpr uint32_t kGLSampler2D = 0x8B5E;

// Keeps the case of the text. Parameter ids are compared in case-insensitive form instead, which
// Param takes care of.
NHashedString Id(const char* text)
{
    return NHashedString::FromText(text);
}

// Gives each test an empty folder as a stream source and a backend with a fixed set of uniforms. A
// test writes its technique list and pass files first, then calls Load, then looks at the effect
// through FirstPass and Param.
class NEffectTest : public RendererFixture
{
protected:
    NEffectTest() : mUnattended("VELK_UNATTENDED", "1")
    {
        NStreamMgr::GetInstance()->AddDirectorySource(mData.Path().c_str());
        // The backend reports these five uniforms whatever the shader text says, so the GLSL
        // bodies can stay empty. A declaration for another name finds no uniform to match.
        mBackend.mNextUniforms = {{"wvpMat", kGLFloatMat4}, {"tint", kGLFloatVec3}, {"fade", kGLFloat},
                                  {"samplerA", kGLSampler2D}, {"samplerB", kGLSampler2D}};
    }

    // Technique T with pass P0 of "__Test_Effect".
    void WritePass(const char* technique, const std::string& states)
    {
        // For technique T this gives __Test_Effect_T_P0, and the three files add _VS.glsl,
        // _PS.glsl and _State.ini. Files of the same name are written over, so a test that wants a
        // broken shader must write it after this call.
        const std::string prefix = std::string("__Test_Effect_") + technique + "_P0";
        mData.WriteFile(prefix + "_VS.glsl", "void main() {}");
        mData.WriteFile(prefix + "_PS.glsl", "void main() {}");
        mData.WriteFile(prefix + "_State.ini", states);
    }

    // The file name is fixed and the id is free, so one set of files can be loaded as several
    // separate effects.
    NEffect* Load(NHashedString id = Id("__Test_Effect"))
    {
        return NShaderMgr::GetInstance()->LoadEffect(id, "__Test_Effect.fxo");
    }

    // Null at any step gives null: no effect, no device effect, no technique or no pass. Tests can
    // therefore assert on the result alone.
    static NGLPass* FirstPass(NEffect* effect)
    {
        NGLTechniqueTable* table = effect ? effect->GetDeviceEffect() : nullptr;
        return table && table->mTechniques.GetCount() > 0 && table->mTechniques[0]->mPasses.GetCount() > 0
                   ? table->mTechniques[0]->mPasses[0]
                   : nullptr;
    }

    // Looks in a single scope, so a null result can also mean that the parameter ended up in
    // another one. The effect must have a first pass and a list for that scope.
    static const NEffectParam* Param(NEffect* effect, int32_t scope, const char* name)
    {
        NEffectParamSet* set = effect->GetParamSet(FirstPass(effect));
        for (const NEffectParam* param : set->mLists[scope]->mParams)
        {
            if (param->mNameId == NHashedString::FromText(name).MakeCaseInsensitive())
                return param;
        }
        return nullptr;
    }

    ScopedEnv mUnattended;
    TempFolder mData;
};

// Loading one id twice, the second time with another file name, gives the
// first effect both times and a count of 2; two releases delete it, and one
// too many is ignored. An effect exists until the release that brings its
// count to 0: loaded after that, as a menu opened again loads it, it is built
// again from its files. A reset of the device keeps every effect.
TEST_F(NEffectTest, TheIdAloneSharesAnEffectAndTheLastReleaseDeletesIt)
{
    mData.WriteFile("__Test_Effect_GLSL.xml", "<technique name=\"T\"><pass name=\"P0\"/></technique>");
    WritePass("T", "[Uniforms]\nwvpMat=matrix,1,renderable\n");
    NShaderMgr* shaders = NShaderMgr::GetInstance();
    const NHashedString id = Id("__Test_Effect");
    const NHashedString held = Id("__Test_Held");
    NEffect* first = Load(id);
    ASSERT_NE(first, nullptr);
    // A second effect from the same files under another id. It stays at one reference throughout
    // and shows that releases of the first id do not touch it.
    NEffect* kept = Load(held);
    // No file of this name was written; getting the first effect back shows that a known id is
    // answered without reading the file.
    EXPECT_EQ(shaders->LoadEffect(id, "__Other_File.fxo"), first);
    EXPECT_EQ(shaders->GetReferenceCount(id), 2);
    shaders->ReleaseEffect(id);
    EXPECT_EQ(shaders->FindEffect(id), first);
    EXPECT_EQ(shaders->GetReferenceCount(id), 1);
    shaders->ReleaseEffect(id);
    EXPECT_EQ(shaders->FindEffect(id), nullptr);
    EXPECT_EQ(shaders->GetReferenceCount(id), 0);
    shaders->ReleaseEffect(id); // one too many changes nothing

    // The count is taken after the releases, so the one entry added by the next load can come from
    // nothing but a rebuild.
    const size_t built = mBackend.mShaderTexts.size();
    NEffect* again = Load(id);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(mBackend.mShaderTexts.size(), built + 1) << "its pass is compiled and linked again";
    EXPECT_NE(again->FindParameter(Id("T")), nullptr);
    EXPECT_EQ(shaders->GetReferenceCount(id), 1);

    // The pointers and the count are compared afterwards, so a reset that deleted and rebuilt the
    // effects would not go unnoticed.
    shaders->OnLostDevice();
    shaders->OnResetDevice();
    EXPECT_EQ(shaders->FindEffect(id), again);
    EXPECT_EQ(shaders->FindEffect(held), kept);
    EXPECT_EQ(shaders->GetReferenceCount(held), 1);
    EXPECT_EQ(shaders->LoadEffect(Id("__Test_Unnamed"), nullptr), nullptr);
    EXPECT_EQ(shaders->FindEffect(Id("__Test_Unnamed")), nullptr) << "a null file name registers nothing";
}

// LoadEffect returns an object even when there is nothing to load. A caller has to look at
// GetDeviceEffect or FindParameter to learn whether the effect can draw.
TEST_F(NEffectTest, AMissingTechniqueListGivesAnEffectWithoutTechniques)
{
    NEffect* effect = NShaderMgr::GetInstance()->LoadEffect(Id("__Missing"), "__Missing.fxo");
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetDeviceEffect(), nullptr);
    EXPECT_EQ(effect->FindParameter(Id("T")), nullptr);
}

TEST_F(NEffectTest, DeclarationsYieldParametersByTypeCountAndScope)
{
    // Three entries give two techniques. The second, in capitals, still counts, so tag and
    // attribute names are matched in any case; the third has no name and is left out.
    mData.WriteFile("__Test_Effect_GLSL.xml", "<technique name=\"T\"><pass name=\"P0\"/></technique>\n"
                                              "<TECHNIQUE NAME=\"t\"><pass name=\"P0\"/></TECHNIQUE>\n"
                                              "<technique><pass name=\"P0\"/></technique>");
    WritePass("T", "[Uniforms]\n"
                   "wvpMat=matrix,1,renderable\n"
                   "tint=vector, 1, instance\n" // blanks: the scope is not recognised
                   "fade=float\n"               // fields missing: count 0, material scope
                   "unused=matrix,1,instance\n" // the program has no such uniform
                   "orphanTex=texture,1,rendinst\n"
                   "[samplerA]\nTexture=texA\n");
    NEffect* effect = Load();
    ASSERT_NE(FirstPass(effect), nullptr);
    EXPECT_EQ(effect->GetDeviceEffect()->mTechniques.GetCount(), 2u) << "an unnamed technique is ignored";
    // Asking for t finds the technique written as T, so names that differ just in case are
    // duplicates and the entry at index 0 wins.
    NTechniqueBinding* binding = effect->FindParameter(Id("t"));
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(binding->mTechnique, effect->GetDeviceEffect()->mTechniques[0]) << "the first of a duplicate name";

    const NEffectParam* wvp = Param(effect, kScopeRenderable, "wvpMat");
    ASSERT_NE(wvp, nullptr);
    EXPECT_EQ(wvp->mTypeCode, kParamTypeMatrix);
    EXPECT_EQ(wvp->mElementCount, 1);
    // The blank before instance makes the scope unknown, which puts tint in material scope, while
    // the blank before 1 does no harm.
    const NEffectParam* tint = Param(effect, kScopeMaterial, "tint");
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ(tint->mTypeCode, kParamTypeVector);
    EXPECT_EQ(tint->mElementCount, 1) << "the count tolerates a leading blank";
    const NEffectParam* fade = Param(effect, kScopeMaterial, "fade");
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->mTypeCode, kParamTypeFloat);
    EXPECT_EQ(fade->mElementCount, 0);
    // orphanTex is declared in the same scope, so there is a list to search here and the null
    // comes from the missing name.
    EXPECT_EQ(Param(effect, kScopeRenderableInstance, "unused"), nullptr);
    // Unlike the matrix above, a texture without a uniform is kept. Textures reach the program
    // through sampler sections, and the one section here names texA.
    const NEffectParam* orphan = Param(effect, kScopeRenderableInstance, "orphanTex");
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->mUniform, nullptr) << "no sampler section reads it";
}

TEST_F(NEffectTest, SamplerSectionsGetUnitsInAscendingSectionIdOrder)
{
    mData.WriteFile("__Test_Effect_GLSL.xml", "<technique name=\"T\"><pass name=\"P0\"/></technique>");
    // File order B then A; the units follow the section ids, not the file.
    WritePass("T", "[Uniforms]\ntex=texture,1,material\n"
                   "[samplerB]\nTexture=tex\n[samplerA]\nTexture=tex\n[notAUniform]\nTexture=tex\n");
    NEffect* effect = Load();
    NGLPass* pass = FirstPass(effect);
    ASSERT_NE(pass, nullptr);
    NGLUniform* a = pass->FindUniform(NHashedString::FromText("samplerA", true));
    NGLUniform* b = pass->FindUniform(NHashedString::FromText("samplerB", true));
    ASSERT_TRUE(a && a->mSampler && b && b->mSampler);
    // Ids are hashes, so their order need not be alphabetical. The expected units are worked out
    // from the same comparison instead of being written down.
    const bool aFirst = Id("samplerA") < Id("samplerB");
    EXPECT_EQ(a->mSampler->mUnit, aFirst ? 0 : 1);
    EXPECT_EQ(b->mSampler->mUnit, aFirst ? 1 : 0);
    const NEffectParam* tex = Param(effect, kScopeMaterial, "tex");
    ASSERT_NE(tex, nullptr);
    ASSERT_NE(tex->mUniform, nullptr);
    // One texture feeds both samplers. The section notAUniform names it too but matches no
    // uniform, so it adds no third feed.
    EXPECT_EQ(tex->mUniform->AsTextureParam()->mFeeds.GetCount(), 2u);
}

TEST_F(NEffectTest, APassThatDoesNotCompileLeavesTheEffectOut)
{
    mData.WriteFile("__Test_Effect_GLSL.xml", "<technique name=\"T\"><pass name=\"P0\"/></technique>");
    WritePass("T", "[Uniforms]\nwvpMat=matrix,1,renderable\n");
    // Replaces the good pixel shader that WritePass has just written; the other way round the
    // broken text would be lost.
    mData.WriteFile("__Test_Effect_T_P0_PS.glsl", "void main() { BROKEN }");
    mBackend.mFailingText = "BROKEN";
    NEffect* effect = Load();
    ASSERT_NE(effect, nullptr);
    // Seen from outside, this is the same state as a missing technique list: the effect is
    // registered but has no table.
    EXPECT_EQ(effect->GetDeviceEffect(), nullptr);
    EXPECT_EQ(effect->FindParameter(Id("T")), nullptr);
}

TEST_F(NEffectTest, TechniqueListsInsideARootOrGarbageGiveNoPasses)
{
    // The second text starts with a zero byte, so its length is given; without it the string would
    // end before its first character.
    const std::string lists[] = {"<effect><technique name=\"T\"><pass name=\"P0\"/></technique></effect>",
                                 std::string("\0\xff<technique name=\"", 18), "<technique name=\"T\"><pass"};
    for (const std::string& list : lists)
    {
        NGLTechniqueTable* table = ReadTechniqueList(list.data(), list.size());
        ASSERT_NE(table, nullptr);
        uint32_t passes = 0;
        // Passes are added up over all techniques because the test leaves open whether a damaged
        // list still yields a technique.
        for (const NGLTechnique* technique : table->mTechniques)
            passes += technique->mPasses.GetCount();
        EXPECT_EQ(passes, 0u) << list;
        // No effect owns this table, so the test hands it back itself.
        mRenderer->ReleaseEffect(table);
    }
}

TEST_F(NEffectTest, UniformDeclarationFields)
{
    // The fields are type, count and scope. Type and scope match in any case, as TEXTURE and
    // MatInst show. A missing or unreadable count gives 0, and a missing or unknown scope gives
    // material scope, which is why a blank in front of renderable changes the result.
    struct Case
    {
        const char* mValue;
        int32_t mType;
        int32_t mCount;
        int32_t mScope;
    } cases[] = {{"matrix,1,renderable", kParamTypeMatrix, 1, kScopeRenderable},
                 {"matrix, 1, renderable", kParamTypeMatrix, 1, kScopeMaterial},
                 {"TEXTURE,2,MatInst", kParamTypeTexture, 2, kScopeMaterialInstance},
                 {"float,4,instance", kParamTypeFloat, 4, kScopeRenderableInstance},
                 {"bool", kParamTypeBool, 0, kScopeMaterial},
                 {"int,x", kParamTypeInt, 0, kScopeMaterial},
                 {"", kParamTypeNone, 0, kScopeMaterial}};
    for (const Case& c : cases)
    {
        const NUniformDeclaration declaration = ParseUniformDeclaration(c.mValue);
        EXPECT_EQ(declaration.mType, c.mType) << c.mValue;
        EXPECT_EQ(declaration.mCount, c.mCount) << c.mValue;
        EXPECT_EQ(declaration.mScope, c.mScope) << c.mValue;
    }
}

// Lower-case normal is matched like the names in capitals, and trailing digits matter for
// TEXCOORD, where 1 and 12 give different usages.
TEST_F(NEffectTest, AttributeSemantics)
{
    const struct
    {
        const char* mSemantic;
        uint32_t mUsage;
    } cases[] = {{"POSITION", 0}, {"normal", 1}, {"TANGENT", 2}, {"BINORMAL", 3}, {"COLOR0", 4},
                 {"TEXCOORD1", 6}, {"TEXCOORD12", 7}, {"BLENDINDICES", 13}, {"BLENDWEIGHT", 14}, {"PSIZE", 16}};
    for (const auto& c : cases)
        EXPECT_EQ(VertexUsageFromSemantic(c.mSemantic), c.mUsage) << c.mSemantic;
}
} // namespace
