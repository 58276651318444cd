// The frame's pass tree on the recording device: viewports and targets take
// effect at the next clear or draw, disabled passes are skipped with all
// below them, passes are found and named by class, and groups sort only
// when they must.

#include "render/NMaterial.h"
#include "render/NRenderGroup.h"
#include "render/NRenderable.h"
#include "render/ProceduralMesh.h"
#include "render/NRenderTarget.h"
#include "tests/render/RendererFixture.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using Calls = std::vector<std::string>;

// Builds small pass trees, renders them on the recording backend and compares the text lines it
// logged. Child and ClearChild hang passes under the renderer's root, then Frame empties the log,
// renders once and returns the lines of interest in order. Clears act as markers: the red value in
// a logged clear tells which pass ran, and the lines before it tell which viewport or target was
// in force. The tests of names, groups and shutdown call the renderer or a group directly and need
// no frame.
class NRendererFrame : public RendererFixture
{
protected:
    // Links the pass both ways, into the parent's child list and through mParent. Without a name
    // the null id makes the renderer invent one, so each call gives a new pass. A name already
    // held by another class gives null from FindOrAddPass, so a test must pass names that are free
    // or of class T.
    template <class T>
    T* Child(NRenderPass_Subpasses* parent, const char* name = nullptr)
    {
        T* pass = mRenderer->FindOrAddPass<T>(name ? NHashedString::FromText(name) : gNullNameId);
        parent->mChildren.Add(pass);
        pass->mParent = parent;
        return pass;
    }

    // Red is the marker: ClearChild(root, 4) shows up as "clear colour 4 0 0 255 1". Green and
    // blue keep their defaults, which the expected lines show as 0.
    NRenderPass_Clear* ClearChild(NRenderPass_Subpasses* parent, uint8_t red)
    {
        auto* clear = Child<NRenderPass_Clear>(parent);
        clear->mClearColor = true;
        clear->mColor[0] = red;
        clear->mColor[3] = 255;
        return clear;
    }

    // The frame's calls that start with one of the prefixes, in order.
    Calls Frame(std::initializer_list<const char*> prefixes)
    {
        // Drops what setup or an earlier frame logged, so that the result holds this frame alone.
        mBackend.Take();
        mRenderer->RenderFrame();
        Calls out;
        for (const std::string& call : mBackend.Take())
        {
            for (const char* prefix : prefixes)
            {
                // With start position 0, rfind matches at the front of the call or not at all. A
                // call that fits two prefixes would be listed twice, so the prefixes given must
                // not overlap.
                if (call.rfind(prefix, 0) == 0)
                    out.push_back(call);
            }
        }
        return out;
    }

    // A null target stands for the back buffer, which is logged as framebuffer 0.
    std::string FramebufferOf(const NRenderTarget* target)
    {
        return "framebuffer " + std::to_string(target ? target->mFramebuffer->mName : 0);
    }
};

TEST_F(NRendererFrame, ViewportFractionsBecomePixelsFromTheBottomLeft)
{
    struct Case
    {
        NViewport viewport;
        const char* expected;
    };
    // The window is 1280 x 720 and the fractions count from the top, so y is turned over. First
    // case: x 0.25 x 1280 = 320, height 0.5 x 720 = 360, y 720 - (0 + 0.5) x 720 = 360. Third
    // case: y 720 - (0.125 + 0.75) x 720 = 90.
    const Case cases[] = {
        {{0.25f, 0.0f, 0.5f, 0.5f, 0.0f, 1.0f}, "viewport 320 360 640 360"},
        {{0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f}, "viewport 0 0 1280 720"},
        {{0.0f, 0.125f, 1.0f, 0.75f, 0.0f, 1.0f}, "viewport 0 90 1280 540"},
        {{0.125f, 0.0f, 0.75f, 1.0f, 0.0f, 1.0f}, "viewport 160 0 960 720"},
    };
    for (const Case& c : cases)
    {
        NRenderPass_Subpasses* root = mRenderer->GetRootPass();
        // The root lives on between the cases. Without this the viewports and clears of earlier
        // cases would run again and add their lines.
        root->mChildren.RemoveAll();
        auto* viewport = Child<NRenderPass_SetViewport>(root);
        viewport->mViewport = c.viewport;
        // Overwrites the near depth of 0 copied from the table, so every case expects "depth range
        // 0.25 1".
        viewport->mViewport.mN = 0.25f;
        ClearChild(viewport, 9);
        EXPECT_EQ(Frame({"viewport", "depth range", "clear"}),
                  (Calls{c.expected, "depth range 0.25 1", "clear colour 9 0 0 255 1"}));
    }
}

TEST_F(NRendererFrame, TargetsNestAndANullTargetDrawsToTheBackBuffer)
{
    // A new target enters the renderer's own list, which ReleaseAllResources empties, so the test
    // keeps only a plain pointer and does not delete it.
    auto* target = new NRenderTarget(NHashedString::FromText("Scene"), 64, 32, 2, false, false);
    NRenderPass_Subpasses* root = mRenderer->GetRootPass();
    auto* outer = Child<NRenderPass_SetTarget>(root);
    outer->mTarget = target;
    ClearChild(outer, 1);
    // The inner setter keeps its default null target. Clear 2 therefore goes to framebuffer 0,
    // clear 3 must bind the scene again once the inner pass is left, and clear 4 must return to
    // the back buffer after the outer one.
    auto* inner = Child<NRenderPass_SetTarget>(outer);
    ClearChild(inner, 2);
    ClearChild(outer, 3);
    ClearChild(root, 4);

    const std::string scene = FramebufferOf(target);
    EXPECT_EQ(Frame({"framebuffer", "clear"}),
              (Calls{scene, "clear colour 1 0 0 255 1", "framebuffer 0", "clear colour 2 0 0 255 1", scene,
                     "clear colour 3 0 0 255 1", "framebuffer 0", "clear colour 4 0 0 255 1"}));
    // A bound target covers its own size; the back buffer covers the window.
    EXPECT_EQ(Frame({"viewport"})[0], "viewport 0 0 64 32");
}

TEST_F(NRendererFrame, AClearWithoutFlagsStillAppliesThePendingTarget)
{
    auto* target = new NRenderTarget(gNullNameId, 16, 16, 2, false, false);
    auto* setter = Child<NRenderPass_SetTarget>(mRenderer->GetRootPass());
    setter->mTarget = target;
    // Neither clear flag is set, so no clear line is logged. The framebuffer and viewport lines
    // then show that the pass applied the waiting target by itself.
    Child<NRenderPass_Clear>(setter);
    EXPECT_EQ(Frame({"framebuffer", "viewport", "clear"}),
              (Calls{FramebufferOf(target), "viewport 0 0 16 16", "viewport 0 0 16 16"}));
    // A set-target pass with nothing below binds nothing.
    setter->mChildren.RemoveAll();
    EXPECT_TRUE(Frame({"framebuffer"}).empty());
}

TEST_F(NRendererFrame, DisabledPassesAreSkippedWithEverythingBelowThem)
{
    NRenderPass_Subpasses* root = mRenderer->GetRootPass();
    auto* off = Child<NRenderPass_Subpasses>(root);
    off->mEnabled = false;
    ClearChild(off, 1);
    auto* draw = Child<NRenderPass_DrawGroups>(root);
    draw->mEnabled = false;
    // The group gets a member so that it is waiting to be sorted. Sort would reset mResort, so
    // finding it still true after the frame shows that the disabled pass never got to its groups.
    NRenderGroup* group = mRenderer->FindOrAddRenderGroup(NHashedString::FromText("Group"));
    NRenderableInterface renderable;
    group->Add(&renderable);
    draw->mGroups.Add(group);
    ClearChild(root, 2);

    EXPECT_EQ(Frame({"clear"}), (Calls{"clear colour 2 0 0 255 1"}));
    EXPECT_TRUE(group->mResort) << "a disabled draw pass sorts nothing";
    // The pass the frame starts from runs whatever its flag.
    root->mEnabled = false;
    EXPECT_EQ(Frame({"clear"}).size(), 1u);
}

TEST_F(NRendererFrame, ColourAndDepthClearsKeepToTheirBuffers)
{
    const uint8_t orange[4] = {255, 128, 0, 255};
    mRenderer->ClearColor(orange);
    mRenderer->ClearDepth(0.5f);
    // Each logged clear carries a colour and a depth, and the word after "clear" names the buffer.
    // The value not asked for is fixed: depth 1 with a colour clear, colour 0 0 0 255 with a depth
    // clear.
    EXPECT_EQ(mBackend.Take(), (Calls{"clear colour 255 128 0 255 1", "clear depth 0 0 0 255 0.5"}));
}

TEST_F(NRendererFrame, UnnamedPassesGetAutomaticNamesFromOneCounter)
{
    auto* first = mRenderer->FindOrAddPass<NRenderPass_Clear>(gNullNameId);
    // The empty id counts as unnamed just like the null id, and another pass class draws from the
    // same counter.
    auto* second = mRenderer->FindOrAddPass<NRenderPass_DrawGroups>(gEmptyNameId);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The counter runs for the whole process: earlier tests may have used it.
    unsigned number = 0;
    // The number is read back from the first name, and only the step to the second name is
    // checked.
    ASSERT_EQ(sscanf(first->mNameId.GetText(), "__VELK_AUTO_PASS_%08x", &number), 1);
    // When reading, %08x also accepts fewer than eight digits, so the zero padding needs this
    // check of the length.
    EXPECT_EQ(strlen(first->mNameId.GetText()), strlen("__VELK_AUTO_PASS_00000000"));
    char next[32];
    snprintf(next, sizeof(next), "__VELK_AUTO_PASS_%08x", number + 1);
    EXPECT_STREQ(second->mNameId.GetText(), next);
    EXPECT_EQ(mRenderer->GetRenderPass<NRenderPass_Clear>(first->mNameId), first);
}

TEST_F(NRendererFrame, ANameKeepsItsClass)
{
    const NHashedString name = NHashedString::FromText("__Test_Draw");
    auto* draw = mRenderer->FindOrAddPass<NRenderPass_DrawGroups>(name);
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(mRenderer->FindOrAddPass<NRenderPass_DrawGroups>(name), draw);
    // A name taken by a draw pass is refused to a clear pass: the answer is null, and the existing
    // pass is neither replaced nor doubled.
    EXPECT_EQ(mRenderer->FindOrAddPass<NRenderPass_Clear>(name), nullptr);
    // Every pass is a plain pass too.
    EXPECT_EQ(mRenderer->FindOrAddPass<NRenderPass_Subpasses>(name), draw);
    EXPECT_EQ(mRenderer->GetRenderPass<NRenderPassInterface>(name), draw);
    EXPECT_EQ(mRenderer->GetRenderPass<NRenderPass_SetViewport>(name), nullptr);
    // One entry is left after all these requests, so neither the repeated nor the refused ones
    // registered a pass.
    EXPECT_EQ(mRenderer->GetPasses().GetCount(), 1u);
}

int gCustomCompares = 0;
// Leaves the order to the default comparer and only counts. The count is a global because a plain
// function has no object to keep it in.
int CountingCompare(NRenderableInterface* const* a, NRenderableInterface* const* b, NHashedString id)
{
    ++gCustomCompares;
    return NRenderGroup::DefaultCompare(a, b, id);
}

TEST_F(NRendererFrame, GroupsSortOnlyAfterAnAdditionOrATechniqueChange)
{
    // Without effects the default order is the materials' addresses.
    NMaterial materials[3];
    NRenderableInterface renderables[3];
    NRenderGroup group;
    for (uint32_t i = 0; i < 3; ++i)
    {
        // Crosses the two arrays: renderable 0 gets material 2 and renderable 2 gets material 0.
        // Sorting by rising material address must then put renderables[2] first, the reverse of
        // the order of adding.
        renderables[i].mMaterial = &materials[2 - i];
        group.Add(&renderables[i]);
    }
    group.Add(&renderables[1]); // once only
    ASSERT_EQ(group.GetRenderables().GetCount(), 3u);
    group.Sort(gNullNameId);
    EXPECT_FALSE(group.mResort);
    // A copy, to be compared with the group's own list after the next Sort.
    const NArray<NRenderableInterface*> before = group.GetRenderables();
    EXPECT_EQ(before[0], &renderables[2]);
    // Reverse the materials, so the list no longer stands in the default
    // order, and watch whether it is touched.
    for (NRenderableInterface& renderable : renderables)
        renderable.mMaterial = &materials[&renderable - renderables];
    group.Sort(gNullNameId);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(group.GetRenderables()[i], before[i]) << "sorted without an addition";

    gCustomCompares = 0;
    group.mSort = &CountingCompare;
    // Nothing was added since the last sort, but the technique is no longer the null id, and the
    // comparer must run.
    group.Sort(NHashedString::FromText("OtherTechnique"));
    const int afterFirst = gCustomCompares;
    EXPECT_GT(afterFirst, 0);
    EXPECT_TRUE(group.mResort) << "a group with its own order sorts at every draw";
    // Same technique and no addition, yet the count must rise again, because a group with its own
    // comparer leaves mResort set.
    group.Sort(NHashedString::FromText("OtherTechnique"));
    EXPECT_GT(gCustomCompares, afterFirst);

    // This flag outranks the others: mResort is still set and the technique changes once more, but
    // no compare may happen.
    group.mSortable = false;
    const int unsortable = gCustomCompares;
    group.Sort(gNullNameId);
    EXPECT_EQ(gCustomCompares, unsortable);
}

TEST_F(NRendererFrame, RemovingFromGroupsKeepsTheOrderOfTheOthers)
{
    NRenderableInterface a, b, c, d;
    NRenderGroup* one = mRenderer->FindOrAddRenderGroup(NHashedString::FromText("One"));
    NRenderGroup* two = mRenderer->FindOrAddRenderGroup(NHashedString::FromText("Two"));
    // Names match whatever their letter case, so "one" finds the group made as "One" and adds no
    // second group.
    EXPECT_EQ(mRenderer->FindOrAddRenderGroup(NHashedString::FromText("one")), one);
    for (NRenderableInterface* r : {&a, &b, &c, &d})
        one->Add(r);
    two->Add(&b);
    two->Add(&c);
    // Takes b out of this one group. The list a, b, c, d closes up to a, c, d, and group Two still
    // holds b.
    mRenderer->RemoveFromRenderGroup(&b, NHashedString::FromText("One"));
    ASSERT_EQ(one->GetRenderables().GetCount(), 3u);
    EXPECT_EQ(one->GetRenderables()[1], &c);
    EXPECT_EQ(one->GetRenderables()[2], &d);
    EXPECT_TRUE(two->Contains(&b));
    // The entity layer's render objects leave every group they are in.
    NRenderObject::RemoveFromAllRenderGroups(&c);
    EXPECT_EQ(one->GetRenderables().GetCount(), 2u);
    ASSERT_EQ(two->GetRenderables().GetCount(), 1u);
    EXPECT_EQ(two->GetRenderables()[0], &b);
    mRenderer->RemoveFromAllRenderGroups(&b);
    EXPECT_EQ(two->GetRenderables().GetCount(), 0u);
    // An unknown name is only looked up. Removing from it must not create an empty group of that
    // name.
    mRenderer->RemoveFromRenderGroup(&a, NHashedString::FromText("Missing"));
    EXPECT_EQ(mRenderer->FindRenderGroup(NHashedString::FromText("Missing")), nullptr);
}

int gDeletedMaterials = 0;
class CountedMaterial : public NMaterial
{
public:
    // The destructor overrides a virtual one, so a delete through a base pointer is counted too.
    ~CountedMaterial() override { ++gDeletedMaterials; }
};

TEST_F(NRendererFrame, TheRootPassIsDeletedOnceAndNoDeviceObjectOutlivesShutdown)
{
    new NRenderTarget(NHashedString::FromText("A"), 8, 8, 2, false, false);
    new NRenderTarget(gNullNameId, 4, 4, 2, false, false);
    // Post-process quads and their materials are the renderer's to delete.
    auto* quad = new NMesh();
    CreateFullScreenTriangle(*quad);
    mRenderer->AddOwnedMesh(quad);
    // The second add of the same quad must not lead to a second delete.
    mRenderer->AddOwnedMesh(quad);
    auto* material = new CountedMaterial();
    mRenderer->AddOwnedObject(material);
    mRenderer->AddOwnedObject(new CountedMaterial());
    // The material has to leave the owned list before it is deleted here, or the renderer would
    // delete it again. The expected count of 2 is this delete plus the renderer's delete of the
    // other material.
    mRenderer->RemoveOwnedObject(material);
    delete material;
    // Makes sure that there are device objects at all, so that the zero after Shutdown means
    // something.
    EXPECT_GT(GetGLResourceList().GetCount(), 0u);
    // The application's shutdown releases these before the device goes.
    mRenderer->DestroyRootPass();
    mRenderer->ReleaseAllResources();
    EXPECT_EQ(mRenderer->GetRootPass(), nullptr);
    EXPECT_EQ(mRenderer->GetRenderTargets().GetCount(), 0u);
    EXPECT_EQ(NTextureMgr::GetInstance()->Find(NHashedString::FromText("A")), nullptr);
    // Deletes the owned objects along with the meshes: the count of deleted materials is checked
    // right after this call.
    mRenderer->DestroyOwnedMeshes();
    EXPECT_EQ(gDeletedMaterials, 2);
    mRenderer->Shutdown();
    EXPECT_FALSE(mRenderer->IsInitialised());
    EXPECT_EQ(GetGLResourceList().GetCount(), 0u);
    EXPECT_EQ(mBackend.Calls("destroy context").size(), 1u);
}
} // namespace
