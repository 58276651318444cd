#pragma once
// The effect compiler of the data build: one effect's technique files (the
// technique list "B_GLSL.xml" and, per pass P of technique T,
// "B_T_P_VS.glsl", "B_T_P_PS.glsl" and "B_T_P_State.ini", the files the
// OpenGL build reads) become the Direct3D build's compiled effect file
// "B.fxo" (d3d9/layer/fxo/FxoFile.h). Each pass carries its two programs
// and, from its state file, the usage of each [Attributes] input, its
// [RenderStates] and each sampler section (one with a "Texture" key) as
// Direct3D's render and sampler states.
//
// The parameter table holds each uniform the passes' [Uniforms] sections
// declare ("name: type,count,scope"), first declaration first: int, float and
// bool scalars, vectors, row matrices and textures, an array when the count
// is above 1, with a "Scope" annotation for every scope but the material's
// ("MatInst", "Renderable", "RendInst"); and each sampler section as a
// sampler parameter.

#include "d3d9/layer/fxo/FxoFile.h"

#include <functional>
#include <string>

// Reads a file of the effect's folder by name; false when it is missing.
using NFxoSourceReader = std::function<bool(const std::string& name, std::string& text)>;

// False with the reason when a file the list names is missing.
bool CompileEffect(const std::string& baseName, const std::string& techniqueList, const NFxoSourceReader& read,
                   NFxoFile& out, std::string& error);
