// Real pixels of the loaded drawables: the intro logo model read from the
// engine package and a particle emitter, each drawn into a render target
// with a small test technique and read back; and the bytes the emitter maps
// against those it draws.

#include "render/NM3DFile.h"
#include "render/NParticleEmitter.h"
#include "tests/render/gl/PixelTestSupport.h"
#include "tests/support/GLCallCounter.h"

#include <string>

namespace
{
// Model space straight to the screen, shrunk to 0.9, in the vertices' colours.
constexpr const char* kModelVertexShader = R"(#version 120
attribute vec3 position;
attribute vec4 colour;
varying vec4 shade;
void main()
{
    gl_Position = vec4(position.xy * 0.9, position.z * 0.5, 1.0);
    shade = colour;
}
)";

// Each corner placed at its offset from the particle's centre in the screen plane.
constexpr const char* kParticleVertexShader = R"(#version 120
attribute vec3 position;
attribute vec2 offset;
attribute vec4 colour;
varying vec4 shade;
void main()
{
    gl_Position = vec4(position.xy + offset, position.z, 1.0);
    shade = colour;
}
)";

// The same corners shaded with the particles' second vector as their colour.
constexpr const char* kParticleNormalVertexShader = R"(#version 120
attribute vec3 position;
attribute vec3 normal;
attribute vec2 offset;
varying vec4 shade;
void main()
{
    gl_Position = vec4(position.xy + offset, position.z, 1.0);
    shade = vec4(normal, 1.0);
}
)";

constexpr const char* kShadeFragmentShader = R"(#version 120
varying vec4 shade;
void main()
{
    gl_FragColor = shade;
}
)";

constexpr int kSize = 64;

class MeshPixels : public GLPixelTest
{
protected:
    // A target of kSize x kSize cleared to dark blue, and a group drawn into
    // it with the pass.
    NRenderGroup* TargetGroup(NGLPass* pass)
    {
        mTarget = new NRenderTarget(NHashedString::FromText("MeshPixels"), kSize, kSize, 2, false, false);
        auto* setter = Child<NRenderPass_SetTarget>(mRenderer->GetRootPass());
        setter->mTarget = mTarget;
        ClearChild(setter, 0, 0, 64);
        return DrawGroupWith(setter, pass);
    }

    // The pixel under a point of clip space (x and y in -1 to 1), scaled.
    std::array<int, 3> AtPoint(const std::vector<uint8_t>& pixels, float x, float y, float scale = 1.0f)
    {
        const int column = static_cast<int>((x * scale * 0.5f + 0.5f) * kSize);
        const int row = static_cast<int>((y * scale * 0.5f + 0.5f) * kSize);
        return At(pixels, kSize, column, row);
    }

    static void ExpectNear(const std::array<int, 3>& pixel, const std::array<int, 3>& expected, const char* what)
    {
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(pixel[channel], expected[channel], 2) << what << " channel " << channel;
    }

    NRenderTarget* mTarget = nullptr;
};

const std::array<int, 3> kBackground = {0, 0, 64};

TEST_F(MeshPixels, TheLogoModelFromTheEnginePackageDrawsItsShape)
{
    NStreamMgr::GetInstance()->AddPackageSource((std::string(VELK_PACKAGE_DIR) + "/Engine.npk").c_str());
    NRenderGroup* group = TargetGroup(MakePass(mDevice, kModelVertexShader, kShadeFragmentShader,
                                               {{kVertexUsagePosition, "position"}, {kVertexUsageColor, "colour"}}));
    auto mesh = std::make_unique<NMesh>();
    ASSERT_TRUE(NM3DFile::LoadIntoMesh(*mesh, nullptr, "vux.m3d"));
    Keep(std::move(mesh), group);
    mRenderer->RenderFrame();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    const std::vector<uint8_t> pixels = ReadTarget(*mTarget);
    // The front faces' colours run with the height: the bars from deep teal
    // at the foot to pale blue at the top, the diamond from amber to pale
    // gold. Expected: the gradient at each pixel's centre.
    ExpectNear(AtPoint(pixels, -0.6f, 0.4f, 0.9f), {153, 216, 235}, "left bar");
    ExpectNear(AtPoint(pixels, 0.6f, 0.4f, 0.9f), {153, 216, 235}, "right bar");
    ExpectNear(AtPoint(pixels, 0.0f, -0.75f, 0.9f), {18, 149, 178}, "foot");
    ExpectNear(AtPoint(pixels, 0.0f, 0.45f, 0.9f), {255, 221, 126}, "diamond");
    EXPECT_EQ(AtPoint(pixels, 0.0f, 0.0f, 0.9f), kBackground) << "the notch below the diamond";
    EXPECT_EQ(AtPoint(pixels, -0.9f, -0.8f, 0.9f), kBackground) << "beside the foot";
    EXPECT_EQ(At(pixels, kSize, kSize - 1, kSize - 1), kBackground);
}

TEST_F(MeshPixels, ParticlesDrawTurnedAroundTheirCentresInEveryBatch)
{
    NRenderGroup* group = TargetGroup(MakePass(
        mDevice, kParticleVertexShader, kShadeFragmentShader,
        {{kVertexUsagePosition, "position"}, {kVertexUsageTexCoord0 + 1, "offset"}, {kVertexUsageColor, "colour"}}));
    auto* emitter = Keep(std::make_unique<NParticleEmitter>(), group);
    // Every particle of the first batch is empty; the second batch holds two
    // flat ones, the second standing upright.
    emitter->mParticles.SetCount(8194);
    for (NParticle& particle : emitter->mParticles)
        particle.mHalfWidth = particle.mHalfHeight = 0.0f;
    NParticle& flat = emitter->mParticles[8192];
    flat.mPosition = Vec3(-0.5f, -0.5f, 0.0f);
    flat.mHalfWidth = 0.4f;
    flat.mHalfHeight = 0.15f;
    flat.mColor = NColor32(255, 0, 0, 255);
    NParticle& upright = emitter->mParticles[8193];
    upright = flat;
    upright.mPosition = Vec3(0.5f, 0.5f, 0.0f);
    upright.mAngle = 1.5707964f;
    upright.mColor = NColor32(0, 255, 0, 255);
    mRenderer->RenderFrame();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    const std::vector<uint8_t> pixels = ReadTarget(*mTarget);
    const std::array<int, 3> red = {255, 0, 0};
    const std::array<int, 3> green = {0, 255, 0};
    EXPECT_EQ(AtPoint(pixels, -0.5f, -0.5f), red);
    EXPECT_EQ(AtPoint(pixels, -0.2f, -0.5f), red) << "along the flat particle's width";
    EXPECT_EQ(AtPoint(pixels, -0.5f, -0.2f), kBackground) << "beyond its height";
    EXPECT_EQ(AtPoint(pixels, 0.5f, 0.5f), green);
    EXPECT_EQ(AtPoint(pixels, 0.5f, 0.8f), green) << "the upright particle's width runs up";
    EXPECT_EQ(AtPoint(pixels, 0.8f, 0.5f), kBackground);
    EXPECT_EQ(AtPoint(pixels, 0.0f, 0.0f), kBackground);
}

// A frame maps, of the streams rewritten per draw, those the pass reads
// (centre, second vector, corner offset; not the colour), each for the
// particles drawn alone, and draws every byte it maps.
TEST_F(MeshPixels, ParticlesMapTheStreamsTheirPassReadsForTheParticlesDrawn)
{
    NRenderGroup* group = TargetGroup(MakePass(
        mDevice, kParticleNormalVertexShader, kShadeFragmentShader,
        {{kVertexUsagePosition, "position"}, {kVertexUsageNormal, "normal"}, {kVertexUsageTexCoord0 + 1, "offset"}}));
    auto* emitter = Keep(std::make_unique<NParticleEmitter>(), group);
    NParticle left;
    left.mPosition = Vec3(-0.5f, 0.0f, 0.0f);
    left.mNormal = Vec3(1.0f, 0.0f, 0.0f);
    left.mHalfWidth = left.mHalfHeight = 0.2f;
    left.mColor = NColor32(0, 0, 255, 255);
    NParticle right = left;
    right.mPosition = Vec3(0.5f, 0.0f, 0.0f);
    right.mNormal = Vec3(0.0f, 1.0f, 0.0f);
    emitter->mParticles.Add(left);
    emitter->mParticles.Add(right);

    GLCallCounter counter(mDevice);
    mRenderer->RenderFrame();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Two particles of four vertices: 12 bytes of centre, 12 of second
    // vector and 8 of offset each.
    EXPECT_EQ(counter.GetMappedBytes(), 2u * 4 * (12 + 12 + 8));
    EXPECT_EQ(counter.GetDrawnBytes(), counter.GetMappedBytes());
    const std::vector<uint8_t> pixels = ReadTarget(*mTarget);
    EXPECT_EQ(AtPoint(pixels, -0.5f, 0.0f), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(AtPoint(pixels, 0.5f, 0.0f), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(AtPoint(pixels, 0.0f, 0.0f), kBackground);
}
} // namespace
