#pragma once
// A compiled effect file (".fxo") of the Direct3D build: the techniques and
// passes of one effect, each pass with its vertex and fragment programs and
// its state file, and the effect's parameter table with the annotations the
// renderer scans ("Scope", "AutoGen"). The data build compiles one from the
// same technique files the OpenGL build reads, so both builds draw from one
// source.
//
// Layout, little-endian: "VFXO", version (u32, 1), parameter count and the
// parameters, technique count and the techniques. A string is its length
// (u32) and its bytes. A parameter: name, class, type, element count (u32
// each after the name), annotation count and annotations, member count and
// members (parameters, for a struct). An annotation: name, class, type, then
// a string for a string annotation, else a 32-bit value. A technique: name,
// pass count, passes; a pass: name, vertex program, fragment program, state
// file text.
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

struct NFxoPass
{
    std::string mName;
    std::string mVertexProgram;
    std::string mFragmentProgram;
    std::string mStates;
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
