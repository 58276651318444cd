/*
 * Tests how the achievements component loads, saves and reports its table of names and unlocked
 * flags. Most tests feed hand-built blocks straight to a bare component; the last goes through a
 * definition file, spawning, deletion and a second spawn with the same GUID. The report hook fills
 * one global list, which the set-up empties before each test.
 */
#include "entity/NAchievementsComponent.h"

#include "data/NSaveMgr.h"
#include "tests/entity/VerbTestFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
NDefNode Ach(const char* name, const char* unlocked)
{
    // A null argument leaves its attribute out altogether, which the loader treats differently
    // from an attribute holding "false".
    NDefNode node = Node("Ach");
    if (name != nullptr)
        node.SetAttribute(Id("Name"), name);
    if (unlocked != nullptr)
        node.SetAttribute(Id("Unlocked"), unlocked);
    return node;
}

NDefNode Block(std::initializer_list<NDefNode> children)
{
    return Node("Achievements", {}, children);
}

// Global because the hook installed in SetUp captures nothing and has no fixture to write to.
std::vector<std::string> gReported;

class NAchievementsComponentTest : public VerbTestFixture
{
protected:
    void SetUp() override
    {
        VerbTestFixture::SetUp();
        gReported.clear();
        NAchievementsComponent::SetReportHook([](NHashedString id) { gReported.push_back(id.GetText()); });
    }

    static void Load(NAchievementsComponent& component, const NDefNode& block)
    {
        NArray<NString> strings;
        component.Load(block, strings, false);
    }
};

TEST_F(NAchievementsComponentTest, LoadReadsAchEntriesWithNameAndUnlocked)
{
    NAchievementsComponent component;
    Load(component, Block({Ach("Alpha", "true"), Ach("Bravo", "yes"), Ach("Charlie", "1"), Ach("Delta", "no"),
                           Ach("Echo", nullptr), Ach(nullptr, "true"), Node("Other", {{"Name", "Foxtrot"}, {"Unlocked", "true"}})}));
    // Presence and unlocking are separate: "Delta" is held but locked, while "Echo", lacking
    // "Unlocked", is not held at all. Looking up "bravo" shows that the case of a name does not
    // matter.
    const struct
    {
        const char* name;
        bool present;
        bool unlocked;
    } cases[] = {
        {"Alpha", true, true}, {"bravo", true, true},  {"Charlie", true, true},
        {"Delta", true, false}, {"Echo", false, false}, {"Foxtrot", false, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(component.GetUnlocked().Contains(Id(c.name)), c.present) << c.name;
        EXPECT_EQ(component.IsUnlocked(Id(c.name)), c.unlocked) << c.name;
    }
}

TEST_F(NAchievementsComponentTest, LoadingAddsUpAndOverwrites)
{
    NAchievementsComponent component;
    Load(component, Block({Ach("Alpha", "false"), Ach("Bravo", "true")}));
    // The second block does not mention Bravo, so its flag has to survive from the first.
    Load(component, Block({Ach("Alpha", "true")}));
    EXPECT_TRUE(component.IsUnlocked(Id("Alpha")));
    EXPECT_TRUE(component.IsUnlocked(Id("Bravo")));
}

TEST_F(NAchievementsComponentTest, SaveWritesEveryEntryInIdOrder)
{
    NAchievementsComponent component;
    Load(component, Block({Ach("Bravo", "false")}));
    component.SetUnlocked(Id("Alpha"), true);
    NDefNode node;
    NArray<NString> strings;
    component.Save(node, strings);

    ASSERT_EQ(node.GetChildCount(), 2u);
    // Entries are ordered by id, not by spelling, so the test works out which of the two comes
    // first.
    const bool alphaFirst = Id("Alpha") < Id("Bravo");
    const NDefNode& alpha = node.GetChild(alphaFirst ? 0 : 1);
    const NDefNode& bravo = node.GetChild(alphaFirst ? 1 : 0);
    EXPECT_EQ(alpha.GetName(), Id("Ach"));
    EXPECT_EQ(alpha.GetAttribute(Id("Name")), "Alpha");
    EXPECT_EQ(alpha.GetAttribute(Id("Unlocked")), "true");
    EXPECT_EQ(bravo.GetAttribute(Id("Name")), "Bravo");
    EXPECT_EQ(bravo.GetAttribute(Id("Unlocked")), "false");
    // The values stand in the node's attributes; the string array stays unused.
    EXPECT_EQ(strings.GetCount(), 0u);
}

TEST_F(NAchievementsComponentTest, ReportTellsOnlyUnlockedEntries)
{
    NAchievementsComponent component;
    Load(component, Block({Ach("Alpha", "true"), Ach("Bravo", "false"), Ach("Charlie", "on")}));
    component.ReportUnlocked();
    std::vector<std::string> expected = {"Alpha", "Charlie"};
    // Reports come in id order too, so the expected list is swapped when Charlie has the lower id.
    if (Id("Charlie") < Id("Alpha"))
        std::swap(expected[0], expected[1]);
    EXPECT_EQ(gReported, expected);
}

TEST_F(NAchievementsComponentTest, UnlocksPersistThroughThePlayersSavedState)
{
    // Both spawns need this same GUID, as it ties the second entity to the state kept from the
    // first.
    constexpr uint32_t kGuid = 0x00000042;
    WriteXml("Player.ndd", R"(<Root><Achievements><Ach Name="Locked" Unlocked="false"/></Achievements></Root>)");
    NEntity* player = Spawn({"Player.ndd"}, kGuid);
    // As the application's unlock does it.
    NAchievementsComponent* unlocking = GetComponent<NAchievementsComponent>(player);
    ASSERT_NE(unlocking, nullptr);
    unlocking->SetUnlocked(Id("Winner"), true);
    unlocking->ReportUnlocked();
    EXPECT_EQ(gReported, std::vector<std::string>{"Winner"});

    Delete(player);
    // Emptied so that the last check sees only what the second spawn reports.
    gReported.clear();
    NEntity* restored = Spawn({"Player.ndd"}, kGuid);
    ASSERT_NE(restored, nullptr);
    const NAchievementsComponent* achievements = GetComponent<NAchievementsComponent>(restored);
    // The definition file names only "Locked", so "Winner" can come from nowhere but the saved
    // state.
    EXPECT_TRUE(achievements->IsUnlocked(Id("Winner")));
    EXPECT_TRUE(achievements->GetUnlocked().Contains(Id("Locked")));
    EXPECT_FALSE(achievements->IsUnlocked(Id("Locked")));
    // The post-load of the spawn reports what is unlocked.
    EXPECT_EQ(gReported, std::vector<std::string>{"Winner"});

    const_cast<NAchievementsComponent*>(achievements)->ResetAll();
    EXPECT_EQ(achievements->GetUnlocked().GetFirst(), nullptr);
}
} // namespace
