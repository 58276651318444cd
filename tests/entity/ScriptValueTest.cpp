/*
 * Pins down how script words turn into typed values and into entities, and how named values on an
 * entity are written, changed and cleared. Three spawned entities share some value names, so a
 * result shows which of them answered. Results are mostly compared as text built from kind and
 * content, so an Int 3 never passes for a Float 3. Positions, facings, sweeps, allegiances and
 * tags come from the test world, which a test must fill before it evaluates a word that depends on
 * them.
 */
#include "entity/ScriptValue.h"

#include "entity/NDeleteComponent.h"
#include "tests/entity/ScriptTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// The acting, other and player entities carry overlapping value names with different numbers.
// OtherOnly is 20 on the other entity and 30 on the player, so reading 20 proves that the other
// entity was asked before the player.
class ScriptValue : public ScriptTestFixture
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first: it creates the test world that World() dereferences
        // below, and it resets the handler and hook chains.
        ScriptTestFixture::SetUp();
        // The value named Other is deliberate: it collides with the target word of the same name,
        // so a test can tell which rule won.
        mActing = SpawnXml("Acting.ndd", R"(<Root><Data>
  <Datum Name="Count" Type="Int" Value="5"/>
  <Datum Name="Speed" Type="Float" Value="2.5"/>
  <Datum Name="Shared" Type="Int" Value="1"/>
  <Datum Name="Other" Type="Int" Value="99"/>
</Data></Root>)");
        mOther = SpawnXml("Other.ndd", R"(<Root><Data>
  <Datum Name="Shared" Type="Int" Value="2"/>
  <Datum Name="OtherOnly" Type="Int" Value="20"/>
</Data></Root>)");
        mPlayer = SpawnXml("Player.ndd", R"(<Root><Data>
  <Datum Name="Shared" Type="Int" Value="3"/>
  <Datum Name="OtherOnly" Type="Int" Value="30"/>
  <Datum Name="PlayerOnly" Type="Int" Value="300"/>
</Data></Root>)");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // three pointers without checking them again.
        ASSERT_TRUE(mActing != nullptr && mOther != nullptr && mPlayer != nullptr);
        World().player = mPlayer->GetHandle();
    }

    // The start value goes in as the output datum and comes back afterwards. A caller can seed it,
    // for example with Int 42, and see whether the evaluator wrote anything; the default is an
    // empty datum.
    NDatum Evaluate(const char* token, NDatum start = NDatum())
    {
        EvaluateScriptValue(mActing->GetHandle(), mOther->GetHandle(), NString(token), start);
        return start;
    }

    // Takes both handles from the caller, unlike Evaluate, so that null handles can be tried on
    // either side.
    NEntity* Target(const char* word, NHandle acting, NHandle other)
    {
        return ResolveScriptTarget(NHashedString::FromText(word), acting, other);
    }

    NEntity* mActing = nullptr;
    NEntity* mOther = nullptr;
    NEntity* mPlayer = nullptr;
};

// Kind and the field of that kind, printed for the failure message.
std::string Describe(const NDatum& datum)
{
    const NDatumValue& value = datum.GetValue();
    // The tag selects which field of the value is read; only the field of the current kind is
    // meaningful.
    switch (datum.GetTag())
    {
    case NDatum::kInt: return "Int " + std::to_string(value.intValue);
    // std::to_string prints six decimals, which is why the expected texts read like "Float
    // 3.500000".
    case NDatum::kFloat: return "Float " + std::to_string(value.floatValue);
    case NDatum::kBool: return value.boolValue ? "Bool true" : "Bool false";
    case NDatum::kString: return "String '" + std::string(value.text.GetText()) + "'";
    case NDatum::kHandle: return "Handle " + std::to_string(value.handle.GetNumber());
    // Kinds without a case of their own, hashed strings among them, show only their tag number, so
    // two different values of such a kind would compare as equal text.
    default: return "tag " + std::to_string(datum.GetTag());
    }
}

// Must keep the same format as the handle case of Describe, because the two texts are compared
// with each other. The entity must not be null.
std::string HandleText(const NEntity* entity)
{
    return "Handle " + std::to_string(entity->GetHandle().GetNumber());
}

TEST_F(ScriptValue, TokensBecomeValuesInRuleOrder)
{
    // The rows move from literals to names. Shared exists on all three entities as 1, 2 and 3 and
    // must give 1. Nothing names no value anywhere, so the word itself comes back as a string, and
    // an empty token likewise gives an empty string.
    const struct
    {
        const char* token;
        std::string expected;
    } cases[] = {
        {"3", "Int 3"},
        {"3.5", "Float 3.500000"},
        {"3.", "Float 3.000000"},
        {"-2", "Int -2"},
        {"-", "Int 0"},            // a lone minus sign
        {"-abc", "Int 0"},         // a minus sign before letters
        {"\"Idle\"", "String 'Idle'"}, // between its first and last byte
        {"'x", "String ''"},       // the last byte is dropped whatever it is
        {"'", "String ''"},
        {"true", "Bool true"},
        {"TRUE", "Bool true"},
        {"False", "Bool false"},
        {"Count", "Int 5"},        // named value of the acting entity
        {"Shared", "Int 1"},       // acting first,
        {"OtherOnly", "Int 20"},   // then the other entity,
        {"PlayerOnly", "Int 300"}, // then the player
        {"Nothing", "String 'Nothing'"},
        {"", "String ''"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(Describe(Evaluate(test.token)), test.expected) << "token: " << test.token;
}

TEST_F(ScriptValue, TargetWordsComeBeforeNamedValues)
{
    EXPECT_EQ(Describe(Evaluate("Self")), HandleText(mActing));
    EXPECT_EQ(Describe(Evaluate("context")), HandleText(mActing));
    EXPECT_EQ(Describe(Evaluate("Other")), HandleText(mOther)); // although the acting entity has "Other"
    EXPECT_EQ(Describe(Evaluate("Player")), HandleText(mPlayer));

    // Without an other entity, "Other" falls through to the named value.
    NDatum out;
    // Same word as above, but now the target rule finds no entity, and the acting entity's own
    // value of 99 becomes visible.
    EvaluateScriptValue(mActing->GetHandle(), NHandle(), NString("Other"), out);
    EXPECT_EQ(Describe(out), "Int 99");
}

TEST_F(ScriptValue, AQuotedWordReachesTheEvaluatorWithoutItsQuotes)
{
    NArray<NString> tokens;
    Tokenize(NString("\"Idle\" '\"Run\"'"), tokens);
    ASSERT_EQ(tokens.GetCount(), 2u);
    EXPECT_EQ(Describe(Evaluate(tokens[0].GetText())), "String 'Idle'");
    // This is the telling case. The evaluator drops one first and one last byte, so if the single
    // quotes were still on, the result would keep its double quotes. Idle reads the same either
    // way, because an unknown word gives back its own text.
    EXPECT_EQ(Describe(Evaluate(tokens[1].GetText())), "String 'Run'");
}

TEST_F(ScriptValue, ValueHooksAnswerAfterVariablesAndBeforeTargets)
{
    ScriptValueHookList.Add([](NHandle, NHandle, const NString& token, NDatum* out, bool flag) {
        // The hook claims two words and refuses the rest. It also refuses when the flag is set, so
        // the expectations below hold only if the evaluator passes false.
        if (flag || !(token.EqualsNoCase("this") || token.EqualsNoCase("Self")))
            return false;
        *out = MakeStringDatum(NString("hooked"));
        return true;
    });
    EXPECT_EQ(Describe(Evaluate("THIS")), "String 'hooked'");
    // Self would otherwise give the acting entity's handle, so the string shows that the hook was
    // asked before the target words.
    EXPECT_EQ(Describe(Evaluate("Self")), "String 'hooked'");
    // The hook refuses this token and the next one, and the ordinary rules still give their
    // values.
    EXPECT_EQ(Describe(Evaluate("3")), "Int 3");
    EXPECT_EQ(Describe(Evaluate("true")), "Bool true");

    // The last entry decides: a false answer after it undoes the true one.
    ScriptValueHookList.Add([](NHandle, NHandle, const NString&, NDatum*, bool) { return false; });
    EXPECT_EQ(Describe(Evaluate("Count")), "Int 5");
    // The first hook still accepts Self, yet its string must not survive the refusal of the entry
    // behind it.
    EXPECT_EQ(Describe(Evaluate("Self")), HandleText(mActing));
}

TEST_F(ScriptValue, MeasuredVariablesOfTheActingEntity)
{
    // The differences are acting minus player: x is 1 - 4 = -3 and y is 5 - 2 = 3. The prox words
    // give the absolute distance, 3 on both axes. The opposite signs would expose swapped operands
    // or a missing absolute value.
    World().positions[mActing] = Vec3(1.0f, 5.0f, 0.0f);
    World().positions[mPlayer] = Vec3(4.0f, 2.0f, 0.0f);
    World().facings[mActing] = Vec3(-1.0f, 0.0f, 0.0f);
    World().speeds[mActing] = 7.5f;
    const struct
    {
        const char* token;
        std::string expected;
    } cases[] = {
        {"playerxprox", "Float 3.000000"}, {"PlayerYProx", "Float 3.000000"}, {"playerxdiff", "Float -3.000000"},
        {"playerydiff", "Float 3.000000"}, {"footspeed", "Float 7.500000"},   {"facingx", "Float -1.000000"},
        {"facingy", "Float 0.000000"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(Describe(Evaluate(test.token)), test.expected) << "token: " << test.token;
}

TEST_F(ScriptValue, AVariableThatCannotBeMeasuredLeavesTheOutputAlone)
{
    // The acting entity has no position, facing, speed or collision; the
    // player has a position.
    World().positions[mPlayer] = Vec3();
    // Int 42 serves as a marker because these variables produce Float or Bool, so any write would
    // change the printed text.
    for (const char* token : {"playerxprox", "playeryprox", "playerxdiff", "playerydiff", "disttowall",
                               "playeraware", "footspeed", "facingx", "facingy"})
        EXPECT_EQ(Describe(Evaluate(token, NDatum::MakeInt(42))), "Int 42") << "token: " << token;

    // A variable is measured on the acting entity only: no entity, no value.
    NDatum out = NDatum::MakeInt(42);
    EvaluateScriptValue(NHandle(), mOther->GetHandle(), NString("footspeed"), out);
    EXPECT_EQ(Describe(out), "Int 42");
}

TEST_F(ScriptValue, ProbesSweepAheadAlongTheFacing)
{
    World().positions[mActing] = Vec3(10.0f, 0.0f, 0.0f);
    World().facings[mActing] = Vec3(1.0f, 0.0f, 0.0f);

    // A default sweep result stands for a probe that met nothing; disttowall then reports its full
    // reach of 256.
    World().sweeps[mActing] = NScriptSweep{}; // open space
    EXPECT_EQ(Describe(Evaluate("disttowall")), "Float 256.000000");
    EXPECT_EQ(World().lastSweep.primitive, gEmptyNameId); // the active primitive
    EXPECT_EQ(World().lastSweep.start, Vec3(10.0f, 0.0f, 0.0f));
    // The end point is the start plus the facing times the reach: 10 + 256 = 266.
    EXPECT_EQ(World().lastSweep.end, Vec3(266.0f, 0.0f, 0.0f));
    EXPECT_EQ(World().lastSweep.filterFlags, 4u);
    EXPECT_EQ(World().lastSweep.groupMask, 2u);
    // The world remembers only the latest sweep, so the disttowall request had to be checked
    // before this call replaces it. This probe reaches 128 units, from 10 to 138.
    EXPECT_EQ(Describe(Evaluate("playeraware")), "Bool false");
    EXPECT_EQ(World().lastSweep.end, Vec3(138.0f, 0.0f, 0.0f));
    EXPECT_EQ(World().lastSweep.filterFlags, 1u);
    EXPECT_EQ(World().lastSweep.groupMask, 0x102u);

    // The last field is the fraction of the reach covered before the hit: 0.25 * 256 = 64.
    World().sweeps[mActing] = NScriptSweep{false, mPlayer->GetHandle(), 0.25f};
    EXPECT_EQ(Describe(Evaluate("disttowall")), "Float 64.000000");
    EXPECT_EQ(Describe(Evaluate("playeraware")), "Bool true");
    // The same hit on another entity must answer false, so playeraware depends on who was hit and
    // not merely on something being in the way.
    World().sweeps[mActing] = NScriptSweep{false, mOther->GetHandle(), 0.25f};
    EXPECT_EQ(Describe(Evaluate("playeraware")), "Bool false");
}

TEST_F(ScriptValue, ANamedTracePrimitiveChoosesTheProbe)
{
    World().positions[mActing] = Vec3();
    World().facings[mActing] = Vec3(0.0f, 1.0f, 0.0f);
    World().sweeps[mActing] = NScriptSweep{};
    // The acting entity's own value picks the primitive. It is tried as a string, then as a hashed
    // string, then as an Int, each write replacing the value before it.
    TargetDatumSet(mActing->GetHandle(), NHashedString::FromText("TracePrimitive"), MakeStringDatum(NString("Feet")));
    // The returned distance is ignored; only the sweep request left in the test world matters
    // here.
    Evaluate("disttowall");
    EXPECT_EQ(World().lastSweep.primitive, NHashedString::FromText("Feet"));

    TargetDatumSet(mActing->GetHandle(), NHashedString::FromText("TracePrimitive"),
                   NDatum::MakeHashedString(NHashedString::FromText("Head")));
    Evaluate("disttowall");
    EXPECT_EQ(World().lastSweep.primitive, NHashedString::FromText("Head"));

    TargetDatumSet(mActing->GetHandle(), NHashedString::FromText("TracePrimitive"), NDatum::MakeInt(1));
    Evaluate("disttowall");
    // An Int cannot name a primitive, so the request falls back to the empty name. Head left over
    // from the previous sweep would fail this check.
    EXPECT_EQ(World().lastSweep.primitive, gEmptyNameId);
}

TEST_F(ScriptValue, TargetWordsResolve)
{
    NEntity* world = SpawnWith("World.ndd", {});
    NEntity* tagged = SpawnWith("Tagged.ndd", {});
    ASSERT_TRUE(world != nullptr && tagged != nullptr);
    World().world = world->GetHandle();
    World().tags[tagged] = {"Crate"};
    // The name begins like the target word Friend, which would give the other entity here since no
    // allegiances are set. Getting the player shows that the whole word is compared.
    TargetDatumSet(mActing->GetHandle(), NHashedString::FromText("Friendo"), NDatum::MakeHandle(mPlayer->GetHandle()));
    TargetDatumSet(mOther->GetHandle(), NHashedString::FromText("Mark"), NDatum::MakeHandle(world->GetHandle()));

    const NHandle acting = mActing->GetHandle();
    const NHandle other = mOther->GetHandle();
    // Mark is found through the other entity's named handle and Crate through its tag, while an
    // unknown or empty word gives null.
    const struct
    {
        const char* word;
        NEntity* expected;
    } cases[] = {
        {"Self", mActing},   {"SELF", mActing},  {"Context", mActing}, {"Other", mOther},
        {"Player", mPlayer}, {"World", world},   {"Crate", tagged},    {"Friendo", mPlayer},
        {"Mark", world},     {"Nobody", nullptr}, {"", nullptr},
    };
    for (const auto& test : cases)
        EXPECT_EQ(Target(test.word, acting, other), test.expected) << "word: " << test.word;

    // Null and stale handles name nothing.
    EXPECT_EQ(Target("Self", NHandle(), other), nullptr);
    EXPECT_EQ(Target("Other", acting, NHandle()), nullptr);
    // Mark is stored on the other entity alone, so without that handle there is nowhere left to
    // find it.
    EXPECT_EQ(Target("Mark", acting, NHandle()), nullptr);
}

TEST_F(ScriptValue, PlayerFallsBackToTheSecondPlayer)
{
    World().secondPlayer = mOther->GetHandle();
    // Both players are set at this point and the first one wins. Neither an acting nor an other
    // entity is needed for this word.
    EXPECT_EQ(Target("Player", NHandle(), NHandle()), mPlayer);
    World().player = NHandle();
    EXPECT_EQ(Target("Player", NHandle(), NHandle()), mOther);
    // Only the pointer in the service table is cleared; the fixture puts the saved table back
    // after the test.
    GetScriptServices().app = nullptr; // no application: no player at all
    EXPECT_EQ(Target("Player", NHandle(), NHandle()), nullptr);
}

TEST_F(ScriptValue, NamedHandlesFallBackToTheTagSearch)
{
    NEntity* tagged = SpawnWith("Tagged.ndd", {});
    NEntity* gone = SpawnWith("Gone.ndd", {});
    ASSERT_TRUE(tagged != nullptr && gone != nullptr);
    World().tags[tagged] = {"Mark"};
    const NHandle acting = mActing->GetHandle();
    const NHandle other = mOther->GetHandle();
    const NHashedString mark = NHashedString::FromText("Mark");

    // The acting entity's value decides when it has the name at all.
    TargetDatumSet(other, mark, NDatum::MakeHandle(mPlayer->GetHandle()));
    // The value is an Int and names no entity, but its presence is enough to stop the other
    // entity's handle, which leads to the player, from being used. The search goes on to the tag
    // instead.
    TargetDatumSet(acting, mark, NDatum::MakeInt(3));
    EXPECT_EQ(ResolveScriptTarget(mark, acting, other), tagged);

    // A handle whose entity is gone.
    TargetDatumSet(acting, mark, NDatum::MakeHandle(gone->GetHandle()));
    // Deleting after the handle was stored leaves a stale handle in the value, which must count as
    // no entity.
    Delete(gone);
    EXPECT_EQ(ResolveScriptTarget(mark, acting, other), tagged);

    // Without the name on the acting entity the other entity's handle counts.
    TargetDatumClear(acting);
    EXPECT_EQ(ResolveScriptTarget(mark, acting, other), mPlayer);
}

TEST_F(ScriptValue, EnemyAndFriendFollowTheAllegiances)
{
    const NHandle acting = mActing->GetHandle();
    const NHandle other = mOther->GetHandle();
    // While either side is unknown, the other entity counts as enemy and friend at once. Once both
    // are known exactly one of the words resolves: sides 1 and 1 give a friend, 1 and 2 an enemy.
    const struct
    {
        bool actingHasSide;
        bool otherHasSide;
        bool sameSide;
        NEntity* enemy;
        NEntity* friendly;
    } cases[] = {
        {false, false, false, mOther, mOther},
        {true, false, false, mOther, mOther},
        {false, true, false, mOther, mOther},
        {true, true, true, nullptr, mOther},
        {true, true, false, mOther, nullptr},
    };
    for (const auto& test : cases)
    {
        // The test world lives for the whole test, so sides from the previous row would leak into
        // this one.
        World().sides.clear();
        if (test.actingHasSide)
            World().sides[mActing] = 1;
        if (test.otherHasSide)
            World().sides[mOther] = test.sameSide ? 1 : 2;
        EXPECT_EQ(Target("Enemy", acting, other), test.enemy);
        EXPECT_EQ(Target("Friend", acting, other), test.friendly);
        EXPECT_EQ(Target("Friendly", acting, other), test.friendly);
    }
    EXPECT_EQ(Target("Enemy", acting, NHandle()), nullptr);
}

TEST_F(ScriptValue, CollectsTaggedEntitiesInMapOrderWithoutThePermanentlyDead)
{
    // The Delete block gives the entity the component whose Delete method is called below;
    // GetComponent has to find it there.
    NEntity* a = SpawnWith("A.ndd", {Node("Delete")});
    NEntity* b = SpawnWith("B.ndd", {Node("Delete")});
    NEntity* c = SpawnWith("C.ndd", {Node("Delete")});
    ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr);
    for (NEntity* entity : {a, b, c})
        World().tags[entity] = {"Crate", "Wood"};
    // Shares only the second tag with the crates, so it must stay out of the result.
    World().tags[mActing] = {"Wood"};
    GetComponent<NDeleteComponent>(b)->Delete(true);  // dead for good
    GetComponent<NDeleteComponent>(c)->Delete(false); // dead, may come back

    NArray<NHandle> found;
    // A leftover entry shows that collecting replaces the array's contents: the count below must
    // be 2, not 3.
    found.Add(NHandle(12345));
    // Lower case on purpose, as the tag was stored as Crate and names match regardless of case.
    CollectEntitiesWithTag(NHashedString::FromText("crate"), found);

    std::vector<NEntity*> expected = {a, c};
    // Heap addresses need not follow the order of spawning, so the expected list is sorted the way
    // the map walks its keys.
    std::sort(expected.begin(), expected.end()); // gObjectGuids is keyed by the entity pointer
    ASSERT_EQ(found.GetCount(), 2u);
    EXPECT_EQ(found[0], expected[0]->GetHandle());
    EXPECT_EQ(found[1], expected[1]->GetHandle());

    // A tag that nobody has must also empty the array, which still holds two handles from the
    // previous call.
    CollectEntitiesWithTag(NHashedString::FromText("Metal"), found);
    EXPECT_EQ(found.GetCount(), 0u);

    GetScriptServices().gameplay = nullptr; // no tag components in this program
    CollectEntitiesWithTag(NHashedString::FromText("Crate"), found);
    EXPECT_EQ(found.GetCount(), 0u);
}

TEST_F(ScriptValue, TargetDatumOperations)
{
    const NHandle target = mOther->GetHandle();
    const NHashedString value = NHashedString::FromText("Value");
    const struct
    {
        // All six operations share this signature, so one loop can run them through a pointer.
        bool (*operation)(NHandle, NHashedString, const NDatum&);
        int32_t expected;
    } cases[] = {
        {&TargetDatumAdd, 13}, {&TargetDatumSub, 7}, {&TargetDatumMin, 3},
        {&TargetDatumMax, 10}, {&TargetDatumMul, 30}, {&TargetDatumDiv, 3},
    };
    for (const auto& test : cases)
    {
        // The operations store their result in place, so each row starts again from 10; otherwise
        // the 13 left by the addition would feed the subtraction. Int division drops the
        // remainder: 10 / 3 gives 3.
        ASSERT_TRUE(TargetDatumSet(target, value, NDatum::MakeInt(10)));
        EXPECT_TRUE(test.operation(target, value, NDatum::MakeInt(3)));
        NDatum out;
        EXPECT_TRUE(GetTargetDatum(target, value, out));
        EXPECT_EQ(Describe(out), "Int " + std::to_string(test.expected));
        // Without a data component nothing happens.
        EXPECT_FALSE(test.operation(NHandle(), value, NDatum::MakeInt(3)));
    }
    EXPECT_FALSE(TargetDatumDiv(target, value, NDatum::MakeInt(0))); // no Int division by zero
}

TEST_F(ScriptValue, SetCreatesInitKeepsClearEmpties)
{
    const NHandle target = mOther->GetHandle();
    const NHashedString fresh = NHashedString::FromText("Fresh");
    const NHashedString shared = NHashedString::FromText("Shared");
    NDatum out;

    EXPECT_TRUE(TargetDatumSet(target, fresh, NDatum::MakeInt(4)));
    EXPECT_TRUE(GetTargetDatum(target, fresh, out));
    EXPECT_EQ(Describe(out), "Int 4");

    // Init reports success even though it leaves the existing 2 alone; true means that the value
    // is there, not that it was written.
    EXPECT_TRUE(TargetDatumInit(target, shared, NDatum::MakeInt(77)));
    EXPECT_TRUE(GetTargetDatum(target, shared, out));
    EXPECT_EQ(Describe(out), "Int 2");
    EXPECT_TRUE(TargetDatumInit(target, NHashedString::FromText("Later"), NDatum::MakeInt(77)));
    EXPECT_TRUE(GetTargetDatum(target, NHashedString::FromText("Later"), out));
    EXPECT_EQ(Describe(out), "Int 77");

    // Clear removes every value of the entity, the ones from its definition included, and leaves
    // the component itself in place.
    EXPECT_TRUE(TargetDatumClear(target));
    EXPECT_EQ(GetTargetDataComponent(target)->GetDatums().GetCount(), 0u);

    // An entity spawned without a Data block has no data component, and writing to it reports
    // false instead of creating one.
    NEntity* bare = SpawnWith("Bare.ndd", {});
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(GetTargetDataComponent(bare->GetHandle()), nullptr);
    EXPECT_FALSE(TargetDatumSet(bare->GetHandle(), fresh, NDatum::MakeInt(1)));
    EXPECT_FALSE(TargetDatumInit(bare->GetHandle(), fresh, NDatum::MakeInt(1)));
    EXPECT_FALSE(TargetDatumClear(bare->GetHandle()));
    EXPECT_FALSE(GetTargetDatum(bare->GetHandle(), fresh, out));
}

TEST_F(ScriptValue, TargetComponentsAndShortLines)
{
    const NHandle acting = mActing->GetHandle();
    const NHandle other = mOther->GetHandle();
    EXPECT_EQ(ResolveTargetComponent<NDataComponent>(NString("Other"), acting, other),
              GetComponent<NDataComponent>(mOther));
    // The word does resolve to an entity here, but that entity lacks the component; in the next
    // check the word resolves to nothing. Both give null, so a caller cannot tell them apart.
    EXPECT_EQ(ResolveTargetComponent<NDeleteComponent>(NString("Other"), acting, other), nullptr);
    EXPECT_EQ(ResolveTargetComponent<NDataComponent>(NString("Nobody"), acting, other), nullptr);

    NArray<NString> tokens;
    Tokenize(NString("verb Self"), tokens);
    EXPECT_EQ(GetScriptToken(tokens, 1), "Self");
    EXPECT_TRUE(GetScriptToken(tokens, 2).IsEmpty());
    // Reading past the end gives an empty string, so a verb can ask for optional words without
    // checking the count first.
    EXPECT_TRUE(GetScriptToken(tokens, 1000).IsEmpty());
    // An empty word maps to the null name, while other words are hashed without regard to case.
    EXPECT_EQ(GetScriptWordId(NString()), gNullNameId);
    EXPECT_EQ(GetScriptWordId(NString("ADD")), NHashedString::FromText("add"));
}
} // namespace
