// Sound files: the WAV reader over the layouts found in the wild and over cut
// or broken files, and Ogg Vorbis decoded loose and from inside a package.

#include "audio/NVoice.h"
#include "core/NCoreApp.h"
#include "data/PackageFile.h"
#include "tests/audio/AudioTestSupport.h"

#include <cmath>
#include <cstring>

namespace
{
// Copies exactly four characters with no terminator, so an id must be at least four long; shorter
// names would need padding by the caller, as "fmt " has.
void Put(std::vector<uint8_t>& out, const char* id)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(id[i]));
}

// Shifts the low byte out first, so the file is little-endian, as WAV requires, whatever the byte
// order of the host.
void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

void Put16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

// A WAV file built chunk by chunk: 16-bit stereo 44100 Hz frames 1..n.
struct WavLayout
{
    const char* name;
    // The tests fill these fields by position, so a new field belongs at the end or the existing
    // initialisers change meaning.
    bool listFirst = false;     // a "LIST" chunk before "fmt "
    uint32_t fmtSize = 16;      // 18: with the extension size
    bool oddChunk = false;      // a 3-byte chunk (and its pad) before "data"
    bool withData = true;
    // Zero means the size is honest and comes from frames.
    uint32_t claimedFrames = 0; // a data size beyond the bytes (cut file)
    uint32_t frames = 10;
    bool readable = true;
    // Ten frames of 4 bytes; a cut file still expects 40, since only the bytes present count.
    uint32_t expectedBytes = 40;
};

// Chunks go out in a fixed order with "data" last, so a claimed size that is too large runs past
// the end of the file, not into another chunk. The name is not written anywhere.
std::vector<uint8_t> Build(const WavLayout& layout)
{
    std::vector<uint8_t> out;
    Put(out, "RIFF");
    Put32(out, 0); // not checked
    Put(out, "WAVE");
    if (layout.listFirst)
    {
        Put(out, "LIST");
        Put32(out, 4);
        Put(out, "INFO");
    }
    Put(out, "fmt ");
    Put32(out, layout.fmtSize);
    Put16(out, 1);
    Put16(out, 2);
    Put32(out, 44100);
    // Bytes per second: 44100 frames of 4 bytes, the frame size that follows.
    Put32(out, 176400);
    Put16(out, 4);
    Put16(out, 16);
    // With fmtSize 18 this adds two zero bytes, an extension size of none; with 16 it adds
    // nothing.
    for (uint32_t i = 16; i < layout.fmtSize; ++i)
        out.push_back(0);
    if (layout.oddChunk)
    {
        Put(out, "note");
        Put32(out, 3);
        // The fourth byte is the pad that keeps chunks on even offsets. The size above leaves it
        // out, so a reader that skips only 3 bytes looks for "data" one byte too early.
        for (char c : {'a', 'b', 'c', '\0'})
            out.push_back(uint8_t(c));
    }
    if (!layout.withData)
        return out;
    Put(out, "data");
    // With 1000 claimed frames the header says 4000 bytes while 40 follow.
    Put32(out, (layout.claimedFrames ? layout.claimedFrames : layout.frames) * 4);
    for (uint32_t f = 1; f <= layout.frames; ++f)
    {
        Put16(out, uint16_t(f));
        // The right channel is the left one negated, so swapped or merged channels show up in the
        // samples.
        Put16(out, uint16_t(-int(f)));
    }
    return out;
}

class SoundSourceTest : public AudioFixture
{
protected:
    // Returns a pointer into the sound's own buffer, not a copy. For a handle with no static sound
    // it returns null and leaves size as it was.
    const uint8_t* StaticData(uint32_t handle, uint32_t& size)
    {
        NStaticSound* sound = Object<NStaticSound>(handle);
        if (!sound)
            return nullptr;
        size = sound->GetDataSize();
        return sound->GetBuffer().mData;
    }
};

TEST_F(SoundSourceTest, WavLayouts)
{
    const WavLayout layouts[] = {
        {"plain.wav"},
        {"list.wav", true},
        {"fmt18.wav", false, 18},
        {"odd.wav", false, 16, true},
        {"cut.wav", false, 16, false, true, 1000, 10, true, 40},
        {"nodata.wav", false, 16, false, false, 0, 10, false, 0},
    };
    for (const WavLayout& layout : layouts)
    {
        WriteFile(layout.name, Build(layout));
        const uint32_t source = Audio()->CreateSource(layout.name, Id(layout.name));
        EXPECT_EQ(source != 0, layout.readable) << layout.name;
        if (!layout.readable)
            continue;
        EXPECT_EQ(Object<NWavSource>(source)->GetDataSize(), layout.expectedBytes) << layout.name;
        // The loaded sound gets an id of its own, because the layout's name already identifies the
        // source made above.
        const std::string key = std::string("static ") + layout.name;
        uint32_t size = 0;
        const uint8_t* data = StaticData(Audio()->LoadSound(layout.name, Id(key.c_str())), size);
        ASSERT_NE(data, nullptr) << layout.name;
        ASSERT_EQ(size, layout.expectedBytes) << layout.name;
        EXPECT_EQ(data[0], 1) << layout.name;
        // Byte 36 is the low byte of the left sample in frame 10 (9 * 4), so the last frame must
        // have arrived intact.
        EXPECT_EQ(data[36], 10) << layout.name;
    }
    EXPECT_EQ(Audio()->CreateSource("missing.wav", Id("Missing")), 0u);
    EXPECT_EQ(Audio()->LoadSound("missing.wav", Id("Missing")), 0u);
    // The bytes are a valid WAV, so only the extension can be the reason for refusal.
    WriteFile("sound.mp3", Build(WavLayout{"sound.mp3"}));
    EXPECT_EQ(Audio()->CreateSource("sound.mp3", Id("Mp3")), 0u);
    EXPECT_EQ(Audio()->CreateSource("", Id("Empty")), 0u);
}

TEST_F(SoundSourceTest, CutWavStreamsWhatIsThereAndEnds)
{
    Audio()->SetMasterGain(1.0f);
    Audio()->CreateBus(Id("Bus"));
    WavLayout layout{"cut.wav"};
    layout.claimedFrames = 100000;
    WriteFile("cut.wav", Build(layout));
    for (bool loop : {false, true})
    {
        ASSERT_NE(Audio()->CreateSource("cut.wav", Id("Cut")), 0u);
        const uint32_t voice = Audio()->CreateVoiceByName(Id("Cut"), Id("Bus"));
        Audio()->PlayVoice(voice, loop, 0.0f);
        // The second voice starts where the mixer stood, after what was written.
        const std::vector<int16_t> out = Play(22050);
        size_t at = 0;
        // Finds the first frame of the sound. The bound stops at 11 frames before the end, so the
        // reads up to at + 10 stay inside the output even if no frame matches.
        while (at + 11 < out.size() / 2 && out[2 * at] != 1)
            ++at;
        EXPECT_EQ(out[2 * at], 1);
        EXPECT_EQ(out[2 * at + 1], -1);
        EXPECT_EQ(out[2 * (at + 9)], 10);
        // The frame after the tenth is frame 1 again when looping, with no gap, and silence
        // otherwise; the 100000 claimed frames must not stretch either.
        EXPECT_EQ(out[2 * (at + 10)], loop ? 1 : 0);
        Audio()->StopSound(Id("Cut"), 0.0f);
        Audio()->RunPass();
        Audio()->RunPass();
        EXPECT_EQ(Audio()->GetObject(voice), nullptr);
    }
}

TEST_F(SoundSourceTest, StaticVoiceSeekIsClampedToTheData)
{
    LoadFrames("Ten", Constant(10, 1, 1));
    const uint32_t voice = Audio()->CreateVoiceByName(Id("Ten"), gNullNameId);
    Audio()->RunPass();
    NStaticVoice* object = Object<NStaticVoice>(voice);
    ASSERT_NE(object, nullptr);
    // Seek takes a fraction of the sound: 1.5 stops at the end, byte 40, and a negative one at 0.
    object->Seek(1.5f);
    EXPECT_EQ(object->GetPosition(), 40u);
    object->Seek(-1.0f);
    EXPECT_EQ(object->GetPosition(), 0u);
    // 0.55 of 40 bytes is 22, inside a frame; the position drops to 20, the start of the sixth
    // frame, so the channels stay aligned.
    object->Seek(0.55f);
    EXPECT_EQ(object->GetPosition(), 20u);
}

TEST_F(SoundSourceTest, OggDecodesAlikeLooseAndInsideAPackageFollowedByJunk)
{
    NSoundRecipe recipe;
    recipe.mName = "tone.ogg";
    recipe.mKind = "tone";
    recipe.mSeconds = 0.1f;
    recipe.mAmplitude = 0.5f;
    recipe.mNumbers = {440.0f, 660.0f};
    NSynthSamples samples;
    std::string error;
    ASSERT_TRUE(SynthesizeSound(recipe, samples, error)) << error;
    std::vector<uint8_t> ogg;
    ASSERT_TRUE(EncodeOgg(samples, ogg, error)) << error;
    WriteFile("loose.ogg", ogg);

    // Entries on both sides make the decoder respect where the packed file starts and where it
    // ends.
    std::vector<NPackageInput> files(3);
    files[0].mName = "before.bin";
    files[0].mData.assign(999, 0x4F);
    files[1].mName = "packed.ogg";
    files[1].mData = ogg;
    files[2].mName = "zjunk.bin";
    // Ogg streams may be chained, so a decoder reading past its entry would carry on into this one
    // and give a larger size than the loose file.
    files[2].mData.assign(ogg.begin(), ogg.end()); // another stream right behind it
    const std::string package = mFolder.Path() + "/Test.npk";
    ASSERT_TRUE(WritePackageFile(package.c_str(), files, error)) << error;
    NStreamMgr::GetInstance()->AddPackageSource(package.c_str());

    uint32_t looseSize = 0;
    uint32_t packedSize = 0;
    const uint8_t* loose = StaticData(Audio()->LoadSound("loose.ogg", Id("Loose")), looseSize);
    const uint8_t* packed = StaticData(Audio()->LoadSound("packed.ogg", Id("Packed")), packedSize);
    ASSERT_NE(loose, nullptr);
    ASSERT_NE(packed, nullptr);
    // 0.1 s at 44100 Hz is 4410 frames of 4 bytes.
    EXPECT_EQ(looseSize, 4u * 4410u);
    // Must hold before the comparison below, which reads looseSize bytes from both buffers.
    ASSERT_EQ(looseSize, packedSize);
    EXPECT_EQ(memcmp(loose, packed, looseSize), 0);
    // Close to the samples it was made from.
    const int16_t* decoded = reinterpret_cast<const int16_t*>(loose);
    double error2 = 0.0;
    for (size_t i = 0; i < samples.size(); ++i)
        error2 += (decoded[i] - samples[i]) * double(decoded[i] - samples[i]);
    // Vorbis is lossy, so the check is a root mean square difference on the 16-bit scale, not
    // equality.
    EXPECT_LT(std::sqrt(error2 / double(samples.size())), 600.0);
}

TEST_F(SoundSourceTest, StreamedOggStopsAtItsEndWithSilenceAfter)
{
    Audio()->SetMasterGain(1.0f);
    Audio()->CreateBus(Id("Bus"));
    std::vector<uint8_t> ogg;
    std::string error;
    ASSERT_TRUE(EncodeOgg(Constant(2000, 8000, 8000), ogg, error));
    WriteFile("short.ogg", ogg);
    ASSERT_NE(Audio()->CreateSource("short.ogg", Id("Short")), 0u);
    const uint32_t voice = Audio()->PlaySound(Id("Short"), Id("Bus"), 0.0f);
    const std::vector<int16_t> out = Play(8192);
    // Taken from the middle of the 2000 frames, away from both ends, with room for coding loss.
    EXPECT_NEAR(out[2 * 1000], 8000, 400);
    // The 100 frames past the sound's length leave slack for its start; from there each sample
    // must be exactly zero.
    for (size_t f = 2100; f < 8192; ++f)
        ASSERT_EQ(out[2 * f], 0) << f;
    // Nothing stopped the voice, so it must have been released by reaching its end.
    EXPECT_EQ(Audio()->GetObject(voice), nullptr);
}

TEST_F(SoundSourceTest, AnExtensionInAnyCaseNamesTheKind)
{
    const std::vector<uint8_t> wav = Build(WavLayout{"plain"});
    std::vector<uint8_t> ogg;
    std::string error;
    ASSERT_TRUE(EncodeOgg(Constant(4410, 1000, 1000), ogg, error)) << error;
    const struct
    {
        const char* file;
        // A reference to wav or ogg above, which outlive the table.
        const std::vector<uint8_t>& bytes;
    } cases[] = {{"PROBE.WAV", wav}, {"Probe.Wav", wav}, {"probe.wav", wav}, {"LOOP.OGG", ogg}, {"Loop.oGg", ogg}};
    for (const auto& c : cases)
    {
        WriteFile(c.file, c.bytes);
        EXPECT_NE(Audio()->CreateSource(c.file, Id(c.file)), 0u) << c.file;
        EXPECT_NE(Audio()->LoadSound(c.file, Id((std::string("in memory ") + c.file).c_str())), 0u) << c.file;
    }
}

TEST_F(SoundSourceTest, ARefusedSoundFileIsReportedOnStderrWithLoggingOff)
{
    WriteFile("probe.mp3", Build(WavLayout{"plain"}));
    WriteFile("cut.wav", Build(WavLayout{"cut", false, 16, false, false}));
    const struct
    {
        const char* file;
        const char* line;
    } cases[] = {
        {"probe.mp3", "Sound probe.mp3 is neither a .wav nor an .ogg file; not loaded\n"},
        {"cut.wav", "Sound cut.wav cannot be played: no \"data\" chunk\n"},
    };
    // With logging on, the text could come from the log; this makes sure the report does not
    // depend on it.
    ASSERT_FALSE(NCoreApp::ShouldLog());
    for (const auto& c : cases)
    {
        testing::internal::CaptureStderr();
        EXPECT_EQ(Audio()->CreateSource(c.file, Id(c.file)), 0u) << c.file;
        // The whole captured text is compared, so a refusal must print this one line and nothing
        // more.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    }
}
} // namespace
