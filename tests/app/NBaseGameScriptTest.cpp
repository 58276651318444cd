/*
 * Checks what a game object connects to the engine as preinit, init and postinit run: script
 * chains, text filters, target words, spawn and deletion hooks, the save store and the console. A
 * stub game gives fixed answers and writes the notifications it gets into an event list. Each test
 * calls preinit first, then drives a real engine call such as a script command, a spawn or a load,
 * and compares the answer or the event list. Lists are compared whole, so a repeated, missing or
 * reordered event fails the test too.
 */
#include "app/AppScriptServices.h"
#include "app/NBaseGame.h"

#include "app/NConsoleSystem.h"
#include "core/NLexer.h"
#include "data/NDefCache.h"
#include "data/NSaveMgr.h"
#include "data/NStreamMgr.h"
#include "entity/CommandText.h"
#include "entity/ComponentAccess.h"
#include "entity/CreatorChains.h"
#include "entity/EngineRegistry.h"
#include "entity/EngineVerbs.h"
#include "entity/EntitySpawn.h"
#include "entity/NDataComponent.h"
#include "entity/NEntity.h"
#include "entity/ScriptCondition.h"
#include "entity/ScriptServices.h"
#include "entity/ScriptValue.h"
#include "entity/VerbServices.h"
#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
NHashedString Id(const char* text)
{
    return NHashedString::FromText(text);
}

// A game that answers the script layer's questions and records what it is told.
class ScriptGame : public TestGame
{
public:
    NHandle GetPlayerHandle() const override { return mPlayer; }
    NHandle GetFallbackPlayerHandle() const override { return mSecondPlayer; }
    NHandle GetWorldHandle() const override { return mWorld; }
    // The save test expects this number back from the file's header, both as the file's and as the
    // program's project change list.
    int GetProjectChangeList() const override { return 4321; }
    // The prefix lets a test tell that text went through this override and not through another
    // filter.
    NString FilterText(const NString& text) override { return NString("filtered ") + text; }
    void CheckAchievement(NHashedString achievement) override
    {
        mEvents.push_back(std::string("check ") + achievement.GetText());
    }
    void OnDialogStart(int32_t kind) override { mEvents.push_back("dialog " + std::to_string(kind)); }
    void OnEntitySpawned(NEntity* entity) override
    {
        // Entities are told apart by address alone, so a test must set mWatched before the call
        // that reports the entity; otherwise the event reads "spawned other".
        mEvents.push_back(entity == mWatched ? "spawned" : "spawned other");
    }
    void OnEntityDeleted(NEntity* entity, int32_t flag) override
    {
        mEvents.push_back((entity == mWatched ? "deleted " : "deleted other ") + std::to_string(flag));
    }
    void OnPackageStateLoaded(NEntity* entity, const NEntitySaveState&) override
    {
        mEvents.push_back(entity == mWatched ? "state" : "state other");
    }

    NHandle mPlayer;
    NHandle mSecondPlayer;
    NHandle mWorld;
    NEntity* mWatched = nullptr;
    std::vector<std::string> mEvents;
};

// Runs preinit on a ScriptGame and puts every process-wide list and table it
// fills back afterwards.
class NBaseGameScript : public AppTest
{
protected:
    // Lists that preinit appends to need only their lengths kept. The filters, the value hooks and
    // both service tables are copied whole, because their earlier contents can be replaced and a
    // length could not bring them back.
    NBaseGameScript()
        : mEntityCreators(EntityCreatorList.GetCount()), mComponentCreators(ComponentCreatorList.GetCount()),
          mVerbHandlers(VerbHandlerList.GetCount()), mConditionHandlers(ConditionHandlerList.GetCount()),
          mFilters(gTextFilters), mHooks(ScriptValueHookList), mScriptServices(GetScriptServices()),
          mVerbServices(GetVerbServices())
    {
        NSaveMgr::DestroyInstance();
        mScriptGame = new ScriptGame();
    }

    ~NBaseGameScript() override
    {
        // Cutting a list back to its old length drops what was appended since and leaves the
        // earlier entries in place. That holds only while new entries go at the end.
        EntityCreatorList.SetCount(mEntityCreators);
        ComponentCreatorList.SetCount(mComponentCreators);
        VerbHandlerList.SetCount(mVerbHandlers);
        ConditionHandlerList.SetCount(mConditionHandlers);
        gTextFilters = mFilters;
        ScriptValueHookList = mHooks;
        GetScriptServices() = mScriptServices;
        GetVerbServices() = mVerbServices;
        // The two entity hooks have no saved copy, so they are cleared and not restored. A hook
        // left set could report a later test's entities to this test's game.
        SetEntitySpawnedHook(nullptr);
        SetEntityDeletedHook(nullptr);
        NSaveMgr::DestroyInstance();
        NStreamMgr::DestroyInstance();
    }

    ScriptGame* mScriptGame = nullptr;

private:
    uint32_t mEntityCreators;
    uint32_t mComponentCreators;
    uint32_t mVerbHandlers;
    uint32_t mConditionHandlers;
    NArray<NTextFilter> mFilters;
    NScriptValueHooks mHooks;
    NScriptServices mScriptServices;
    NVerbServices mVerbServices;
};

// Stands for a filter that was there before the game's own; it hands the text back unchanged.
NString KeepText(const NString& text, bool, bool, bool, bool)
{
    return text;
}

TEST_F(NBaseGameScript, PreinitAppendsTheEngineEntriesToEveryChain)
{
    // Taken before preinit, each old length is also the index at which the engine's entry must
    // appear.
    const uint32_t verbs = VerbHandlerList.GetCount();
    const uint32_t conditions = ConditionHandlerList.GetCount();
    mScriptGame->preinit();
    // These must be ASSERTs: the old lengths are used as indices below, which would run past the
    // end had nothing been appended.
    ASSERT_EQ(VerbHandlerList.GetCount(), verbs + 1);
    ASSERT_EQ(ConditionHandlerList.GetCount(), conditions + 1);
    EXPECT_EQ(EntityCreatorList[EntityCreatorList.GetCount() - 1], &CreateEngineEntity);
    EXPECT_EQ(ComponentCreatorList[ComponentCreatorList.GetCount() - 1], &CreateEngineComponent);
    EXPECT_EQ(VerbHandlerList[verbs], &DispatchEngineVerb);
    EXPECT_EQ(ConditionHandlerList[conditions], &EvaluateEngineCondition);

    // The engine's vocabulary now runs through the chains.
    NEntity entity;
    NDataComponent* data = CreateComponent<NDataComponent>(&entity);
    // The entity is passed as the script's own, so "self" finds it and the 3 lands in its data
    // component, where GetDatum reads it back.
    ExecuteCommandText(NString("set self Count 3"), entity.GetHandle(), NHandle());
    NDatum value;
    ASSERT_TRUE(data->GetDatum(Id("Count"), value));
    EXPECT_EQ(value.AsInt(), 3);
    NArray<NString> tokens;
    bool result = false;
    NHashedString condition = Id("grounded");
    // Only the return value is checked, that some handler took the word; what the condition came
    // to, in result, is left open.
    EXPECT_TRUE(RunConditionHandlers(&result, &condition, tokens, entity.GetHandle(), NHandle()));
}

TEST_F(NBaseGameScript, TextFilterAndNamedValueHookAnswerFromTheApplicationAlone)
{
    // Both this filter and the hook below go in before preinit. A count of 1 afterwards shows that
    // the earlier filter was replaced and not joined.
    gTextFilters.Add(&KeepText);
    // This hook claims every token, so if it were still asked, the cases below could read "stale".
    ScriptValueHookList.Add([](NHandle, NHandle, const NString&, NDatum* out, bool) {
        *out = MakeStringDatum(NString("stale"));
        return true;
    });
    mScriptGame->preinit();
    EXPECT_EQ(gTextFilters.GetCount(), 1u);
    EXPECT_STREQ(ApplyTextFilters(NString("Toy.ndd"), false, false, false, false).GetText(), "filtered Toy.ndd");

    NEntity entity;
    NDefinitionList definitions;
    // The name expected for "this" comes from this id: "Ent_CapsuleToy.ndd" loses its leading
    // "Ent" and its extension and keeps the underscore, giving "_CapsuleToy".
    definitions.Add(Id("Ent_CapsuleToy.ndd"));
    entity.SetDefinitionIds(definitions);
    const struct
    {
        const char* token;
        const char* expected;
    } cases[] = {
        {"this", "_CapsuleToy"},
        {"THIS", "_CapsuleToy"},
        {"unknownword", "unknownword"}, // not the application's: the word itself
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.token);
        NDatum out;
        EvaluateScriptValue(entity.GetHandle(), NHandle(), NString(c.token), out);
        EXPECT_STREQ(out.AsString().GetText(), c.expected);
    }
}

TEST_F(NBaseGameScript, PlayerAndWorldTargetsAreTheApplicationsEntities)
{
    mScriptGame->preinit();
    InstallAppScriptServices();
    NEntity player;
    NEntity second;
    NEntity world;
    const struct
    {
        NEntity* player;
        NEntity* second;
        const char* word;
        NEntity* expected;
    } cases[] = {
        {&player, &second, "Player", &player},
        {nullptr, &second, "Player", &second}, // asked only without a first player
        {nullptr, nullptr, "Player", nullptr},
        {&player, nullptr, "World", &world},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.word);
        // A null entity in a case becomes an empty handle, which is how the game says it has no
        // such player. With both empty, "Player" must resolve to null.
        mScriptGame->mPlayer = c.player ? c.player->GetHandle() : NHandle();
        mScriptGame->mSecondPlayer = c.second ? c.second->GetHandle() : NHandle();
        mScriptGame->mWorld = world.GetHandle();
        // Both context handles are empty, so the entity found can only come from the game's
        // answers.
        EXPECT_EQ(ResolveTargetWord(NString(c.word), NHandle(), NHandle()), c.expected);
    }
}

TEST_F(NBaseGameScript, ScriptTextDialogStartAndBusReachTheApplication)
{
    mScriptGame->preinit();
    // Starting from an empty table makes the checks below show what InstallAppScriptServices
    // itself fills in; an audio pointer set earlier would otherwise spoil the last one.
    GetVerbServices() = NVerbServices();
    InstallAppScriptServices();
    ExecuteCommandText(NString("checkach FirstPocket"), NHandle(), NHandle());
    const NVerbServices& verbs = GetVerbServices();
    ASSERT_NE(verbs.app, nullptr);
    verbs.app->ScriptDialogStart(0);
    // The first event comes from the command text, the second from the direct call, with its kind
    // 0 passed through.
    EXPECT_EQ(mScriptGame->mEvents, (std::vector<std::string>{"check FirstPocket", "dialog 0"}));
    EXPECT_STREQ(verbs.app->SfxBusId().GetText(), "__VELK_AudioBus_SFX");
    // Audio stays with its own library.
    EXPECT_EQ(verbs.audio, nullptr);
}

TEST_F(NBaseGameScript, SpawnAndDeletionAreToldToTheApplication)
{
    mScriptGame->preinit();
    // Made on the heap because DeleteEntity ends its life; the test must not touch it after that
    // call.
    NEntity* entity = new NEntity();
    mScriptGame->mWatched = entity;
    FinishEntitySpawn(entity, NDefinitionList(), NHandle());
    DeleteEntity(entity);
    EXPECT_EQ(mScriptGame->mEvents, (std::vector<std::string>{"spawned", "deleted 0"}));
}

TEST_F(NBaseGameScript, SaveStoreWritesTheChangeListsAndHandsStatesOfLiveEntitiesOn)
{
    mScriptGame->preinit();
    NSaveMgr* saves = NSaveMgr::GetInstance();
    // Two saved ids, of which only kLive gets an entity before the load. The state under kGone
    // then has nobody to go to and must cause no event.
    constexpr uint32_t kLive = 77;
    constexpr uint32_t kGone = 78;
    // Empty states are never written: each carries a text.
    saves->GetDefaultPackage().mEntityStates.FindOrInsert(kLive).mTexts.Add(NString("live"));
    saves->GetDefaultPackage().mEntityStates.FindOrInsert(kGone).mTexts.Add(NString("gone"));
    ASSERT_TRUE(saves->SavePackageState(Id("slot1"), Id("first")));

    char path[kMaxPathBytes];
    saves->GetPackageStatePath(path, Id("slot1"), Id("first"), false);
    NSaveChangeLists changeLists;
    ASSERT_TRUE(saves->ReadPackageStateFile(path, &changeLists));
    // The same game writes and reads the file, so the file's and the program's numbers agree.
    EXPECT_EQ(changeLists.mFileProject, 4321);
    EXPECT_EQ(changeLists.mProgramProject, 4321);
    EXPECT_EQ(changeLists.mFileEngine, mScriptGame->GetEngineChangeList());

    NEntity entity;
    mScriptGame->mWatched = &entity;
    // The load finds the entity through this id, so it has to be set before LoadPackageState.
    gObjectGuids.Set(&entity, kLive);
    mScriptGame->mEvents.clear();
    // An EXPECT, not an ASSERT, so that a failed load still reaches the Erase below. The entity
    // lives on the stack, and the table would otherwise keep a pointer to it after the test
    // returns.
    EXPECT_TRUE(saves->LoadPackageState(Id("slot1"), Id("first")));
    gObjectGuids.Erase(&entity);
    EXPECT_EQ(mScriptGame->mEvents, (std::vector<std::string>{"state"}));
}

// The switch handler's calls: the words of the line and the pass.
std::vector<std::string> gSwitchCalls;

// Notes each call and then passes it to the base class, so the switches are still handled as
// usual.
class SwitchRecorder : public NConsoleCommands
{
public:
    using NConsoleCommands::NConsoleCommands;
    void HandleCommandLineSwitches(const NConsoleWords& words, bool secondPass) override
    {
        // A call is noted as its pass and its bracketed words, such as "0: [TestLoc] [two words]";
        // the brackets show where one word ends.
        std::string call = secondPass ? "1:" : "0:";
        for (uint32_t i = 0; i < words.GetCount(); ++i)
            call += std::string(" [") + words[i] + "]";
        gSwitchCalls.push_back(call);
        NConsoleCommands::HandleCommandLineSwitches(words, secondPass);
    }
    // Matches the factory the console system takes, which lets the test put this class in place of
    // the plain commands.
    static std::unique_ptr<NConsoleCommands> Make(NBaseGame* app, NConsole& console)
    {
        return std::make_unique<SwitchRecorder>(app, console);
    }
};

TEST_F(NBaseGameScript, PreinitAndPostinitOfferTheCommandLineOnTheirPasses)
{
    gSwitchCalls.clear();
    // The console has to exist before preinit, which offers it the command line.
    NConsoleSystem console(*mScriptGame, &SwitchRecorder::Make);
    // The inner quotes keep "two words" together as one word, so two words are expected and not
    // three.
    mScriptGame->SetCommandLine("TestLoc \"two words\"");
    mScriptGame->preinit();
    EXPECT_EQ(gSwitchCalls, (std::vector<std::string>{"0: [TestLoc] [two words]"}));
    // The commands were registered before the first pass.
    EXPECT_GT(console.GetCommands().GetCommandMap().GetCount(), 0u);
    mScriptGame->OpenWindow();
    mScriptGame->postinit();
    // The list is not cleared in between, so this also shows that postinit adds exactly one call,
    // marked as the second pass.
    EXPECT_EQ(gSwitchCalls, (std::vector<std::string>{"0: [TestLoc] [two words]", "1: [TestLoc] [two words]"}));
}

TEST_F(NBaseGameScript, InitMakesTheSaveSlotFolders)
{
    mScriptGame->preinit();
    const std::filesystem::path slots =
        std::filesystem::path(mHome.Path()) / "My Games" / mScriptGame->GetProductName() / "Saves";
    // Checked between preinit and init, so the folder found afterwards must be init's work.
    EXPECT_FALSE(std::filesystem::exists(slots / "slot1"));
    mScriptGame->init();
    for (const char* slot : {"slot1", "slot2", "slot3", "etc"})
        EXPECT_TRUE(std::filesystem::is_directory(slots / slot)) << slot;
    // What init made goes with the test: no shutdown deletes it here.
    mScriptGame->DeleteTrackedObjects(false);
}
} // namespace
