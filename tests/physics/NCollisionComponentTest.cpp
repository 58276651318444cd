#include "physics/NCollisionComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/NDeleteComponent.h"
#include "entity/NEntity.h"
#include "tests/physics/CollisionTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
NHashedString Id(const char* text)
{
    return NHashedString::FromText(text);
}

// "<who> touched <other>" / "<who> touched by <other>", by sphere radius.
std::vector<std::string> gTouches;
std::string Named(NCollisionInterface* primitive)
{
    return std::to_string(static_cast<int>(static_cast<NCollisionSphere*>(primitive)->GetRadius()));
}
void TouchedOther(NCollisionInterface* self, NCollisionInterface* other, const NCollisionHit*)
{
    gTouches.push_back(Named(self) + " touched " + Named(other));
}
void TouchedByOther(NCollisionInterface* self, NCollisionInterface* other, const NCollisionHit*)
{
    gTouches.push_back(Named(self) + " touched by " + Named(other));
}

NCollisionSphere* ListeningSphere(float radius, NTransformSource* source)
{
    auto* sphere = new NCollisionSphere();
    sphere->SetRadius(radius);
    sphere->SetTransformSource(source);
    MakeTouchOnly(*sphere);
    sphere->GetTouchedOtherCallbacks().Add(&TouchedOther);
    sphere->GetTouchedByOtherCallbacks().Add(&TouchedByOther);
    return sphere;
}

class NCollisionComponentTest : public CollisionFixture
{
protected:
    void SetUp() override
    {
        CollisionFixture::SetUp();
        gTouches.clear();
    }
};

TEST_F(NCollisionComponentTest, ExclusivePrimitivesAreEnabledOnlyWhileActive)
{
    NCollisionComponent collision;
    NCollisionSphere* body = ListeningSphere(1, nullptr);
    NCollisionSphere* crouch = ListeningSphere(2, nullptr);
    NCollisionSphere* roll = ListeningSphere(3, nullptr);
    crouch->SetExclusive(true);
    roll->SetExclusive(true);
    collision.AddPrimitive(Id("Body"), body);
    collision.AddPrimitive(Id("Crouch"), crouch);
    collision.AddPrimitive(Id("Roll"), roll);
    collision.SetDefaultPrimitiveId(Id("Body"));

    EXPECT_EQ(collision.GetActivePrimitiveId(), Id("Body"));
    EXPECT_EQ(collision.GetPrimitive(gEmptyNameId), body);
    EXPECT_EQ(collision.GetPrimitive(Id("Missing")), nullptr);

    const struct
    {
        const char* active;
        bool enable;
        bool body, crouch, roll;
    } cases[] = {
        {"Crouch", true, true, true, false},
        {"Crouch", false, false, false, false},
        {"", true, true, false, false}, // the empty name: the default one
        {"Roll", true, true, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.active) + (c.enable ? " enable" : " disable"));
        collision.ActivatePrimitive(Id(c.active));
        collision.EnablePrimitives(c.enable);
        EXPECT_EQ(body->IsEnabled(), c.body);
        EXPECT_EQ(crouch->IsEnabled(), c.crouch);
        EXPECT_EQ(roll->IsEnabled(), c.roll);
    }
    EXPECT_EQ(collision.GetActivePrimitive(), roll);
    EXPECT_TRUE(gTouches.empty()); // without transform sources nothing is tested
}

TEST_F(NCollisionComponentTest, EnablingWhereItOverlapsTouchesBothSides)
{
    TestTransformSource here(Vec3(0, 0, 0));
    TestTransformSource near(Vec3(1.5f, 0, 0));
    TestTransformSource far(Vec3(50, 0, 0));
    NCollisionComponent collision;
    collision.AddPrimitive(Id("Body"), ListeningSphere(1, &here));
    std::unique_ptr<NCollisionSphere> neighbour(ListeningSphere(2, &near));
    std::unique_ptr<NCollisionSphere> stranger(ListeningSphere(4, &far));

    collision.EnablePrimitives(false);
    EXPECT_TRUE(gTouches.empty());
    collision.EnablePrimitives(true);
    EXPECT_EQ(gTouches, (std::vector<std::string>{"1 touched 2", "1 touched by 2", "2 touched 1", "2 touched by 1"}));
}

TEST_F(NCollisionComponentTest, MarkingTheEntityDeadDisablesItsPrimitives)
{
    NEntity entity;
    NCollisionComponent* collision = CreateComponent<NCollisionComponent>(&entity);
    NCollisionSphere* body = ListeningSphere(1, nullptr);
    collision->AddPrimitive(Id("Body"), body);
    CreateComponent<NDeleteComponent>(&entity)->Delete(false);
    EXPECT_FALSE(body->IsEnabled());
}
} // namespace
