/*
 * Sends a message to the engine log, or to the platform's debug output otherwise.
 */
#include "input/InputReport.h"

#include "core/NCoreApp.h"
#include "core/NLog.h"
#include "platform/Platform.h"

void ReportInputProblem(const char* text)
{
    if (NCoreApp::ShouldLog())
    {
        WriteLogLine(text);
        return;
    }
    PlatformDebugOutput(text);
    PlatformDebugOutput("\n");
}
