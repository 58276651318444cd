// The game's sound recipes: a recipe for every cue, the title music the bass
// line of the in-game piece, and the loops seamless, also as the engine
// decodes them from the built package.

#include "game/GameAudio.h"

#include "audio/NSound.h"
#include "tests/audio/AudioTestSupport.h"
#include "tools/SoundSynth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace
{
// Checks the sound recipes from the asset sources, mostly without the engine: SetUp parses them
// into a map by file name, and the tests synthesise them to interleaved 16-bit stereo samples in
// memory. Those samples are compared with each other, measured at the loop seam, and finally used
// as the reference length for what the engine decodes from the built package.
class GameSoundsTest : public AudioFixture
{
protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        const std::string text = TempFolder::ReadFile(std::string(VELK_ASSET_SOURCE_DIR) + "/sounds/BrackwinAudio.sounds");
        ASSERT_FALSE(text.empty());
        std::vector<NSoundRecipe> recipes;
        std::string error;
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // parsed map.
        ASSERT_TRUE(ParseSoundRecipes(text, recipes, error)) << error;
        for (const NSoundRecipe& recipe : recipes)
            mRecipes[recipe.mName] = recipe;
    }

    // Uses EXPECT because a fatal assertion needs a function returning void. After a failure the
    // caller still gets the samples as they stand.
    static NSynthSamples Synthesize(const NSoundRecipe& recipe)
    {
        NSynthSamples samples;
        std::string error;
        EXPECT_TRUE(SynthesizeSound(recipe, samples, error)) << error;
        return samples;
    }

    // Keyed by file name with its extension. A repeated name would replace the earlier recipe, so
    // the map's size counts distinct names.
    std::map<std::string, NSoundRecipe> mRecipes;
};

TEST_F(GameSoundsTest, EveryCueHasARecipeAndThePiecesAreStreamedOgg)
{
    for (const NSoundCue& cue : kSoundCues)
    {
        ASSERT_TRUE(mRecipes.count(cue.mFile)) << cue.mFile;
        // Checked both ways: a streamed cue must be an .ogg, and an .ogg must be streamed.
        EXPECT_EQ(std::string(cue.mFile).ends_with(".ogg"), cue.mStreamed) << cue.mFile;
    }
    // Every cue was found above, so with distinct cue files equal counts mean no recipe is left
    // without a cue.
    EXPECT_EQ(mRecipes.size(), size_t(kSoundCueCount));
}

TEST_F(GameSoundsTest, TheTitleMusicIsTheBassLineOfTheInGamePiece)
{
    const NSoundRecipe& full = mRecipes.at("gladiators.ogg");
    const NSoundRecipe& bass = mRecipes.at("gladiators_bass_only.ogg");
    ASSERT_EQ(full.mKind, "music");
    EXPECT_EQ(bass.mKind, full.mKind);
    EXPECT_EQ(bass.mSeconds, full.mSeconds);
    EXPECT_EQ(bass.mAmplitude, full.mAmplitude);
    EXPECT_EQ(bass.mNumbers, std::vector<float>{1.0f});
    EXPECT_EQ(full.mNumbers, std::vector<float>{15.0f});

    NSoundRecipe rest = full;
    // 15 splits into 1 and 14, which share no bit, so the bass and this remainder should add up to
    // the full piece.
    rest.mNumbers = {14.0f};
    const NSynthSamples whole = Synthesize(full);
    const NSynthSamples line = Synthesize(bass);
    const NSynthSamples others = Synthesize(rest);
    ASSERT_EQ(whole.size(), line.size());
    ASSERT_EQ(whole.size(), others.size());
    int worst = 0;
    int peak = 0;
    for (size_t i = 0; i < whole.size(); ++i)
    {
        // The 16-bit samples are promoted to int before subtracting, so the difference cannot
        // wrap.
        worst = std::max(worst, std::abs(whole[i] - line[i] - others[i]));
        peak = std::max(peak, std::abs(int(whole[i])));
    }
    // Each sample is rounded alone: at most a step apart, and nothing clipped.
    EXPECT_LE(worst, 2);
    // Staying below 32767 shows that no sample reached the limit on either side; 16384 is half of
    // full scale.
    EXPECT_LT(peak, 32767);
    EXPECT_GT(peak, 16384) << "the music should sound at a fair level";
}

// The step from the last frame to the first, against the largest step inside.
void ExpectSeamless(const NSynthSamples& samples)
{
    // Two samples make a frame, so frame i of a channel lies at 2 * i + channel.
    const size_t frames = samples.size() / 2;
    ASSERT_GT(frames, 2u);
    for (int channel = 0; channel < 2; ++channel)
    {
        int inside = 0;
        for (size_t i = 1; i < frames; ++i)
            inside = std::max(inside, std::abs(samples[2 * i + channel] - samples[2 * (i - 1) + channel]));
        const int seam = std::abs(samples[channel] - samples[2 * (frames - 1) + channel]);
        // The jump at the loop point may be at most half the largest inner step: with 301 inside,
        // up to 150. A constant channel allows no jump at all.
        EXPECT_LE(seam, inside / 2) << "channel " << channel;
    }
}

TEST_F(GameSoundsTest, TheLoopsAreSeamlessAndTheMusicKeepsWholeEighths)
{
    for (const char* name : {"gladiators.ogg", "gladiators_bass_only.ogg", "roll.ogg"})
    {
        SCOPED_TRACE(name);
        const NSoundRecipe& recipe = mRecipes.at(name);
        const NSynthSamples samples = Synthesize(recipe);
        ExpectSeamless(samples);
        const size_t frames = samples.size() / 2;
        if (recipe.mKind == "music")
        {
            // Sixteen bars of eight eighths, each a whole number of frames.
            EXPECT_EQ(frames % 128, 0u);
            // The tolerance is 128 frames, one for each eighth, which leaves room for rounding
            // every eighth to whole frames.
            EXPECT_NEAR(double(frames) / kSynthRate, recipe.mSeconds, 128.0 / kSynthRate);
        }
        else
        {
            EXPECT_EQ(frames, size_t(recipe.mSeconds * kSynthRate));
        }
    }
}

TEST_F(GameSoundsTest, TheEngineDecodesTheLoopsFromThePackageToTheirExactLength)
{
    NStreamMgr::GetInstance()->AddPackageSource((std::string(VELK_PACKAGE_DIR) + "/BrackwinAudio.npk").c_str());
    for (const char* name : {"roll.ogg", "gladiators_bass_only.ogg"})
    {
        SCOPED_TRACE(name);
        const uint32_t handle = Audio()->LoadSound(name, Id(name));
        ASSERT_NE(handle, 0u);
        const NSynthSamples samples = Synthesize(mRecipes.at(name));
        // The size covers both channels at two bytes a sample. Only the length is compared, since
        // Vorbis is lossy and does not return the same sample values.
        EXPECT_EQ(Object<NSound>(handle)->GetDataSize(), samples.size() * sizeof(int16_t));
    }
}
} // namespace
