/*
 * Copies the current address of each listed OpenGL function into its entry.
 */
#include "render/gl/NGLEntryPoints.h"

void NGLEntryPoints::Load()
{
#define VELK_GL_ENTRY_POINT_LOAD(entry, function) entry = function;
    VELK_GL_ENTRY_POINTS(VELK_GL_ENTRY_POINT_LOAD)
#undef VELK_GL_ENTRY_POINT_LOAD
}
