/*
 * Formats the arguments into a fixed stack buffer, cutting a line at 255 characters, and does
 * nothing while logging is off.
 */
#include "d3d9/backend/app/ShellLog.h"

#include "core/NCoreApp.h"
#include "core/NLog.h"

#include <cstdarg>
#include <cstdio>

void ShellLog(const char* format, ...)
{
    if (!NCoreApp::ShouldLog())
        return;
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    WriteLogLine(text);
}
