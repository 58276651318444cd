/*
 * Checks how a sprite is created, which subpalette keys it shows and what it answers to shader
 * parameters. The fixture replaces the global sprite maker with one that only records its calls,
 * and adds two subpalettes, "Fire" and "Ice", to the global table. Keys come from the override
 * when one is set and otherwise from the named subpalette. The last two tests hurt an entity and
 * step the world, so that the health component's flash drives that override.
 */
#include "components/NSpriteComponent.h"

#include "app/EngineSettings.h"
#include "components/NAnimComponent.h"
#include "components/NHealthComponent.h"
#include "components/NPalette.h"
#include "entity/ComponentAccess.h"
#include "entity/NRenderableComponent.h"
#include "entity/NRenderObject.h"
#include "tests/components/GameplayTestFixture.h"

#include <gtest/gtest.h>

namespace
{
// Saves the sprite maker and the subpalette table in SetUp and puts them back in TearDown, since
// both are global and would leak into other tests.
class NSpriteComponentTest : public GameplayTestFixture
{
protected:
    void SetUp() override
    {
        GameplayTestFixture::SetUp();
        mMaker = GetSpriteMaker();
        mTable = gSubpalettes;
        // Stands in for the real maker: it logs sheet, group and palette choice as one line, such
        // as "b.dds Front plain", and returns an empty render object.
        GetSpriteMaker().makeSprite = [](NSpriteComponent*, const NString& sheet, NHashedString, NHashedString group,
                                         bool noPalette) {
            sMade.push_back(std::string(sheet.GetText()) + " " + group.GetText() + (noPalette ? " plain" : " hooked"));
            return new NRenderObject();
        };
        sMade.clear();
        NSubpalette fire;
        // Fire sets key 0 and Ice key 2; the other keys keep their defaults, which tells the two
        // apart.
        fire.Keys[0] = 0x00FF0000u;
        gSubpalettes.Set(Id("Fire"), fire);
        NSubpalette ice;
        ice.Keys[2] = 0x000000FFu;
        gSubpalettes.Set(Id("Ice"), ice);
    }

    // An enemy with a sprite, hit once by the player: hurt, stunned for
    // stunTime seconds. Null when either could not be spawned.
    NEntity* HurtImp(const char* stunTime)
    {
        const std::string xml = std::string(R"(<Hurt><Alleg Name="Enemy"/><Sprite/><Health Max="5" Default="5" )") +
                                "StunTime=\"" + stunTime + "\"/></Hurt>";
        NEntity* imp = SpawnXml("Hurt.ndd", xml);
        NEntity* hero = SpawnXml("Hero.ndd", R"(<Hero><Alleg Name="Player"/></Hero>)");
        if (!imp || !hero)
            return nullptr;
        NHealthChange change;
        change.Source = change.Other = hero->GetHandle();
        // One point of damage against 5 health leaves the entity alive to show the flash.
        change.Amount = 1.0f;
        GetComponent<NHealthComponent>(imp)->TakeDamage(change);
        return imp;
    }

    void TearDown() override
    {
        // The base goes first, so the test's maker and table are still in place while it cleans
        // up.
        GameplayTestFixture::TearDown();
        GetSpriteMaker() = mMaker;
        gSubpalettes = mTable;
    }

    // Static because the maker lambda captures nothing. It outlives each test, hence the clear in
    // SetUp.
    static inline std::vector<std::string> sMade;
    NSpriteMaker mMaker;
    NTreeMap<NHashedString, NSubpalette> mTable;
};

TEST_F(NSpriteComponentTest, TheSpriteIsMadeOnlyWithSheetAndNameAndBelongsToTheRenderables)
{
    // A sheet without a name makes no sprite, and the maker is not even called: the log below
    // holds one line.
    NEntity* plain = SpawnXml("Plain.ndd", R"(<Plain><Render/><Sprite Sheet="a.dds"/></Plain>)");
    NEntity* full = SpawnXml("Full.ndd", R"(<Full><Render/><Sprite Sheet="b.dds" Name="B" Group="Front" NoPalette="yes"/></Full>)");
    ASSERT_TRUE(plain && full);
    EXPECT_EQ(GetComponent<NSpriteComponent>(plain)->GetSprite(), nullptr);
    const NSpriteComponent* sprite = GetComponent<NSpriteComponent>(full);
    ASSERT_NE(sprite->GetSprite(), nullptr);
    EXPECT_EQ(GetComponent<NRenderableComponent>(full)->FindRenderable(gNullNameId), sprite->GetSprite());
    EXPECT_EQ(sMade, (std::vector<std::string>{"b.dds Front plain"}));
}

TEST_F(NSpriteComponentTest, PaletteVerbsAndTheOverride)
{
    NEntity* imp = SpawnXml("Imp.ndd", R"(<Imp><GUID GUID="d1"/><Sprite Subpalette="Fire"/></Imp>)");
    ASSERT_NE(imp, nullptr);
    NSpriteComponent* sprite = GetComponent<NSpriteComponent>(imp);
    EXPECT_EQ(sprite->GetSubpaletteKeys()[0], 0x00FF0000u) << "applied after loading";
    Run("setsubpal Ice override", imp->GetHandle());
    EXPECT_EQ(sprite->GetSubpaletteKeys()[2], 0x000000FFu);
    // The override replaces the whole set of keys. Key 0 is Ice's default white, not Fire's red.
    EXPECT_EQ(sprite->GetSubpaletteKeys()[0], kSubpaletteWhite);
    Run("setpal Fire", imp->GetHandle());
    EXPECT_EQ(sprite->GetSubpaletteKeys()[0], kSubpaletteWhite) << "the override still wins";
    // Clearing the override brings back Fire, which setpal had set underneath it.
    sprite->SetSubpaletteOverride(gNullNameId);
    EXPECT_EQ(sprite->GetSubpaletteKeys()[0], 0x00FF0000u);
    Run("setpal Unknown", imp->GetHandle());
    EXPECT_EQ(sprite->GetSubpaletteKeys()[0], 0x00FF0000u) << "an unknown name keeps the keys";
    Run("setsubpal Ice override", imp->GetHandle());
    Delete(imp);
    NEntity* again = Spawn({"Imp.ndd"});
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(GetComponent<NSpriteComponent>(again)->GetSubpaletteOverride(), Id("Ice"));
    // The unknown name was stored although it changed no keys, and it is saved along with the
    // override.
    EXPECT_EQ(GetComponent<NSpriteComponent>(again)->GetSubpaletteName(), Id("Unknown"));
}

TEST_F(NSpriteComponentTest, ParametersWithoutCompanionsAndWithNoPalette)
{
    NEntity* plain = SpawnXml("Flat.ndd", R"(<Flat><Sprite NoPalette="true"/></Flat>)");
    ASSERT_NE(plain, nullptr);
    const NSpriteComponent* sprite = GetComponent<NSpriteComponent>(plain);
    NShaderParamAnswer answer;
    // With NoPalette the green slot answers plain green (0, 1, 0).
    ASSERT_TRUE(sprite->AnswerShaderParam(Id("SubPalColorG"), answer));
    EXPECT_EQ(answer.mVec4.y, 1.0f);
    EXPECT_EQ(answer.mVec4.x + answer.mVec4.z, 0.0f);
    ASSERT_TRUE(sprite->AnswerShaderParam(Id("wvpMat"), answer));
    EXPECT_EQ(answer.mMatrix, NMatrix()) << "no camera component: the identity";
    ASSERT_TRUE(sprite->AnswerShaderParam(Id("bMirror"), answer));
    EXPECT_EQ(answer.mFloat, 0.0f);
    ASSERT_TRUE(sprite->AnswerShaderParam(Id("uvMat"), answer));
    EXPECT_EQ(answer.mMatrix, NMatrix());
    // False tells the caller that the sprite does not supply this parameter.
    EXPECT_FALSE(sprite->AnswerShaderParam(Id("Opacity"), answer));
}

// The hurt flash shows through the sprite's override: "Orange" steadily
// while the accessibility setting "Flashing" is 0.
TEST_F(NSpriteComponentTest, TheHurtFlashSetsTheOverride)
{
    NEntity* imp = HurtImp("1");
    ASSERT_NE(imp, nullptr);
    // With a setting of 0 the render time drops out: 60 x 0.37 x 0 is 0 cycles, and frame (0 + 2)
    // mod 4 is the orange one.
    World().renderTime = 0.37f;
    Step(0.1f);
    EXPECT_EQ(GetComponent<NSpriteComponent>(imp)->GetSubpaletteOverride(), Id("Orange"));
    // The steps add up to 1.1 s, past the stun time of 1 s, so the override is cleared.
    Step(1.0f);
    EXPECT_EQ(GetComponent<NSpriteComponent>(imp)->GetSubpaletteOverride(), gNullNameId);
}

// "Flashing" is used as written: run backwards, or past what 32 bits hold,
// the flash still shows one of its colours.
TEST_F(NSpriteComponentTest, TheHurtFlashKeepsToItsColoursAtAnyFlashing)
{
    // The destructor also runs when an ASSERT leaves the test early, so the registered setting
    // does not reach later tests.
    struct DropSettings
    {
        ~DropSettings() { NConfigVarMgr::DestroyInstance(); }
    } dropSettings;
    NConfigVarMgr::DestroyInstance(); // a placeholder an earlier lookup left
    EngineSettings::kFlashing.Register();
    const NHashedString section = Id("Accessibility");
    // Nine seconds of stun outlast the five short steps below, so the flash is still on in each
    // case.
    NEntity* imp = HurtImp("9");
    ASSERT_NE(imp, nullptr);
    const struct
    {
        const char* flashing;
        NHashedString shown; // 60 flashes a second over 0.05 s, four frames
    } cases[] = {
        {"1", Id("Red")},        // 3 cycles: frame (3 + 2) mod 4
        {"-1", gNullNameId},     // -3 cycles: frame (1 + 2) mod 4
        {"-0.5", Id("Red")},     // -1.5 cycles: frame (3 + 2) mod 4
        {"1e30", Id("Orange")},  // cycles past 32 bits, a multiple of 4
        {"-1e30", Id("Orange")},
    };
    World().renderTime = 0.05f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.flashing);
        // The flash picks up the new value in the next step, without the entity being hurt again.
        NConfigVarMgr::GetInstance().SetFromText(section, Id("Flashing"), c.flashing);
        Step(0.01f);
        EXPECT_EQ(GetComponent<NSpriteComponent>(imp)->GetSubpaletteOverride(), c.shown);
    }
}
} // namespace
