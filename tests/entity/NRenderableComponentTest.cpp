/*
 * Checks that a component holding render objects under names passes visibility on to them, finds
 * them by name and takes them out of their groups when it lets them go. A test object joins one
 * shared group when constructed; that group logs removals in gRemoved, while destructors count in
 * gDestroyed. Reading the two side by side tells an object that was deleted from one that was
 * merely detached. Both logs are file-wide, so SetUp empties them before a test runs. The last
 * test follows a hidden state through saving, loading and post-load.
 */
#include "entity/NRenderableComponent.h"

#include "tests/entity/EntityTestFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The pointers are compared but not followed, because an object may already be deleted when a test
// reads the list.
std::vector<const NRenderObject*> gRemoved;
int gDestroyed = 0;

// A group every test object is in, writing down each one taken out.
class RecordingGroup : public NRenderObjectList
{
public:
    void Remove(NRenderObject* object) override
    {
        gRemoved.push_back(object);
        object->RemovePlace(this);
    }
};
RecordingGroup gGroup;

class CountedObject : public NRenderObject
{
public:
    CountedObject() { AddPlace(&gGroup, 0); }
    ~CountedObject() override { ++gDestroyed; }
};

class NRenderableComponentTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gRemoved.clear();
        gDestroyed = 0;
    }
};

TEST_F(NRenderableComponentTest, VisibilityReachesEveryRenderObject)
{
    NRenderableComponent component;
    auto* body = new CountedObject();
    auto* glow = new CountedObject();
    component.AddRenderable(Id("Body"), body);
    component.AddRenderable(Id("Glow"), glow);

    component.SetVisible(false);
    EXPECT_FALSE(body->IsVisible());
    EXPECT_FALSE(component.IsAnyVisible());
    // One visible object out of two is enough for IsAnyVisible.
    glow->SetVisible(true);
    EXPECT_TRUE(component.IsAnyVisible());
    // Lookup ignores case: "body" finds the object added as "Body".
    EXPECT_EQ(component.FindRenderable(Id("body")), body);
    EXPECT_EQ(component.FindRenderable(Id("Tail")), nullptr);
}

TEST_F(NRenderableComponentTest, ReleasingTakesObjectsOutOfTheGroupsAndDeletesThem)
{
    {
        NRenderableComponent component;
        component.AddRenderable(Id("Body"), new CountedObject());
        component.AddRenderable(Id("Glow"), new CountedObject());
        component.ReleaseRenderables();
        EXPECT_EQ(gRemoved.size(), 2u);
        EXPECT_EQ(gDestroyed, 2);
        EXPECT_EQ(component.FindRenderable(Id("Body")), nullptr);

        // The component takes new objects after a release, and the null name is accepted for
        // storing one.
        component.AddRenderable(gNullNameId, new CountedObject());
    }
    EXPECT_EQ(gDestroyed, 3); // the destructor releases what is left

    // This object lives on the stack, so the component must not delete it. Detaching before the
    // component's scope ends keeps the count at 3, yet the removal from the group is still logged.
    CountedObject own;
    {
        NRenderableComponent component;
        component.AddRenderable(gNullNameId, &own);
        component.DetachRenderables();
    }
    EXPECT_EQ(gDestroyed, 3);
    EXPECT_EQ(gRemoved.back(), &own);
}

TEST_F(NRenderableComponentTest, TakingOneObjectLeavesItAliveAndTheOthersStored)
{
    CountedObject taken;
    {
        NRenderableComponent component;
        auto* kept = new CountedObject();
        component.AddRenderable(Id("Emitter"), &taken);
        component.AddRenderable(Id("Glow"), kept);
        EXPECT_EQ(component.TakeRenderable(Id("emitter")), &taken);
        EXPECT_EQ(gRemoved, std::vector<const NRenderObject*>{&taken});
        EXPECT_EQ(component.FindRenderable(Id("Emitter")), nullptr);
        EXPECT_EQ(component.FindRenderable(Id("Glow")), kept);
        // A second take finds nothing and must not log another removal.
        EXPECT_EQ(component.TakeRenderable(Id("Emitter")), nullptr);
        EXPECT_EQ(gRemoved.size(), 1u);
    }
    EXPECT_EQ(gDestroyed, 1); // the glow, with the component; the taken one lives on
}

TEST_F(NRenderableComponentTest, OnlyAHiddenStateIsSavedAndRestoredAtPostLoad)
{
    NArray<NString> strings;
    NRenderableComponent visible;
    NDefNode visibleState = Node("Renderable");
    visible.Save(visibleState, strings);
    EXPECT_EQ(visibleState.GetChildCount(), 0u);
    EXPECT_EQ(visibleState.GetAttributes().GetCount(), 0u);

    NRenderableComponent hidden;
    hidden.SetVisible(false);
    NDefNode hiddenState = Node("Renderable");
    hidden.Save(hiddenState, strings);
    EXPECT_EQ(hiddenState.FindChild(0, Id("EZNode")).GetAttribute(Id("bPreservedVis")), "false");

    NRenderableComponent restored;
    auto* object = new CountedObject();
    restored.AddRenderable(gNullNameId, object);
    restored.Load(hiddenState, strings, true);
    // Load leaves the stored object as it was; the saved flag reaches it in PostLoad.
    EXPECT_TRUE(object->IsVisible());
    restored.PostLoad(NHandle(), true);
    EXPECT_FALSE(object->IsVisible());
    EXPECT_EQ(restored.GetComponentName(), Id("Renderable"));
}
} // namespace
