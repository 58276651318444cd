/*
 * Tests how a component takes its GUID from a definition block: the word assign draws an automatic
 * one from the save manager, while hexadecimal text sets it outright. The exact values expected
 * need the save manager to start handing out at 0xC0000000 in each test.
 */
#include "entity/NGUIDComponent.h"

#include "data/NSaveMgr.h"
#include "tests/entity/EntityTestFixture.h"

#include <gtest/gtest.h>

namespace
{
class NGUIDComponentTest : public EntityTestFixture
{
protected:
    void Load(NGUIDComponent& component, const char* text)
    {
        NArray<NString> strings;
        component.Load(Node("GUID", {{"GUID", text}}), strings, false);
    }
};

TEST_F(NGUIDComponentTest, AssignDrawsAnAutomaticGuidOnlyWhenNoneIsHeld)
{
    NGUIDComponent first;
    NGUIDComponent second;
    EXPECT_EQ(first.GetGuid(), 0xFFFFFFFFu);
    Load(first, "assign");
    Load(second, "ASSIGN");
    EXPECT_EQ(first.GetGuid(), 0xC0000000u);
    EXPECT_EQ(second.GetGuid(), 0xC0000001u);
    // A GUID is already held, so this second assign keeps it and draws nothing.
    Load(first, "assign");
    EXPECT_EQ(first.GetGuid(), 0xC0000000u);
}

TEST_F(NGUIDComponentTest, AnExplicitGuidReplacesAndReleasesAnAutomaticOne)
{
    NGUIDComponent component;
    Load(component, "assign");
    Load(component, "1F");
    EXPECT_EQ(component.GetGuid(), 0x1Fu);
    // The released GUID is handed out again next.
    EXPECT_EQ(NSaveMgr::GetInstance()->AllocateGuid(), 0xC0000000u);

    // The held 1F is not automatic, so replacing it releases nothing and the next allocation moves
    // on to 0xC0000001.
    Load(component, "20");
    EXPECT_EQ(component.GetGuid(), 0x20u);
    EXPECT_EQ(NSaveMgr::GetInstance()->AllocateGuid(), 0xC0000001u);
}

TEST_F(NGUIDComponentTest, ABlockWithoutGuidChangesNothing)
{
    NGUIDComponent component;
    NArray<NString> strings;
    component.Load(Node("GUID"), strings, false);
    component.Load(NDefNode::GetNull(), strings, true);
    EXPECT_EQ(component.GetGuid(), 0xFFFFFFFFu);
    // Both top bits must be set: 0xBFFFFFFF has only the highest and 0x40000000 only the second.
    EXPECT_TRUE(NGUIDComponent::IsAutomaticGuid(0xC0000000u));
    EXPECT_FALSE(NGUIDComponent::IsAutomaticGuid(0xBFFFFFFFu));
    EXPECT_FALSE(NGUIDComponent::IsAutomaticGuid(0x40000000u));
}
} // namespace
