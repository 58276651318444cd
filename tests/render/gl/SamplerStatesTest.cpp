// A pass's sampler sections, read back from OpenGL on the texture a drawn
// mesh bound: the minification filter combined from "MinFilter" and
// "MipFilter" (mip variants only on a texture with mip levels), address modes
// and the border colour.

#include "data/NStreamMgr.h"
#include "render/NGLTechnique.h"
#include "render/NRenderGroup.h"
#include "render/NTexture.h"
#include "render/TechniqueFiles.h"
#include "render/VertexUsage.h"
#include "render/gl/GLRenderStates.h"
#include "tests/render/ImageBytes.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/render/gl/PixelTestSupport.h"
#include "tests/support/TempFolder.h"

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace
{
// Draws one textured quad through the renderer and then asks OpenGL which parameters the quad's
// texture holds. The fixture builds a pass, a mesh and two textures once per test; DrawAndRead
// then rereads the pass's states from text, points the mesh at a texture, renders a frame and
// queries one parameter. OpenGL keeps these parameters in the texture object, so they last from
// one draw to the next within a test. Two tests rely on that and need their draws in the order
// written.
constexpr const char* kVertexShader = R"(#version 120
attribute vec3 position;
void main()
{
    gl_Position = vec4(position, 1.0);
}
)";

// The coordinate is constant, so the quad needs no texture coordinates. The uniform's name must
// match the "[tex]" section that ReadStates writes.
constexpr const char* kFragmentShader = R"(#version 120
uniform sampler2D tex;
void main()
{
    gl_FragColor = texture2D(tex, vec2(0.5));
}
)";

// A quad that binds its texture to "Picture".
class TexturedMesh : public NMesh
{
public:
    bool SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin) override
    {
        static const NHashedString picture = NHashedString::FromText("Picture");
        if (parameter->mNameId != picture)
            return NMesh::SetShaderParam(parameter, techniqueId, origin);
        // DrawAndRead changes mTextureId before each frame, so one mesh serves both textures.
        parameter->SetTexture(mTextureId);
        return true;
    }

    NHashedString mTextureId;
};

class SamplerStates : public GLPixelTest
{
protected:
    void SetUp() override
    {
        GLPixelTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it is
        // checked again before mRenderer is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        NStreamMgr::GetInstance()->AddDirectorySource(mFolder.Path().c_str());
        // 4 x 4 with its 2 x 2 and 1 x 1 levels, and 4 x 4 alone.
        Write("mips.dds", MakeDDS(4, 4, nullptr, 32, 3, 4 * (16 + 4 + 1)));
        // At 32 bits a pixel this single level takes 4 * 16 = 64 bytes; the three levels above
        // take 4 * 21 = 84.
        Write("flat.dds", MakeDDS(4, 4, nullptr, 32, 1, 4 * 16));
        mMips = mRenderer->LoadTexture("mips.dds", NHashedString::FromText("Mips"), nullptr);
        mFlat = mRenderer->LoadTexture("flat.dds", NHashedString::FromText("Flat"), nullptr);
        // DrawAndRead dereferences mDeviceTexture for the OpenGL name, so a failed load has to end
        // the test here.
        ASSERT_NE(mMips->mDeviceTexture, nullptr);
        ASSERT_NE(mFlat->mDeviceTexture, nullptr);

        InstallGLStateAppliers(*mRenderer);
        mPass = MakePass(mDevice, kVertexShader, kFragmentShader, {{kVertexUsagePosition, "position"}});
        // The effect gives the sampler its unit and declares "Picture" from these.
        ReadStates("");
        NRenderGroup* group = DrawGroupWith(mRenderer->GetRootPass(), mPass);
        auto mesh = std::make_unique<TexturedMesh>();
        CreateQuadMesh(*mesh);
        // Keep moves the mesh into mMeshes, so mMesh only borrows it until TearDown. It also
        // assigns mMaterial, which DrawGroupWith must have made first.
        mMesh = Keep(std::move(mesh), group);
    }

    void Write(const char* name, const std::vector<uint8_t>& bytes)
    {
        // Binary mode keeps the bytes unaltered, and the stream closes on return, so the file is
        // complete before LoadTexture reads it.
        std::ofstream out(mFolder.Path() + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    void ReadStates(const std::string& samplerKeys)
    {
        // samplerKeys land at the end of the "[tex]" section, so they apply to that sampler; an
        // empty string leaves it with its texture alone.
        const std::string states = "[Uniforms]\nPicture: texture,1,renderable\n[tex]\nTexture: Picture\n" + samplerKeys;
        ReadPassStates(*mPass, states.data(), states.size());
    }

    // Draws the quad with texture under the sampler keys, and reads the
    // texture's parameter back.
    std::array<GLfloat, 4> DrawAndRead(NTexture* texture, const std::string& samplerKeys, GLenum name)
    {
        ReadStates(samplerKeys);
        mMesh->mTextureId = texture->mNameId;
        mRenderer->RenderFrame();
        // A single-valued parameter overwrites only the first element; the others stay -1.
        std::array<GLfloat, 4> values{-1, -1, -1, -1};
        // glGetTexParameterfv reads from the bound texture, whatever the frame left bound.
        glBindTexture(GL_TEXTURE_2D, texture->mDeviceTexture->mName);
        glGetTexParameterfv(GL_TEXTURE_2D, name, values.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        mDevice.ForgetState(); // the binding changed behind the device
        return values;
    }

    GLint MinFilterAfter(NTexture* texture, const std::string& samplerKeys)
    {
        // The filter enum comes back as a float, which holds such small integers exactly.
        return static_cast<GLint>(DrawAndRead(texture, samplerKeys, GL_TEXTURE_MIN_FILTER)[0]);
    }

    TempFolder mFolder;
    NTexture* mMips = nullptr;
    NTexture* mFlat = nullptr;
    NGLPass* mPass = nullptr;
    TexturedMesh* mMesh = nullptr;
};

TEST_F(SamplerStates, MinAndMipFiltersCombineIntoTheMinificationFilter)
{
    const struct
    {
        const char* mMin;
        const char* mMip;
        GLint mWithMips;
        GLint mWithoutMips;
    } cases[] = {
        {"Point", "Point", GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST},
        {"Point", "Linear", GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST},
        {"Point", "None", GL_NEAREST, GL_NEAREST},
        {"Linear", "Point", GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR},
        {"Linear", "Linear", GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR},
        {"Linear", "None", GL_LINEAR, GL_LINEAR},
        // Any other filter reads as Linear; "None" as the minification
        // filter is no combination of the table.
        {"Anisotropic", "Point", GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR},
        {"None", "Point", GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR},
    };
    for (const auto& c : cases)
    {
        const std::string keys = std::string("MinFilter: ") + c.mMin + "\nMipFilter: " + c.mMip + "\n";
        // Both textures get the same keys, so a difference between the two results comes from
        // their mip levels.
        EXPECT_EQ(MinFilterAfter(mMips, keys), c.mWithMips) << c.mMin << "/" << c.mMip;
        EXPECT_EQ(MinFilterAfter(mFlat, keys), c.mWithoutMips) << c.mMin << "/" << c.mMip;
    }
    // OpenGL holds an error until it is read, so this one check covers the whole loop.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SamplerStates, OneOfTheTwoFiltersAloneLeavesTheMinificationFilter)
{
    // This sets a known start that differs from OpenGL's default, GL_NEAREST_MIPMAP_LINEAR. The
    // next two draws give one key each and must find it unchanged.
    EXPECT_EQ(MinFilterAfter(mMips, "MinFilter: Point\nMipFilter: Point\n"), GL_NEAREST_MIPMAP_NEAREST);
    EXPECT_EQ(MinFilterAfter(mMips, "MinFilter: Linear\n"), GL_NEAREST_MIPMAP_NEAREST);
    EXPECT_EQ(MinFilterAfter(mMips, "MipFilter: Linear\n"), GL_NEAREST_MIPMAP_NEAREST);
}

TEST_F(SamplerStates, BorderColourAndAddressModesReachTheTexture)
{
    // The digits run alpha, red, green, blue: 0x80 is alpha 128, 0xFF full red, and the rest zero.
    const std::string keys = "AddressU: Border\nAddressV: Mirror\nBorderColor: 0x80FF0000\n";
    const std::array<GLfloat, 4> border = DrawAndRead(mFlat, keys, GL_TEXTURE_BORDER_COLOR);
    EXPECT_FLOAT_EQ(border[0], 1.0f);
    EXPECT_FLOAT_EQ(border[1], 0.0f);
    EXPECT_FLOAT_EQ(border[2], 0.0f);
    EXPECT_NEAR(border[3], 128.0f / 255.0f, 1e-6f);
    // DrawAndRead returns one parameter a call, so the same keys are drawn again for each address
    // mode.
    EXPECT_EQ(DrawAndRead(mFlat, keys, GL_TEXTURE_WRAP_S)[0], static_cast<GLfloat>(GL_CLAMP_TO_BORDER));
    EXPECT_EQ(DrawAndRead(mFlat, keys, GL_TEXTURE_WRAP_T)[0], static_cast<GLfloat>(GL_MIRRORED_REPEAT));

    // A border colour that is no "0x" number changes nothing.
    const std::array<GLfloat, 4> kept = DrawAndRead(mFlat, "BorderColor: red\n", GL_TEXTURE_BORDER_COLOR);
    // The comparison is exact because both reads return the colour stored by the earlier draws of
    // mFlat.
    EXPECT_EQ(kept, border);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
} // namespace
