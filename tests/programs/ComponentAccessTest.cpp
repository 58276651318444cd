/*
 * Checks how a component is found, created and reached from other engine objects. GetComponent
 * looks in an entity's component map by class or base class, CreateComponent adds a component
 * unless a fitting one is there, and Cast goes on from components, entities, handles and collision
 * primitives through their owners to the same map. The small classes below supply a base with
 * several subclasses, a component that notes what it sees while attaching, and two that look for
 * each other while being deleted. Where the answer depends on the order of class ids, the tests
 * work it out from the ids instead of fixing it.
 */
#include "entity/ComponentAccess.h"

#include "components/NHealthComponent.h"
#include "entity/NSerialComponent.h"
#include "programs/common/EngineParts.h"
#include "physics/NCollisionSphere.h"
#include "physics/NSpatialComponent.h"
#include "physics/NTransformSource.h"
#include "tests/entity/EntityTestFixture.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
// The common base in the lookups. Its subclasses inherit the component name "Shape", so it is
// their class ids that tell them apart.
class Shape : public NRTTIClass<NSerialComponent, "AccessTestShape">
{
public:
    NHashedString GetComponentName() const override { return Id("Shape"); }
    void Save(NDefNode&, NArray<NString>&) override {}
};
class Circle : public NRTTIClass<Shape, "AccessTestCircle">
{
};
class Square : public NRTTIClass<Shape, "AccessTestSquare">
{
};
class Triangle : public NRTTIClass<Shape, "AccessTestTriangle">
{
};

class Attached : public NRTTIClass<NSerialComponent, "AccessTestAttached">
{
public:
    void OnAttached() override
    {
        ++mAttachCount;
        mOwnerSeen = GetOwner();
        // Looks itself up from inside the hook, which shows whether the entity's map already lists
        // it at that moment.
        mListedWhenAttached = GetComponent<Attached>(GetOwner()) != nullptr;
    }
    NHashedString GetComponentName() const override { return Id("Attached"); }
    void Save(NDefNode&, NArray<NString>&) override {}

    int mAttachCount = 0;
    NEntity* mOwnerSeen = nullptr;
    // Starts as true, the opposite of what the test expects, so the check cannot pass unless
    // OnAttached really ran.
    bool mListedWhenAttached = true;
};

// Two kinds that, when deleted, ask for the other kind on their entity.
std::vector<std::pair<NComponent*, NComponent*>> gFoundWhenDeleted; // (deleted, what it found)

class PeerA : public NRTTIClass<Shape, "AccessTestPeerA">
{
public:
    // Defined after PeerB: each destructor looks up the other class, so both have to be complete
    // types first.
    ~PeerA() override;
};
class PeerB : public NRTTIClass<Shape, "AccessTestPeerB">
{
public:
    ~PeerB() override;
};
PeerA::~PeerA()
{
    // The owner must still be set while the destructor runs, or there would be no entity to ask.
    // The stored pointers outlive their components and serve as addresses to compare, not to
    // follow.
    gFoundWhenDeleted.emplace_back(this, GetComponent<PeerB>(GetOwner()));
}
PeerB::~PeerB()
{
    gFoundWhenDeleted.emplace_back(this, GetComponent<PeerA>(GetOwner()));
}

class CrateEntity : public NRTTIClass<NEntity, "AccessTestCrate">
{
};

// Neither an entity nor a component, so a cast that starts here has no owner and no map to go on
// to.
class NotAnEntityObject : public NRTTIClass<NRTTIBase, "AccessTestMaterial">
{
};

// Stands in for the spatial component's transform source: its owner is the
// component that carries it.
class OwnedSource : public NTransformSource
{
public:
    explicit OwnedSource(NRTTIBase* owner) : mOwner(owner) {}
    void GetPosition(Vec3& out) const override { out = Vec3(); }
    void GetRotation(Quat& out, int32_t) const override { out = Quat(); }
    void GetScale(Vec3& out) const override { out = Vec3(1, 1, 1); }
    // The link a cast follows from a primitive to the component. The source only borrows that
    // pointer.
    NRTTIBase* GetOwner() const override { return mOwner; }

private:
    NRTTIBase* mOwner;
};

TEST(ComponentAccess, AnEntityWithoutComponentsAnswersNullAndStaysEmpty)
{
    NEntity entity;
    EXPECT_EQ(GetComponent<Shape>(&entity), nullptr);
    // Asking must not leave an empty entry behind in the map.
    EXPECT_EQ(entity.GetComponentMap().GetCount(), 0u);
}

TEST(ComponentAccess, ASubclassIsFoundForItsBaseAndCachedUnderBothIds)
{
    NEntity entity;
    Circle* circle = CreateComponent<Circle>(&entity);

    EXPECT_EQ(GetComponent<Shape>(&entity), circle);
    // Two entries for one component, its own class and the base it was asked for, so this count is
    // not the number of components.
    EXPECT_EQ(entity.GetComponentMap().GetCount(), 2u);
    EXPECT_EQ(entity.GetComponentMap().Find(Shape::StaticTypeId()), circle);
    EXPECT_EQ(entity.GetComponentMap().Find(Circle::StaticTypeId()), circle);
    // A miss is not cached.
    EXPECT_EQ(GetComponent<Square>(&entity), nullptr);
    EXPECT_EQ(entity.GetComponentMap().GetCount(), 2u);
}

TEST(ComponentAccess, OfTwoSubclassesTheSmallerClassIdWinsAndStaysCached)
{
    NEntity entity;
    Circle* circle = CreateComponent<Circle>(&entity);
    Square* square = CreateComponent<Square>(&entity);
    // Worked out from the ids at run time, so the test holds whichever of the two names has the
    // smaller one.
    Shape* expected = Circle::StaticTypeId() < Square::StaticTypeId() ? static_cast<Shape*>(circle) : square;

    EXPECT_EQ(GetComponent<Shape>(&entity), expected);
    // Triangle's id may be smaller than both others. The answer must not move to it, because the
    // base was already looked up and is cached.
    CreateComponent<Triangle>(&entity);
    EXPECT_EQ(GetComponent<Shape>(&entity), expected);
}

// Answers are remembered, misses too, but never past a change: a component
// that joins is found at once, for its own class and its bases.
TEST(ComponentAccess, AMissIsAnsweredAnewOnceAComponentJoins)
{
    NEntity entity;
    // Each question is put twice, so the second answer may come from what the first one left
    // remembered.
    for (int ask = 0; ask < 2; ++ask)
    {
        EXPECT_EQ(GetComponent<Circle>(&entity), nullptr);
        EXPECT_EQ(GetComponent<Shape>(&entity), nullptr);
    }
    Circle* circle = CreateComponent<Circle>(&entity);
    for (int ask = 0; ask < 2; ++ask)
    {
        EXPECT_EQ(GetComponent<Circle>(&entity), circle);
        EXPECT_EQ(GetComponent<Shape>(&entity), circle);
        EXPECT_EQ(GetComponent<Square>(&entity), nullptr);
    }
    Square* square = CreateComponent<Square>(&entity);
    EXPECT_EQ(GetComponent<Square>(&entity), square);
    EXPECT_EQ(GetComponent<Shape>(&entity), circle) << "the base stays cached in the map";
    // From here circle and square point to deleted components, so the answers are compared with
    // null alone.
    entity.DeleteComponents();
    EXPECT_EQ(GetComponent<Circle>(&entity), nullptr);
    EXPECT_EQ(GetComponent<Shape>(&entity), nullptr);
}

// While an entity deletes its components, one deleted already is found by
// none of the later ones' destructors, even when it was asked for before.
TEST(ComponentAccess, AComponentDeletedIsNotFoundByTheOnesDeletedAfterIt)
{
    // The list is global and outlives a test, so old entries have to go before the count of 2
    // means anything.
    gFoundWhenDeleted.clear();
    NEntity entity;
    PeerA* a = CreateComponent<PeerA>(&entity);
    PeerB* b = CreateComponent<PeerB>(&entity);
    // Both classes are looked up before the deletion, so that a remembered answer exists which
    // could wrongly be given later.
    EXPECT_EQ(GetComponent<PeerA>(&entity), a);
    EXPECT_EQ(GetComponent<PeerB>(&entity), b);
    entity.DeleteComponents();
    // Deleted in the order of their class ids.
    NComponent* first = PeerA::StaticTypeId() < PeerB::StaticTypeId() ? static_cast<NComponent*>(a) : b;
    // If PeerA has the smaller id, the list must read (a, b), then (b, null): the first one
    // deleted still finds its peer, the second finds nothing.
    NComponent* second = first == a ? static_cast<NComponent*>(b) : a;
    ASSERT_EQ(gFoundWhenDeleted.size(), 2u);
    EXPECT_EQ(gFoundWhenDeleted[0], std::make_pair(first, second));
    EXPECT_EQ(gFoundWhenDeleted[1], std::make_pair(second, static_cast<NComponent*>(nullptr)));
}

TEST(ComponentAccess, CreateComponentReturnsAnExistingSubclass)
{
    NEntity entity;
    Circle* circle = CreateComponent<Circle>(&entity);
    // Asking for the base makes no plain Shape while a Circle is there to serve as one.
    EXPECT_EQ(CreateComponent<Shape>(&entity), circle);
    EXPECT_EQ(FindOrCreateComponent<Shape>(&entity), circle);
    EXPECT_EQ(CreateComponent<Circle>(&entity), circle);
}

TEST(ComponentAccess, OnAttachedRunsOnceWithTheOwnerSetBeforeTheComponentIsListed)
{
    NEntity entity;
    Attached* attached = CreateComponent<Attached>(&entity);
    // The second call must return the component already there, so the hook's count stays at 1.
    CreateComponent<Attached>(&entity);
    EXPECT_EQ(attached->mAttachCount, 1);
    EXPECT_EQ(attached->mOwnerSeen, &entity);
    EXPECT_FALSE(attached->mListedWhenAttached);
    EXPECT_EQ(attached->GetOwner(), &entity);
}

TEST(ComponentAccess, CastFollowsOwnersAndComponentMaps)
{
    NEntity entity;
    NSpatialComponent* spatial = CreateComponent<NSpatialComponent>(&entity);
    NHealthComponent* health = CreateComponent<NHealthComponent>(&entity);
    CrateEntity crate;
    Circle* crateCircle = CreateComponent<Circle>(&crate);

    EXPECT_EQ(Cast<NHealthComponent>(spatial), health);
    EXPECT_EQ(Cast<NHealthComponent>(&entity), health);
    EXPECT_EQ(Cast<NHealthComponent>(health), health);
    EXPECT_EQ(Cast<NEntity>(spatial), &entity);
    EXPECT_EQ(Cast<NEntity>(&entity), &entity);
    // From a component to its owner as a derived entity class. The line after goes the other way,
    // from the entity through its map.
    EXPECT_EQ(Cast<CrateEntity>(crateCircle), &crate);
    EXPECT_EQ(Cast<Shape>(&crate), crateCircle);
    EXPECT_EQ(Cast<NHealthComponent>(entity.GetHandle()), health);
}

TEST(ComponentAccess, CastAnswersNullWhereNothingIsReached)
{
    NEntity entity;
    NSpatialComponent* spatial = CreateComponent<NSpatialComponent>(&entity);
    // Never attached to an entity, so its owner is null and the path ends at the component itself.
    Circle ownerless;
    NotAnEntityObject material;

    EXPECT_EQ(Cast<CrateEntity>(spatial), nullptr);
    EXPECT_EQ(Cast<NHealthComponent>(spatial), nullptr);
    EXPECT_EQ(Cast<NHealthComponent>(static_cast<NRTTIBase*>(nullptr)), nullptr);
    EXPECT_EQ(Cast<NEntity>(&ownerless), nullptr);
    EXPECT_EQ(Cast<NSpatialComponent>(&ownerless), nullptr);
    EXPECT_EQ(Cast<NEntity>(&material), nullptr);
    EXPECT_EQ(Cast<NSpatialComponent>(&material), nullptr);
    EXPECT_EQ(Cast<NEntity>(NHandle()), nullptr);
}
// A primitive seen only as an engine object (as a hit record's handle gives
// it) leads to its spatial component, from there to the entity and its map.
TEST(ComponentAccess, CastFromACollisionPrimitiveFollowsItsTransformSource)
{
    RegisterEngineParts();
    NEntity entity;
    NSpatialComponent* spatial = CreateComponent<NSpatialComponent>(&entity);
    NHealthComponent* health = CreateComponent<NHealthComponent>(&entity);
    // Declared before the primitive that points to it, so it is destroyed after it.
    OwnedSource source(spatial);
    NCollisionSphere primitive;
    primitive.SetTransformSource(&source);
    NCollisionSphere sourceless;
    // Seen as the root class, the object's type has to be found at run time. The path to health is
    // primitive, source, the source's owner (spatial), that component's entity, and then the
    // entity's map.
    NRTTIBase* object = &primitive;

    EXPECT_EQ(Cast<NHealthComponent>(object), health);
    EXPECT_EQ(Cast<NSpatialComponent>(object), spatial);
    EXPECT_EQ(Cast<NEntity>(object), &entity);
    EXPECT_EQ(Cast<NEntity>(primitive.GetHandle()), &entity);
    EXPECT_EQ(Cast<NCollisionSphere>(object), &primitive);
    EXPECT_EQ(Cast<CrateEntity>(object), nullptr);
    // With no transform source the path breaks at its first step, and the cast answers null.
    EXPECT_EQ(Cast<NEntity>(static_cast<NRTTIBase*>(&sourceless)), nullptr);
    EXPECT_EQ(Cast<NHealthComponent>(static_cast<NRTTIBase*>(&sourceless)), nullptr);
}
} // namespace
