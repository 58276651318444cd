#pragma once
// How the Marrowby program applies the states of a technique pass's state
// file (render/TechniqueFiles.h): the render states through SetRenderState
// when the pass starts drawing, a sampler section's states through
// SetSamplerState on the stage its texture was just bound to. Unknown keys
// are ignored; unknown values take the defaults of the tables. States a pass
// does not name keep what the previous pass left. Main thread only.

#include "core/NHashedString.h"
#include "platform/d3d9/d3d/D3D9.h"

class NRenderer;

// Installs the two appliers into the renderer.
void InstallD3D9StateAppliers(NRenderer& renderer);

// The keyword tables, each from a value's name id to a Direct3D value.
DWORD ParseD3DCompareFunc(NHashedString value); // any other: D3DCMP_ALWAYS
DWORD ParseD3DBlend(NHashedString value);       // any other: D3DBLEND_ONE
DWORD ParseD3DFillMode(NHashedString value);    // any other: D3DFILL_SOLID
DWORD ParseD3DAddress(NHashedString value);     // any other: D3DTADDRESS_WRAP
DWORD ParseD3DFilter(NHashedString value);      // any other: D3DTEXF_LINEAR
// False for a value that is no cull mode.
bool ParseD3DCullMode(NHashedString value, DWORD& mode);
