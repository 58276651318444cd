/*
 * Tests how a component gathers event entries from its definition blocks and hands them out when
 * an event fires. A recording subclass overrides the per-entry hook, so firing leaves the texts
 * and both handles in its fields for the assertions. Several blocks can be loaded into one
 * component, and their entries add up.
 */
#include "entity/NDefinedComponent.h"

#include "tests/entity/EntityTestFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Records the "Text" of every entry handed to it.
class Recorder : public NRTTIClass<NDefinedComponent, "DefinedTestRecorder">
{
public:
    bool HandleEventNode(const NDefNode& entry, NHandle self, NHandle other) override
    {
        mSeen.push_back(entry.GetAttribute(Id("Text")).GetText());
        mSelf = self;
        mOther = other;
        return true;
    }
    std::vector<std::string> mSeen;
    NHandle mSelf;
    NHandle mOther;
};

void Load(NDefinedComponent& component, const NDefNode& block)
{
    NArray<NString> strings;
    component.Load(block, strings, false);
}

TEST(NDefinedComponent, EventsOfOneNameCollectTheirEntriesInLoadOrder)
{
    Recorder component;
    Load(component, Node("Health", {}, {EventBlock("OnDied", {"first"}), EventBlock("OnDamaged", {"hurt"})}));
    // The lower-case name joins the first block's OnDied, as ids compare without regard to case.
    // Two events remain: OnDied with three entries and OnDamaged with one.
    Load(component, Node("Health", {}, {EventBlock("ondied", {"second", "third"})}));

    component.FireEvent(Id("OnDied"), NHandle(7), NHandle(9));

    EXPECT_EQ(component.mSeen, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(component.mSelf, NHandle(7));
    EXPECT_EQ(component.mOther, NHandle(9));
    EXPECT_EQ(component.GetEvents().GetCount(), 2u);
}

TEST(NDefinedComponent, AnEventWithoutANameIsIgnored)
{
    Recorder component;
    // With no name there is no id to file the entry under, so the event is dropped together with
    // its action.
    NDefNode nameless = Node("Event", {}, {Node("Action", {{"Text", "never"}})});
    Load(component, Node("Health", {}, {nameless}));
    EXPECT_EQ(component.GetEvents().GetCount(), 0u);
    EXPECT_TRUE(component.GetEventEntries(gNullNameId).IsNull());
}

TEST(NDefinedComponent, FiringAnUnknownEventRunsNothing)
{
    Recorder component;
    Load(component, Node("Health", {}, {EventBlock("OnDied", {"x"})}));
    component.FireEvent(Id("OnRevived"), NHandle(), NHandle());
    EXPECT_TRUE(component.mSeen.empty());
}

TEST(NDefinedComponent, ABlockWithoutEventsAddsNothingToLoadedLists)
{
    Recorder component;
    Load(component, Node("Health", {}, {EventBlock("OnDied", {"kept"})}));
    NArray<NString> strings;
    // Loading the null node must leave the entry from the first load in place instead of clearing
    // the list.
    component.Load(NDefNode::GetNull(), strings, true);
    EXPECT_EQ(component.GetEventEntries(Id("OnDied")).GetChildCount(), 1u);
}
} // namespace
