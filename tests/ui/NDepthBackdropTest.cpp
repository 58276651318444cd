// The depth backdrop entity: its mesh from the application, in the default
// backdrop group when the render path made one, deleted with the entity.

#include "ui/NDepthBackdrop.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineRegistry.h"
#include "entity/NRenderableComponent.h"
#include "programs/common/EngineParts.h"
#include "render/NDepthBackdropMaterial.h"
#include "render/NRenderGroup.h"
#include "render/RendererServices.h"
#include "tests/render/RendererFixture.h"

#include <memory>

namespace
{
class NDepthBackdropTest : public RendererFixture
{
protected:
    // The base fixture is constructed first, so mGame and mBackend exist by now, and the renderer
    // is connected before any test body creates a mesh.
    NDepthBackdropTest() { ConnectRenderer(*mGame, mBackend); }

    // Creates the group when it is missing, so a test that needs the group to be absent must not
    // call this.
    NRenderGroup* BackdropGroup() { return mRenderer->FindOrAddRenderGroup(mGame->GetDefaultBackdropGroupId()); }
};

TEST_F(NDepthBackdropTest, ItsQuadJoinsTheBackdropGroupAndLeavesItWithTheEntity)
{
    RegisterEngineParts();
    // The group has to exist before the entity is made, since the backdrop joins a group that is
    // there but does not add one.
    NRenderGroup* group = BackdropGroup();
    std::unique_ptr<NEntity> entity(CreateEngineEntity(NHashedString::FromText("NDepthBackdrop")));
    ASSERT_NE(DynamicCast<NDepthBackdrop>(entity.get()), nullptr);
    auto* renderables = GetComponent<NRenderableComponent>(entity.get());
    ASSERT_NE(renderables, nullptr);
    ASSERT_EQ(group->GetRenderables().GetCount(), 1u);
    auto* quad = DynamicCast<NDepthBackdropQuad>(group->GetRenderables()[0]);
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(renderables->FindRenderable(gNullNameId), static_cast<NRenderObject*>(quad));
    EXPECT_NE(DynamicCast<NDepthBackdropMaterial>(quad->GetMaterial()), nullptr);

    // The group outlives the entity, so its list can still be counted after the deletion.
    entity.reset();
    EXPECT_EQ(group->GetRenderables().GetCount(), 0u);
    EXPECT_EQ(mBackend.Calls("delete buffer").size(), 3u) << "two streams and the indices";
}

TEST_F(NDepthBackdropTest, WithoutTheGroupTheQuadIsKeptButDrawnNowhere)
{
    NDepthBackdrop backdrop;
    EXPECT_NE(GetComponent<NRenderableComponent>(&backdrop)->FindRenderable(gNullNameId), nullptr);
    // FindRenderGroup only looks, so null here proves that the backdrop did not create the group
    // on its own.
    EXPECT_EQ(mRenderer->FindRenderGroup(mGame->GetDefaultBackdropGroupId()), nullptr);
}

TEST_F(NDepthBackdropTest, TheTriangleCoversTheScreenAtTheFarDepth)
{
    NDepthBackdropQuad quad;
    const std::vector<uint8_t>& positions = mBackend.mBufferBytes[quad.mVertexBuffer->mStreams[0]->mName];
    const std::vector<uint8_t>& texCoords = mBackend.mBufferBytes[quad.mVertexBuffer->mStreams[1]->mName];
    const std::vector<uint8_t>& indices = mBackend.mBufferBytes[quad.mIndexBuffer->mBuffer->mName];
    // Three vertices of 3 floats are 36 bytes, of 2 floats 24 bytes, and three 16-bit indices 6
    // bytes. The pointers below read exactly that much, hence the asserts.
    ASSERT_EQ(positions.size(), 36u);
    ASSERT_EQ(texCoords.size(), 24u);
    ASSERT_EQ(indices.size(), 6u);
    const auto* xyz = reinterpret_cast<const float*>(positions.data());
    const auto* uv = reinterpret_cast<const float*>(texCoords.data());
    const auto* index = reinterpret_cast<const uint16_t*>(indices.data());
    // One oversized triangle: its long edge from (3, 1) to (-1, -3) passes through (1, -1), the
    // corner farthest from vertex 0, so the whole -1 to 1 square is covered. A z of 1 is the far
    // plane.
    EXPECT_EQ(std::vector<float>(xyz, xyz + 9), (std::vector<float>{-1, 1, 1, 3, 1, 1, -1, -3, 1}));
    // The coordinates reach 1 at the far vertices, twice the screen's width and height away, so
    // the visible part spans 0 to 0.5.
    EXPECT_EQ(std::vector<float>(uv, uv + 6), (std::vector<float>{0, 0, 1, 0, 0, 1}));
    EXPECT_EQ(std::vector<uint16_t>(index, index + 3), (std::vector<uint16_t>{0, 2, 1}));
    EXPECT_EQ(quad.mVertexBuffer->mUsages[0], kVertexUsagePosition);
    EXPECT_EQ(quad.mVertexBuffer->mUsages[1], kVertexUsageTexCoord0);
}
} // namespace
