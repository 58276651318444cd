// What the game registers at start-up besides its chain entries: its
// components, the length units, the capsule sort and the material creator.

#include "game/GameCallbackComponents.h"
#include "game/GameChains.h"

#include "data/NDefCache.h"
#include "entity/ComponentAccess.h"
#include "entity/EntitySpawn.h"
#include "entity/NEntity.h"
#include "physics/NSpatialComponent.h"
#include "render/NRenderable.h"
#include "tests/game/BrackwinAppFixture.h"
#include "tests/support/DefinitionFiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Runs the app's pre-initialisation and then reads its results back through the engine's global
// tables and hooks. Component tests write a small definition file into the fixture's home folder
// and spawn an entity from it, so a block travels the whole way from file to component. The sort
// test needs no files: it builds entities and meshes on the stack and feeds the camera through a
// replaced read hook. Entities made by Spawn belong to the test, which deletes them at its end.
class GameRegistrationsTest : public BrackwinAppTest
{
protected:
    GameRegistrationsTest()
    {
        // The tests register nothing themselves; what they find in the tables comes from the
        // start-up code.
        mApp->preinit();
        // Makes the home folder a stream source, so a definition written there is found by its
        // bare file name.
        NStreamMgr::GetInstance()->AddDirectorySource(mHome.Path().c_str());
    }
    // The definition cache is a singleton, so it would outlive the test. It is dropped here,
    // before the base fixture's destructor runs.
    ~GameRegistrationsTest() override { NDefCache::DestroyInstance(); }

    // The file name serves twice: as the name on disk and, hashed, as the id under which the
    // definition list looks it up.
    NEntity* Spawn(const char* file, std::initializer_list<NDefNode> blocks)
    {
        WriteDefinitionFile(mHome, file, blocks);
        NDefinitionList list;
        list.Add(Id(file));
        return SpawnEntityFromDefinitions<NEntity>(list, NHandle(), kNoSpawnGuid);
    }
};

// Answers true, the opposite of an empty callback list, so the test can tell that the list really
// called it.
bool Pocketed(NEntity*, NEntity*)
{
    return true;
}

TEST_F(GameRegistrationsTest, RepeatedBlocksShareOneComponent)
{
    // Each block stands twice, so one component per name (two) differs from one per block (four).
    NEntity* toy = Spawn("Toy.ndd", {Node("Pocketable"), Node("Volatile"), Node("Pocketable"), Node("Volatile")});
    ASSERT_NE(toy, nullptr);
    PocketableComponent* pocketable = GetComponent<PocketableComponent>(toy);
    VolatileComponent* blastable = GetComponent<VolatileComponent>(toy);
    ASSERT_NE(pocketable, nullptr);
    ASSERT_NE(blastable, nullptr);
    uint32_t count = 0;
    // Walks the whole map instead of looking up by type, because a lookup would return one
    // component even if there were duplicates.
    for (auto* node = toy->GetComponentMap().GetFirst(); node != nullptr; node = node->Successor())
        count += node->GetValue()->IsA(PocketableComponent::StaticTypeId()) ||
                 node->GetValue()->IsA(VolatileComponent::StaticTypeId());
    EXPECT_EQ(count, 2u);
    // Creating by name a component the entity already has hands back the existing one.
    EXPECT_EQ(CreateComponentByName(toy, Id("Pocketable")), pocketable);

    // The component name is the block's word, while the type id is the class's name: "Pocketable"
    // against "PocketableComponent".
    EXPECT_EQ(pocketable->GetComponentName(), Id("Pocketable"));
    EXPECT_EQ(blastable->GetComponentName(), Id("Volatile"));
    EXPECT_EQ(pocketable->GetTypeId(), Id("PocketableComponent"));
    EXPECT_TRUE(blastable->IsA(NSerialComponent::StaticTypeId()));
    EXPECT_FALSE(blastable->IsA(PocketableComponent::StaticTypeId()));
    // A fresh list answers false; an entity's callback answers for it.
    EXPECT_FALSE(pocketable->GetCallbacks().InvokeUntilResult(toy, nullptr));
    pocketable->GetCallbacks().Add(&Pocketed);
    EXPECT_TRUE(pocketable->GetCallbacks().InvokeUntilResult(toy, nullptr));
    DeleteEntity(toy);
}

TEST_F(GameRegistrationsTest, TheComponentTableIsFilledOnTheFirstRequestOnly)
{
    // Pre-initialisation has already run and left the table empty. The single request for "Idle"
    // below fills in all five names, not just its own.
    EXPECT_EQ(gGameComponentRegistry.GetFirst(), nullptr);
    NEntity entity;
    NComponent* idle = CreateGameComponent(&entity, Id("Idle"));
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->GetTypeId(), Id("IdleComponent"));
    std::vector<NHashedString> names;
    for (auto* node = gGameComponentRegistry.GetFirst(); node != nullptr; node = node->Successor())
        names.push_back(node->GetKey());
    // Five entries, and five different names found below, together mean the table holds these and
    // nothing else.
    EXPECT_EQ(names.size(), 5u);
    for (const char* name : {"BrackwinPlayerController", "CapsuleToyController", "Pocketable", "Volatile", "Idle"})
        EXPECT_NE(gGameComponentRegistry.FindNode(Id(name)), nullptr) << name;
    // An engine block name is none of the game's.
    EXPECT_EQ(CreateGameComponent(&entity, Id("Spatial")), nullptr);
}

TEST_F(GameRegistrationsTest, LengthUnitsAreInches)
{
    // Spelling may vary in case and number. A mile is 5280 feet of 12 inches, 63360; an unknown
    // name such as "Furlong" gives 1 and so leaves a length unscaled.
    const struct
    {
        const char* unit;
        float scale;
    } cases[] = {
        {"Inch", 1.0f},       {"inches", 1.0f},     {"Foot", 12.0f},     {"FEET", 12.0f},   {"Yard", 36.0f},
        {"yards", 36.0f},     {"Mile", 63360.0f},   {"Miles", 63360.0f}, {"Meter", 3937.0f}, {"meters", 3937.0f},
        {"Metre", 3937.0f},   {"metres", 3937.0f},  {"cm", 1.0f},        {"Furlong", 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(ConvertUnits(Id(c.unit)), c.scale) << c.unit;

    // A spatial block in metres lands 3937 inches per metre away.
    NEntity* entity = Spawn("Placed.ndd", {Node("Spatial", {{"Units", "metres"}},
                                                {Node("Position", {}, {Node("Vector", {{"X", "2"}})})})});
    ASSERT_NE(entity, nullptr);
    EXPECT_FLOAT_EQ(GetComponent<NSpatialComponent>(entity)->GetCurrent().mPosition.x, 7874.0f);
    DeleteEntity(entity);
}

TEST_F(GameRegistrationsTest, TheGameKnowsNoMaterialAndNoScriptWordOfItsOwn)
{
    NHashedString material = Id("CapsuleMaterial");
    EXPECT_EQ(CreateGameMaterial(&material, Node("Material")), nullptr);
    // The game's creator is expected as the last entry, behind whatever was added before it.
    EXPECT_EQ(MaterialCreatorList[MaterialCreatorList.GetCount() - 1], &CreateGameMaterial);
    NArray<NString> words;
    NHashedString verb = Id("pocket");
    bool result = false;
    EXPECT_FALSE(RunVerbHandlers(&verb, words, NHandle(), NHandle()));
    EXPECT_FALSE(RunConditionHandlers(&result, &verb, words, NHandle(), NHandle()));
}

// A renderable fed by an entity whose spatial component stands at x.
struct Capsule
{
    // Builds the chain the sort follows: mesh to parameter source, to its owner, to the owner's
    // spatial component. The position goes into the render state, which is where the sort must
    // read it.
    explicit Capsule(float x)
    {
        NSpatialComponent* spatial = CreateComponent<NSpatialComponent>(&entity);
        spatial->GetRender().mPosition = Vec3(x, 0.0f, 0.0f);
        mesh.AddParamSource(&feeder);
        feeder.mOwner = &entity;
    }

    struct Feeder : NShaderParamSource
    {
        NRTTIBase* GetOwner() override { return mOwner; }
        NRTTIBase* mOwner = nullptr;
    };

    // Declaration order matters: the mesh points to the feeder and the feeder to the entity, so
    // destruction in reverse order removes each user before what it uses.
    NEntity entity;
    Feeder feeder;
    NMesh mesh;
};

// ReadView copies this out on each call, so changing it between two comparisons moves the camera
// for the second.
NGameCameraView gView;

bool ReadView(NGameCameraView& out)
{
    out = gView;
    return true;
}

TEST_F(GameRegistrationsTest, CapsulesSortBackToFrontFromTheCamera)
{
    const NRenderGroup::CompareFn sort = RenderGroupCallbackMap.Find(Id("Sort Capsules"));
    ASSERT_EQ(sort, &SortCapsules);
    Capsule nearer(10.0f);
    Capsule farther(30.0f);
    Capsule level(10.0f);
    NRenderableInterface* a = &nearer.mesh;
    NRenderableInterface* b = &farther.mesh;
    NRenderableInterface* c = &level.mesh;
    // Has no parameter source, so nothing leads from it to an entity.
    NMesh plain;
    NRenderableInterface* p = &plain;

    // Without a camera: the engine's order.
    EXPECT_EQ(sort(&a, &b, gNullNameId), NRenderGroup::DefaultCompare(&a, &b, gNullNameId));

    // From the origin looking along +x, a capsule's depth is simply its x: 10 for a and c, 30 for
    // b.
    gView.mPosition = Vec3(0.0f, 0.0f, 0.0f);
    gView.mForward = Vec3(1.0f, 0.0f, 0.0f);
    gView.mLeft = Vec3(0.0f, 1.0f, 0.0f);
    GetGameCameraAccess().read = &ReadView;
    // As with qsort, the arguments are pointers to the elements and 1 puts the first behind the
    // second: depth 10 comes after depth 30.
    EXPECT_EQ(sort(&a, &b, gNullNameId), 1);  // the farther first
    EXPECT_EQ(sort(&b, &a, gNullNameId), -1);
    EXPECT_EQ(sort(&a, &c, gNullNameId), -1); // equal depths: -1 both ways
    EXPECT_EQ(sort(&c, &a, gNullNameId), -1);
    // Looking the other way turns the order round.
    gView.mForward = Vec3(-1.0f, 0.0f, 0.0f);
    // The depths are now -10 and -30, so a has become the farther of the two and goes first.
    EXPECT_EQ(sort(&a, &b, gNullNameId), -1);
    // A renderable that leads to no spatial component keeps the engine's order.
    EXPECT_EQ(sort(&a, &p, gNullNameId), NRenderGroup::DefaultCompare(&a, &p, gNullNameId));
}
} // namespace
