// The contact components: basing (riders and bases), pushers, attachments,
// facing and surface overrides, on entities spawned from their definitions.

#include "components/NAttachmentComponent.h"
#include "components/NBasingComponent.h"
#include "components/NFacingComponent.h"
#include "components/NPusherComponent.h"
#include "components/NSpriteComponent.h"
#include "components/NSurfaceOverrideComponent.h"
#include "entity/NRenderableComponent.h"
#include "tests/physics/PhysicsTestFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
// A capsule of radius 0.5 and height 1 driven by the player controller.
std::string Capsule(const std::string& position, const std::string& basing)
{
    // The position is spliced into the attributes of the Vector tag, so callers pass text such as
    // Z="10"; an empty string leaves a Vector without attributes. The basing text lands among the
    // component tags, ahead of the player controller.
    return R"(<Capsule><Spatial><Position><Vector )" + position + R"(/></Position></Spatial>
  <Collision><Primitive Type="Capsule" Default="true"><Shape Radius="0.5" Height="1"/></Primitive></Collision>
  <Physics><Constants Default="true" FootSpeed="3" JumpTime="0.5"><Jump Height="2"/></Constants></Physics>
  )" + basing + R"(<PlayerController/></Capsule>)";
}

// A blocking box platform of half extents 4, 4, 0.5 at the position.
std::string Platform(const std::string& position, const std::string& extraBlocks)
{
    // Blocker="true" is what makes the box something to land on. With a half extent of 0.5 in z, a
    // platform at height 0 has its top at 0.5. The extra blocks become further components of the
    // platform.
    return R"(<Platform><Spatial><Position><Vector )" + position + R"(/></Position></Spatial>
  <Collision Blocker="true"><Primitive Type="Box" Default="true"><Extents><Vector X="4" Y="4" Z="0.5"/></Extents></Primitive>
  </Collision>)" + extraBlocks + "</Platform>";
}

class ContactComponentsTest : public PhysicsTestFixture
{
protected:
    NBasingComponent* BasingOf(NEntity* entity) { return GetComponent<NBasingComponent>(entity); }
};

TEST_F(ContactComponentsTest, RoleWordsGrantRoles)
{
    // The words are matched without regard to case, and three of them mean both roles. An unknown
    // word such as "rider" grants neither role, yet the other attributes of the same tag are still
    // read.
    const struct
    {
        const char* role;
        bool parent, child;
    } cases[] = {{"AnY", true, true},   {"both", true, true},    {"Either", true, true},
                 {"parent", true, false}, {"CHILD", false, true}, {"rider", false, false}};
    // The running index gives each spawned entity its own name, Role0 to Role5.
    int index = 0;
    for (const auto& c : cases)
    {
        NEntity* entity = SpawnNamed("Role" + std::to_string(index++), std::string(R"(<R><Basing Role=")") + c.role +
                                                                           R"(" HardAttach="yes" Impart="0.5"/></R>)");
        EXPECT_EQ(BasingOf(entity)->CanBeParent(), c.parent) << c.role;
        EXPECT_EQ(BasingOf(entity)->CanBeChild(), c.child) << c.role;
        EXPECT_TRUE(BasingOf(entity)->IsHardAttached());
        EXPECT_FLOAT_EQ(BasingOf(entity)->GetImpart(), 0.5f);
    }
}

TEST_F(ContactComponentsTest, AChildLandingOnAParentRidesItOnce)
{
    // The events sit on the platform, so it is the base, not the rider, that reports mounting and
    // leaving. The "note" verb turns each report into a word that CountNotes can count.
    NEntity* platform = SpawnNamed("Deck", Platform("", R"(<Basing Role="parent">
    <Event Name="OnBased"><Action Text="note based"/></Event><Event Name="OnUnbased"><Action Text="note unbased"/></Event>
  </Basing>)"));
    NEntity* rider = SpawnNamed("Sailor", Capsule(R"(Z="10")", R"(<Basing Role="child"/>)"));
    // The fall ends as soon as the capsule is grounded, with 120 steps as the limit. The assertion
    // after the loop stops the test if it never landed, since everything below depends on the
    // landing.
    for (int i = 0; i < 120 && !Physics(rider)->bGrounded; ++i)
        Step();
    ASSERT_TRUE(Physics(rider)->bGrounded);
    EXPECT_EQ(BasingOf(rider)->GetBase(), platform);
    EXPECT_EQ(CountNotes("based"), 1);
    SetControl("MoveRight", 1.0f);
    for (int i = 0; i < 30; ++i)
        Step();
    // The capsule keeps touching the deck during these 30 steps. Neither the rider list nor the
    // event count may grow from a contact with the base it already has.
    EXPECT_EQ(BasingOf(platform)->GetRiders().GetCount(), 1u);
    EXPECT_EQ(CountNotes("based"), 1) << "rolling along the top mounts no further";
    // Walking off the edge (rolling over it may touch down again) leaves the base.
    for (int i = 0; i < 120; ++i)
        Step();
    EXPECT_EQ(BasingOf(rider)->GetBase(), nullptr);
    EXPECT_EQ(BasingOf(platform)->GetRiders().GetCount(), 0u);
    // The two counts are compared with each other and not with 1, because a second touch at the
    // edge adds one mount and one departure. Equal counts mean that every mount was undone.
    EXPECT_EQ(CountNotes("unbased"), CountNotes("based"));
}

TEST_F(ContactComponentsTest, MountingNeedsRolesAndAContactFromAbove)
{
    NEntity* a = SpawnNamed("A", R"(<A><Basing Role="both"/></A>)");
    NEntity* b = SpawnNamed("B", R"(<B><Basing Role="both"/></B>)");
    NEntity* c = SpawnNamed("C", R"(<C><Basing Role="child"/></C>)");
    // The first argument is the entity that would carry and the second the one that would ride.
    // Both have both roles here, so only the sideways normal can be the reason for the refusal.
    EXPECT_FALSE(NBasingComponent::TryMount(BasingOf(a), BasingOf(b), Vec3(1, 0, 0))) << "from the side";
    // The normal points straight up and a may be a child, so the refusal comes from c alone, which
    // has no parent role.
    EXPECT_FALSE(NBasingComponent::TryMount(BasingOf(c), BasingOf(a), Vec3(0, 0, 1))) << "c cannot carry";
    // This normal leans 45 degrees from the vertical, with z about 0.707. That is already too
    // much, even though both roles fit.
    EXPECT_FALSE(NBasingComponent::TryMount(BasingOf(a), BasingOf(b), Vec3(0, 0.7071f, 0.7071f))) << "too steep";

    NCollisionHit fromAbove;
    fromAbove.mNormal = Vec3(0, 0, 1);
    // TryBase takes the mover first, then its hit, then the entity it met. The sign of the
    // normal's z picks the rider: +1 means the mover stands on the other.
    NBasingComponent::TryBase(BasingOf(a), fromAbove, BasingOf(b));
    EXPECT_EQ(BasingOf(a)->GetBase(), b) << "the mover above rides";
    // The first mount is undone so that the next contact starts with neither entity riding the
    // other. The roles stay as they were, and only the normal differs in the second attempt.
    NBasingComponent::Unbase(BasingOf(a), false);
    NCollisionHit fromBelow;
    fromBelow.mNormal = Vec3(0, 0, -1);
    // The arguments are in the same order as before. With z at -1 the mover is underneath, so it
    // becomes the base and b the rider.
    NBasingComponent::TryBase(BasingOf(a), fromBelow, BasingOf(b));
    EXPECT_EQ(BasingOf(b)->GetBase(), a) << "met from below, the other rides the mover";
    EXPECT_EQ(GetBaseEntity(b), a);
}

TEST_F(ContactComponentsTest, AHardAttachedRiderKeepsItsBaseUntilForced)
{
    NEntity* base = SpawnNamed("Base1", R"(<B><Spatial/><Basing Role="parent"/></B>)");
    NEntity* other = SpawnNamed("Base2", R"(<B><Spatial/><Basing Role="parent"/></B>)");
    NEntity* rider = SpawnNamed("Locked", R"(<R><Spatial><Position><Vector X="1" Z="2"/></Position></Spatial>
  <Basing Role="child"/></R>)");
    NBasingComponent::SetBase(BasingOf(rider), base->GetHandle());
    // Attaching has to follow SetBase, because the offset is measured from the base. The base sits
    // at the origin and the rider at (1, 0, 2), so the stored offset is (1, 0, 2).
    NBasingComponent::HardAttachNow(BasingOf(rider));
    EXPECT_EQ(NBasingComponent::GetAttachOffset(BasingOf(rider)), Vec3(1, 0, 2));
    // A hard attached rider ignores a new base without any error, so a caller has to look at
    // GetBase to learn whether the change took place.
    NBasingComponent::SetBase(BasingOf(rider), other->GetHandle());
    EXPECT_EQ(BasingOf(rider)->GetBase(), base);
    EXPECT_FALSE(NBasingComponent::Unbase(BasingOf(rider), false));
    // The forced call also clears the hard attachment. Without that, the SetBase to the other base
    // below would be ignored like the one above.
    EXPECT_TRUE(NBasingComponent::Unbase(BasingOf(rider), true));
    EXPECT_FALSE(BasingOf(rider)->IsHardAttached());
    NBasingComponent::SetBase(BasingOf(rider), other->GetHandle());
    EXPECT_EQ(BasingOf(rider)->GetBase(), other);
    // The old base must drop its entry too: rider and base each keep a reference to the other, and
    // both ends have to agree.
    EXPECT_EQ(BasingOf(base)->GetRiders().GetCount(), 0u);
}

TEST_F(ContactComponentsTest, HostileEntitiesNeverRideEachOther)
{
    // The map is static so that the lambda below can reach it without a capture. Being static it
    // also outlives one run of the test, hence the clear.
    static std::map<NEntity*, int32_t> sides;
    sides.clear();
    static FakeGameplayScript gameplay;
    gameplay.Use(GetScriptServices().gameplay)->allegiance = [](NEntity* entity, int32_t& out) {
        auto it = sides.find(entity);
        // An entity missing from the map has no allegiance, which is reported by returning false
        // and leaving the output untouched. That is the state of all three entities until the map
        // is filled after spawning.
        if (it == sides.end())
            return false;
        out = it->second;
        return true;
    };
    // 1 player, 2 enemy, 3 passive: players and enemies are hostile.
    gameplay.isHostile = [](int32_t a, int32_t b) { return (a == 1 && b == 2) || (a == 2 && b == 1); };
    // The services keep a plain pointer to the fake. It is static, so the pointer stays valid
    // after the test body returns.
    GetScriptServices().gameplay = &gameplay;
    NEntity* player = SpawnNamed("Hero", R"(<H><Basing Role="child"/></H>)");
    NEntity* enemy = SpawnNamed("Foe", R"(<F><Basing Role="parent"/></F>)");
    NEntity* passive = SpawnNamed("Cart", R"(<C><Basing Role="parent"/></C>)");
    sides = {{player, 1}, {enemy, 2}, {passive, 3}};
    // The roles would allow this mount: the player is a child and the enemy a parent. Only the
    // hostility of sides 1 and 2 prevents it, and the player is left with no base.
    NBasingComponent::SetBase(BasingOf(player), enemy->GetHandle());
    EXPECT_EQ(BasingOf(player)->GetBase(), nullptr);
    // Sides 1 and 3 are not hostile, so the same rider is accepted by a base with the same role as
    // the enemy's.
    NBasingComponent::SetBase(BasingOf(player), passive->GetHandle());
    EXPECT_EQ(BasingOf(player)->GetBase(), passive);
}

TEST_F(ContactComponentsTest, ARiderRemovedWhileCarriedLeavesNoDanglingReference)
{
    NEntity* base = SpawnNamed("Ferry", R"(<B><Spatial/><Basing Role="parent"/></B>)");
    const char* rider = R"(<R><Spatial/><Basing Role="child"/>
  <Collision><Primitive Type="Sphere" Default="true"><Shape Radius="0.5"/></Primitive></Collision></R>)";
    NEntity* first = SpawnNamed("First", rider);
    // Static storage lets the handler, which captures nothing, delete the entity and clear the
    // pointer. The cleared pointer later proves that the handler ran.
    static NEntity* second = nullptr;
    second = SpawnNamed("Second", rider);
    // The list must not keep a pointer to an entity that the test itself deletes.
    std::erase(mSpawned, second); // deleted by the first rider's handler
    NBasingComponent::SetBase(BasingOf(first), base->GetHandle());
    NBasingComponent::SetBase(BasingOf(second), base->GetHandle());
    // The handler runs while the base is moving its riders, and it deletes the rider that mounted
    // next. The base therefore has to cope with its rider list shrinking in the middle of the
    // walk.
    BasingOf(first)->GetCarriedHandlers().Add([](NEntity*, NEntity*) {
        DeleteEntity(second);
        second = nullptr;
    });

    Spatial(base)->GetCurrent().mVelocity = Vec3(0, 0, 6);
    // A velocity of 6 for 0.5 seconds lifts the base by 3, and the first rider goes from 0 to 3
    // with it. The velocity stays set, so the second call below brings the rider to 6.
    Spatial(base)->UpdateMotion(0.5f);
    EXPECT_EQ(second, nullptr);
    EXPECT_FLOAT_EQ(Spatial(first)->GetCurrent().mPosition.z, 3.0f);
    ASSERT_EQ(BasingOf(base)->GetRiders().GetCount(), 1u);
    EXPECT_EQ(BasingOf(base)->GetRiders()[0], first);
    Spatial(base)->UpdateMotion(0.5f);
    EXPECT_FLOAT_EQ(Spatial(first)->GetCurrent().mPosition.z, 6.0f);
}

TEST_F(ContactComponentsTest, PusherRolesReadOnlyTheWordTrue)
{
    NEntity* loud = SpawnNamed("Loud", R"(<P><Pusher CanPush="TRUE" CanBePushed="True"/></P>)");
    // "yes" and "1" do not count as true here, although the basing and attachment attributes in
    // this file accept such words. A definition that uses them gets a pusher with neither role.
    NEntity* vague = SpawnNamed("Vague", R"(<P><Pusher CanPush="yes" CanBePushed="1"/></P>)");
    EXPECT_TRUE(GetComponent<NPusherComponent>(loud)->CanPush());
    EXPECT_TRUE(GetComponent<NPusherComponent>(loud)->CanBePushed());
    EXPECT_FALSE(GetComponent<NPusherComponent>(vague)->CanPush());
    EXPECT_FALSE(GetComponent<NPusherComponent>(vague)->CanBePushed());
}

TEST_F(ContactComponentsTest, AnAttachmentFollowsItsBaseAfterTheBaseMoved)
{
    // The base stands at (10, 0, 1). The lamp at (12, 0, 4) is therefore attached with the offset
    // (2, 0, 3), and the flag starts 6 above the base but asks for a RelZ of 2.
    NEntity* base = SpawnNamed("Holder", R"(<B><Spatial><Position><Vector X="10" Z="1"/></Position></Spatial>
  <Basing Role="parent"/><Facing Facing="right"/></B>)");
    NEntity* plain = SpawnNamed("Lamp", R"(<A><Spatial><Position><Vector X="12" Z="4"/></Position></Spatial>
  <Basing Role="child"/><Facing/><Attachment/></A>)");
    NEntity* raised = SpawnNamed("Flag", R"(<A><Spatial><Position><Vector X="9" Z="7"/></Position></Spatial>
  <Basing Role="child"/><Attachment RelZ="2"/></A>)");
    for (NEntity* rider : {plain, raised})
    {
        NBasingComponent::SetBase(BasingOf(rider), base->GetHandle());
        NBasingComponent::HardAttachNow(BasingOf(rider));
    }
    EXPECT_EQ(GetComponent<NAttachmentComponent>(plain)->GetTickPriority(), 100);

    // The base moves in the step; the attachments follow in the same step.
    Spatial(base)->GetCurrent().mVelocity = Vec3(0, 0, 60);
    // The base is moved by hand before the step, so its previous and current positions differ. An
    // attachment that copied only the current position would fail the checks on the previous one.
    Spatial(base)->UpdateMotion(kStep);
    Step();
    // This is a reference and not a copy, so the check at the end of the test reads the position
    // the base has by then.
    const NSpatialState& baseState = Spatial(base)->GetCurrent();
    ExpectNear3(Spatial(plain)->GetCurrent().mPosition, baseState.mPosition + Vec3(2, 0, 3));
    ExpectNear3(Spatial(plain)->GetPrevious().mPosition, Spatial(base)->GetPrevious().mPosition + Vec3(2, 0, 3));
    NSpatialComponent* flag = Spatial(raised);
    NSpatialComponent* holder = Spatial(base);
    // With RelZ the height is that of the base plus 2, and the 6 from the spawn positions no
    // longer counts. The current, previous and both render states must all agree, or the flag
    // would drift from its base between steps.
    EXPECT_FLOAT_EQ(flag->GetCurrent().mPosition.z, holder->GetCurrent().mPosition.z + 2.0f);
    EXPECT_FLOAT_EQ(flag->GetPrevious().mPosition.z, holder->GetPrevious().mPosition.z + 2.0f);
    EXPECT_FLOAT_EQ(flag->GetRender().mPosition.z, holder->GetRender().mPosition.z + 2.0f);
    EXPECT_FLOAT_EQ(flag->GetPrevRender().mPosition.z, holder->GetPrevRender().mPosition.z + 2.0f);
    // The lamp's own facing tag names no direction, so the right it shows here was taken from the
    // base.
    EXPECT_EQ(GetComponent<NFacingComponent>(plain)->GetDirection(), NFacingComponent::kRight);

    // The base turns left: the attachment turns with it and its offset mirrors.
    GetComponent<NFacingComponent>(base)->SetDirection(NFacingComponent::kLeft);
    Step();
    EXPECT_EQ(GetComponent<NFacingComponent>(plain)->GetDirection(), NFacingComponent::kLeft);
    // The x offset of 2 becomes -2 when the base faces left. The base moves only in z and stays at
    // x 10, so the lamp changes from 12 to 8.
    EXPECT_FLOAT_EQ(Spatial(plain)->GetCurrent().mPosition.x, baseState.mPosition.x - 2.0f);
}

TEST_F(ContactComponentsTest, AttachmentKeys)
{
    NEntity* plain = SpawnNamed("Keys0", R"(<A><Attachment/></A>)");
    NEntity* set = SpawnNamed("Keys1", R"(<A><Attachment Transmit="yes" InheritSubpalette="off" OverrideOnly="1" RelZ="-1.5"/></A>)");
    const NAttachmentComponent* a = GetComponent<NAttachmentComponent>(plain);
    const NAttachmentComponent* b = GetComponent<NAttachmentComponent>(set);
    EXPECT_FALSE(a->Transmits());
    EXPECT_TRUE(a->InheritsSubpalette());
    EXPECT_FALSE(a->IsOverrideOnly());
    // HasRelZ separates a height that was given from one that was not, so that a RelZ of 0 can
    // still be a real request.
    EXPECT_FALSE(a->HasRelZ());
    EXPECT_TRUE(b->Transmits());
    EXPECT_FALSE(b->InheritsSubpalette());
    EXPECT_TRUE(b->IsOverrideOnly());
    EXPECT_TRUE(b->HasRelZ());
    EXPECT_FLOAT_EQ(b->GetRelZ(), -1.5f);
}

TEST_F(ContactComponentsTest, AnAttachmentShowsWhenItsBaseShows)
{
    NEntity* base = SpawnNamed("Shown", R"(<B><Basing Role="parent"/></B>)");
    NEntity* attached = SpawnNamed("Badge", R"(<A><Basing Role="child"/><Attachment/></A>)");
    NRenderableComponent* baseRenderable = CreateComponent<NRenderableComponent>(base);
    NRenderableComponent* renderable = CreateComponent<NRenderableComponent>(attached);
    NBasingComponent::SetBase(BasingOf(attached), base->GetHandle());
    // The attachment is made visible first, so the hidden state checked below can only have come
    // from the base during the late update.
    renderable->SetVisible(true);
    baseRenderable->SetVisible(false);
    LateUpdate(1.0f);
    EXPECT_FALSE(renderable->IsVisible()) << "the base shows nothing";
}

// In the late update the attached sprite takes the base's sub-palettes, only
// the override with "OverrideOnly", none without "InheritSubpalette"; with
// "Transmit" the base takes the attached sprite's instead.
TEST_F(ContactComponentsTest, AttachedSpritesTradeSubpalettesWithTheirBase)
{
    // Each row starts with the base on Gold with the override Red, and the attachment on Blue with
    // no override. The last four columns are the state after one late update, where a null stands
    // for no override.
    const struct
    {
        const char* keys;
        const char* baseName;
        const char* baseOverride;
        const char* name;
        const char* override;
    } cases[] = {
        {"", "Gold", "Red", "Gold", "Red"},
        {R"(OverrideOnly="true")", "Gold", "Red", "Blue", "Red"},
        {R"(InheritSubpalette="false")", "Gold", "Red", "Blue", nullptr},
        {R"(Transmit="true")", "Blue", nullptr, "Blue", nullptr},
    };
    const auto name = [](const char* text) { return text != nullptr ? Id(text) : gNullNameId; };
    int index = 0;
    for (const auto& c : cases)
    {
        const std::string suffix = std::to_string(index++);
        NEntity* base = SpawnNamed("Crown" + suffix, R"(<B><Basing Role="parent"/><Sprite Subpalette="Gold"/></B>)");
        NEntity* attached = SpawnNamed("Jewel" + suffix, std::string(R"(<A><Basing Role="child"/><Attachment )") +
                                                             c.keys + R"(/><Sprite Subpalette="Blue"/></A>)");
        NSpriteComponent* baseSprite = GetComponent<NSpriteComponent>(base);
        NSpriteComponent* sprite = GetComponent<NSpriteComponent>(attached);
        // The override has to be in place before the late update, since that is when the two
        // sprites trade.
        baseSprite->SetSubpaletteOverride(Id("Red"));
        NBasingComponent::SetBase(BasingOf(attached), base->GetHandle());
        LateUpdate(1.0f);
        EXPECT_EQ(baseSprite->GetSubpaletteName(), name(c.baseName)) << c.keys;
        EXPECT_EQ(baseSprite->GetSubpaletteOverride(), name(c.baseOverride)) << c.keys;
        EXPECT_EQ(sprite->GetSubpaletteName(), name(c.name)) << c.keys;
        EXPECT_EQ(sprite->GetSubpaletteOverride(), name(c.override)) << c.keys;
    }
}

TEST_F(ContactComponentsTest, FacingDirections)
{
    NEntity* down = SpawnNamed("Down", R"(<F><Facing Facing="Down"/></F>)");
    NFacingComponent* facing = GetComponent<NFacingComponent>(down);
    EXPECT_EQ(facing->GetDirection(), NFacingComponent::kDown);
    EXPECT_EQ(facing->GetFacingVector(), Vec3(0, 1, 0));
    EXPECT_FALSE(facing->IsMirrored());

    const struct
    {
        int32_t direction;
        bool sourceFacesLeft;
        float mirrorX;
        int32_t opposite;
    } cases[] = {{1, false, -1, 2}, {2, false, 1, 1}, {1, true, 1, 2}, {2, true, -1, 1}, {3, false, 1, 4}, {0, false, 1, 0}};
    for (const auto& c : cases)
    {
        NEntity* entity = SpawnNamed("Facing" + std::to_string(c.direction) + (c.sourceFacesLeft ? "L" : "R"),
                                     std::string(R"(<F><Facing SourceFacesLeft=")") + (c.sourceFacesLeft ? "true" : "no") +
                                         R"("/></F>)");
        NFacingComponent* f = GetComponent<NFacingComponent>(entity);
        f->SetDirection(c.direction);
        EXPECT_FLOAT_EQ(f->GetMirrorScale().x, c.mirrorX);
        EXPECT_EQ(NFacingComponent::GetOppositeDirection(c.direction), c.opposite);
    }

    // Saved as the attribute itself; a target at the same x is faced leftwards.
    NDefNode saved;
    NArray<NString> strings;
    facing->Save(saved, strings);
    // The definition said "Down" with a capital, but saving writes the lower-case word, so the
    // text is made from the direction and not kept from the source.
    EXPECT_STREQ(saved.GetAttribute(NHashedString::FromText("Facing")).GetText(), "down");
    NEntity* a = SpawnNamed("Seer", R"(<S><Spatial/><Facing Facing="right"/></S>)");
    NEntity* b = SpawnNamed("Seen", R"(<S><Spatial/></S>)");
    // Both entities stand at the same x, so neither side is nearer. The seer starts out facing
    // right, which makes the left checked below a real turn.
    NFacingComponent::FaceTowards(GetComponent<NFacingComponent>(a), b->GetHandle());
    EXPECT_EQ(GetComponent<NFacingComponent>(a)->GetDirection(), NFacingComponent::kLeft);
}

TEST_F(ContactComponentsTest, FacingMirrorsCollisionOffsets)
{
    NEntity* entity = SpawnNamed("Offset", R"(<O><Spatial/><Facing Facing="left"/>
  <Collision><Primitive Type="Sphere" Default="true"><Shape Radius="1"/><Offset><Vector X="1" Y="2" Z="3"/></Offset>
  </Primitive></Collision></O>)");
    Vec3 faced;
    Collision(entity)->GetActivePrimitive()->GetFacedOffset(faced);
    // Facing left negates only the x of the offset; y and z pass through unchanged.
    EXPECT_EQ(faced, Vec3(-1, 2, 3));
}

TEST_F(ContactComponentsTest, ASurfaceOverrideRenamesTheSurfacesOfItsOwnSweeps)
{
    MakeFlatFloor();
    // "NULL" matches a surface without a name, which is what the flat floor has, as the plain
    // walker shows. The two blocks for it share one entry, so Baize replaces Felt, and the Ice
    // block lacks an Out name and is dropped.
    NEntity* renamed = SpawnNamed("OnFelt", Walker("", "", R"(<SurfaceOverride>
    <Override In="NULL" Out="Felt"/><Override In="Ice"/><Override In="NULL" Out="Baize"/></SurfaceOverride>)",
                                                    R"(X="-3" Z="1")"));
    NEntity* plain = SpawnNamed("OnNothing", Walker("", "", "", R"(X="3" Z="1")"));
    EXPECT_EQ(Physics(renamed)->GroundMaterial_Surface, NHashedString::FromText("Baize")) << "the later block wins";
    EXPECT_EQ(Physics(plain)->GroundMaterial_Surface, gNullNameId);
    const auto& overrides = GetComponent<NSurfaceOverrideComponent>(renamed)->GetOverrides();
    EXPECT_EQ(overrides.GetCount(), 1u) << "a block without both names is left out";

    // Hooks run after the map, with the name in place.
    NSurfaceOverrideComponent* component = GetComponent<NSurfaceOverrideComponent>(renamed);
    component->GetOverrideHooks().Add([](NHashedString* surface) {
        if (*surface == NHashedString::FromText("Baize"))
            *surface = NHashedString::FromText("Cloth");
    });
    NHashedString surface = gNullNameId;
    // The null name first becomes Baize through the map, and the hook then turns Baize into Cloth.
    // Had the hook run first it would have seen no Baize, and the result would be Baize.
    NSurfaceOverrideComponent::Apply(component, &surface);
    EXPECT_EQ(surface, NHashedString::FromText("Cloth"));
}
} // namespace
