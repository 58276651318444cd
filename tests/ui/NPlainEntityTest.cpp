#include "ui/NPlainEntity.h"

#include "components/NCameraComponent.h"
#include "entity/ComponentAccess.h"
#include "entity/EngineRegistry.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Stands for the application's camera; only its address is used.
alignas(8) unsigned char gCameraStorage[8];
int gSourceCalls = 0;

NCamera* TheCamera()
{
    ++gSourceCalls;
    return reinterpret_cast<NCamera*>(gCameraStorage);
}

NCamera* NoCamera()
{
    ++gSourceCalls;
    return nullptr;
}

class NPlainEntityTest : public testing::Test
{
protected:
    void SetUp() override { gSourceCalls = 0; }
    void TearDown() override { NPlainEntity::SetCameraSource(nullptr); }
};

TEST_F(NPlainEntityTest, TheCameraComponentGetsTheApplicationsCamera)
{
    NPlainEntity::SetCameraSource(&TheCamera);
    std::unique_ptr<NEntity> entity(CreateEngineEntity(NHashedString::FromText("NPlainEntity")));
    ASSERT_NE(entity, nullptr);
    NCameraComponent* camera = GetComponent<NCameraComponent>(entity.get());
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetCamera(), reinterpret_cast<NCamera*>(gCameraStorage));
    EXPECT_EQ(gSourceCalls, 1);
}

TEST_F(NPlainEntityTest, WithoutACameraTheComponentHasNone)
{
    {
        NPlainEntity entity;
        EXPECT_EQ(GetComponent<NCameraComponent>(&entity)->GetCamera(), nullptr);
    }
    NPlainEntity::SetCameraSource(&NoCamera);
    NPlainEntity entity;
    EXPECT_EQ(GetComponent<NCameraComponent>(&entity)->GetCamera(), nullptr);
    EXPECT_EQ(gSourceCalls, 1);
}
} // namespace
