#pragma once
// Bounds the work of script lines. A command line can fire an event or call a
// script function whose lines run further lines, and data can make such calls
// circular or branching; every command and condition line runs inside an
// NScriptNesting, and a line is skipped (a command does nothing, a condition
// is false) when it would stand deeper than kMaxScriptNesting or when its run
// has already run kMaxScriptLinesPerRun lines. A run is everything one
// top-level line starts, or everything inside an open NScriptRun (the flush of
// deferred lines), so branching calls end within the budget instead of
// doubling with every level. The first skip of each kind is logged.
//
// NScriptLine is one running line: its nesting and its tokens. The tokens
// go into the caller's shared array, which keeps its storage from line to
// line, or into an array of the line's own when the shared one is in use by
// a line that is still running. Main thread only.

#include "core/NArray.h"
#include "core/NString.h"

#include <cstdint>

inline constexpr int32_t kMaxScriptNesting = 64;
// Far above what any script runs from one event; reached only by runaway data.
inline constexpr uint32_t kMaxScriptLinesPerRun = 100000;

// Makes every line run while it is open one run with one budget.
class NScriptRun
{
public:
    NScriptRun();
    ~NScriptRun();
    NScriptRun(const NScriptRun&) = delete;
    NScriptRun& operator=(const NScriptRun&) = delete;

    static bool IsOpen() { return sOpen > 0; }

private:
    static int32_t sOpen;
};

class NScriptNesting
{
public:
    NScriptNesting();
    ~NScriptNesting();
    NScriptNesting(const NScriptNesting&) = delete;
    NScriptNesting& operator=(const NScriptNesting&) = delete;

    // False when the line must be skipped.
    bool IsAllowed() const { return mAllowed; }

    // Lines running now, this one included.
    static int32_t GetDepth() { return sDepth; }
    // Lines the current (or last) run has run.
    static uint32_t GetLinesRun() { return sLinesRun; }

private:
    friend class NScriptRun;

    bool mAllowed;
    static int32_t sDepth;
    static uint32_t sLinesRun;
};

class NScriptLine
{
public:
    // Tokenizes text unless the line is skipped.
    NScriptLine(NArray<NString>& shared, const NString& text);
    // Empties the tokens; the shared array keeps its storage.
    ~NScriptLine();
    NScriptLine(const NScriptLine&) = delete;
    NScriptLine& operator=(const NScriptLine&) = delete;

    // A fixed array for NScriptLine's shared storage.
    static NArray<NString> MakeSharedTokens();

    // Empty when the line is skipped.
    NArray<NString>& GetTokens() { return mTokens; }

private:
    NScriptNesting mNesting;
    NArray<NString> mLocal;
    NArray<NString>& mTokens; // the shared array or mLocal
};
