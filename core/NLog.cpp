#include "core/NLog.h"

#include "core/FileUtil.h"
#include "core/NCoreApp.h"
#include "core/NSingletonSlot.h"
#include "core/NString.h"
#include "core/NTimer.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cerrno>
#include <string>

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

NLog::~NLog()
{
    if (mFile)
        fclose(mFile);
}

void NLog::OpenFile()
{
    if (mPath[0] == '\0')
    {
        char folder[kMaxPathBytes];
        errno = 0;
        const bool made = GetLogsFolder(folder, true);
        if (!made || snprintf(mPath, sizeof(mPath), "%sLog.txt", folder) >= int(sizeof(mPath)))
        {
            const int error = made || errno == 0 ? ENAMETOOLONG : errno;
            mPath[0] = '\0'; // no room for the name: no file
            SayUnwritten(error);
            return;
        }
    }
    mFile = PlatformFileOpen(mPath, mStarted ? "ab" : "wb");
    mStarted = true;
    if (!mFile)
        SayUnwritten(errno);
}

void NLog::SayUnwritten(int error)
{
    if (mSaidUnwritten)
        return;
    mSaidUnwritten = true;
    // Named even when its folder could not be made, from where it would be.
    char folder[kMaxPathBytes] = {};
    std::string path = mPath;
    if (path.empty() && GetLogsFolder(folder, false))
        path = std::string(folder) + "Log.txt";
    std::string line = ShownPath(path.empty() ? "Log.txt" : path.c_str()) + " not written";
    // The file opens only as a regular file: a folder, device or FIFO in its
    // place is refused (a FIFO no one reads already at its open, ENXIO), and
    // its reason is that, not the refusal's code.
    const bool notAFile = error == EINVAL || error == EISDIR || error == ENXIO;
    line += notAFile ? ": it is not a regular file" : " (" + PlatformErrorText(error) + ")";
    // Only lines also printed reach standard output; the file's own are lost.
    line += "; lines for it are dropped, and only those also printed reach standard output\n";
    // Never through the log itself, which is what failed.
    PlatformDebugOutput(line.c_str());
}

bool NLog::Write(const char* text)
{
    NMutexLock lock(mMutex);
    if (!mFile)
        OpenFile();
    if (!mFile)
        return true; // dropped, and said once
    char prefix[20];
    fwrite(prefix, 1, size_t(FormatTimePrefix(prefix)), mFile);
    if (text)
        fwrite(text, 1, size_t(RichTextLength(text)), mFile);
    fwrite(kLineEnd, 1, 2, mFile);
    // The line reaches the file now: a crash after it loses nothing. A file
    // that refuses it (a full disk) is closed, and the next line tries anew.
    if (fflush(mFile) != 0 || ferror(mFile))
    {
        const int error = errno;
        fclose(mFile);
        mFile = nullptr;
        SayUnwritten(error);
    }
    else
    {
        mSaidUnwritten = false; // a later failure is news again
    }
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

void ReportFileProblem(const char* text)
{
    if (!text)
        return;
    if (NCoreApp::ShouldLog())
        NLog::GetInstance()->Write(text);
    PlatformDebugOutput(text);
    PlatformDebugOutput("\n");
}
