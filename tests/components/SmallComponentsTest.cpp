// The allegiance, tag, lifetime, popup, handler, checkpoint and other small
// components, and the script conditions that read them.

#include "components/NAllegianceComponent.h"
#include "components/NCheckpointComponent.h"
#include "components/NCollectComponent.h"
#include "components/NEarlyBuildComponent.h"
#include "components/NFrobComponent.h"
#include "components/NHandlerComponent.h"
#include "components/NLifetimeComponent.h"
#include "components/NLocProxyComponent.h"
#include "components/NManaComponent.h"
#include "components/NPopupComponent.h"
#include "components/NTagComponent.h"
#include "components/NTimerComponent.h"
#include "data/NSaveMgr.h"
#include "entity/ComponentAccess.h"
#include "entity/NDeleteComponent.h"
#include "entity/NGUIDComponent.h"
#include "entity/NRenderableComponent.h"
#include "entity/ScriptCondition.h"
#include "tests/components/GameplayTestFixture.h"

#include <gtest/gtest.h>

namespace
{
using SmallComponentsTest = GameplayTestFixture;

// The second entity is an empty handle, so the lines tested through this helper name Self alone,
// which is the acting entity.
bool Condition(const char* line, NHandle acting)
{
    return EvaluateConditionText(NString(line), acting, NHandle());
}

// Rows: the attacker's side, columns: the target's (None, Player, Enemy,
// Environmental, Passive, PassiveEnemy).
TEST(NAllegianceComponent, HostilityMatrix)
{
    const char* names[6] = {"None", "Player", "Enemy", "Environmental", "Passive", "PassiveEnemy"};
    // The table is not symmetric, so the order of arguments matters: Player against Passive is 0,
    // yet Passive against Player is 1. The rows for Enemy, Passive and PassiveEnemy are equal.
    const int hostile[6][6] = {
        {0, 1, 1, 1, 1, 1}, {1, 0, 1, 1, 0, 0}, {1, 1, 0, 1, 0, 0},
        {1, 1, 1, 0, 1, 1}, {1, 1, 0, 1, 0, 0}, {1, 1, 0, 1, 0, 0},
    };
    for (int a = 0; a < 6; ++a)
    {
        for (int b = 0; b < 6; ++b)
        {
            NAllegianceComponent first;
            NAllegianceComponent second;
            first.MyAllegiance = NAllegianceComponent::ParseAllegiance(NHashedString::FromText(names[a]));
            second.MyAllegiance = NAllegianceComponent::ParseAllegiance(NHashedString::FromText(names[b]));
            EXPECT_EQ(NAllegianceComponent::AreHostile(&first, &second), hostile[a][b] != 0) << names[a] << " " << names[b];
            // Allied is the exact opposite of hostile for each of the 36 ordered pairs; there is
            // no neutral result between them.
            EXPECT_EQ(NAllegianceComponent::AreAllied(&first, &second), hostile[a][b] == 0);
        }
    }
    // The parsed number is not the index into names: PassiveEnemy stands at 5 there but its
    // lower-case spelling parses to 4. Do not index the table with a parsed value.
    EXPECT_EQ(NAllegianceComponent::ParseAllegiance(NHashedString::FromText("passiveenemy")), 4);
    // An unknown name is not reported as an error; it parses to 0.
    EXPECT_EQ(NAllegianceComponent::ParseAllegiance(NHashedString::FromText("Wizard")), 0);
    // Two missing components behave like None against None, whose table entry is 0: not hostile,
    // and therefore allied.
    EXPECT_FALSE(NAllegianceComponent::AreHostile(nullptr, nullptr));
    EXPECT_TRUE(NAllegianceComponent::AreAllied(nullptr, nullptr));
}

TEST_F(SmallComponentsTest, AllegianceVerbAndConditionAndSavedSide)
{
    // The GUID gives the knight an identity that outlasts the entity, so the state written when it
    // is deleted can be found again by the next spawn.
    NEntity* knight = SpawnXml("Knight.ndd", R"(<Knight><GUID GUID="71"/><Alleg Name="Player"/></Knight>)");
    ASSERT_NE(knight, nullptr);
    const NHandle self = knight->GetHandle();
    EXPECT_TRUE(Condition("allegcheck Self Player", self));
    Run("setallegiance Self Enemy", self);
    EXPECT_TRUE(Condition("allegcheck Self Enemy", self));
    Delete(knight);
    // The definition still says Player, so finding Enemy after this spawn shows that the saved
    // side wins over the attribute.
    NEntity* again = Spawn({"Knight.ndd"});
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(GetComponent<NAllegianceComponent>(again)->MyAllegiance, NAllegianceComponent::kEnemy);
}

TEST_F(SmallComponentsTest, TagsAreUniqueAndDynamicOnesCarryTheGuidBytes)
{
    // Three tags are listed but two remain, because the second Spot is dropped as a duplicate.
    NEntity* post = SpawnXml("Post.ndd", R"(<Post><GUID GUID="817f"/><Tag>
  <Tag Name="Spot"/><Tag Name="Spot"/><Tag Name="Mark" Dynamic="true"/></Tag></Post>)");
    ASSERT_NE(post, nullptr);
    const NTagComponent* tags = GetComponent<NTagComponent>(post);
    ASSERT_EQ(tags->Tags.GetCount(), 2u);
    // A dynamic tag gets the GUID's bytes as signed decimals, high byte first. For 817f, 0x81 is
    // 129 - 256 = -127 and 0x7f is 127, which gives the suffix _-127_127.
    EXPECT_TRUE(tags->HasTag(Id("Mark_DYN_-127_127")));
    EXPECT_TRUE(Condition("hastag Self Spot", post->GetHandle()));
    EXPECT_FALSE(Condition("hastag Self Other", post->GetHandle()));
    NArray<NEntity*> found;
    CollectEntitiesWithTag(Id("Spot"), found);
    ASSERT_EQ(found.GetCount(), 1u);
    EXPECT_EQ(found[0], post);

    // Without a GUID there are no bytes to append, so a dynamic tag keeps its plain name.
    NEntity* plain = SpawnXml("Plain.ndd", R"(<Plain><Tag><Tag Name="Mark" Dynamic="true"/></Tag></Plain>)");
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(GetComponent<NTagComponent>(plain)->HasTag(Id("Mark")));
}

TEST_F(SmallComponentsTest, ALifetimeBlinksFasterAndEndsInAPermanentDeletion)
{
    NEntity* spark = SpawnXml("Spark.ndd", R"(<Spark><Delete/><Render/><Lifetime Lifetime="10"/></Spark>)");
    ASSERT_NE(spark, nullptr);
    NLifetimeComponent* lifetime = GetComponent<NLifetimeComponent>(spark);
    ASSERT_NE(lifetime, nullptr);
    // With no stagger the blink phase depends on the render time alone, which the test sets by
    // hand. The visibility checks below need that.
    lifetime->FlickerStagger = 0.0f;
    NRenderableComponent* renderable = GetComponent<NRenderableComponent>(spark);
    ASSERT_NE(renderable, nullptr);
    // At 1/40 s past a multiple of the slow period the table sine is negative.
    World().renderTime = 0.075f;
    // Six seconds leave 10 - 6 = 4, still above the 3 s at which blinking begins.
    for (int i = 0; i < 6; ++i)
        Step(1.0f);
    EXPECT_TRUE(renderable->IsVisible()) << "untouched before the last 3 s";
    // This leaves 4 - 1.5 = 2.5 s, inside the slow blink.
    Step(1.5f);
    EXPECT_FALSE(renderable->IsVisible()) << "slow blink";
    // This leaves 2.5 - 1.75 = 0.75 s, inside the fast blink. The render time then has to change
    // as well, because the fast blink has another period.
    Step(1.75f);
    World().renderTime = 0.0375f;
    // A step of zero length works out the visibility for the new render time without using up any
    // lifetime.
    Step(0.0f);
    EXPECT_FALSE(renderable->IsVisible()) << "fast blink";
    EXPECT_FALSE(GetComponent<NDeleteComponent>(spark)->IsDead());
    // The steps add up to 6 + 1.5 + 1.75 + 0.75 = 10, the whole lifetime. These step lengths are
    // exact in binary, so no rounding rest keeps the entity alive.
    Step(0.75f);
    EXPECT_TRUE(GetComponent<NDeleteComponent>(spark)->IsDeadAndPermanent());
}

TEST(NPopupComponent, BackdropOpacityEnvelope)
{
    NPopupComponent popup;
    // With no entry there is nothing to back, so the opacity is zero.
    EXPECT_FLOAT_EQ(popup.GetBackdropOpacity(), 0.0f);
    // The expected values fit half-second ramps at both ends of a five-second entry: 0.25 / 0.5 =
    // 0.5 while fading in, 1 at 2 s, and (5 - 4.75) / 0.5 = 0.5 while fading out.
    popup.Entries.Add(NTextEntry{NString("Hello"), 0.25f});
    EXPECT_FLOAT_EQ(popup.GetBackdropOpacity(), 0.5f);
    popup.Entries[0].Elapsed = 2.0f;
    EXPECT_FLOAT_EQ(popup.GetBackdropOpacity(), 1.0f);
    popup.Entries[0].Elapsed = 4.75f;
    EXPECT_FLOAT_EQ(popup.GetBackdropOpacity(), 0.5f);
    NShaderParamAnswer answer;
    // The shader reads the same envelope by name, so the answer equals the opacity checked just
    // before. For a name the popup does not know it returns false.
    EXPECT_TRUE(popup.AnswerShaderParam(NHashedString::FromText("BackdropOpacity"), answer));
    EXPECT_FLOAT_EQ(answer.mFloat, 0.5f);
    EXPECT_FALSE(popup.AnswerShaderParam(NHashedString::FromText("wvpMat"), answer));
}

// A -> B (pass-through, handler C) -> C without a handler component.
TEST_F(SmallComponentsTest, HandlerChainsSkipPassThroughHandlers)
{
    NEntity* a = SpawnXml("A.ndd", R"(<A><Handler/></A>)");
    NEntity* b = SpawnXml("B.ndd", R"(<B><Handler PassThrough="true"/></B>)");
    NEntity* c = SpawnXml("C.ndd", R"(<C/>)");
    ASSERT_TRUE(a && b && c);
    NHandlerComponent* handlerA = GetComponent<NHandlerComponent>(a);
    NHandlerComponent* handlerB = GetComponent<NHandlerComponent>(b);
    // B gets its handler before A is pointed at B, because SetHandler looks through a pass-through
    // entity at the moment of the call and stores what it finds, here C.
    handlerB->SetHandler(c->GetHandle());
    handlerA->SetHandler(b->GetHandle());
    EXPECT_EQ(handlerA->MyHandler.Get(), c);
    handlerB->PassThrough = false;
    // Now B is no longer pass-through, so A stores B itself. GetHandler still follows the chain
    // when it is read, from B on to C.
    handlerA->SetHandler(b->GetHandle());
    EXPECT_EQ(handlerA->MyHandler.Get(), b);
    EXPECT_EQ(handlerA->GetHandler().Get(), c);
    Delete(c);
    EXPECT_EQ(handlerA->GetHandler().Get(), b) << "a gone handler falls back to its own entity";
    // A loop of pass-through handlers ends.
    handlerB->PassThrough = true;
    handlerA->PassThrough = true;
    // The field is written directly to close the loop A -> B -> A, since SetHandler would resolve
    // the chain instead of storing A as given.
    handlerB->MyHandler = a->GetHandle();
    handlerA->SetHandler(b->GetHandle());
    // The result is not checked; what counts is that the call returns, as an endless walk would
    // hang the test here.
    handlerA->GetHandler();
}

TEST_F(SmallComponentsTest, TheSmallComponentsLoadAndSaveTheirKeys)
{
    const char* xml = R"(<Crate><GUID GUID="80000001"/><Delete/>
  <Loc Key="Greeting" Text="x" Section="Shop"/><Collect Role="COLLECTOR"/><Frob Offset="1.5"/>
  <Mana Default="5" Max="2"/><EarlyBuild/>
  <Check Hint="first"><Hint Name="second"/><Hint/><Hint Name="third"/></Check></Crate>)";
    NEntity* crate = SpawnXml("Crate.ndd", xml);
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(GetComponent<NLocProxyComponent>(crate)->Sections.Find(Id("Greeting")), Id("Shop"));
    // The role is matched without regard to case, and it sets one flag while the other stays
    // false.
    EXPECT_TRUE(GetComponent<NCollectComponent>(crate)->bCollector);
    EXPECT_FALSE(GetComponent<NCollectComponent>(crate)->bCollectable);
    EXPECT_FLOAT_EQ(GetComponent<NFrobComponent>(crate)->Offset, 1.5f);
    // The default of 5 is cut to the maximum of 2.
    EXPECT_EQ(GetComponent<NManaComponent>(crate)->Current, 2);
    Run("checkpoint Self", crate->GetHandle());
    // The Hint attribute comes first, then the named children in document order. The child without
    // a name adds no empty hint.
    EXPECT_EQ(World().hints, (std::vector<std::string>{"first", "second", "third"}));
    Run("frob Self disable", crate->GetHandle());
    Delete(crate);
    // The GUID text is hexadecimal, so 80000001 is looked up as 0x80000001, a value that needs the
    // unsigned type.
    const NDefNode& state = NSaveMgr::GetInstance()->GetEntityState(0x80000001u).mNode;
    EXPECT_EQ(state.FindChild(0, Id("EarlyBuild")).GetAttribute(Id("NoKill")), "true");
    NEntity* again = Spawn({"Crate.ndd"});
    ASSERT_NE(again, nullptr);
    // Nothing in the definition disables the frob, so the false value can only come from the state
    // saved at deletion.
    EXPECT_FALSE(GetComponent<NFrobComponent>(again)->bFrobbable);
}

TEST_F(SmallComponentsTest, ManaLimits)
{
    struct Case
    {
        const char* attributes;
        int current;
        int maximum;
    };
    int file = 0;
    // The current value is held between 0 and the maximum: 5 of 2 becomes 2, and -1 becomes 0.
    // Without attributes both values are 3.
    for (const Case& c : {Case{R"(Max="2" Default="5")", 2, 2}, Case{R"(Max="5" Default="-1")", 0, 5}, Case{"", 3, 3}})
    {
        const std::string name = "Mana" + std::to_string(file++) + ".ndd";
        NEntity* entity = SpawnXml(name.c_str(), std::string("<M><Mana ") + c.attributes + "/></M>");
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(GetComponent<NManaComponent>(entity)->Current, c.current);
        EXPECT_EQ(GetComponent<NManaComponent>(entity)->Maximum, c.maximum);
    }
}

TEST_F(SmallComponentsTest, TryCollectFiresOnCollectedForACollectableMetByACollector)
{
    NEntity* coin = SpawnXml("Coin.ndd", R"(<Coin><Collect Role="collectable">
  <Event Name="OnCollected"><Action Text="note collected"/></Event></Collect></Coin>)");
    NEntity* bag = SpawnXml("Bag.ndd", R"(<Bag><Collect Role="Collector"/></Bag>)");
    ASSERT_TRUE(coin && bag);
    // The order of the two entities matters. With the bag acting nothing happens; the collectable
    // has to be the acting entity and the collector the other one, as in the second call.
    Run("trycollect", bag->GetHandle(), coin->GetHandle());
    EXPECT_TRUE(Notes().empty());
    Run("trycollect", coin->GetHandle(), bag->GetHandle());
    EXPECT_EQ(Notes(), (std::vector<std::string>{"collected"}));
}
} // namespace

namespace
{
// A respawn asked for by the entity's own actions waits until no action list
// of it runs; the rebuild then works from a copy of the definition list.
TEST_F(SmallComponentsTest, ARespawnFromTheEntitysOwnTimerWaitsForTheDeferredLines)
{
    NEntity* phoenix = SpawnXml("Phoenix.ndd", R"(<Phoenix><Respawn/><Timer>
  <Timer Name="Rise" Duration="1" Active="true"><OnElapsed><Action Text="respawn Self"/><Action Text="note after"/></OnElapsed></Timer>
</Timer></Phoenix>)");
    ASSERT_NE(phoenix, nullptr);
    // The address is kept to tell whether the component was replaced. It must not be dereferenced
    // once the rebuild has run.
    const NComponent* before = GetComponent<NTimerComponent>(phoenix);
    Step(1.5f);
    // The line after the respawn still runs, so asking for a respawn does not cut off the rest of
    // the action list.
    EXPECT_EQ(Notes(), (std::vector<std::string>{"after"}));
    EXPECT_EQ(GetComponent<NTimerComponent>(phoenix), before) << "not rebuilt while its list runs";
    FlushDeferredCommands();
    // The component is fetched anew because the flush rebuilt it. A full second remaining shows
    // that the timer started over from its Duration.
    const NTimerComponent* rebuilt = GetComponent<NTimerComponent>(phoenix);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_FLOAT_EQ(rebuilt->GetTimers().Find(Id("Rise")).Remaining, 1.0f);
}
} // namespace
