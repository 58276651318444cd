// The gameplay components' render items drawn on the OpenGL device: a sprite
// made by the renderer's sprite maker shows its sheet (through the
// sub-palette hook) where its template mesh lies; the blob shadow lies under
// its body on the ground the trace finds and grows and fades with the
// height; the melee swing item shows only while swinging.

#include "tests/components/FakeGameplayAppServices.h"
#include "components/NCamera.h"
#include "components/NMeleeComponent.h"
#include "components/NShadowComponent.h"
#include "components/NSpriteComponent.h"
#include "components/SpriteMaker.h"
#include "entity/ComponentAccess.h"
#include "entity/NEntity.h"
#include "entity/NRenderableComponent.h"
#include "game/ShadowItem.h"
#include "physics/NCollisionComponent.h"
#include "physics/NCollisionMgr.h"
#include "physics/NSpatialComponent.h"
#include "render/NBmpImage.h"
#include "render/NShaderMgr.h"
#include "render/NSprite.h"
#include "render/gl/GLRenderStates.h"
#include "tests/physics/CollisionTestSupport.h"
#include "tests/render/gl/PixelTestSupport.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{
NHashedString Id(const char* text)
{
    return NHashedString::FromText(text);
}

constexpr int kSize = 128;
const std::array<int, 3> kGrey = {128, 128, 128};

// A picture-drawing effect whose texture and placement are asked of the
// drawn instance: what a game's sprite effect declares.
void WriteSpriteEffect(const std::filesystem::path& folder)
{
    std::ofstream(folder / "testsprite_GLSL.xml") << R"(<?xml version="1.0" encoding="UTF-8"?>
<technique name="SpriteTech">
  <pass name="P0"/>
</technique>
)";
    // The flat logo's vertex shader: a quad placed by "wvpMat".
    std::filesystem::copy_file(std::filesystem::path(VELK_ASSET_SOURCE_DIR) / "Engine" /
                                   "__VELK_VUX_VUXTech_P0_VS.glsl",
                               folder / "testsprite_SpriteTech_P0_VS.glsl");
    std::ofstream(folder / "testsprite_SpriteTech_P0_PS.glsl") << R"(#version 120
uniform sampler2D sheetSampler;
varying vec2 uv;
void main()
{
    gl_FragColor = texture2D(sheetSampler, uv);
}
)";
    std::ofstream(folder / "testsprite_SpriteTech_P0_State.ini") << R"([Attributes]
position: POSITION
texcoord: TEXCOORD0

[RenderStates]
AlphaBlendEnable: False
ZEnable: False
ZWriteEnable: False
CullMode: None

[Uniforms]
DiffuseMap: texture,1,instance
wvpMat: matrix,1,instance

[sheetSampler]
Texture: DiffuseMap
AddressU: Clamp
AddressV: Clamp
MagFilter: Point
MinFilter: Point
MipFilter: None
)";
}

// An 8 x 8 palette sheet, every pixel palette entry 0 (dark blue in the file).
void WriteSheet(const std::filesystem::path& path)
{
    NBmpImage image;
    ASSERT_TRUE(NBmpImage::Create(image, 8, 8, 1, 8));
    ASSERT_GT(image.mPaletteSize, 32);
    image.mPalette[0] = 0x00204060u;
    ASSERT_TRUE(NBmpImage::Save(path.c_str(), image));
    NBmpImage::Free(image);
}

NCamera* gCamera = nullptr;

class RenderItemsGL : public GLPixelTest
{
protected:
    void SetUp() override
    {
        GLPixelTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        NCollisionMgr::DestroyInstance();
        NStreamMgr::GetInstance()->AddPackageSource((std::string(VELK_PACKAGE_DIR) + "/Brackwin.npk").c_str());
        InstallGLStateAppliers(*mRenderer);
        mSavedServices = GetGameplayAppServices();
        SetGameplayAppServices(&mGameplay);
        mSavedMaker = GetSpriteMaker();
        mTarget = new NRenderTarget(Id("RenderItems"), kSize, kSize, 2, false, true);
        auto* setter = Child<NRenderPass_SetTarget>(mRenderer->GetRootPass());
        setter->mTarget = mTarget;
        ClearChild(setter, 128, 128, 128);
        auto* draw = Child<NRenderPass_DrawGroups>(setter);
        for (const char* group : {"Shadows Group", "Items Group"})
            draw->mGroups.Add(mRenderer->FindOrAddRenderGroup(Id(group)));
    }

    void TearDown() override
    {
        for (NEntity* entity : mEntities)
            delete entity;
        mEntities.clear();
        mFloors.clear();
        if (mGame)
        {
            SetGameplayAppServices(mSavedServices);
            GetSpriteMaker() = mSavedMaker;
            gCamera = nullptr;
        }
        NCollisionMgr::DestroyInstance();
        GLPixelTest::TearDown();
    }

    NEntity* MakeBody()
    {
        auto* body = new NEntity();
        mEntities.push_back(body);
        CreateComponent<NSpatialComponent>(body);
        CreateComponent<NRenderableComponent>(body);
        return body;
    }

    // Straight down from 30 units above the origin, the world's x axis up the picture.
    void LookDown(float fieldOfView)
    {
        mCamera = std::make_unique<NCamera>(fieldOfView, 1.0f, 1.0f, 100.0f);
        mCamera->mWorldUpLock = false;
        mCamera->mUp = Vec3(1.0f, 0.0f, 0.0f);
        mCamera->mForward = Vec3(0.0f, 0.0f, -1.0f);
        mCamera->mPosition = Vec3(0.0f, 0.0f, 30.0f);
        mCamera->MarkDirty();
        mCamera->UpdateMatrices();
        gCamera = mCamera.get();
        mGameplay.viewProjection = [] { return gCamera->GetViewProjection(); };
    }

    std::vector<uint8_t> Frame()
    {
        mRenderer->RenderFrame();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return ReadTarget(*mTarget);
    }

    // The target pixel of a world point.
    std::pair<int, int> PixelOf(const Vec3& point) const
    {
        const Vec3 ndc = mCamera->ProjectToScreen(point);
        return {static_cast<int>((ndc.x * 0.5f + 0.5f) * kSize), static_cast<int>((ndc.y * 0.5f + 0.5f) * kSize)};
    }

    NRenderTarget* mTarget = nullptr;
    std::unique_ptr<NCamera> mCamera;
    std::vector<NEntity*> mEntities;
    std::vector<std::unique_ptr<NCollisionTriMesh>> mFloors;
    std::vector<std::unique_ptr<TestTransformSource>> mFloorSources;
    NGameplayAppServices* mSavedServices = nullptr;
    FakeGameplayAppServices mGameplay;
    NSpriteMaker mSavedMaker;
};

class ShadowItemGL : public RenderItemsGL
{
protected:
    // A floor 40 units square at height z.
    void MakeFloor(float z)
    {
        mFloorSources.push_back(std::make_unique<TestTransformSource>(Vec3(0.0f, 0.0f, z)));
        mFloors.push_back(MakeWorldMesh(*mFloorSources.back(),
                                        {Vec3(-20, -20, 0), Vec3(20, -20, 0), Vec3(20, 20, 0), Vec3(-20, 20, 0)},
                                        {0, 1, 2, 0, 2, 3}));
    }

    // A body with a shadow of base size 1 whose "Trace" sphere of radius 0.5
    // finds the ground (its centre resting 0.515 above the floor).
    NEntity* MakeShadowedBody()
    {
        NEntity* body = MakeBody();
        CreateComponent<NShadowComponent>(body);
        CreateComponent<NCollisionComponent>(body)->AddPrimitive(Id("Trace"), MakeSphere(0.5f).release());
        mQuad = AddShadowItem(body, 1.0f);
        return body;
    }

    // The body moved to position by a fixed step, whose shadow query finds
    // the ground below it.
    static void PlaceBody(NEntity* body, const Vec3& position)
    {
        NSpatialComponent* spatial = GetComponent<NSpatialComponent>(body);
        spatial->GetCurrent().mPosition = position;
        spatial->SnapToCurrent();
        GetComponent<NShadowComponent>(body)->QueryGround();
    }

    // The shadow drawn with the body at position, seen along the row of the
    // ground point below it: its darkness there, and its width at half that
    // darkness (the blob's shape scaled, whatever its opacity).
    struct Seen
    {
        int mDarkness = 0;
        int mWidth = 0;
    };
    Seen DrawShadow(NEntity* body, const Vec3& position, const Vec3& ground)
    {
        PlaceBody(body, position);
        const std::vector<uint8_t> pixels = Frame();
        const auto [x, y] = PixelOf(ground);
        Seen seen;
        seen.mDarkness = 128 - At(pixels, kSize, x, y)[0];
        for (int column = 0; column < kSize; ++column)
            seen.mWidth += 2 * (128 - At(pixels, kSize, column, y)[0]) >= seen.mDarkness ? 1 : 0;
        return seen;
    }

    NMesh* mQuad = nullptr;
};

TEST_F(ShadowItemGL, TheItemIsTheShadowQuadInItsGroupAskingTheComponent)
{
    MakeFloor(0.0f);
    NEntity* body = MakeShadowedBody();
    ASSERT_NE(mQuad, nullptr);
    NShadowComponent* shadow = GetComponent<NShadowComponent>(body);
    EXPECT_EQ(GetComponent<NRenderableComponent>(body)->FindRenderable(Id("Shadow Mesh")),
              static_cast<NRenderObject*>(mQuad));
    EXPECT_EQ(shadow->mRenderItemName, Id("Shadow Mesh"));
    EXPECT_EQ(shadow->mPrimitiveName, Id("Trace"));
    EXPECT_EQ(shadow->mSize, 1.0f);
    ASSERT_NE(mQuad->mMaterial, nullptr);
    EXPECT_EQ(mQuad->mMaterial->GetTypeId(), Id("ShadowMaterial"));
    EXPECT_TRUE(mQuad->HasParamSource(shadow->GetParamSource()));
    EXPECT_EQ(mRenderer->FindRenderGroup(Id("Shadows Group"))->GetRenderables().GetCount(), 1u);

    // Without the blocks it serves, nothing is made.
    EXPECT_EQ(AddShadowItem(MakeBody(), 1.0f), nullptr);
}

TEST_F(ShadowItemGL, TheShadowLiesUnderTheBodyAndGrowsAndFadesWithTheHeight)
{
    MakeFloor(0.0f);
    NEntity* body = MakeShadowedBody();
    LookDown(20.0f);
    // At 1.125 above the contact: scale 1, opacity 1. The quad lies at the
    // contact (the trace sphere's centre) less the skin: 0.5 above the floor.
    const Seen near = DrawShadow(body, Vec3(2.0f, 1.0f, 0.515f + 1.125f), Vec3(2.0f, 1.0f, 0.5f));
    EXPECT_NEAR(GetComponent<NShadowComponent>(body)->mScale, 1.0f, 1e-4f);
    // The blob's centre is 200 / 255 opaque: the grey darkens by about 100.
    EXPECT_NEAR(near.mDarkness, 100, 6);
    EXPECT_GT(near.mWidth, 8);
    // Ten more steps of 1.125: scale 2, twice as wide, a quarter as dark.
    const Seen high = DrawShadow(body, Vec3(2.0f, 1.0f, 0.515f + 12.375f), Vec3(2.0f, 1.0f, 0.5f));
    EXPECT_NEAR(GetComponent<NShadowComponent>(body)->mScale, 2.0f, 1e-3f);
    EXPECT_NEAR(GetComponent<NShadowComponent>(body)->mOpacity, 0.25f, 1e-3f);
    EXPECT_NEAR(static_cast<float>(high.mWidth) / static_cast<float>(near.mWidth), 2.0f, 0.25f);
    EXPECT_NEAR(high.mDarkness, 25, 4);

    // Nothing below within 100 units: no shadow at all.
    PlaceBody(body, Vec3(0.0f, 0.0f, 200.0f));
    const std::vector<uint8_t> none = Frame();
    for (int x = 0; x < kSize; ++x)
        EXPECT_EQ(At(none, kSize, x, kSize / 2), kGrey) << x;
}

TEST_F(ShadowItemGL, TheShadowLiesOnTheGroundTheTraceFinds)
{
    // A raised floor: the same shadow lies 10 units nearer the camera and looks bigger.
    MakeFloor(10.0f);
    NEntity* body = MakeShadowedBody();
    LookDown(20.0f);
    const Seen raised = DrawShadow(body, Vec3(0.0f, 0.0f, 10.515f + 1.125f), Vec3(0.0f, 0.0f, 10.5f));
    mFloors.clear();
    mFloorSources.clear();
    MakeFloor(0.0f);
    const Seen low = DrawShadow(body, Vec3(0.0f, 0.0f, 0.515f + 1.125f), Vec3(0.0f, 0.0f, 0.5f));
    EXPECT_NEAR(raised.mDarkness, low.mDarkness, 4);
    // Seen from 30 units up: 29.5 / 19.5 times as wide.
    EXPECT_NEAR(static_cast<float>(raised.mWidth) / static_cast<float>(low.mWidth), 29.5f / 19.5f, 0.2f);
}

class SpriteMakerGL : public RenderItemsGL
{
protected:
    void SetUp() override
    {
        RenderItemsGL::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        WriteSpriteEffect(mHome.Path());
        WriteSheet(std::filesystem::path(mHome.Path()) / "sheet.bmp");
        NStreamMgr::GetInstance()->AddDirectorySource(mHome.Path().c_str());
        NEffect* effect = NShaderMgr::GetInstance()->LoadEffect(Id("Test Sprite Shader"), "testsprite.fxo");
        ASSERT_NE(effect, nullptr);
        sMaterial = new NMaterial();
        sMaterial->mDefaultBinding = effect->FindParameter(Id("SpriteTech"));
        ASSERT_NE(sMaterial->mDefaultBinding, nullptr);
        // The template: the 2 x 2 quad.
        sTemplate = new NMesh();
        CreateQuadMesh(*sTemplate);
        InstallSpriteMaker();
        FakeGameplayAppServices& services = mGameplay;
        services.spriteSheet = [](NHashedString name) { return name == Id("SpriteTemplate") ? sTemplate : nullptr; };
        services.spriteMaterial = [](NHashedString name) { return name == Id("SpriteMat") ? sMaterial : nullptr; };
        services.spriteGroup = [] { return Id("Items Group"); };
    }

    void TearDown() override
    {
        for (NEntity* entity : mEntities)
            delete entity;
        mEntities.clear();
        if (sTemplate)
            mRenderer->ReleaseMeshBuffers(*sTemplate);
        delete sTemplate;
        sTemplate = nullptr;
        delete sMaterial;
        sMaterial = nullptr;
        if (NShaderMgr* shaders = NShaderMgr::GetExisting())
            shaders->ReleaseEffect(Id("Test Sprite Shader"));
        RenderItemsGL::TearDown();
    }

    NSpriteComponent* MakeSprite(bool noPalette)
    {
        NEntity* body = MakeBody();
        auto* sprite = CreateComponent<NSpriteComponent>(body);
        NDefNode block;
        block.SetAttribute(Id("Sheet"), "sheet.bmp");
        block.SetAttribute(Id("Name"), noPalette ? "Plain Sheet" : "Sheet");
        if (noPalette)
            block.SetTrue(Id("NoPalette"));
        NArray<NString> strings;
        sprite->Load(block, strings, false);
        return sprite;
    }

    static NMesh* sTemplate;
    static NMaterial* sMaterial;
};

NMesh* SpriteMakerGL::sTemplate = nullptr;
NMaterial* SpriteMakerGL::sMaterial = nullptr;

TEST_F(SpriteMakerGL, ASpriteDrawsItsSheetOverItsTemplate)
{
    NSpriteComponent* component = MakeSprite(false);
    auto* sprite = dynamic_cast<NSprite*>(component->GetSprite());
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->mSource, sTemplate);
    EXPECT_EQ(sprite->mMaterial, sMaterial);
    EXPECT_TRUE(sprite->HasParamSource(component->GetParamSource()));
    EXPECT_EQ(GetComponent<NRenderableComponent>(component->GetOwner())->FindRenderable(gNullNameId),
              component->GetSprite());
    int32_t width = 0, height = 0;
    component->GetSheetSize(width, height);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 8);

    // Without an anim component "wvpMat" is the identity: the 2 x 2 template
    // covers the target, in the sheet's sub-palette slot 0, pure red.
    const std::vector<uint8_t> pixels = Frame();
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{kSize / 2, kSize / 2}, std::pair{kSize - 2, kSize - 2}})
        EXPECT_EQ(At(pixels, kSize, x, y), (std::array<int, 3>{255, 0, 0})) << x << "," << y;
}

TEST_F(SpriteMakerGL, ASheetWithoutPaletteKeepsItsColoursAndAHiddenSpriteDrawsNothing)
{
    NSpriteComponent* component = MakeSprite(true);
    EXPECT_EQ(At(Frame(), kSize, kSize / 2, kSize / 2), (std::array<int, 3>{32, 64, 96}));
    component->GetSprite()->SetVisible(false);
    EXPECT_EQ(At(Frame(), kSize, kSize / 2, kSize / 2), kGrey);
}

TEST_F(RenderItemsGL, TheMeleeSwingItemShowsOnlyWhileSwinging)
{
    NEntity* body = MakeBody();
    // Without a camera the swing is drawn in clip space: small, and moved
    // back so that the shape swept out along x lands in view.
    GetComponent<NSpatialComponent>(body)->GetRender().mScale = Vec3(0.2f, 0.2f, 0.2f);
    GetComponent<NSpatialComponent>(body)->GetRender().mPosition = Vec3(-2.8f, 0.0f, 0.0f);
    auto* melee = CreateComponent<NMeleeComponent>(body);
    // A white quad placed by "wvpMat".
    NGLPass* pass = MakePass(mDevice, R"(#version 120
attribute vec3 position;
uniform mat4 wvpMat;
void main() { gl_Position = wvpMat * vec4(position, 1.0); }
)",
                             R"(#version 120
void main() { gl_FragColor = vec4(1.0); }
)",
                             {{kVertexUsagePosition, "position"}});
    mEffect = std::make_unique<NEffect>(Id("Swing"), MakeTable({MakeTechnique("Swing", {pass})}));
    Declare(*mEffect, pass, "wvpMat", kParamTypeMatrix, kScopeRenderable);
    mMaterial.reset(MakeMaterial(*mEffect, "Swing"));
    auto* shape = new NMesh();
    CreateQuadMesh(*shape);
    shape->mMaterial = mMaterial.get();
    melee->SetSwingItem(shape, Id("Items Group"));
    EXPECT_EQ(melee->RenderObject, static_cast<NRenderObject*>(shape));
    EXPECT_TRUE(shape->HasParamSource(melee->GetParamSource()));

    auto white = [](const std::vector<uint8_t>& pixels) {
        int count = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            count += pixels[i] == 255 && pixels[i + 1] == 255 ? 1 : 0;
        return count;
    };
    melee->SwingDuration = 1.0f;
    melee->SwingElapsed = 0.5f;
    EXPECT_EQ(white(Frame()), 0) << "not swinging";
    melee->MeleeState = 2;
    EXPECT_GT(white(Frame()), 100) << "swinging";

    // The item leaves its group and is deleted when the next one comes.
    mRenderer->ReleaseMeshBuffers(*shape);
    melee->SetSwingItem(nullptr, gNullNameId);
    EXPECT_EQ(mRenderer->FindRenderGroup(Id("Items Group"))->GetRenderables().GetCount(), 0u);
}
} // namespace
