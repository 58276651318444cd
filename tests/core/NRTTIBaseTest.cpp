/*
 * Checks type ids, type tests, checked casts and object handles for classes that join the tree
 * through NRTTIClass<Base, "Name">. The small classes here form two branches under NRTTIBase, so a
 * test can ask about an object's own class, its ancestors and a class from the other branch.
 * Handles are tied to object identity: each object gets its own when it is constructed, and
 * looking it up after destruction gives null.
 */
#include "core/NRTTIBase.h"

#include "core/NHandleMgr.h"

#include <gtest/gtest.h>

namespace
{

// A slice of the engine's class tree, built the way engine classes join it.
class TestComponent : public NRTTIClass<NRTTIBase, "TestComponent"> {};
class TestDefinedComponent : public NRTTIClass<TestComponent, "TestDefinedComponent"> {};
class TestSerialComponent : public NRTTIClass<TestDefinedComponent, "TestSerialComponent"> {};
class TestVolatileComponent : public NRTTIClass<TestSerialComponent, "TestVolatileComponent"> {};

// Records which class its type operations answer for while it is being built.
class TestEntity : public NRTTIClass<NRTTIBase, "TestEntity">
{
public:
    // The id is captured in the initializer list, before any derived constructor body has run, and
    // kept for a later test to read.
    explicit TestEntity(int size = 0) : mSize(size), mTypeWhileConstructing(GetTypeId()) {}

    int mSize;
    NHashedString mTypeWhileConstructing;
};

// Inheriting the helper's constructors lets a derived class pass an int through this level without
// a constructor of its own.
class TestActorEntity : public NRTTIClass<TestEntity, "TestActorEntity">
{
public:
    using NRTTIClass::NRTTIClass;
};

class TestCapsuleToy : public NRTTIClass<TestActorEntity, "TestCapsuleToy">
{
public:
    // The 7 travels up through the helper and TestActorEntity's inherited constructor until
    // TestEntity stores it in mSize.
    TestCapsuleToy() : NRTTIClass(7) {}
};

// One row of the type test table; the text names the relation in the failure message.
struct IsACase
{
    NHashedString id;
    bool expected;
    const char* what;
};

TEST(NRTTIBase, TypeTestsWalkTheChainToNEnforcer)
{
    const TestVolatileComponent component;
    const IsACase cases[] = {
        {TestVolatileComponent::StaticTypeId(), true, "own class"},
        {TestSerialComponent::StaticTypeId(), true, "base"},
        {TestDefinedComponent::StaticTypeId(), true, "base of base"},
        {TestComponent::StaticTypeId(), true, "root class"},
        {NRTTIBase::StaticTypeId(), true, "object base"},
        {NEnforcer::StaticTypeId(), true, "top of every chain"},
        {TestEntity::StaticTypeId(), false, "unrelated class"},
        {gNullNameId, false, "null name"},
    };
    for (const IsACase& c : cases)
    {
        // IsA asks the object and StaticIsA asks the class without one. Both must agree for each
        // id, and the null name must match no class.
        EXPECT_EQ(component.IsA(c.id), c.expected) << c.what;
        EXPECT_EQ(TestVolatileComponent::StaticIsA(c.id), c.expected) << c.what;
    }
    EXPECT_FALSE(TestEntity().IsA(TestComponent::StaticTypeId()));
    EXPECT_TRUE(TestEntity().IsA(NEnforcer::StaticTypeId()));
}

TEST(NRTTIBase, TypeIdIsTheClassNameLookedUpInAnyCase)
{
    EXPECT_EQ(TestCapsuleToy::StaticTypeId(), NHashedString::FromText("TestCapsuleToy"));
    EXPECT_EQ(TestCapsuleToy::StaticTypeId(), NHashedString::FromText("TESTCAPSULETOY"));
    EXPECT_EQ(NRTTIBase::StaticTypeId(), NHashedString::FromText("nrttibase"));
    EXPECT_EQ(NEnforcer::StaticTypeId(), NHashedString::FromText("NEnforcer"));
    // Looking the name up in other cases above does not change the text, which keeps the spelling
    // given in the class declaration.
    EXPECT_STREQ(TestCapsuleToy::StaticTypeId().GetText(), "TestCapsuleToy");
    EXPECT_STREQ(TestCapsuleToy::kClassName, "TestCapsuleToy");
}

TEST(NRTTIBase, GetTypeIdAnswersForTheMostDerivedClass)
{
    const TestCapsuleToy toy;
    // Going through a base reference shows that the call is dispatched on the object and not on
    // the declared type.
    const NRTTIBase& base = toy;
    EXPECT_EQ(base.GetTypeId(), TestCapsuleToy::StaticTypeId());
    EXPECT_NE(base.GetTypeId(), TestActorEntity::StaticTypeId());
    EXPECT_EQ(NRTTIBase().GetTypeId(), NRTTIBase::StaticTypeId());
    // Inside a base constructor the object is still of the base class.
    EXPECT_EQ(toy.mTypeWhileConstructing, TestEntity::StaticTypeId());
    EXPECT_EQ(toy.mSize, 7); // constructor arguments pass through the helper
}

TEST(NRTTIBase, DynamicCastKeepsOrRejectsThePointer)
{
    TestCapsuleToy toy;
    NRTTIBase* object = &toy;
    EXPECT_EQ(DynamicCast<TestActorEntity>(object), static_cast<TestActorEntity*>(&toy));
    EXPECT_EQ(DynamicCast<TestCapsuleToy>(object), &toy);
    // The object is a real NRTTIBase but belongs to the other branch, so the cast gives null
    // instead of a pointer of the wrong type.
    EXPECT_EQ(DynamicCast<TestComponent>(object), nullptr);
    // Null in gives null out; the static_cast gives the null a class pointer type.
    EXPECT_EQ(DynamicCast<TestEntity>(static_cast<NRTTIBase*>(nullptr)), nullptr);

    const NRTTIBase* constObject = &toy;
    EXPECT_EQ(DynamicCast<TestEntity>(constObject), &toy);
    EXPECT_EQ(DynamicCast<TestSerialComponent>(constObject), nullptr);
}

TEST(NRTTIBase, ObjectsHoldHandlesForTheirLifetime)
{
    // Declared outside the block so that the handles outlive the objects they refer to.
    NHandle first;
    NHandle second;
    {
        TestEntity a;
        TestEntity b;
        first = HandleOf(&a);
        second = HandleOf(&b);
        EXPECT_FALSE(first.IsNull());
        // Handle numbers are consecutive here because a and b are built back to back. Creating
        // another handled object between them would break this check.
        EXPECT_EQ(second.GetNumber(), first.GetNumber() + 1);
        EXPECT_EQ(first.Get(), &a);
        EXPECT_EQ(second.Get(), &b);
    }
    EXPECT_EQ(first.Get(), nullptr);
    EXPECT_EQ(second.Get(), nullptr);
    EXPECT_TRUE(HandleOf(nullptr).IsNull());
}

TEST(NRTTIBase, ACopyTakesANewHandle)
{
    TestEntity original(3);
    TestEntity copy(original);
    // Sharing the handle would leave one handle standing for two objects, although a lookup can
    // return only one of them.
    EXPECT_NE(copy.GetHandle(), original.GetHandle());
    EXPECT_EQ(copy.GetHandle().Get(), &copy);
    EXPECT_EQ(copy.mSize, 3);

    const NHandle before = copy.GetHandle();
    // Assignment copies the value but not the identity: both objects keep their handles, so
    // handles held elsewhere still lead to the same objects.
    copy = original;
    EXPECT_EQ(copy.GetHandle(), before);
    EXPECT_EQ(original.GetHandle().Get(), &original);
}

} // namespace
