// Render paths built from node trees: passes, anchors and locations, a second
// file extending the first, clear colours, render targets and post quads.

#include "data/NConfigVar.h"
#include "entity/CreatorChains.h"
#include "render/NPassMaterials.h"
#include "render/NRenderGroup.h"
#include "render/NRenderPass.h"
#include "render/NRenderPathLoader.h"
#include "render/NRenderTarget.h"
#include "render/NRenderable.h"
#include "tests/render/RendererFixture.h"
#include "tests/support/DefinitionFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Builds render paths from node trees in memory, hands them to the renderer and checks the passes,
// groups, textures and quads that come of them. Load wraps its blocks in a root node and passes it
// on; one call stands for one file, and a second call in the same test meets what the first one
// made. The tests then look objects up by the hash of their name and read their fields directly,
// and just the test on cycles goes on to draw a frame. The element parser and the material creator
// must be registered before the first Load, which the fixture's constructor sees to.
NHashedString Id(const char* text)
{
    return NHashedString::FromText(text);
}

class NRenderPathLoaderTest : public RendererFixture
{
protected:
    NRenderPathLoaderTest()
    {
        // gtest builds a new fixture for each test, so this registration is repeated; AddUnique is
        // used so that a function already on the list is not entered a second time.
        RenderPathParserList.AddUnique(&NRenderPathLoader::ParseElement);
        MaterialCreatorList.AddUnique(&CreateEnginePassMaterial);
    }

    void Load(std::initializer_list<NDefNode> blocks)
    {
        NDefNode root = Node("RenderPath");
        for (const NDefNode& block : blocks)
            root.AddChild(block);
        // The renderer keeps its passes from one call to the next, so a later call can name an
        // earlier pass to extend it or to anchor something in it.
        mRenderer->LoadRenderPathNode(root);
    }

    template <class T>
    T* Pass(const char* name)
    {
        // The lookup goes by name and by type: a name held by a pass of another kind gives null,
        // as the "Taken" case further down shows.
        return mRenderer->GetRenderPass<T>(Id(name));
    }

    NArray<NRenderPassInterface*>& RootChildren() { return mRenderer->GetRootPass()->mChildren; }

    const char* NameAt(NRenderPass_Subpasses* pass, uint32_t index)
    {
        // The cast is unchecked: the child at index must be a NRenderPass_Subpasses, and index
        // must be below the child count. A clear or draw pass among the children would be read as
        // the wrong type.
        return static_cast<NRenderPass_Subpasses*>(pass->mChildren[index])->mNameId.GetText();
    }

    // The names of a pass's children, in order.
    std::vector<std::string> ChildNames(const char* name)
    {
        std::vector<std::string> names;
        // A pass that is not found gives an empty list, the same answer as a pass without
        // children.
        auto* pass = Pass<NRenderPass_Subpasses>(name);
        for (uint32_t i = 0; pass && i < pass->mChildren.GetCount(); ++i)
            names.push_back(NameAt(pass, i));
        return names;
    }

    // Whether some pass below the root is its own descendant: walks at most
    // depth levels, so a cycle shows as a walk that does not end in time.
    bool ReachesItself(const NRenderPassInterface* pass, int depth)
    {
        // A pass that is no holder has nothing below it and ends its branch with false, even at
        // depth 0, so this check has to come before the one on depth.
        const auto* holder = DynamicCast<NRenderPass_Subpasses>(pass);
        if (!holder)
            return false;
        // A holder met at depth 0 is taken as proof of a cycle, so depth must exceed the nesting
        // of a sound tree. Started at the root with 64, the walk would also say true for a plain
        // chain of 64 nested holders; the deepest tree here, Top, Mid, Low and Leaf, ends long
        // before that.
        if (depth == 0)
            return true;
        for (const NRenderPassInterface* child : holder->mChildren)
        {
            if (ReachesItself(child, depth - 1))
                return true;
        }
        return false;
    }
};

// Locations are applied one after another to the list as it then stands. From First, Second,
// Third, "end" appends AtEnd; "2" puts AtTwo at index 2, before Third; "START" puts AtStart at
// index 0, which moves AtTwo to index 3; "99" lies past the six children and so appends Beyond
// after AtEnd.
TEST_F(NRenderPathLoaderTest, AnchorsAndLocationsPlacePassesIntoAnEarlierPass)
{
    Load({Node("pass", {{"Name", "Main"}},
               {Node("pass", {{"Name", "First"}}), Node("pass", {{"Name", "Second"}}), Node("pass", {{"Name", "Third"}})})});
    // A second file: anchored passes go into "Main", never under the root.
    Load({Node("pass", {{"Name", "AtEnd"}, {"Anchor", "Main"}, {"Location", "end"}}),
          Node("pass", {{"Name", "AtTwo"}, {"Anchor", "Main"}, {"Location", "2"}}),
          Node("pass", {{"Name", "AtStart"}, {"Anchor", "Main"}, {"Location", "START"}}),
          Node("pass", {{"Name", "Beyond"}, {"Anchor", "Main"}, {"Location", "99"}})});

    auto* main = Pass<NRenderPass_Subpasses>("Main");
    ASSERT_NE(main, nullptr);
    // A count of one shows that none of the four anchored passes was also added to the root.
    ASSERT_EQ(RootChildren().GetCount(), 1u);
    EXPECT_EQ(RootChildren()[0], main);
    const char* expected[] = {"AtStart", "First", "Second", "AtTwo", "Third", "AtEnd", "Beyond"};
    ASSERT_EQ(main->mChildren.GetCount(), 7u);
    for (uint32_t i = 0; i < 7; ++i)
        EXPECT_STREQ(NameAt(main, i), expected[i]) << i;
    auto* anchored = Pass<NRenderPass_Subpasses>("AtTwo");
    EXPECT_TRUE(anchored->mAnchored);
    EXPECT_EQ(anchored->mParent, main);
}

// The cases run one after another on the same renderer, so their passes pile up under the root.
// Each case uses names of its own to keep the trees apart, and the checks after the loop cover all
// of them together.
TEST_F(NRenderPathLoaderTest, APassPutIntoItselfOrBelowItselfIsLeftOut)
{
    using Files = std::vector<std::vector<NDefNode>>;
    const struct
    {
        const char* what;
        // The outer list holds files in loading order, the inner one the top blocks of a file. A
        // cycle that needs two files, such as Up holding Down and then Down holding Up, is refused
        // while the second is loaded.
        Files files;
        const char* into;       // the pass that would have held its own ancestor
        std::vector<std::string> children; // what it holds instead
        const char* line;       // the log line naming the two
    } cases[] = {
        {"its own child", {{Node("pass", {{"Name", "Self"}}, {Node("pass", {{"Name", "Self"}})})}}, "Self", {},
         "\"Self\" cannot go into \"Self\""},
        {"the child of its child, in a later file",
         {{Node("pass", {{"Name", "Up"}}, {Node("pass", {{"Name", "Down"}})})},
          {Node("pass", {{"Name", "Down"}}, {Node("pass", {{"Name", "Up"}})})}},
         "Down", {}, "\"Up\" cannot go into \"Down\""},
        {"the child of its grandchild",
         {{Node("pass", {{"Name", "Top"}}, {Node("pass", {{"Name", "Mid"}}, {Node("pass", {{"Name", "Low"}})})})},
          {Node("pass", {{"Name", "Low"}}, {Node("pass", {{"Name", "Leaf"}}), Node("pass", {{"Name", "Top"}})})}},
         "Low", {"Leaf"}, "\"Top\" cannot go into \"Low\""},
        {"anchored inside its own child",
         {{Node("pass", {{"Name", "Outer"}}, {Node("pass", {{"Name", "Inner"}})})},
          {Node("pass", {{"Name", "Outer"}, {"Anchor", "Inner"}, {"Location", "end"}})}},
         "Inner", {}, "\"Outer\" cannot go into \"Inner\""},
        {"anchored to itself", {{Node("pass", {{"Name", "Knot"}, {"Anchor", "Knot"}})}}, "Knot", {},
         "\"Knot\" cannot go into \"Knot\""},
    };
    for (const auto& c : cases)
    {
        // A file refused in part is reported on stderr, logging or not.
        testing::internal::CaptureStderr();
        for (const std::vector<NDefNode>& file : c.files)
        {
            // The root is put together by hand because Load takes an initializer list, which
            // cannot be made from the vectors of the table.
            NDefNode root = Node("RenderPath");
            for (const NDefNode& block : file)
                root.AddChild(block);
            mRenderer->LoadRenderPathNode(root);
        }
        // Taking the text also ends the capture, so the log of one case cannot satisfy the next.
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ChildNames(c.into), c.children) << c.what;
        EXPECT_NE(log.find(c.line), std::string::npos) << c.what << ": " << log;
    }
    // This looks at the whole tree, so it would also find a cycle made somewhere other than in the
    // pass named by a case.
    EXPECT_FALSE(ReachesItself(mRenderer->GetRootPass(), 64));
    EXPECT_FALSE(RootChildren().Contains(Pass<NRenderPass_Subpasses>("Knot"))) << "an anchored pass stays out";
    // Refusing the anchor must not detach the pass first: Outer was placed under the root by the
    // first file and has to be there still.
    EXPECT_TRUE(RootChildren().Contains(Pass<NRenderPass_Subpasses>("Outer"))) << "where it was before";
    mRenderer->RenderFrame(); // ends
}

// The second "Main" finds the first by name. Its children are added behind those already there,
// and its attributes are applied to the existing pass, so "Visible" set to "no" turns that pass
// off.
TEST_F(NRenderPathLoaderTest, ASecondFileAddsChildrenToAnExistingPassOnce)
{
    Load({Node("pass", {{"Name", "Main"}}, {Node("pass", {{"Name", "First"}})})});
    Load({Node("pass", {{"Name", "Main"}, {"Visible", "no"}}, {Node("pass", {{"Name", "Second"}})})});
    auto* main = Pass<NRenderPass_Subpasses>("Main");
    ASSERT_EQ(RootChildren().GetCount(), 1u);
    ASSERT_EQ(main->mChildren.GetCount(), 2u);
    EXPECT_STREQ(NameAt(main, 1), "Second");
    EXPECT_FALSE(main->mEnabled);
}

// Without a name there is nothing to find again, so two bare blocks must not fall together into
// one pass.
TEST_F(NRenderPathLoaderTest, UnnamedPassesAreNewEachTime)
{
    Load({Node("pass"), Node("pass")});
    ASSERT_EQ(RootChildren().GetCount(), 2u);
    EXPECT_NE(RootChildren()[0], RootChildren()[1]);
}

TEST_F(NRenderPathLoaderTest, ClearColoursFromHexAndFromConfiguration)
{
    NConfigVar& background = NConfigVarMgr::GetInstance().GetVar(Id("Video"), Id("BackgroundColor"));
    const float colour[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    // The value has to be in place before Load, because the colour is read from the pass right
    // after loading, with no frame drawn in between.
    for (int i = 0; i < 4; ++i)
        background.mValue.mVec4[i] = colour[i];
    // Six hex digits leave alpha at 255, while eight give it: "80" is 128. In "#Ag1Z9f" the pairs
    // become A0, 10 and 9f, that is 160, 16 and 159.
    Load({Node("clear", {{"Name", "Red"}, {"Color", "#ff0000"}}),
          Node("clear", {{"Name", "Half"}, {"Color", "#ff000080"}, {"Depth", "50%"}}),
          Node("clear", {{"Name", "Odd"}, {"Color", "#Ag1Z9f"}}), // a non-digit counts as 0
          Node("clear", {{"Name", "Config"}, {"Color", "Video.BackgroundColor"}}),
          Node("clear", {{"Name", "Fresh"}, {"Color", "Video.NoSuchColour"}}),
          Node("clear", {{"Name", "None"}})});
    struct Case
    {
        const char* mName;
        uint8_t mColor[4];
    } cases[] = {{"Red", {255, 0, 0, 255}},
                 {"Half", {255, 0, 0, 128}},
                 {"Odd", {160, 16, 159, 255}},
                 {"Config", {255, 128, 0, 255}},
                 {"Fresh", {0, 0, 0, 0}}};
    for (const Case& c : cases)
    {
        auto* clear = Pass<NRenderPass_Clear>(c.mName);
        ASSERT_NE(clear, nullptr) << c.mName;
        // This holds for "Fresh" too: a variable that was never set still turns the colour clear
        // on, with all four channels 0.
        EXPECT_TRUE(clear->mClearColor) << c.mName;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(clear->mColor[i], c.mColor[i]) << c.mName << " channel " << i;
    }
    EXPECT_TRUE(Pass<NRenderPass_Clear>("Half")->mClearDepth);
    EXPECT_FLOAT_EQ(Pass<NRenderPass_Clear>("Half")->mDepth, 0.5f);
    // Leaving an attribute out turns that clear off, so a pass with neither colour nor depth
    // clears nothing.
    EXPECT_FALSE(Pass<NRenderPass_Clear>("None")->mClearColor);
    EXPECT_FALSE(Pass<NRenderPass_Clear>("None")->mClearDepth);
}

TEST_F(NRenderPathLoaderTest, RenderTargetSizes)
{
    // Two percentages make a target that follows the screen and two pixel counts a fixed one. A
    // mix of both, or a size beyond what a device can make, registers no texture.
    Load({Node("rendertarget", {{"Name", "Half"}, {"Width", "50%"}, {"Height", "50%"}, {"Format", "argb8"}}),
          Node("rendertarget", {{"Name", "Mixed"}, {"Width", "512"}, {"Height", "50%"}}),
          Node("rendertarget", {{"Name", "Fixed"}, {"Width", "256"}, {"Height", "128"}, {"Format", "Default"}}),
          Node("rendertarget", {{"Name", "Huge"}, {"Width", "100000"}, {"Height", "4"}})});
    const NTexture* half = NTextureMgr::GetInstance()->Find(Id("Half"));
    ASSERT_NE(half, nullptr);
    auto* screen = DynamicCast<NResSensTarget>(half->GetRenderTarget());
    ASSERT_NE(screen, nullptr);
    EXPECT_FLOAT_EQ(screen->mWidthFactor, 0.5f);
    EXPECT_EQ(screen->mWidth, kWidth / 2);
    EXPECT_EQ(screen->mHeight, kHeight / 2);
    EXPECT_EQ(screen->mFormat, 2);
    EXPECT_EQ(NTextureMgr::GetInstance()->Find(Id("Mixed")), nullptr);
    EXPECT_EQ(NTextureMgr::GetInstance()->Find(Id("Huge")), nullptr) << "a size no device makes";
    const NTexture* fixed = NTextureMgr::GetInstance()->Find(Id("Fixed"));
    ASSERT_NE(fixed, nullptr);
    // The failed cast is the point: a fixed target must be the plain kind, or a change of
    // resolution would resize it.
    EXPECT_EQ(DynamicCast<NResSensTarget>(fixed->GetRenderTarget()), nullptr);
    EXPECT_EQ(fixed->GetRenderTarget()->mWidth, 256);
    EXPECT_EQ(fixed->GetRenderTarget()->mFormat, 3) << "the engine's default format";
}

// A quad without a size takes that of the target set by the enclosing "settarget", through the
// draw and group between them: 25% by 50% becomes the factors 0.25 and 0.5. A "settarget" without
// a Target draws to the screen.
TEST_F(NRenderPathLoaderTest, PostQuadsFollowTheTargetTheyDrawTo)
{
    Load({Node("rendertarget", {{"Name", "Quarter"}, {"Width", "25%"}, {"Height", "50%"}}),
          Node("settarget", {{"Name", "ToQuarter"}, {"Target", "Quarter"}},
               {Node("draw", {{"Name", "DrawQuarter"}},
                     {Node("group", {{"Name", "QuarterGroup"}}, {Node("postquad", {{"NonVirtual", "yes"}})})})}),
          Node("settarget", {{"Name", "ToScreen"}},
               {Node("draw", {{"Name", "DrawScreen"}},
                     {Node("group", {{"Name", "ScreenGroup"}},
                           {Node("postquad", {{"Width", "50%"}, {"Height", "50%"}}),
                            Node("postquad", {{"Width", "512"}, {"Height", "50%"}}),
                            Node("postquad", {{"Width", "640"}, {"Height", "360"}})})})}),
          Node("group", {{"Name", "Loose"}}, {Node("postquad"), Node("postquad", {{"Static", "true"}})})});

    const NRenderGroup* quarter = mRenderer->FindRenderGroup(Id("QuarterGroup"));
    ASSERT_EQ(quarter->GetRenderables().GetCount(), 1u);
    auto* sized = DynamicCast<NResSensQuad>(quarter->GetRenderables()[0]);
    ASSERT_NE(sized, nullptr);
    EXPECT_FLOAT_EQ(sized->mWidthFactor, 0.25f);
    EXPECT_FLOAT_EQ(sized->mHeightFactor, 0.5f);
    EXPECT_TRUE(sized->mNonVirtual);

    const NRenderGroup* screen = mRenderer->FindRenderGroup(Id("ScreenGroup"));
    ASSERT_EQ(screen->GetRenderables().GetCount(), 2u) << "one pixel size and one fraction make nothing";
    // The refused quad leaves no gap in the list, so index 0 is the 50% quad and index 1 the one
    // of 640 by 360.
    auto* halves = DynamicCast<NResSensQuad>(screen->GetRenderables()[0]);
    ASSERT_NE(halves, nullptr);
    EXPECT_FLOAT_EQ(halves->mWidthFactor, 0.5f);
    EXPECT_EQ(DynamicCast<NResSensQuad>(screen->GetRenderables()[1]), nullptr) << "pixels: a plain triangle";

    const NRenderGroup* loose = mRenderer->FindRenderGroup(Id("Loose"));
    ASSERT_EQ(loose->GetRenderables().GetCount(), 1u) << "only the static quad stands without a target";
    EXPECT_EQ(DynamicCast<NResSensQuad>(loose->GetRenderables()[0]), nullptr);
}

// "renderable" and "material" are mere wrappers: the quad inside still reaches the group and the
// material inside still reaches the quad. The quads need no size here because the "settarget"
// around them gives one.
TEST_F(NRenderPathLoaderTest, WrappersAndPostMaterials)
{
    Load({Node("settarget", {{"Name", "Out"}},
               {Node("draw", {{"Name", "D"}},
                     {Node("group", {{"Name", "Wrapped"}},
                           {Node("renderable", {},
                                 {Node("postquad", {},
                                       {Node("material", {},
                                             {Node("postmaterial", {{"Class", "NFinalPassMaterial"},
                                                                    {"Source", "Src"}})})})})}),
                      Node("group", {{"Name", "Plain"}},
                           {Node("postquad", {}, {Node("postmaterial", {{"Class", "NoSuchMaterial"}})})})})})});
    auto* draw = Pass<NRenderPass_DrawGroups>("D");
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->mGroups.GetCount(), 2u);
    const NRenderGroup* wrapped = mRenderer->FindRenderGroup(Id("Wrapped"));
    ASSERT_EQ(wrapped->GetRenderables().GetCount(), 1u);
    auto* material = DynamicCast<NFinalPassMaterial>(wrapped->GetRenderables()[0]->mMaterial);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->mSourceTextureId, Id("Src"));
    const NRenderGroup* plain = mRenderer->FindRenderGroup(Id("Plain"));
    // The quad itself must survive a material that cannot be made; it is kept with a null
    // material.
    ASSERT_EQ(plain->GetRenderables().GetCount(), 1u);
    EXPECT_EQ(plain->GetRenderables()[0]->mMaterial, nullptr) << "an unknown class is left out";
}

// The name "Taken" already belongs to a draw pass, so the clear is not made, and its child goes to
// the root, the nearest parent that does exist. The child of an unknown keyword is treated alike.
TEST_F(NRenderPathLoaderTest, ElementsOfAnotherKindAndUnknownKeywordsPassTheirChildrenUp)
{
    Load({Node("draw", {{"Name", "Taken"}}),
          Node("clear", {{"Name", "Taken"}}, {Node("pass", {{"Name", "Lifted"}})}),
          Node("nosuchkeyword", {}, {Node("pass", {{"Name", "AlsoLifted"}})}),
          Node("setviewport", {{"Name", "Box"}, {"X", "12.5%"}, {"W", "0.75"}}),
          Node("group", {{"Name", "Sorted"}, {"Callback", "NoSuchSort"}, {"Visible", "off"}})});
    EXPECT_EQ(Pass<NRenderPass_Clear>("Taken"), nullptr);
    EXPECT_NE(Pass<NRenderPass_Subpasses>("Lifted"), nullptr);
    EXPECT_TRUE(RootChildren().Contains(Pass<NRenderPass_Subpasses>("Lifted")));
    EXPECT_TRUE(RootChildren().Contains(Pass<NRenderPass_Subpasses>("AlsoLifted")));
    auto* box = Pass<NRenderPass_SetViewport>("Box");
    ASSERT_NE(box, nullptr);
    // Viewport values may be percentages or plain fractions: "12.5%" is 0.125 and "0.75" stays as
    // it is. The height was left out and covers the whole, 1.0.
    EXPECT_FLOAT_EQ(box->mViewport.mX, 0.125f);
    EXPECT_FLOAT_EQ(box->mViewport.mW, 0.75f);
    EXPECT_FLOAT_EQ(box->mViewport.mH, 1.0f);
    const NRenderGroup* sorted = mRenderer->FindRenderGroup(Id("Sorted"));
    // An unknown sort callback leaves the group without one, but the group is still made and its
    // other attributes still count.
    EXPECT_EQ(sorted->mSort, nullptr);
    EXPECT_FALSE(sorted->mVisible);
}
} // namespace
