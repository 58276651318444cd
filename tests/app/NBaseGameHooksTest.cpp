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
