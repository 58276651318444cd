/*
 * Builds animated entities from XML, moves their sequences by Step or by writing the position, and
 * checks the frame shown, the events fired, the saved state and the attached entities. A
 * sequence's duration is split among its frames by weight, and the frame at the current position
 * supplies the sprite and texture transforms. Of the playing sequences the one with the highest
 * priority is the active one, while lower ones may keep advancing unseen. Attachments listed in a
 * frame are spawned when the sequence reaches it, and the hard ones are deleted when it leaves.
 */
#include "components/NAnimComponent.h"

#include "components/NBasingComponent.h"
#include "components/NFacingComponent.h"
#include "components/NSpriteComponent.h"
#include "data/NSaveMgr.h"
#include "entity/ComponentAccess.h"
#include "entity/NRenderObject.h"
#include "physics/NSpatialComponent.h"
#include "tests/components/GameplayTestFixture.h"

#include <gtest/gtest.h>

namespace
{
class NAnimComponentTest : public GameplayTestFixture
{
protected:
    void SetUp() override
    {
        GameplayTestFixture::SetUp();
        // The sheet size behind the expected texture values: x 16 of 64, y 8 of 32 and width 16 of
        // 64 each give 0.25.
        UseTestSprites(64, 32);
    }

    // Wraps the sequences in an entity that has a sprite, because without one no frames are made.
    // Returns null when the spawn fails, so callers assert before using the pointer, which belongs
    // to the entity.
    NAnimComponent* SpawnAnim(const char* file, const std::string& sequences, uint32_t guid = kNoSpawnGuid)
    {
        const std::string xml = R"(<Imp><Render/><Sprite Sheet="imp.dds" Name="Imp"/><Anim>)" + sequences +
                                "</Anim></Imp>";
        NEntity* entity = SpawnXml(file, xml, guid);
        return entity != nullptr ? GetComponent<NAnimComponent>(entity) : nullptr;
    }
};

// The weights 1, 2 and 1 split 0.4 seconds into parts of 0.1, 0.2 and 0.1, so the frames end at
// 0.1, 0.3 and 0.4. A position exactly on a border still shows the earlier frame. Looping wraps
// both ways: 0.45 becomes 0.05 in frame 0, and -0.05 becomes 0.35 in frame 2.
TEST_F(NAnimComponentTest, FramesShareTheDurationByWeight)
{
    NAnimComponent* anim = SpawnAnim("Weights.ndd", R"(<Sequence Name="Walk" Duration="0.4" Loop="true">
  <Frame X="16" Y="8" W="16" H="16" SpSclX="15" SpSclY="16" SpOffX="2" DurWeight="1"/>
  <Frame DurWeight="2" SpSclX="-15"/><Frame DurWeight="1"/></Sequence>)");
    ASSERT_NE(anim, nullptr);
    NAnimSequence* walk = anim->FindSequence(Id("Walk"));
    ASSERT_NE(walk, nullptr);
    EXPECT_TRUE(walk->Playing) << "the only sequence is the default one";
    const struct
    {
        float position;
        int32_t frame;
    } cases[] = {{0.0f, 0}, {0.1f, 0}, {0.11f, 1}, {0.3f, 1}, {0.35f, 2}, {0.45f, 0}, {-0.05f, 2}};
    for (const auto& c : cases)
    {
        // Written directly, so that no step runs and only the lookup is tested.
        walk->Position = c.position;
        EXPECT_EQ(walk->GetFrameIndex(false), c.frame) << c.position;
    }
    const NAnimFrame* first = walk->Frames[0];
    EXPECT_FLOAT_EQ(first->U, 0.25f);
    EXPECT_FLOAT_EQ(first->V, 0.25f);
    EXPECT_FLOAT_EQ(first->W, 0.25f);
    // The width of 15 adds half a pixel to the offset of 2; the even height of 16 leaves the y
    // offset at 0.
    EXPECT_FLOAT_EQ(first->OffsetX, 2.5f) << "an odd width lands on pixel centres";
    EXPECT_FLOAT_EQ(first->OffsetY, 0.0f);
    // This frame's width is -15, and its offset stays at 0 without the half pixel.
    EXPECT_FLOAT_EQ(walk->Frames[1]->OffsetX, 0.0f);
    // Position 0.05 lies in frame 0, so the matrices must hold that frame's width, offset and
    // texture rectangle.
    walk->Position = 0.05f;
    const NMatrix frame = anim->GetFrameTransform();
    EXPECT_FLOAT_EQ(frame.m[0], 15.0f);
    EXPECT_FLOAT_EQ(frame.m[12], 2.5f);
    const NMatrix uv = anim->GetFrameUVTransform();
    EXPECT_FLOAT_EQ(uv.m[0], 0.25f);
    EXPECT_FLOAT_EQ(uv.m[12], 0.25f);
}

// A looping sequence whose length is 0 and position negative shows its first
// frame instead of wrapping for ever.
TEST_F(NAnimComponentTest, ANegativePositionWithoutLengthShowsTheFirstFrame)
{
    NAnimComponent* anim = SpawnAnim("NoLength.ndd", R"(<Sequence Name="Idle" Loop="true"><Frame/><Frame/></Sequence>)");
    ASSERT_NE(anim, nullptr);
    NAnimSequence* idle = anim->FindSequence(Id("Idle"));
    idle->Position = -3.0f;
    EXPECT_EQ(idle->GetFrameIndex(false), 0);
}

TEST_F(NAnimComponentTest, StepsRunFrameAndSequenceEventsInOrder)
{
    // Three frames without weights share 0.3 seconds, 0.1 each. The step of 0.25 below therefore
    // runs from frame 0 through frame 1 into frame 2.
    NAnimComponent* anim = SpawnAnim("Events.ndd", R"(<Sequence Name="Idle" StartPlaying="True"><Frame/></Sequence>
<Sequence Name="Swing" Duration="0.3" Priority="1">
  <OnBegin><Action Text="note swing begins"/></OnBegin><OnEnd><Action Text="note swing ends"/></OnEnd>
  <Frame><OnBegin><Action Text="note 0 begins"/></OnBegin><OnEnd><Action Text="note 0 ends"/></OnEnd></Frame>
  <Frame><OnBegin><Action Text="note 1 begins"/></OnBegin><OnEnd><Action Text="note 1 ends"/></OnEnd></Frame>
  <Frame><OnBegin><Action Text="note 2 begins"/></OnBegin></Frame>
</Sequence>)");
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->GetDefaultSequenceName(), Id("Idle"));
    Run("anim Self play Swing", anim->GetOwner()->GetHandle());
    EXPECT_EQ(anim->GetActiveSequence()->Name, Id("Swing"));
    // The play's zero step begins frame 0; at position 0 the first step
    // begins it again. Each frame passed ends, then begins (unless it is the
    // one reached or the one left).
    EXPECT_EQ(Notes(), (std::vector<std::string>{"swing begins", "0 begins"}));
    // Cleared before each step so that the next list holds the events of that step alone.
    Notes().clear();
    Step(0.25f);
    EXPECT_EQ(Notes(), (std::vector<std::string>{"0 ends", "0 begins", "1 ends", "1 begins", "2 begins"}));
    Notes().clear();
    // 0.25 + 0.1 passes the end at 0.3. The sequence does not loop, so it stops, goes back to
    // position 0 and lets Idle become active again. Frame 2 has no end event, so only the
    // sequence's own is noted.
    Step(0.1f);
    EXPECT_EQ(Notes(), (std::vector<std::string>{"swing ends"}));
    NAnimSequence* swing = anim->FindSequence(Id("Swing"));
    EXPECT_FALSE(swing->Playing);
    EXPECT_FLOAT_EQ(swing->Position, 0.0f);
    EXPECT_EQ(anim->GetActiveSequence()->Name, Id("Idle"));
}

TEST_F(NAnimComponentTest, AnOutrankedTrumpStopSequenceStopsAndAStopRestartsTheDefault)
{
    NAnimComponent* anim = SpawnAnim("Trump.ndd", R"(<Sequence Name="Idle" StartPlaying="True"><Frame/></Sequence>
<Sequence Name="Low" Priority="1" TrumpStop="true" Duration="1" Loop="true"><Frame/></Sequence>
<Sequence Name="Mid" Priority="2" Duration="1" Loop="true"><Frame/></Sequence>
<Sequence Name="High" Priority="3" Duration="1" Loop="true"><Frame/></Sequence>)");
    ASSERT_NE(anim, nullptr);
    anim->PlaySequence(Id("Low"), false, -1.0f);
    // The third argument is the playing rate: at 2, a step of 0.25 moves Mid by 0.5. High outranks
    // both Low and Mid, but only Low carries TrumpStop and is stopped by that.
    anim->PlaySequence(Id("Mid"), false, 2.0f);
    anim->PlaySequence(Id("High"), false, -1.0f);
    Step(0.25f);
    EXPECT_FALSE(anim->FindSequence(Id("Low"))->Playing);
    EXPECT_TRUE(anim->FindSequence(Id("Mid"))->Playing);
    EXPECT_FLOAT_EQ(anim->FindSequence(Id("Mid"))->Position, 0.5f) << "unseen, it keeps advancing at its rate";
    anim->StopAllSequences(true);
    EXPECT_EQ(anim->GetActiveSequence()->Name, Id("Idle"));
    anim->StopSequence(Id("Idle"), true);
    EXPECT_TRUE(anim->FindSequence(Id("Idle"))->Playing) << "nothing else plays: the default starts again";
}

TEST_F(NAnimComponentTest, SavedStateRestoresPlayingRatesAndPositions)
{
    const char* sequences = R"(<Sequence Name="Idle" StartPlaying="True"><Frame/></Sequence>
<Sequence Name="Run" Priority="1" Duration="2" Loop="true"><Frame/></Sequence>)";
    Define("Runner.ndd", std::string(R"(<Imp><GUID GUID="a7"/><Render/><Sprite Sheet="imp.dds" Name="Imp"/><Anim>)") +
                             sequences + "</Anim></Imp>");
    NEntity* runner = Spawn({"Runner.ndd"});
    ASSERT_NE(runner, nullptr);
    NAnimComponent* anim = GetComponent<NAnimComponent>(runner);
    anim->PlaySequence(Id("Run"), true, 1.5f);
    // At rate 1.5 the half second moves the sequence by 0.75, which is both its position and its
    // last step. With a duration of 2 it does not wrap.
    Step(0.5f);
    // The definition makes Idle the default, so finding Run after the second spawn shows that the
    // name came from the saved state.
    anim->SetDefaultSequenceName(Id("Run"));
    Delete(runner);
    NEntity* again = Spawn({"Runner.ndd"});
    ASSERT_NE(again, nullptr);
    const NAnimComponent* restored = GetComponent<NAnimComponent>(again);
    const NAnimSequence* run = restored->FindSequence(Id("Run"));
    EXPECT_TRUE(run->Playing);
    EXPECT_FLOAT_EQ(run->Rate, 1.5f);
    EXPECT_FLOAT_EQ(run->Position, 0.75f);
    EXPECT_FLOAT_EQ(run->LastStep, 0.75f);
    EXPECT_EQ(restored->GetDefaultSequenceName(), Id("Run"));
}

TEST_F(NAnimComponentTest, WithoutASpriteNoFrameIsMadeAndNothingShows)
{
    NEntity* ghost = SpawnXml("Ghost.ndd", R"(<Ghost><Anim><Sequence Name="A" Duration="1"><Frame/></Sequence></Anim></Ghost>)");
    ASSERT_NE(ghost, nullptr);
    const NAnimComponent* anim = GetComponent<NAnimComponent>(ghost);
    // The sequence itself can still be found, but it has no frames. HasSequence therefore denies
    // it, and the frame transform has a scale of 0.
    EXPECT_EQ(anim->FindSequence(Id("A"))->Frames.GetCount(), 0u);
    EXPECT_FALSE(anim->HasSequence(Id("A")));
    EXPECT_EQ(anim->GetFrameTransform().m[0], 0.0f);
}

TEST_F(NAnimComponentTest, SoftAttachmentsSpawnOnceAndHardOnesGoWithTheirFrame)
{
    Define("Spark.ndd", R"(<Spark><Delete/></Spark>)");
    NAnimComponent* anim = SpawnAnim("Thrower.ndd", R"(<AttachTemp Name="Soft" AutoSpawn="Spark.ndd"/>
<AttachTemp Name="Hard" AutoSpawn="Spark.ndd" HardAttach="true"/>
<Sequence Name="Idle" StartPlaying="True"><Frame/></Sequence>
<Sequence Name="Throw" Priority="1" Duration="0.2">
  <Frame><AttachInst Template="Soft"/><AttachInst Template="Hard"/></Frame><Frame/></Sequence>)");
    ASSERT_NE(anim, nullptr);
    // Playing and the first step both deal with frame 0, yet each template may spawn only one
    // spark for it.
    anim->PlaySequence(Id("Throw"), true, -1.0f);
    Step(0.05f);
    ASSERT_EQ(anim->GetAttachments().GetCount(), 2u);
    ASSERT_EQ(World().objects.size(), 1u) << "the soft spawn joins the game's objects";
    NEntity* hard = Cast<NEntity>(anim->GetAttachments()[1].Entity);
    ASSERT_NE(hard, nullptr);
    // Two frames share 0.2 seconds, so 0.05 + 0.1 = 0.15 lies in the second one, which lists no
    // attachments.
    Step(0.1f);
    EXPECT_EQ(anim->GetAttachments().GetCount(), 0u);
    EXPECT_EQ(Cast<NEntity>(anim->GetAttachments().GetCount() > 0 ? anim->GetAttachments()[0].Entity : NHandle()),
              nullptr);
    // The soft spark joined the game's objects and does not go with its frame, so the test deletes
    // it itself.
    for (NEntity* spawned : World().objects)
        DeleteEntity(spawned);
}
// A hard attachment rides its owner: based on it, placed at the frame's
// offset in the fixed step after the owner moved, moved with the frame's
// location, mirrored with the owner's facing, and deleted with its frame.
TEST_F(NAnimComponentTest, AHardAttachmentRidesItsOwnerAtTheFrameOffset)
{
    Define("Hat.ndd", R"(<Hat><Spatial><Position><Vector Z="3"/></Position></Spatial><Basing Role="child"/>
  <Attachment/><Facing/></Hat>)");
    // The three frames last one second each. The steps below bring the position to 0.5, 1.25, 1.5
    // and 2.5: first frame, second frame twice, then the third, which has no hat.
    NEntity* wearer = SpawnXml("Wearer.ndd", R"(<Wearer><Render/><Sprite Sheet="w.dds" Name="W"/>
  <Spatial><Position><Vector X="5" Z="1"/></Position></Spatial><Facing Facing="right"/><Basing Role="parent">
    <Event Name="OnBased"><Action Text="note based"/></Event>
    <Event Name="OnUnbased"><Action Text="note unbased"/></Event>
  </Basing><Anim>
  <AttachTemp Name="Hat" AutoSpawn="Hat.ndd" HardAttach="true"/>
  <Sequence Name="Wear" Duration="3" StartPlaying="True">
    <Frame><AttachInst Template="Hat"><Location><Vector X="2" Y="1"/></Location></AttachInst></Frame>
    <Frame><AttachInst Template="Hat"><Location><Vector X="-2" Y="1"/></Location></AttachInst></Frame>
    <Frame/></Sequence></Anim></Wearer>)");
    ASSERT_NE(wearer, nullptr);
    NAnimComponent* anim = GetComponent<NAnimComponent>(wearer);
    anim->PlaySequence(Id("Wear"), true, -1.0f);
    ASSERT_EQ(anim->GetAttachments().GetCount(), 1u);
    NEntity* hat = Cast<NEntity>(anim->GetAttachments()[0].Entity);
    ASSERT_NE(hat, nullptr);
    EXPECT_TRUE(World().objects.empty()) << "hard attachments stay out of the game's objects";
    EXPECT_EQ(GetBaseEntity(hat), wearer);
    EXPECT_TRUE(GetComponent<NBasingComponent>(hat)->IsHardAttached());
    EXPECT_EQ(Notes(), std::vector<std::string>{"based"});
    NSpatialComponent* hatSpatial = GetComponent<NSpatialComponent>(hat);
    // x is 5 + 2 and y is 0 + 1, while z keeps the 3 of the hat's own definition.
    EXPECT_EQ(hatSpatial->GetCurrent().mPosition, Vec3(7.0f, 1.0f, 3.0f)) << "the frame's x and y, its own z";
    // The render position has to match at once, before any step has run.
    EXPECT_EQ(hatSpatial->GetRender().mPosition, Vec3(7.0f, 1.0f, 3.0f));

    // Raising the wearer's z from 1 to 2 lifts the hat by the same 1, from 3 to 4, while x becomes
    // 10 + 2 = 12.
    GetComponent<NSpatialComponent>(wearer)->GetCurrent().mPosition = Vec3(10.0f, 0.0f, 2.0f);
    Step(0.5f);
    EXPECT_EQ(hatSpatial->GetCurrent().mPosition, Vec3(12.0f, 1.0f, 4.0f)) << "follows in the same fixed step";
    Step(0.75f);
    EXPECT_EQ(hatSpatial->GetCurrent().mPosition, Vec3(8.0f, 1.0f, 4.0f)) << "the second frame's location";
    EXPECT_EQ(Cast<NEntity>(anim->GetAttachments()[0].Entity), hat) << "the same hat, moved";
    // Facing left turns the second frame's x offset of -2 into 2, so the hat moves from 10 - 2 = 8
    // to 10 + 2 = 12.
    GetComponent<NFacingComponent>(wearer)->SetDirection(NFacingComponent::kLeft);
    Step(0.25f);
    EXPECT_EQ(GetComponent<NFacingComponent>(hat)->GetDirection(), NFacingComponent::kLeft);
    EXPECT_EQ(hatSpatial->GetCurrent().mPosition, Vec3(12.0f, 1.0f, 4.0f)) << "the offset mirrored";

    // The handle is taken while the hat exists. After the next step the plain pointer must not be
    // used, whereas the handle can still be asked and gives null.
    const NHandle hatHandle = hat->GetHandle();
    Step(1.0f);
    EXPECT_EQ(anim->GetAttachments().GetCount(), 0u);
    EXPECT_EQ(hatHandle.Get(), nullptr) << "deleted with its frame";
    EXPECT_EQ(GetComponent<NBasingComponent>(wearer)->GetRiders().GetCount(), 0u);
    EXPECT_EQ(Notes(), (std::vector<std::string>{"based", "unbased"}));
}
} // namespace
