// The player's heads-up display queued into the game font loaded from the
// built packages: the instruction of the moment fading and sliding in and out
// of place with its shadow, the strikes line four lines above the bottom, and
// their texts from the game's string table.

#include "core/RichText.h"
#include "game/BrackwinPlayer.h"
#include "game/GameFonts.h"
#include "game/HudGlyphs.h"
#include "render/NGLResource.h"
#include "render/NGlyphAliasMap.h"
#include "render/NRenderer.h"
#include "render/NShaderMgr.h"
#include "render/NTexture.h"
#include "tests/game/BrackwinAppFixture.h"
#include "tests/render/FakeRenderBackend.h"
#include "tests/render/NullWindow.h"
#include "tests/support/CountingAllocator.h"
#include "ui/NLocMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
constexpr float kVirtualWidth = 1920.0f;

class PlayerHudTest : public BrackwinAppTest
{
protected:
    PlayerHudTest()
    {
        mRenderer = NRenderer::GetInstance();
        mRenderer->SetBackend(&mBackend);
        EXPECT_TRUE(mRenderer->Init(&mWindow, 1920, 1080));
        NStreamMgr* streams = NStreamMgr::GetInstance();
        for (const char* package : {"Engine", "Brackwin", "BrackwinHeavy"})
            streams->AddPackageSource((std::string(VELK_PACKAGE_DIR) + "/" + package + ".npk").c_str());
        NLocMgr::DestroyInstance();
        NLocMgr::GetInstance()->AddStringFile("BrackwinGame.txt");
        NLocMgr::GetInstance()->SetDefaultPath(true);
        NLocMgr::GetInstance()->SetDefaultPath(false);
        mFont = new GameFont();
    }

    ~PlayerHudTest() override
    {
        delete mFont;
        NLocMgr::DestroyInstance();
        NShaderMgr::DestroyInstance();
        NTextureMgr::DestroyInstance();
        NRenderer::DestroyInstance();
        EXPECT_EQ(GetGLResourceList().GetCount(), 0u) << "device objects left behind";
    }

    // The queued string at index as text.
    std::string Queued(uint32_t index) const
    {
        const NQueuedText& queued = mFont->GetQueue()[index];
        return std::string(queued.mText, size_t(queued.mByteLength));
    }

    static std::string Table(const char* key)
    {
        const NString text = ParseMarkupText(
            NLocMgr::GetInstance()->GetString(Id("BrackwinGame"), gNullNameId, Id(key)));
        return std::string(text.GetText(), size_t(text.GetByteLength()));
    }

    // The next frame: last frame's queue emptied, the steps of dt, then the HUD.
    void Frame(BrackwinPlayer& player, float dt)
    {
        mFont->LateTick(0.0f, 1);
        player.AdvanceInstructions(dt);
        player.UpdateHud(mFont, kVirtualWidth);
    }

    FakeRenderBackend mBackend;
    NullWindow mWindow;
    NRenderer* mRenderer = nullptr;
    GameFont* mFont = nullptr;
};

uint32_t Alpha(uint32_t colour)
{
    return colour >> 24;
}
} // namespace

TEST_F(PlayerHudTest, TheStrikesLineSitsFourLinesAboveTheBottomWithItsShadow)
{
    BrackwinPlayer player;
    player.mStrikes = 2;
    Frame(player, 0.5f);
    // Before its first second no instruction shows: the shadow and the line.
    ASSERT_EQ(mFont->GetQueue().GetCount(), 2u);
    const float top = 1048.0f - 4.0f * mFont->GetLineHeight();
    const NQueuedText& shadow = mFont->GetQueue()[0];
    const NQueuedText& line = mFont->GetQueue()[1];
    EXPECT_EQ(line.mX, 32.0f);
    EXPECT_EQ(line.mY, top);
    EXPECT_EQ(line.mTopColor, 0xFFFFFFFFu);
    EXPECT_EQ(shadow.mX, 35.0f);
    EXPECT_EQ(shadow.mY, top + 3.0f);
    EXPECT_EQ(shadow.mTopColor & 0x00FFFFFFu, 0u) << "black";
    EXPECT_EQ(Alpha(shadow.mTopColor), 160u);
    const std::string expected = Table("Strikes") + " " + Table("StrikeFilled") + Table("StrikeFilled") +
                                 Table("StrikeEmpty");
    EXPECT_EQ(Queued(1), expected);
    EXPECT_EQ(Table("Strikes"), "Strikes");
}

TEST_F(PlayerHudTest, EachInstructionFadesAndSlidesInThenOutAndTheNextFollows)
{
    BrackwinPlayer player;
    const struct
    {
        float time;  // of the instruction's own timer
        float alpha; // 0: not shown
    } frames[] = {{1.0f, 0.0f}, {1.5f, 0.5f}, {2.0f, 1.0f}, {7.0f, 1.0f}, {7.75f, 0.25f}};
    float timer = 0.0f;
    for (const auto& frame : frames)
    {
        SCOPED_TRACE(frame.time);
        Frame(player, frame.time - timer);
        timer = frame.time;
        EXPECT_EQ(player.mInstructionIndex, 0);
        if (frame.alpha == 0.0f)
        {
            EXPECT_EQ(mFont->GetQueue().GetCount(), 2u) << "only the strikes line";
            continue;
        }
        ASSERT_EQ(mFont->GetQueue().GetCount(), 4u);
        const NQueuedText& shadow = mFont->GetQueue()[0];
        const NQueuedText& text = mFont->GetQueue()[1];
        EXPECT_EQ(Queued(1), Table("Instr1"));
        EXPECT_EQ(text.mX, 32.0f);
        EXPECT_FLOAT_EQ(text.mY, BrackwinPlayer::InstructionTop(frame.alpha));
        EXPECT_EQ(text.mWrapWidth, kVirtualWidth - 64.0f);
        EXPECT_EQ(text.mMaxHeight, 2000.0f);
        EXPECT_EQ(text.mTopColor & 0x00FFFFFFu, 0x00FFFFFFu) << "white";
        EXPECT_EQ(Alpha(text.mTopColor), uint32_t(frame.alpha * 255.0f));
        EXPECT_EQ(shadow.mX, 35.0f);
        EXPECT_FLOAT_EQ(shadow.mY, text.mY + 3.0f);
        // The shadow fades with the text.
        EXPECT_LE(Alpha(shadow.mTopColor), uint32_t(160.0f * frame.alpha + 1.0f));
    }
    EXPECT_FLOAT_EQ(BrackwinPlayer::InstructionTop(1.0f), 32.0f);
    EXPECT_FLOAT_EQ(BrackwinPlayer::InstructionTop(0.0f), 112.0f);

    // After its eighth second the second one takes over from 0.
    Frame(player, 0.5f);
    EXPECT_EQ(player.mInstructionIndex, 1);
    EXPECT_EQ(player.mInstructionTimer, 0.0f);
    Frame(player, 1.5f);
    ASSERT_EQ(mFont->GetQueue().GetCount(), 4u);
    EXPECT_EQ(Queued(1), Table("Instr2"));

    // Once the six are through, only the strikes line stays.
    player.mInstructionIndex = 6;
    Frame(player, 3.0f);
    EXPECT_EQ(mFont->GetQueue().GetCount(), 2u);
    EXPECT_EQ(player.mInstructionIndex, 6);
}

TEST_F(PlayerHudTest, WithoutAFontTheTimelineRunsAndNothingIsDrawn)
{
    BrackwinPlayer player;
    player.AdvanceInstructions(4.0f);
    player.UpdateHud(nullptr, kVirtualWidth);
    player.AdvanceInstructions(4.5f);
    player.UpdateHud(nullptr, kVirtualWidth);
    EXPECT_EQ(player.mInstructionIndex, 1);
    EXPECT_EQ(mFont->GetQueue().GetCount(), 0u);
}

// The HUD's texts are copied or built only when what they show changes: a
// frame like the last allocates nothing, a new strike builds its line anew.
TEST_F(PlayerHudTest, AFrameLikeTheLastAllocatesNothing)
{
    BrackwinPlayer player;
    Frame(player, 2.0f);
    ASSERT_EQ(mFont->GetQueue().GetCount(), 4u) << "the instruction and the strikes line";
    AllocationCount count;
    Frame(player, 0.5f);
    EXPECT_EQ(count.Stop(), 0u);

    player.mStrikes = 1;
    Frame(player, 0.5f);
    EXPECT_EQ(Queued(3), Table("Strikes") + " " + Table("StrikeFilled") + Table("StrikeEmpty") +
                             Table("StrikeEmpty"));
}

// Every instruction fits in at most two lines on the usual screen shapes, and
// none leaves a lone word on a line of its own.
TEST_F(PlayerHudTest, NoInstructionLeavesALoneWordOnItsLastLine)
{
    // The pictures in the texts take their width, as in the game.
    HUDGlyphs glyphs;
    const NHashedString hud = NHashedString::FromText("hud");
    const NHashedString hudGlyphs = NHashedString::FromText("hud_glyphs");
    NGlyphAliasMap::GetInstance()->Register(hud, hudGlyphs, &glyphs);
    mFont->SetGlyphUsage(hud, hudGlyphs);
    const struct
    {
        const char* name;
        float aspect;
    } shapes[] = {{"5:4", 5.0f / 4.0f}, {"4:3", 4.0f / 3.0f}, {"16:10", 16.0f / 10.0f}, {"16:9", 16.0f / 9.0f},
                  {"21:9", 64.0f / 27.0f}};
    for (const auto& shape : shapes)
    {
        for (int index = 1; index <= 6; ++index)
        {
            const std::string key = "Instr" + std::to_string(index);
            SCOPED_TRACE(std::string(shape.name) + " " + key);
            std::string text = Table(key.c_str());
            float width = 0.0f;
            float height = 0.0f;
            mFont->MeasureTextInsertingBreaks(text.data(), int32_t(text.size()), width, height, 1.0f, 1.0f,
                                              BrackwinPlayer::kHudHeight * shape.aspect - 64.0f, 2000.0f, 0.0f,
                                              1.0f);
            const size_t lines = size_t(std::count(text.begin(), text.end(), '\n')) + 1;
            EXPECT_LE(lines, 2u) << text;
            const size_t lastBreak = text.rfind('\n');
            const std::string last = text.substr(lastBreak == std::string::npos ? 0 : lastBreak + 1);
            EXPECT_TRUE(lines == 1 || last.find(' ') != std::string::npos) << "lone last word: " << text;
        }
    }
    NGlyphAliasMap::GetInstance()->Register(hud, hudGlyphs, nullptr);
}

// The instructions say what the rules do: every bomb that goes off is a
// strike wherever the ball is, so no distance is safe; only the fruit feed the
// tree (a pocketed bomb or one-up heals nothing); a fall and each bomb cost a
// strike, three end the game.
TEST_F(PlayerHudTest, TheInstructionsTellTheRules)
{
    const struct
    {
        const char* key;
        std::vector<std::string> says;
        std::vector<std::string> saysNot;
    } rows[] = {
        {"Instr2", {"fruit"}, {"capsule toys"}},
        {"Instr3", {"cherry", "a little", "strawberry", "all the way"}, {}},
        {"Instr4", {"Every bomb", "costs a strike", "however far"}, {"stay clear", "distance"}},
        {"Instr5", {"roll off the table", "costs a strike"}, {}},
        {"Instr6", {"Three strikes", "takes one back"}, {}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.key);
        const std::string text = Table(row.key);
        for (const std::string& words : row.says)
            EXPECT_NE(text.find(words), std::string::npos) << words << " in: " << text;
        for (const std::string& words : row.saysNot)
            EXPECT_EQ(text.find(words), std::string::npos) << words << " in: " << text;
    }
}
