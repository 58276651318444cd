#pragma once
// Fixture for dialog tests: entities spawned from NDD-XML definitions compiled
// by the data build's compiler, the engine's verbs and conditions, a string
// file with the time formats, and dialog services filled with stand-ins: a
// named-entity table, the application's texts ("app:" section "." key), a
// binding table, pop-up clearing and text sections that record what they saw.
// Everything is put back afterwards.

#include "core/NLexer.h"
#include "entity/CommandText.h"
#include "entity/ComponentAccess.h"
#include "entity/CreatorChains.h"
#include "entity/EngineVerbs.h"
#include "entity/NDataComponent.h"
#include "entity/ScriptCondition.h"
#include "entity/ScriptServices.h"
#include "entity/VerbServices.h"
#include "programs/common/EngineParts.h"
#include "tests/entity/EntityTestFixture.h"
#include "tests/entity/NddXmlDefinition.h"
#include "tests/ui/FakeDialogServices.h"
#include "tests/support/ScriptServiceFakes.h"
#include "ui/NDialogConsumerComponent.h"
#include "ui/NDialogNode.h"
#include "ui/NDialogProviderComponent.h"
#include "ui/NLocMgr.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

// What the stand-in services hold and saw.
struct DialogTestWorld
{
    std::map<int32_t, NEntity*> named;                         // name id -> entity
    std::map<std::string, std::pair<std::string, bool>> bindings; // "group:control" -> text, markup
    std::map<int32_t, int32_t> sections;                       // text key id -> section id
    std::vector<NEntity*> popupsCleared;
    NHandle player;
    std::vector<std::pair<std::string, float>> timeScales;
};

class DialogTest : public EntityTestFixture
{
protected:
    void SetUp() override
    {
        EntityTestFixture::SetUp();
        RegisterEngineParts();
        mOperators = gOperatorTable;
        BuildOperatorTable();
        mVerbs = VerbHandlerList;
        mConditions = ConditionHandlerList;
        VerbHandlerList.RemoveAll();
        VerbHandlerList.Add(&DispatchEngineVerb);
        ConditionHandlerList.RemoveAll();
        ConditionHandlerList.Add(&EvaluateEngineCondition);
        mScriptServices = GetScriptServices();
        mVerbServices = GetVerbServices();
        mDialogServices = GetDialogServices();
        sWorld = DialogTestWorld();
        sAppScript.Use()->player = [] { return sWorld.player; };
        GetScriptServices().app = &sAppScript;
        InstallDialogVerbServices();
        FakeDialogServices& services = sDialogs;
        services = FakeDialogServices();
        SetDialogServices(&services);
        services.namedEntity = [](NHashedString name) {
            auto found = sWorld.named.find(name.GetId());
            return found != sWorld.named.end() ? found->second : nullptr;
        };
        services.setTimeScale = [](NHashedString name, float factor) {
            sWorld.timeScales.emplace_back(name.GetText(), factor);
        };
        services.resolveTextToken = [](const char* file, NHashedString section, NHashedString key) {
            return NString((std::string("app:") + file + ":" + Text(section) + "." + Text(key)).c_str());
        };
        services.bindingText = [](NHashedString group, NHashedString control, bool& markup) {
            auto found = sWorld.bindings.find(Text(group) + ":" + Text(control));
            if (found == sWorld.bindings.end())
                return NString();
            markup = found->second.second;
            return NString(found->second.first.c_str());
        };
        services.clearPopups = [](NEntity* entity) {
            sWorld.popupsCleared.push_back(entity);
            return true;
        };
        services.textSection = [](NEntity*, NHashedString key, NHashedString& section) {
            auto found = sWorld.sections.find(key.GetId());
            section = found != sWorld.sections.end() ? NHashedString(found->second) : gNullNameId;
            return true;
        };
        NLocMgr::DestroyInstance();
        mFolder.WriteFile("General.txt", "[DialogHints]\nHours = %d:\nMinutes = %02d:\nSeconds = %02d\n");
        NLocMgr::GetInstance()->AddStringFile("General.txt");
        NLocMgr::GetInstance()->SetDefaultPath(false);
        ReleaseDeferredCommands();
    }

    void TearDown() override
    {
        // The named entities go with the others, in no particular order.
        sWorld.named.clear();
        for (NEntity* entity : mSpawned)
            DeleteEntity(entity);
        mSpawned.clear();
        ReleaseDeferredCommands();
        NLocMgr::DestroyInstance();
        SetDialogServices(mDialogServices);
        GetVerbServices() = mVerbServices;
        GetScriptServices() = mScriptServices;
        VerbHandlerList = mVerbs;
        ConditionHandlerList = mConditions;
        gOperatorTable = mOperators;
        EntityTestFixture::TearDown();
    }

    static std::string Text(NHashedString name) { return name.GetText() != nullptr ? name.GetText() : ""; }

    // The root node of a definition file compiled from the NDD-XML text.
    static NDefNode Compile(std::string_view xml)
    {
        std::vector<uint8_t> bytes;
        std::string error;
        const std::span<const uint8_t> text(reinterpret_cast<const uint8_t*>(xml.data()), xml.size());
        EXPECT_TRUE(CompileNddXml(text, "Dialog.ndd.xml", bytes, error)) << error;
        NDefNode root;
        size_t offset = 0;
        EXPECT_TRUE(root.ReadFileBytes(bytes, offset));
        return root;
    }

    // Compiles the NDD-XML text into the definition file and spawns it.
    NEntity* SpawnXml(const char* fileName, std::string_view xml)
    {
        WriteNddXmlDefinition(mFolder, fileName, xml);
        return Spawn({fileName});
    }

    // A provider entity whose "DialogProvider" block holds the XML, with a
    // data component of one Int "Mood" 0, and a consumer entity with one Int
    // "Seen" 0; the provider takes the consumer's handle.
    NDialogProviderComponent* SpawnSpeaker(std::string_view dialogXml)
    {
        const std::string xml = "<Speaker><Data><Datum Name=\"Mood\" Type=\"Int\" Value=\"0\"/></Data>"
                                "<DialogProvider>" + std::string(dialogXml) + "</DialogProvider></Speaker>";
        // Definitions are cached by file name: every pair gets names of its own.
        const std::string number = std::to_string(++mSpawnedPairs);
        mSpeaker = SpawnXml(("Speaker" + number + ".ndd").c_str(), xml);
        mListener = SpawnXml(("Listener" + number + ".ndd").c_str(),
                             "<Listener><DialogConsumer/><Data><Datum Name=\"Seen\" Type=\"Int\" Value=\"0\"/></Data>"
                             "</Listener>");
        if (mSpeaker == nullptr || mListener == nullptr)
            return nullptr;
        NDialogProviderComponent* provider = GetComponent<NDialogProviderComponent>(mSpeaker);
        provider->SetConsumerHandle(Consumer()->GetHandle());
        return provider;
    }

    NDialogConsumerComponent* Consumer() const { return GetComponent<NDialogConsumerComponent>(mListener); }

    int32_t Datum(NEntity* entity, const char* name) const
    {
        NDatum value;
        GetComponent<NDataComponent>(entity)->GetDatum(NHashedString::FromText(name), value);
        return value.AsInt();
    }

    // The texts of the provider's options, in order.
    static std::vector<std::string> OptionTexts(const NDialogProviderComponent& provider)
    {
        std::vector<std::string> texts;
        for (const NDialogOptionEntry& entry : provider.GetOptions())
            texts.emplace_back(entry.text.GetText());
        return texts;
    }

    static std::string CurrentText(const NDialogProviderComponent& provider)
    {
        return provider.GetCurrent() != nullptr ? provider.GetCurrent()->mText.GetText() : "<none>";
    }

    // The dialog services installed for the test.
    static FakeDialogServices& Dialogs() { return sDialogs; }

    static inline DialogTestWorld sWorld;
    static inline FakeAppScript sAppScript;
    NEntity* mSpeaker = nullptr;
    NEntity* mListener = nullptr;

private:
    int mSpawnedPairs = 0;
    NArray<NString> mOperators;
    NArray<VerbHandlerFn> mVerbs;
    NArray<ConditionHandlerFn> mConditions;
    NScriptServices mScriptServices;
    NVerbServices mVerbServices;
    NDialogServices* mDialogServices = nullptr;
    static inline FakeDialogServices sDialogs;
};
