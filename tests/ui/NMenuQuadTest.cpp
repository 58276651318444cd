/*
 * Checks the quads of menu items and underlay panels: the values they hand to shader parameters,
 * and how long their shared mesh and material live. The parameter tests pass a recording parameter
 * to SetShaderParam and read back what it kept, taking matrices through Apply to compare corners
 * in menu units. The lifetime tests create and delete items or underlays and follow the user
 * counts, the render group contents and the material counters. Both kinds rely on the fixture,
 * which installs the counting material factories and the two render groups before a test body
 * runs.
 */
#include "core/NMatrix.h"
#include "render/NEffect.h"
#include "render/NMaterial.h"
#include "render/NRenderGroup.h"
#include "render/NRenderable.h"
#include "tests/render/RendererFixture.h"
#include "ui/NMenu.h"
#include "ui/NMenuItem.h"
#include "ui/NMenuMgr.h"
#include "ui/NMenuQuad.h"

#include <string>
#include <vector>

namespace
{
// A parameter that keeps what it was given.
class RecordingParam : public NEffectParam
{
public:
    explicit RecordingParam(const char* name)
        : NEffectParam(nullptr, NHashedString::FromText(name), kParamTypeNone, 1, nullptr)
    {
    }
    void SetMatrix(const NMatrix& matrix) override { mMatrix = matrix; }
    void SetTexture(NHashedString textureId) override { mTexture = textureId; }
    void SetFloat(float value) override { mFloat = value; }
    void SetVector(float x, float y, float z, float w) override { mVector = Vec4(x, y, z, w); }

    NMatrix mMatrix;
    NHashedString mTexture;
    // Starts at -1, a value no test here expects, so a float that was never set can't pass for a
    // result.
    float mFloat = -1.0f;
    Vec4 mVector;
};

// Where the matrix takes a point of the unit quad (row vector, w = 1).
Vec3 Apply(const NMatrix& m, float x, float y)
{
    // The point has z = 0, so m[8] to m[10] add nothing and are left out; m[12] to m[14] hold the
    // translation.
    return Vec3(x * m.m[0] + y * m.m[4] + m.m[12], x * m.m[1] + y * m.m[5] + m.m[13],
                x * m.m[2] + y * m.m[6] + m.m[14]);
}

// Counts its constructions and destructions in statics, so a test can still read them after the
// material itself is gone.
class CountedMaterial : public NMaterial
{
public:
    CountedMaterial() { ++sMade; }
    ~CountedMaterial() override { ++sDeleted; }
    static inline int sMade = 0;
    static inline int sDeleted = 0;
};

class MenuQuadTest : public RendererFixture
{
protected:
    MenuQuadTest()
    {
        // Statics outlive a test, so the counts start over here; the tests compare them with
        // absolute numbers.
        CountedMaterial::sMade = CountedMaterial::sDeleted = 0;
        NMenuEnvironment environment;
        environment.createItemQuadMaterial = [] { return static_cast<NMaterialInterface*>(new CountedMaterial()); };
        environment.createUnderlayMaterial = [] { return static_cast<NMaterialInterface*>(new CountedMaterial()); };
        NMenuMgr::SetEnvironment(environment);
        mRenderer->FindOrAddRenderGroup(mGame->GetDefaultTitleScreenGroupId());
        mRenderer->FindOrAddRenderGroup(mGame->GetMenuUnderlayGroupId());
    }
    ~MenuQuadTest() override
    {
        // Runs before the base fixture's destructor, so the menu manager goes while the fixture's
        // own members still exist.
        NMenuMgr::DestroyInstance();
        NMenuMgr::SetEnvironment(NMenuEnvironment());
    }

    NRenderGroup* Group(NHashedString id) const { return mRenderer->FindRenderGroup(id); }
};

TEST_F(MenuQuadTest, TheItemQuadSpansAQuarterOfTheBoxBeyondEachSide)
{
    NMenuItem item;
    item.mLeft = 100.0f;
    item.mTop = 50.0f;
    item.mWidth = 200.0f;
    item.mHeight = 40.0f;
    RecordingParam wvp("wvpMat");
    ASSERT_TRUE(item.SetShaderParam(&wvp, gNullNameId, nullptr));
    const Vec3 topLeft = Apply(wvp.mMatrix, 0.0f, 0.0f);
    const Vec3 bottomRight = Apply(wvp.mMatrix, 1.0f, 1.0f);
    // A quarter of 200 is 50 and a quarter of 40 is 10: the box from (100, 50) to (300, 90)
    // becomes (50, 40) to (350, 100).
    EXPECT_FLOAT_EQ(topLeft.x, 50.0f);
    EXPECT_FLOAT_EQ(topLeft.y, 40.0f);
    EXPECT_FLOAT_EQ(bottomRight.x, 350.0f);
    EXPECT_FLOAT_EQ(bottomRight.y, 100.0f);
    EXPECT_FLOAT_EQ(bottomRight.z, 0.0f);

    RecordingParam texture("elemTex");
    ASSERT_TRUE(item.SetShaderParam(&texture, gNullNameId, nullptr));
    EXPECT_EQ(texture.mTexture, NHashedString::FromText("MENU_QUAD_TEXTURE"));
    RecordingParam other("SomethingElse");
    EXPECT_FALSE(item.SetShaderParam(&other, gNullNameId, nullptr));
}

TEST_F(MenuQuadTest, SelectionColorIsTheItemsColourInItsMenu)
{
    NMenu menu;
    NMenuItem* first = menu.AddItem(new NMenuItem());
    NMenuItem* second = menu.AddItem(new NMenuItem());
    menu.mSelected = 0;
    RecordingParam color("SelectionColor");
    ASSERT_TRUE(first->SetShaderParam(&color, gNullNameId, nullptr));
    EXPECT_EQ(color.mVector, Vec4(1.0f, 1.0f, 1.0f, 1.0f));
    // The same parameter is used again, so the second item has to overwrite the white left by the
    // first.
    ASSERT_TRUE(second->SetShaderParam(&color, gNullNameId, nullptr));
    EXPECT_NEAR(color.mVector.x, 128.0f / 255.0f, 1e-6f);
}

TEST_F(MenuQuadTest, AnUnderlayOfHeight64HasCornerScaleOneHalf)
{
    NMenuUnderlay underlay;
    underlay.mCenterX = 512.0f;
    underlay.mCenterY = 384.0f;
    underlay.mWidth = 256.0f;
    underlay.mHeight = 64.0f;
    underlay.UpdateLayout();
    // UpdateLayout derives the corner from centre and size, so it runs after those are set: 512 -
    // 128 = 384 and 384 - 32 = 352.
    EXPECT_EQ(underlay.mLeft, 384.0f);
    EXPECT_EQ(underlay.mTop, 352.0f);
    RecordingParam corner("CornerScale");
    RecordingParam aspect("AspectRatio");
    RecordingParam wvp("wvpMat");
    RecordingParam texture("elemTex");
    for (RecordingParam* param : {&corner, &aspect, &wvp, &texture})
        ASSERT_TRUE(underlay.SetShaderParam(param, gNullNameId, nullptr));
    EXPECT_FLOAT_EQ(corner.mFloat, 0.5f);
    EXPECT_FLOAT_EQ(aspect.mFloat, 4.0f);
    EXPECT_FLOAT_EQ(Apply(wvp.mMatrix, 1.0f, 1.0f).x, 640.0f);
    EXPECT_FLOAT_EQ(Apply(wvp.mMatrix, 1.0f, 1.0f).y, 416.0f);
    EXPECT_EQ(texture.mTexture, NHashedString::FromText("MENU_UNDERLAY_TEXTURE"));
    // The parameter still holds 0.5 from above, so the 0 has to be written by the next call.
    underlay.mHeight = 0.0f;
    ASSERT_TRUE(underlay.SetShaderParam(&corner, gNullNameId, nullptr));
    EXPECT_EQ(corner.mFloat, 0.0f) << "no infinity for a panel without height";
}

TEST_F(MenuQuadTest, TheSharedQuadLivesFromTheFirstItemToTheLast)
{
    mBackend.Take();
    auto* first = new NMenuItem();
    ASSERT_NE(NMenuItemQuad::Get(), nullptr);
    EXPECT_NE(NMenuItemQuad::Get()->mVertexBuffer, nullptr);
    EXPECT_EQ(NMenuItemQuad::Get()->mIndexBuffer->mIndexCount, 6u);
    auto* second = new NMenuItem();
    EXPECT_EQ(CountedMaterial::sMade, 1) << "one material for all items";
    EXPECT_EQ(NMenuItemQuad::GetUserCount(), 2);
    EXPECT_EQ(first->mQuad->GetMesh(), second->mQuad->GetMesh());

    NRenderGroup* group = Group(mGame->GetDefaultTitleScreenGroupId());
    ASSERT_EQ(group->GetRenderables().GetCount(), 2u);
    EXPECT_FALSE(first->mQuad->IsVisible()) << "hidden until the menu opens";
    EXPECT_TRUE(first->mQuad->HasParamSource(first));

    // One user remains, so the quad and its material stay while this item's own renderable leaves
    // the group.
    delete first;
    EXPECT_EQ(group->GetRenderables().GetCount(), 1u);
    EXPECT_EQ(CountedMaterial::sDeleted, 0);
    delete second;
    EXPECT_EQ(NMenuItemQuad::Get(), nullptr);
    EXPECT_EQ(CountedMaterial::sDeleted, 1);
    EXPECT_EQ(group->GetRenderables().GetCount(), 0u);

    NMenuItem again;
    EXPECT_NE(NMenuItemQuad::Get(), nullptr) << "a later item builds it again";
    // The counters run on through the test: the second quad makes the second material.
    EXPECT_EQ(CountedMaterial::sMade, 2);
}

TEST_F(MenuQuadTest, UnderlaysShareTheirQuadInTheUnderlayGroup)
{
    {
        // Both panels die at the end of this block, which brings the user count to zero before the
        // checks below.
        NMenuUnderlay a;
        NMenuUnderlay b;
        EXPECT_EQ(NMenuUnderlay::GetUserCount(), 2);
        EXPECT_EQ(Group(mGame->GetMenuUnderlayGroupId())->GetRenderables().GetCount(), 2u);
        EXPECT_EQ(NMenuUnderlay::GetSharedQuad()->mMaterial != nullptr, true);
    }
    EXPECT_EQ(NMenuUnderlay::GetSharedQuad(), nullptr);
    EXPECT_EQ(CountedMaterial::sDeleted, 1);
}
} // namespace
