// Real pixels from the renderer's pass tree on the OpenGL device: clears,
// viewports, procedural meshes drawn into render targets, render targets made
// again at the new size after "resetrenderer", "outputrendertargets" captures
// that load back, and textures uploaded from DDS and BMP files.

#include "app/ConsoleCommands.h"
#include "app/NConsole.h"
#include "app/NConsoleCommands.h"
#include "data/NStreamMgr.h"
#include "platform/Platform.h"
#include "render/NBmpImage.h"
#include "render/NGLTechnique.h"
#include "render/NRenderGroup.h"
#include "render/NRenderTarget.h"
#include "render/NVertexBuffer.h"
#include "render/RendererServices.h"
#include "render/VertexUsage.h"
#include "render/TechniqueFiles.h"
#include "render/gl/GLRenderStates.h"
#include "tests/render/ImageBytes.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/render/SizedGame.h"
#include "tests/render/gl/PixelTestSupport.h"
#include "tests/support/TempFolder.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace
{
// Positions are scaled by xy and then moved by zw, and w is 1, so the result is already in
// normalised device coordinates. Halving z keeps a mesh that reaches from -1 to 1 in depth within
// -0.5 to 0.5, clear of the near and far clip planes.
constexpr const char* kVertexShader = R"(#version 120
attribute vec3 position;
uniform vec4 placement; // scale x, y, offset x, y
void main()
{
    gl_Position = vec4(position.xy * placement.xy + placement.zw, position.z * 0.5, 1.0);
}
)";

// One flat colour with no lighting or texture, so the tests can compare pixels with exact values.
constexpr const char* kFragmentShader = R"(#version 120
uniform vec4 color;
void main()
{
    gl_FragColor = color;
}
)";

// A mesh placed by its own "placement" and coloured by its own "color".
class PlacedMesh : public ColouredMesh
{
public:
    // Answers "placement" from the mesh itself and passes every other parameter, "color" among
    // them, to the base class, whose answer is returned unchanged.
    bool SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin) override
    {
        // Static, so the name is hashed at the first call only; after that each lookup is a
        // comparison of ids.
        static const NHashedString placement = NHashedString::FromText("placement");
        if (parameter->mNameId != placement)
            return ColouredMesh::SetShaderParam(parameter, techniqueId, origin);
        parameter->SetVector(mPlacement[0], mPlacement[1], mPlacement[2], mPlacement[3]);
        return true;
    }

    // Scale x and y, then offset x and y, in the order the shader's zw and xy expect. The defaults
    // leave the mesh at its own coordinates; 0.5 with an offset of -0.5 takes x from -1..1 to
    // -1..0, the left half.
    float mPlacement[4] = {1.0f, 1.0f, 0.0f, 0.0f};
};

// A test hangs passes under the renderer's root pass, gets a group from DrawGroupUnder and fills
// it through AddMesh. Nothing reaches OpenGL's framebuffers until RenderFrame walks that tree, so
// placements, colours and viewports may still be changed up to that call.
class NRendererPixels : public GLPixelTest
{
protected:
    // The plain coloured technique, and a group drawn by a pass under parent.
    NRenderGroup* DrawGroupUnder(NRenderPass_Subpasses* parent)
    {
        NGLPass* pass = MakePass(mDevice, kVertexShader, kFragmentShader, {{kVertexUsagePosition, "position"}});
        NRenderGroup* group = DrawGroupWith(parent, pass);
        // Both uniforms are declared with the renderable scope because their values differ from
        // mesh to mesh: PlacedMesh::SetShaderParam supplies them, so two meshes of one group can
        // have different places and colours.
        Declare(*mEffect, pass, "placement", kParamTypeVector, kScopeRenderable);
        Declare(*mEffect, pass, "color", kParamTypeVector, kScopeRenderable);
        return group;
    }

    // The build function fills in the geometry while the mesh is still held here; Keep then takes
    // ownership and attaches it to the group. The pointer returned does not own the mesh and
    // serves to set its placement and colour.
    PlacedMesh* AddMesh(NRenderGroup* group, void (*build)(NMesh&))
    {
        auto mesh = std::make_unique<PlacedMesh>();
        build(*mesh);
        return Keep(std::move(mesh), group);
    }
};

TEST_F(NRendererPixels, AClearPassFillsTheBackBufferWithItsColour)
{
    ClearChild(mRenderer->GetRootPass(), 255, 128, 0);
    mRenderer->RenderFrame();
    const uint8_t orange[4] = {255, 128, 0, 255};
    ExpectFilled(kWidth, kHeight, orange);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(NRendererPixels, AClearInsideAViewportTouchesOnlyItsRectangle)
{
    NRenderPass_Subpasses* root = mRenderer->GetRootPass();
    // The passes run in the order they were added, so the blue clear must come before the
    // viewport's red one or it would cover it.
    ClearChild(root, 0, 0, 255);
    auto* viewport = Child<NRenderPass_SetViewport>(root);
    // Fractions of the target, with y counted from the top. 317 * 0.25 = 79.25 gives left 79 and
    // 317 * 0.5 = 158.5 gives width 159, so columns 79 to 237 turn red. The upper half is rows 107
    // to 212 in OpenGL, which counts from the bottom.
    viewport->mViewport = NViewport{0.25f, 0.0f, 0.5f, 0.5f, 0.0f, 1.0f};
    ClearChild(viewport, 255, 0, 0);
    mRenderer->RenderFrame();
    // 317 x 213: left 79, bottom 107, width 159, height 107.
    const uint8_t red[4] = {255, 0, 0, 255};
    const uint8_t blue[4] = {0, 0, 255, 255};
    // Two opposite corners just inside the rectangle, then the pixels one step outside its left,
    // right and lower edges, so an error of a single pixel in rounding shows.
    ExpectPixelColour(79, 107, red);
    ExpectPixelColour(237, 212, red);
    ExpectPixelColour(78, 150, blue);
    ExpectPixelColour(238, 150, blue);
    ExpectPixelColour(150, 106, blue);
    ExpectPixelColour(0, 0, blue);
}

TEST_F(NRendererPixels, ProceduralMeshesDrawIntoARenderTargetWhereTheyShould)
{
    auto* target = new NRenderTarget(NHashedString::FromText("MeshTarget"), 64, 48, 2, false, false);
    auto* setter = Child<NRenderPass_SetTarget>(mRenderer->GetRootPass());
    setter->mTarget = target;
    // Added before the group, so the target is cleared first and the meshes are drawn over the
    // black.
    ClearChild(setter, 0, 0, 0);
    NRenderGroup* group = DrawGroupUnder(setter);
    // A quad over the left half, a sphere of half the height in the right half.
    PlacedMesh* quad = AddMesh(group, &CreateQuadMesh);
    // x from -1..1 becomes -1..0, which is columns 0 to 31 of the 64. With green and blue set to 0
    // the quad is pure red.
    quad->mPlacement[0] = 0.5f;
    quad->mPlacement[2] = -0.5f;
    quad->mColour[1] = quad->mColour[2] = 0.0f;
    PlacedMesh* sphere = AddMesh(group, &CreateIcosphereMesh);
    // The centre lies at x = 0.5, which is column 32 + 0.5 * 32 = 48, and at row 24. The radii are
    // 0.25 * 32 = 8 columns and 0.5 * 24 = 12 rows, so the sphere covers about columns 40 to 56
    // and rows 12 to 36.
    sphere->mPlacement[0] = 0.25f;
    sphere->mPlacement[1] = 0.5f;
    sphere->mPlacement[2] = 0.5f;
    sphere->mColour[0] = sphere->mColour[2] = 0.0f;
    mRenderer->RenderFrame();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    const std::vector<uint8_t> pixels = ReadTarget(*target);
    const std::array<int, 3> red = {255, 0, 0};
    const std::array<int, 3> green = {0, 255, 0};
    const std::array<int, 3> black = {0, 0, 0};
    // The second argument is the row width of the target, followed by x and y; row 0 is the bottom
    // one.
    EXPECT_EQ(At(pixels, 64, 1, 1), red);
    EXPECT_EQ(At(pixels, 64, 30, 46), red);
    EXPECT_EQ(At(pixels, 64, 48, 24), green) << "the sphere's centre";
    EXPECT_EQ(At(pixels, 64, 48, 3), black) << "below the sphere";
    EXPECT_EQ(At(pixels, 64, 63, 47), black);
    // The back buffer was not touched.
    EXPECT_EQ(mRenderer->GetCurrentTargetWidth(), 64);
}

TEST_F(NRendererPixels, AStreamRewrittenThroughItsMappingDrawsTheNewVertices)
{
    auto* target = new NRenderTarget(gNullNameId, 32, 32, 2, false, false);
    auto* setter = Child<NRenderPass_SetTarget>(mRenderer->GetRootPass());
    setter->mTarget = target;
    ClearChild(setter, 0, 0, 0);
    NRenderGroup* group = DrawGroupUnder(setter);
    PlacedMesh* quad = AddMesh(group, &CreateQuadMesh);
    // The quad's positions again, as a dynamic stream over the left half.
    mRenderer->ReleaseVertexBuffer(*quad->mVertexBuffer);
    // Four corners of x, y, z: top right, bottom right, top left, bottom left. Only the vertex
    // buffer was released, so the mesh is still drawn with its old indices, and the array written
    // later keeps this same corner order.
    const float left[12] = {0, 1, 0, 0, -1, 0, -1, 1, 0, -1, -1, 0};
    NVertexElement element;
    element.mData = left;
    element.mComponentSize = 4;
    element.mComponentCount = 3;
    element.mUsage = kVertexUsagePosition;
    element.mDynamic = 1;
    // One element and four vertices: 4 vertices * 3 components * 4 bytes = 48 bytes, the size of
    // the array copied into the mapping below.
    mRenderer->CreateVertexBuffer(*quad->mVertexBuffer, &element, 1, 4);
    EXPECT_TRUE(quad->mVertexBuffer->mDynamic);
    mRenderer->RenderFrame();
    std::vector<uint8_t> pixels = ReadTarget(*target);
    EXPECT_EQ(At(pixels, 32, 4, 16)[0], 255);
    EXPECT_EQ(At(pixels, 32, 28, 16)[0], 0);

    // Moved to the right half in place, written anew as fonts rewrite their
    // batches.
    NGLBuffer* stream = quad->mVertexBuffer->mStreams[0];
    // The stream's dynamic flag is passed as the write-only argument, so the mapped memory must
    // not be read for the old vertices; the copy below writes all 48 bytes.
    auto* mapped = static_cast<float*>(mDevice.MapBuffer(stream, quad->mVertexBuffer->mDynamic));
    ASSERT_NE(mapped, nullptr);
    const float right[12] = {1, 1, 0, 1, -1, 0, 0, 1, 0, 0, -1, 0};
    std::memcpy(mapped, right, sizeof(right));
    // The unmapping has to come before the next frame, since OpenGL does not draw from a buffer
    // that is still mapped in the ordinary way.
    mDevice.UnmapBuffer(stream, sizeof(right));
    mRenderer->RenderFrame();
    pixels = ReadTarget(*target);
    // The same two pixels with their values exchanged. The left one is black again because the
    // clear pass runs in each frame before the quad.
    EXPECT_EQ(At(pixels, 32, 4, 16)[0], 0);
    EXPECT_EQ(At(pixels, 32, 28, 16)[0], 255);
}

TEST_F(NRendererPixels, ResetRendererMakesTargetsAgainAtTheNewSize)
{
    NConsole console;
    NConsoleCommands commands(mGame, console);
    commands.RegisterConsoleCommands();
    mGame->SetRenderDevice(mRenderer);
    const NHashedString name = NHashedString::FromText("HalfTarget");
    auto* target = new NResSensTarget(0.5f, 0.5f, name, 2, false, false);
    // Half of 317 x 213 is 158.5 x 106.5, and the fractions are dropped.
    EXPECT_EQ(target->mWidth, 158);
    EXPECT_EQ(target->mHeight, 106);
    // Kept as a plain number, because the reset replaces the texture object that holds it.
    const GLuint oldTexture = target->mColorTexture->mName;

    // The command line carries no size, so the window and the game's choice must both hold the new
    // one before it runs.
    mWindow->SetSize(401, 299);
    mGame->Choose(401, 299);
    commands.ExecuteConsoleLine("resetrenderer");
    EXPECT_EQ(mRenderer->GetBackBufferWidth(), 401);
    EXPECT_EQ(target->mWidth, 200);
    EXPECT_EQ(target->mHeight, 149);
    ASSERT_NE(target->mColorTexture, nullptr);
    EXPECT_NE(target->mColorTexture->mName, oldTexture);
    // The texture manager's entry must follow the target to its new texture; otherwise a lookup by
    // name would still lead to the old one.
    EXPECT_EQ(NTextureMgr::GetInstance()->Find(name)->mDeviceTexture, target->mColorTexture);
    GLint width = 0;
    GLint height = 0;
    // Asks OpenGL for the size of the storage itself, since the target's own width and height
    // could be updated without the texture being made again.
    glBindTexture(GL_TEXTURE_2D, target->mColorTexture->mName);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glBindTexture(GL_TEXTURE_2D, 0);
    mDevice.ForgetState(); // the binding changed behind the device
    EXPECT_EQ(width, 200);
    EXPECT_EQ(height, 149);

    // The new objects draw: a clear fills the whole new target.
    auto* setter = Child<NRenderPass_SetTarget>(mRenderer->GetRootPass());
    setter->mTarget = target;
    ClearChild(setter, 10, 200, 30);
    mRenderer->RenderFrame();
    const std::vector<uint8_t> pixels = ReadTarget(*target);
    EXPECT_EQ(At(pixels, 200, 0, 0), (std::array<int, 3>{10, 200, 30}));
    EXPECT_EQ(At(pixels, 200, 199, 148), (std::array<int, 3>{10, 200, 30}));
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
}

TEST_F(NRendererPixels, OutputRenderTargetsWritesBitmapsThatLoadBack)
{
    TempFolder folder;
    const std::string previous = PlatformGetCurrentDirectory();
    // The captures are written to the current directory, so it is moved to the temporary folder.
    // The folder is also added as a stream source, through which the bitmaps are later loaded by
    // their bare names.
    ASSERT_TRUE(PlatformSetCurrentDirectory(folder.Path().c_str()));
    NStreamMgr::GetInstance()->AddDirectorySource(folder.Path().c_str());
    NConsole console;
    NConsoleCommands commands(mGame, console);
    commands.RegisterConsoleCommands();
    ConnectRendererCommands(commands.GetSubsystems());

    auto* first = new NRenderTarget(NHashedString::FromText("First"), 40, 30, 2, false, false);
    auto* second = new NRenderTarget(NHashedString::FromText("Second"), 20, 10, 2, false, false);
    NRenderPass_Subpasses* root = mRenderer->GetRootPass();
    // The order of the two setters decides the file numbers: the first target bound becomes 0000,
    // the second 0001.
    auto* one = Child<NRenderPass_SetTarget>(root);
    one->mTarget = first;
    ClearChild(one, 200, 10, 20);
    auto* viewport = Child<NRenderPass_SetViewport>(one);
    // Full width and the upper 15 of the 30 rows, so the bitmap must be green on top and keep the
    // first clear's colour below. A capture written upside down would swap them.
    viewport->mViewport = NViewport{0.0f, 0.0f, 1.0f, 0.5f, 0.0f, 1.0f};
    ClearChild(viewport, 0, 250, 0);
    auto* two = Child<NRenderPass_SetTarget>(root);
    two->mTarget = second;
    ClearChild(two, 5, 6, 7);
    // The first frame draws; the captured frame writes what each target
    // holds when it is bound.
    mRenderer->RenderFrame();
    // Asked for only after a first frame, as a target is captured on being bound, before that
    // frame's own clears. The next frame writes the two files, and the one after it must write
    // none, which the missing 0002 file shows.
    commands.ExecuteConsoleLine("outputrendertargets");
    mRenderer->RenderFrame();
    mRenderer->RenderFrame();

    NBmpImage image;
    ASSERT_TRUE(NBmpImage::Load("RENDER_TARGET_OUTPUT_0000.bmp", image));
    EXPECT_EQ(image.mWidth, 40);
    EXPECT_EQ(image.mHeight, 30);
    uint8_t rgba[4];
    NBmpImage::GetPixel(image, 5, 0, rgba);
    EXPECT_EQ((std::array<int, 3>{rgba[0], rgba[1], rgba[2]}), (std::array<int, 3>{0, 250, 0})) << "top half";
    NBmpImage::GetPixel(image, 5, 29, rgba);
    EXPECT_EQ((std::array<int, 3>{rgba[0], rgba[1], rgba[2]}), (std::array<int, 3>{200, 10, 20})) << "bottom half";
    // Freed before the same image object is loaded again with the second file.
    NBmpImage::Free(image);
    ASSERT_TRUE(NBmpImage::Load("RENDER_TARGET_OUTPUT_0001.bmp", image));
    EXPECT_EQ(image.mWidth, 20);
    EXPECT_EQ(image.mHeight, 10);
    NBmpImage::GetPixel(image, 19, 9, rgba);
    EXPECT_EQ((std::array<int, 3>{rgba[0], rgba[1], rgba[2]}), (std::array<int, 3>{5, 6, 7}));
    NBmpImage::Free(image);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/RENDER_TARGET_OUTPUT_0002.bmp")) << "one frame only";
    PlatformSetCurrentDirectory(previous.c_str());
}

TEST_F(NRendererPixels, TexturesFromFilesReadBackAsTheyWereStored)
{
    TempFolder folder;
    NStreamMgr::GetInstance()->AddDirectorySource(folder.Path().c_str());
    // Binary mode keeps the bytes from being translated as text, and the stream closes when the
    // lambda returns, so the file is complete before a texture is loaded from it.
    auto write = [&folder](const char* name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(folder.Path() + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    // 24-bit rows of width 3 are 9 bytes: tightly packed, not padded to 12.
    const std::vector<uint8_t> dds = MakeDDS(3, 2, nullptr, 24, 2, 18 + 3);
    // The 18 + 3 bytes of pixels are the six texels of the 3 x 2 level and the single texel of the
    // 1 x 1 level, at 3 bytes each.
    write("rgb.dds", dds);
    const std::vector<uint8_t> bmp = MakeBMP(2, 2, 32, 0, 16);
    write("image.bmp", bmp);
    NTexture* fromDDS = mRenderer->LoadTexture("rgb.dds", NHashedString::FromText("Rgb"), nullptr);
    NTexture* fromBMP = mRenderer->LoadTexture("image.bmp", NHashedString::FromText("Image"), nullptr);
    ASSERT_NE(fromDDS->mDeviceTexture, nullptr);
    ASSERT_NE(fromBMP->mDeviceTexture, nullptr);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Four bytes for each of the 3 x 2 texels, 24 in all, which also holds the 16 bytes of the 2 x
    // 2 bitmap read back later.
    std::vector<uint8_t> pixels(3 * 2 * 4);
    mRenderer->ReadBackRenderTarget(pixels.size(), fromDDS->mDeviceTexture, pixels.data());
    for (size_t i = 0; i < 6; ++i)
    {
        // Blue, green, red in the file.
        EXPECT_EQ(pixels[4 * i], dds[128 + 3 * i + 2]) << i;
        // The pixels start at byte 128, after the 4-byte magic and the 124-byte header. For texel
        // 1 the red, green and blue read back are bytes 133, 132 and 131 of the file.
        EXPECT_EQ(pixels[4 * i + 1], dds[128 + 3 * i + 1]) << i;
        EXPECT_EQ(pixels[4 * i + 2], dds[128 + 3 * i]) << i;
    }
    mRenderer->ReadBackRenderTarget(pixels.size(), fromBMP->mDeviceTexture, pixels.data());
    // The first texel is the image's top-left pixel: the file's second row.
    EXPECT_EQ(pixels[0], bmp[54 + 8 + 2]);
    // The 54 bytes of headers and one stored row of 2 * 4 = 8 bytes are skipped, as a bitmap keeps
    // its bottom row first. Offset 2 in a pixel is red and offset 3 alpha.
    EXPECT_EQ(pixels[3], bmp[54 + 8 + 3]);
    GLint levels = -1;
    glBindTexture(GL_TEXTURE_2D, fromDDS->mDeviceTexture->mName);
    // Holds the width of level 1. OpenGL reports 0 for a level that was never given an image, so 1
    // shows that the smaller level was uploaded too.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &levels);
    glBindTexture(GL_TEXTURE_2D, 0);
    mDevice.ForgetState(); // the binding changed behind the device
    EXPECT_EQ(levels, 1) << "the second level is 1 pixel wide";
}

TEST_F(NRendererPixels, FormatCodesMapToTheDeviceFormats)
{
    struct Case
    {
        int32_t code;
        bool highPerf;
        GLint expected;
    };
    // The high-performance flag is tried both ways for ARGBHPM, which gives 8-bit RGBA with it and
    // half floats without. Codes with no device format, such as 0, give -1.
    const Case cases[] = {
        {kTextureFormatXRGB8, false, GL_RGB},      {kTextureFormatARGB8, false, GL_RGBA},
        {kTextureFormatARGB16F, false, GL_RGBA16F}, {kTextureFormatARGB32F, false, GL_RGBA32F},
        {kTextureFormatR16F, false, GL_R16F},      {kTextureFormatARGBHPM, false, GL_RGBA16F},
        {kTextureFormatARGBHPM, true, GL_RGBA},    {kTextureFormatDXT1, false, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT},
        {kTextureFormatDXT5, false, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT}, {0, false, -1},
        {0x2004, false, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mDevice.GetInternalFormat(c.code, c.highPerf), c.expected) << c.code;
    // Without the application's answer the renderer takes the precise format.
    mRenderer->SetRenderSettingsSource(nullptr);
    EXPECT_EQ(mRenderer->GetTextureFormat(kTextureFormatARGBHPM), GL_RGBA16F);
}

// A pass's render states, read back from OpenGL after the pass drew.
TEST_F(NRendererPixels, RenderStateBlocksReachOpenGL)
{
    InstallGLStateAppliers(*mRenderer);
    NRenderGroup* group = DrawGroupUnder(mRenderer->GetRootPass());
    AddMesh(group, &CreateQuadMesh);
    // DrawGroupUnder returns only the group, so its pass is fetched from the effect, as the first
    // pass of the first technique.
    NGLPass* pass = mEffect->GetDeviceEffect()->mTechniques[0]->mPasses[0];
    // Reading a block only stores the states in the pass; they reach OpenGL when the pass draws,
    // hence a whole frame for each block.
    const auto drawWith = [&](const char* states) {
        ReadPassStates(*pass, states, strlen(states));
        mRenderer->RenderFrame();
    };

    // A pair that is neither OpenGL's default nor what the blocks ask for, so a factor left alone
    // can be told from one that was set.
    glBlendFunc(GL_ZERO, GL_ONE);
    mDevice.ForgetState(); // set behind the device
    drawWith("[RenderStates]\nSrcBlend: SrcAlpha\n");
    EXPECT_EQ(GetInts(GL_BLEND_SRC)[0], GL_ZERO) << "one factor alone changes nothing";
    drawWith("[RenderStates]\nSrcBlend: SrcAlpha\nDestBlend: InvSrcAlpha\nAlphaBlendEnable: True\n");
    EXPECT_EQ(GetInts(GL_BLEND_SRC)[0], GL_SRC_ALPHA);
    EXPECT_EQ(GetInts(GL_BLEND_DST)[0], GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));

    GLfloat reference = -1.0f;
    // The reference is given on a scale of 0 to 255, while OpenGL takes 0 to 1: 128 / 255 is about
    // 0.502.
    drawWith("[RenderStates]\nAlphaTestEnable: True\nAlphaFunc: Greater\nAlphaRef: 128\n");
    EXPECT_EQ(GetInts(GL_ALPHA_TEST_FUNC)[0], GL_GREATER);
    glGetFloatv(GL_ALPHA_TEST_REF, &reference);
    EXPECT_NEAR(reference, 128.0f / 255.0f, 1e-3f);
    // 300 / 255 would be about 1.18, and the reference ends at the upper limit of 1. It is set
    // even though the same block turns the alpha test off.
    drawWith("[RenderStates]\nAlphaFunc: Greater\nAlphaRef: 300\nAlphaTestEnable: False\n");
    glGetFloatv(GL_ALPHA_TEST_REF, &reference);
    EXPECT_FLOAT_EQ(reference, 1.0f);
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));

    GLfloat units = 0.0f;
    drawWith("[RenderStates]\nDepthBias: 0.5\n");
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_LINE));
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
    // The bias is a fraction of the depth range, and the offset is counted in steps of a 24-bit
    // depth buffer: 0.5 * 2^24 = 8388608 units.
    EXPECT_FLOAT_EQ(units, 0.5f * 16777216.0f);
    drawWith("[RenderStates]\nDepthBias: 0\n");
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_POINT));

    drawWith("[RenderStates]\nCullMode: ccw\nZFunc: LessEqual\nFillMode: Wireframe\n");
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE)) << "values ignore case";
    // The cull face stays the back one, so culling counter-clockwise triangles is done by
    // declaring clockwise ones to be the front.
    EXPECT_EQ(GetInts(GL_FRONT_FACE)[0], GL_CW);
    EXPECT_EQ(GetInts(GL_DEPTH_FUNC)[0], GL_LEQUAL);
    EXPECT_EQ(GetInts(GL_POLYGON_MODE)[0], GL_LINE);
    // An unknown cull mode applies nothing: the previous state stays.
    drawWith("[RenderStates]\nCullMode: Sideways\nFillMode: Solid\n");
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(GetInts(GL_FRONT_FACE)[0], GL_CW);
    drawWith("[RenderStates]\nCullMode: None\n");
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    // Turning culling off also puts the winding back to counter-clockwise, so the clockwise
    // setting of the earlier blocks does not linger.
    EXPECT_EQ(GetInts(GL_FRONT_FACE)[0], GL_CCW);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
} // namespace
