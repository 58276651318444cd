#include "entity/ScriptNesting.h"

#include "core/NCoreApp.h"
#include "core/NLexer.h"
#include "core/NLog.h"

int32_t NScriptNesting::sDepth = 0;

NScriptNesting::NScriptNesting() : mAllowed(sDepth < kMaxScriptNesting)
{
    if (mAllowed)
    {
        ++sDepth;
        return;
    }
    static bool logged = false;
    if (!logged && NCoreApp::ShouldLog())
    {
        logged = true;
        WriteLogLine("Script lines nested too deeply (events or functions calling each other); "
                     "the deeper lines are skipped.");
    }
}

NScriptNesting::~NScriptNesting()
{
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
    mTokens.SetCount(0);
}

NArray<NString> NScriptLine::MakeSharedTokens()
{
    NArray<NString> tokens;
    tokens.SetFixed(true);
    return tokens;
}
