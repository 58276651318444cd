/*
 * Checks which script lists run at which moment of an entity's life, how often, and with which
 * handles. A test writes a definition, spawns from it and then reads one of two traces: the words
 * and handles logged by "note" lines, or named values that lists raise with "add". Some lists
 * depend on whether a saved state is being restored, so those cases spawn, delete and spawn again
 * under the same guid, or call the component directly with the restored flag.
 */
#include "entity/NScriptComponent.h"

#include "data/NSaveMgr.h"
#include "entity/ScriptNesting.h"
#include "tests/entity/VerbTestFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
NDefNode Action(const char* text)
{
    return Node("Action", {{"Text", text}});
}

// Spawning under a fixed guid lets a test find the entity's saved state after deletion and restore
// it with a second spawn.
constexpr uint32_t kGuid = 0x00000100;

class NScriptComponentTest : public VerbTestFixture
{
protected:
    // An entity whose lists count their runs in named values.
    void WriteCounting(const char* fileName, const std::string& lists)
    {
        // The lists are pasted into a single Script block, so callers pass just the list elements.
        // The three counters start at 0, so a value of 1 afterwards means one run.
        WriteXml(fileName, R"(<Root>
  <Data>
    <Datum Name="plain" Type="int" Value="0"/>
    <Datum Name="restored" Type="int" Value="0"/>
    <Datum Name="fresh" Type="int" Value="0"/>
  </Data>
  <Script>)" + lists + "</Script></Root>");
    }
};

TEST_F(NScriptComponentTest, SpawnRunsTheListsAtTheirMoments)
{
    // The lists are written in the order post, full, load, the reverse of the order they run in.
    // The expected words can therefore only come from the moments, not from the position in the
    // file.
    WriteXml("Moments.ndd", R"(<Root>
  <GUID GUID="00000200"/>
  <Data><Datum Name="n" Type="int" Value="0"/></Data>
  <Script>
    <PostLoad><Action Text="note post"/></PostLoad>
    <OnFullyLoaded><Action Text="note full"/></OnFullyLoaded>
    <OnLoad><Action Text="note load"/></OnLoad>
    <Function Name="Ping"><Action Text="note ping"/></Function>
  </Script>
</Root>)");
    WriteDefinition("Spawner.ndd", {});
    NEntity* spawner = Spawn({"Spawner.ndd"});
    ASSERT_NE(spawner, nullptr);

    // Both passes spawn the same definition, whose own GUID identifies the entity. Deleting the
    // entity at the end of the first pass leaves a saved state behind, and the second spawn
    // restores it.
    const std::vector<std::string> spawns[] = {
        {"load", "full", "post"},
        // Restored: the saved-state load runs the "OnLoad" lists once more.
        {"load", "load", "full", "post"},
    };
    for (const auto& expected : spawns)
    {
        sRecorded.clear();
        NEntity* entity = SpawnEntityFromDefinitions<NEntity>(Definitions({"Moments.ndd"}), spawner->GetHandle(),
                                                              kNoSpawnGuid);
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(RecordedWords(), expected);
        // The first line comes from an "OnLoad" list, which runs without an other handle. The last
        // comes from "PostLoad", which gets the spawner.
        EXPECT_TRUE(sRecorded[0].other.IsNull());
        for (const RecordedLine& line : sRecorded)
            EXPECT_EQ(line.self, entity->GetHandle());
        EXPECT_EQ(sRecorded.back().other, spawner->GetHandle());

        sRecorded.clear();
        // A function list waits for a call by name, which is why "ping" is absent from the words
        // recorded during the spawn.
        Run("run Self Ping", entity->GetHandle());
        EXPECT_EQ(RecordedWords(), std::vector<std::string>{"ping"});
        DeleteEntity(entity);
    }
}

TEST_F(NScriptComponentTest, EveryLoadRunsTheOnLoadListsMergedSoFar)
{
    WriteDefinition("First.ndd", {DataBlock({DatumNode("first", "int", "0"), DatumNode("second", "int", "0")}),
                                  Node("Script", {{"Mood", "calm"}}, {Node("OnLoad", {}, {Action("add Self first 1")})})});
    // This block is called "Scripted" rather than "Script" and is merged into the same component
    // all the same.
    WriteDefinition("Second.ndd", {Node("Scripted", {}, {Node("OnLoad", {}, {Action("add Self second 1")})})});
    NEntity* entity = Spawn({"First.ndd", "Second.ndd"});
    ASSERT_NE(entity, nullptr);

    // Loading First.ndd runs its list once. Loading Second.ndd runs both merged lists, so first
    // reaches 1 + 1 = 2 while second stops at 1.
    EXPECT_EQ(Value(entity, "first").AsInt(), 2);
    EXPECT_EQ(Value(entity, "second").AsInt(), 1);
    const NDefNode& script = GetComponent<NScriptComponent>(entity)->GetScript();
    // Merging keeps the two "OnLoad" lists as separate children, and the attribute set by the
    // first block survives the second.
    EXPECT_EQ(script.GetChildCount(), 2u);
    EXPECT_EQ(script.GetAttribute(Id("Mood")), "calm");
}

TEST_F(NScriptComponentTest, PostLoadListsFollowWithSerial)
{
    // Without WithSerial a list runs on either kind of spawn. A true value limits it to a restored
    // entity, a false one to a fresh entity, and the spelling "TRUE" counts as true.
    WriteCounting("Counted.ndd", R"(
    <PostLoad><Action Text="add Self plain 1"/><Action Text="note post"/></PostLoad>
    <PostLoad WithSerial="TRUE"><Action Text="add Self restored 1"/></PostLoad>
    <PostLoad WithSerial="false"><Action Text="add Self fresh 1"/></PostLoad>)");
    NEntity* fresh = Spawn({"Counted.ndd"}, kGuid);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(Value(fresh, "plain").AsInt(), 1);
    EXPECT_EQ(Value(fresh, "restored").AsInt(), 0);
    EXPECT_EQ(Value(fresh, "fresh").AsInt(), 1);
    ASSERT_EQ(sRecorded.size(), 1u);
    EXPECT_EQ(sRecorded[0].self, fresh->GetHandle());
    EXPECT_TRUE(sRecorded[0].other.IsNull()); // no spawner

    // Emptied before deletion, so the restored entity starts from its
    // definition's values again.
    Run("clear Self", fresh->GetHandle());
    // Deletion is what stores the state under kGuid, so it has to come before the second spawn.
    Delete(fresh);
    ASSERT_TRUE(NSaveMgr::GetInstance()->HasEntityState(kGuid));
    NEntity* restored = Spawn({"Counted.ndd"}, kGuid);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(Value(restored, "plain").AsInt(), 1);
    EXPECT_EQ(Value(restored, "restored").AsInt(), 1);
    EXPECT_EQ(Value(restored, "fresh").AsInt(), 0);
}

TEST_F(NScriptComponentTest, FullyLoadedListsFollowWithSerialAndKeepTheirHandles)
{
    // Here "yes" must count as true and "0" as false, which the counters show after the direct
    // calls below.
    WriteCounting("Counted.ndd", R"(
    <OnFullyLoaded><Action Text="add Self plain 1"/><Action Text="note full"/></OnFullyLoaded>
    <OnFullyLoaded WithSerial="yes"><Action Text="add Self restored 1"/></OnFullyLoaded>
    <OnFullyLoaded WithSerial="0"><Action Text="add Self fresh 1"/></OnFullyLoaded>)");
    NEntity* entity = Spawn({"Counted.ndd"});
    NEntity* spawner = Spawn({"Counted.ndd"});
    NScriptComponent* script = GetComponent<NScriptComponent>(entity);
    // The spawn has already run these lists once, so the counters are set back to 0 and the log is
    // emptied before the direct calls.
    Run("clear Self", entity->GetHandle());
    Run("set Self plain 0", entity->GetHandle());
    Run("set Self restored 0", entity->GetHandle());
    Run("set Self fresh 0", entity->GetHandle());
    sRecorded.clear();

    // The last argument says whether the entity was restored. False runs the plain and fresh
    // lists; true runs the plain and restored ones. Over both calls plain reaches 2 and the other
    // two stay at 1.
    script->FireOnFullyLoaded(entity->GetHandle(), spawner->GetHandle(), false);
    EXPECT_EQ(Value(entity, "plain").AsInt(), 1);
    EXPECT_EQ(Value(entity, "restored").AsInt(), 0);
    EXPECT_EQ(Value(entity, "fresh").AsInt(), 1);
    script->FireOnFullyLoaded(entity->GetHandle(), spawner->GetHandle(), true);
    EXPECT_EQ(Value(entity, "plain").AsInt(), 2);
    EXPECT_EQ(Value(entity, "restored").AsInt(), 1);
    EXPECT_EQ(Value(entity, "fresh").AsInt(), 1);
    ASSERT_EQ(sRecorded.size(), 2u);
    EXPECT_EQ(sRecorded[1].self, entity->GetHandle());
    EXPECT_EQ(sRecorded[1].other, spawner->GetHandle());
}

TEST_F(NScriptComponentTest, FunctionsRunEveryListOfTheirNameInOrder)
{
    // "Go" and "gO" name one function because case is ignored, and the lists between them don't
    // break the order. The list without a name answers to the empty name.
    NEntity* entity = SpawnXml("Functions.ndd", R"(<Root><Script>
  <Function Name="Go"><Action Text="note first"/></Function>
  <Function Name="Stay"><Action Text="note stay"/></Function>
  <Function><Action Text="note unnamed"/></Function>
  <Function Name="gO"><Action Text="note second"/></Function>
</Script></Root>)");
    NScriptComponent* script = GetComponent<NScriptComponent>(entity);
    const struct
    {
        const char* name;
        std::vector<std::string> ran;
    } cases[] = {
        {"GO", {"first", "second"}},
        {"", {"unnamed"}},
        {"Missing", {}},
    };
    for (const auto& c : cases)
    {
        sRecorded.clear();
        script->RunFunction(NString(c.name), entity->GetHandle(), NHandle());
        EXPECT_EQ(RecordedWords(), c.ran) << c.name;
    }
}

TEST_F(NScriptComponentTest, FunctionsThatCallThemselvesStop)
{
    WriteDefinition("Loop.ndd", {DataBlock({DatumNode("n", "int", "0")}),
                                 Node("Script", {}, {Node("Function", {{"Name", "Loop"}},
                                                          {Action("add Self n 1"), Action("run Self Loop")})})});
    NEntity* entity = Spawn({"Loop.ndd"});
    Run("run Self Loop", entity->GetHandle());
    // Each level adds 1 before it calls the function again, so n counts the levels reached. More
    // than 1 proves that the call nested, and the nesting limit caps it.
    EXPECT_GT(Value(entity, "n").AsInt(), 1);
    EXPECT_LE(Value(entity, "n").AsInt(), kMaxScriptNesting);
}

TEST_F(NScriptComponentTest, EventsOfTheBlockFireAndNothingIsSaved)
{
    WriteDefinition("Evented.ndd", {DataBlock({DatumNode("hit", "int", "0")}),
                                    Node("Script", {}, {EventBlock("OnPoke", {"add Self hit 1"})})});
    NEntity* entity = Spawn({"Evented.ndd"}, kGuid);
    NScriptComponent* script = GetComponent<NScriptComponent>(entity);
    script->FireEvent(Id("OnPoke"), entity->GetHandle(), NHandle());
    EXPECT_EQ(Value(entity, "hit").AsInt(), 1);

    // Deleting the entity writes its save state. The data component leaves a "Data" node there,
    // while the script component must leave no "Script" node, since its lists come from the
    // definition at the next spawn.
    Delete(entity);
    const NEntitySaveState& state = NSaveMgr::GetInstance()->GetEntityState(kGuid);
    EXPECT_FALSE(state.mNode.FindChild(0, Id("Data")).IsNull());
    EXPECT_TRUE(state.mNode.FindChild(0, Id("Script")).IsNull());
}
} // namespace
