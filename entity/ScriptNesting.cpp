/*
 * Limits how deep script lines nest and how many one run may execute, and gives each line its
 * tokens. NScriptLine holds an NScriptNesting, whose constructor decides whether the line may run;
 * the counters are static and shared by all lines.
 */
#include "entity/ScriptNesting.h"

#include "core/NCoreApp.h"
#include "core/NLexer.h"
#include "core/NLog.h"
#include "core/TextFormat.h"

int32_t NScriptRun::sOpen = 0;
int32_t NScriptNesting::sDepth = 0;
uint32_t NScriptNesting::sLinesRun = 0;

namespace
{
// True the first time it is asked while the application logs.
bool FirstLog(bool& logged)
{
    // The flag stays unset while logging is off, so the message can still appear later.
    if (logged || !NCoreApp::ShouldLog())
        return false;
    logged = true;
    return true;
}
} // namespace

NScriptRun::NScriptRun()
{
    // Only the outermost run resets the count, and not inside a running line, which would
    // otherwise get a fresh budget.
    if (sOpen++ == 0 && NScriptNesting::sDepth == 0)
        NScriptNesting::sLinesRun = 0;
}

NScriptRun::~NScriptRun()
{
    --sOpen;
}

NScriptNesting::NScriptNesting() : mAllowed(false)
{
    if (sDepth == 0 && !NScriptRun::IsOpen())
        sLinesRun = 0;
    // With 64 lines open the 65th is refused.
    if (sDepth >= kMaxScriptNesting)
    {
        static bool logged = false;
        if (FirstLog(logged))
            WriteLogLine("Script lines nested too deeply (events or functions calling each other); "
                         "the deeper lines are skipped.");
        return;
    }
    if (sLinesRun >= kMaxScriptLinesPerRun)
    {
        static bool logged = false;
        if (FirstLog(logged))
            WriteLogLine(FormatTempString("Script run stopped after %u lines (events or functions calling each "
                                          "other); the rest of it is skipped.",
                                          kMaxScriptLinesPerRun));
        return;
    }
    mAllowed = true;
    ++sLinesRun;
    ++sDepth;
}

NScriptNesting::~NScriptNesting()
{
    // A refused line never raised the depth, so it must not lower it.
    if (mAllowed)
        --sDepth;
}

NScriptLine::NScriptLine(NArray<NString>& shared, const NString& text)
    : mTokens(shared.GetCount() == 0 ? shared : mLocal)
{
    if (mNesting.IsAllowed())
        Tokenize(text, mTokens);
}

NScriptLine::~NScriptLine()
{
    // Being empty is what marks the shared array as free for the next line.
    mTokens.SetCount(0);
}

NArray<NString> NScriptLine::MakeSharedTokens()
{
    NArray<NString> tokens;
    tokens.SetFixed(true);
    return tokens;
}
