#pragma once
// The engine's log: "Log.txt" in the user's Logs folder, one line per Write,
// each stamped with gTimer's elapsed time ("%010.4f: ") and ended with CR LF.
// The first Write of a run truncates the previous run's file. The file then
// stays open and every line is flushed to it whole, so the file is complete up
// to the last line even when the program stops abnormally, and a line costs
// one write instead of finding, opening and closing the file. Print sends the
// same form of line to standard output (which is also the debugger's output
// here).
//
// Callers test NCoreApp::ShouldLog first; Write and Print log unconditionally.
// Texts are written verbatim (never used as a format), rich-text records whole.
//
// Ownership and threads: one log per process, created on first use on the main
// thread and deleted by the engine teardown (DestroyInstance). Any thread may
// log; each line is written whole under the log's lock.

#include "core/FileUtil.h"
#include "platform/PlatformMutex.h"

#include <cstdio>

class NLog
{
public:
    static NLog* GetInstance();
    // Teardown: deletes the log (closing the file); a later use creates a
    // fresh one, whose first line starts the file anew.
    static void DestroyInstance();

    // Appends one line to "Log.txt"; a line that cannot be written is dropped
    // (printed nowhere in its place), and the next line tries the file again
    // (appending). The first line
    // dropped after the file took one (or at the start) is said on stderr,
    // naming the file and why, so a run of them is one line. Always true.
    bool Write(const char* text);
    // Sends one line to standard output. Always true.
    bool Print(const char* text);

    ~NLog();
    NLog(const NLog&) = delete;
    NLog& operator=(const NLog&) = delete;

private:
    NLog();

    // Opens the file when it is not open yet: truncating at the first try,
    // appending after. The path (and its folders) is made once.
    void OpenFile();
    // The file cannot take lines (error: errno of the failure): one line on
    // stderr, once until a line is written again.
    void SayUnwritten(int error);

    bool mStarted = false;          // the first Write of this log has tried the file
    bool mSaidUnwritten = false;    // a dropped line was said since the file last took one
    NMutex mMutex;                  // serialises whole lines
    char mPath[kMaxPathBytes] = {}; // "Log.txt" in the logs folder; empty until made
    FILE* mFile = nullptr;          // open from the first line that could open it
};

// When the application logs: one line to "Log.txt" and to the outputs. How the
// engine reports what it drops along the way; a file it refuses goes through
// ReportFileProblem.
void WriteLogLine(const char* text);

// A file the engine refuses or cannot use, in whole or in part, for what it
// holds (a damaged texture, a sound of no kind it plays, a render path that
// loops) or because it cannot be read or written: one line in "Log.txt"
// while the application logs, and the text on stderr always, so the player
// hears of it with logging off. Ordinary lines go through WriteLogLine alone.
void ReportFileProblem(const char* text);
