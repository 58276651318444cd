// The game's application: its start-up hooks into the engine, its names,
// version and defaults, its fixed step, and the services it connects.

#include "game/BrackwinApp.h"
#include "game/BrackwinPlayer.h"

#include "components/GameplayAppServices.h"
#include "components/NBasingComponent.h"
#include "components/NHealthComponent.h"
#include "data/NDefCache.h"
#include "entity/ComponentAccess.h"
#include "entity/EntitySpawn.h"
#include "entity/NAchievementsComponent.h"
#include "entity/NDataComponent.h"
#include "entity/NDeleteComponent.h"
#include "entity/NEntity.h"
#include "physics/NCollisionComponent.h"
#include "physics/NPhysicsComponent.h"
#include "physics/NPlayerControllerComponent.h"
#include "physics/NSpatialComponent.h"
#include "app/EngineSettings.h"
#include "core/NNoiseGenerator.h"
#include "game/GameAudio.h"
#include "tests/game/BrackwinAppFixture.h"
#include "tests/support/DefinitionFiles.h"
#include "tests/support/ServiceFakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The handlers below are registered by address and carry no state of their own, so they write what
// they saw here. The list outlives a test, so a test that reads it clears it first.
std::vector<std::string> gRecord;

// "probe": whether the acting entity still exists and how many objects the game holds.
void ProbeVerb(const NArray<NString>&, NHandle acting, NHandle)
{
    // The handle stops resolving once its entity is deleted, so a line may be run for an entity
    // that is gone.
    const bool alive = Cast<NEntity>(acting) != nullptr;
    gRecord.push_back(std::string(alive ? "alive " : "gone ") +
                      std::to_string(NBaseGame::GetInstance()->GetObjects().GetCount()));
}

// Returning false for a verb that is not its own lets the chain go on to the next handler; true
// means the line was taken.
bool ProbeHandler(NHashedString* verb, NArray<NString>& tokens, NHandle acting, NHandle other)
{
    if (*verb != Id("probe"))
        return false;
    ProbeVerb(tokens, acting, other);
    return true;
}

// Token 0 is the verb itself, so "pocket self" records "game pocket". It must be called with at
// least one token.
void GameVerb(const NArray<NString>& tokens, NHandle, NHandle)
{
    gRecord.push_back(std::string("game ") + tokens[0].GetText());
}

// It answers true so that its result can be told from the engine's false answer in the same test.
bool GameCondition(NArray<NString>&, NHandle, NHandle)
{
    gRecord.push_back("game condition");
    return true;
}

// An entity that already has a data component gets that one back, which lets a test compare
// pointers.
NComponent* GameComponent(NEntity* entity)
{
    return FindOrCreateComponent<NDataComponent>(entity);
}

TEST_F(BrackwinAppTest, DeferredLinesRunAtTheEndOfTheFixedStepAfterTheDeadAreDeleted)
{
    gRecord.clear();
    VerbHandlerList.Add(&ProbeHandler);
    NEntity* doomed = new NEntity();
    // The entity is only marked here: it still joins the game and gets a deferred line below, and
    // is deleted during the fixed step.
    CreateComponent<NDeleteComponent>(doomed)->Delete(false);
    NEntity* survivor = new NEntity();
    mApp->AddObject(doomed);
    mApp->AddObject(survivor);
    // The doomed entity's line is queued first. Were the lines run before the deletions, the
    // record would read "alive 2" twice; "gone 1" shows that the object had already left the list
    // when the first line ran.
    DeferCommandText(NString("probe"), doomed->GetHandle(), NHandle());
    DeferCommandText(NString("probe"), survivor->GetHandle(), NHandle());
    EXPECT_TRUE(gRecord.empty());

    mApp->FixedUpdate();
    EXPECT_EQ(gRecord, (std::vector<std::string>{"gone 1", "alive 1"}));
    EXPECT_EQ(gDeferredCommands.GetCount(), 0u);
    // Each line runs once.
    mApp->FixedUpdate();
    EXPECT_EQ(gRecord.size(), 2u);
    mApp->DeleteAllObjects(false);
}

TEST_F(BrackwinAppTest, PreinitAppendsTheGameEntriesAfterTheEngines)
{
    mApp->preinit();
    // The checks below index GetCount() - 2, which would wrap around with fewer than two entries.
    ASSERT_GE(VerbHandlerList.GetCount(), 2u);
    EXPECT_EQ(EntityCreatorList[EntityCreatorList.GetCount() - 1], &CreateGameEntity);
    EXPECT_EQ(ComponentCreatorList[ComponentCreatorList.GetCount() - 1], &CreateGameComponent);
    EXPECT_EQ(VerbHandlerList[VerbHandlerList.GetCount() - 1], &DispatchGameVerb);
    // The order matters: handlers are asked from the front, so a verb that both know is taken by
    // the engine before the game sees it.
    EXPECT_EQ(VerbHandlerList[VerbHandlerList.GetCount() - 2], &DispatchEngineVerb);
    EXPECT_EQ(ConditionHandlerList[ConditionHandlerList.GetCount() - 1], &EvaluateGameCondition);
    // The collision library answers its services.
    EXPECT_NE(GetVerbServices().physics, nullptr);
    EXPECT_NE(GetScriptServices().physics, nullptr);

    // With the game's tables empty, a verb the engine lacks does nothing.
    NArray<NString> tokens;
    // The token list holds the verb as well as its arguments, as it would for a parsed line.
    tokens.Add(NString("pocket"));
    NHashedString pocket = Id("pocket");
    EXPECT_FALSE(RunVerbHandlers(&pocket, tokens, NHandle(), NHandle()));
    bool result = false;
    EXPECT_FALSE(RunConditionHandlers(&result, &pocket, tokens, NHandle(), NHandle()));
    EXPECT_EQ(CreateEntityOfClass(Id("BrackwinTable")), nullptr);
    // The player's class is the game's.
    NEntity* player = CreateEntityOfClass(Id("BrackwinPlayer"));
    // The creator returns a plain NEntity pointer, so the cast is what proves the class. The
    // player was never added to the application, so the test deletes it.
    EXPECT_NE(DynamicCast<BrackwinPlayer>(player), nullptr);
    delete player;
}

TEST_F(BrackwinAppTest, NamesBothKnowGoToTheEngineAndTheRestToTheGame)
{
    gRecord.clear();
    mApp->preinit();
    // The engine has its own "set" and "grounded". The game's entries under these names are bait:
    // if one were reached, it would show up in gRecord.
    gGameVerbRegistry.FindOrInsert(Id("set")) = &GameVerb;
    gGameVerbRegistry.FindOrInsert(Id("pocket")) = &GameVerb;
    gGameConditionRegistry.FindOrInsert(Id("grounded")) = &GameCondition;
    gGameConditionRegistry.FindOrInsert(Id("pocketed")) = &GameCondition;
    gGameComponentRegistry.FindOrInsert(Id("Pocketable")) = &GameComponent;
    gGameEntityRegistry.FindOrInsert(Id("CapsuleToy")) = [] { return new NEntity(); };

    NEntity entity;
    NDataComponent* data = CreateComponent<NDataComponent>(&entity);
    ExecuteCommandText(NString("set self Count 2"), entity.GetHandle(), NHandle());
    ExecuteCommandText(NString("pocket self"), entity.GetHandle(), NHandle());
    NDatum value;
    // Nothing declared Count beforehand, so finding it shows that the engine's "set" ran, while
    // the record below shows that the game's did not.
    EXPECT_TRUE(data->GetDatum(Id("Count"), value));
    EXPECT_EQ(gRecord, (std::vector<std::string>{"game pocket"}));

    gRecord.clear();
    NArray<NString> tokens;
    bool result = false;
    NHashedString grounded = Id("grounded");
    NHashedString pocketed = Id("pocketed");
    // The return value says that a handler knew the name, and the result carries its answer. The
    // engine knows "grounded" and answers false here; the game's handler would have answered true.
    EXPECT_TRUE(RunConditionHandlers(&result, &grounded, tokens, entity.GetHandle(), NHandle()));
    EXPECT_FALSE(result);
    EXPECT_TRUE(RunConditionHandlers(&result, &pocketed, tokens, entity.GetHandle(), NHandle()));
    EXPECT_TRUE(result);
    EXPECT_EQ(gRecord, (std::vector<std::string>{"game condition"}));

    // The game's creator hands back the entity's existing data component, so the same pointer
    // shows both that the table was used and that no second component was made.
    EXPECT_EQ(CreateComponentByName(&entity, Id("Pocketable")), data);
    NEntity* toy = CreateEntityOfClass(Id("CapsuleToy"));
    EXPECT_NE(toy, nullptr);
    delete toy;
}

// The entity must exist and have a data component, as neither is checked.
int32_t Count(NEntity* entity)
{
    NDatum value;
    GetComponent<NDataComponent>(entity)->GetDatum(Id("Count"), value);
    return value.AsInt();
}

// The verbs whose components are built answer in the program: "respawn"
// rebuilds its target, "runfunctiononattachments" reaches the riders.
TEST_F(BrackwinAppTest, PreinitConnectsTheRespawnAndBasingVerbs)
{
    mApp->preinit();
    // The source has to be in place before the spawns below, which look up the definitions by file
    // name in this folder.
    NStreamMgr::GetInstance()->AddDirectorySource(mHome.Path().c_str());
    // Both entities start with a Count of 1, so the later values 5 and 7 can only come from a
    // command.
    const NDefNode count = Node("Data", {}, {Node("Datum", {{"Name", "Count"}, {"Type", "Int"}, {"Value", "1"}})});
    WriteDefinitionFile(mHome, "RespawnProbe.ndd", {Node("Respawn"), Node("Basing"), count});
    // Self inside the function is the entity whose script runs it, so Mark changes the rider even
    // though the command is given to the base.
    const NDefNode mark = Node("Function", {{"Name", "Mark"}}, {Node("Action", {{"Text", "set Self Count 7"}})});
    WriteDefinitionFile(mHome, "RiderProbe.ndd", {Node("Basing"), count, Node("Script", {}, {mark})});
    NDefinitionList baseList;
    baseList.Add(Id("RespawnProbe.ndd"));
    NDefinitionList riderList;
    riderList.Add(Id("RiderProbe.ndd"));
    NEntity* base = SpawnEntityFromDefinitions<NEntity>(baseList, NHandle(), kNoSpawnGuid);
    NEntity* rider = SpawnEntityFromDefinitions<NEntity>(riderList, NHandle(), kNoSpawnGuid);
    ASSERT_TRUE(base != nullptr && rider != nullptr);

    // Count is first moved away from its defined value. It goes from 1 to 5 and back to 1, and
    // without this step the check would pass even if "respawn" did nothing.
    ExecuteCommandText(NString("set Self Count 5"), base->GetHandle(), NHandle());
    ExecuteCommandText(NString("respawn Self"), base->GetHandle(), NHandle());
    EXPECT_EQ(Count(base), 1);

    // The command below names no rider: it finds the rider through the base set here.
    NBasingComponent::SetBase(GetComponent<NBasingComponent>(rider), base->GetHandle());
    ExecuteCommandText(NString("runfunctiononattachments Mark"), base->GetHandle(), NHandle());
    EXPECT_EQ(Count(rider), 7);

    DeleteEntity(rider);
    DeleteEntity(base);
    // The fixture does not destroy the definition cache, so a test that loads definitions drops it
    // itself, after deleting the entities spawned from them.
    NDefCache::DestroyInstance();
}

// The gameplay components answer the script in the program; the camera's
// pixel projection waits for the renderer's size.
TEST_F(BrackwinAppTest, PreinitConnectsTheGameplayComponents)
{
    mApp->preinit();
    NStreamMgr::GetInstance()->AddDirectorySource(mHome.Path().c_str());
    WriteDefinitionFile(mHome, "HealthProbe.ndd", {Node("Health", {{"Max", "10"}, {"Default", "4"}})});
    NDefinitionList list;
    list.Add(Id("HealthProbe.ndd"));
    NEntity* probe = SpawnEntityFromDefinitions<NEntity>(list, NHandle(), kNoSpawnGuid);
    ASSERT_NE(probe, nullptr);
    const NHealthComponent* health = GetComponent<NHealthComponent>(probe);
    ASSERT_NE(health, nullptr);

    // Health starts at the default of 4, and 4 + 3 = 7 stays under the maximum of 10, so no limit
    // comes into play.
    ExecuteCommandText(NString("heal Self 3"), probe->GetHandle(), NHandle());
    EXPECT_FLOAT_EQ(health->Health, 7.0f);
    ExecuteCommandText(NString("setmaxhealth Self 5"), probe->GetHandle(), NHandle());
    EXPECT_FLOAT_EQ(health->MaxHealth, 5.0f);

    float width = 0.0f;
    float height = 0.0f;
    ASSERT_NE(GetGameplayAppServices(), nullptr);
    // With no renderer the service reports failure, and the two sizes are not to be read.
    EXPECT_FALSE(GetGameplayAppServices()->ScaledOutputSize(width, height)) << "no renderer yet";

    DeleteEntity(probe);
    NDefCache::DestroyInstance();
}

TEST_F(BrackwinAppTest, ProjectChangeListIsTheGameVersion)
{
    // The change list is the leading number of GameVersion: "12 beta" gives 12, while a value
    // without digits or a missing key gives 0. The version string pads it to four digits, so 57
    // becomes 0057, and 12345 is kept whole.
    const struct
    {
        const char* text;
        int changeList;
        const char* version;
    } cases[] = {
        {"[Version]\nGameVersion=57\n", 57, "0.00.0057"},
        {"[Version]\nGameVersion=7\n", 7, "0.00.0007"},
        {"[Version]\nGameVersion=12345\n", 12345, "0.00.12345"},
        {"[Version]\nGameVersion=12 beta\n", 12, "0.00.0012"},
        {"[Version]\nGameVersion=beta\n", 0, "0.00.0000"},
        {"[Version]\nEngineVersion=12\n", 0, "0.00.0000"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // There is one application instance at a time, so the old one goes before the next is
        // made. Storing the new one in mApp keeps the fixture's pointer valid.
        NCoreApp::DestroyInstance(false);
        mApp = new TestBrackwinApp();
        mApp->LoadVersionText(c.text);
        EXPECT_EQ(mApp->GetProjectChangeList(), c.changeList);
        EXPECT_STREQ(mApp->GetVersionString(), c.version);
    }
}

TEST_F(BrackwinAppTest, TheFixedStepsAndTheLateUpdateMoveBodiesUnderPhysics)
{
    mApp->preinit();
    NEntity* ball = new NEntity();
    NArray<NString> strings;
    NSpatialComponent* spatial = CreateComponent<NSpatialComponent>(ball);
    spatial->Load(Node("Spatial", {}, {Node("Position", {}, {Node("Vector", {{"Z", "10"}})})}), strings, false);
    CreateComponent<NCollisionComponent>(ball)->Load(
        Node("Collision", {}, {Node("Primitive", {{"Type", "Sphere"}, {"Default", "true"}}, {Node("Shape", {{"Radius", "0.5"}})})}),
        strings, false);
    // These constants set the gravity expected below: 2 * height / time squared, so 2 * 2 / (0.5 *
    // 0.5) = 16.
    CreateComponent<NPhysicsComponent>(ball)->Load(
        Node("Physics", {}, {Node("Constants", {{"Default", "true"}, {"JumpTime", "0.5"}}, {Node("Jump", {{"Height", "2"}})})}),
        strings, false);
    CreateComponent<NPlayerControllerComponent>(ball);
    mApp->AddObject(ball);

    // Two steps of 1/60 s as the frame loop runs them: the player controller
    // applies gravity (16) and moves the ball through the spatial component.
    NFrameClock& clock = mApp->GetClock();
    clock.mFixedStepLength = 1.0f / 60.0f;
    for (int step = 0; step < 2; ++step)
    {
        // FixedUpdate does not move the clock for the test: the time is advanced before each step.
        clock.mFixedTime += clock.mFixedStepLength;
        mApp->FixedUpdate();
    }
    EXPECT_FLOAT_EQ(PhysicsFixedTime(), clock.mFixedTime);
    const float z = spatial->GetCurrent().mPosition.z;
    EXPECT_LT(z, 10.0f);
    // After two steps the speed is that of one and a half steps of gravity: 16 * 1.5 / 60 = 0.4
    // downward, not the 0.533 of two full steps.
    EXPECT_NEAR(spatial->GetCurrent().mVelocity.z, -16.0f * 1.5f / 60.0f, 1e-4f);

    // The late update draws it between the last two steps.
    clock.mInterpolation = 0.5f;
    mApp->LateUpdate();
    // At an interpolation of 0.5 the drawn height is the plain average of the previous and the
    // current one.
    EXPECT_NEAR(spatial->GetRender().mPosition.z, (spatial->GetPrevious().mPosition.z + z) * 0.5f, 1e-5f);
    mApp->DeleteAllObjects(false);
}

TEST_F(BrackwinAppTest, EngineTeardownDeletesTheCollisionManager)
{
    // This call makes the manager, so that the teardown has one to delete. The check afterwards
    // uses GetExistingInstance, which does not create a new one.
    NCollisionMgr::GetInstance();
    mApp->Teardown();
    EXPECT_EQ(NCollisionMgr::GetExistingInstance(), nullptr);
}
} // namespace

namespace
{
TEST_F(BrackwinAppTest, ScriptAndConsoleBothReachThePlayersAchievements)
{
    mApp->preinit();
    NEntity player;
    NAchievementsComponent* achievements = CreateComponent<NAchievementsComponent>(&player);
    // The application's own achievement calls take no entity, so they reach the component through
    // this player.
    mApp->SetPlayer(&player);

    ExecuteCommandText(NString("unlockach Pocketed"), player.GetHandle(), NHandle());
    mApp->UnlockAchievement(Id("Cleared")); // the console's "unlockachievement"
    EXPECT_TRUE(achievements->IsUnlocked(Id("Pocketed")));
    EXPECT_TRUE(achievements->IsUnlocked(Id("Cleared")));
    mApp->ResetAchievements();
    EXPECT_EQ(achievements->GetUnlocked().GetCount(), 0u);
    // The player lives on the stack and dies before the fixture destroys the application, which
    // must not keep a pointer to it.
    mApp->SetPlayer(nullptr);
}
} // namespace

namespace
{
TEST_F(BrackwinAppTest, AFreshConfigurationHoldsTheGameDefaultsAndStoresNone)
{
    mApp->registerConfigVars();
    EXPECT_FLOAT_EQ(EngineSettings::kFOV.Get(), 60.0f);
    EXPECT_FLOAT_EQ(EngineSettings::kVolume.Get(), 0.85f);
    EXPECT_FLOAT_EQ(EngineSettings::kMusicVolume.Get(), 0.25f);
    EXPECT_FLOAT_EQ(EngineSettings::kSoundVolume.Get(), 0.95f);
    EXPECT_FLOAT_EQ(EngineSettings::kMouseScalar.Get(), -2.0f);
    const Vec4 background = EngineSettings::kBackgroundColor.Get();
    EXPECT_FLOAT_EQ(background.x, 0.4f);
    EXPECT_FLOAT_EQ(background.y, 0.65f);
    EXPECT_FLOAT_EQ(background.z, 0.95f);
    EXPECT_FLOAT_EQ(background.w, 1.0f);

    const std::string path = mHome.Path() + "/Config.ini";
    // Writing leaves out variables that still hold their default. The game's values must therefore
    // be registered as defaults, not set as changes, or they would appear in the file.
    ASSERT_TRUE(NConfigVarMgr::GetInstance().WriteIni(path.c_str()));
    const std::string text = TempFolder::ReadFile(path);
    for (const char* key : {"FOV", "Volume", "MusicVolume", "SoundVolume", "MouseScalar", "BackgroundColor"})
        EXPECT_EQ(text.find(key), std::string::npos) << key << "\n" << text;
}

// The game's own defaults lie in the ranges the engine gives its numbers, and
// a value that is no finite number goes back to the game's default.
TEST_F(BrackwinAppTest, TheGameDefaultsLieInTheSettingsRanges)
{
    mApp->registerConfigVars();
    for (const NKeyedArray& section : NConfigVarMgr::GetInstance().GetSectionList(gNullNameId))
    {
        for (const NConfigVar& var : section.mVars)
        {
            SCOPED_TRACE(var.mName.GetText());
            if (!var.mHasRange)
                continue;
            if (var.mType == kConfigVarFloat)
            {
                EXPECT_GE(var.mDefault.mFloat, var.mMinimum.mFloat);
                EXPECT_LE(var.mDefault.mFloat, var.mMaximum.mFloat);
            }
            // The type test sits in the loop condition, so the body is skipped for anything but a
            // four-part vector.
            for (int i = 0; var.mType == kConfigVarVec4 && i < 4; ++i)
            {
                EXPECT_GE(var.mDefault.mVec4[i], var.mMinimum.mVec4[i]);
                EXPECT_LE(var.mDefault.mVec4[i], var.mMaximum.mVec4[i]);
            }
        }
    }
    testing::internal::CaptureStderr();
    // A range check by comparison would let NaN through, since it is neither below the minimum nor
    // above the maximum; it needs its own fallback to the default.
    NConfigVarMgr::GetInstance().SetFromText(gNullNameId, NHashedString::FromText("FOV"), "nan");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("the default 60.000000 is used"), std::string::npos);
    EXPECT_FLOAT_EQ(EngineSettings::kFOV.Get(), 60.0f);
}

TEST_F(BrackwinAppTest, TheGameNamesItselfItsFilesAndItsDefaults)
{
    EXPECT_STREQ(mApp->GetTitle(), "Quendle");
    EXPECT_STREQ(mApp->GetProductName(), "Quendle");
    EXPECT_STREQ(mApp->GetLanguageListFileName(), "Brackwin Language List.ini");
    EXPECT_STREQ(mApp->GetTitleTextureName(), "title.dds");
    EXPECT_FLOAT_EQ(mApp->GetTitleScale(), 1.0f);
    EXPECT_EQ(mApp->GetIconResourceId(), 101);
    EXPECT_EQ(mApp->GetDefaultRenderTargetFormat(), 1);
    EXPECT_TRUE(mApp->IsConsoleAllowedInDemoMode());

    // The string files after the engine's, and the render path after the engine's.
    static std::vector<std::string> named;
    // The list is static so that the fakes' callbacks can reach it without a capture, and is
    // emptied in case the test runs more than once in a process.
    named.clear();
    // The application keeps using the fakes until the fixture destroys it, after this body has
    // ended, so they must outlive the body.
    static FakeLocalization localization;
    static FakeRender render;
    NAppServices& services = mApp->GetServices();
    services.localization = localization.Use(services.localization);
    services.render = render.Use(services.render);
    localization.addStringFile = [](const char* file) { named.push_back(file); };
    render.loadRenderPath = [](const char* file) { named.push_back(file); };
    mApp->AddLocStringFiles();
    mApp->CreateRenderPasses();
    // Both calls write to one list, so this checks the order as well as the names: eight string
    // files, then two render paths.
    EXPECT_EQ(named, (std::vector<std::string>{"Startup.txt", "General.txt", "Input.txt", "EngineControls.txt",
                                               "Menus.txt", "Controls.txt", "BrackwinMenus.txt", "BrackwinGame.txt",
                                               "RenderPath_Engine.ndd", "RenderPath_Brackwin.ndd"}));
}

TEST_F(BrackwinAppTest, OnTheTitleScreenThereIsNoPlayerNorWorld)
{
    EXPECT_EQ(mApp->GetPlayerHandle(), NHandle());
    EXPECT_EQ(mApp->GetWorldHandle(), NHandle());
    EXPECT_EQ(mApp->GetAchievementsHandle(), NHandle());
    NEntity world;
    mApp->SetWorld(&world);
    // Only the world is set here, which shows that its handle does not depend on there being a
    // player.
    EXPECT_EQ(mApp->GetWorldHandle(), world.GetHandle());
    mApp->SetWorld(nullptr);
}

// The camera hook below captures nothing, so it leaves its arguments in these globals for the
// checks.
Vec3 gPlacedAt;
Vec3 gPlacedFacing;

TEST_F(BrackwinAppTest, StartUpMakesTheShakeNoisePlacesTheCameraAndSetsTheWorldsUpAndSkinMargin)
{
    GetGameCameraAccess().place = [](const Vec3& position, const Vec3& target) {
        gPlacedAt = position;
        gPlacedFacing = target;
    };
    // The up vector and the skin margin are first given other values, so the checks cannot pass on
    // what was already there.
    gUpVector = Vec3(0.0f, 1.0f, 0.0f);
    NCollisionMgr::GetInstance()->SetSkinMargin(0.5f);
    mApp->SetUpCameraAndCollision();

    ASSERT_NE(mApp->GetShakeNoise(), nullptr);
    EXPECT_EQ(gPlacedAt, Vec3(-3.0f, -3.0f, 2.0f));
    EXPECT_EQ(gPlacedFacing, Vec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(gUpVector, Vec3(0.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(NCollisionMgr::GetInstance()->GetSkinMargin(), 0.015f);
}
} // namespace
