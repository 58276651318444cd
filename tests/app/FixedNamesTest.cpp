#include "app/NBaseGame.h"
#include "core/NHashedString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace
{
// The texts registered before the entry, in their order.
const char* const kRegistrationOrder[] = {
    "__VELK_PreHUD_RT_Setter",
    "__VELK_Default_Pass",
    "__VELK_Final_RT_Setter",
    "__VELK_PreHUD_Pass",
    "__VELK_HUD_Pass",
    "__VELK_Menu_Pass",
    "__VELK_Console_Pass",
    "__VELK_Actual_RT_Setter",
    "__VELK_Final_Pass",
    "__VELK_Default_Group",
    "__VELK_Default_Backdrop_Group",
    "__VELK_Default_Alpha_Group",
    "__VELK_PreHUD_Group",
    "__VELK_HUD_Group",
    "__VELK_HUD_Glyph_Group",
    "__VELK_Menu_Group",
    "__VELK_Menu_Glyph_Group",
    "__VELK_Menu_Backdrop_Group",
    "__VELK_Menu_Underlay_Group",
    "__VELK_Console_Backdrop_Group",
    "__VELK_Console_Group",
    "__VELK_Console_Glyph_Group",
    "__VELK_Final_Group",
    "__VELK_Default_Title_Screen_Group",
    "__VELK_AudioBus_UI",
    "__VELK_AudioBus_SFX",
    "__VELK_AudioBus_BGM",
    "Keyboard",
    "Mouse",
    "Joystick",
    "Xbox",
};

// Where text sits in its bucket's chain, looked up without registering it;
// -1 when the chain does not hold it.
int32_t ChainPosition(const char* text)
{
    NHashedStringTable* table = NHashedStringTable::GetInstance();
    const int32_t bucket = static_cast<int32_t>(HashNameNoCase(text)) & NHashedString::kBucketMask;
    for (int32_t position = 0;; ++position)
    {
        const char* entry = table->GetText(position, bucket);
        if (entry == nullptr)
            return -1;
        if (strcmp(entry, text) == 0)
            return position;
    }
}
} // namespace

// Runs in a process of its own before anything here names them: what the
// chains hold was registered before the program's entry, as the application
// library links the one registration of them.
TEST(FixedNames, AreRegisteredBeforeTheEntryInTheirOrder)
{
    std::map<int32_t, int32_t> lastInBucket; // bucket -> position of the last fixed name seen there
    for (const char* text : kRegistrationOrder)
    {
        const int32_t position = ChainPosition(text);
        ASSERT_GE(position, 0) << text << " was not registered before the entry";
        const int32_t bucket = static_cast<int32_t>(HashNameNoCase(text)) & NHashedString::kBucketMask;
        const auto earlier = lastInBucket.find(bucket);
        if (earlier != lastInBucket.end())
        {
            EXPECT_GT(position, earlier->second) << text << " was registered before a name listed ahead of it";
        }
        lastInBucket[bucket] = position;
    }
    EXPECT_STREQ(NBaseGame::GetFixedNameId(NBaseGame::kDefaultTitleScreenGroup).GetText(),
                 "__VELK_Default_Title_Screen_Group");
}
