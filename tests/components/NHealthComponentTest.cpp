/*
 * Sends damage, healing and script commands to health components and checks the resulting numbers,
 * the refusals, the events and the way to death. Each test starts with a hero on the player's
 * side, who is the source of hits, and spawns targets from small XML definitions. A hit travels as
 * an NHealthChange that TakeDamage or Heal fills in, and bApplied tells afterwards whether it was
 * accepted. Invulnerable time left over from one hit refuses the next, so tests that hit twice
 * must clear it or let it run out.
 */
#include "components/NHealthComponent.h"

#include "components/NAllegianceComponent.h"
#include "components/NAttachmentComponent.h"
#include "components/NBasingComponent.h"
#include "components/NGodModeComponent.h"
#include "data/NSaveMgr.h"
#include "entity/ComponentAccess.h"
#include "entity/NDeleteComponent.h"
#include "tests/components/GameplayTestFixture.h"

#include <gtest/gtest.h>

namespace
{
class NHealthComponentTest : public GameplayTestFixture
{
protected:
    // The base set-up comes first because Define and Spawn belong to it. The hero has no health
    // component; the test that needs one adds it.
    void SetUp() override
    {
        GameplayTestFixture::SetUp();
        Define("Hero.ndd", R"(<Hero><Allegiance Name="Player"/></Hero>)");
        mHero = Spawn({"Hero.ndd"});
        ASSERT_NE(mHero, nullptr);
    }

    // An enemy with the health block's attributes (a unique file per text).
    NHealthComponent* Enemy(const std::string& attributes, const std::string& children = "")
    {
        const std::string file = "Enemy" + std::to_string(mCount++) + ".ndd";
        const std::string xml = "<Enemy><Allegiance Name=\"Enemy\"/><Delete/><Health " + attributes + ">" + children +
                                "</Health></Enemy>";
        Define(file.c_str(), xml);
        NEntity* entity = Spawn({file.c_str()});
        return entity != nullptr ? GetComponent<NHealthComponent>(entity) : nullptr;
    }

    // Source and Other both name the hero. Tests that need another side must replace both, as the
    // refusal cases do.
    NHealthChange Hit(float amount) const
    {
        NHealthChange change;
        change.Source = mHero->GetHandle();
        change.Other = mHero->GetHandle();
        change.Amount = amount;
        return change;
    }

    // The rider rides on the base, both ends linked as a mount links them.
    static void Mount(NEntity* rider, NEntity* base)
    {
        CreateComponent<NAttachmentComponent>(rider);
        CreateComponent<NBasingComponent>(base);
        NBasingComponent::SetBase(CreateComponent<NBasingComponent>(rider), base->GetHandle());
    }

    NEntity* mHero = nullptr;
    int mCount = 0;
};

TEST_F(NHealthComponentTest, TheShieldTakesDamageFirst)
{
    struct Case
    {
        float damage;
        float shield;
        float health;
    };
    // A hit of 5 uses up the shield of 3 and takes the remaining 2 from the health. A hit of 2
    // leaves 1 shield and does not touch the health.
    for (const Case c : {Case{5.0f, 0.0f, 8.0f}, Case{2.0f, 1.0f, 10.0f}})
    {
        NHealthComponent* health = Enemy(R"(Max="10" Default="10")");
        ASSERT_NE(health, nullptr);
        health->SetShield(3.0f);
        NHealthChange change = Hit(c.damage);
        health->TakeDamage(change);
        EXPECT_TRUE(change.bApplied);
        EXPECT_FLOAT_EQ(health->Shield, c.shield);
        EXPECT_FLOAT_EQ(health->Health, c.health);
    }
}

TEST_F(NHealthComponentTest, IntegerHealthCountsWholePoints)
{
    NHealthComponent* health = Enemy(R"(Max="10" Default="5" Integer="true")");
    ASSERT_NE(health, nullptr);
    // Both results match a new health rounded down: 5 - 0.4 = 4.6 becomes 4, and 4 + 2.7 = 6.7
    // becomes 6. So even a small hit costs a whole point, and a fraction of healing is lost.
    NHealthChange damage = Hit(0.4f);
    health->TakeDamage(damage);
    EXPECT_FLOAT_EQ(health->Health, 4.0f);
    NHealthChange heal = Hit(2.7f);
    health->Heal(heal);
    EXPECT_FLOAT_EQ(health->Health, 6.0f);
    // A negative amount of healing is ignored and does not act as damage.
    NHealthChange negative = Hit(-3.0f);
    health->Heal(negative);
    EXPECT_FLOAT_EQ(health->Health, 6.0f);
}

TEST_F(NHealthComponentTest, ThresholdsRunHighestFirstForEveryValueCrossed)
{
    std::string thresholds;
    // Listed out of order, so the order of the notes must come from the component. Going from 10
    // to 4 crosses 8 and 5 and reaches 4, which counts; the starting value 10 does not, and 3 is
    // not reached.
    for (const char* value : {"3", "5", "10", "4", "8"})
        thresholds += std::string("<Threshold Value=\"") + value + "\"><Action Text=\"note " + value + "\"/></Threshold>";
    NHealthComponent* health = Enemy(R"(Max="10" Default="10")", thresholds);
    ASSERT_NE(health, nullptr);
    NHealthChange change = Hit(6.0f);
    health->TakeDamage(change);
    EXPECT_EQ(Notes(), (std::vector<std::string>{"8", "5", "4"}));
}

TEST_F(NHealthComponentTest, RefusedDamageChangesNothing)
{
    NHealthComponent* health = Enemy(R"(Max="10" Default="10" InvTime="1")");
    ASSERT_NE(health, nullptr);
    Define("Friend.ndd", R"(<Friend><Allegiance Name="Enemy"/></Friend>)");
    Define("Nobody.ndd", R"(<Nobody/>)");
    NEntity* friendly = Spawn({"Friend.ndd"});
    NEntity* nobody = Spawn({"Nobody.ndd"});
    ASSERT_TRUE(friendly && nobody);

    // Takes the change by value, so each case has its own bApplied. The health of 10 and hurt
    // state of 0 after each case also show that no refused hit affected the next.
    const auto expectIgnored = [health](NHealthChange change) {
        health->TakeDamage(change);
        EXPECT_FALSE(change.bApplied);
        EXPECT_FLOAT_EQ(health->Health, 10.0f);
        EXPECT_EQ(health->MyHurtState, 0);
    };
    NHealthChange sameSide = Hit(1.0f);
    sameSide.Source = sameSide.Other = friendly->GetHandle();
    expectIgnored(sameSide);
    // A source without an allegiance is refused just like one on the same side.
    NHealthChange sideless = Hit(1.0f);
    sideless.Source = sideless.Other = nobody->GetHandle();
    expectIgnored(sideless);
    NHealthChange harmless = Hit(1.0f);
    harmless.bCanHurt = false;
    expectIgnored(harmless);
    // Set by hand, as no accepted hit has started the invulnerable time. It must be 0 again before
    // the next case, or that case would be refused for the wrong reason.
    health->RemInvTime = 0.5f;
    expectIgnored(Hit(1.0f));
    health->RemInvTime = 0.0f;
    health->Health = 0.0f;
    // Checked without the helper, which expects a health of 10. An entity at 0 takes no more
    // damage.
    NHealthChange depleted = Hit(1.0f);
    health->TakeDamage(depleted);
    EXPECT_FALSE(depleted.bApplied);
}

TEST_F(NHealthComponentTest, PassiveThingsTakeThePlayersDamageButDoNotHurtThePlayer)
{
    NHealthComponent* passive = Enemy(R"(Max="3" Default="3")");
    ASSERT_NE(passive, nullptr);
    // Changed after the spawn, so the enemy built by the helper becomes passive for this test
    // only.
    GetComponent<NAllegianceComponent>(passive->GetOwner())->MyAllegiance = NAllegianceComponent::kPassive;
    NHealthChange fromPlayer = Hit(1.0f);
    passive->TakeDamage(fromPlayer);
    EXPECT_TRUE(fromPlayer.bApplied);

    NHealthComponent* player = CreateComponent<NHealthComponent>(mHero);
    player->SetMaxHealth(3.0f);
    player->SetHealth(3.0f);
    // The rule is one-sided: the player's hit on the passive thing was applied above, while the
    // same amount the other way is refused.
    NHealthChange fromPassive;
    fromPassive.Source = fromPassive.Other = passive->GetOwner()->GetHandle();
    fromPassive.Amount = 1.0f;
    player->TakeDamage(fromPassive);
    EXPECT_FALSE(fromPassive.bApplied);
}

TEST_F(NHealthComponentTest, GodModeKeepsTheHealthButStartsEverythingElse)
{
    NHealthComponent* health =
        Enemy(R"(Max="10" Default="10" InvTime="2")", R"(<Threshold Value="8"><Action Text="note crossed"/></Threshold>)");
    ASSERT_NE(health, nullptr);
    health->GetOwner();
    CreateComponent<NGodModeComponent>(health->GetOwner())->bEnabled = true;
    health->OnDamagedDelegates.Add([](NEntity*, NHandle, float, bool, NHashedString) { Notes().push_back("damaged"); });
    // The hit counts as applied and starts the invulnerable time, the knockback and the damaged
    // delegate. The health stays at 10, so the threshold at 8 is not crossed and its note must not
    // appear.
    NHealthChange change = Hit(5.0f);
    change.KnockbackSpeed = -4.0f;
    change.KnockbackDirection = Vec3(-2.0f, 0.0f, 0.0f);
    health->TakeDamage(change);
    EXPECT_TRUE(change.bApplied);
    EXPECT_FLOAT_EQ(health->Health, 10.0f);
    EXPECT_FLOAT_EQ(health->RemInvTime, 2.0f);
    EXPECT_FLOAT_EQ(health->KnockbackSpeed, -4.0f);
    EXPECT_EQ(Notes(), (std::vector<std::string>{"damaged"}));
    // The script's "kill" passes god mode.
    Run("kill Self", health->GetOwner()->GetHandle(), mHero->GetHandle());
    // The maximum became 1, the hit was refused: still invulnerable.
    EXPECT_FLOAT_EQ(health->Health, 1.0f);
    // With the invulnerable time cleared, the second kill takes the last point although god mode
    // is still on. The handle passed last to Run becomes the killer.
    health->RemInvTime = 0.0f;
    Run("kill Self", health->GetOwner()->GetHandle(), mHero->GetHandle());
    EXPECT_FLOAT_EQ(health->Health, 0.0f);
    EXPECT_EQ(health->Killer.Get(), mHero);
}

TEST_F(NHealthComponentTest, ABossIsHurtOnlyThroughItsWeakPoint)
{
    NHealthComponent* boss = Enemy(R"(Max="10" Default="10" Boss="true")");
    NHealthComponent* weakPoint = Enemy(R"(WeakPoint="true")");
    ASSERT_TRUE(boss && weakPoint);
    NHealthChange direct = Hit(2.0f);
    boss->TakeDamage(direct);
    EXPECT_FALSE(direct.bApplied);

    // Riding on the boss is what makes the weak point pass its damage on; the receiver is then the
    // boss and no longer the weak point itself.
    Mount(weakPoint->GetOwner(), boss->GetOwner());
    EXPECT_EQ(NHealthComponent::ResolveDamageReceiver(weakPoint), boss);
    // The weak point's modifiers apply first, then the boss's.
    weakPoint->DamageModifiers.Add([](NEntity*, NHandle, float amount, bool, NHashedString) { return amount * 2.0f; });
    boss->DamageModifiers.Add([](NEntity*, NHandle, float amount, bool, NHashedString) { return amount + 1.0f; });
    // The order of the modifiers shows in the result: 2 * 2 + 1 = 5 leaves 5 health, while the
    // reverse, (2 + 1) * 2 = 6, would leave 4.
    NHealthChange through = Hit(2.0f);
    weakPoint->TakeDamage(through);
    EXPECT_TRUE(through.bApplied);
    EXPECT_TRUE(through.bFromWeakPoint);
    EXPECT_FLOAT_EQ(boss->Health, 5.0f);
    EXPECT_TRUE(boss->bWantsBossDying);
}

TEST_F(NHealthComponentTest, WeakPointsBasedOnEachOtherEndTheirHandOver)
{
    NHealthComponent* a = Enemy(R"(WeakPoint="true")");
    NHealthComponent* b = Enemy(R"(WeakPoint="true")");
    ASSERT_TRUE(a && b);
    // The two now form a ring, so following the bases from either one leads back to it. The
    // hand-over must end by itself, refuse the hit and still return a receiver.
    Mount(a->GetOwner(), b->GetOwner());
    Mount(b->GetOwner(), a->GetOwner());
    NHealthChange change = Hit(1.0f);
    a->TakeDamage(change);
    EXPECT_FALSE(change.bApplied);
    EXPECT_NE(NHealthComponent::ResolveDamageReceiver(a), nullptr);
}

TEST_F(NHealthComponentTest, ARevivedEntityIsInvulnerableAndAFullOneRefills)
{
    NHealthComponent* health = Enemy(R"(Max="4" Default="0" InvTime="1.5")");
    ASSERT_NE(health, nullptr);
    health->OnRevivedDelegates.Add([](NEntity*, NHandle, bool, bool, bool) { Notes().push_back("revived"); });
    health->OnRefilledDelegates.Add([](NEntity*, NHandle, bool, bool, bool) { Notes().push_back("refilled"); });
    // From 0 to the maximum of 4 in one go, so one heal fires both delegates, the revival first.
    // The revival also starts the full invulnerable time of 1.5.
    NHealthChange heal = Hit(4.0f);
    health->Heal(heal);
    EXPECT_EQ(Notes(), (std::vector<std::string>{"revived", "refilled"}));
    EXPECT_FLOAT_EQ(health->RemInvTime, 1.5f);
    Notes().clear();
    // The health is already full, so this heal neither revives nor refills and no delegate may
    // run.
    NHealthChange again = Hit(1.0f);
    health->Heal(again);
    EXPECT_TRUE(Notes().empty());
}

TEST_F(NHealthComponentTest, WithoutASpriteADepletedEntityStaysAndNeverDies)
{
    NHealthComponent* health = Enemy(R"(Max="1" Default="1")");
    ASSERT_NE(health, nullptr);
    // The hit of 5 exceeds the single point of health. Without a sprite the hurt state does not
    // start, and it is the end of that state that leads to death, so the entity is not marked as
    // dead.
    NHealthChange change = Hit(5.0f);
    health->TakeDamage(change);
    EXPECT_EQ(health->MyHurtState, 0);
    Step(1.0f);
    EXPECT_FALSE(GetComponent<NDeleteComponent>(health->GetOwner())->IsDead());
}

// Script verbs on a definition with event lists: "heal" and "kill" change
// the health and fire the component's events; the state survives a reload.
TEST_F(NHealthComponentTest, VerbsFireEventsAndSavedHealthComesBack)
{
    const char* xml = R"(<Guard><GUID GUID="61"/><Allegiance Name="Enemy"/><Delete/>
  <Health Max="10" Default="6" InvTime="0.5">
    <Event Name="OnRefilled"><Action Text="note refilled"/></Event>
    <Event Name="OnDamaged"><Action Text="note damaged"/></Event>
    <Event Name="OnDepleted"><Action Text="note depleted"/></Event>
  </Health></Guard>)";
    Define("Guard.ndd", xml);
    NEntity* guard = Spawn({"Guard.ndd"});
    ASSERT_NE(guard, nullptr);
    NHealthComponent* health = GetComponent<NHealthComponent>(guard);
    // 6 + 4 reaches the maximum of 10, which is what fires the refill event.
    Run("heal Self 4", guard->GetHandle());
    EXPECT_FLOAT_EQ(health->Health, 10.0f);
    NHealthChange hit = Hit(3.5f);
    health->TakeDamage(hit);
    // Given after the hit, so the 3.5 came off the health alone: 10 - 3.5 = 6.5. Both numbers are
    // expected back after the second spawn.
    health->SetShield(2.0f);
    EXPECT_EQ(Notes(), (std::vector<std::string>{"refilled", "damaged"}));
    Delete(guard);

    NEntity* again = Spawn({"Guard.ndd"});
    ASSERT_NE(again, nullptr);
    const NHealthComponent* restored = GetComponent<NHealthComponent>(again);
    EXPECT_FLOAT_EQ(restored->Health, 6.5f);
    EXPECT_FLOAT_EQ(restored->Shield, 2.0f);
    EXPECT_FLOAT_EQ(restored->RemInvTime, 0.5f);
    Notes().clear();
    // The restored 0.5 seconds of invulnerability have to run out first, or the kill below would
    // be refused.
    Step(0.5f);
    // The maximum drops to the health of 1 left: nothing to refill.
    Run("kill Self", again->GetHandle(), mHero->GetHandle());
    EXPECT_EQ(Notes(), (std::vector<std::string>{"damaged", "depleted"}));
    EXPECT_FLOAT_EQ(restored->Health, 0.0f);
}

TEST_F(NHealthComponentTest, ADepletedSpriteDiesWhenItsStunEnds)
{
    const char* xml = R"(<Imp><Allegiance Name="Enemy"/><Delete/><Sprite/>
  <Health Max="2" Default="2" StunTime="0"><Event Name="OnDied"><Action Text="note died"/></Event></Health></Imp>)";
    Define("Imp.ndd", xml);
    NEntity* imp = Spawn({"Imp.ndd"});
    ASSERT_NE(imp, nullptr);
    NHealthComponent* health = GetComponent<NHealthComponent>(imp);
    NHealthChange change = Hit(2.0f);
    health->TakeDamage(change);
    // At 0 health the entity already counts as dead but is still in its hurt state; the died event
    // has not run yet.
    EXPECT_EQ(health->MyHurtState, NHealthComponent::kHurt);
    EXPECT_EQ(health->NumHurtFrames, 4);
    EXPECT_TRUE(health->IsDead());
    // With a stun time of 0 the first step, however short, ends the hurt state. Only then is the
    // entity marked for permanent deletion and the died event fired.
    Step(0.01f);
    EXPECT_EQ(health->MyHurtState, NHealthComponent::kNone);
    EXPECT_TRUE(GetComponent<NDeleteComponent>(imp)->IsDeadAndPermanent());
    EXPECT_EQ(Notes(), (std::vector<std::string>{"died"}));
}

// A restored hurt state without hurt frames shows no flash instead of
// dividing by zero.
TEST_F(NHealthComponentTest, ARestoredHurtStateWithoutFramesDoesNotFlash)
{
    Define("Ghost.ndd", R"(<Ghost><Allegiance Name="Enemy"/><Sprite/><Health Max="2" Default="2"/></Ghost>)");
    NEntity* ghost = Spawn({"Ghost.ndd"});
    ASSERT_NE(ghost, nullptr);
    NHealthComponent* health = GetComponent<NHealthComponent>(ghost);
    // The fields are written by hand to imitate a restored state. The stun of 5 outlasts the step
    // of 0.1, so the state must still be hurt afterwards.
    health->MyHurtState = NHealthComponent::kHurt;
    health->RemStunTime = 5.0f;
    health->NumHurtFrames = 0;
    Step(0.1f);
    EXPECT_EQ(health->MyHurtState, NHealthComponent::kHurt);
}
} // namespace
