// The game's render path as the build packs it: every group the game draws
// into, in the order that makes the scene read (sky, clouds, the engine's
// scene, shadows, tree, capsules and toys back to front, beam, explosions),
// the HUD groups in the engine's HUD pass, and only keywords the engine's
// loader knows.

#include "data/NDefNode.h"
#include "tests/game/BrackwinAppFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct Group
{
    std::string name;
    std::string callback;
    std::string anchor;   // of the pass that draws it
    std::string location; // ditto
};

std::string Attribute(const NDefNode* node, const char* name)
{
    const char* text = node != nullptr ? node->GetAttribute(Id(name)).GetText() : nullptr;
    return text != nullptr ? text : "";
}

void CollectGroups(const NDefNode& node, const NDefNode* pass, std::vector<Group>& out)
{
    const NHashedString kind = node.GetName();
    if (kind == Id("pass"))
        pass = &node;
    if (kind == Id("group"))
    {
        EXPECT_NE(pass, nullptr) << "a group outside a pass is never drawn";
        out.push_back({Attribute(&node, "Name"), Attribute(&node, "Callback"), Attribute(pass, "Anchor"),
                       Attribute(pass, "Location")});
    }
    for (const NDefNode& child : node.GetChildren())
    {
        const NHashedString name = child.GetName();
        EXPECT_TRUE(name == Id("pass") || name == Id("draw") || name == Id("group")) << name.GetText();
        CollectGroups(child, pass, out);
    }
}

class GameRenderPathTest : public BrackwinAppTest
{
};

TEST_F(GameRenderPathTest, DrawsEveryGameGroupInSceneOrder)
{
    mApp->preinit();
    NStreamMgr::GetInstance()->AddPackageSource((std::string(VELK_PACKAGE_DIR) + "/Brackwin.npk").c_str());
    NDefNode root;
    ASSERT_TRUE(root.LoadFile("RenderPath_Brackwin.ndd"));
    std::vector<Group> groups;
    CollectGroups(root, nullptr, groups);

    const std::vector<Group> expected = {
        {"Skybox Group", "", "__VELK_Default_Pass", "start"},
        {"Clouds Group", "", "__VELK_Default_Pass", "start"},
        {"Shadows Group", "", "__VELK_Default_Pass", "end"},
        {"Tree Group", "", "__VELK_Default_Pass", "end"},
        {"Capsules Group", "Sort Capsules", "__VELK_Default_Pass", "end"},
        {"Toys Group", "Sort Capsules", "__VELK_Default_Pass", "end"},
        {"Beam Group", "", "__VELK_Default_Pass", "end"},
        {"Explosions Group", "", "__VELK_Default_Pass", "end"},
        {"Glyph Group", "", "__VELK_HUD_Pass", "end"},
        {"Font Group", "", "__VELK_HUD_Pass", "end"},
    };
    ASSERT_EQ(groups.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(groups[i].name, expected[i].name);
        EXPECT_EQ(groups[i].callback, expected[i].callback);
        EXPECT_EQ(groups[i].anchor, expected[i].anchor);
        EXPECT_EQ(groups[i].location, expected[i].location);
        // A callback the loader cannot find would leave the engine's order.
        if (!groups[i].callback.empty())
        {
            EXPECT_NE(RenderGroupCallbackMap.Find(Id(groups[i].callback.c_str())), nullptr);
        }
    }
}
} // namespace
