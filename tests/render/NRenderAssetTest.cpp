// The render asset model: type tests, parameter sources with handlers and
// attached sources, instances counting on their mesh, materials choosing a
// technique binding, copies, the post-process material, and effects' scopes.

#include "entity/NActorEntity.h"
#include "render/NRenderGroup.h"
#include "render/NRenderPass.h"
#include "render/NRenderTarget.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/render/RendererFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace
{
using NRenderAsset = RendererFixture;

// Each object is asked through a pointer to the root type, so the answer must come from its real
// class and not from the pointer's type.
TEST_F(NRenderAsset, TypeTestsFollowTheClassTree)
{
    NMesh mesh;
    NRenderableInst instance(&mesh);
    NPostMaterial post;
    NRenderGroup group;
    NRenderPass_Clear clear;
    struct Case
    {
        const char* name;
        const NRTTIBase* object;
        std::vector<const char*> is;
        std::vector<const char*> isNot;
    };
    // The first list names the object's own class and its bases, the second classes it must not
    // pass for. An instance, for example, is an NRenderableInterface but not an NRenderable, so
    // code that needs an NRenderable cannot take one.
    const Case cases[] = {
        {"mesh", &mesh, {"NMesh", "NRenderable", "NRenderableInterface", "NRenderPathAsset", "NRTTIBase", "NEnforcer"},
         {"NRenderableInst", "NMaterialInterface"}},
        {"instance", &instance, {"NRenderableInst", "NRenderableInterface", "NRenderPathAsset"}, {"NMesh", "NRenderable"}},
        {"post material", &post, {"NPostMaterial", "NMaterial", "NMaterialInterface", "NRenderPathAsset"},
         {"NRenderableInterface"}},
        {"group", &group, {"NRenderGroup", "NRenderPathAsset"}, {"NRenderPassInterface"}},
        {"clear", &clear, {"NRenderPass_Clear", "NRenderPass_Subpasses", "NRenderPassInterface", "NRenderPathAsset"},
         {"NRenderPass_DrawGroups", "NRenderGroup"}},
    };
    for (const Case& c : cases)
    {
        for (const char* name : c.is)
            EXPECT_TRUE(c.object->IsA(NHashedString::FromText(name))) << c.name << " is " << name;
        for (const char* name : c.isNot)
            EXPECT_FALSE(c.object->IsA(NHashedString::FromText(name))) << c.name << " is not " << name;
    }
    // A cast to an unrelated class gives null, while a cast down from the root gives back the same
    // object.
    EXPECT_EQ(DynamicCast<NRenderableInterface>(&group), nullptr);
    EXPECT_EQ(DynamicCast<NMesh>(static_cast<NRTTIBase*>(&mesh)), &mesh);
}

// A source that answers one parameter name and records who asked.
class AnsweringSource : public NMaterial
{
public:
    explicit AnsweringSource(const char* name) : mName(NHashedString::FromText(name)) {}
    bool SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin) override
    {
        // Recorded before the name is compared, so refused questions are logged as well; the test
        // relies on this to tell whether the class was reached.
        mOrigins.push_back(origin);
        if (parameter->mNameId == mName)
            return true;
        // Other names fall through to the base material, which refuses the ones this file asks
        // for.
        return NMaterial::SetShaderParam(parameter, techniqueId, origin);
    }
    NHashedString mName;
    std::vector<NShaderParamSource*> mOrigins;
};

// Handlers are plain functions without state of their own, so their calls are logged in a global
// that the test clears before use.
std::vector<std::string> gHandlerCalls;
// Returning false passes the question on to the next handler, then to the source itself.
bool RefusingHandler(NEffectParam*, NHashedString, NShaderParamSource*, bool, bool)
{
    gHandlerCalls.push_back("refuse");
    return false;
}
// Returning true ends the search, so nothing after it is asked.
bool AcceptingHandler(NEffectParam*, NHashedString, NShaderParamSource*, bool, bool)
{
    gHandlerCalls.push_back("accept");
    return true;
}

// Builds the chain a, b, c, in which each source answers one name, and checks who is asked, in
// what order and with which origin.
TEST_F(NRenderAsset, ParameterSourcesAskHandlersThenThemselvesThenAttachedSources)
{
    AnsweringSource a("alpha");
    AnsweringSource b("beta");
    AnsweringSource c("gamma");
    a.AddParamSource(&b);
    a.AddParamSource(&b);
    EXPECT_EQ(a.GetParamSources().GetCount(), 1u) << "attached once";
    b.AddParamSource(&c);
    // From here on, each attachment would close a loop: b and c are already reachable from a, and
    // the last one attaches a to itself. A search through a loop might never end, so the lists
    // must stay as they were.
    b.AddParamSource(&a);
    c.AddParamSource(&a);
    a.AddParamSource(&a);
    EXPECT_EQ(b.GetParamSources().GetCount(), 1u) << "a cycle is refused";
    EXPECT_TRUE(c.GetParamSources().GetCount() == 0u);
    // The test follows the chain: c hangs on b, not on a directly.
    EXPECT_TRUE(a.HasParamSource(&c));
    EXPECT_FALSE(c.HasParamSource(&a));

    // Only a direct source is detached.
    AnsweringSource d("epsilon");
    a.AddParamSource(&d);
    // Here a holds b and d directly, and c only through b, so this removal changes nothing and two
    // sources remain.
    a.RemoveParamSource(&c);
    EXPECT_EQ(a.GetParamSources().GetCount(), 2u);
    // Taking b out also puts c out of a's reach, since b was the only way to it.
    a.RemoveParamSource(&b);
    ASSERT_EQ(a.GetParamSources().GetCount(), 1u);
    EXPECT_EQ(a.GetParamSources()[0], &d);
    EXPECT_FALSE(a.HasParamSource(&c));
    // Restores the plain chain a, b, c for the binding checks below.
    a.RemoveParamSource(&d);
    a.AddParamSource(&b);

    NEffectParam gamma(nullptr, NHashedString::FromText("gamma"), kParamTypeFloat, 1, nullptr);
    NEffectParam delta(nullptr, NHashedString::FromText("delta"), kParamTypeFloat, 1, nullptr);
    // Both a and b refuse "gamma" and c accepts it, so the answer climbs back up two levels. No
    // source knows "delta", so that search runs to the end and fails.
    EXPECT_TRUE(a.BindShaderParam(&gamma, gNullNameId, &a));
    EXPECT_FALSE(a.BindShaderParam(&delta, gNullNameId, &a));
    // The origin is passed down unchanged.
    ASSERT_FALSE(c.mOrigins.empty());
    // c sees a, where the search began, not b, which passed the question on.
    EXPECT_EQ(c.mOrigins.back(), &a);

    gHandlerCalls.clear();
    // A null handler must do no harm: the binds below go through the handlers and log only the
    // real ones.
    a.AddParamHandler(nullptr);
    a.AddParamHandler(&RefusingHandler);
    // With only a refusing handler the search goes on through all three sources and still fails.
    EXPECT_FALSE(a.BindShaderParam(&delta, gNullNameId, &a));
    a.AddParamHandler(&AcceptingHandler);
    // Added behind the accepting handler, so it must leave no call in the log.
    a.AddParamHandler(&RefusingHandler);
    const size_t selfCalls = a.mOrigins.size();
    EXPECT_TRUE(a.BindShaderParam(&delta, gNullNameId, &a));
    EXPECT_EQ(a.mOrigins.size(), selfCalls) << "a handled parameter does not reach the class";
    // The first "refuse" comes from the earlier failed bind; the other two calls come from this
    // one, which stops at the acceptance.
    EXPECT_EQ(gHandlerCalls, (std::vector<std::string>{"refuse", "refuse", "accept"}));
}

// An actor whose state a render object reads through its attached source.
class GlowingActor : public NActorEntity
{
public:
    void Tick(float, uint8_t) override {}
    void LateTick(float, uint8_t) override {}
    bool SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin) override
    {
        if (parameter->mNameId == NHashedString::FromText("glow"))
        {
            // Kept so the test can check that the actor is told which render object asked.
            mOrigin = origin;
            return true;
        }
        return NActorEntity::SetShaderParam(parameter, techniqueId, origin);
    }
    NShaderParamSource* mOrigin = nullptr;
};

TEST_F(NRenderAsset, AnActorAnswersForTheRenderObjectsThatAttachIt)
{
    // Declared before the mesh, so the actor outlives the object that points to it.
    GlowingActor actor;
    // An actor that was given no owner reports itself.
    EXPECT_EQ(actor.GetOwner(), &actor);
    NMesh mesh;
    mesh.AddParamSource(&actor);
    NEffectParam glow(nullptr, NHashedString::FromText("glow"), kParamTypeFloat, 1, nullptr);
    EXPECT_TRUE(mesh.BindShaderParam(&glow, gNullNameId, &mesh));
    EXPECT_EQ(actor.mOrigin, &mesh);
}

// The mesh is told when its count of instances leaves zero and when it returns there, not at each
// instance: two instances give one first call.
TEST_F(NRenderAsset, InstancesCountOnTheirMesh)
{
    CountingMesh mesh;
    auto one = std::make_unique<NRenderableInst>(&mesh);
    auto two = std::make_unique<NRenderableInst>(&mesh);
    EXPECT_EQ(mesh.mFirst, 1);
    EXPECT_EQ(mesh.mInstanceCount, 2u);
    // A copied instance counts like a new one and points to the same mesh.
    std::unique_ptr<NAssetCreator> copy(one->CreateCopy());
    EXPECT_EQ(mesh.mInstanceCount, 3u);
    EXPECT_EQ(static_cast<NRenderableInst*>(copy.get())->mSource, &mesh);
    // Two of the three go, and the copy alone keeps the count above zero, so the last call must
    // wait for it.
    one.reset();
    two.reset();
    EXPECT_EQ(mesh.mLast, 0);
    copy.reset();
    EXPECT_EQ(mesh.mLast, 1);
    // The count had fallen to zero, so a new instance is a first one again.
    NRenderableInst again(&mesh);
    EXPECT_EQ(mesh.mFirst, 2);
}

TEST_F(NRenderAsset, MaterialsChooseABindingAndCopyTheirTable)
{
    NTechniqueBinding fallback;
    NTechniqueBinding special;
    NMaterial material;
    // With neither a table entry nor a default binding, the answer is null.
    EXPECT_EQ(material.GetTechnique(gNullNameId), nullptr);
    material.mDefaultBinding = &fallback;
    material.mTechniques.Set(NHashedString::FromText("Special"), &special);
    // Set as "Special" and found as "special": the hashed names ignore case.
    EXPECT_EQ(material.GetTechnique(NHashedString::FromText("special")), &special);
    // A name missing from the table falls back to the default binding.
    EXPECT_EQ(material.GetTechnique(gNullNameId), &fallback);
    EXPECT_EQ(material.AsMaterial(), &material);
    EXPECT_EQ(material.GetMaterialInstance(), nullptr);

    std::unique_ptr<NAssetCreator> creator(material.CreateCopy());
    auto* copy = static_cast<NMaterial*>(creator.get());
    EXPECT_TRUE(copy->IsA(NMaterial::StaticTypeId()));
    // The copy takes the table but not the default, so a name outside the table finds nothing
    // until the copy gets a default of its own.
    EXPECT_EQ(copy->mDefaultBinding, nullptr);
    EXPECT_EQ(copy->GetTechnique(NHashedString::FromText("Special")), &special);

    NMesh mesh;
    mesh.mMaterial = &material;
    mesh.SetVisible(false);
    // A local object, so neither the mesh nor its copy may delete it.
    NVertexBuffer vertices;
    mesh.mVertexBuffer = &vertices;
    std::unique_ptr<NAssetCreator> meshCopy(mesh.CreateCopy());
    auto* copiedMesh = static_cast<NMesh*>(meshCopy.get());
    EXPECT_EQ(copiedMesh->mVertexBuffer, &vertices) << "a copied mesh shares the buffers";
    // A copied mesh comes without a material, whereas the copy of a plain renderable below keeps
    // both material and visibility.
    EXPECT_EQ(copiedMesh->GetMaterial(), nullptr);
    NRenderableInterface plain;
    plain.mMaterial = &material;
    plain.SetVisible(false);
    std::unique_ptr<NAssetCreator> plainCopy(plain.CreateCopy());
    EXPECT_FALSE(static_cast<NRenderableInterface*>(plainCopy.get())->IsVisible());
    EXPECT_EQ(static_cast<NRenderableInterface*>(plainCopy.get())->GetMaterial(), &material);
}

TEST_F(NRenderAsset, EffectsBindAScopeOnlyWhenItHasParametersAndShareBindingsByName)
{
    NGLPass* pass = MakePass(mBackend, "", "", {});
    pass->mUniforms.Set(NHashedString::FromText("wvpMat", true), new NGLUniform(4, 0, 1, 0));
    // The two names differ only in case and so hash alike, which makes them duplicates within one
    // effect.
    NGLTechnique* first = MakeTechnique("Tech", {pass});
    NGLTechnique* second = MakeTechnique("TECH", {});
    NEffect effect(NHashedString::FromText("TestEffect"), MakeTable({first, second}));
    NTechniqueBinding* binding = effect.FindParameter(NHashedString::FromText("tech"));
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(binding->mTechnique, first) << "a duplicate name resolves to the first technique";
    EXPECT_EQ(binding->mEffect, &effect);
    // Building the effect also points the passes of its techniques back to it.
    EXPECT_EQ(pass->mEffect, &effect);
    EXPECT_EQ(effect.FindParameter(NHashedString::FromText("Missing")), nullptr);

    // Declared for the renderable scope alone, so the material scope has nothing to bind.
    Declare(effect, pass, "wvpMat", kParamTypeMatrix, kScopeRenderable);
    ColouredMesh mesh;
    // Passed by reference through both calls: it stays false for the scope without parameters and
    // turns true once one is bound.
    bool bound = false;
    effect.BindScope(&mesh, bound, pass, kScopeMaterial, gNullNameId);
    EXPECT_FALSE(bound);
    effect.BindScope(&mesh, bound, pass, kScopeRenderable, gNullNameId);
    EXPECT_TRUE(bound);

    // An effect may have no technique table. Lookups then find nothing, but a parameter set is
    // still returned, even for a null pass.
    NEffect empty(NHashedString::FromText("NoTechniques"), nullptr);
    EXPECT_EQ(empty.FindParameter(NHashedString::FromText("Tech")), nullptr);
    EXPECT_NE(empty.GetParamSet(nullptr), nullptr);
}

TEST_F(NRenderAsset, APostMaterialFeedsItsSourceTextureToItsParameter)
{
    NGLPass* pass = MakePass(mBackend, "", "", {});
    // The texture parameter has no sampler itself; it lists the sampler uniforms it feeds. Binding
    // "Backbuffer" therefore sets the uniform at location 7, whose sampler uses unit 2.
    auto* feed = new NGLTextureParam();
    auto* sampler = new NGLUniform(7, 0, 1, 0);
    sampler->mSampler = new NGLSampler(2, NHashedString::FromText("backbufferSampler"));
    feed->mFeeds.Add(sampler);
    pass->mUniforms.Set(NHashedString::FromText("Backbuffer", true), feed);
    pass->mUniforms.Set(NHashedString::FromText("backbufferSampler", true), sampler);
    NEffect effect(NHashedString::FromText("PostEffect"), MakeTable({MakeTechnique("Post", {pass})}));
    NEffectParam* parameter = Declare(effect, pass, "Backbuffer", kParamTypeTexture, kScopeMaterial);
    auto* target = new NRenderTarget(NHashedString::FromText("Scene"), 16, 16, 2, true, false);
    // Marks the mip levels as out of date, so that binding the texture has to rebuild them and
    // clear the mark.
    target->mMipsDirty = true;

    NPostMaterial post;
    post.mSourceParamId = NHashedString::FromText("backbuffer");
    // The source is held by name and looked up when binding, which is why the same material can
    // later be pointed at a name that does not exist.
    post.mSourceTextureId = NHashedString::FromText("Scene");
    // Drops the calls made while creating the target, leaving only those of the bind.
    mBackend.Take();
    EXPECT_TRUE(post.BindShaderParam(parameter, gNullNameId, &post));
    EXPECT_EQ(mBackend.Take(), (std::vector<std::string>{"sampler 7 unit 2 texture " +
                                                             std::to_string(target->mColorTexture->mName),
                                                         "mipmaps"}));
    EXPECT_FALSE(target->mMipsDirty);
    EXPECT_EQ(NTextureMgr::GetInstance()->GetBoundTexture(parameter), NTextureMgr::GetInstance()->Find(post.mSourceTextureId));
    // A texture that no longer exists binds nothing and forgets the binding.
    post.mSourceTextureId = NHashedString::FromText("Gone");
    // Still true although nothing was bound: the parameter's name matched, so the material has
    // answered and no other source should be asked.
    EXPECT_TRUE(post.BindShaderParam(parameter, gNullNameId, &post));
    EXPECT_TRUE(mBackend.Take().empty());
    EXPECT_EQ(NTextureMgr::GetInstance()->GetBoundTexture(parameter), nullptr);
    // A parameter with another name is refused, which leaves it to other sources.
    NEffectParam other(nullptr, NHashedString::FromText("Other"), kParamTypeFloat, 1, pass);
    EXPECT_FALSE(post.BindShaderParam(&other, gNullNameId, &post));
}
} // namespace
