#pragma once
// The text files that describe an effect in the OpenGL program. An effect's
// file name ("__VELK_Default_HUD.fxo") less its last four characters is its
// base name B:
//   B_GLSL.xml        the technique list: top-level <technique name="T">
//                     elements, each with <pass name="P"/> children, in order
//                     (names compared without regard to case; a technique or
//                     pass without a name is ignored with what it holds);
//   B_T_P_VS.glsl     the vertex shader of pass P of technique T, handed to the
//   B_T_P_PS.glsl     device whole, and its fragment shader;
//   B_T_P_State.ini   the pass's state file: [Attributes] (attribute name:
//                     semantic), [RenderStates] (state: setting), [Uniforms]
//                     (uniform: type,count,scope) and one section per sampler
//                     uniform (Texture: the texture parameter feeding it, and
//                     its address modes, filters and border colour).
// Section names, keys and render-state values ignore case; sampler-section
// values keep it. Names handed to the device are the texts first registered
// for them, so a name is spelled alike in every file and in the GLSL source.
//
// The readers are functions over bytes: the files are outside input, and any
// bytes give records (possibly empty) without failing. Main thread only.

#include "core/NArray.h"
#include "core/NHashedString.h"
#include "core/NTreeMap.h"

#include <cstddef>
#include <cstdint>

class NGLPass;
class NGLTechniqueTable;

// Largest technique list, shader or state file read; a larger one is refused
// and read as empty text.
inline constexpr int32_t kMaxTechniqueFileBytes = 1024 * 1024;

// A new table with the techniques and passes the list names, in file order,
// each created empty (named, no program yet).
NGLTechniqueTable* ReadTechniqueList(const char* text, size_t length);

// Parses a pass's state file into its state document, then refills its
// attribute, render-state and sampler-section maps from it.
void ReadPassStates(NGLPass& pass, const char* text, size_t length);

// The vertex usage of a semantic, matched by prefix without regard to case
// (POSITION, NORMAL, COLOR, TANGENT, BINORMAL, BLENDINDICES, BLENDWEIGHT,
// TEXCOORD followed by its digit); kVertexUsageNone for anything else.
uint32_t VertexUsageFromSemantic(const char* semantic);

// A "Uniforms" value: "type,count,scope" with no blanks. Words compare without
// regard to case and untrimmed; missing fields read as empty (type none,
// count 0, material scope).
struct NUniformDeclaration
{
    int32_t mType = 0;
    int32_t mCount = 0;
    int32_t mScope = 0;
};
NUniformDeclaration ParseUniformDeclaration(const char* value);

// The section of a pass's state file that declares its parameters.
NHashedString GetUniformsSectionId();
// The key of a sampler section naming the texture parameter that feeds it.
NHashedString GetSamplerTextureKeyId();

// Every value any loaded pass gave each render-state key; only grows.
using NRenderStateValues = NTreeMap<NHashedString, NTreeMap<NHashedString, bool>>;
NRenderStateValues& GetRenderStateValueRegistry();
