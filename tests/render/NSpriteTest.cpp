// Sprites: their own "DiffuseMap" texture, what they leave to attached
// sources, their texture reference, copies and the source they count on.

#include "render/NEffect.h"
#include "render/NSprite.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/render/RendererFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// Texture names that load no file: the registry still registers them.
class NSpriteTest : public RendererFixture
{
protected:
    // Hands out a parameter that belongs to no effect, enough for tests that bind without a
    // shader.
    NEffectParam* DiffuseMap() { return &mDiffuseMap; }

    // Written in lower case on purpose or not, it must still match the sprite's "DiffuseMap",
    // since names compare without regard to letter case.
    NEffectParam mDiffuseMap{nullptr, NHashedString::FromText("diffusemap"), kParamTypeTexture, 1, nullptr};
    NHashedString mSheet = NHashedString::FromText("Sheet Texture");
};

// Answers "glow".
class GlowSource : public NMaterial
{
public:
    // Sets no value. Returning true only tells the asker that this source has answered the
    // parameter.
    bool SetShaderParam(NEffectParam* parameter, NHashedString, NShaderParamSource*) override
    {
        return parameter->mNameId == NHashedString::FromText("glow");
    }
};

TEST_F(NSpriteTest, StartsWithoutSourceMaterialOrTexture)
{
    NSprite sprite;
    EXPECT_STREQ(sprite.GetTypeId().GetText(), "NSprite");
    // A sprite has a type id of its own but also passes as an NRenderableInst.
    EXPECT_TRUE(sprite.IsA(NRenderableInst::StaticTypeId()));
    EXPECT_EQ(sprite.mSource, nullptr);
    EXPECT_EQ(sprite.GetMaterial(), nullptr);
    EXPECT_EQ(sprite.mTextureId, gNullNameId);
    EXPECT_EQ(sprite.mTexture, nullptr);
}

TEST_F(NSpriteTest, DiffuseMapGetsTheSpritesOwnTexture)
{
    NSprite sprite;
    // Never set: bound with the null id, which names no texture.
    EXPECT_TRUE(sprite.BindShaderParam(DiffuseMap(), gNullNameId, &sprite));
    EXPECT_EQ(NTextureMgr::GetInstance()->GetBoundTexture(DiffuseMap()), nullptr);

    // No such file exists here, yet SetTexture must leave a registered texture that can be found
    // by its id.
    sprite.SetTexture("sheet.tga", mSheet, nullptr);
    ASSERT_NE(sprite.mTexture, nullptr);
    EXPECT_EQ(sprite.mTextureId, mSheet);
    EXPECT_EQ(NTextureMgr::GetInstance()->Find(mSheet), sprite.mTexture);
    // Binding again after SetTexture replaces the empty binding made above with the new texture.
    EXPECT_TRUE(sprite.BindShaderParam(DiffuseMap(), gNullNameId, &sprite));
    EXPECT_EQ(NTextureMgr::GetInstance()->GetBoundTexture(DiffuseMap()), sprite.mTexture);
}

TEST_F(NSpriteTest, OtherParametersGoToTheAttachedSources)
{
    NSprite sprite;
    GlowSource glow;
    NEffectParam glowParam(nullptr, NHashedString::FromText("glow"), kParamTypeFloat, 1, nullptr);
    NEffectParam other(nullptr, NHashedString::FromText("other"), kParamTypeFloat, 1, nullptr);
    // With no source attached nobody answers, and the sprite must report false rather than claim a
    // parameter it does not know.
    EXPECT_FALSE(sprite.BindShaderParam(&glowParam, gNullNameId, &sprite));
    sprite.AddParamSource(&glow);
    EXPECT_TRUE(sprite.BindShaderParam(&glowParam, gNullNameId, &sprite));
    // The attached source declines this name, and its false comes back through the sprite.
    EXPECT_FALSE(sprite.BindShaderParam(&other, gNullNameId, &sprite));
}

TEST_F(NSpriteTest, DeletingASpriteUnbindsAndReleasesItsTexture)
{
    NGLPass* pass = MakePass(mBackend, "", "", {});
    NEffect effect(NHashedString::FromText("Sprite Effect"), MakeTable({MakeTechnique("SpriteTech", {pass})}));
    NEffectParam* diffuse = Declare(effect, pass, "DiffuseMap", kParamTypeTexture, kScopeRenderableInstance);
    std::unique_ptr<NMaterial> material(MakeMaterial(effect, "SpriteTech"));
    CountingMesh source;

    auto sprite = std::make_unique<NSprite>();
    sprite->SetSource(&source);
    // Gives the sprite a material of the effect that declares the parameter, so that binding and
    // deletion run with a real effect in place.
    sprite->mMaterial = material.get();
    sprite->SetTexture("sheet.tga", mSheet, nullptr);
    ASSERT_TRUE(sprite->BindShaderParam(diffuse, gNullNameId, sprite.get()));
    ASSERT_NE(NTextureMgr::GetInstance()->GetBoundTexture(diffuse), nullptr);
    // The sprite holds the sole reference, so deleting it makes the last release. The registry
    // warns when a texture goes while still bound, so the sprite must unbind first, and the
    // captured log must hold no warning.
    EXPECT_EQ(NTextureMgr::GetInstance()->GetReferenceCount(mSheet), 1u);

    testing::internal::CaptureStdout();
    sprite.reset();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log.find("WARNING"), std::string::npos) << log;
    EXPECT_EQ(NTextureMgr::GetInstance()->Find(mSheet), nullptr);
    EXPECT_EQ(NTextureMgr::GetInstance()->GetBoundTexture(diffuse), nullptr);
    // The source heard once that its last instance had gone.
    EXPECT_EQ(source.mLast, 1);
}

TEST_F(NSpriteTest, SettingATextureAgainKeepsOneReference)
{
    NSprite sprite;
    const NHashedString other = NHashedString::FromText("Other Sheet");
    sprite.SetTexture("sheet.tga", mSheet, nullptr);
    // Setting the same texture twice must not pile up references, or one release at the end would
    // leave it registered.
    sprite.SetTexture("sheet.tga", mSheet, nullptr);
    EXPECT_EQ(NTextureMgr::GetInstance()->GetReferenceCount(mSheet), 1u);
    // The old sheet had a count of 1. Changing to another texture releases it, and it leaves the
    // registry.
    sprite.SetTexture("other.tga", other, nullptr);
    EXPECT_EQ(NTextureMgr::GetInstance()->Find(mSheet), nullptr);
    EXPECT_EQ(NTextureMgr::GetInstance()->GetReferenceCount(other), 1u);
}

TEST_F(NSpriteTest, ACopyIsAPlainInstanceCountedOnTheSource)
{
    CountingMesh source;
    auto sprite = std::make_unique<NSprite>();
    sprite->SetTexture("sheet.tga", mSheet, nullptr);
    EXPECT_EQ(source.mInstanceCount, 0u);
    sprite->SetSource(&source);
    EXPECT_EQ(source.mFirst, 1);
    EXPECT_EQ(source.mInstanceCount, 1u);

    std::unique_ptr<NAssetCreator> creator(sprite->CreateCopy());
    auto* copy = static_cast<NRenderableInst*>(creator.get());
    // The copy is of the base class, not an NSprite, so it has no texture of its own.
    EXPECT_EQ(copy->GetTypeId(), NRenderableInst::StaticTypeId());
    EXPECT_EQ(copy->mSource, &source);
    EXPECT_EQ(copy->mMaterial, nullptr);
    // The copy counts as a second instance. mFirst stays at 1, as it rises only when the count
    // goes from 0 to 1.
    EXPECT_EQ(source.mInstanceCount, 2u);
    EXPECT_EQ(source.mFirst, 1);

    // Moving the sprite to another mesh counts on that one instead.
    CountingMesh other;
    // Leaves the old mesh and joins the new one: source goes from 2 to 1, other from 0 to 1.
    sprite->SetSource(&other);
    EXPECT_EQ(source.mInstanceCount, 1u);
    EXPECT_EQ(other.mFirst, 1);
    // Deletes the copy, the last instance on source, whose count falls from 1 to 0 and raises
    // mLast.
    creator.reset();
    EXPECT_EQ(source.mLast, 1);
    // Must come before the end of the scope: other was declared after sprite and would be
    // destroyed first, leaving the sprite with a dead source.
    sprite.reset();
    EXPECT_EQ(other.mLast, 1);
    EXPECT_EQ(source.mFirst, 1);
}
} // namespace
