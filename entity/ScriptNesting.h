#pragma once
// Bounds the nesting of script lines. A command line can fire an event or
// call a script function whose lines run further lines, and data can make
// such calls circular; every command and condition line runs inside an
// NScriptNesting, and one that would stand deeper than kMaxScriptNesting is
// skipped (a command does nothing, a condition is false). The first skip of a
// run is logged.
//
// NScriptLine is one running line: its nesting and its tokens. The tokens
// go into the caller's shared array, which keeps its storage from line to
// line, or into an array of the line's own when the shared one is in use by
// a line that is still running. Main thread only.

#include "core/NArray.h"
#include "core/NString.h"

#include <cstdint>

inline constexpr int32_t kMaxScriptNesting = 64;

class NScriptNesting
{
public:
    NScriptNesting();
    ~NScriptNesting();
    NScriptNesting(const NScriptNesting&) = delete;
    NScriptNesting& operator=(const NScriptNesting&) = delete;

    // False when the line would stand deeper than the bound and must be skipped.
    bool IsAllowed() const { return mAllowed; }

    // Lines running now, this one included.
    static int32_t GetDepth() { return sDepth; }

private:
    bool mAllowed;
    static int32_t sDepth;
};

class NScriptLine
{
public:
    // Tokenizes text unless the line is too deeply nested.
    NScriptLine(NArray<NString>& shared, const NString& text);
    // Empties the tokens; the shared array keeps its storage.
    ~NScriptLine();
    NScriptLine(const NScriptLine&) = delete;
    NScriptLine& operator=(const NScriptLine&) = delete;

    // A fixed array for NScriptLine's shared storage.
    static NArray<NString> MakeSharedTokens();

    // Empty when the line is skipped for its nesting.
    NArray<NString>& GetTokens() { return mTokens; }

private:
    NScriptNesting mNesting;
    NArray<NString> mLocal;
    NArray<NString>& mTokens; // the shared array or mLocal
};
