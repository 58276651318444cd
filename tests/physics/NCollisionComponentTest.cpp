/*
 * Checks how a collision component manages its primitives: which are enabled, which one is active,
 * and what touching reports. The first tests build spheres by hand, and their callbacks append
 * lines to one shared list that is cleared before each test. The later tests spawn entities from
 * definition text, so the component's loader creates the primitives, and read the results back
 * through getters. Where a switch of primitive has to wait for room, the test steps the world to
 * let the component try again.
 */
#include "physics/NCollisionComponent.h"

#include "components/NAttachmentComponent.h"
#include "entity/ComponentAccess.h"
#include "entity/NDeleteComponent.h"
#include "entity/NEntity.h"
#include "tests/physics/CollisionTestSupport.h"
#include "tests/physics/PhysicsTestFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// "<who> touched <other>" / "<who> touched by <other>", by sphere radius.
std::vector<std::string> gTouches;
// The cast is unchecked and the radius is cut to a whole number, so this fits only spheres with
// distinct whole radii: 2.0 gives "2", while 0.5 and 0.7 would both give "0".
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

// Returns a sphere the caller must place: the tests hand it to a component or wrap it in a
// unique_ptr. A null source leaves it without a position, which suits tests that look only at the
// enabled flag.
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
    // Body stays non-exclusive on purpose: it should follow EnablePrimitives alone, whichever
    // primitive is active.
    crouch->SetExclusive(true);
    roll->SetExclusive(true);
    collision.AddPrimitive(Id("Body"), body);
    collision.AddPrimitive(Id("Crouch"), crouch);
    collision.AddPrimitive(Id("Roll"), roll);
    collision.SetDefaultPrimitiveId(Id("Body"));

    EXPECT_EQ(collision.GetActivePrimitiveId(), Id("Body"));
    // The empty name stands for the default primitive, while an unknown name gives null instead of
    // falling back to it.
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
    // The rows share one component, so each starts from the state the last one left. Row two
    // activates Crouch again and then disables, which turns off all three. Row three goes back to
    // Body, so enabling must leave Crouch off although it was active before.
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
    // The sources are declared before the component and the spheres, so they are destroyed after
    // the shapes that point to them.
    TestTransformSource here(Vec3(0, 0, 0));
    TestTransformSource near(Vec3(1.5f, 0, 0));
    TestTransformSource far(Vec3(50, 0, 0));
    NCollisionComponent collision;
    collision.AddPrimitive(Id("Body"), ListeningSphere(1, &here));
    // Centres 1.5 apart with radii 1 and 2 overlap, since 1.5 is less than 3. The stranger is 50
    // away against a radius sum of 5, so it must not appear in the list.
    std::unique_ptr<NCollisionSphere> neighbour(ListeningSphere(2, &near));
    std::unique_ptr<NCollisionSphere> stranger(ListeningSphere(4, &far));

    // Switching off first makes the next call a real change from off to on. The empty list also
    // shows that adding the primitive and disabling it report nothing.
    collision.EnablePrimitives(false);
    EXPECT_TRUE(gTouches.empty());
    collision.EnablePrimitives(true);
    // Comparing the whole list pins the order as well as the count: the sphere being enabled hears
    // both of its callbacks before the neighbour hears its own.
    EXPECT_EQ(gTouches, (std::vector<std::string>{"1 touched 2", "1 touched by 2", "2 touched 1", "2 touched by 1"}));
}

TEST_F(NCollisionComponentTest, MarkingTheEntityDeadDisablesItsPrimitives)
{
    NEntity entity;
    NCollisionComponent* collision = CreateComponent<NCollisionComponent>(&entity);
    NCollisionSphere* body = ListeningSphere(1, nullptr);
    collision->AddPrimitive(Id("Body"), body);
    // Nothing here calls the collision component, so the news must reach it through the entity
    // that both components belong to. The body is read afterwards, so the primitive has to outlive
    // this call.
    CreateComponent<NDeleteComponent>(&entity)->Delete(false);
    EXPECT_FALSE(body->IsEnabled());
}
} // namespace

// ---- Built from definitions ----

namespace
{
class NCollisionComponentLoadTest : public PhysicsTestFixture
{
protected:
    NCollisionComponent* SpawnCollision(const std::string& name, const std::string& collisionBlock,
                                        const std::string& position = "")
    {
        // Both strings are pasted in as they are: the position as attributes of the Vector
        // element, such as X="3", and the collision block as a whole element. An empty position
        // leaves a Vector without attributes.
        NEntity* entity =
            SpawnNamed(name, "<E><Spatial><Position><Vector " + position + "/></Position></Spatial>" + collisionBlock + "</E>");
        return entity != nullptr ? Collision(entity) : nullptr;
    }
};

TEST_F(NCollisionComponentLoadTest, BlockerFlagsReadOnlyTheWordTrue)
{
    const struct
    {
        const char* text;
        bool value;
    } cases[] = {{"TRUE", true}, {"true", true}, {"1", false}, {"yes", false}, {"false", false}};
    int index = 0;
    for (const auto& c : cases)
    {
        // The running index gives each spawned entity its own name, as all of them live in the
        // same test.
        NCollisionComponent* collision = SpawnCollision(
            "Flags" + std::to_string(index++),
            std::string(R"(<Collision Blocker=")") + c.text + R"(" ShallowLedge=")" + c.text + R"(" Sweep="f0"/>)");
        ASSERT_NE(collision, nullptr);
        EXPECT_EQ(collision->IsBlocker(), c.value) << c.text;
        EXPECT_EQ(collision->IsShallowLedge(), c.value) << c.text;
        // The mask is read as hexadecimal without a prefix: "f0" gives 240.
        EXPECT_EQ(collision->GetSweepMask(), 0xF0u);
    }
}

TEST_F(NCollisionComponentLoadTest, PrimitivesComeFromTheirBlocksInTheirUnits)
{
    // The definition writes "feet" and the converter compares with "Feet", so the scaled sizes
    // below also show that unit names match whatever their case. Blocks without units keep their
    // numbers.
    AddUnitConverter([](NHashedString unit) { return unit == NHashedString::FromText("Feet") ? 12.0f : 1.0f; });
    NCollisionComponent* collision = SpawnCollision("Shapes", R"(<Collision>
  <Primitive Name="Body" Type="Capsule" Units="feet" Default="true" Filter="6"><Shape Radius="0.25" Height="2"/>
    <Offset><Vector Z="1"/></Offset></Primitive>
  <Primitive Name="Crate" Type="box" Response="BOUNCE"><Extents><Vector X="1" Y="2" Z="3"/></Extents></Primitive>
  <Primitive Name="Eye" Type="Point"><Offset><Vector X="0.5"/></Offset></Primitive>
  <Primitive Name="Orb" Type="Sphere" Response="ROLL"><Shape Radius="2"/></Primitive>
  <Primitive Name="Ghost" Type="Cloud"/>
  <Primitive Name="Orb" Response="sideways" Default="yes"/>
</Collision>)");
    ASSERT_NE(collision, nullptr);
    auto* body = DynamicCast<NCollisionCapsule>(collision->GetPrimitive(NHashedString::FromText("Body")));
    ASSERT_NE(body, nullptr);
    // At 12 units to the foot, the radius 0.25 becomes 3. The height 2 becomes 24 and is stored as
    // half of that, 12. The offset is scaled too, from 1 to 12.
    EXPECT_FLOAT_EQ(body->GetRadius(), 3.0f);
    EXPECT_FLOAT_EQ(body->GetHalfHeight(), 12.0f);
    Vec3 offset;
    body->GetOffset(offset);
    EXPECT_EQ(offset, Vec3(0, 0, 12));
    EXPECT_EQ(body->GetGroupMask(), 6u);
    // Nothing in the block asks for this: a loaded capsule is exclusive by default, whereas the
    // point below is not.
    EXPECT_TRUE(body->IsExclusive());
    EXPECT_EQ(body->GetTransformSource(), static_cast<NTransformSource*>(Spatial(collision->GetOwner())));

    auto* crate = DynamicCast<NCollisionBox>(collision->GetPrimitive(NHashedString::FromText("Crate")));
    ASSERT_NE(crate, nullptr);
    // The extents are taken as half extents and are not halved, unlike the capsule's height.
    EXPECT_EQ(crate->GetHalfExtents(), Vec3(1, 2, 3));
    EXPECT_EQ(crate->GetResponse(), kResponseBounce);
    EXPECT_FALSE(crate->IsBlockerFor(body, nullptr));

    NCollisionInterface* eye = collision->GetPrimitive(NHashedString::FromText("Eye"));
    ASSERT_NE(DynamicCast<NCollisionPoint>(eye), nullptr);
    EXPECT_FALSE(eye->IsExclusive());
    EXPECT_EQ(eye->GetGroupMask(), 0u);
    EXPECT_FALSE(eye->CanTouch(body, nullptr)) << "points get no callbacks";

    // A later block without "Type" changes an existing primitive: any word
    // that names no response slides.
    NCollisionInterface* orb = collision->GetPrimitive(NHashedString::FromText("Orb"));
    ASSERT_NE(DynamicCast<NCollisionSphere>(orb), nullptr);
    EXPECT_EQ(orb->GetDefaultResponse(), kResponseSlide);
    // An unknown type creates no primitive, and the blocks after it are still read.
    EXPECT_EQ(collision->GetPrimitive(NHashedString::FromText("Ghost")), nullptr);
    // The last block marked "Default" wins.
    EXPECT_EQ(collision->GetActivePrimitive(), orb);
    EXPECT_TRUE(orb->CanTouch(body, nullptr));
}

TEST_F(NCollisionComponentLoadTest, ResponseWords)
{
    const struct
    {
        const char* word;
        // Plain numbers pin the codes themselves, so renumbering the responses would fail here.
        // "rolling" shows that a word must match whole: it gets 1, the code for slide, not 5.
        int32_t code;
    } cases[] = {{"stop", 0}, {"Slide", 1}, {"REDIRECT", 2}, {"bounce", 3}, {"Penetrate", 4}, {"ROLL", 5}, {"rolling", 1}};
    int index = 0;
    for (const auto& c : cases)
    {
        NCollisionComponent* collision = SpawnCollision(
            "Response" + std::to_string(index++),
            std::string(R"(<Collision><Primitive Type="Sphere" Default="true" Response=")") + c.word +
                R"("><Shape Radius="1"/></Primitive></Collision>)");
        ASSERT_NE(collision->GetActivePrimitive(), nullptr);
        EXPECT_EQ(collision->GetActivePrimitive()->GetDefaultResponse(), c.code) << c.word;
        EXPECT_EQ(collision->GetActiveDefaultResponse(), c.code) << c.word;
    }
}

TEST_F(NCollisionComponentLoadTest, ASecondTypeBlockReplacesThePrimitiveForGood)
{
    NCollisionComponent* collision = SpawnCollision("Twice", R"(<Collision>
  <Primitive Name="Body" Type="Sphere"><Shape Radius="1"/></Primitive>
  <Primitive Name="Body" Type="Sphere"><Shape Radius="2"/></Primitive>
</Collision>)");
    // Counting the manager's list shows that the first sphere is gone from the world and not
    // merely hidden behind the reused name. The exact count holds only while nothing else in the
    // test has a primitive.
    EXPECT_EQ(NCollisionMgr::GetInstance()->GetPrimitiveList().GetCount(), 1u);
    EXPECT_FLOAT_EQ(static_cast<NCollisionSphere*>(collision->GetPrimitive(NHashedString::FromText("Body")))->GetRadius(),
                    2.0f);
    // Without a block marked "Default" there is no active primitive.
    EXPECT_EQ(collision->GetActivePrimitive(), nullptr);
    EXPECT_EQ(collision->GetActiveDefaultResponse(), kResponseSlide);
}

TEST_F(NCollisionComponentLoadTest, AnActivationThatWouldOverlapABlockerWaitsForRoom)
{
    // The wall will have radius 1 and stand 3 away. Small fits, as 0.5 + 1 is less than 3, but Big
    // does not, as 3 + 1 is more.
    const char* shapes = R"(<Collision>
  <Primitive Name="Small" Type="Sphere" Default="true"><Shape Radius="0.5"/></Primitive>
  <Primitive Name="Big" Type="Sphere"><Shape Radius="3"/></Primitive>
</Collision>)";
    NCollisionComponent* collision = SpawnCollision("Grower", shapes);
    NEntity* wall = SpawnNamed("Wall", R"(<W><Spatial><Position><Vector X="3"/></Position></Spatial>
  <Collision Blocker="true"><Primitive Type="Sphere" Default="true"><Shape Radius="1"/></Primitive></Collision></W>)");
    NCollisionInterface* small = collision->GetPrimitive(NHashedString::FromText("Small"));
    NCollisionInterface* big = collision->GetPrimitive(NHashedString::FromText("Big"));

    collision->ActivatePrimitive(NHashedString::FromText("Big"));
    EXPECT_EQ(collision->GetActivePrimitive(), small);
    EXPECT_EQ(collision->GetQueuedPrimitiveId(), NHashedString::FromText("Big"));
    // A step retries the queued activation. The wall has not moved, so the request must stay
    // waiting without disturbing the active primitive.
    Step();
    EXPECT_EQ(collision->GetActivePrimitive(), small) << "still no room";

    // At 10 away the radius sum of 4 leaves room, so the next step can complete the switch without
    // a second request.
    Spatial(wall)->GetCurrent().mPosition = Vec3(10, 0, 0);
    Step();
    EXPECT_EQ(collision->GetActivePrimitive(), big);
    // The null name means that nothing is queued. It differs from the empty name, which asks for
    // the default primitive.
    EXPECT_EQ(collision->GetQueuedPrimitiveId(), gNullNameId);
    EXPECT_TRUE(big->IsEnabled());
    EXPECT_FALSE(small->IsEnabled());

    // The empty name returns to the default primitive.
    collision->ActivatePrimitive(gEmptyNameId);
    EXPECT_EQ(collision->GetActivePrimitive(), small);

    // Attached to something it switches at once, inside geometry or not.
    Spatial(wall)->GetCurrent().mPosition = Vec3(3, 0, 0);
    // The wall is back at 3, where Big had to wait before. No step follows the request, so the
    // switch must happen inside the call itself.
    CreateComponent<NAttachmentComponent>(collision->GetOwner());
    collision->ActivatePrimitive(NHashedString::FromText("Big"));
    EXPECT_EQ(collision->GetActivePrimitive(), big);
}

TEST_F(NCollisionComponentLoadTest, TouchesFireTheirEventsOnBothSides)
{
    NEntity* mover = SpawnNamed("Toucher", R"(<M><Spatial/>
  <Collision><Primitive Type="Sphere" Default="true"><Shape Radius="0.5"/></Primitive>
    <Event Name="OnTouchedOther"><Action Text="note touched other"/></Event>
    <Event Name="OnTouchedByOther"><Action Text="note mover touched by"/></Event>
    <Event Name="OnTouch"><Action Text="note mover touch"/></Event></Collision></M>)");
    SpawnNamed("Touched", R"(<T><Spatial><Position><Vector X="2"/></Position></Spatial>
  <Collision><Primitive Type="Sphere" Default="true"><Shape Radius="0.5"/></Primitive>
    <Event Name="OnTouchedByOther"><Action Text="note touched by"/></Event>
    <Event Name="OnTouch"><Action Text="note touched touch"/></Event></Collision></T>)");
    // The handler captures nothing, so its counter has to be static. It is reset separately
    // because a static keeps its value if the test runs again in the same process.
    static int handled = 0;
    handled = 0;
    Collision(mover)->GetTouchHandlers().Add([](NEntity*, NCollisionInterface*, NCollisionInterface*, const NCollisionHit*) { ++handled; });
    // The path from 0 to 4 passes through the other sphere at 2, and the surfaces first meet at 1,
    // where the centres are 0.5 + 0.5 apart.
    Spatial(mover)->Move(Vec3(), Vec3(4, 0, 0), kStep);
    // Each side fires its specific event and then OnTouch, the mover first. The mover's own
    // OnTouchedByOther note must be absent, because it did the touching.
    EXPECT_EQ(sNotes, (std::vector<std::string>{"touched other", "mover touch", "touched by", "touched touch"}));
    EXPECT_EQ(handled, 1);
    EXPECT_FLOAT_EQ(Spatial(mover)->GetCurrent().mPosition.x, 4.0f) << "touches do not block";
}
} // namespace
