/*
 * Tests three overridable or queryable parts of the base game: resolving a name against an entity,
 * the ids of the engine's fixed names, and achievements reached through an entity handle. The
 * first two tests call MakeGame before anything else, since they go through the mGame it leaves in
 * the fixture. The achievements test replaces the application with its own subclass, whose handle
 * follows a pointer that the test switches on and off.
 */
#include "app/NBaseGame.h"

#include "entity/NDatum.h"
#include "entity/NEntity.h"
#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class NBaseGameHooks : public AppTest
{
};

TEST_F(NBaseGameHooks, ThisResolvesToTheTrimmedFirstDefinitionName)
{
    MakeGame();
    struct Case
    {
        const char* definition;
        const char* name;
        const char* expected; // null: not resolved
    };
    // "Ent_CapsuleToy.ndd" loses its first three and last four characters, so 18 become the 11 of
    // "_CapsuleToy". The seven of "abc.ndd" leave none, which still counts as resolved: an empty
    // expected text is a success, a null one is not.
    const Case cases[] = {
        {"Ent_CapsuleToy.ndd", "this", "_CapsuleToy"},
        {"Ent_CapsuleToy.ndd", "This", "_CapsuleToy"},
        {"abc.ndd", "this", ""},   // shorter than seven characters after trimming
        {"Ent_Player.ndd", "that", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.definition);
        auto entity = std::make_unique<NEntity>();
        NDefinitionList definitions;
        definitions.Add(NHashedString::FromText(c.definition));
        entity->SetDefinitionIds(definitions);
        NDatum datum;
        const bool resolved = mGame->ResolveNamedDatum(entity->GetHandle(), NHandle(), NHashedString::FromText(c.name), datum);
        // Ends the test on a mismatch, so the datum is read below only after a successful resolve.
        ASSERT_EQ(resolved, c.expected != nullptr);
        if (c.expected)
        {
            EXPECT_STREQ(datum.AsString().GetText(), c.expected);
        }
    }
    // No entity behind the handle.
    NDatum datum;
    EXPECT_FALSE(mGame->ResolveNamedDatum(NHandle(), NHandle(), NHashedString::FromText("this"), datum));
}
} // namespace

#include "entity/ComponentAccess.h"
#include "entity/NAchievementsComponent.h"

namespace
{
TEST_F(NBaseGameHooks, FixedNamesAreTheEngineTexts)
{
    MakeGame();
    // The last row expects the sprite group to share its text with the default group.
    const struct
    {
        NHashedString id;
        const char* text;
    } cases[] = {
        {mGame->GetPreHUDRTSetterId(), "__VELK_PreHUD_RT_Setter"},
        {mGame->GetDefaultPassId(), "__VELK_Default_Pass"},
        {mGame->GetActualRTSetterId(), "__VELK_Actual_RT_Setter"},
        {mGame->GetFinalPassId(), "__VELK_Final_Pass"},
        {mGame->GetDefaultAlphaGroupId(), "__VELK_Default_Alpha_Group"},
        {mGame->GetConsoleGlyphGroupId(), "__VELK_Console_Glyph_Group"},
        {mGame->GetFinalGroupId(), "__VELK_Final_Group"},
        {mGame->GetUIBusId(), "__VELK_AudioBus_UI"},
        {mGame->GetBGMBusId(), "__VELK_AudioBus_BGM"},
        {mGame->GetDefaultTitleScreenGroupId(), "__VELK_Default_Title_Screen_Group"},
        {mGame->GetSpriteGroupId(), "__VELK_Default_Group"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.id.GetText(), c.text);
    for (int i = 0; i < NBaseGame::kFixedNameCount; ++i)
    {
        const NHashedString id = NBaseGame::GetFixedNameId(static_cast<NBaseGame::EngineFixedName>(i));
        // Must hold before the next line, which builds an id from this text.
        ASSERT_NE(id.GetText(), nullptr) << i;
        // Looking the text up again has to give the same id, so code that names it by text and
        // code that uses the index agree.
        EXPECT_EQ(id, NHashedString::FromText(id.GetText())) << i;
    }
}

// A game whose achievements live on an entity, as the game's player does.
class AchievementsGame : public TestGame
{
public:
    NHandle GetAchievementsHandle() const override { return mHolder ? mHolder->GetHandle() : NHandle(); }
    // Not owned; while null, the handle above is an empty one.
    NEntity* mHolder = nullptr;
};

TEST_F(NBaseGameHooks, AchievementsAreReachedThroughTheEntityForUnlockAndReset)
{
    NCoreApp::DestroyInstance(false);
    AchievementsGame* game = new AchievementsGame();
    const NHashedString first = NHashedString::FromText("FirstPocket");
    // No holder: nothing happens.
    game->UnlockAchievement(first);
    game->ResetAchievements();

    auto entity = std::make_unique<NEntity>();
    NAchievementsComponent* component = CreateComponent<NAchievementsComponent>(entity.get());
    game->mHolder = entity.get();
    game->UnlockAchievement(first);
    EXPECT_TRUE(component->IsUnlocked(first));
    game->ResetAchievements();
    EXPECT_FALSE(component->IsUnlocked(first));
    // The count shows that the reset emptied the whole list, not just the entry checked above.
    EXPECT_EQ(component->GetUnlocked().GetCount(), 0u);
    // The entity is freed when the test returns but the game is not deleted here, so the pointer
    // is cleared first to keep it from dangling.
    game->mHolder = nullptr;
}
} // namespace
