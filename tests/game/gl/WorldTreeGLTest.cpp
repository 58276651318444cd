// The world tree drawn on the OpenGL device through the game's groups: a
// grown tree shows its trunk and branches, and its leaves add to the picture.
// The seed capsule fades as the trunk grows, and a toy's capsule drawn after it
// stays whole. With VELK_FRAME_DIR set, the frame is also written there as
// "WorldTreeFrame.ppm" for a look by eye.

#include "components/NCamera.h"
#include "components/NShadowComponent.h"
#include "entity/ComponentAccess.h"
#include "entity/NRenderableComponent.h"
#include "game/CapsuleToy.h"
#include "game/GameCallbackComponents.h"
#include "game/WorldTree.h"
#include "physics/NSpatialComponent.h"
#include "platform/Platform.h"
#include "render/NParticleEmitter.h"
#include "render/gl/GLRenderStates.h"
#include "tests/render/gl/PixelTestSupport.h"
#include "tests/support/ServiceFakes.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace
{
NHashedString Id(const char* text)
{
    return NHashedString::FromText(text);
}

struct GameCameraSlot : NBaseGame
{
    static void Set(NBaseGame& game, NCamera* camera) { game.*(&GameCameraSlot::mCamera) = camera; }
};

class TreeFrame : public GLPixelTest
{
protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

    void SetUp() override
    {
        GLPixelTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        NStreamMgr::GetInstance()->AddPackageSource((std::string(VELK_PACKAGE_DIR) + "/Brackwin.npk").c_str());
        InstallGLStateAppliers(*mRenderer);
        mTarget = new NRenderTarget(Id("TreeFrame"), kWidth, kHeight, 2, false, true);
        auto* setter = Child<NRenderPass_SetTarget>(mRenderer->GetRootPass());
        setter->mTarget = mTarget;
        ClearChild(setter, 255, 0, 255);
        mDraw = Child<NRenderPass_DrawGroups>(setter);
        for (const char* group : {"Tree Group", "Toys Group"})
            mDraw->mGroups.Add(mRenderer->FindOrAddRenderGroup(Id(group)));

        // From the table's foot end, level with the crown.
        mCamera = std::make_unique<NCamera>(60.0f, 4.0f / 3.0f, 1.0f, 2000.0f);
        mCamera->mPosition = Vec3(-50.0f, 0.0f, 15.0f);
        mCamera->MarkDirty();
        mCamera->UpdateMatrices();
        GameCameraSlot::Set(*mGame, mCamera.get());
        static FakeCameras cameras;
        mGame->GetServices().cameras = cameras.Use();
        cameras.viewProjection = [](NCamera* camera, NMatrix& out) {
            out = camera->GetViewProjection();
        };

        // No health: tree time runs at full speed and no pair grows by itself.
        PlatformSrand(5);
        mTree = new WorldTree();
        CreateComponent<NSpatialComponent>(mTree);
        CreateComponent<NRenderableComponent>(mTree);
        CreateComponent<NShadowComponent>(mTree);
        CreateComponent<VolatileComponent>(mTree);
        mTree->OnSpawned();
        for (int pair = 0; pair < 24; ++pair)
            mTree->AddBranchPair();
        mTree->Tick(60.0f, 2);
    }

    void TearDown() override
    {
        delete mTree;
        if (mGame)
            GameCameraSlot::Set(*mGame, nullptr);
        GLPixelTest::TearDown();
    }

    std::vector<uint8_t> Frame()
    {
        mRenderer->RenderFrame();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return ReadTarget(*mTarget);
    }

    static bool IsClear(const std::array<int, 3>& pixel) { return pixel[0] == 255 && pixel[1] == 0 && pixel[2] == 255; }

    static void Save(const std::vector<uint8_t>& pixels)
    {
        const char* folder = getenv("VELK_FRAME_DIR");
        if (folder == nullptr)
            return;
        std::ofstream out(std::string(folder) + "/WorldTreeFrame.ppm", std::ios::binary);
        out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
        for (int y = kHeight - 1; y >= 0; --y)
        {
            for (int x = 0; x < kWidth; ++x)
                out.write(reinterpret_cast<const char*>(&pixels[(static_cast<size_t>(y) * kWidth + x) * 4]), 3);
        }
    }

    NRenderTarget* mTarget = nullptr;
    NRenderPass_DrawGroups* mDraw = nullptr;
    std::unique_ptr<NCamera> mCamera;
    WorldTree* mTree = nullptr;
};

TEST_F(TreeFrame, ShowsTheTrunkWithItsBranchesAndLeaves)
{
    ASSERT_EQ(mTree->GetBranchCount(), 49);
    const std::vector<uint8_t> pixels = Frame();
    Save(pixels);
    // The trunk stands in the middle column of the lower half (rows are read bottom first).
    int trunk = 0;
    for (int y = 0; y < kHeight / 2; ++y)
        trunk += !IsClear(At(pixels, kWidth, kWidth / 2, y));
    EXPECT_GT(trunk, 5) << "no trunk in the middle column";
    // Branches spread to both sides above it.
    int left = 0;
    int right = 0;
    for (int y = kHeight / 3; y < kHeight; ++y)
    {
        for (int x = 0; x < kWidth / 2 - 10; ++x)
            left += !IsClear(At(pixels, kWidth, x, y));
        for (int x = kWidth / 2 + 10; x < kWidth; ++x)
            right += !IsClear(At(pixels, kWidth, x, y));
    }
    EXPECT_GT(left, 20);
    EXPECT_GT(right, 20);

    // The leaves are a good part of the picture.
    mTree->GetLeafEmitter()->SetVisible(false);
    const std::vector<uint8_t> bare = Frame();
    int changed = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        changed += pixels[i] != bare[i] || pixels[i + 1] != bare[i + 1] || pixels[i + 2] != bare[i + 2];
    EXPECT_GT(changed, 100);
}

// Pixels of the frame that are not the clear colour.
int Drawn(const std::vector<uint8_t>& pixels)
{
    int drawn = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        drawn += !(pixels[i] == 255 && pixels[i + 1] == 0 && pixels[i + 2] == 255);
    return drawn;
}

TEST_F(TreeFrame, TheGrownTreesSeedHasFadedAndAToyDrawnAfterItIsWhole)
{
    // The trunk grows on to its full length, the seed's "Alpha" down to nothing.
    mTree->Tick(600.0f, 2);
    ASSERT_GT(mTree->GetRoot()->GetGrowthLength() / mTree->GetRoot()->GetBaseLength(), 0.999f);
    mDraw->mGroups.RemoveAll();
    mDraw->mGroups.Add(mRenderer->FindOrAddRenderGroup(Id("Capsules Group")));
    // Close to the seed, level with it.
    mCamera->mPosition = Vec3(-12.0f, 0.0f, 1.125f);
    mCamera->MarkDirty();
    mCamera->UpdateMatrices();
    EXPECT_EQ(Drawn(Frame()), 0) << "the seed of a grown trunk still shows";

    auto toy = std::make_unique<CapsuleToy>();
    CreateComponent<NSpatialComponent>(toy.get());
    CreateComponent<NRenderableComponent>(toy.get());
    CreateComponent<NShadowComponent>(toy.get());
    CreateComponent<PocketableComponent>(toy.get());
    CreateComponent<VolatileComponent>(toy.get());
    toy->OnSpawned();
    NSpatialComponent* spatial = GetComponent<NSpatialComponent>(toy.get());
    spatial->GetCurrent().mPosition = Vec3(0.0f, 3.0f, 1.125f);
    spatial->SnapToCurrent();
    NShadowComponent* shadow = GetComponent<NShadowComponent>(toy.get());
    NRenderObject* shadowItem = GetComponent<NRenderableComponent>(toy.get())->FindRenderable(Id("Shadow Mesh"));
    ASSERT_NE(shadowItem, nullptr);
    EXPECT_TRUE(static_cast<NRenderableInterface*>(shadowItem)->HasParamSource(shadow->GetParamSource()));
    EXPECT_EQ(shadow->mSize, 1.75f);

    // The faded seed is drawn first and leaves its "Alpha" behind; the toy
    // looks as it does with the seed hidden.
    const std::vector<uint8_t> afterSeed = Frame();
    NRenderObject* seed = GetComponent<NRenderableComponent>(mTree)->FindRenderable(gNullNameId);
    ASSERT_NE(seed, nullptr);
    NRenderObject::RemoveFromAllRenderGroups(seed);
    const std::vector<uint8_t> alone = Frame();
    EXPECT_GT(Drawn(alone), 20);
    EXPECT_EQ(afterSeed, alone);
}
} // namespace
