/*
 * Checks that a fired event runs its entries in order, picks the right lists of a query and hands
 * its two handles on to the lines it runs. Most tests build an event in an entity's data
 * component, fire it and compare the words its "note" lines recorded. Deferred lines go to
 * gDeferredCommands instead and leave no word until FlushDeferredCommands runs them. The remaining
 * cases cover merged definitions, targets that don't resolve and events that fire each other.
 */
#include "entity/ScriptEvents.h"

#include "entity/ScriptNesting.h"
#include "tests/entity/ScriptTestFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Words = std::vector<std::string>;

NDefNode Action(const char* text)
{
    return Node("Action", {{"Text", text}});
}

// The flag is passed as text because its spelling matters: "true" and "TRUE" defer a line, "yes"
// does not.
NDefNode DeferredAction(const char* text, const char* defer)
{
    return Node("Action", {{"Text", text}, {"Defer", defer}});
}

NDefNode List(const char* name, std::initializer_list<NDefNode> entries)
{
    return Node(name, {}, entries);
}

NDefNode Event(const char* name, std::initializer_list<NDefNode> entries)
{
    NDefNode event = Node("Event", {{"Name", name}});
    for (const NDefNode& entry : entries)
        event.AddChild(entry);
    return event;
}

class ScriptEvents : public ScriptTestFixture
{
protected:
    // An entity whose data component holds the events, and an other entity.
    void Make(std::initializer_list<NDefNode> events)
    {
        // Events sit beside the values in one "Data" block, and the Count of 5 gives queries
        // something to compare.
        NDefNode data = DataBlock({DatumNode("Count", "Int", "5")});
        for (const NDefNode& event : events)
            data.AddChild(event);
        // The other entity gets an empty data component, so a test can tell whether anything was
        // written to it.
        mSelf = SpawnWith("Self.ndd", {data});
        mOther = SpawnWith("Other.ndd", {DataBlock({})});
        ASSERT_TRUE(mSelf != nullptr && mOther != nullptr);
        mData = GetComponent<NDataComponent>(mSelf);
        ASSERT_NE(mData, nullptr);
    }

    void Fire(const char* event)
    {
        mData->FireEvent(NHashedString::FromText(event), mSelf->GetHandle(), mOther->GetHandle());
    }

    NEntity* mSelf = nullptr;
    NEntity* mOther = nullptr;
    NDataComponent* mData = nullptr;
};

TEST_F(ScriptEvents, AnEventDefinedInXmlRunsItsEntriesInOrderWithItsHandles)
{
    NEntity* self = SpawnXml("Crate.ndd", R"(<Root>
  <Data>
    <Datum Name="Count" Type="Int" Value="5"/>
    <Event Name="OnPoke">
      <Action Text="note 1"/>
      <Action Text="later deferred" Defer="true"/>
      <Query Text="Count eq 5">
        <True><Action Text="note yes"/><Action Text="set Self Seen Other"/></True>
        <False><Action Text="note no"/></False>
      </Query>
      <Query>
        <Condition>
          <Combination Logic="AND">
            <Expression Text="Count ge 5"/>
            <Expression>
              <Condition>
                <Combination Logic="or"><Expression Text="Count eq 1"/><Expression Text="probe yes"/></Combination>
              </Condition>
            </Expression>
          </Combination>
        </Condition>
        <True><Action Text="note combined"/></True>
      </Query>
      <Query Text="Count eq 6">
        <True><Action Text="note no"/></True>
        <False><Action Text="note else"/></False>
      </Query>
      <Action Text="set Context Touched 1"/>
      <Action Text="set Other Hit 3"/>
      <Action Text="note 3"/>
    </Event>
  </Data>
</Root>)");
    NEntity* other = SpawnXml("Toucher.ndd", "<Root><Data/></Root>");
    ASSERT_TRUE(self != nullptr && other != nullptr);

    // The event is defined as "OnPoke" and fired as "onpoke", so this also covers names that
    // differ in case.
    GetComponent<NDataComponent>(self)->FireEvent(Id("onpoke"), self->GetHandle(), other->GetHandle());
    // Count is 5, so "Count eq 5" takes its true list and "Count eq 6" its false one. The block
    // holds because 5 ge 5 is true and "probe yes" rescues the OR after "Count eq 1" fails. The
    // deferred line has left no word yet.
    EXPECT_EQ(RecordedWords(), (Words{"1", "yes", "combined", "else", "3"}));
    for (const RecordedLine& line : sRecorded)
    {
        EXPECT_EQ(line.self, self->GetHandle());
        EXPECT_EQ(line.other, other->GetHandle());
    }
    NDatum value;
    // "Other" used as a value stores the handle of the other entity.
    ASSERT_TRUE(GetTargetDatum(self->GetHandle(), Id("Seen"), value));
    EXPECT_EQ(value.AsHandle(), other->GetHandle());
    // "Context" wrote to the acting entity, so the value is read back from there.
    ASSERT_TRUE(GetTargetDatum(self->GetHandle(), Id("Touched"), value));
    EXPECT_EQ(value.AsInt(), 1);
    ASSERT_TRUE(GetTargetDatum(other->GetHandle(), Id("Hit"), value));
    EXPECT_EQ(value.AsInt(), 3);

    // The deferred line runs at the flush, and the line it defers in turn
    // runs in the same flush, with the event's handles.
    sRecorded.clear();
    FlushDeferredCommands();
    ASSERT_EQ(RecordedWords(), (Words{"deferred"}));
    EXPECT_EQ(sRecorded[0].self, self->GetHandle());
    EXPECT_EQ(sRecorded[0].other, other->GetHandle());
    EXPECT_EQ(gDeferredCommands.GetCount(), 0u);
}

TEST_F(ScriptEvents, DeferredActionsWaitForTheFlush)
{
    Make({Event("OnPoke", {DeferredAction("note later", "TRUE"), DeferredAction("note now", "yes"),
                           DeferredAction("note soon", "true"), Action("note first")})});
    Fire("OnPoke");
    EXPECT_EQ(RecordedWords(), (Words{"now", "first"}));
    // Just the two lines spelled "TRUE" and "true" are queued, each with the handles of the event,
    // which are needed once the event is over.
    ASSERT_EQ(gDeferredCommands.GetCount(), 2u);
    EXPECT_EQ(gDeferredCommands[0].acting, mSelf->GetHandle());
    EXPECT_EQ(gDeferredCommands[0].other, mOther->GetHandle());
    FlushDeferredCommands();
    // The flush runs the queue in the order it was filled, after the lines that ran at once.
    EXPECT_EQ(RecordedWords(), (Words{"now", "first", "later", "soon"}));
}

TEST_F(ScriptEvents, AFalseQueryRunsEveryFalseListInOrder)
{
    // The "True" list between the two "False" lists is skipped without ending the search for more,
    // so a, b and c all run.
    Make({Event("OnPoke", {Node("Query", {{"Text", "probe no"}},
                                {List("False", {Action("note a")}), List("True", {Action("note t")}),
                                 List("False", {Action("note b"), Action("note c")})})})});
    Fire("OnPoke");
    EXPECT_EQ(RecordedWords(), (Words{"a", "b", "c"}));
}

TEST_F(ScriptEvents, QueriesTakeBlocksAndNest)
{
    // Both expressions hold, since 5 ge 5, so the true list runs. The query inside that list is
    // false and runs its own false list before the event goes on to "after".
    NDefNode block = Node("Condition", {}, {Node("Combination", {{"Logic", "and"}},
                                                 {Node("Expression", {{"Text", "probe yes"}}),
                                                  Node("Expression", {{"Text", "Count ge 5"}})})});
    NDefNode inner = Node("Query", {{"Text", "probe no"}}, {List("False", {Action("note inner")})});
    Make({Event("OnPoke", {Node("Query", {}, {block, List("True", {Action("note outer"), inner})}), Action("note after")})});
    Fire("OnPoke");
    EXPECT_EQ(RecordedWords(), (Words{"outer", "inner", "after"}));
}

TEST_F(ScriptEvents, EntriesThatRunNothing)
{
    // An action without text, an entry of an unknown kind and a query without lists run nothing,
    // but they must not keep "note end" from running.
    Make({Event("OnPoke", {Node("Action"), Node("Wait", {{"Text", "note wait"}}), Node("Query", {{"Text", "probe yes"}}),
                           Action("note end")})});
    Fire("OnPoke");
    Fire("OnUnknown");
    EXPECT_EQ(RecordedWords(), (Words{"end"}));
    EXPECT_EQ(sProbeCalls, 1); // the query without lists still evaluated its condition

    // The result tells whether the kind of node is known, not whether it did anything. An "action"
    // without text still counts as handled, whatever its case.
    EXPECT_FALSE(HandleDefaultEventNode(*mData, Node("Wait"), NHandle(), NHandle()));
    EXPECT_TRUE(HandleDefaultEventNode(*mData, Node("action"), NHandle(), NHandle()));
}

TEST_F(ScriptEvents, TwoDefinitionsAddToOneEventInOrder)
{
    // The names differ only in case, so both blocks feed one event, and its entries follow the
    // order of the definitions.
    WriteDefinition("First.ndd", {Node("Data", {}, {Event("OnDied", {Action("note first")})})});
    WriteDefinition("Second.ndd", {Node("Data", {}, {Event("ondied", {Action("note second")})})});
    NEntity* entity = Spawn({"First.ndd", "Second.ndd"});
    ASSERT_NE(entity, nullptr);
    GetComponent<NDataComponent>(entity)->FireEvent(NHashedString::FromText("OnDied"), entity->GetHandle(),
                                                          NHandle());
    EXPECT_EQ(RecordedWords(), (Words{"first", "second"}));
}

TEST_F(ScriptEvents, MissingTargetsAndStaleHandlesDoNothing)
{
    Make({Event("OnPoke", {Action("set Nobody Hit 1"), Action("set Other Hit 1"), Action("set Player Hit 1"),
                           Action("set World Hit 1"), Action("set Enemy"), Action("note done")})});
    // With a null acting handle and an other handle that matches no entity, none of the targets
    // resolve. "set Enemy" also lacks a name and a value. The event still runs to its last entry.
    mData->FireEvent(NHashedString::FromText("OnPoke"), NHandle(), NHandle(0x7FFFFFF0u));
    EXPECT_EQ(RecordedWords(), (Words{"done"}));
    // The real entities were not passed in, so neither may have received the value.
    EXPECT_EQ(GetComponent<NDataComponent>(mOther)->GetDatums().GetCount(), 0u);
    EXPECT_FALSE(GetComponent<NDataComponent>(mSelf)->HasDatum(NHashedString::FromText("Hit")));
}

TEST_F(ScriptEvents, EventsFiringEachOtherAreBounded)
{
    // The note comes before the "fire" line in both events, so every level reached leaves exactly
    // one word.
    Make({Event("OnPing", {Action("note ping"), Action("fire OnPong")}),
          Event("OnPong", {Action("note pong"), Action("fire OnPing")})});
    Fire("OnPing");
    // Each "fire" line nests one level deeper; the "note" lines of the deepest event still run.
    EXPECT_EQ(sRecorded.size(), static_cast<size_t>(kMaxScriptNesting));
    // The depth must be back at 0 after the chain unwinds, or later scripts would start with part
    // of their nesting allowance used up.
    EXPECT_EQ(NScriptNesting::GetDepth(), 0);
}
} // namespace
