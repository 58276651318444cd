/*
 * Checks the state that global initialisation leaves behind: the ids of the built-in names and the
 * colour filter matrices. A table pairs each global id with its text in registration order. One
 * test walks it to confirm that looking up the text leads back to the same id, that no id occurs
 * twice, and that earlier names come first within a bucket.
 */
#include "core/StaticInit.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>

namespace
{

// Refers to the global id instead of copying it, so a check reads the value as it stands when the
// test runs.
struct FixedName
{
    const NHashedString& id;
    const char* text;
};

// In registration order.
const FixedName kFixedNames[] = {
    {gPreHUDRTSetterId, "__VELK_PreHUD_RT_Setter"},
    {gDefaultPassId, "__VELK_Default_Pass"},
    {gFinalRTSetterId, "__VELK_Final_RT_Setter"},
    {gPreHUDPassId, "__VELK_PreHUD_Pass"},
    {gHUDPassId, "__VELK_HUD_Pass"},
    {gMenuPassId, "__VELK_Menu_Pass"},
    {gConsolePassId, "__VELK_Console_Pass"},
    {gActualRTSetterId, "__VELK_Actual_RT_Setter"},
    {gFinalPassId, "__VELK_Final_Pass"},
    {gDefaultGroupId, "__VELK_Default_Group"},
    {gDefaultBackdropGroupId, "__VELK_Default_Backdrop_Group"},
    {gDefaultAlphaGroupId, "__VELK_Default_Alpha_Group"},
    {gPreHUDGroupId, "__VELK_PreHUD_Group"},
    {gHUDGroupId, "__VELK_HUD_Group"},
    {gHUDGlyphGroupId, "__VELK_HUD_Glyph_Group"},
    {gMenuGroupId, "__VELK_Menu_Group"},
    {gMenuGlyphGroupId, "__VELK_Menu_Glyph_Group"},
    {gMenuBackdropGroupId, "__VELK_Menu_Backdrop_Group"},
    {gMenuUnderlayGroupId, "__VELK_Menu_Underlay_Group"},
    {gConsoleBackdropGroupId, "__VELK_Console_Backdrop_Group"},
    {gConsoleGroupId, "__VELK_Console_Group"},
    {gConsoleGlyphGroupId, "__VELK_Console_Glyph_Group"},
    {gFinalGroupId, "__VELK_Final_Group"},
    {gDefaultTitleScreenGroupId, "__VELK_Default_Title_Screen_Group"},
    {gUIBusId, "__VELK_AudioBus_UI"},
    {gSFXBusId, "__VELK_AudioBus_SFX"},
    {gBGMBusId, "__VELK_AudioBus_BGM"},
    {gKeyboardDeviceId, "Keyboard"},
    {gMouseDeviceId, "Mouse"},
    {gJoystickDeviceId, "Joystick"},
    {gXboxDeviceId, "Xbox"},
};

TEST(StaticInit, NullAndEmptyNamesHoldInEveryRun)
{
    // These two ids are fixed numbers, so a change in hashing or registration order shows up here.
    // The odd spelling "nULL" must find the same entry, as lookup ignores case.
    EXPECT_EQ(gNullNameId.GetId(), 320);
    EXPECT_EQ(gEmptyNameId.GetId(), 261);
    EXPECT_EQ(NHashedString::FromText("nULL").GetId(), 320);
}

TEST(StaticInit, FixedNamesAreRegisteredInTheirOrder)
{
    std::set<int32_t> seen;
    for (size_t i = 0; i < std::size(kFixedNames); ++i)
    {
        const FixedName& name = kFixedNames[i];
        EXPECT_STREQ(name.id.GetText(), name.text);
        EXPECT_EQ(NHashedString::FromText(name.text), name.id) << name.text;
        // The insert reports false for an id already in the set, which catches two names sharing
        // one id.
        EXPECT_TRUE(seen.insert(name.id.GetId()).second) << name.text;
        // Within a shared bucket, an earlier fixed name sits nearer the head.
        for (size_t j = 0; j < i; ++j)
        {
            // Positions are compared only inside one bucket; between different buckets their order
            // says nothing.
            if (kFixedNames[j].id.GetBucket() == name.id.GetBucket())
            {
                EXPECT_LT(kFixedNames[j].id.GetPosition(), name.id.GetPosition()) << name.text;
            }
        }
    }
}

TEST(StaticInit, ColorFilterMatricesStartAsIdentity)
{
    for (const auto& table : gColorFilterMatrices)
    {
        for (const NMatrix& matrix : table)
        {
            // A default-constructed matrix serves as the identity to compare with.
            EXPECT_EQ(matrix, NMatrix());
        }
    }
}

} // namespace
