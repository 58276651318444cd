// The texture registry on the recording device: files loaded once per id and
// counted, readers chosen by the name's ending, render targets registered
// over file textures, and the warning when a texture goes while a parameter
// still holds it.

#include "data/NStreamMgr.h"
#include "render/NBmpImage.h"
#include "render/NRenderTarget.h"
#include "tests/render/ImageBytes.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/render/RendererFixture.h"
#include "tests/support/ScopedEnv.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Loads textures through the renderer and checks three things: what the registry holds under an
// id, how many references it counts, and which texture calls reached the recording device. Tests
// write small image files into a temporary folder that the constructor adds to the stream manager,
// so LoadTexture finds them by bare name. The id is the key for finding, counting and releasing;
// the file name matters only when the id is not yet registered. The stream manager is a single
// shared instance and is destroyed after each test, so one test's folder is not searched in the
// next.
class NTextureTest : public RendererFixture
{
protected:
    // mData is ready here although it is declared further down, because members are built before
    // the constructor's body runs.
    NTextureTest() { NStreamMgr::GetInstance()->AddDirectorySource(mData.Path().c_str()); }
    // The body runs before the members are destroyed, so the stream manager goes while its folder
    // still exists.
    ~NTextureTest() override { NStreamMgr::DestroyInstance(); }

    // Binary mode keeps the bytes unchanged. The stream closes on return, so the file is complete
    // before a test loads it.
    void Write(const char* name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(mData.Path() + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    NTextureMgr& Textures() { return *NTextureMgr::GetInstance(); }

    // The stream manager's box for a missing file must not wait for anyone.
    ScopedEnv mUnattended{"VELK_UNATTENDED", "1"};
    TempFolder mData;
};

TEST_F(NTextureTest, AFileIsLoadedOncePerIdAndDeletedWithItsLastReference)
{
    // The 56 bytes are the four levels of an 8 x 8 DXT1 image at 8 bytes per 4 x 4 block: 2 x 2
    // blocks give 32, then 4 x 4, 2 x 2 and 1 x 1 take one block of 8 each.
    Write("mod_white.dds", MakeDDS(8, 8, "DXT1", 0, 4, 56));
    const NHashedString id = NHashedString::FromText("__Default_Mod");
    NTexture* first = mRenderer->LoadTexture("mod_white.dds", id, nullptr);
    // No file of this name was written. The call succeeds because the id is known, and it only
    // adds a reference.
    NTexture* second = mRenderer->LoadTexture("another_name.dds", id, nullptr);
    EXPECT_EQ(first, second) << "the id alone decides";
    EXPECT_EQ(Textures().GetReferenceCount(id), 2u);
    ASSERT_NE(first->mDeviceTexture, nullptr);
    EXPECT_EQ(first->mWidth, 8);
    EXPECT_EQ(first->mMipLevels, 4);
    const std::vector<std::string> made = mBackend.Calls("texture");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_NE(made[0].find("compressed: 32 8 8 8"), std::string::npos) << made[0];

    mRenderer->ReleaseTexture(id);
    // The count fell from 2 to 1, so the texture must still be there.
    EXPECT_EQ(Textures().Find(id), first);
    mRenderer->ReleaseTexture(id);
    EXPECT_EQ(Textures().Find(id), nullptr);
    EXPECT_EQ(mBackend.Calls("delete texture").size(), 1u);
    mRenderer->ReleaseTexture(id); // one too many does nothing
}

TEST_F(NTextureTest, TheNamesEndingChoosesTheReader)
{
    Write("upper.DDS", MakeDDS(4, 4, "DXT1", 0, 1, 8));
    Write("damaged.dds", MakeDDS(64, 64, nullptr, 32, 1, 100));
    struct Case
    {
        const char* name;
        bool deviceTexture;
    };
    // Only the ending ".dds" in lower case picks that reader: "upper.DDS" holds good data but gets
    // no device texture, nor do an empty name or "dds" without its dot. "damaged.dds" has 100
    // bytes where 64 x 64 at 32 bits needs 16384. All five are registered all the same.
    const Case cases[] = {{"upper.DDS", false}, {"", false}, {"dds", false}, {"damaged.dds", false},
                          {"missing.bmp", true}};
    int index = 0;
    for (const Case& c : cases)
    {
        // Each case needs its own id, or the registry would hand back the texture of the first.
        const NHashedString id = NHashedString::FromText(("Case" + std::to_string(index++)).c_str());
        NTexture* texture = mRenderer->LoadTexture(c.name, id, nullptr);
        ASSERT_NE(texture, nullptr) << c.name;
        EXPECT_EQ(texture->mDeviceTexture != nullptr, c.deviceTexture) << c.name;
        EXPECT_EQ(Textures().Find(id), texture) << c.name;
    }
    // A missing bitmap still gets its empty 0 x 0 texture.
    EXPECT_EQ(Textures().Find(NHashedString::FromText("Case4"))->mWidth, 0);
    // A null name differs from an empty one: it gives no texture and registers nothing.
    EXPECT_EQ(mRenderer->LoadTexture(nullptr, NHashedString::FromText("Null"), nullptr), nullptr);
    EXPECT_EQ(Textures().Find(NHashedString::FromText("Null")), nullptr);
}

void Brighten(NBmpImage& image)
{
    // Pixel (0, 0) is the top left one. The value reaches the device as the bytes 255, 0, 0, 255,
    // an opaque red.
    NBmpImage::SetPixel(image, 0, 0, 0xFF0000FFu);
}

TEST_F(NTextureTest, BitmapsAreUploadedTopRowFirstAfterTheImageCallback)
{
    // A row of two 24-bit pixels takes 6 bytes, padded to 8, so two rows make 16. The upload is 16
    // bytes as well, but as four pixels of 4 bytes.
    Write("picture.bmp", MakeBMP(2, 2, 24, 0, 16));
    NTexture* texture = mRenderer->LoadTexture("picture.bmp", NHashedString::FromText("Picture"), &Brighten);
    ASSERT_NE(texture->mDeviceTexture, nullptr);
    EXPECT_EQ(texture->mWidth, 2);
    EXPECT_EQ(texture->mMipLevels, 1);
    const std::vector<uint8_t>& pixels = mBackend.mPixels[texture->mDeviceTexture->mName];
    ASSERT_EQ(pixels.size(), 16u);
    // The callback's red pixel is the top-left one, uploaded first.
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
    // The pixel data starts at byte 54 with the bottom row, and the top row follows 8 bytes later.
    // The top right pixel is the second in its row, so its blue, green and red are bytes 3, 4 and
    // 5 there, while the upload has red first.
    const std::vector<uint8_t> file = MakeBMP(2, 2, 24, 0, 16);
    // The next pixel up is the file's second (top) row, blue, green, red.
    EXPECT_EQ(pixels[4], file[54 + 8 + 5]);
    EXPECT_EQ(pixels[6], file[54 + 8 + 3]);
    // The bottom row comes last.
    EXPECT_EQ(pixels[8], file[54 + 2]);
}

TEST_F(NTextureTest, ACubeMapsFirstFaceIsDeletedWithIt)
{
    // The 48 bytes are six faces of one 8-byte DXT1 block.
    Write("sky.dds", MakeDDS(4, 4, "DXT1", 0, 1, 48, true));
    const NHashedString id = NHashedString::FromText("Sky");
    NTexture* texture = mRenderer->LoadTexture("sky.dds", id, nullptr);
    EXPECT_TRUE(texture->mCubeMap);
    mRenderer->ReleaseTexture(id);
    EXPECT_EQ(mBackend.Calls("delete texture").size(), 1u);
    EXPECT_EQ(GetGLResourceList().GetCount(), 0u);
}

TEST_F(NTextureTest, ARenderTargetTakesOverAFileTexturesIdAndCount)
{
    Write("scene.dds", MakeDDS(4, 4, "DXT1", 0, 1, 8));
    const NHashedString id = NHashedString::FromText("Scene");
    mRenderer->LoadTexture("scene.dds", id, nullptr);
    // Raises the count to 2. The target must inherit this count, so that those who loaded the file
    // can still release their references.
    mRenderer->LoadTexture("scene.dds", id, nullptr);
    auto* target = new NRenderTarget(id, 16, 16, 2, false, false);
    EXPECT_EQ(mBackend.Calls("delete texture").size(), 1u) << "the file texture went";
    NTexture* texture = Textures().Find(id);
    EXPECT_EQ(texture->GetRenderTarget(), target);
    // The registry's entry says -1, not the target's width of 16.
    EXPECT_EQ(texture->mWidth, -1);
    EXPECT_EQ(Textures().GetReferenceCount(id), 2u);
    // A second target of the same name replaces the first in the registry.
    auto* second = new NRenderTarget(id, 8, 8, 2, false, false);
    EXPECT_EQ(Textures().Find(id)->GetRenderTarget(), second);
    EXPECT_EQ(mBackend.Calls("delete texture").size(), 1u) << "a target's texture is its own";
}

TEST_F(NTextureTest, ATextureGoingWhileBoundIsReportedAndUnbound)
{
    Write("bound.dds", MakeDDS(4, 4, "DXT1", 0, 1, 8));
    const NHashedString id = NHashedString::FromText("BoundTexture");
    NGLPass* pass = MakePass(mBackend, "", "", {});
    NEffect effect(NHashedString::FromText("BindingEffect"), MakeTable({MakeTechnique("Draw", {pass})}));
    NEffectParam* parameter = Declare(effect, pass, "diffuseMap", kParamTypeTexture, kScopeMaterial);
    NTexture* texture = mRenderer->LoadTexture("bound.dds", id, nullptr);
    mRenderer->LoadTexture("bound.dds", id, nullptr);
    // Binding by id adds no reference: the two releases below are enough to delete the texture
    // while it is bound.
    parameter->SetTexture(id);
    EXPECT_EQ(Textures().GetBoundTexture(parameter), texture);
    mRenderer->ReleaseTexture(id);
    EXPECT_EQ(Textures().GetBoundTexture(parameter), texture) << "only the last release warns";
    mRenderer->ReleaseTexture(id);
    EXPECT_EQ(Textures().GetBoundTexture(parameter), nullptr);

    std::ifstream log(mHome.Path() + "/My Games/VELK Base Game/Logs/Log.txt");
    // The extra parentheses keep this from being read as the declaration of a function.
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // Names read back as first registered: an earlier test may have written
    // the parameter's name in another letter case.
    const std::string param = NHashedString::FromText("diffuseMap").GetText();
    EXPECT_NE(text.find("WARNING: Texture 'BoundTexture' pending deletion is referenced by param '" + param +
                        "' in inactive shader 'BindingEffect'"),
              std::string::npos)
        << text;
}
} // namespace
