/*
 * Logs that a message box is waiting; a null title becomes an empty one.
 */
#include "app/NAppPlatform.h"

#include "core/NLog.h"
#include "core/TextFormat.h"

void LogMessageBoxShown(const char* title)
{
    WriteLogLine(FormatTempString("Message box \"%s\" shown: it waits for the player.", title ? title : ""));
}
