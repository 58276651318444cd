/*
 * Runs script lines through the engine verbs and checks what they ask for. Recording services
 * stand in for the components: each call becomes one line of text in gCalls, with entities shown
 * by the letters in gNames, and tests compare the whole list, so order and extra calls count too.
 * Health and timers come from global maps that a test fills beforehand. The fixture installs the
 * services and spawns entities A and B, which act as Self and Other. Tests that need another
 * answer derive from one recording service and replace its pointer after SetUp.
 */
#include "entity/EngineVerbs.h"

#include "core/TextFormat.h"
#include "entity/NDeleteComponent.h"
#include "entity/NRenderableComponent.h"
#include "tests/entity/VerbTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace
{
// What the stand-in components were asked to do, one line per call.
std::vector<std::string> gCalls;
// Keyed by object address, so a test must add each entity it spawns if its calls are to be
// readable. One that was not added prints as "?".
std::map<const NRTTIBase*, std::string> gNames;
// An entry here is what makes an entity count as having health. Without one, HealthState and
// SetMaxHealth fail and DamageReceiver returns null.
std::map<NEntity*, NHealthState> gHealth;
std::map<NEntity*, NEntity*> gReceivers; // weak point -> entity taking its damage
// Keyed by name id rather than text, so "Fuse" and "fuse" are the same timer.
std::map<std::pair<NEntity*, int32_t>, NTimerState> gTimers;

std::string NameOf(NHandle handle)
{
    // A null handle prints as "null", while a handle whose object is gone or was never named
    // prints as "?". Expected lines can therefore tell "nobody" from "somebody unknown".
    if (handle.IsNull())
        return "null";
    const auto found = gNames.find(handle.Get());
    return found != gNames.end() ? found->second : "?";
}

std::string NameOf(const NRTTIBase* object)
{
    const auto found = gNames.find(object);
    return found != gNames.end() ? found->second : "?";
}

std::string Flags(const NHealthChange& change)
{
    // One digit per flag, in the order of the list below. Healing shows as 00011, with only the
    // last two set; the damage of "kill" shows as 10011, which also ignores god mode.
    std::string flags;
    for (bool flag : {change.bIgnoreGodMode, change.bFromWeakPoint, change.bApplied, change.bReserved, change.bCanHurt})
        flags += flag ? '1' : '0';
    return flags;
}

bool Record(const std::string& line)
{
    gCalls.push_back(line);
    // The result is true so that a service can record and report success in one return statement.
    return true;
}

// Every verb service records its call; health and timers keep state. Tests
// derive from them to answer otherwise.
class RecordingApp : public NAppVerbServices
{
public:
    void ScriptText(const NString& text) override { Record(FormatTempString("text '%s'", text.GetText())); }

    void ScriptDialogStart(int32_t kind) override { Record(FormatTempString("dialogstart %d", kind)); }

    // Leaves no line in gCalls. The achievement test overrides it to collect the names.
    void UnlockAchievement(NHashedString) override {}

    NHashedString SfxBusId() override { return Id("SFXBus"); }
};

class RecordingAudio : public NAudioVerbServices
{
public:
    uint32_t PlaySound(NHashedString sound, NHashedString bus, float fade) override
    {
        Record(FormatTempString("play %s %s %g", sound.GetText(), bus.GetText(), fade));
        // The number has no meaning beyond being recognisable: a later "volume 77" line proves
        // that the voice returned here was the one passed on.
        return uint32_t(77);
    }

    void SetVoiceVolume(uint32_t voice, float volume, float seconds) override
    {
        Record(FormatTempString("volume %u %g %g", voice, volume, seconds));
    }
};

class RecordingHealth : public NHealthVerbServices
{
public:
    NEntity* DamageReceiver(NEntity* entity) override
    {
        // A redirect in gReceivers wins over the entity's own health. Without a redirect an entity
        // with health receives its own damage, and one without health gives null, so that "heal
        // Other max" makes no call.
        if (gReceivers.count(entity) != 0)
            return gReceivers[entity];
        return gHealth.count(entity) != 0 ? entity : nullptr;
    }

    bool HealthState(NEntity* entity, NHealthState& out) override
    {
        if (gHealth.count(entity) == 0)
            return false;
        out = gHealth[entity];
        return true;
    }

    bool Heal(NEntity* entity, const NHealthChange& c) override
    {
        // Only the request is recorded; the health in gHealth stays as it was. The amount is
        // printed as received, so a heal beyond the maximum would show.
        return Record(FormatTempString("heal %s %g src=%s inst=%s recv=%s name=%s flags=%s", NameOf(entity).c_str(),
                                       c.Amount, NameOf(c.Other).c_str(), NameOf(c.Source).c_str(),
                                       NameOf(c.Target).c_str(), c.DamageType.GetText(), Flags(c).c_str()));
    }

    bool TakeDamage(NEntity* entity, const NHealthChange& c) override
    {
        return Record(FormatTempString("damage %s %g src=%s inst=%s recv=%s flags=%s", NameOf(entity).c_str(), c.Amount,
                                       NameOf(c.Other).c_str(), NameOf(c.Source).c_str(), NameOf(c.Target).c_str(),
                                       Flags(c).c_str()));
    }

    bool SetMaxHealth(NEntity* entity, float value) override
    {
        if (gHealth.count(entity) == 0)
            return false;
        // The maximum is really changed, unlike the shield below, because verbs that set it and
        // then refill read it back. The health itself stays until RefillToMax.
        gHealth[entity].maxHealth = value;
        return Record(FormatTempString("setmax %s %g", NameOf(entity).c_str(), value));
    }

    bool RefillToMax(NEntity* entity, NHandle instigator) override
    {
        // Takes the maximum just set, so after "setmax A 1" the health reads 1. The damage that
        // "kill" deals is worked out from this state.
        gHealth[entity].health = gHealth[entity].maxHealth;
        return Record(FormatTempString("refill %s %s", NameOf(entity).c_str(), NameOf(instigator).c_str()));
    }

    bool SetShield(NEntity* entity, float value) override
    {
        return Record(FormatTempString("shield %s %g", NameOf(entity).c_str(), value));
    }

    bool ScaleThresholds(NEntity* entity, float f) override
    {
        return Record(FormatTempString("thresholds %s %g", NameOf(entity).c_str(), f));
    }

    bool SetHurtAnim(NEntity* entity, NHashedString id) override
    {
        return Record(FormatTempString("hurtanim %s %s", NameOf(entity).c_str(), id.GetText()));
    }

    // False means that there is no handler root, so "kill" looks further for someone to credit.
    bool HandlerRootHandle(NEntity*, NHandle&) override { return false; }
};

class RecordingContact : public NContactVerbServices
{
public:
    // False means that the entity rides on nothing. Together with the missing handler root it
    // leaves the killer itself credited.
    bool BasingBase(NEntity*, NHandle&) override { return false; }

    bool BasedEntities(NEntity*, NArray<NHandle>&) override { return false; }

    bool SetFacing(NEntity*, int32_t facing) override { return Record(FormatTempString("facing %d", facing)); }

    bool FaceToward(NEntity*, NHandle target) override { return Record("faceToward " + NameOf(target)); }
};

class RecordingGameplay : public NGameplayVerbServices
{
public:
    bool PickUp(NEntity* entity, NEntity* carrier) override
    {
        return Record(
            FormatTempString("pickup %s %s", NameOf(entity).c_str(), carrier ? NameOf(carrier).c_str() : "none"));
    }

    bool Spawn(NEntity* entity) override { return Record("spawn " + NameOf(entity)); }

    bool SetSpawnerActive(NEntity* entity, bool on) override
    {
        return Record(FormatTempString("spawner %s %d", NameOf(entity).c_str(), on));
    }

    bool Respawn(NEntity* entity) override { return Record("respawn " + NameOf(entity)); }

    bool ActivateCheckpoint(NEntity* entity, NHandle by) override
    {
        return Record(FormatTempString("checkpoint %s %s", NameOf(entity).c_str(), NameOf(by).c_str()));
    }

    bool SetFrobbable(NEntity* entity, bool on) override
    {
        return Record(FormatTempString("frob %s %d", NameOf(entity).c_str(), on));
    }

    bool SetPalette(NEntity*, NHashedString id, bool over) override
    {
        return Record(FormatTempString("palette %s %d", id.GetText(), over));
    }

    bool ApplyPalette(NEntity*) override { return Record("applypalette"); }

    bool SetAllegiance(NEntity* entity, int32_t side) override
    {
        return Record(FormatTempString("allegiance %s %d", NameOf(entity).c_str(), side));
    }

    // With no component and both flags untouched, "trycollect" finds nobody to collect or be
    // collected. Its own test supplies the roles.
    NDefinedComponent* CollectRoles(NEntity*, bool&, bool&) override { return nullptr; }

    bool SetShadowPinned(NEntity* entity, bool on) override
    {
        return Record(FormatTempString("pinned %s %d", NameOf(entity).c_str(), on));
    }
};

class RecordingAnimation : public NAnimationVerbServices
{
public:
    bool GetTimer(NEntity* entity, NHashedString name, NTimerState& out) override
    {
        // Indexing the map adds a zeroed timer for an unknown name, so here the lookup succeeds
        // for any entity and name.
        out = gTimers[{entity, name.GetId()}];
        return true;
    }

    bool SetTimer(NEntity* entity, NHashedString name, const NTimerState& state) override
    {
        // The state is kept as well as recorded, because commands given one after another must
        // each see the result of the one before.
        gTimers[{entity, name.GetId()}] = state;
        return Record(FormatTempString("timer %s %g %d", name.GetText(), state.remaining, state.running));
    }

    bool PlaySequence(NEntity*, NHashedString id, int32_t rate, int32_t start) override
    {
        return Record(FormatTempString("playseq %s %d %d", id.GetText(), rate, start));
    }

    bool StopSequence(NEntity*, NHashedString id, bool rewind) override
    {
        return Record(FormatTempString("stopseq %s %d", id.GetText(), rewind));
    }

    bool StopAll(NEntity*, bool rewind) override { return Record(FormatTempString("stopall %d", rewind)); }

    bool StopAllAndPlay(NEntity*, NHashedString id, bool flag) override
    {
        return Record(FormatTempString("stopallandplay %s %d", id.GetText(), flag));
    }

    bool IdleSequence(NEntity*, NHashedString& out) override
    {
        // A fixed former idle sequence, so that "setidleanim" has something to stop: it shows up
        // as "stopseq OldIdle 1".
        out = Id("OldIdle");
        return true;
    }

    bool SetIdleSequence(NEntity*, NHashedString id) override
    {
        return Record(FormatTempString("idle %s", id.GetText()));
    }
};

class RecordingAI : public NAIVerbServices
{
public:
    bool ChooseBehavior(NEntity*) override { return Record("ai choose"); }

    bool SetMove(NEntity*, const Vec3& m, bool jump, float d) override
    {
        // + 0 prints a negative zero as 0.
        return Record(FormatTempString("ai move %g %g %g %d %g", m.x + 0.0f, m.y + 0.0f, m.z + 0.0f, jump, d));
    }

    bool Turn(NEntity*) override { return Record("ai turn"); }

    bool SetWait(NEntity*, float t) override { return Record(FormatTempString("ai wait %g", t)); }

    bool RunBehavior(NEntity*, NHashedString id) override
    {
        return Record(FormatTempString("ai behavior %s", id.GetText()));
    }

    bool Kill(NEntity*) override { return Record("ai kill"); }

    bool SetSleep(NEntity*, bool on) override { return Record(FormatTempString("ai sleep %d", on)); }
};

class RecordingDialog : public NDialogVerbServices
{
public:
    // Both dialog roles are granted to any entity, so the "initdialog" cases depend only on which
    // entities the line names.
    bool HasDialogProvider(NEntity*) override { return true; }

    bool HasDialogConsumer(NEntity*) override { return true; }

    void StartDialog(NEntity* provider, NEntity* consumer) override
    {
        Record(FormatTempString("dialog %s %s", NameOf(provider).c_str(), NameOf(consumer).c_str()));
    }
};

class RecordingPhysics : public NPhysicsVerbServices
{
public:
    bool EnablePrimitives(NEntity* entity, bool on) override
    {
        return Record(FormatTempString("collision %s %d", NameOf(entity).c_str(), on));
    }

    // False means that no group mask is known. "rest" goes ahead in that case, as the table of
    // component verbs expects.
    bool PrimitiveGroupMask(NRTTIBase*, uint32_t&) override { return false; }

    bool InitPhysicsConstants(NEntity*, float f, float j, float a, float b, float c) override
    {
        return Record(FormatTempString("initphysics %g %g %g %g %g", f, j, a, b, c));
    }

    bool ReapplyPhysicsConstants(NEntity*) override { return Record("reapply"); }

    bool UsePhysicsConstantsSet(NEntity*, NHashedString id) override
    {
        return Record(FormatTempString("constants %s", id.GetText()));
    }

    bool ZeroMovement(NEntity* entity) override { return Record("zero " + NameOf(entity)); }

    bool SetPhysicsDisabled(NEntity* entity, bool on) override
    {
        return Record(FormatTempString("physicsdisabled %s %d", NameOf(entity).c_str(), on));
    }

    bool SetAllowRejump(NEntity* entity, bool on) override
    {
        return Record(FormatTempString("rejump %s %d", NameOf(entity).c_str(), on));
    }

    bool SetSuppressPhysics(NEntity*, bool on) override { return Record(FormatTempString("suppress %d", on)); }
};

// The recording services, installed by the fixture.
struct RecordingServices
{
    RecordingApp app;
    RecordingAudio audio;
    RecordingHealth health;
    RecordingContact contact;
    RecordingGameplay gameplay;
    RecordingAnimation animation;
    RecordingAI ai;
    RecordingDialog dialog;
    RecordingPhysics physics;
    void Install()
    {
        // The table holds plain pointers to the members of this object, so it must outlive the
        // lines that are run. It is a member of the fixture for that reason, and a test may swap a
        // single pointer while the rest stay in place.
        NVerbServices& s = GetVerbServices();
        s.app = &app;
        s.audio = &audio;
        s.health = &health;
        s.contact = &contact;
        s.gameplay = &gameplay;
        s.animation = &animation;
        s.ai = &ai;
        s.dialog = &dialog;
        s.physics = &physics;
    }
};

// Spawns two equal entities and installs the recording services for each test. A is passed as Self
// and B as Other in most lines, and expected calls use those letters.
class EngineVerbsTest : public VerbTestFixture
{
protected:
    void SetUp() override
    {
        VerbTestFixture::SetUp();
        // These globals outlive a test and are keyed by entity address. A new entity could be
        // given the address of an old one and inherit its name, health or timers if they were
        // kept.
        gCalls.clear();
        gNames.clear();
        gHealth.clear();
        gReceivers.clear();
        gTimers.clear();
        mRecording.Install();
        // "Hit" adds one to who on the entity that runs it and one to hits on the other entity.
        // After a run the two counters therefore tell which entity was acting and which was the
        // other one.
        WriteXml("Thing.ndd", R"(<Root>
  <Data><Datum Name="hp" Type="int" Value="10"/><Datum Name="speed" Type="float" Value="2.5"/></Data>
  <Delete/>
  <Renderable/>
  <Script>
    <Function Name="Hit"><Action Text="add Self who 1"/><Action Text="add Other hits 1"/></Function>
  </Script>
</Root>)");
        mA = Spawn({"Thing.ndd"});
        mB = Spawn({"Thing.ndd"});
        ASSERT_NE(mA, nullptr);
        ASSERT_NE(mB, nullptr);
        gNames[mA] = "A";
        gNames[mB] = "B";
        for (NEntity* entity : {mA, mB})
        {
            // Both counters must exist before "Hit" runs, since "add" does not create a missing
            // name.
            TargetDatumSet(entity->GetHandle(), Id("who"), NDatum::MakeInt(0));
            TargetDatumSet(entity->GetHandle(), Id("hits"), NDatum::MakeInt(0));
        }
    }

    void TearDown() override
    {
        gCalls.clear();
        VerbTestFixture::TearDown();
    }

    NHandle A() const { return mA->GetHandle(); }
    NHandle B() const { return mB->GetHandle(); }

    RecordingServices mRecording;
    NEntity* mA = nullptr;
    NEntity* mB = nullptr;
};

// Compares the registry with a full table of names and functions. The count catches a verb that is
// registered but missing from the table, and the lookups catch a missing or wrongly mapped one.
// Aliases such as "add" and "inc" have a row each with the same function.
TEST_F(EngineVerbsTest, RegistryMapsEveryVerbNameToItsFunction)
{
    const struct
    {
        const char* name;
        ScriptVerbFn function;
    } cases[] = {
        {"add", &VerbAdd}, {"inc", &VerbAdd}, {"sub", &VerbSub}, {"dec", &VerbSub}, {"min", &VerbMin},
        {"max", &VerbMax}, {"mul", &VerbMul}, {"div", &VerbDiv}, {"cs", &VerbSet}, {"set", &VerbSet},
        {"init", &VerbInit}, {"clear", &VerbClear}, {"damage", &VerbDamage}, {"heal", &VerbHeal},
        {"healcap", &VerbHealCap}, {"setmaxhealth", &VerbSetMaxHealth}, {"incmaxhealth", &VerbIncMaxHealth},
        {"scalemaxhealth", &VerbScaleMaxHealth}, {"incshield", &VerbIncShield}, {"sethurtanim", &VerbSetHurtAnim},
        {"kill", &VerbKill}, {"delete", &VerbDelete}, {"pickup", &VerbPickup}, {"spawn", &VerbSpawn},
        {"spawner", &VerbSpawner}, {"respawn", &VerbRespawn}, {"checkpoint", &VerbCheckpoint}, {"run", &VerbRun},
        {"runscript", &VerbRun}, {"runfunction", &VerbRun},
        {"runfunctiononattachments", &VerbRunFunctionOnAttachments}, {"initdialog", &VerbInitDialog},
        {"timer", &VerbTimer}, {"anim", &VerbAnim}, {"setidleanim", &VerbSetIdleAnim}, {"render", &VerbRender},
        {"collision", &VerbCollision}, {"frob", &VerbFrob}, {"setpal", &VerbSetPal}, {"setsubpal", &VerbSetPal},
        {"setallegiance", &VerbSetAllegiance}, {"face", &VerbFace}, {"initphysics", &VerbInitPhysics},
        {"reinitphys", &VerbReinitPhys}, {"setphysconsts", &VerbSetPhysConsts}, {"zeromovement", &VerbZeroMovement},
        {"rest", &VerbRest}, {"rejump", &VerbRejump}, {"suppressphysics", &VerbSuppressPhysics}, {"ai", &VerbAI},
        {"trycollect", &VerbTryCollect}, {"checkach", &VerbCheckAch}, {"unlockach", &VerbUnlockAch},
    };
    RegisterEngineVerbs();
    uint32_t registered = 0;
    // The registry is walked node by node to get a count, which must equal the number of rows in
    // the table above.
    for (const auto* node = gEngineVerbRegistry.GetFirst(); node != nullptr; node = node->Successor())
        ++registered;
    EXPECT_EQ(registered, 53u);
    for (const auto& c : cases)
    {
        // Looked up with the capitalised spelling: names ignore case.
        std::string upper = c.name;
        // Raises the first letter only, so "add" becomes "Add". The arithmetic needs each name in
        // the table to start with a lower-case letter.
        upper[0] = static_cast<char>(upper[0] - 'a' + 'A');
        NHashedString verb = Id(upper.c_str());
        const auto* entry = gEngineVerbRegistry.FindNode(verb);
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(entry->GetValue(), c.function) << c.name;
        // Dispatched alone, without entities, every verb is taken and does nothing.
        NArray<NString> tokens;
        // The verb itself is the first token, so a list of one token is a line without arguments.
        tokens.Add(NString(upper.c_str()));
        EXPECT_TRUE(DispatchEngineVerb(&verb, tokens, NHandle(), NHandle())) << c.name;
    }
    EXPECT_EQ(gCalls, std::vector<std::string>{"text ''"}); // "checkach" passes its empty text on
}

TEST_F(EngineVerbsTest, UnknownVerbIsLeftToTheNextHandler)
{
    NArray<NString> tokens;
    tokens.Add(NString("note"));
    NHashedString verb = Id("note");
    // False hands the line on. A null verb is refused the same way instead of being looked up.
    EXPECT_FALSE(DispatchEngineVerb(&verb, tokens, A(), B()));
    EXPECT_FALSE(DispatchEngineVerb(nullptr, tokens, A(), B()));

    // Here the line goes through the whole chain: the fixture's own "note" handler gets the words
    // after the verb and the same two handles. The second line has no handler at all and leaves no
    // record.
    Run("note passed on", A(), B());
    Run("nosuchverb at all", A(), B());
    ASSERT_EQ(RecordedWords(), std::vector<std::string>{"passed on"});
    EXPECT_EQ(sRecorded[0].self, A());
    EXPECT_EQ(sRecorded[0].other, B());
}

TEST_F(EngineVerbsTest, DataVerbsDoTheirArithmetic)
{
    // Each line starts from hp 10 and speed 2.5. Integer division drops the remainder, so 10 / 4
    // gives 2. "init" writes only a name that is missing, so hp stays 10 while fresh becomes 4.
    // "set" can change the kind: hp becomes the float 2.5 when it is given the name speed.
    const struct
    {
        const char* line;
        const char* name;
        NDatum expected;
    } cases[] = {
        {"add Self hp 5", "hp", NDatum::MakeInt(15)},
        {"Inc Self hp 2", "hp", NDatum::MakeInt(12)},
        {"sub Self hp 4", "hp", NDatum::MakeInt(6)},
        {"DEC Self hp 1", "hp", NDatum::MakeInt(9)},
        {"min Self hp 3", "hp", NDatum::MakeInt(3)},
        {"min Self hp 30", "hp", NDatum::MakeInt(10)},
        {"max Self hp 30", "hp", NDatum::MakeInt(30)},
        {"max Self hp 3", "hp", NDatum::MakeInt(10)},
        {"mul Self hp 3", "hp", NDatum::MakeInt(30)},
        {"div Self hp 4", "hp", NDatum::MakeInt(2)},
        {"div Self hp 0", "hp", NDatum::MakeInt(10)}, // integer division by zero changes nothing
        {"cs Self hp 7", "hp", NDatum::MakeInt(7)},
        {"set Self fresh 4", "fresh", NDatum::MakeInt(4)},
        {"init Self hp 99", "hp", NDatum::MakeInt(10)},
        {"init Self fresh 4", "fresh", NDatum::MakeInt(4)},
        {"add Self speed 0.5", "speed", NDatum::MakeFloat(3.0f)},
        {"add Self fresh 1", "fresh", NDatum()},            // a missing name is not created
        {"set Self hp speed", "hp", NDatum::MakeFloat(2.5f)}, // the value is the named value
        {"add Other hp 1", "hp", NDatum::MakeInt(10)},      // on B, not A
    };
    for (const auto& c : cases)
    {
        // A new entity for each line keeps one case from feeding the next. B is shared by all of
        // them, which is why its hp is checked once, after the loop.
        NEntity* entity = Spawn({"Thing.ndd"});
        gNames[entity] = "E";
        Run(c.line, entity->GetHandle(), B());
        const NDatum value = Value(entity, c.name);
        EXPECT_EQ(value.GetTag(), c.expected.GetTag()) << c.line;
        // The tag check already settles an empty value, so Equal is asked only about kinds that
        // hold something.
        EXPECT_TRUE(value.GetTag() == NDatum::kEmpty || NDatum::Equal(value, c.expected)) << c.line;
    }
    // Only the last line in the table names Other, so B goes from 10 to 11.
    EXPECT_EQ(Value(mB, "hp").AsInt(), 11);
}

TEST_F(EngineVerbsTest, ClearRemovesEveryNamedValue)
{
    Run("clear Self", A());
    EXPECT_EQ(Value(mA, "hp").GetTag(), NDatum::kEmpty);
    EXPECT_EQ(Value(mA, "speed").GetTag(), NDatum::kEmpty);
    EXPECT_EQ(Value(mB, "hp").AsInt(), 10);
}

TEST_F(EngineVerbsTest, ShortLinesAndMissingTargetsDoNothing)
{
    // A is given health so that the health lines fail for their missing words or targets, and not
    // because A has nothing to heal.
    gHealth[mA] = {5.0f, 10.0f, 0.0f};
    // The lines are run with A alone, so Other names nobody. They lack a word, name a missing
    // target or use an unknown option, except "damage Self 5", which is complete and still does
    // nothing.
    const char* lines[] = {
        "add", "add Self", "add Self hp", "sub Self hp", "set Self fresh", "init Self fresh", "clear",
        "add Nobody hp 1", "add Other hp 1", "clear Other", "delete", "delete Nobody", "delete Other",
        "run", "run Self", "run Other Hit", "render Self", "render Self sideways", "heal", "heal Other",
        "healcap", "setmaxhealth Self", "incmaxhealth Self", "scalemaxhealth Self", "incshield Self",
        "sethurtanim Self", "kill", "kill Other", "spawn", "spawner Self", "spawner Self maybe", "respawn",
        "checkpoint", "runfunctiononattachments", "timer Self start", "timer Self", "anim Self",
        "anim Self play", "anim Self stop", "anim Self stopallandplay", "anim Self dance Walk", "setidleanim Self",
        "collision Self", "collision Self on", "frob Self", "setpal", "setallegiance Self", "face",
        "initphysics", "reinitphys", "setphysconsts", "suppressphysics", "rejump", "ai", "ai Self",
        "ai Self walk", "ai Self walk forward", "ai Self jump backward", "ai Self wait", "ai Self runbehavior",
        "ai Self dance", "ai Nobody kill", "trycollect", "damage Self 5",
    };
    for (const char* line : lines)
        Run(line, A());
    EXPECT_EQ(gCalls, std::vector<std::string>{});
    // Data, scripts, deletion and visibility do not go through the recording services, so an empty
    // call list proves nothing about them and they are checked on A itself.
    EXPECT_EQ(Value(mA, "hp").AsInt(), 10);
    EXPECT_EQ(Value(mA, "fresh").GetTag(), NDatum::kEmpty);
    EXPECT_EQ(Value(mA, "who").AsInt(), 0);
    EXPECT_FALSE(GetComponent<NDeleteComponent>(mA)->IsDead());
    EXPECT_TRUE(GetComponent<NRenderableComponent>(mA)->IsVisible());
}

TEST_F(EngineVerbsTest, LinesNamingADeletedEntityDoNothing)
{
    NEntity* gone = Spawn({"Thing.ndd"});
    // Taken while the entity lives, since the pointer must not be used after Delete.
    const NHandle stale = gone->GetHandle();
    gHealth[gone] = {1.0f, 2.0f, 0.0f};
    Delete(gone);
    // The entry is keyed by the address of the entity just destroyed, so it is dropped before any
    // line could look it up.
    gHealth.clear();
    // The deleted entity as the other entity, then as the acting one.
    for (const char* line : {"add Other hp 1", "run Other Hit", "delete Other", "render Other disable", "kill Other",
                             "heal Other 1", "rejump", "trycollect", "initdialog"})
        Run(line, A(), stale);
    // The handles change places: the deleted entity acts and A is the other one. A must come out
    // unchanged both ways, whether it was acting or named by the line.
    for (const char* line : {"add Self hp 1", "run Self Hit", "delete Self", "kill Self", "pickup", "zeromovement",
                             "face left", "rest", "initdialog Other", "trycollect"})
        Run(line, stale, A());
    EXPECT_EQ(gCalls, std::vector<std::string>{});
    EXPECT_EQ(Value(mA, "hp").AsInt(), 10);
    EXPECT_EQ(Value(mA, "who").AsInt(), 0);
    EXPECT_FALSE(GetComponent<NDeleteComponent>(mA)->IsDead());
}

TEST_F(EngineVerbsTest, DeleteIsPermanentWithAWordStartingWithPerm)
{
    // The word has to begin with the four letters "perm" in any case: "permanently" counts, while
    // "per" is too short. Any other word still deletes the entity, only not permanently.
    const struct
    {
        const char* line;
        bool permanent;
    } cases[] = {
        {"delete Self", false},      {"delete Self perm", true}, {"delete Self permanently", true},
        {"DELETE Self PERM", true},  {"delete Self per", false}, {"delete Self later", false},
    };
    for (const auto& c : cases)
    {
        // The dead mark stays on an entity, so each line gets its own.
        NEntity* entity = Spawn({"Thing.ndd"});
        Run(c.line, entity->GetHandle());
        const NDeleteComponent* deletion = GetComponent<NDeleteComponent>(entity);
        EXPECT_TRUE(deletion->IsDead()) << c.line;
        EXPECT_EQ(deletion->IsPermanent(), c.permanent) << c.line;
    }
}

TEST_F(EngineVerbsTest, RunOnAnotherEntityMakesItTheActingEntity)
{
    // Naming Other swaps the roles for the function: B runs "Hit" as Self and A is its Other. So
    // who rises on B and hits rises on A.
    Run("run Other Hit", A(), B());
    EXPECT_EQ(Value(mB, "who").AsInt(), 1);
    EXPECT_EQ(Value(mA, "hits").AsInt(), 1);
    EXPECT_EQ(Value(mA, "who").AsInt(), 0);

    // On its own script the line's two handles stay; the aliases and any
    // case of the function name do the same.
    Run("runscript Self HIT", A(), B());
    Run("RunFunction Self hit", A(), B());
    EXPECT_EQ(Value(mA, "who").AsInt(), 2);
    EXPECT_EQ(Value(mB, "hits").AsInt(), 2);

    // A function that does not exist changes nothing, so who stays 2.
    Run("run Self Missing", A(), B());
    EXPECT_EQ(Value(mA, "who").AsInt(), 2);
}

// A line of an entity's own event or function that deletes or respawns the
// entity must not free the list the component is walking.
TEST_F(EngineVerbsTest, AnEntityDeletingOrRespawningItselfFromItsOwnListsKeepsThemRunning)
{
    // The component subsystem's respawn: the components destroyed and built again.
    struct Rebuilding : RecordingGameplay
    {
        bool Respawn(NEntity* entity) override
        {
            // The list is copied before the components are destroyed, because both later steps
            // need it. The entity object itself stays, so its handle and its letter in gNames
            // remain valid.
            const NDefinitionList definitions = entity->GetDefinitionIds();
            entity->DeleteComponents();
            CreateComponentsFromDefinitions(entity, definitions);
            FinishEntitySpawn(entity, definitions, NHandle());
            return Record("respawn " + NameOf(entity));
        }
    } rebuilding;
    // Only the gameplay service is replaced; the other recording services stay installed.
    GetVerbServices().gameplay = &rebuilding;
    // "OnBurn" changes lives before it respawns and notes something after, so the test can see
    // both that the old components went on and that new ones replaced them. "OnFall" runs a
    // function that respawns an entity already marked dead.
    NEntity* entity = SpawnXml("Phoenix.ndd", R"(<Root>
  <Data>
    <Datum Name="lives" Type="int" Value="3"/>
    <Event Name="OnBurn">
      <Action Text="sub Self lives 1"/><Action Text="respawn Self"/><Action Text="note burnt"/>
    </Event>
    <Event Name="OnFall">
      <Action Text="delete Self"/><Action Text="note fallen"/><Action Text="run Self Fall"/>
    </Event>
  </Data>
  <Delete/>
  <Script>
    <Function Name="Fall"><Action Text="respawn Self"/><Action Text="note function"/></Function>
  </Script>
</Root>)");
    ASSERT_NE(entity, nullptr);
    gNames[entity] = "P";
    const NHandle handle = entity->GetHandle();

    // The respawn waits for the flush; the rest of the event runs on the old components.
    GetComponent<NDataComponent>(entity)->FireEvent(Id("OnBurn"), handle, NHandle());
    EXPECT_EQ(RecordedWords(), std::vector<std::string>{"burnt"});
    EXPECT_EQ(gCalls, std::vector<std::string>{});
    EXPECT_EQ(Value(entity, "lives").AsInt(), 2);
    // Runs the queued respawn now that no list is being walked. Before this, lives is 2 and no
    // call is recorded; afterwards lives is back at 3.
    FlushDeferredCommands();
    EXPECT_EQ(gCalls, std::vector<std::string>{"respawn P"});
    EXPECT_EQ(Value(entity, "lives").AsInt(), 3); // rebuilt from its definition

    // Outside any list the respawn is at once.
    Run("sub Self lives 1", handle);
    Run("respawn Self", handle);
    EXPECT_EQ(Value(entity, "lives").AsInt(), 3);

    // Deletion only marks the entity: the event and the function it runs go
    // on, and the sweep destroys it later, leaving the queued respawn a stale handle.
    sRecorded.clear();
    gCalls.clear();
    GetComponent<NDataComponent>(entity)->FireEvent(Id("OnFall"), handle, NHandle());
    // Both notes come after the deletion: "fallen" from the event and "function" from the function
    // it runs, whose respawn is only queued.
    EXPECT_EQ(RecordedWords(), (std::vector<std::string>{"fallen", "function"}));
    EXPECT_TRUE(GetComponent<NDeleteComponent>(entity)->IsDead());
    // Destroys the entity before the flush, so the queued respawn meets a handle that resolves to
    // nothing and makes no call.
    Delete(entity);
    FlushDeferredCommands();
    EXPECT_EQ(gCalls, std::vector<std::string>{});
}

TEST_F(EngineVerbsTest, RenderShowsAndHides)
{
    NRenderableComponent* renderable = GetComponent<NRenderableComponent>(mA);
    Run("render Self disable", A());
    EXPECT_FALSE(renderable->IsVisible());
    // Sent while the entity is hidden, so an unknown word that was taken for "enable" would show
    // it.
    Run("render Self sideways", A());
    EXPECT_FALSE(renderable->IsVisible());
    Run("RENDER Self Enable", A());
    EXPECT_TRUE(renderable->IsVisible());
}

// A starts each line with health 5, maximum 20 and shield 3. "heal" with "full", "cap" or "max"
// asks for the whole maximum, 20, and not the missing 15. "healcap" adds to the maximum: 20 + 30 =
// 50, but 32 when the acting entity is the player. The shield is not held at zero: 3 - 9 gives -6.
TEST_F(EngineVerbsTest, HealthVerbsHandTheirChangeToTheReceiver)
{
    const struct
    {
        const char* line;
        bool actingIsPlayer;
        std::vector<std::string> calls;
    } cases[] = {
        {"heal Self", false, {"heal A 0 src=A inst=null recv=null name=NULL flags=00011"}},
        {"heal Self 4", false, {"heal A 4 src=A inst=null recv=null name=NULL flags=00011"}},
        {"heal Self Full", false, {"heal A 20 src=A inst=null recv=null name=NULL flags=00011"}},
        {"heal Self cap", false, {"heal A 20 src=A inst=null recv=null name=NULL flags=00011"}},
        {"heal Other max", false, {}}, // no health component
        {"healcap Self 30", false, {"setmax A 50"}},
        {"healcap Self 30", true, {"setmax A 32"}},
        {"healcap Self", false, {"setmax A 20"}},
        {"healcap Self 2 full", false, {"setmax A 22", "heal A 22 src=A inst=null recv=null name=NULL flags=00011"}},
        {"setmaxhealth Self 7", false, {"setmax A 7"}},
        {"setmaxhealth Self 7 reset", false, {"setmax A 7", "refill A null"}},
        {"incmaxhealth Self 5", false, {"setmax A 25"}},
        {"scalemaxhealth Self 1.5 Reset", false, {"setmax A 30", "thresholds A 1.5", "refill A null"}},
        {"incshield Self 2", false, {"shield A 5"}},
        {"incshield Self -9", false, {"shield A -6"}},
        {"sethurtanim Self Ouch", false, {"hurtanim A Ouch"}},
        {"kill Self", false, {"setmax A 1", "refill A null", "damage A 4 src=B inst=B recv=A flags=10011"}},
        {"damage Self 5", false, {}},
    };
    for (const auto& c : cases)
    {
        gCalls.clear();
        // Set again for each line, because "setmax" and "refill" change the stored state and the
        // next line counts from 20.
        gHealth.clear();
        gHealth[mA] = {5.0f, 20.0f, 3.0f};
        World().player = c.actingIsPlayer ? A() : NHandle();
        Run(c.line, A(), B());
        EXPECT_EQ(gCalls, c.calls) << c.line;
    }
}

TEST_F(EngineVerbsTest, WeakPointPassesHealingToItsBase)
{
    // The two maximums differ so that the amount shows whose was used: 8 comes from B, the
    // receiver, although the line names A. The source stays A. "sethurtanim" does not follow the
    // redirect and lands on A.
    gHealth[mB] = {1.0f, 8.0f, 0.0f};
    gHealth[mA] = {1.0f, 2.0f, 0.0f};
    gReceivers[mA] = mB;
    Run("heal Self full", A());
    Run("sethurtanim Self Ow", A());
    EXPECT_EQ(gCalls, (std::vector<std::string>{"heal B 8 src=A inst=null recv=null name=NULL flags=00011",
                                                 "hurtanim A Ow"}));
}

TEST_F(EngineVerbsTest, ScaleOfAZeroMaximumLeavesTheThresholds)
{
    // 0 * 2 is still 0. The maximum is set all the same, but the "thresholds" call that follows
    // for a maximum of 20 is left out.
    gHealth[mA] = {0.0f, 0.0f, 0.0f};
    Run("scalemaxhealth Self 2", A());
    EXPECT_EQ(gCalls, std::vector<std::string>{"setmax A 0"});
}

TEST_F(EngineVerbsTest, TimerCommands)
{
    // Each timer refills to 5. "stop" refills and halts, "reset" refills and leaves it running as
    // it was, and "pause" flips running without touching the time, so two pauses cancel out. An
    // unknown command such as "rewind" changes nothing.
    const struct
    {
        const char* commands;
        float remaining;
        bool running;
        float expectedRemaining;
        bool expectedRunning;
    } cases[] = {
        {"start", 2.0f, false, 2.0f, true},  // still counting: only set running
        {"start", -1.0f, false, 5.0f, true}, // run out: refilled
        {"restart", 2.0f, false, 5.0f, true},
        {"stop", 2.0f, true, 5.0f, false},
        {"reset", 2.0f, true, 5.0f, true},
        {"pause", 2.0f, true, 2.0f, false},
        {"pause pause", 2.0f, true, 2.0f, true},
        {"rewind", 2.0f, true, 2.0f, true},
    };
    for (const auto& c : cases)
    {
        gTimers.clear();
        gTimers[{mA, Id("Fuse").GetId()}] = NTimerState{5.0f, c.remaining, c.running};
        std::string commands = c.commands;
        // Splits the commands at spaces and runs one line for each. For "pause pause" the first
        // end is 5 and the next start is 6; no space follows, so find returns npos, min turns that
        // into the length 11, and the start of 12 ends the loop.
        for (size_t start = 0; start < commands.size();)
        {
            const size_t end = std::min(commands.find(' ', start), commands.size());
            Run(("timer Self " + commands.substr(start, end - start) + " fuse").c_str(), A());
            start = end + 1;
        }
        const NTimerState& timer = gTimers[{mA, Id("Fuse").GetId()}];
        EXPECT_EQ(timer.remaining, c.expectedRemaining) << c.commands;
        EXPECT_EQ(timer.running, c.expectedRunning) << c.commands;
    }
}

TEST_F(EngineVerbsTest, ComponentVerbsCallTheirOperations)
{
    // The player is set so that "face Player" has a target. A faces along negative x, which is why
    // walking forward at 2 gives -2 and backward gives 2.
    World().player = B();
    World().facings[mA] = Vec3(-1.0f, 0.0f, 0.0f);
    // Words left out take a default that shows in the call: "stopall" rewinds, "setpal" does not
    // override, and a walk without a time passes -1. "jump" passes -1 even when a time is given.
    // "setidleanim" stores the new sequence, stops the old one and then plays the new one.
    const struct
    {
        const char* line;
        std::vector<std::string> calls;
    } cases[] = {
        {"pickup", {"pickup A B"}},
        {"spawn Self", {"spawn A"}},
        {"spawner Other Enable", {"spawner B 1"}},
        {"spawner Self disable", {"spawner A 0"}},
        {"respawn Other", {"respawn B"}},
        {"checkpoint Other", {"checkpoint B A"}},
        {"initdialog", {"dialogstart 0", "play Throw SFXBus 0", "volume 77 0.45 0", "dialog A B"}},
        {"initdialog Self", {"dialogstart 0", "play Throw SFXBus 0", "volume 77 0.45 0", "dialog A A"}},
        {"anim Self play Walk", {"playseq Walk 0 -1"}},
        {"anim Self stop Walk", {"stopseq Walk 1"}},
        {"anim Self stopall", {"stopall 1"}},
        {"anim Self stopall false", {"stopall 0"}},
        {"anim Self stopallandplay Sprint", {"stopallandplay Sprint 0"}},
        {"anim Self stopallandplay Sprint true", {"stopallandplay Sprint 1"}},
        {"setidleanim Self Nap", {"idle Nap", "stopseq OldIdle 1", "playseq Nap 0 -1"}},
        {"collision Other disable", {"collision B 0"}},
        {"frob Self enable", {"frob A 1"}},
        {"setpal Blue", {"palette Blue 0", "applypalette"}},
        {"setsubpal Blue override", {"palette Blue 1", "applypalette"}},
        {"setallegiance Other Enemy", {"allegiance B 2"}},
        {"face left", {"facing 1"}},
        {"face RIGHT", {"facing 2"}},
        {"face Player", {"faceToward B"}},
        {"face Nobody", {}},
        {"initphysics Self", {"initphysics 0 32 0.3 1 0"}},
        {"reinitphys Self", {"reapply"}},
        {"setphysconsts Self Heavy", {"constants Heavy"}},
        {"setphysconsts Self", {"constants NULL"}},
        {"zeromovement", {"zero A"}},
        {"rest", {"physicsdisabled A 1", "pinned A 1"}},
        {"rejump", {"rejump B 1"}},
        {"suppressphysics true", {"suppress 1"}},
        {"ai Self choosebehavior", {"ai choose"}},
        {"ai Self walk forward 2", {"ai move -2 0 0 0 -1"}},
        {"ai Self walk backward 2 1.5", {"ai move 2 0 0 0 1.5"}},
        {"ai Self jump forward 3 9", {"ai move -3 0 0 1 -1"}},
        {"ai Self stop", {"ai move 0 0 0 0 -1"}},
        {"ai Self turn", {"ai turn"}},
        {"ai Self wait 0.5", {"ai wait 0.5"}},
        {"ai Self runbehavior Patrol", {"ai behavior Patrol"}},
        {"ai Self kill", {"ai kill"}},
        {"ai Self sleep", {"ai sleep 1"}},
        {"ai Self wake", {"ai sleep 0"}},
        {"checkach hello", {"text 'hello'"}},
        {"checkach", {"text ''"}},
    };
    for (const auto& c : cases)
    {
        gCalls.clear();
        Run(c.line, A(), B());
        EXPECT_EQ(gCalls, c.calls) << c.line;
    }
}

TEST_F(EngineVerbsTest, KillCreditsTheKillersHandlerRootElseItsBase)
{
    // A third entity, so that the credited one can be told from both the victim A and the killer
    // B.
    NEntity* c = Spawn({"Thing.ndd"});
    gNames[c] = "C";
    // A local struct cannot use the ordinary variables of the function around it, so the values
    // that its overrides return are static.
    static NHandle root;
    static NHandle base;
    struct RootedHealth : RecordingHealth
    {
        bool HandlerRootHandle(NEntity*, NHandle& out) override
        {
            out = root;
            return !root.IsNull();
        }
    } rooted;
    struct Based : RecordingContact
    {
        bool BasingBase(NEntity*, NHandle& out) override
        {
            out = base;
            return !base.IsNull();
        }
    } based;
    GetVerbServices().health = &rooted;
    GetVerbServices().contact = &based;
    // The first row offers both a root and a base, and the root wins. The second has only a base,
    // which is then credited. With neither, the credit stays with B.
    const struct
    {
        NHandle root;
        NHandle base;
        const char* instigator;
    } cases[] = {
        {c->GetHandle(), A(), "C"},
        {NHandle(), c->GetHandle(), "C"},
        {NHandle(), NHandle(), "B"},
    };
    for (const auto& k : cases)
    {
        gCalls.clear();
        gHealth[mA] = {5.0f, 20.0f, 2.0f};
        root = k.root;
        base = k.base;
        Run("kill Self", A(), B());
        // Stops the test if a call is missing, since the next check indexes the third one. The
        // shield is 2 here, so the damage is 1 + 2 = 3.
        ASSERT_EQ(gCalls.size(), 3u);
        // The whole health and shield after the refill to a maximum of 1.
        EXPECT_EQ(gCalls[2], std::string("damage A 3 src=B inst=") + k.instigator + " recv=A flags=10011");
    }
}

TEST_F(EngineVerbsTest, RestIgnoresPrimitivesOutsideTheRestGroup)
{
    // Static so that the override can read it, and changed between the two lines. 0x01 stops
    // "rest", while 0x81 lets it through, so the added bit 0x80 is what counts.
    static uint32_t mask = 0;
    struct Masked : RecordingPhysics
    {
        bool PrimitiveGroupMask(NRTTIBase*, uint32_t& out) override
        {
            out = mask;
            return true;
        }
    } masked;
    GetVerbServices().physics = &masked;
    mask = 0x01;
    Run("rest", A(), B());
    EXPECT_EQ(gCalls, std::vector<std::string>{});
    mask = 0x81;
    Run("rest", A(), B());
    EXPECT_EQ(gCalls, (std::vector<std::string>{"physicsdisabled A 1", "pinned A 1"}));
}

TEST_F(EngineVerbsTest, RunFunctionOnAttachmentsRunsOnRidersThatRideTheActingEntity)
{
    NEntity* c = Spawn({"Thing.ndd"});
    // The fixture gives who only to A and B. Without this, a "Hit" that ran on C would add to a
    // missing name and go unnoticed.
    TargetDatumSet(c->GetHandle(), Id("who"), NDatum::MakeInt(0));
    static NEntity* base = nullptr;
    static NEntity* rider = nullptr;
    static NEntity* elsewhere = nullptr;
    base = mA;
    rider = mB;
    elsewhere = c;
    struct Riding : RecordingContact
    {
        bool BasedEntities(NEntity* entity, NArray<NHandle>& out) override
        {
            // Only A reports riders, so the verb has to ask about the acting entity.
            if (entity != base)
                return false;
            out.Add(rider->GetHandle());
            out.Add(elsewhere->GetHandle());
            return true;
        }

        // The second listed entity names no base, so it is skipped.
        bool BasingBase(NEntity* entity, NHandle& out) override
        {
            if (entity != rider)
                return false;
            out = base->GetHandle();
            return true;
        }
    } riding;
    GetVerbServices().contact = &riding;
    Run("runfunctiononattachments Hit", A());
    // "Hit" ran on B as Self with A as Other, so who rises on B and hits on A. C is listed too but
    // stays at 0.
    EXPECT_EQ(Value(mB, "who").AsInt(), 1);
    EXPECT_EQ(Value(mA, "hits").AsInt(), 1);
    EXPECT_EQ(Value(c, "who").AsInt(), 0);
}

TEST_F(EngineVerbsTest, TryCollectFiresOnCollectedForACollector)
{
    // The coin needs got to exist before its event can add to it. The counter shows that the event
    // ran, and the note shows with which entities.
    WriteDefinition("Coin.ndd", {DataBlock({DatumNode("got", "int", "0")}),
                                 Node("Data", {}, {EventBlock("OnCollected", {"add Self got 1", "note collected"})})});
    NEntity* coin = Spawn({"Coin.ndd"});
    static NEntity* collectable = nullptr;
    static NEntity* collector = nullptr;
    collectable = coin;
    collector = mB;
    struct Collecting : RecordingGameplay
    {
        NDefinedComponent* CollectRoles(NEntity* entity, bool& isCollectable, bool& isCollector) override
        {
            // The coin is only collectable and B is only a collector. Any other entity gets false
            // for both and a null component.
            isCollectable = entity == collectable;
            isCollector = entity == collector;
            return entity == collectable || entity == collector ? GetComponent<NDataComponent>(entity) : nullptr;
        }
    } collecting;
    GetVerbServices().gameplay = &collecting;
    Run("trycollect", coin->GetHandle(), A()); // A is no collector
    EXPECT_EQ(Value(coin, "got").AsInt(), 0);
    Run("trycollect", coin->GetHandle(), B());
    EXPECT_EQ(Value(coin, "got").AsInt(), 1);
    // A single record for the two lines: the attempt with A fired nothing. The event runs with the
    // coin as Self and its collector as Other.
    ASSERT_EQ(sRecorded.size(), 1u);
    EXPECT_EQ(sRecorded[0].self, coin->GetHandle());
    EXPECT_EQ(sRecorded[0].other, B());
}

TEST_F(EngineVerbsTest, UnlockAchievementGoesThroughTheApplication)
{
    static std::vector<NHashedString> unlocked;
    // A static list keeps its entries when the test is repeated in the same process.
    unlocked.clear();
    // Without an application service, the line must return before it reaches the service pointer.
    GetVerbServices().app = nullptr;
    Run("unlockach Gold", A()); // no application: nothing
    struct Unlocking : RecordingApp
    {
        void UnlockAchievement(NHashedString achievement) override { unlocked.push_back(achievement); }
    } unlocking;
    GetVerbServices().app = &unlocking;
    Run("UnlockAch gold", A());
    Run("unlockach", A());
    // "gold" is the same name as "Gold", and a line without a word passes the null name on. The
    // first line left no entry.
    EXPECT_EQ(unlocked, (std::vector<NHashedString>{Id("Gold"), gNullNameId}));
}

TEST_F(EngineVerbsTest, WithoutServicesComponentVerbsDoNothing)
{
    // A default table drops every service the fixture installed. The lines are otherwise complete,
    // so a verb that used a service without checking for null would crash here.
    GetVerbServices() = NVerbServices();
    gHealth[mA] = {5.0f, 20.0f, 3.0f};
    for (const char* line : {"heal Self full", "healcap Self 3 4", "kill Self", "timer Self start T", "ai Self walk f 2",
                             "face left", "face Other", "rest", "initdialog", "checkach x", "trycollect", "pickup"})
        Run(line, A(), B());
    EXPECT_EQ(gCalls, std::vector<std::string>{});
}
} // namespace
