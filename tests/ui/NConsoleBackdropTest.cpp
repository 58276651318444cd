/*
 * Checks the console and menu backdrop quads byte by byte as they arrive in the fixture's backend,
 * then the shader parameters that the quad and its material answer. A quad uploads its buffers on
 * construction, so a test finds them in mBackend by buffer name and hands them back through
 * mRenderer before the quad goes out of scope. A parameter that the quad or the material does not
 * answer itself travels on to the sources attached to it, which RecordingSource makes visible. The
 * values a material sends are read back from the uniform slot the backend recorded them under.
 */
#include "render/NEffect.h"
#include "render/NGLTechnique.h"
#include "render/NVertexBuffer.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/render/RendererFixture.h"
#include "tests/support/ServiceFakes.h"
#include "ui/NConsoleBackdrop.h"
#include "ui/NMenuBackdrop.h"

#include <vector>

namespace
{
class NConsoleBackdropTest : public RendererFixture
{
protected:
    std::vector<uint8_t> Stream(const NConsoleBackdrop& backdrop, uint32_t stream)
    {
        return mBackend.mBufferBytes[backdrop.mVertexBuffer->mStreams[stream]->mName];
    }

    // Copies the raw memory of a local array, so a comparison with an uploaded buffer covers the
    // element type and byte order as well as the values.
    std::vector<uint8_t> Bytes(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        return std::vector<uint8_t>(bytes, bytes + size);
    }
};

TEST_F(NConsoleBackdropTest, ConsoleQuadHasItsPositionsColoursAndIndices)
{
    NConsoleBackdrop backdrop;
    ASSERT_NE(backdrop.mVertexBuffer, nullptr);
    // Asserted rather than expected, because the lines below index stream 1.
    ASSERT_EQ(backdrop.mVertexBuffer->mStreamCount, 2u);
    EXPECT_EQ(backdrop.mVertexBuffer->mUsages[0], kVertexUsagePosition);
    EXPECT_EQ(backdrop.mVertexBuffer->mUsages[1], kVertexUsageColor);
    EXPECT_EQ(backdrop.mVertexBuffer->mComponentSizes[1], 1u);
    // With an identity matrix this is the full width and the upper half of clip space: x runs from
    // -1 to 1, y only from 0 to 1.
    const float positions[4][3] = {{-1, 0, 0}, {1, 0, 0}, {-1, 1, 0}, {1, 1, 0}};
    // In vertex order, so alpha follows x (255 on the left, 192 on the right) and the grey follows
    // y (0 at the bottom, 32 at the top).
    const uint8_t colours[4][4] = {{0, 0, 0, 255}, {0, 0, 0, 192}, {32, 32, 32, 255}, {32, 32, 32, 192}};
    // Two triangles that share the edge between vertices 1 and 2, both clockwise with y pointing
    // up.
    const uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
    EXPECT_EQ(Stream(backdrop, 0), Bytes(positions, sizeof(positions)));
    EXPECT_EQ(Stream(backdrop, 1), Bytes(colours, sizeof(colours)));
    EXPECT_EQ(mBackend.mBufferBytes[backdrop.mIndexBuffer->mBuffer->mName], Bytes(indices, sizeof(indices)));
    EXPECT_TRUE(backdrop.mMatrix == NMatrix()) << "identity until its owner sets it";
    mRenderer->ReleaseMeshBuffers(backdrop);
}

TEST_F(NConsoleBackdropTest, MenuQuadKeepsThePositionsAndIndicesWithItsOwnColours)
{
    NConsoleBackdrop console;
    NMenuBackdrop menu;
    EXPECT_EQ(Stream(menu, 0), Stream(console, 0));
    EXPECT_EQ(mBackend.mBufferBytes[menu.mIndexBuffer->mBuffer->mName],
              mBackend.mBufferBytes[console.mIndexBuffer->mBuffer->mName]);
    // Here alpha follows y instead of x: 128 along the bottom edge and 192 along the top, with
    // black throughout.
    const uint8_t colours[4][4] = {{0, 0, 0, 128}, {0, 0, 0, 128}, {0, 0, 0, 192}, {0, 0, 0, 192}};
    EXPECT_EQ(Stream(menu, 1), Bytes(colours, sizeof(colours)));
    EXPECT_TRUE(menu.IsA(NConsoleBackdrop::StaticTypeId()));
    mRenderer->ReleaseMeshBuffers(console);
    mRenderer->ReleaseMeshBuffers(menu);
}

// Answers every parameter it is offered by recording its name.
class RecordingSource : public NShaderParamSource
{
public:
    NRTTIBase* GetOwner() override { return nullptr; }
    bool SetShaderParam(NEffectParam* parameter, NHashedString, NShaderParamSource*) override
    {
        mSeen.push_back(parameter->mNameId);
        return true;
    }
    // Kept in order of arrival, so comparing it with a one-element list also proves that the
    // source was asked just once.
    std::vector<NHashedString> mSeen;
};

TEST_F(NConsoleBackdropTest, MatrixIsSentAsWvpMatAndOtherParametersGoToAttachedSources)
{
    NConsoleBackdrop backdrop;
    backdrop.mMatrix.m[5] = -120.0f;
    RecordingSource attached;
    backdrop.AddParamSource(&attached);
    NEffectParam matrix(nullptr, NHashedString::FromText("wvpMat"), kParamTypeMatrix, 1, nullptr);
    NEffectParam other(nullptr, NHashedString::FromText("somethingElse"), kParamTypeFloat, 1, nullptr);
    EXPECT_TRUE(backdrop.SetShaderParam(&matrix, gNullNameId, &backdrop));
    EXPECT_TRUE(attached.mSeen.empty());
    EXPECT_TRUE(backdrop.SetShaderParam(&other, gNullNameId, &backdrop));
    EXPECT_EQ(attached.mSeen, std::vector<NHashedString>{NHashedString::FromText("somethingElse")});
    mRenderer->ReleaseMeshBuffers(backdrop);
}
// Half differs both from the 1.0 of the console material and from the 0.0 sent without menus, so
// each expected value shows which path produced it.
float MenuOpacity()
{
    return 0.5f;
}

TEST_F(NConsoleBackdropTest, MaterialSendsTheScreenHeightAndTheOpacityOfItsOwner)
{
    // Uniform 7 is both the slot the parameter writes to and the key the value is read back under.
    // at(0) throws when nothing was sent, instead of reading past the end.
    auto answer = [this](NMaterial& material, const char* name) {
        NGLUniform uniform(7, 0, 1, 0x1406);
        NEffectParam parameter(&uniform, NHashedString::FromText(name), kParamTypeFloat, 1, nullptr);
        EXPECT_TRUE(material.SetShaderParam(&parameter, gNullNameId, &material)) << name;
        return mBackend.mUniformValues[7].at(0);
    };
    // The argument decides whose opacity is sent: 0 gives 1.0 with or without menus, while 1 asks
    // the menu services and gets 0.0 when there are none.
    NConsoleBackdropMaterial console(0);
    NConsoleBackdropMaterial menu(1);
    // The chosen resolution is 1280 x 720.
    EXPECT_FLOAT_EQ(answer(console, "invHalfScreenHeight"), 2.0f / 720.0f);
    EXPECT_FLOAT_EQ(answer(console, "BackdropOpacity"), 1.0f);
    EXPECT_FLOAT_EQ(answer(menu, "BackdropOpacity"), 0.0f) << "no menus";
    static FakeMenus menus;
    NMenuServices* before = mGame->GetServices().menus;
    mGame->GetServices().menus = menus.Use(before);
    menus.backdropOpacity = &MenuOpacity;
    EXPECT_FLOAT_EQ(answer(menu, "BackdropOpacity"), 0.5f);
    EXPECT_FLOAT_EQ(answer(console, "BackdropOpacity"), 1.0f);
    // Restored before the test ends, so that whatever runs later no longer reaches the fake.
    mGame->GetServices().menus = before;

    RecordingSource attached;
    console.AddParamSource(&attached);
    // The quad answers wvpMat itself, but the material does not, so here the same name goes on to
    // the attached source.
    NEffectParam other(nullptr, NHashedString::FromText("wvpMat"), kParamTypeMatrix, 1, nullptr);
    EXPECT_TRUE(console.SetShaderParam(&other, gNullNameId, &console));
    EXPECT_EQ(attached.mSeen, std::vector<NHashedString>{NHashedString::FromText("wvpMat")});
}
} // namespace
