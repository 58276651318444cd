// Render targets on the recording device: screen-sized targets and quads
// follow the resolution, a reset makes every target's device objects again
// and registers them again, and a capture writes each target bound during
// one frame to a numbered bitmap, top row first.

#include "platform/Platform.h"
#include "render/NBmpImage.h"
#include "render/NRenderTarget.h"
#include "render/NVertexBuffer.h"
#include "tests/render/RendererFixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Checks render targets against a device that records its calls instead of drawing. A change of
// resolution recomputes the sizes of screen-sized targets at once, while their device objects wait
// for the reset; quads rebuild their buffers straight away. Most checks therefore empty the record
// with Take, act, and then read the calls made since. FrameBinding supplies the frames for the
// capture test, whose bitmap is read back and compared with the device's own pixels.
class NRenderTargetTest : public RendererFixture
{
protected:
    // Runs one frame binding target count times, with the back buffer in between.
    void FrameBinding(NRenderTarget* target, int count)
    {
        NRenderPass_Subpasses* root = mRenderer->GetRootPass();
        // Passes left from an earlier call would bind their targets too and spoil the count.
        root->mChildren.RemoveAll();
        for (int i = 0; i < count; ++i)
        {
            auto* setter = mRenderer->FindOrAddPass<NRenderPass_SetTarget>(gNullNameId);
            setter->mTarget = target;
            setter->mChildren.Add(mRenderer->FindOrAddPass<NRenderPass_Clear>(gNullNameId));
            root->mChildren.Add(setter);
            // This clear lies outside the setter and so goes to the back buffer. A target that is
            // still current is not bound again, so each round has to leave it for the next to
            // count as a new binding.
            root->mChildren.Add(mRenderer->FindOrAddPass<NRenderPass_Clear>(gNullNameId));
        }
        mRenderer->RenderFrame();
    }

    static std::vector<uint8_t> ReadFile(const std::filesystem::path& path)
    {
        // Binary mode keeps the bytes as they are on platforms that translate line ends. A file
        // that cannot be opened gives an empty vector.
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(NRenderTargetTest, ScreenSizedTargetsFollowTheResolutionTruncated)
{
    auto* half = new NResSensTarget(0.5f, 0.5f, NHashedString::FromText("Half"), 2, false, false);
    EXPECT_EQ(half->mWidth, 640);
    EXPECT_EQ(half->mHeight, 360);
    EXPECT_TRUE(half->mDepthStencil) << "every target gets a depth-stencil buffer";
    auto* wide = new NResSensTarget(0.75f, 1.0f, gNullNameId, 2, false, false);
    auto* fixed = new NRenderTarget(gNullNameId, 100, 50, 2, false, false);
    mBackend.Take();
    mGame->Choose(1366, 768);
    // Half of 1366 is 683 and half of 768 is 384. Three quarters of 1366 is 1024.5, which loses
    // its fraction.
    EXPECT_EQ(half->mWidth, 683);
    EXPECT_EQ(half->mHeight, 384);
    EXPECT_EQ(wide->mWidth, 1024) << "1024.5 truncated";
    EXPECT_EQ(fixed->mWidth, 100);
    // The new size becomes real with the reset that follows.
    EXPECT_TRUE(mBackend.Calls("target objects").empty());
    mRenderer->Reset(&mWindow, 1366, 768);
    // The objects are made in the order in which the targets were created: half, wide, fixed. The
    // fixed one is made again as well, at its old size.
    const std::vector<std::string> made = mBackend.Calls("target objects");
    ASSERT_EQ(made.size(), 3u);
    EXPECT_NE(made[0].find(" 683x384 "), std::string::npos) << made[0];
    EXPECT_NE(made[1].find(" 1024x768 "), std::string::npos) << made[1];
    EXPECT_NE(made[2].find(" 100x50 "), std::string::npos) << made[2];
}

// The counters live at namespace scope because the callbacks are lambdas without captures, which
// cannot reach a local of the test.
int gPreResets = 0;
int gPostResets = 0;

// A mesh whose buffers are made again after a reset; it notes where in the
// reset it was asked.
class RenewingMesh : public NMesh
{
public:
    explicit RenewingMesh(FakeRenderBackend& backend) : mBackend(backend) {}
    // The notes go into the device's own list of calls, which is what lets the test compare their
    // place with that of the target calls.
    void ReleaseDeviceResources() override { mBackend.mCalls.push_back("listener release"); }
    void CreateDeviceResources() override { mBackend.mCalls.push_back("listener create"); }
    FakeRenderBackend& mBackend;
};

TEST_F(NRenderTargetTest, AResetMakesEveryTargetAgainAndRegistersItAgain)
{
    const NHashedString nameA = NHashedString::FromText("TargetA");
    const NHashedString nameB = NHashedString::FromText("TargetB");
    auto* a = new NRenderTarget(nameA, 32, 16, 2, false, false);
    auto* b = new NResSensTarget(0.5f, 0.25f, nameB, 2, false, false);
    NTextureMgr* textures = NTextureMgr::GetInstance();
    ASSERT_NE(textures->Find(nameA), nullptr);
    EXPECT_EQ(textures->Find(nameA)->mDeviceTexture, a->mColorTexture);
    EXPECT_EQ(textures->Find(nameA)->GetRenderTarget(), a);
    // The names must be copied before the reset, which gives both targets new framebuffers.
    const uint32_t oldFramebuffers[2] = {a->mFramebuffer->mName, b->mFramebuffer->mName};
    mRenderer->AddResetCallbacks([] { ++gPreResets; }, [] { ++gPostResets; }, nullptr);
    RenewingMesh listener(mBackend);
    mRenderer->AddDeviceResourceListener(&listener);
    // Adding the same listener twice is deliberate: the expected order below holds one release and
    // one create, so the second call must have no effect.
    mRenderer->AddDeviceResourceListener(&listener);
    mBackend.Take();

    mRenderer->Reset(&mWindow, 800, 600);
    // Buffers go before the targets and come back after them.
    std::vector<std::string> order;
    for (const std::string& call : mBackend.mCalls)
    {
        // rfind with position 0 matches at the start of the text alone, so "delete target objects"
        // is not mistaken for "target objects".
        if (call.rfind("listener", 0) == 0)
            order.push_back(call);
        else if (call.rfind("delete target objects", 0) == 0)
            order.push_back("delete target");
        else if (call.rfind("target objects", 0) == 0)
            order.push_back("make target");
    }
    // Both old targets are deleted before either new one is made; deleting and making them in turn
    // would fail here.
    EXPECT_EQ(order, (std::vector<std::string>{"listener release", "delete target", "delete target", "make target",
                                               "make target", "listener create"}));
    // The listener is a local, so the renderer must let go of its pointer before the test returns,
    // also by way of a failed assertion below.
    mRenderer->RemoveDeviceResourceListener(&listener);
    EXPECT_EQ(gPreResets, 1);
    EXPECT_EQ(gPostResets, 1);
    EXPECT_EQ(mRenderer->GetRenderTargets().GetCount(), 2u);
    EXPECT_NE(a->mFramebuffer->mName, oldFramebuffers[0]);
    EXPECT_NE(b->mFramebuffer->mName, oldFramebuffers[1]);
    // The casts give both entries one type, without which the braced list could not be deduced.
    for (NRenderTarget* target : {static_cast<NRenderTarget*>(a), static_cast<NRenderTarget*>(b)})
    {
        NTexture* texture = textures->Find(target->mNameId);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->mDeviceTexture, target->mColorTexture);
        // A count of 1 shows that the old registration was given up and not merely added to.
        EXPECT_EQ(textures->GetReferenceCount(target->mNameId), 1u);
    }
    EXPECT_EQ(mRenderer->GetBackBufferWidth(), 800);
    EXPECT_EQ(mBackend.Calls("default state"), (std::vector<std::string>{"default state 800 600"}));
    // Deleting a target unregisters its texture and leaves the list.
    delete a;
    EXPECT_EQ(textures->Find(nameA), nullptr);
    EXPECT_EQ(mRenderer->GetRenderTargets().GetCount(), 1u);
}

// Binding a target marks its smaller mip levels as out of date, since what is drawn next changes
// the level they are made from. Null stands for the back buffer, which brings the screen's width
// back.
TEST_F(NRenderTargetTest, BindingMarksTheMipsAndTheCurrentSize)
{
    auto* target = new NRenderTarget(gNullNameId, 48, 24, 2, true, false);
    EXPECT_FALSE(target->mMipsDirty);
    mRenderer->SetRenderTarget(target);
    EXPECT_TRUE(target->mMipsDirty);
    EXPECT_EQ(mRenderer->GetCurrentTargetWidth(), 48);
    EXPECT_EQ(mRenderer->GetCurrentTargetHeight(), 24);
    mBackend.Take();
    // The current target is not bound again.
    mRenderer->SetRenderTarget(target);
    EXPECT_TRUE(mBackend.Take().empty());
    mRenderer->SetRenderTarget(nullptr);
    EXPECT_EQ(mRenderer->GetCurrentTargetWidth(), kWidth);
}

// The numbering runs on across captures: the first request writes 0000 to 0002 for three bindings,
// the frame without a request writes nothing, and the second request writes 0003.
TEST_F(NRenderTargetTest, ACaptureWritesEveryBindingOfOneFrameTopRowFirst)
{
    TempFolder folder;
    const std::string previous = PlatformGetCurrentDirectory();
    // Captures are written to the current directory, so the test moves into a folder of its own
    // first.
    ASSERT_TRUE(PlatformSetCurrentDirectory(folder.Path().c_str()));
    auto* target = new NRenderTarget(gNullNameId, 3, 2, 2, false, false);
    // The device holds the texture's rows bottom-up: row 0 is the bottom row.
    std::vector<uint8_t>& pixels = mBackend.mPixels[target->mColorTexture->mName];
    // Differing values, 10 for the first byte, 11 for the next, make a swapped row, column or
    // channel visible.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(10 + i);

    mRenderer->RequestCapture();
    FrameBinding(target, 3);
    EXPECT_FALSE(mRenderer->IsCaptureRequested()) << "a capture covers one frame";
    FrameBinding(target, 1);
    mRenderer->RequestCapture();
    FrameBinding(target, 1);
    EXPECT_EQ(mRenderer->GetCaptureCounter(), 4);

    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        written.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no particular order.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"RENDER_TARGET_OUTPUT_0000.bmp", "RENDER_TARGET_OUTPUT_0001.bmp",
                                                 "RENDER_TARGET_OUTPUT_0002.bmp", "RENDER_TARGET_OUTPUT_0003.bmp"}));
    const std::vector<uint8_t> bytes = ReadFile(std::filesystem::path(folder.Path()) / "RENDER_TARGET_OUTPUT_0003.bmp");
    NBmpImage image;
    ASSERT_TRUE(NBmpImage::LoadFromBytes(bytes.data(), bytes.size(), image, "capture"));
    EXPECT_EQ(image.mWidth, 3);
    EXPECT_EQ(image.mHeight, 2);
    EXPECT_EQ(image.mBitCount, 24);
    for (int32_t y = 0; y < 2; ++y)
    {
        for (int32_t x = 0; x < 3; ++x)
        {
            uint8_t rgba[4];
            NBmpImage::GetPixel(image, x, y, rgba);
            // Image row 0 is the top, device row 0 the bottom, hence 1 - y. The pixel at 0,0 reads
            // from byte (1 * 3 + 0) * 4 = 12, whose value is 22. Alpha is not compared, as 24 bits
            // hold none.
            const size_t device = (static_cast<size_t>(1 - y) * 3 + static_cast<size_t>(x)) * 4;
            EXPECT_EQ(rgba[0], pixels[device]) << x << "," << y;
            EXPECT_EQ(rgba[1], pixels[device + 1]) << x << "," << y;
            EXPECT_EQ(rgba[2], pixels[device + 2]) << x << "," << y;
        }
    }
    NBmpImage::Free(image);
    // The current directory belongs to the whole process, so later tests would otherwise run in
    // the temporary folder.
    PlatformSetCurrentDirectory(previous.c_str());
}

TEST_F(NRenderTargetTest, ScreenSizedQuadsAreFullScreenTrianglesRebuiltOnAResolutionChange)
{
    {
        // The inner block ends the quad's life before the last check, which looks for buffers left
        // behind.
        NResSensQuad quad(0.5f, 0.5f, true);
        ASSERT_NE(quad.mVertexBuffer, nullptr);
        EXPECT_EQ(quad.mVertexBuffer->mVertexCount, 3u);
        EXPECT_EQ(quad.mIndexBuffer->mIndexCount, 3u);
        EXPECT_TRUE(quad.IsA(NMesh::StaticTypeId()));
        const uint32_t before = quad.mVertexBuffer->mStreams[0]->mName;
        mGame->Choose(800, 600);
        // Unlike the targets, the quad has new buffers as soon as the resolution is chosen, with
        // no reset.
        EXPECT_NE(quad.mVertexBuffer->mStreams[0]->mName, before);
        EXPECT_EQ(mBackend.Calls("delete buffer").size(), 3u) << "two streams and the indices";
    }
    EXPECT_EQ(GetGLResourceList().GetCount(), 0u) << "the quad released its buffers";
}
} // namespace
