/*
 * Copies each listed OpenGL function's address, as it stands now, into the table.
 */
#include "d3d9/layer/d3d/D3D9GLEntryPoints.h"

void D3D9GLEntryPoints::Load()
{
#define VELK_D3D9_GL_ENTRY_POINT_LOAD(entry, function) entry = function;
    VELK_D3D9_GL_ENTRY_POINTS(VELK_D3D9_GL_ENTRY_POINT_LOAD)
#undef VELK_D3D9_GL_ENTRY_POINT_LOAD
}
