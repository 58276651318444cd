#pragma once
// One line to "Log.txt" and standard output, when the application logs: how
// the data readers report files they refuse or cannot read.

#include "core/NCoreApp.h"
#include "core/NLog.h"

inline void LogDataLine(const char* line)
{
    if (NCoreApp::ShouldLog())
    {
        NLog::GetInstance()->Write(line);
        NLog::GetInstance()->Print(line);
    }
}
