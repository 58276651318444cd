#include "core/NLog.h"

#include "core/FileUtil.h"
#include "core/NCoreApp.h"
#include "core/NSingletonSlot.h"
#include "core/NString.h"
#include "core/NTimer.h"
#include "platform/Platform.h"

#include <algorithm>

namespace
{
NSingletonSlot<NLog> gLog;

constexpr char kLineEnd[] = "\r\n";

// "%010.4f: " of the frame timer's elapsed time, in single precision.
int FormatTimePrefix(char (&prefix)[20])
{
    const int written = snprintf(prefix, sizeof(prefix), "%010.4f: ", double(float(gTimer.GetElapsed())));
    return written < 0 ? 0 : std::min(written, int(sizeof(prefix)) - 1);
}

bool GetLogsFolder(char (&path)[kMaxPathBytes], bool create)
{
    const NCoreApp* app = NCoreApp::GetInstance();
    return app && GetUserDataPath(path, create, app->GetProductName(), app->GetLogsFolder());
}
}

NLog* NLog::GetInstance()
{
    return gLog.GetOrCreate([] { return new NLog(); });
}

void NLog::DestroyInstance()
{
    delete gLog.Exchange(nullptr);
}

NLog::NLog()
{
    char folder[kMaxPathBytes];
    GetLogsFolder(folder, true);
}

bool NLog::Write(const char* text)
{
    NMutexLock lock(mMutex);
    char folder[kMaxPathBytes];
    char path[kMaxPathBytes];
    if (!GetLogsFolder(folder, true) || snprintf(path, sizeof(path), "%sLog.txt", folder) >= int(sizeof(path)))
        return true; // no room for the name: the line is dropped
    FILE* file = PlatformFileOpen(path, mStarted ? "ab" : "wb");
    mStarted = true;
    if (!file)
        return true;
    char prefix[20];
    fwrite(prefix, 1, size_t(FormatTimePrefix(prefix)), file);
    if (text)
        fwrite(text, 1, size_t(RichTextLength(text)), file);
    fwrite(kLineEnd, 1, 2, file);
    fclose(file);
    return true;
}

bool NLog::Print(const char* text)
{
    NMutexLock lock(mMutex);
    char prefix[20];
    const size_t prefixLength = size_t(FormatTimePrefix(prefix));
    const size_t textLength = text ? size_t(RichTextLength(text)) : 0;
    const struct
    {
        const char* bytes;
        size_t count;
    } pieces[] = {{prefix, prefixLength}, {text, textLength}, {kLineEnd, 2}};
    // The debugger's output and standard output are one terminal here: each
    // line goes to standard output only, so it shows once.
    for (const auto& piece : pieces)
    {
        if (piece.count > 0)
            fwrite(piece.bytes, 1, piece.count, stdout);
    }
    fflush(stdout);
    return true;
}

void WriteLogLine(const char* text)
{
    if (!NCoreApp::ShouldLog())
        return;
    NLog* log = NLog::GetInstance();
    log->Write(text);
    log->Print(text);
}
