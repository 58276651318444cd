/*
 * Checks how condition lines and condition nodes come out true or false. The fixture spawns an
 * acting entity with four named values and an empty other entity, and its helpers evaluate a line
 * or node with those two handles. The tests go from single lines, through engine conditions
 * answered from World(), to blocks of nested combinations. The "probe" condition counts its calls
 * in sProbeCalls, which shows how far an evaluation went before it stopped.
 */
#include "entity/ScriptCondition.h"

#include "tests/entity/ScriptTestFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class ScriptCondition : public ScriptTestFixture
{
protected:
    void SetUp() override
    {
        ScriptTestFixture::SetUp();
        // The value called "data" shares its name with an engine condition, which the engine tests
        // use to read it.
        mActing = SpawnXml("Acting.ndd", R"(<Root><Data>
  <Datum Name="Count" Type="Int" Value="5"/>
  <Datum Name="Speed" Type="Float" Value="2.5"/>
  <Datum Name="Name" Type="String" Value="Bob"/>
  <Datum Name="data" Type="Int" Value="1"/>
</Data></Root>)");
        mOther = SpawnXml("Other.ndd", "<Root/>");
        // A fatal failure in SetUp keeps the test body from running, so the helpers can use both
        // entities without checking them.
        ASSERT_TRUE(mActing != nullptr && mOther != nullptr);
    }

    bool Line(const char* line)
    {
        return EvaluateConditionText(NString(line), mActing->GetHandle(), mOther->GetHandle());
    }

    bool Evaluate(const NDefNode& node)
    {
        return EvaluateCondition(node, mActing->GetHandle(), mOther->GetHandle());
    }

    NEntity* mActing = nullptr;
    NEntity* mOther = nullptr;
};

struct LineCase
{
    const char* line;
    bool expected;
};

// A "Combination" of the logic over one "Expression" per line.
NDefNode Combination(const char* logic, const std::vector<const char*>& lines)
{
    // Null logic leaves the attribute out altogether, so a combination without any "Logic" can be
    // tested too.
    NDefNode combination = logic != nullptr ? Node("Combination", {{"Logic", logic}}) : Node("Combination");
    for (const char* line : lines)
        combination.AddChild(Node("Expression", {{"Text", line}}));
    // The combination comes wrapped in a whole "Query", ready for Evaluate. A caller that wants
    // just the "Condition" block takes child 0.
    return Node("Query", {}, {Node("Condition", {}, {combination})});
}

TEST_F(ScriptCondition, ComparisonsOfScriptValues)
{
    // The right side is converted to the type of the left. In "3 lt 3.9" the 3.9 rounds to 4 and 3
    // < 4 holds; cutting it to 3 would make the line false.
    const LineCase cases[] = {
        {"Count eq 5", true},
        {"Count EQ 5", true},
        {"Count ne 5", false},
        {"Count gt 4", true},
        {"Count ge 5", true},
        {"Count lt 5", false},
        {"Count le 5", true},
        {"Speed gt 2", true},   // Int 2 converted to Float
        {"Speed eq 2.5", true},
        {"Speed lt 3", true},
        {"3 lt 3.9", true},     // Float 3.9 converted to Int 4
        {"2.5 eq Speed", true},
        {"Self eq Self", true}, // handles of one entity
        {"Self eq Other", false},
        {"Self ne Other", true},
        {"Name eq 'Bob'", false}, // texts are neither equal
        {"Name ne 'Bob'", false}, // nor unequal
        {"Count is 5", false},    // not an operator
        {"Count == 5", false},
        {"Missing eq 5", false},  // String "Missing" against String "5"
    };
    for (const LineCase& test : cases)
        EXPECT_EQ(Line(test.line), test.expected) << "line: " << test.line;
}

TEST_F(ScriptCondition, ShortAndEmptyLinesAreFalse)
{
    // These lines lack an operand, an operator or an argument. A line that is too short counts as
    // false, even when its first word is a known value or condition.
    for (const char* line : {"", "   ", "Count", "Count eq", "eq 5", "data", "data eq", "roll",
                             "roll Self", "foundtarget", "hastag", "hastag Self", "allegcheck", "allegcheck Self"})
        EXPECT_FALSE(Line(line)) << "line: " << line;
}

TEST_F(ScriptCondition, EngineConditions)
{
    // Room for one makes "canspawn" and "canspawn 1" true but "canspawn 2" false. Only the other
    // entity gets a side, so the acting one can show the answer for an entity without allegiance.
    World().spawnRoom[mActing] = 1;
    World().movable.insert(mActing);
    World().grounded.insert(mActing);
    World().facingPlayer.insert(mActing);
    World().tags[mActing] = {"Crate"};
    World().sides[mOther] = 2;
    const LineCase cases[] = {
        {"data eq 1", true}, // the value of the word "data" itself
        {"data gt 1", false},
        {"canspawn", true},  // asks for room for one
        {"canspawn 1", true},
        {"canspawn 2", false},
        {"canmove", true},
        {"grounded", true},
        {"facingplayer", true},
        {"foundtarget Self", true},
        {"foundtarget Crate", true},
        {"foundtarget Nobody", false},
        {"hastag Self Crate", true},
        {"HASTAG self crate", true},
        {"hastag Self Barrel", false},
        {"hastag Nobody Crate", false},
        {"allegcheck Other Enemy", true},
        {"allegcheck Other Player", false},
        {"allegcheck Self Enemy", false}, // no allegiance
    };
    for (const LineCase& test : cases)
        EXPECT_EQ(Line(test.line), test.expected) << "line: " << test.line;
}

TEST_F(ScriptCondition, EngineConditionsOfAnEntityWithoutTheirComponents)
{
    // The services are present here but know nothing about the acting entity, so its conditions
    // are false.
    for (const char* line : {"canspawn", "canmove", "grounded", "facingplayer", "roll Self Gen 1", "hastag Self Crate"})
        EXPECT_FALSE(Line(line)) << "line: " << line;

    GetScriptServices() = NScriptServices(); // none of those subsystems in this program
    for (const char* line : {"canspawn", "canmove", "grounded", "facingplayer", "roll Self Gen 1", "hastag Self Crate",
                             "allegcheck Self None"})
        EXPECT_FALSE(Line(line)) << "line: " << line;
    // Finding a target needs none of the services, so it still works with an empty table.
    EXPECT_TRUE(Line("foundtarget Self"));
}

TEST_F(ScriptCondition, RollDrawsFromTheTargetsNamedGenerator)
{
    World().withRandom.insert(mActing);
    // The first draw of MT19937 seeded with 5489 is 3499211612, 0.8147... of 2^32.
    EXPECT_TRUE(Line("roll Self Gen 0.815"));
    // A generator of another name starts its own sequence, so this is again a first draw: 0.8147
    // is not below 0.814. Were the generator shared, the second MT19937 output, 581869302 or about
    // 0.135 of 2^32, would make the line true.
    EXPECT_FALSE(Line("roll Self Other 0.814"));
    // Threshold 1 always holds, 0 never; three or five tokens never roll.
    for (int i = 0; i < 200; ++i)
    {
        EXPECT_TRUE(Line("roll Self Gen 1"));
        EXPECT_FALSE(Line("roll Self Gen 0"));
    }
    EXPECT_FALSE(Line("roll Self Gen"));
    EXPECT_FALSE(Line("roll Self Gen 1 extra"));
    EXPECT_FALSE(Line("roll Other Gen 1")); // no random-number component
}

TEST_F(ScriptCondition, TheHandlerChainComesBeforeTheComparison)
{
    // "probe" is answered by the handler after the engine's.
    EXPECT_TRUE(Line("probe yes"));
    EXPECT_FALSE(Line("probe no"));
    // Both lines reached the probe handler, including the one that came out false.
    EXPECT_EQ(sProbeCalls, 2);

    // A named value called like an engine condition is still the condition.
    TargetDatumSet(mActing->GetHandle(), NHashedString::FromText("grounded"), NDatum::MakeInt(1));
    // As a comparison this would be true, since the value is 1. The condition claims the line
    // first, and the entity is not on the ground.
    EXPECT_FALSE(Line("grounded eq 1"));
}

TEST_F(ScriptCondition, NodesAndBlocks)
{
    // Text decides over a block.
    EXPECT_TRUE(Evaluate(Node("Query", {{"Text", "probe yes"}}, {Node("Condition", {}, {Node("Expression", {{"Text", "probe no"}})})})));
    // A query with neither text nor a block is false.
    EXPECT_FALSE(Evaluate(Node("Query")));
    EXPECT_TRUE(Evaluate(Node("Query", {}, {Node("Condition", {}, {Node("Expression", {{"Text", "Count eq 5"}})})})));
    // An expression without text is false, and the combination beside it is not looked at.
    EXPECT_FALSE(Evaluate(Node("Query", {}, {Node("Condition", {}, {Node("Expression"),
                                                                     Node("Combination", {{"Logic", "OR"}},
                                                                          {Node("Expression", {{"Text", "probe yes"}})})})})));
    // The one call belongs to the first query's text. Neither the "probe no" in its block nor the
    // "probe yes" beside the empty expression was evaluated.
    EXPECT_EQ(sProbeCalls, 1);
    EXPECT_FALSE(Evaluate(Node("Query", {}, {Node("Condition")})));
}

TEST_F(ScriptCondition, CombinationsStopAtTheirFirstDecidingExpression)
{
    const struct
    {
        const char* logic;
        std::vector<const char*> lines;
        bool expected;
        // How many "probe" lines run before the result is settled.
        int evaluated;
    } cases[] = {
        {"AND", {"probe yes", "probe yes"}, true, 2},
        {"and", {"probe yes", "probe no", "probe yes"}, false, 2},
        {"AND", {}, true, 0},
        {"OR", {"probe no", "probe yes", "probe no"}, true, 2},
        {"Or", {"probe no", "probe no"}, false, 2},
        {"OR", {}, false, 0},
        {"XOR", {"probe yes"}, false, 0},
        {nullptr, {"probe yes"}, false, 0},
    };
    for (const auto& test : cases)
    {
        // The counter runs on across cases, so it is reset to make each count stand alone.
        sProbeCalls = 0;
        EXPECT_EQ(Evaluate(Combination(test.logic, test.lines)), test.expected) << (test.logic ? test.logic : "none");
        EXPECT_EQ(sProbeCalls, test.evaluated) << (test.logic ? test.logic : "none");
    }
}

TEST_F(ScriptCondition, ExpressionsNestTheirOwnBlocks)
{
    // (probe no OR Count eq 5) AND Speed gt 2, with a non-expression child skipped.
    NDefNode inner = Combination("OR", {"probe no", "Count eq 5"}).GetChild(0);
    // The inner block is the "Condition" taken off its query, because an expression holds such a
    // block directly.
    NDefNode combination = Node("Combination", {{"Logic", "AND"}},
                                {Node("Expression", {}, {inner}), Node("Note", {{"Text", "probe no"}}),
                                 Node("Expression", {{"Text", "Speed gt 2"}})});
    EXPECT_TRUE(Evaluate(Node("Query", {}, {Node("Condition", {}, {combination})})));
    // The single call is the "probe no" inside the OR. The same text on the "Note" child must not
    // be evaluated.
    EXPECT_EQ(sProbeCalls, 1);
}
} // namespace
