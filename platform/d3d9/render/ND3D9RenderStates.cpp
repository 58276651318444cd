/*
 * Turns the text states of a technique pass into Direct3D 9 calls. InstallD3D9StateAppliers hands
 * the renderer two callbacks; each fetches the current pass and the Direct3D backend anew, walks a
 * map of hashed key and value names and sends the pairs it recognises to the device. The Parse
 * functions translate value names through keyword tables with a fallback, so a misspelt value
 * still yields a valid constant, except for the cull mode, where the state is left alone. The ids
 * and tables are built on first use and then kept.
 */
#include "platform/d3d9/render/ND3D9RenderStates.h"

#include "platform/d3d9/render/ND3D9Device.h"
#include "render/NGLTechnique.h"
#include "render/NRenderer.h"
#include "render/PassStateKeywords.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
NHashedString Id(const char* text)
{
    return NHashedString::FromText(text);
}

// Null when the renderer's backend is null or of another class; both appliers then do nothing.
ND3D9Device* DeviceOf(NRenderer& renderer)
{
    return dynamic_cast<ND3D9Device*>(renderer.GetBackend());
}

void ApplyRenderStates(NRenderer& renderer)
{
    // Hashed on the first call and kept, so the walk below compares ids and no text.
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
    ND3D9Device* backend = DeviceOf(renderer);
    // Render states go to the raw Direct3D device, while ApplySamplerState goes through
    // ND3D9Device, whose SetSamplerState takes no stage number.
    IDirect3DDevice9* device = backend ? backend->GetDevice() : nullptr;
    if (!pass || !device)
        return;
    for (const auto* node = pass->mRenderStates.GetFirst(); node; node = node->Successor())
    {
        const NHashedString key = node->GetKey();
        const NHashedString value = node->GetValue();
        // Each key sets a state of its own, so neither the order of the map nor that of these
        // tests matters. Numbers are read from the value's text: an AlphaRef of "300" is clamped
        // to 255, "-5" to 0, and text without a number gives 0.
        if (key == kAlphaBlendEnable)
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, ParseStateBool(value));
        else if (key == kSrcBlend)
            device->SetRenderState(D3DRS_SRCBLEND, ParseD3DBlend(value));
        else if (key == kDestBlend)
            device->SetRenderState(D3DRS_DESTBLEND, ParseD3DBlend(value));
        else if (key == kAlphaTestEnable)
            device->SetRenderState(D3DRS_ALPHATESTENABLE, ParseStateBool(value));
        else if (key == kAlphaFunc)
            device->SetRenderState(D3DRS_ALPHAFUNC, ParseD3DCompareFunc(value));
        else if (key == kAlphaRef)
            device->SetRenderState(D3DRS_ALPHAREF, DWORD(std::clamp(atoi(StateValueText(value)), 0, 255)));
        else if (key == kZEnable)
            device->SetRenderState(D3DRS_ZENABLE, ParseStateBool(value) ? D3DZB_TRUE : D3DZB_FALSE);
        else if (key == kZWriteEnable)
            device->SetRenderState(D3DRS_ZWRITEENABLE, ParseStateBool(value));
        else if (key == kZFunc)
            device->SetRenderState(D3DRS_ZFUNC, ParseD3DCompareFunc(value));
        else if (key == kFillMode)
            device->SetRenderState(D3DRS_FILLMODE, ParseD3DFillMode(value));
        else if (key == kCullMode)
        {
            // A value that names no cull mode sends nothing, so the culling already set on the
            // device stays.
            DWORD mode = D3DCULL_NONE;
            if (ParseD3DCullMode(value, mode))
                device->SetRenderState(D3DRS_CULLMODE, mode);
        }
        else if (key == kDepthBias)
        {
            // The bias is a float in the state's bits.
            const float bias = static_cast<float>(atof(StateValueText(value)));
            // SetRenderState takes a DWORD but Direct3D reads this one as a float, so the bits are
            // copied and not converted: 0.5 must arrive as 0x3F000000, where a cast would send 0.
            DWORD bits = 0;
            std::memcpy(&bits, &bias, sizeof(bits));
            device->SetRenderState(D3DRS_DEPTHBIAS, bits);
        }
    }
}

// The section id picks the map of states to apply. The last argument is there to fit the
// callback's signature and is not read.
void ApplySamplerState(NRenderer& renderer, NHashedString section, NHashedString)
{
    static const NHashedString kAddressU = Id("AddressU");
    static const NHashedString kAddressV = Id("AddressV");
    static const NHashedString kMagFilter = Id("MagFilter");
    static const NHashedString kMinFilter = Id("MinFilter");
    static const NHashedString kMipFilter = Id("MipFilter");
    static const NHashedString kBorderColor = Id("BorderColor");
    // A value and not a key: it is compared with what MagFilter was given.
    static const NHashedString kNone = Id("None");

    NGLPass* pass = renderer.GetCurrentTechniquePass();
    ND3D9Device* device = DeviceOf(renderer);
    if (!pass || !device)
        return;
    // FindOrInsert may add an entry to the pass, which is why pass is not const here as it is in
    // ApplyRenderStates.
    const auto& keys = pass->mSamplerSections.FindOrInsert(section);
    for (const auto* node = keys.GetFirst(); node; node = node->Successor())
    {
        const NHashedString key = node->GetKey();
        const NHashedString value = node->GetValue();
        if (key == kAddressU)
            device->SetSamplerState(D3DSAMP_ADDRESSU, ParseD3DAddress(value));
        else if (key == kAddressV)
            device->SetSamplerState(D3DSAMP_ADDRESSV, ParseD3DAddress(value));
        else if (key == kMagFilter)
        {
            // "None" is a mip filter only.
            if (value != kNone)
                device->SetSamplerState(D3DSAMP_MAGFILTER, ParseD3DFilter(value));
        }
        else if (key == kMinFilter)
            device->SetSamplerState(D3DSAMP_MINFILTER, ParseD3DFilter(value));
        else if (key == kMipFilter)
            device->SetSamplerState(D3DSAMP_MIPFILTER, ParseD3DFilter(value));
        else if (key == kBorderColor)
        {
            // Sent only when the text parses as a colour; otherwise the border colour stays as it
            // was.
            uint32_t colour = 0;
            if (ParseStateColour(StateValueText(value), colour))
                device->SetSamplerState(D3DSAMP_BORDERCOLOR, colour);
        }
    }
}
} // namespace

// Serves both AlphaFunc and ZFunc. With the fallback, a misspelt name lets each pixel pass the
// test instead of hiding it.
DWORD ParseD3DCompareFunc(NHashedString value)
{
    static const NStateKeyword kTable[] = {
        {Id("Always"), D3DCMP_ALWAYS},    {Id("Never"), D3DCMP_NEVER},       {Id("Less"), D3DCMP_LESS},
        {Id("LessEqual"), D3DCMP_LESSEQUAL}, {Id("Equal"), D3DCMP_EQUAL},    {Id("GreaterEqual"), D3DCMP_GREATEREQUAL},
        {Id("Greater"), D3DCMP_GREATER},  {Id("NotEqual"), D3DCMP_NOTEQUAL},
    };
    return LookupStateKeyword(kTable, value, D3DCMP_ALWAYS);
}

// Serves the source and the destination factor alike, so a name means the same under SrcBlend and
// DestBlend.
DWORD ParseD3DBlend(NHashedString value)
{
    static const NStateKeyword kTable[] = {
        {Id("Zero"), D3DBLEND_ZERO},
        {Id("One"), D3DBLEND_ONE},
        {Id("SrcColor"), D3DBLEND_SRCCOLOR},
        {Id("InvSrcColor"), D3DBLEND_INVSRCCOLOR},
        {Id("SrcAlpha"), D3DBLEND_SRCALPHA},
        {Id("InvSrcAlpha"), D3DBLEND_INVSRCALPHA},
        {Id("DestAlpha"), D3DBLEND_DESTALPHA},
        {Id("InvDestAlpha"), D3DBLEND_INVDESTALPHA},
        {Id("DestColor"), D3DBLEND_DESTCOLOR},
        {Id("InvDestColor"), D3DBLEND_INVDESTCOLOR},
        {Id("SrcAlphaSat"), D3DBLEND_SRCALPHASAT},
    };
    return LookupStateKeyword(kTable, value, D3DBLEND_ONE);
}

DWORD ParseD3DFillMode(NHashedString value)
{
    // Solid has no entry of its own: the word reaches D3DFILL_SOLID through the fallback, like an
    // unknown one.
    static const NStateKeyword kTable[] = {{Id("Wireframe"), D3DFILL_WIREFRAME}, {Id("Point"), D3DFILL_POINT}};
    return LookupStateKeyword(kTable, value, D3DFILL_SOLID);
}

// Serves AddressU and AddressV. The fallback is also the mode Direct3D 9 starts with.
DWORD ParseD3DAddress(NHashedString value)
{
    static const NStateKeyword kTable[] = {
        {Id("Wrap"), D3DTADDRESS_WRAP},     {Id("Clamp"), D3DTADDRESS_CLAMP},
        {Id("Border"), D3DTADDRESS_BORDER}, {Id("Mirror"), D3DTADDRESS_MIRROR},
        {Id("MirrorOnce"), D3DTADDRESS_MIRRORONCE},
    };
    return LookupStateKeyword(kTable, value, D3DTADDRESS_WRAP);
}

// Shared by the three filter keys. A filter without an entry here, such as "Anisotropic", becomes
// linear.
DWORD ParseD3DFilter(NHashedString value)
{
    static const NStateKeyword kTable[] = {{Id("Linear"), D3DTEXF_LINEAR}, {Id("Point"), D3DTEXF_POINT}, {Id("None"), D3DTEXF_NONE}};
    return LookupStateKeyword(kTable, value, D3DTEXF_LINEAR);
}

bool ParseD3DCullMode(NHashedString value, DWORD& mode)
{
    static const NStateKeyword kTable[] = {{Id("None"), D3DCULL_NONE}, {Id("CW"), D3DCULL_CW}, {Id("CCW"), D3DCULL_CCW}};
    // The cull constants start at 1, so 0 is free to mean "not found": "CW" gives 2 and true,
    // "Back" gives 0 and false. mode is overwritten in both cases, so a caller must test the
    // result before using it.
    mode = LookupStateKeyword(kTable, value, 0);
    return mode != 0;
}

// The appliers have internal linkage, so this call is how the renderer gets to them.
void InstallD3D9StateAppliers(NRenderer& renderer)
{
    renderer.SetStateAppliers(&ApplyRenderStates, &ApplySamplerState);
}
