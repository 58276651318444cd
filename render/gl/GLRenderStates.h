#pragma once
// How the OpenGL program applies the states of a technique pass's state file
// (render/TechniqueFiles.h): the render states when the pass starts drawing,
// a sampler section's states when a texture is bound to its sampler. Values
// are translated from their name ids each time; unknown keys are ignored and
// unknown values take the tables' defaults. States a pass does not name keep
// what the previous pass left. They reach OpenGL through the renderer's
// OpenGL device (NGLDevice), which sends only what changes; on any other
// device they apply nothing. Main thread only, with the context current.

#include "core/NHashedString.h"

#include <cstdint>

class NRenderer;

// Installs the two appliers into the renderer.
void InstallGLStateAppliers(NRenderer& renderer);

// The render states of the renderer's current technique pass.
void ApplyGLRenderStates(NRenderer& renderer);
// One sampler section of the current technique pass, on the texture bound to
// the active unit (textureId says whether it has mip levels).
void ApplyGLSamplerState(NRenderer& renderer, NHashedString section, NHashedString textureId);

// The keyword tables, each from a value's name id to an OpenGL value.
uint32_t ParseCompareFunc(NHashedString value); // any other: GL_ALWAYS
uint32_t ParseBlendFactor(NHashedString value); // any other: GL_ONE
uint32_t ParseFillMode(NHashedString value);    // any other: GL_FILL
uint32_t ParseAddressMode(NHashedString value); // any other: GL_REPEAT
// GL_NEAREST for "Point", 0 for "None", any other GL_LINEAR.
uint32_t ParseFilterMode(NHashedString value);
// False (nothing written) for a value that is no cull mode.
bool ParseCullMode(NHashedString value, bool& enable, uint32_t& frontFace);
