/*
 * Translates the states of a technique pass, held as name ids, into calls on the OpenGL device.
 * InstallGLStateAppliers gives the renderer two functions: one walks the render states of the
 * current pass, the other a single sampler section. Both match keys against ids made once in
 * statics and read the values through the Parse functions and their keyword tables. Most states
 * are sent as they are met. Those that OpenGL takes together, such as the two blend factors or the
 * min and mip filters, are gathered first and sent after the loop.
 */
#include "render/gl/GLRenderStates.h"

#include "render/NGLTechnique.h"
#include "render/NRenderBackend.h"
#include "render/NRenderTarget.h"
#include "render/NRenderer.h"
#include "render/NTexture.h"
#include "render/PassStateKeywords.h"
#include "render/gl/NGLDevice.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdlib>

namespace
{
NHashedString Id(const char* text)
{
    return NHashedString::FromText(text);
}

// The OpenGL device the renderer draws through, or null.
NGLDevice* DeviceOf(NRenderer& renderer)
{
    NRenderBackend* backend = renderer.GetBackend();
    return backend ? backend->AsGLDevice() : nullptr;
}

// "0xAARRGGBB" as red, green, blue, alpha in 0..1; false when it is not one.
bool ParseBorderColour(const char* text, float rgba[4])
{
    uint32_t argb = 0;
    if (!ParseStateColour(text, argb))
        return false;
    // Alpha sits in the top byte but goes last: 0x80FF4000 gives red 1.0, green 0.251, blue 0.0
    // and alpha 0.502.
    const int shifts[4] = {16, 8, 0, 24};
    for (int i = 0; i < 4; ++i)
        rgba[i] = static_cast<float>((argb >> shifts[i]) & 0xFF) / 255.0f;
    return true;
}

// The minification filter of a texture from its min and mip filters.
GLenum CombineFilters(GLenum minFilter, GLenum mipFilter, bool hasMips)
{
    // OpenGL treats a texture as incomplete when its filter asks for mip levels it lacks, so the
    // mip filter is dropped here. A min filter of 0, from "None", becomes linear.
    if (!hasMips)
        return minFilter != 0 ? minFilter : GL_LINEAR;
    // A mip filter of 0, from "None", turns mipmapping off even when levels exist. "Point" with a
    // "Linear" mip filter gives GL_NEAREST_MIPMAP_LINEAR.
    if (minFilter == GL_NEAREST)
        return mipFilter == GL_NEAREST  ? GL_NEAREST_MIPMAP_NEAREST
               : mipFilter == GL_LINEAR ? GL_NEAREST_MIPMAP_LINEAR
                                        : GL_NEAREST;
    if (minFilter == GL_LINEAR)
        return mipFilter == GL_NEAREST  ? GL_LINEAR_MIPMAP_NEAREST
               : mipFilter == GL_LINEAR ? GL_LINEAR_MIPMAP_LINEAR
                                        : GL_LINEAR;
    // Reached when the min filter is "None": the texture has levels, so full trilinear filtering
    // is used whatever the mip filter says.
    return GL_LINEAR_MIPMAP_LINEAR;
}

bool HasMipLevels(NHashedString textureId)
{
    NTextureMgr* textures = NTextureMgr::GetExisting();
    const NTexture* texture = textures ? textures->Find(textureId) : nullptr;
    if (!texture)
        return false;
    // Counts of 1 and -1 leave the answer to the render target behind the texture, if it has one.
    // Any other count, 0 included, is taken as having levels.
    if (texture->mMipLevels != 1 && texture->mMipLevels != -1)
        return true;
    const NRenderTarget* target = texture->GetRenderTarget();
    return target && target->mMips;
}
} // namespace

uint32_t ParseCompareFunc(NHashedString value)
{
    // Built on the first call, since the ids have to be computed from their texts; later calls
    // reuse the table.
    static const NStateKeyword kTable[] = {
        {Id("Always"), GL_ALWAYS},    {Id("Never"), GL_NEVER},       {Id("Less"), GL_LESS},
        {Id("LessEqual"), GL_LEQUAL}, {Id("Equal"), GL_EQUAL},       {Id("GreaterEqual"), GL_GEQUAL},
        {Id("Greater"), GL_GREATER},  {Id("NotEqual"), GL_NOTEQUAL},
    };
    // The fallback lets every fragment pass, so a misspelt comparison does not make geometry
    // vanish.
    return LookupStateKeyword(kTable, value, GL_ALWAYS);
}

uint32_t ParseBlendFactor(NHashedString value)
{
    static const NStateKeyword kTable[] = {
        {Id("Zero"), GL_ZERO},
        {Id("One"), GL_ONE},
        {Id("SrcColor"), GL_SRC_COLOR},
        {Id("InvSrcColor"), GL_ONE_MINUS_SRC_COLOR},
        {Id("SrcAlpha"), GL_SRC_ALPHA},
        {Id("InvSrcAlpha"), GL_ONE_MINUS_SRC_ALPHA},
        {Id("DestAlpha"), GL_DST_ALPHA},
        {Id("InvDestAlpha"), GL_ONE_MINUS_DST_ALPHA},
        {Id("DestColor"), GL_DST_COLOR},
        {Id("InvDestColor"), GL_ONE_MINUS_DST_COLOR},
        {Id("SrcAlphaSat"), GL_SRC_ALPHA_SATURATE},
    };
    // One table serves both source and destination, so the fallback is the same for either.
    return LookupStateKeyword(kTable, value, GL_ONE);
}

uint32_t ParseFillMode(NHashedString value)
{
    // A word such as "Solid" needs no entry, as it gets GL_FILL through the fallback.
    static const NStateKeyword kTable[] = {{Id("Wireframe"), GL_LINE}, {Id("Point"), GL_POINT}};
    return LookupStateKeyword(kTable, value, GL_FILL);
}

uint32_t ParseAddressMode(NHashedString value)
{
    static const NStateKeyword kTable[] = {
        {Id("Wrap"), GL_REPEAT},
        {Id("Clamp"), GL_CLAMP_TO_EDGE},
        {Id("Border"), GL_CLAMP_TO_BORDER},
        {Id("Mirror"), GL_MIRRORED_REPEAT},
        {Id("MirrorOnce"), 0x8743}, // GL_MIRROR_CLAMP_TO_EDGE
    };
    return LookupStateKeyword(kTable, value, GL_REPEAT);
}

uint32_t ParseFilterMode(NHashedString value)
{
    // "None" must be listed, or it would fall back to linear. Its 0 is no OpenGL filter, so
    // callers have to test for it before sending the value.
    static const NStateKeyword kTable[] = {{Id("Linear"), GL_LINEAR}, {Id("Point"), GL_NEAREST}, {Id("None"), 0}};
    return LookupStateKeyword(kTable, value, GL_LINEAR);
}

bool ParseCullMode(NHashedString value, bool& enable, uint32_t& frontFace)
{
    // The names say which winding is culled. With "CW" the counter-clockwise side becomes the
    // front, so clockwise triangles are the back faces, which NGLDevice::SetDefaultState chooses
    // for culling.
    static const NHashedString kNone = Id("None");
    static const NHashedString kClockwise = Id("CW");
    static const NHashedString kCounterClockwise = Id("CCW");
    // The back face is culled: the front face decides which winding goes.
    if (value == kNone)
        enable = false, frontFace = GL_CCW;
    else if (value == kClockwise)
        enable = true, frontFace = GL_CCW;
    else if (value == kCounterClockwise)
        enable = true, frontFace = GL_CW;
    else
        return false;
    return true;
}

void ApplyGLRenderStates(NRenderer& renderer)
{
    static const NHashedString kAlphaBlendEnable = Id("AlphaBlendEnable");
    static const NHashedString kSrcBlend = Id("SrcBlend");
    static const NHashedString kDestBlend = Id("DestBlend");
    static const NHashedString kAlphaTestEnable = Id("AlphaTestEnable");
    static const NHashedString kAlphaFunc = Id("AlphaFunc");
    static const NHashedString kAlphaRef = Id("AlphaRef");
    static const NHashedString kZEnable = Id("ZEnable");
    static const NHashedString kZWriteEnable = Id("ZWriteEnable");
    static const NHashedString kZFunc = Id("ZFunc");
    static const NHashedString kFillMode = Id("FillMode");
    static const NHashedString kCullMode = Id("CullMode");
    static const NHashedString kDepthBias = Id("DepthBias");

    const NGLPass* pass = renderer.GetCurrentTechniquePass();
    NGLDevice* device = DeviceOf(renderer);
    if (!pass || !device)
        return;
    bool haveSource = false;
    bool haveDestination = false;
    bool haveAlphaFunc = false;
    GLenum source = GL_ONE;
    GLenum destination = GL_ZERO;
    GLenum alphaFunc = GL_ALWAYS;
    // AlphaRef is written as 0 to 255 and scaled: "128" gives 0.502, "300" is held at 1, and text
    // without a number gives 0.
    float alphaRef = 0.0f;
    // The map runs in the order of its keys, not of the file, so nothing in the loop may rely on
    // one state coming before another.
    for (const auto* node = pass->mRenderStates.GetFirst(); node; node = node->Successor())
    {
        const NHashedString key = node->GetKey();
        const NHashedString value = node->GetValue();
        if (key == kAlphaBlendEnable)
            device->SetCapability(GL_BLEND, ParseStateBool(value));
        else if (key == kSrcBlend)
            source = ParseBlendFactor(value), haveSource = true;
        else if (key == kDestBlend)
            destination = ParseBlendFactor(value), haveDestination = true;
        else if (key == kAlphaTestEnable)
            device->SetCapability(GL_ALPHA_TEST, ParseStateBool(value));
        else if (key == kAlphaFunc)
            alphaFunc = ParseCompareFunc(value), haveAlphaFunc = true;
        else if (key == kAlphaRef)
            alphaRef = std::clamp(static_cast<float>(atoi(StateValueText(value))) / 255.0f, 0.0f, 1.0f);
        else if (key == kZEnable)
            device->SetCapability(GL_DEPTH_TEST, ParseStateBool(value));
        else if (key == kZWriteEnable)
            device->SetDepthMask(ParseStateBool(value));
        else if (key == kZFunc)
            device->SetDepthFunc(ParseCompareFunc(value));
        else if (key == kFillMode)
            device->SetPolygonMode(ParseFillMode(value));
        else if (key == kCullMode)
        {
            // A value that is no cull mode changes nothing.
            bool enable = false;
            uint32_t frontFace = GL_CCW;
            if (ParseCullMode(value, enable, frontFace))
            {
                device->SetCapability(GL_CULL_FACE, enable);
                device->SetFrontFace(frontFace);
            }
        }
        else if (key == kDepthBias)
        {
            // The factor is 2 to the power 24. It turns a bias given as a fraction of the depth
            // range into steps of a 24-bit depth buffer, the depth format of the device's render
            // targets: 0.0001 becomes about 1678 units.
            const float units = static_cast<float>(atof(StateValueText(value))) * 16777216.0f;
            device->SetPolygonOffset(0.0f, units);
            // OpenGL has a separate switch for filled, line and point polygons. All three follow
            // the bias, so it holds in whatever fill mode is set, and a bias of 0 turns them off.
            device->SetCapability(GL_POLYGON_OFFSET_FILL, units != 0.0f);
            device->SetCapability(GL_POLYGON_OFFSET_LINE, units != 0.0f);
            device->SetCapability(GL_POLYGON_OFFSET_POINT, units != 0.0f);
        }
    }
    // Both factors go out in one call, so a pass that names only one of them leaves the blend
    // function as it was.
    if (haveSource && haveDestination)
        device->SetBlendFunc(source, destination);
    // The reference travels with the function: AlphaRef alone sends nothing, and AlphaFunc alone
    // is sent with a reference of 0.
    if (haveAlphaFunc)
        device->SetAlphaFunc(alphaFunc, alphaRef);
}

void ApplyGLSamplerState(NRenderer& renderer, NHashedString section, NHashedString textureId)
{
    static const NHashedString kAddressU = Id("AddressU");
    static const NHashedString kAddressV = Id("AddressV");
    static const NHashedString kMagFilter = Id("MagFilter");
    static const NHashedString kMinFilter = Id("MinFilter");
    static const NHashedString kMipFilter = Id("MipFilter");
    static const NHashedString kBorderColor = Id("BorderColor");

    NGLPass* pass = renderer.GetCurrentTechniquePass();
    NGLDevice* device = DeviceOf(renderer);
    if (!pass || !device)
        return;
    // A section the state file does not have is inserted empty. The loop then finds no keys and
    // the texture keeps its parameters.
    const auto& keys = pass->mSamplerSections.FindOrInsert(section);
    bool haveMin = false;
    bool haveMip = false;
    GLenum minFilter = GL_LINEAR;
    GLenum mipFilter = GL_LINEAR;
    for (const auto* node = keys.GetFirst(); node; node = node->Successor())
    {
        const NHashedString key = node->GetKey();
        const NHashedString value = node->GetValue();
        // Wrap modes and filters belong to the bound texture and stay with it, so the texture must
        // be bound before this function runs. NGLDevice::BindTextureUnit leaves the right unit
        // chosen.
        if (key == kAddressU)
            device->SetTextureParameter(GL_TEXTURE_WRAP_S, static_cast<GLint>(ParseAddressMode(value)));
        else if (key == kAddressV)
            device->SetTextureParameter(GL_TEXTURE_WRAP_T, static_cast<GLint>(ParseAddressMode(value)));
        else if (key == kMagFilter)
        {
            // "None" is a mip filter only; a magnification filter of none is no filter to set.
            if (const GLenum filter = ParseFilterMode(value))
                device->SetTextureParameter(GL_TEXTURE_MAG_FILTER, static_cast<GLint>(filter));
        }
        else if (key == kMinFilter)
            minFilter = ParseFilterMode(value), haveMin = true;
        else if (key == kMipFilter)
            mipFilter = ParseFilterMode(value), haveMip = true;
        else if (key == kBorderColor)
        {
            float rgba[4];
            // A text that is no colour leaves the texture's border as it was.
            if (ParseBorderColour(StateValueText(value), rgba))
                device->SetTextureBorderColour(rgba);
        }
    }
    // OpenGL keeps both filters in one parameter, so a section naming only one of them changes
    // nothing. "Linear" with a "Point" mip filter gives GL_LINEAR_MIPMAP_NEAREST on a texture with
    // levels and GL_LINEAR on one without.
    if (haveMin && haveMip)
        device->SetTextureParameter(GL_TEXTURE_MIN_FILTER,
                                    static_cast<GLint>(CombineFilters(minFilter, mipFilter, HasMipLevels(textureId))));
}

void InstallGLStateAppliers(NRenderer& renderer)
{
    // Neither function keeps anything between calls but its ids, so the same pair can serve
    // several renderers.
    renderer.SetStateAppliers(&ApplyGLRenderStates, &ApplyGLSamplerState);
}
