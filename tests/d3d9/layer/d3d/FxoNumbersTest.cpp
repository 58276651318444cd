// The compiled effect file stores render states, their values and vertex
// usages by number, and our D3DX effect hands them to the device as they are:
// every number the effect compiler writes is Direct3D's.

#include "d3d9/layer/d3d/D3D9.h"
#include "d3d9/layer/fxo/FxoFile.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
// Compares the effect file's constants with Direct3D's, pair by pair, without a device or a
// recorder. The one test walks a table of these pairs, which covers render states, the values for
// depth, fill, culling, blending and comparison, sampler states with their filters and address
// modes, and vertex usages. The table is written by hand, so a constant added to the file format
// is checked only once it has a row here.
struct NumberPair
{
    // Printed when a pair differs, because the two numbers alone would not tell which row failed.
    const char* mName;
    // Both numbers are held as uint32_t, so that constants of different enumerations fit one table
    // and compare as plain numbers.
    uint32_t mFxo;
    uint32_t mDirect3D;
};

// A number that differed would raise no error when an effect runs: the device would be given
// another state, or another value for the right one. This comparison makes such a slip visible by
// name.
TEST(FxoNumbers, EveryStateValueAndUsageOfTheFileIsDirect3DsNumber)
{
    // A row pairs the two constants of one meaning, and the order of the rows does not matter. For
    // CULLMODE both sides have to be 22, the number a pass hands to SetRenderState to choose that
    // state, and for CULL_NONE both have to be 1, the value that goes with it.
    const NumberPair pairs[] = {
        {"ZENABLE", kFxoStateZEnable, D3DRS_ZENABLE},
        {"FILLMODE", kFxoStateFillMode, D3DRS_FILLMODE},
        {"ZWRITEENABLE", kFxoStateZWriteEnable, D3DRS_ZWRITEENABLE},
        {"ALPHATESTENABLE", kFxoStateAlphaTestEnable, D3DRS_ALPHATESTENABLE},
        {"SRCBLEND", kFxoStateSrcBlend, D3DRS_SRCBLEND},
        {"DESTBLEND", kFxoStateDestBlend, D3DRS_DESTBLEND},
        {"CULLMODE", kFxoStateCullMode, D3DRS_CULLMODE},
        {"ZFUNC", kFxoStateZFunc, D3DRS_ZFUNC},
        {"ALPHAREF", kFxoStateAlphaRef, D3DRS_ALPHAREF},
        {"ALPHAFUNC", kFxoStateAlphaFunc, D3DRS_ALPHAFUNC},
        {"ALPHABLENDENABLE", kFxoStateAlphaBlendEnable, D3DRS_ALPHABLENDENABLE},
        {"DEPTHBIAS", kFxoStateDepthBias, D3DRS_DEPTHBIAS},
        {"ZB_FALSE", kFxoZFalse, D3DZB_FALSE},
        {"ZB_TRUE", kFxoZTrue, D3DZB_TRUE},
        {"FILL_POINT", kFxoFillPoint, D3DFILL_POINT},
        {"FILL_WIREFRAME", kFxoFillWireframe, D3DFILL_WIREFRAME},
        {"FILL_SOLID", kFxoFillSolid, D3DFILL_SOLID},
        {"CULL_NONE", kFxoCullNone, D3DCULL_NONE},
        {"CULL_CW", kFxoCullCW, D3DCULL_CW},
        {"CULL_CCW", kFxoCullCCW, D3DCULL_CCW},
        {"BLEND_ZERO", kFxoBlendZero, D3DBLEND_ZERO},
        {"BLEND_ONE", kFxoBlendOne, D3DBLEND_ONE},
        {"BLEND_SRCCOLOR", kFxoBlendSrcColor, D3DBLEND_SRCCOLOR},
        {"BLEND_INVSRCCOLOR", kFxoBlendInvSrcColor, D3DBLEND_INVSRCCOLOR},
        {"BLEND_SRCALPHA", kFxoBlendSrcAlpha, D3DBLEND_SRCALPHA},
        {"BLEND_INVSRCALPHA", kFxoBlendInvSrcAlpha, D3DBLEND_INVSRCALPHA},
        {"BLEND_DESTALPHA", kFxoBlendDestAlpha, D3DBLEND_DESTALPHA},
        {"BLEND_INVDESTALPHA", kFxoBlendInvDestAlpha, D3DBLEND_INVDESTALPHA},
        {"BLEND_DESTCOLOR", kFxoBlendDestColor, D3DBLEND_DESTCOLOR},
        {"BLEND_INVDESTCOLOR", kFxoBlendInvDestColor, D3DBLEND_INVDESTCOLOR},
        {"BLEND_SRCALPHASAT", kFxoBlendSrcAlphaSat, D3DBLEND_SRCALPHASAT},
        {"CMP_NEVER", kFxoCompareNever, D3DCMP_NEVER},
        {"CMP_LESS", kFxoCompareLess, D3DCMP_LESS},
        {"CMP_EQUAL", kFxoCompareEqual, D3DCMP_EQUAL},
        {"CMP_LESSEQUAL", kFxoCompareLessEqual, D3DCMP_LESSEQUAL},
        {"CMP_GREATER", kFxoCompareGreater, D3DCMP_GREATER},
        {"CMP_NOTEQUAL", kFxoCompareNotEqual, D3DCMP_NOTEQUAL},
        {"CMP_GREATEREQUAL", kFxoCompareGreaterEqual, D3DCMP_GREATEREQUAL},
        {"CMP_ALWAYS", kFxoCompareAlways, D3DCMP_ALWAYS},
        {"SAMP_ADDRESSU", kFxoSamplerAddressU, D3DSAMP_ADDRESSU},
        {"SAMP_ADDRESSV", kFxoSamplerAddressV, D3DSAMP_ADDRESSV},
        {"SAMP_BORDERCOLOR", kFxoSamplerBorderColor, D3DSAMP_BORDERCOLOR},
        {"SAMP_MAGFILTER", kFxoSamplerMagFilter, D3DSAMP_MAGFILTER},
        {"SAMP_MINFILTER", kFxoSamplerMinFilter, D3DSAMP_MINFILTER},
        {"SAMP_MIPFILTER", kFxoSamplerMipFilter, D3DSAMP_MIPFILTER},
        {"TEXF_NONE", kFxoFilterNone, D3DTEXF_NONE},
        {"TEXF_POINT", kFxoFilterPoint, D3DTEXF_POINT},
        {"TEXF_LINEAR", kFxoFilterLinear, D3DTEXF_LINEAR},
        {"TADDRESS_WRAP", kFxoAddressWrap, D3DTADDRESS_WRAP},
        {"TADDRESS_MIRROR", kFxoAddressMirror, D3DTADDRESS_MIRROR},
        {"TADDRESS_CLAMP", kFxoAddressClamp, D3DTADDRESS_CLAMP},
        {"TADDRESS_BORDER", kFxoAddressBorder, D3DTADDRESS_BORDER},
        {"TADDRESS_MIRRORONCE", kFxoAddressMirrorOnce, D3DTADDRESS_MIRRORONCE},
        {"DECLUSAGE_POSITION", kFxoUsagePosition, D3DDECLUSAGE_POSITION},
        {"DECLUSAGE_BLENDWEIGHT", kFxoUsageBlendWeight, D3DDECLUSAGE_BLENDWEIGHT},
        {"DECLUSAGE_BLENDINDICES", kFxoUsageBlendIndices, D3DDECLUSAGE_BLENDINDICES},
        {"DECLUSAGE_NORMAL", kFxoUsageNormal, D3DDECLUSAGE_NORMAL},
        {"DECLUSAGE_TEXCOORD", kFxoUsageTexCoord, D3DDECLUSAGE_TEXCOORD},
        {"DECLUSAGE_TANGENT", kFxoUsageTangent, D3DDECLUSAGE_TANGENT},
        {"DECLUSAGE_BINORMAL", kFxoUsageBinormal, D3DDECLUSAGE_BINORMAL},
        {"DECLUSAGE_COLOR", kFxoUsageColor, D3DDECLUSAGE_COLOR},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run lists every pair that differs.
    for (const NumberPair& pair : pairs)
        EXPECT_EQ(pair.mFxo, pair.mDirect3D) << pair.mName;
}
} // namespace
