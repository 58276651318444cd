/*
 * Follows entities from definition files through spawning, deletion, saved state and return,
 * checking the order of steps as much as the results. Each test writes small NDD-XML files, spawns
 * from them and reads the components, GUIDs or handles that come out. Probe components, a probe
 * entity class, the application hooks and a "step" verb append words to shared global lists. Read
 * together, the tests fix this order for a spawn: definition blocks load, saved state is restored,
 * the application is told, the script's full-load lists run, components are post-loaded and the
 * entity's OnSpawned comes last. Deletion saves the state under the entity's GUID, where a later
 * spawn with that GUID finds it.
 */
#include "entity/EntitySpawn.h"

#include "components/NRespawnComponent.h"
#include "core/NHandleMgr.h"
#include "data/NSaveMgr.h"
#include "entity/ComponentAccess.h"
#include "entity/NDataComponent.h"
#include "entity/NDeleteComponent.h"
#include "entity/NGUIDComponent.h"
#include "entity/NRenderableComponent.h"
#include "entity/NScriptComponent.h"
#include "programs/common/EngineParts.h"
#include "physics/NPhysicsComponent.h"
#include "tests/entity/EntityTestFixture.h"
#include "tests/entity/NddXmlDefinition.h"
#include "ui/NDialogBackdrop.h"
#include "ui/NPopupBackdrop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace
{
// The texts of an event's "Action" entries, in list order.
std::vector<std::string> Actions(const NDefinedComponent* component, const char* event)
{
    std::vector<std::string> texts;
    // Id() ignores case, so entries written under "onland" and "OnLand" end up in the same list.
    const NDefNode& entries = component->GetEventEntries(Id(event));
    for (const NDefNode& entry : entries.GetChildren())
        texts.push_back(entry.GetAttribute(Id("Text")).GetText());
    return texts;
}

// Reads the GUID from the component alone. The global table gObjectGuids holds its own record,
// which the tests compare separately.
uint32_t GuidOf(NEntity* entity)
{
    const NGUIDComponent* guid = GetComponent<NGUIDComponent>(entity);
    return guid != nullptr ? guid->GetGuid() : kNoSpawnGuid;
}

// Records the order of the hooks a spawn runs.
std::vector<std::string> gSteps;
// This flag and the handle number below are overwritten by each ProbeComponent::Load and not
// cleared by SetUp, so they tell about the latest load only.
bool gDeleteSeenAtLoad = false;
uint32_t gHandleNumberAtLoad = 0;
// The handles the "step" verb was run with, in order.
std::vector<std::pair<NHandle, NHandle>> gStepHandles;

// The quoted name is what a definition's "Class" block has to give to get this class.
class SpawnProbe : public NRTTIClass<NEntity, "SpawnTestProbe">
{
public:
    void OnSpawned() override { gSteps.push_back("OnSpawned"); }
};

class ProbeComponent : public NRTTIClass<NSerialComponent, "SpawnTestProbeComponent">
{
public:
    // The largest sort order puts the probe at the end of the post-load walk, so "postload" also
    // marks that the components before it are done.
    void OnAttached() override { SetSortOrder(INT32_MAX); }
    void Load(const NDefNode& block, NArray<NString>& strings, bool fromSave) override
    {
        NSerialComponent::Load(block, strings, fromSave);
        // Looks for a sibling during loading, which shows whether all components were created
        // before the first one loaded.
        gDeleteSeenAtLoad = GetComponent<NDeleteComponent>(GetOwner()) != nullptr;
        // Records the number the entity has at this moment, so a test can tell whether a reserved
        // handle was taken before loading or only afterwards.
        gHandleNumberAtLoad = GetOwner()->GetHandle().GetNumber();
        // The first word tells a definition ("load") from saved state ("restore"), the second
        // whether a real node came in. A component restored from its saved node gives "restore
        // block".
        gSteps.push_back(std::string(fromSave ? "restore " : "load ") + (block.IsNull() ? "null" : "block"));
    }
    void PostLoad(NHandle, bool restored) override { gSteps.push_back(restored ? "postload restored" : "postload"); }
    NHashedString GetComponentName() const override { return Id("Probe"); }
    // Leaves a mark that no definition contains, so finding it in a saved state proves that this
    // method wrote it.
    void Save(NDefNode& node, NArray<NString>&) override { node.SetAttribute(Id("Saved"), "yes"); }
};

// Walked before every other component, whatever its class id.
class EarlyComponent : public NRTTIClass<NSerialComponent, "SpawnTestEarlyComponent">
{
public:
    // The smallest sort order; together with the probe's largest one it makes the post-load order
    // independent of the order of the blocks.
    void OnAttached() override { SetSortOrder(INT32_MIN); }
    void PostLoad(NHandle, bool) override { gSteps.push_back("early postload"); }
    NHashedString GetComponentName() const override { return Id("Early"); }
    void Save(NDefNode&, NArray<NString>&) override {}
};

// Answers null for any class but the probe's. The new entity belongs to the caller.
NEntity* ProbeEntityCreator(NHashedString classId)
{
    return classId == SpawnProbe::StaticTypeId() ? new SpawnProbe() : nullptr;
}

NComponent* ProbeComponentCreator(NEntity* entity, NHashedString name)
{
    // Finding before creating keeps one component per entity, so a definition block and a saved
    // node with the same name reach the same object.
    if (name == Id("Early"))
        return FindOrCreateComponent<EarlyComponent>(entity);
    return name == Id("Probe") ? FindOrCreateComponent<ProbeComponent>(entity) : nullptr;
}

void RecordSpawned(NEntity*)
{
    gSteps.push_back("app told");
}

// "step word": records "script word" and the line's two handles.
bool StepVerb(NHashedString* verb, NArray<NString>& words, NHandle self, NHandle other)
{
    // Returning false means the verb was not handled; the name is compared before anything is
    // recorded.
    if (*verb != Id("step"))
        return false;
    // Word 0 is the verb itself, so the argument is word 1: "step always" records "script always",
    // and a bare "step" records "script " with nothing after it.
    gSteps.push_back(std::string("script ") + (words.GetCount() > 1 ? words[1].GetText() : ""));
    gStepHandles.emplace_back(self, other);
    return true;
}

class EntitySpawnTest : public EntityTestFixture
{
protected:
    void SetUp() override
    {
        EntityTestFixture::SetUp();
        RegisterEngineParts();
        // The recorders are globals and would otherwise carry the steps of the previous test into
        // the exact comparisons of this one.
        gSteps.clear();
        gStepHandles.clear();
        EntityCreatorList.Add(&ProbeEntityCreator);
        ComponentCreatorList.Add(&ProbeComponentCreator);
        // The full handler list is set aside and replaced by StepVerb alone, so script lines in
        // these tests cannot reach the engine's own verbs.
        mVerbHandlers = VerbHandlerList;
        VerbHandlerList.RemoveAll();
        VerbHandlerList.Add(&StepVerb);
    }
    void TearDown() override
    {
        // The hooks go first, so entities deleted by the base class's tear-down are not reported
        // to the recorders. The verb handlers return only after that tear-down, which leaves
        // StepVerb in charge until it is finished.
        SetEntitySpawnedHook(nullptr);
        SetEntityDeletedHook(nullptr);
        EntityTestFixture::TearDown();
        VerbHandlerList = mVerbHandlers;
    }

    // A definition file authored in NDD-XML.
    void Define(const std::string& fileName, std::string_view xml) const
    {
        WriteNddXmlDefinition(mFolder, fileName, xml);
    }

private:
    NArray<VerbHandlerFn> mVerbHandlers;
};

TEST_F(EntitySpawnTest, BlocksNamingOneClassConfigureOneComponentInBlockOrder)
{
    // "Physics", "Jump" and "Gravity" are three names for one component class. Their actions must
    // add up in the order of the blocks and then of the files, instead of the last block replacing
    // the others.
    Define("Hopper.ndd", R"(<Hopper>
  <Physics><Event Name="OnLand"><Action Text="physics block"/></Event></Physics>
  <Jump><Event Name="OnLand"><Action Text="jump block"/></Event></Jump>
</Hopper>)");
    Define("Heavy.ndd", R"(<Heavy>
  <Gravity><Event Name="onland"><Action Text="second file"/></Event></Gravity>
</Heavy>)");

    NEntity* entity = Spawn({"Hopper.ndd", "Heavy.ndd"});

    ASSERT_NE(entity, nullptr);
    NPhysicsComponent* physics = GetComponent<NPhysicsComponent>(entity);
    ASSERT_NE(physics, nullptr);
    EXPECT_EQ(entity->GetComponentMap().GetCount(), 1u);
    EXPECT_EQ(Actions(physics, "OnLand"), (std::vector<std::string>{"physics block", "jump block", "second file"}));
    EXPECT_EQ(entity->GetDefinitionIds().GetCount(), 2u);
    // Neither file has a GUID block, so the entity is entered without a GUID of its own.
    EXPECT_EQ(gObjectGuids.Find(entity), kNoSpawnGuid);
}

// Block names compare without case, and aliases lead to one component.
TEST_F(EntitySpawnTest, EveryRegistryNameGivesTheEntityOneComponentOfItsClass)
{
    Define("Everything.ndd", R"(<Everything>
  <Achievements/><ai/><Allegiance/><Alleg/><Anim/><Animate/><Animation/><Attach/><Attachment/><Audio/>
  <Base/><Basing/><Cam/><Camera/><Check/><Checkpoint/><Collect/><Coll/><Collision/><Collide/>
  <PlayerController/><AIController/><Data/><Delete/><Deletion/><DialogConsumer/><DialogProvider/>
  <EarlyBuild/><Facing/><Frob/><God/><GodMode/><guid/><Handler/><HEALTH/><Inventory/><Lifetime/>
  <Loc/><LocProxy/><Mana/><Melee/><Name/><Physics/><Jump/><Gravity/><Pickup/><Popup/><Posture/>
  <Crouch/><Pusher/><Renderable/><Render/><Respawn/><RNG/><Script/><Scripts/><Scripted/><Scripting/>
  <Shadow/><Shield/><Space/><Spatial/><Spawn/><SPI/><SurfaceOverride/><Sprite/><Tag/><Timer/><Walk/>
  <Components/>
</Everything>)");
    NEntity* entity = Spawn({"Everything.ndd"});
    ASSERT_NE(entity, nullptr);
    // Fewer components than block names, because aliases such as "Cam" and "Camera" share one. A
    // new component class or alias in the definition above may change this number and the one
    // below.
    EXPECT_EQ(entity->GetComponentMap().GetCount(), 49u);
    std::vector<int32_t> shortNames;
    for (auto* node = entity->GetComponentMap().GetFirst(); node != nullptr; node = node->Successor())
    {
        // Only serial components have a short name, so the cast leaves out the one that is not
        // serial.
        if (const NSerialComponent* serial = DynamicCast<NSerialComponent>(node->GetValue()))
            shortNames.push_back(serial->GetComponentName().GetId());
    }
    // std::unique drops only neighbours that are equal, so the names must be sorted first. The
    // distance to its result is then the number of different names: 48 of the 49 components have
    // one, and no two share it.
    std::sort(shortNames.begin(), shortNames.end());
    EXPECT_EQ(std::unique(shortNames.begin(), shortNames.end()) - shortNames.begin(), 48); // all but the GUID
}

TEST_F(EntitySpawnTest, EveryComponentOfADefinitionExistsBeforeAnyLoads)
{
    // The probe's block comes first, so it loads before "Delete" would be
    // created if creation and loading were one pass.
    Define("Probe.ndd", R"(<Probe><Probe/><Class Name="SpawnTestProbe"/><Delete/></Probe>)");
    NEntity* entity = Spawn({"Probe.ndd"});
    ASSERT_NE(entity, nullptr);
    // The "Class" block stands second in the file and still decides the class, so it is read
    // before the entity is built.
    EXPECT_TRUE(entity->IsA(SpawnProbe::StaticTypeId()));
    EXPECT_TRUE(gDeleteSeenAtLoad);
    EXPECT_EQ(gSteps, (std::vector<std::string>{"load block", "postload", "OnSpawned"}));
}

TEST_F(EntitySpawnTest, PostLoadWalksComponentsBySortOrder)
{
    // The blocks are written in the opposite order to the expected walk, so following the file
    // order would fail. EarlyComponent does not record its loading, which is why only one "load"
    // step appears.
    Define("Sorted.ndd", R"(<Sorted><Probe/><Early/></Sorted>)");
    ASSERT_NE(Spawn({"Sorted.ndd"}), nullptr);
    EXPECT_EQ(gSteps, (std::vector<std::string>{"load block", "early postload", "postload"}));
}

TEST_F(EntitySpawnTest, TheLastClassNameOverTheListPicksTheClass)
{
    // The file ends with a "Class" block that has no name at all. Spawned after Popup.ndd it must
    // still give a dialog backdrop, whereas the present but empty name in Unnamed.ndd is refused.
    Define("Dialog.ndd", R"(<Dialog><Class Name="NDialogBackdrop"/><Class/></Dialog>)");
    // Written in lower case to show that class names compare without case.
    Define("Popup.ndd", R"(<Popup><Class Name="npopupbackdrop"/></Popup>)");
    Define("Plain.ndd", R"(<Plain><Health/></Plain>)");
    Define("Unnamed.ndd", R"(<Unnamed><Class Name=""/></Unnamed>)");
    Define("NullName.ndd", R"(<NullName><Class Name="NULL"/></NullName>)");

    EXPECT_NE(Spawn<NPopupBackdrop>({"Dialog.ndd", "Popup.ndd"}), nullptr);
    EXPECT_NE(Spawn<NDialogBackdrop>({"Popup.ndd", "Dialog.ndd"}), nullptr);
    // No "Class" block: the requested class.
    EXPECT_NE(Spawn<NDialogBackdrop>({"Plain.ndd"}), nullptr);
    // Another class than asked for: null, the entity stays spawned.
    const uint32_t before = gObjectGuids.GetCount();
    // Calls the spawn function directly, because the point is an entity that exists although the
    // caller gets null. The count, one higher than before, shows that it was entered.
    EXPECT_EQ(SpawnEntityFromDefinition<NDialogBackdrop>(Id("Popup.ndd"), NHandle(), kNoSpawnGuid), nullptr);
    EXPECT_EQ(gObjectGuids.GetCount(), before + 1);
    // With no pointer returned, the stray entity can only be found through the global table. It is
    // added to the fixture's list of spawned entities, where the helper would have put it.
    for (auto* node = gObjectGuids.GetFirst(); node != nullptr; node = node->Successor())
    {
        if (std::find(mSpawned.begin(), mSpawned.end(), node->GetKey()) == mSpawned.end())
            mSpawned.push_back(node->GetKey());
    }
    // The "NULL" name stands for "Entity", and neither it nor the empty name
    // is a class the engine builds: refused like any unknown class.
    EXPECT_EQ(Spawn({"Unnamed.ndd"}), nullptr);
    EXPECT_EQ(Spawn({"NullName.ndd"}), nullptr);
    EXPECT_NE(LogText().find("unknown class \"Entity\""), std::string::npos);
}

TEST_F(EntitySpawnTest, AMissingDefinitionRefusesTheSpawn)
{
    Define("Crate.ndd", R"(<Crate><Health/></Crate>)");
    // The missing file is tried in last place here and in first place in the next check, so
    // neither position lets the spawn through. The good file alone must still work at the end.
    EXPECT_EQ(Spawn({"Crate.ndd", "Missing.ndd"}), nullptr);
    EXPECT_FALSE(CanSpawnEntity(Definitions({"Missing.ndd", "Crate.ndd"}), kNoSpawnGuid));
    EXPECT_EQ(gObjectGuids.GetCount(), 0u);
    EXPECT_NE(Spawn({"Crate.ndd"}), nullptr);
}

TEST_F(EntitySpawnTest, AClassNoCreatorKnowsIsRefusedAtOnceAndLogged)
{
    Define("Typo.ndd", R"(<Typo><Class Name="NEntitty"/><GUID GUID="33"/></Typo>)");
    // Reserves a handle for GUID 0x33, which the definition names in hexadecimal as "33". The
    // refused spawn must not use it up, so the reservation is read back afterwards.
    NHandleMgr::GetInstance()->ReserveHandle(0x33, 0);
    const NHandle reserved = NHandleMgr::GetInstance()->GetHandleForGuid(0x33);

    EXPECT_EQ(Spawn({"Typo.ndd"}), nullptr);

    EXPECT_EQ(gObjectGuids.GetCount(), 0u);
    EXPECT_EQ(NHandleMgr::GetInstance()->GetReservedGuid(reserved.GetNumber()), 0x33u);
    EXPECT_NE(LogText().find("unknown class \"NEntitty\""), std::string::npos) << LogText();
}

TEST_F(EntitySpawnTest, GuidsComeFromTheDefinitionsOrAreDrawn)
{
    // "assign" asks for an automatic GUID and, as Override.ndd shows, is compared without case.
    // Other texts are read as hexadecimal, so "1F" is 0x1F.
    Define("Auto.ndd", R"(<Auto><GUID GUID="assign"/></Auto>)");
    Define("Fixed.ndd", R"(<Fixed><GUID GUID="1F"/></Fixed>)");
    Define("Override.ndd", R"(<Override><GUID GUID="ASSIGN"/><GUID GUID="40"/></Override>)");
    Define("Bare.ndd", R"(<Bare><Health/></Bare>)");

    // Automatic GUIDs start at 0xC0000000 and go up by one for each spawn, so these two lines
    // depend on being the first to draw any.
    EXPECT_EQ(GuidOf(Spawn({"Auto.ndd"})), 0xC0000000u);
    EXPECT_EQ(GuidOf(Spawn({"Auto.ndd"})), 0xC0000001u);
    NEntity* fixed = Spawn({"Fixed.ndd"});
    EXPECT_EQ(GuidOf(fixed), 0x1Fu);
    // The component, the table from entity to GUID and the search from GUID to entity must all
    // agree.
    EXPECT_EQ(gObjectGuids.Find(fixed), 0x1Fu);
    EXPECT_EQ(FindObjectByGuid(0x1F), fixed);
    EXPECT_EQ(FindObjectByGuid(0x77), nullptr);
    // Two GUID blocks in one file: the later, explicit one replaces the request for an automatic
    // GUID.
    EXPECT_EQ(GuidOf(Spawn({"Override.ndd"})), 0x40u);
    // A GUID given to the spawn makes the GUID component before the blocks load.
    EXPECT_EQ(GuidOf(Spawn({"Bare.ndd"}, 0x55)), 0x55u);
    // No GUID at all: entered with -1.
    NEntity* bare = Spawn({"Bare.ndd"});
    EXPECT_EQ(GetComponent<NGUIDComponent>(bare), nullptr);
    EXPECT_EQ(gObjectGuids.Find(bare), kNoSpawnGuid);

    const struct
    {
        std::initializer_list<const char*> definitions;
        uint32_t given;
        uint32_t claim;
    } cases[] = {
        {{"Auto.ndd"}, kNoSpawnGuid, kNoSpawnGuid},
        {{"Bare.ndd"}, kNoSpawnGuid, kNoSpawnGuid},
        {{"Fixed.ndd", "Auto.ndd"}, kNoSpawnGuid, 0x1F},
        {{"Fixed.ndd", "Override.ndd"}, kNoSpawnGuid, 0x40},
        {{"Fixed.ndd"}, 0x99, 0x99},
        {{"Missing.ndd", "Fixed.ndd"}, kNoSpawnGuid, 0x1F},
    };
    // ResolveSpawnGuid tells which explicit GUID a spawn would claim, without spawning. Fixed then
    // Auto stays 0x1F, since "assign" does not undo an explicit GUID; Fixed then Override gives
    // 0x40, the later explicit one. A given 0x99 beats the definition's 0x1F, and a missing file
    // is passed over. If only "assign" or nothing is found, the answer is kNoSpawnGuid, as no GUID
    // is drawn yet.
    for (const auto& c : cases)
        EXPECT_EQ(ResolveSpawnGuid(Definitions(c.definitions), c.given), c.claim);
}

TEST_F(EntitySpawnTest, ARespawnUnderTheSameGuidTakesTheOldHandleNumberBeforeLoading)
{
    Define("Door.ndd", R"(<Door><GUID GUID="2a"/><Probe/><Delete/></Door>)");
    NEntity* first = Spawn({"Door.ndd"});
    ASSERT_NE(first, nullptr);
    const NHandle old = first->GetHandle();
    Delete(first);
    // After the deletion the old handle leads nowhere, but its number stays reserved under GUID
    // 0x2A for a successor.
    EXPECT_EQ(old.Get(), nullptr);
    EXPECT_EQ(NHandleMgr::GetInstance()->GetReservedGuid(old.GetNumber()), 0x2Au);

    gSteps.clear();
    // The first spawn already stored this same number; without the reset the check below could
    // pass on the old value.
    gHandleNumberAtLoad = 0;
    SetEntitySpawnedHook(&RecordSpawned);
    NEntity* second = Spawn({"Door.ndd"});
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(gHandleNumberAtLoad, old.GetNumber());
    // The whole handle matches, not just its number, so a handle kept from before the deletion
    // reaches the new entity.
    EXPECT_EQ(second->GetHandle(), old);
    EXPECT_EQ(old.Get(), second);
    // Restored from the first one's saved state, then told, then post-loaded.
    EXPECT_EQ(gSteps,
              (std::vector<std::string>{"load block", "restore block", "app told", "postload restored"}));
}

TEST_F(EntitySpawnTest, APermanentDeathKeepsAnExplicitGuidFromComingBack)
{
    Define("Boss.ndd", R"(<Boss><GUID GUID="B0"/><Delete/><Probe/><Health/></Boss>)");
    NEntity* boss = Spawn({"Boss.ndd"});
    ASSERT_NE(boss, nullptr);
    // Delete(true) only marks the entity as permanently dead. The fixture's Delete on the next
    // line is what removes it and writes the state read below.
    GetComponent<NDeleteComponent>(boss)->Delete(true);
    Delete(boss);

    const NEntitySaveState& state = NSaveMgr::GetInstance()->GetEntityState(0xB0);
    EXPECT_EQ(state.mNode.FindChild(0, Id("Delete")).GetAttribute(Id("Dead")), "true");
    // Only components that are saved after a permanent deletion are written.
    EXPECT_TRUE(state.mNode.FindChild(0, Id("Probe")).IsNull());
    EXPECT_FALSE(CanSpawnEntity(Definitions({"Boss.ndd"}), kNoSpawnGuid));
    EXPECT_EQ(Spawn({"Boss.ndd"}), nullptr);
    EXPECT_EQ(FindObjectByGuid(0xB0), nullptr);
    // A GUID given to the spawn is checked in place of the definition's.
    Define("Bare.ndd", R"(<Bare><Health/></Bare>)");
    EXPECT_TRUE(CanSpawnEntity(Definitions({"Bare.ndd"}), kNoSpawnGuid));
    // Bare.ndd has no GUID and may be spawned freely, but not as 0xB0: the saved death belongs to
    // the GUID, whatever definition is used with it.
    EXPECT_FALSE(CanSpawnEntity(Definitions({"Bare.ndd"}), 0xB0));
}

TEST_F(EntitySpawnTest, SavedDeadTextIsComparedWithoutCase)
{
    Define("Guard.ndd", R"(<Guard><GUID GUID="c1"/><Delete/></Guard>)");
    const struct
    {
        // Only the word "true", in any case, counts as dead. "yes" does not block the spawn,
        // although a Bool value in a "Data" block accepts it.
        const char* dead;
        bool spawns;
    } cases[] = {{"TRUE", false}, {"true", false}, {"yes", true}, {"false", true}};
    for (const auto& c : cases)
    {
        // The state is written by hand in place of a real deletion, to try texts the engine may
        // not write itself. Each pass replaces the entry for 0xC1, so no case sees the one before.
        NEntitySaveState saved;
        saved.mNode.AddChild(Node("Delete", {{"Dead", c.dead}}));
        NSaveMgr::GetInstance()->GetDefaultPackage().mEntityStates.FindOrInsert(0xC1) = saved;
        EXPECT_EQ(CanSpawnEntity(Definitions({"Guard.ndd"}), kNoSpawnGuid), c.spawns) << c.dead;
    }
}

TEST_F(EntitySpawnTest, APermanentDeathOfAnAutomaticGuidDropsItsState)
{
    Define("Toy.ndd", R"(<Toy><GUID GUID="assign"/><Delete/><Probe/></Toy>)");
    NEntity* kept = Spawn({"Toy.ndd"});
    // Two entities from one definition get different automatic GUIDs, so an ordinary and a
    // permanent deletion can be compared side by side.
    NEntity* dropped = Spawn({"Toy.ndd"});
    ASSERT_TRUE(kept && dropped);
    // GUIDs and the handle are read now because the entities are gone by the time the saved states
    // are checked.
    const uint32_t keptGuid = GuidOf(kept);
    const uint32_t droppedGuid = GuidOf(dropped);
    const NHandle droppedHandle = dropped->GetHandle();
    Delete(kept);
    GetComponent<NDeleteComponent>(dropped)->Delete(true);
    // Asked after the mark and before the deletion, while the entity still exists to be asked
    // about.
    EXPECT_FALSE(ShouldSaveEntityState(dropped));
    Delete(dropped);

    EXPECT_TRUE(NSaveMgr::GetInstance()->HasEntityState(keptGuid));
    EXPECT_EQ(NSaveMgr::GetInstance()->GetEntityState(keptGuid).mNode.FindChild(0, Id("Probe")).GetAttribute(
                  Id("Saved")),
              "yes");
    EXPECT_FALSE(NSaveMgr::GetInstance()->HasEntityState(droppedGuid));
    // Gone for good: its handle number is not kept for a successor.
    EXPECT_EQ(NHandleMgr::GetInstance()->GetReservedGuid(droppedHandle.GetNumber()), kNoSpawnGuid);
}

TEST_F(EntitySpawnTest, SavedStateCreatesMissingComponentsAndLoadsTheRestWithTheNullNode)
{
    NEntitySaveState saved;
    // The saved state has a "Probe" node that the definition lacks, and the definition has a
    // "Renderable" block that the state lacks, so both mismatches occur in one spawn.
    saved.mNode.AddChild(Node("Probe"));
    NSaveMgr::GetInstance()->GetDefaultPackage().mEntityStates.FindOrInsert(0x60) = saved;
    Define("Lamp.ndd", R"(<Lamp><GUID GUID="60"/><Renderable/></Lamp>)");

    NEntity* lamp = Spawn({"Lamp.ndd"});
    ASSERT_NE(lamp, nullptr);
    EXPECT_NE(GetComponent<ProbeComponent>(lamp), nullptr);
    // There is no "load block" step: the probe was created for its saved node and never had a
    // definition block.
    EXPECT_EQ(gSteps, (std::vector<std::string>{"restore block", "postload restored"}));
}

TEST_F(EntitySpawnTest, AHiddenRenderableComesBackHidden)
{
    Define("Lamp.ndd", R"(<Lamp><GUID GUID="61"/><Render/></Lamp>)");
    NEntity* lamp = Spawn({"Lamp.ndd"});
    ASSERT_NE(lamp, nullptr);
    // The definition says nothing about visibility, so the hidden state can only come back through
    // the saved state.
    GetComponent<NRenderableComponent>(lamp)->SetVisible(false);
    Delete(lamp);

    NEntity* again = Spawn({"Lamp.ndd"});
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(GetComponent<NRenderableComponent>(again)->IsVisible());
}

// Marked dead without the permanent flag, an entity may be spawned again, and
// comes back as it was before its deletion hid it.
TEST_F(EntitySpawnTest, ADeadEntityComesBackWithTheVisibilityItHadBeforeItsDeletion)
{
    Define("Lamp.ndd", R"(<Lamp><GUID GUID="62"/><Render/><Delete/></Lamp>)");
    const struct
    {
        bool hiddenBefore;
        bool visibleAgain;
    } cases[] = {{false, true}, {true, false}};
    // Both passes use GUID 0x62, so the second starts from the state the first one saved. The
    // first ends visible, which suits the second, as it hides the lamp itself. In the reverse
    // order the first would leave a hidden lamp behind and the visible case would fail.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.hiddenBefore);
        NEntity* lamp = Spawn({"Lamp.ndd"});
        ASSERT_NE(lamp, nullptr);
        NRenderableComponent* renderable = GetComponent<NRenderableComponent>(lamp);
        if (c.hiddenBefore)
            renderable->SetVisible(false);
        GetComponent<NDeleteComponent>(lamp)->Delete(false);
        // The mark itself hides the entity, so saving the current visibility would always bring
        // back a hidden lamp. The value from before the mark has to be the one restored.
        EXPECT_FALSE(renderable->IsVisible());
        Delete(lamp);

        NEntity* again = Spawn({"Lamp.ndd"});
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(GetComponent<NRenderableComponent>(again)->IsVisible(), c.visibleAgain);
        // The non-permanent mark must not come back with the saved state, or the new entity would
        // be dead from the start.
        EXPECT_FALSE(GetComponent<NDeleteComponent>(again)->IsDead());
        Delete(again);
    }
}

TEST_F(EntitySpawnTest, AComponentThatSavesNothingLeavesNoNode)
{
    Define("Crate.ndd", R"(<Crate><GUID GUID="70"/><Shield/><Delete/></Crate>)");
    Delete(Spawn({"Crate.ndd"}));
    const NDefNode& node = NSaveMgr::GetInstance()->GetEntityState(0x70).mNode;
    // The shield has nothing to save and gets no empty node, and the components after it must
    // still be written.
    EXPECT_TRUE(node.FindChild(0, Id("Shield")).IsNull());
    EXPECT_FALSE(node.FindChild(0, Id("Delete")).IsNull()); // its follower counts
}

TEST_F(EntitySpawnTest, TheRespawnComponentKeepsTheDefinitionList)
{
    Define("Enemy.ndd", R"(<Enemy><Respawn/></Enemy>)");
    Define("Extra.ndd", R"(<Extra><Health/></Extra>)");
    NEntity* enemy = Spawn({"Enemy.ndd", "Extra.ndd"});
    ASSERT_NE(enemy, nullptr);
    // The list must hold all the definitions of the spawn in their order, not just the file with
    // the "Respawn" block, since a rebuild starts from it.
    const NArray<NHashedString>& list = GetComponent<NRespawnComponent>(enemy)->GetDefinitions();
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list[1], Id("Extra.ndd"));
}

// Named values come from the definition; once the entity was deleted, its
// saved values win over the definition's, and a saved reference to another
// entity finds that entity's successor under the same GUID.
NDatum StoredDatum(NEntity* entity, const char* name)
{
    NDatum out;
    // EXPECT is used because the ASSERT macros need a function that returns nothing. A missing
    // name is reported with its text, and the caller's own check then runs on whatever "out"
    // holds.
    EXPECT_TRUE(GetComponent<NDataComponent>(entity)->GetDatum(Id(name), out)) << name;
    return out;
}

TEST_F(EntitySpawnTest, RespawningRebuildsTheComponentsFromTheDefinitions)
{
    Define("Enemy.ndd", R"(<Enemy>
  <Respawn/>
  <Probe/>
  <Data><Datum Name="Hits" Type="Int" Value="1"/></Data>
</Enemy>)");
    NEntity* enemy = Spawn({"Enemy.ndd"});
    ASSERT_NE(enemy, nullptr);
    const NHandle handle = enemy->GetHandle();
    // Moves the value away from the definition's 1, so that a rebuild can be told from a component
    // that was simply left alone.
    EXPECT_TRUE(GetComponent<NDataComponent>(enemy)->SetDatum(Id("Hits"), NDatum::MakeInt(5)));
    gSteps.clear();

    // Respawns in place: the entity and its handle stay while the components are rebuilt. The
    // steps show "load" and not "restore", so saved state plays no part and "Hits" goes from 5
    // back to 1. Components are fetched again afterwards, because earlier pointers may not outlast
    // the rebuild.
    GetComponent<NRespawnComponent>(enemy)->Respawn();

    EXPECT_EQ(enemy->GetHandle(), handle);
    EXPECT_EQ(StoredDatum(enemy, "Hits").AsInt(), 1);
    EXPECT_EQ(gSteps, (std::vector<std::string>{"load block", "postload"}));
    // One entry, not two: the rebuild must not add the definition to the list a second time.
    EXPECT_EQ(GetComponent<NRespawnComponent>(enemy)->GetDefinitions().GetCount(), 1u);
    // A respawn component that never saw a spawn has nothing to rebuild from.
    NEntity bare;
    CreateComponent<NRespawnComponent>(&bare)->Respawn();
    // With an empty definition list, Respawn() must leave the entity as it is; clearing it first
    // would lose the component for good.
    EXPECT_NE(GetComponent<NRespawnComponent>(&bare), nullptr);
}

TEST_F(EntitySpawnTest, DataValuesComeFromTheDefinitionAndBackFromSavedState)
{
    Define("Friend.ndd", R"(<Friend><GUID GUID="a1"/><Delete/></Friend>)");
    Define("Counter.ndd", R"(<Counter>
  <GUID GUID="a0"/>
  <Data>
    <Datum Name="Count" Type="Int" Value="7"/>
    <Datum Name="Speed" Type="FLOAT" Value="2"/>
    <Datum Name="Open" Type="Bool" Value=" Yes "/>
    <Datum Name="Spot" Type="Vec3" Value="4"/>
    <Datum Name="Label" Type="String" Value="Blue Door"/>
    <Datum Name="Kind" Type="HashedString" Value="SpawnTestKind"/>
    <Datum Name="Friend" Type="Handle" Value="000000a1"/>
    <Datum Name="Turn" Type="Quat" Value="1 2 3 4"/>
  </Data>
</Counter>)");
    // The friend is spawned first so that the counter's "Friend" value finds an entity with GUID
    // 0xA1. Its text is hexadecimal, and leading zeros do not matter.
    NEntity* oldFriend = Spawn({"Friend.ndd"});
    NEntity* counter = Spawn({"Counter.ndd"});
    ASSERT_TRUE(oldFriend && counter);

    EXPECT_EQ(StoredDatum(counter, "Count").GetTag(), NDatum::kInt);
    EXPECT_EQ(StoredDatum(counter, "Count").AsInt(), 7);
    EXPECT_EQ(StoredDatum(counter, "Speed").GetTag(), NDatum::kFloat);
    EXPECT_EQ(StoredDatum(counter, "Speed").AsFloat(), 2.0f);
    EXPECT_TRUE(StoredDatum(counter, "Open").AsBool());
    // The text has only one number; the missing parts of the vector become 0.
    EXPECT_EQ(StoredDatum(counter, "Spot").GetValue().vec3, Vec3(4, 0, 0));
    EXPECT_EQ(StoredDatum(counter, "Label").AsString(), "Blue Door");
    EXPECT_EQ(StoredDatum(counter, "Kind").AsHashedString(), Id("SpawnTestKind"));
    EXPECT_EQ(StoredDatum(counter, "Friend").AsHandle().Get(), oldFriend);
    // "Quat" is not a known type, so the value is empty, yet the name is still stored: StoredDatum
    // finds it.
    EXPECT_EQ(StoredDatum(counter, "Turn").GetTag(), NDatum::kEmpty);

    NDataComponent* data = GetComponent<NDataComponent>(counter);
    // Follows "Count" through the changes: 7 + 3 is 10, the float adds 0, and the division by zero
    // is refused and leaves 10. The restored counter must show that 10 and not the definition's 7.
    EXPECT_TRUE(data->AddDatum(Id("Count"), NDatum::MakeInt(3)));
    EXPECT_TRUE(data->AddDatum(Id("Count"), NDatum::MakeFloat(2.5f))); // reads the int field: 0
    EXPECT_FALSE(data->DivDatum(Id("Count"), NDatum::MakeInt(0)));
    Delete(counter);
    const NDefNode& saved = NSaveMgr::GetInstance()->GetEntityState(0xA0).mNode.FindChild(0, Id("Data"));
    ASSERT_FALSE(saved.IsNull());
    // All eight names are saved, including "Turn" with its empty value.
    EXPECT_EQ(saved.GetChildCount(), 8u);

    Delete(oldFriend);
    // The new friend has to exist before the counter returns, because the saved reference is
    // looked up by GUID while the counter is restored.
    NEntity* newFriend = Spawn({"Friend.ndd"});
    NEntity* restored = Spawn({"Counter.ndd"});
    ASSERT_TRUE(newFriend && restored);
    EXPECT_EQ(StoredDatum(restored, "Count").AsInt(), 10);
    EXPECT_EQ(StoredDatum(restored, "Label").AsString(), "Blue Door");
    EXPECT_EQ(StoredDatum(restored, "Friend").AsHandle().Get(), newFriend);
}

// The script's full-load lists run once the application was told and before
// the post-load pass, with the entity acting and the spawner as the other
// entity; "WithSerial" picks the lists by whether saved state was found.
TEST_F(EntitySpawnTest, TheScriptRunsItsFullLoadListsBetweenTheApplicationAndPostLoad)
{
    Define("Switch.ndd", R"(<Switch>
  <GUID GUID="90"/>
  <Probe/>
  <Script>
    <OnFullyLoaded><Action Text="step always"/></OnFullyLoaded>
    <OnFullyLoaded WithSerial="true"><Action Text="step restored"/></OnFullyLoaded>
    <OnFullyLoaded WithSerial="false"><Action Text="step fresh"/></OnFullyLoaded>
  </Script>
</Switch>)");
    Define("Spawner.ndd", R"(<Spawner><Health/></Spawner>)");
    // Spawned before the hook is set and without a probe, so it adds nothing to the steps compared
    // below.
    NEntity* spawner = Spawn({"Spawner.ndd"});
    ASSERT_NE(spawner, nullptr);
    SetEntitySpawnedHook(&RecordSpawned);

    // The spawn function is called directly in order to pass a spawner.
    NEntity* fresh = SpawnEntityFromDefinitions<NEntity>(Definitions({"Switch.ndd"}), spawner->GetHandle(),
                                                         kNoSpawnGuid);
    ASSERT_NE(fresh, nullptr);
    // The list without "WithSerial" runs in either case. This first spawn has no saved state, so
    // "false" matches and "true" is skipped; after the deletion it is the other way round.
    EXPECT_EQ(gSteps, (std::vector<std::string>{"load block", "app told", "script always", "script fresh",
                                                "postload"}));
    // Two script lines ran, so two pairs of handles are expected. ASSERT stops the test before the
    // indexing below if there are fewer.
    ASSERT_EQ(gStepHandles.size(), 2u);
    EXPECT_EQ(gStepHandles[0].first, fresh->GetHandle());
    EXPECT_EQ(gStepHandles[0].second, spawner->GetHandle());

    // This entity did not come from the fixture's Spawn, so it is deleted directly. The deletion
    // saves the state that makes the next spawn a restored one.
    DeleteEntity(fresh);
    gSteps.clear();
    NEntity* restored = Spawn({"Switch.ndd"});
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(gSteps, (std::vector<std::string>{"load block", "restore block", "app told", "script always",
                                                "script restored", "postload restored"}));
    EXPECT_TRUE(gStepHandles.back().second.IsNull()); // no spawner this time
}

// Deletion reserves the handle, tells the application before the state is
// saved, and then destroys the entity with its components.
std::vector<std::string> gDeletedSeen;
// The GUID 0x91 is fixed here and must match the one in Chest.ndd. The entity still exists while
// the hook runs, though it has already left the table.
void RecordDeleted(NEntity* entity)
{
    gDeletedSeen.push_back(gObjectGuids.Contains(entity) ? "still entered" : "unregistered");
    gDeletedSeen.push_back(NSaveMgr::GetInstance()->HasEntityState(0x91) ? "saved" : "not saved yet");
}

TEST_F(EntitySpawnTest, DeletingTellsTheApplicationAfterUnregisteringAndBeforeSaving)
{
    Define("Chest.ndd", R"(<Chest><GUID GUID="91"/><Probe/></Chest>)");
    NEntity* chest = Spawn({"Chest.ndd"});
    ASSERT_NE(chest, nullptr);
    // SetUp does not clear this list, so the test empties it before setting the hook.
    gDeletedSeen.clear();
    SetEntityDeletedHook(&RecordDeleted);
    Delete(chest);
    EXPECT_EQ(gDeletedSeen, (std::vector<std::string>{"unregistered", "not saved yet"}));
    // The state was absent during the hook and is present now, so it was saved after the
    // application had been told.
    EXPECT_TRUE(NSaveMgr::GetInstance()->HasEntityState(0x91));
}

TEST_F(EntitySpawnTest, DeletingNullDoesNothing)
{
    // Both functions must accept null and return without touching the table, so callers need no
    // check of their own.
    DeleteEntity(nullptr);
    SaveEntityState(nullptr);
    EXPECT_EQ(gObjectGuids.GetCount(), 0u);
}
} // namespace
