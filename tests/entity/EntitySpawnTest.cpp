/*
 * Spawns entities from small definitions that each test writes, then checks the class, components,
 * GUID, handle and saved state that result. A probe entity class and a probe component append to
 * one global step list, which lets tests compare the exact order of loading, restoring,
 * post-loading and the spawn hooks. Deleting an entity stores its state under its GUID, and a
 * later spawn with that GUID reads it back, so several tests run spawn, delete, spawn in that
 * order. GUID texts in the definitions are hexadecimal.
 */
#include "entity/EntitySpawn.h"

#include "components/NRespawnComponent.h"
#include "core/NHandleMgr.h"
#include "data/NSaveMgr.h"
#include "entity/ComponentAccess.h"
#include "entity/NDeleteComponent.h"
#include "entity/NGUIDComponent.h"
#include "entity/NRenderableComponent.h"
#include "physics/NPhysicsComponent.h"
#include "tests/entity/EntityTestFixture.h"
#include "ui/NDialogBackdrop.h"
#include "ui/NPopupBackdrop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// The texts of an event's "Action" entries, in list order.
std::vector<std::string> Actions(const NDefinedComponent* component, const char* event)
{
    std::vector<std::string> texts;
    const NDefNode& entries = component->GetEventEntries(Id(event));
    for (const NDefNode& entry : entries.GetChildren())
        texts.push_back(entry.GetAttribute(Id("Text")).GetText());
    return texts;
}

uint32_t GuidOf(NEntity* entity)
{
    const NGUIDComponent* guid = GetComponent<NGUIDComponent>(entity);
    // An entity without a GUID component reads as kNoSpawnGuid, so a test expecting a real GUID
    // fails on the comparison instead of dereferencing null.
    return guid != nullptr ? guid->GetGuid() : kNoSpawnGuid;
}

// Records the order of the hooks a spawn runs.
std::vector<std::string> gSteps;
// Overwritten by each probe load, so it describes the latest one.
bool gDeleteSeenAtLoad = false;

// The string is the type name that a definition's "Class" block gives to get this entity class.
class SpawnProbe : public NRTTIClass<NEntity, "SpawnTestProbe">
{
public:
    void OnSpawned() override { gSteps.push_back("OnSpawned"); }
};

class ProbeComponent : public NRTTIClass<NSerialComponent, "SpawnTestProbeComponent">
{
public:
    void Load(const NDefNode& block, NArray<NString>& strings, bool fromSave) override
    {
        NSerialComponent::Load(block, strings, fromSave);
        // Looks for a sibling component while this one is still loading, which shows whether
        // creation ran ahead of loading.
        gDeleteSeenAtLoad = GetComponent<NDeleteComponent>(GetOwner()) != nullptr;
        // The step tells the source and whether there was a block: "load block" comes from a
        // definition, "restore block" from saved state, and "restore null" would mean a restore
        // without a saved node.
        gSteps.push_back(std::string(fromSave ? "restore " : "load ") + (block.IsNull() ? "null" : "block"));
    }
    void PostLoad(NHandle, bool restored) override { gSteps.push_back(restored ? "postload restored" : "postload"); }
    NHashedString GetComponentName() const override { return Id("Probe"); }
    // Writing an attribute gives the probe something to save; a component that writes nothing gets
    // no node in the saved state.
    void Save(NDefNode& node, NArray<NString>&) override { node.SetAttribute(Id("Saved"), "yes"); }
};

NEntity* ProbeEntityCreator(NHashedString classId)
{
    // Null means the class is not this creator's, which leaves engine classes to the other
    // creators.
    return classId == SpawnProbe::StaticTypeId() ? new SpawnProbe() : nullptr;
}

NComponent* ProbeComponentCreator(NEntity* entity, NHashedString name)
{
    // Finding before creating keeps one probe per entity, even when both a definition and a saved
    // state name it.
    return name == Id("Probe") ? FindOrCreateComponent<ProbeComponent>(entity) : nullptr;
}

void RecordSpawned(NEntity*)
{
    // Installed only by the respawn test, so "app told" appears in no other test's steps.
    gSteps.push_back("app told");
}

class EntitySpawnTest : public EntityTestFixture
{
protected:
    void SetUp() override
    {
        EntityTestFixture::SetUp();
        // The step list is global and would otherwise carry over from the previous test.
        gSteps.clear();
        EntityCreatorList.Add(&ProbeEntityCreator);
        ComponentCreatorList.Add(&ProbeComponentCreator);
    }
    void TearDown() override
    {
        // The hook outlives the fixture object, so it is cleared here to keep later tests from
        // recording "app told".
        SetEntitySpawnedHook(nullptr);
        EntityTestFixture::TearDown();
    }
};

TEST_F(EntitySpawnTest, BlocksNamingOneClassConfigureOneComponentInBlockOrder)
{
    WriteDefinition("Hopper.ndd", {Node("Physics", {}, {EventBlock("OnLand", {"physics block"})}),
                                   Node("Jump", {}, {EventBlock("OnLand", {"jump block"})})});
    WriteDefinition("Heavy.ndd", {Node("Gravity", {}, {EventBlock("OnLand", {"second file"})})});

    NEntity* entity = Spawn({"Hopper.ndd", "Heavy.ndd"});

    ASSERT_NE(entity, nullptr);
    NPhysicsComponent* physics = GetComponent<NPhysicsComponent>(entity);
    ASSERT_NE(physics, nullptr);
    // "Physics", "Jump" and "Gravity" all lead to NPhysicsComponent, so three blocks in two files
    // leave one component, whose entries are added up rather than replaced.
    EXPECT_EQ(entity->GetComponentMap().GetCount(), 1u);
    EXPECT_EQ(Actions(physics, "OnLand"), (std::vector<std::string>{"physics block", "jump block", "second file"}));
    EXPECT_EQ(entity->GetDefinitionIds().GetCount(), 2u);
    EXPECT_EQ(gObjectGuids.Find(entity), kNoSpawnGuid);
}

TEST_F(EntitySpawnTest, EveryComponentOfADefinitionExistsBeforeAnyLoads)
{
    // The probe's block comes first, so it loads before "Delete" would be
    // created if creation and loading were one pass.
    WriteDefinition("Probe.ndd", {Node("Probe"), Node("Class", {{"Name", "SpawnTestProbe"}}), Node("Delete")});
    NEntity* entity = Spawn({"Probe.ndd"});
    ASSERT_NE(entity, nullptr);
    EXPECT_TRUE(gDeleteSeenAtLoad);
    // "OnSpawned" comes last, after the components are post-loaded, and "postload" without
    // "restored" shows that no saved state was used.
    EXPECT_EQ(gSteps, (std::vector<std::string>{"load block", "postload", "OnSpawned"}));
}

TEST_F(EntitySpawnTest, TheLastClassNameOverTheListPicksTheClass)
{
    // The second "Class" block has no name and must not wipe out the first one's choice.
    WriteDefinition("Dialog.ndd", {Node("Class", {{"Name", "NDialogBackdrop"}}), Node("Class")});
    // The lower-case spelling still has to find NPopupBackdrop, so class names match regardless of
    // case.
    WriteDefinition("Popup.ndd", {Node("Class", {{"Name", "npopupbackdrop"}})});
    WriteDefinition("Plain.ndd", {Node("Health")});
    WriteDefinition("Unnamed.ndd", {Node("Class", {{"Name", ""}})});
    WriteDefinition("NullName.ndd", {Node("Class", {{"Name", "NULL"}})});

    EXPECT_NE(Spawn<NPopupBackdrop>({"Dialog.ndd", "Popup.ndd"}), nullptr);
    EXPECT_NE(Spawn<NDialogBackdrop>({"Popup.ndd", "Dialog.ndd"}), nullptr);
    EXPECT_NE(Spawn<NDialogBackdrop>({"Plain.ndd"}), nullptr);
    // Another class than asked for: null, the entity stays spawned.
    const uint32_t before = gObjectGuids.GetCount();
    EXPECT_EQ(SpawnEntityFromDefinition<NDialogBackdrop>(Id("Popup.ndd"), NHandle(), kNoSpawnGuid), nullptr);
    EXPECT_EQ(gObjectGuids.GetCount(), before + 1);
    // The typed spawn returned null, so no pointer to the new entity is at hand. The loop finds it
    // among the registered entities and adds it to mSpawned, skipping those already listed.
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
    WriteDefinition("Crate.ndd", {Node("Health")});
    // One missing file refuses the whole list, even though the first file exists, and no entity
    // stays registered.
    EXPECT_EQ(Spawn({"Crate.ndd", "Missing.ndd"}), nullptr);
    EXPECT_EQ(gObjectGuids.GetCount(), 0u);
    EXPECT_NE(Spawn({"Crate.ndd"}), nullptr);
}

TEST_F(EntitySpawnTest, AClassNoCreatorKnowsIsRefusedAtOnceAndLogged)
{
    WriteDefinition("Typo.ndd", {Node("Class", {{"Name", "NEntitty"}}), Node("GUID", {{"GUID", "33"}})});
    // Reserves a handle for the GUID the definition names, to check that the refused spawn leaves
    // the reservation in place.
    NHandleMgr::GetInstance()->ReserveHandle(0x33, 0);
    const NHandle reserved = NHandleMgr::GetInstance()->GetHandleForGuid(0x33);

    EXPECT_EQ(Spawn({"Typo.ndd"}), nullptr);

    EXPECT_EQ(gObjectGuids.GetCount(), 0u);
    EXPECT_EQ(NHandleMgr::GetInstance()->GetReservedGuid(reserved.GetNumber()), 0x33u);
    EXPECT_NE(LogText().find("unknown class \"NEntitty\""), std::string::npos) << LogText();
}

TEST_F(EntitySpawnTest, GuidsComeFromTheDefinitionsOrAreDrawn)
{
    WriteDefinition("Auto.ndd", {Node("GUID", {{"GUID", "assign"}})});
    WriteDefinition("Fixed.ndd", {Node("GUID", {{"GUID", "1F"}})});
    WriteDefinition("Override.ndd", {Node("GUID", {{"GUID", "assign"}}), Node("GUID", {{"GUID", "40"}})});

    // "assign" draws GUIDs upwards from 0xC0000000, so two spawns of one definition get
    // neighbouring values.
    EXPECT_EQ(GuidOf(Spawn({"Auto.ndd"})), 0xC0000000u);
    EXPECT_EQ(GuidOf(Spawn({"Auto.ndd"})), 0xC0000001u);
    NEntity* fixed = Spawn({"Fixed.ndd"});
    EXPECT_EQ(GuidOf(fixed), 0x1Fu);
    EXPECT_EQ(gObjectGuids.Find(fixed), 0x1Fu);
    EXPECT_EQ(FindObjectByGuid(0x1F), fixed);
    EXPECT_EQ(FindObjectByGuid(0x77), nullptr);
    // Within one definition the later explicit "40" wins over the earlier "assign".
    EXPECT_EQ(GuidOf(Spawn({"Override.ndd"})), 0x40u);
    // A GUID given to the spawn makes the GUID component before the blocks load.
    WriteDefinition("Bare.ndd", {Node("Health")});
    EXPECT_EQ(GuidOf(Spawn({"Bare.ndd"}, 0x55)), 0x55u);

    // Each case lists the definitions, the GUID given to the spawn and the GUID expected to be
    // claimed. "assign" alone claims none, and after "1F" it leaves 0x1F standing; a later
    // explicit "40" replaces 0x1F; a given 0x99 beats the definition's 0x1F.
    const struct
    {
        std::initializer_list<const char*> definitions;
        uint32_t given;
        uint32_t claim;
    } cases[] = {
        {{"Auto.ndd"}, kNoSpawnGuid, kNoSpawnGuid},
        {{"Fixed.ndd", "Auto.ndd"}, kNoSpawnGuid, 0x1F},
        {{"Fixed.ndd", "Override.ndd"}, kNoSpawnGuid, 0x40},
        {{"Fixed.ndd"}, 0x99, 0x99},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveSpawnGuid(Definitions(c.definitions), c.given), c.claim);
}

TEST_F(EntitySpawnTest, ARespawnUnderTheSameGuidTakesTheOldHandleNumberBeforeLoading)
{
    WriteDefinition("Door.ndd", {Node("GUID", {{"GUID", "2a"}}), Node("Probe"), Node("Delete")});
    NEntity* first = Spawn({"Door.ndd"});
    ASSERT_NE(first, nullptr);
    const NHandle old = first->GetHandle();
    // Deleting saves the probe's state under 0x2A and empties the handle, which sets up the
    // restore below.
    Delete(first);
    EXPECT_EQ(old.Get(), nullptr);

    // Drops the first spawn's steps so that the list holds the second spawn alone.
    gSteps.clear();
    SetEntitySpawnedHook(&RecordSpawned);
    NEntity* second = Spawn({"Door.ndd"});
    ASSERT_NE(second, nullptr);
    // The handle kept from the first entity equals the new one's and resolves to it, so references
    // held across the respawn work again.
    EXPECT_EQ(second->GetHandle(), old);
    EXPECT_EQ(old.Get(), second);
    // Restored from the first one's saved state, then told, then post-loaded.
    EXPECT_EQ(gSteps,
              (std::vector<std::string>{"load block", "restore block", "app told", "postload restored"}));
}

TEST_F(EntitySpawnTest, APermanentDeathKeepsAnExplicitGuidFromComingBack)
{
    WriteDefinition("Boss.ndd", {Node("GUID", {{"GUID", "B0"}}), Node("Delete"), Node("Probe"), Node("Health")});
    NEntity* boss = Spawn({"Boss.ndd"});
    ASSERT_NE(boss, nullptr);
    // This only marks the death as permanent; the entity is removed and its state written by the
    // next call.
    GetComponent<NDeleteComponent>(boss)->Delete(true);
    Delete(boss);

    const NEntitySaveState& state = NSaveMgr::GetInstance()->GetEntityState(0xB0);
    EXPECT_EQ(state.mNode.FindChild(0, Id("Delete")).GetAttribute(Id("Dead")), "true");
    // Only components that are saved after a permanent deletion are written.
    EXPECT_TRUE(state.mNode.FindChild(0, Id("Probe")).IsNull());
    // No GUID is passed, so 0xB0 has to be read from the definition to find the "Dead" mark.
    EXPECT_FALSE(CanSpawnEntity(Definitions({"Boss.ndd"}), kNoSpawnGuid));
    EXPECT_EQ(Spawn({"Boss.ndd"}), nullptr);
}

TEST_F(EntitySpawnTest, APermanentDeathOfAnAutomaticGuidDropsItsState)
{
    WriteDefinition("Toy.ndd", {Node("GUID", {{"GUID", "assign"}}), Node("Delete"), Node("Probe")});
    NEntity* kept = Spawn({"Toy.ndd"});
    NEntity* dropped = Spawn({"Toy.ndd"});
    ASSERT_TRUE(kept && dropped);
    // Both GUIDs are read before the deletions, since the entity pointers cannot be used
    // afterwards.
    const uint32_t keptGuid = GuidOf(kept);
    const uint32_t droppedGuid = GuidOf(dropped);
    Delete(kept);
    GetComponent<NDeleteComponent>(dropped)->Delete(true);
    // The mark alone already rules out saving. Unlike the explicit GUID in the test above, a drawn
    // one leaves no "Dead" record behind.
    EXPECT_FALSE(ShouldSaveEntityState(dropped));
    Delete(dropped);

    EXPECT_TRUE(NSaveMgr::GetInstance()->HasEntityState(keptGuid));
    EXPECT_EQ(NSaveMgr::GetInstance()->GetEntityState(keptGuid).mNode.FindChild(0, Id("Probe")).GetAttribute(
                  Id("Saved")),
              "yes");
    EXPECT_FALSE(NSaveMgr::GetInstance()->HasEntityState(droppedGuid));
}

TEST_F(EntitySpawnTest, SavedStateCreatesMissingComponentsAndLoadsTheRestWithTheNullNode)
{
    NEntitySaveState saved;
    saved.mNode.AddChild(Node("Probe"));
    // Plants a state for 0x60 that holds only a "Probe" node, while the definition names no probe.
    // The component can therefore come only from the saved state, which is why the steps contain
    // no "load block".
    NSaveMgr::GetInstance()->GetDefaultPackage().mEntityStates.FindOrInsert(0x60) = saved;
    WriteDefinition("Lamp.ndd", {Node("GUID", {{"GUID", "60"}}), Node("Renderable")});

    NEntity* lamp = Spawn({"Lamp.ndd"});
    ASSERT_NE(lamp, nullptr);
    EXPECT_NE(GetComponent<ProbeComponent>(lamp), nullptr);
    EXPECT_EQ(gSteps, (std::vector<std::string>{"restore block", "postload restored"}));
}

TEST_F(EntitySpawnTest, AHiddenRenderableComesBackHidden)
{
    WriteDefinition("Lamp.ndd", {Node("GUID", {{"GUID", "61"}}), Node("Render")});
    NEntity* lamp = Spawn({"Lamp.ndd"});
    ASSERT_NE(lamp, nullptr);
    // Hidden before the deletion, so that the saved state carries the flag into the second spawn.
    GetComponent<NRenderableComponent>(lamp)->SetVisible(false);
    Delete(lamp);

    NEntity* again = Spawn({"Lamp.ndd"});
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(GetComponent<NRenderableComponent>(again)->IsVisible());
}

TEST_F(EntitySpawnTest, AComponentThatSavesNothingLeavesNoNode)
{
    WriteDefinition("Crate.ndd", {Node("GUID", {{"GUID", "70"}}), Node("Health"), Node("Delete")});
    Delete(Spawn({"Crate.ndd"}));
    const NDefNode& node = NSaveMgr::GetInstance()->GetEntityState(0x70).mNode;
    // FindChild gives the null node for a name that is absent, so this shows that "Health" was
    // left out of the state.
    EXPECT_TRUE(node.FindChild(0, Id("Health")).IsNull());
    EXPECT_FALSE(node.FindChild(0, Id("Delete")).IsNull()); // its follower counts
}

TEST_F(EntitySpawnTest, TheRespawnComponentKeepsTheDefinitionList)
{
    WriteDefinition("Enemy.ndd", {Node("Respawn")});
    WriteDefinition("Extra.ndd", {Node("Health")});
    NEntity* enemy = Spawn({"Enemy.ndd", "Extra.ndd"});
    ASSERT_NE(enemy, nullptr);
    const NArray<NHashedString>& list = GetComponent<NRespawnComponent>(enemy)->GetDefinitions();
    // The "Respawn" block sits in the first file, yet the component's list also holds the file
    // after it, in spawn order.
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list[1], Id("Extra.ndd"));
}

TEST_F(EntitySpawnTest, DeletingNullDoesNothing)
{
    // Both calls must accept null and return without registering anything.
    DeleteEntity(nullptr);
    SaveEntityState(nullptr);
    EXPECT_EQ(gObjectGuids.GetCount(), 0u);
}
} // namespace
