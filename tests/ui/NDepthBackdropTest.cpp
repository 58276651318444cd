#include "ui/NDepthBackdrop.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineRegistry.h"
#include "entity/NRenderableComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// A stand-in for the renderer's group list.
std::vector<NRenderObject*> gGroup;
bool gHadRenderableOnJoin = false;

void JoinGroup(NDepthBackdrop* backdrop)
{
    gHadRenderableOnJoin = GetComponent<NRenderableComponent>(backdrop) != nullptr;
    gGroup.push_back(backdrop);
}

void LeaveGroups(NRenderObject* object)
{
    std::erase(gGroup, object);
}

class NDepthBackdropTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gGroup.clear();
        gHadRenderableOnJoin = false;
    }
    void TearDown() override
    {
        NDepthBackdrop::SetRenderGroupJoiner(nullptr);
        NRenderObject::SetGroupRemover(nullptr);
    }
};

TEST_F(NDepthBackdropTest, JoinsARenderGroupWithItsRenderableAndLeavesItWhenDestroyed)
{
    NDepthBackdrop::SetRenderGroupJoiner(&JoinGroup);
    NRenderObject::SetGroupRemover(&LeaveGroups);
    std::unique_ptr<NEntity> entity(CreateEngineEntity(NHashedString::FromText("NDepthBackdrop")));
    ASSERT_NE(entity, nullptr);
    auto* backdrop = DynamicCast<NDepthBackdrop>(entity.get());
    ASSERT_NE(backdrop, nullptr);
    ASSERT_EQ(gGroup.size(), 1u);
    EXPECT_EQ(gGroup[0], static_cast<NRenderObject*>(backdrop));
    EXPECT_TRUE(gHadRenderableOnJoin);
    EXPECT_TRUE(backdrop->IsVisible());

    entity.reset();
    EXPECT_TRUE(gGroup.empty());
}

TEST_F(NDepthBackdropTest, WithoutARendererItIsInNoGroup)
{
    NDepthBackdrop backdrop;
    EXPECT_TRUE(gGroup.empty());
    EXPECT_NE(GetComponent<NRenderableComponent>(&backdrop), nullptr);
}
} // namespace
