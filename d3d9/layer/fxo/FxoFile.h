#pragma once
// A compiled effect file (".fxo") of the Direct3D build: the techniques and
// passes of one effect, each pass with its vertex and fragment programs, the
// vertex usage each program input reads, its render states and its samplers,
// and the effect's parameter table with the annotations the
// renderer scans ("Scope", "AutoGen"). The data build compiles one from the
// same technique files the OpenGL build reads, so both builds draw from one
// source.
//
// Layout, little-endian: "VFXO", version (u32, 2), parameter count and the
// parameters, technique count and the techniques. A string is its length
// (u32) and its bytes. A parameter: name, class, type, element count (u32
// each after the name), annotation count and annotations, member count and
// members (parameters, for a struct). An annotation: name, class, type, then
// a string for a string annotation, else a 32-bit value. A technique: name,
// pass count, passes; a pass: name, vertex program, fragment program, input
// count and inputs (name, usage, usage index), render-state count and states
// (type, value), sampler count and samplers (name, texture parameter, state
// count and states).
//
// The reader is a function over bytes: any bytes give a file or a reason.
// Zero bytes after the last technique are padding (D3DX is handed the file
// with a zero byte after it).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Classes and types as D3DX numbers them.
enum : uint32_t
{
    kFxoClassScalar = 0,
    kFxoClassVector = 1,
    kFxoClassMatrixRows = 2,
    kFxoClassMatrixColumns = 3,
    kFxoClassObject = 4,
    kFxoClassStruct = 5,
};
enum : uint32_t
{
    kFxoTypeVoid = 0,
    kFxoTypeBool = 1,
    kFxoTypeInt = 2,
    kFxoTypeFloat = 3,
    kFxoTypeString = 4,
    kFxoTypeTexture = 5,
    kFxoTypeTexture2D = 7,
    kFxoTypeSampler2D = 12,
};

// Sampler states, filters and address modes as Direct3D numbers them.
enum : uint32_t
{
    kFxoSamplerAddressU = 1,
    kFxoSamplerAddressV = 2,
    kFxoSamplerBorderColor = 4,
    kFxoSamplerMagFilter = 5,
    kFxoSamplerMinFilter = 6,
    kFxoSamplerMipFilter = 7,
};
enum : uint32_t
{
    kFxoFilterNone = 0,
    kFxoFilterPoint = 1,
    kFxoFilterLinear = 2,
};
enum : uint32_t
{
    kFxoAddressWrap = 1,
    kFxoAddressMirror = 2,
    kFxoAddressClamp = 3,
    kFxoAddressBorder = 4,
    kFxoAddressMirrorOnce = 5,
};
// Render states and the values they take, as Direct3D numbers them.
enum : uint32_t
{
    kFxoStateZEnable = 7,
    kFxoStateFillMode = 8,
    kFxoStateZWriteEnable = 14,
    kFxoStateAlphaTestEnable = 15,
    kFxoStateSrcBlend = 19,
    kFxoStateDestBlend = 20,
    kFxoStateCullMode = 22,
    kFxoStateZFunc = 23,
    kFxoStateAlphaRef = 24,
    kFxoStateAlphaFunc = 25,
    kFxoStateAlphaBlendEnable = 27,
    kFxoStateDepthBias = 195, // a float's bits
};
enum : uint32_t
{
    kFxoZFalse = 0,
    kFxoZTrue = 1,
};
enum : uint32_t
{
    kFxoFillPoint = 1,
    kFxoFillWireframe = 2,
    kFxoFillSolid = 3,
};
enum : uint32_t
{
    kFxoCullNone = 1,
    kFxoCullCW = 2,
    kFxoCullCCW = 3,
};
enum : uint32_t
{
    kFxoBlendZero = 1,
    kFxoBlendOne = 2,
    kFxoBlendSrcColor = 3,
    kFxoBlendInvSrcColor = 4,
    kFxoBlendSrcAlpha = 5,
    kFxoBlendInvSrcAlpha = 6,
    kFxoBlendDestAlpha = 7,
    kFxoBlendInvDestAlpha = 8,
    kFxoBlendDestColor = 9,
    kFxoBlendInvDestColor = 10,
    kFxoBlendSrcAlphaSat = 11,
};
enum : uint32_t
{
    kFxoCompareNever = 1,
    kFxoCompareLess = 2,
    kFxoCompareEqual = 3,
    kFxoCompareLessEqual = 4,
    kFxoCompareGreater = 5,
    kFxoCompareNotEqual = 6,
    kFxoCompareGreaterEqual = 7,
    kFxoCompareAlways = 8,
};

// The vertex declaration usage a program input reads, as Direct3D numbers it.
enum : uint32_t
{
    kFxoUsagePosition = 0,
    kFxoUsageBlendWeight = 1,
    kFxoUsageBlendIndices = 2,
    kFxoUsageNormal = 3,
    kFxoUsageTexCoord = 5,
    kFxoUsageTangent = 6,
    kFxoUsageBinormal = 7,
    kFxoUsageColor = 10,
};

struct NFxoAnnotation
{
    std::string mName;
    uint32_t mClass = kFxoClassScalar;
    uint32_t mType = kFxoTypeBool;
    std::string mString; // a string annotation's value
    uint32_t mValue = 0; // any other annotation's 32 bits
};

struct NFxoParameter
{
    std::string mName;
    uint32_t mClass = kFxoClassScalar;
    uint32_t mType = kFxoTypeFloat;
    uint32_t mElements = 0; // 0: not an array
    std::vector<NFxoAnnotation> mAnnotations;
    std::vector<NFxoParameter> mMembers;
};

// A vertex program input and the declaration usage that feeds it.
struct NFxoInput
{
    std::string mName;
    uint32_t mUsage = 0;
    uint32_t mUsageIndex = 0;
};

// A render or sampler state as Direct3D numbers it, and its value.
struct NFxoState
{
    uint32_t mType = 0;
    uint32_t mValue = 0;
};

// A sampler uniform of the fragment program: the texture parameter it reads
// and its sampler states.
struct NFxoSampler
{
    std::string mName;
    std::string mTexture;
    std::vector<NFxoState> mStates;
};

struct NFxoPass
{
    std::string mName;
    std::string mVertexProgram;
    std::string mFragmentProgram;
    std::vector<NFxoInput> mInputs;
    std::vector<NFxoState> mRenderStates;
    std::vector<NFxoSampler> mSamplers;
};

struct NFxoTechnique
{
    std::string mName;
    std::vector<NFxoPass> mPasses;
};

struct NFxoFile
{
    std::vector<NFxoParameter> mParameters;
    std::vector<NFxoTechnique> mTechniques;
};

// Struct members nest at most this deep.
inline constexpr int kFxoMaxDepth = 8;

std::vector<uint8_t> WriteFxo(const NFxoFile& file);
// False with the reason when the bytes are not a whole effect file.
bool ReadFxo(const uint8_t* bytes, size_t length, NFxoFile& out, std::string& error);
