#include "entity/CommandText.h"

#include "core/NCoreApp.h"
#include "core/NLog.h"
#include "entity/CreatorChains.h"
#include "entity/ScriptNesting.h"
#include "entity/ScriptValue.h"

NArray<NDeferredCommand> gDeferredCommands;

void ExecuteCommandText(const NString& line, NHandle acting, NHandle other)
{
    if (line.GetByteLength() == 0)
        return;
    // Kept between lines so that running a line does not allocate once grown.
    static NArray<NString> sharedTokens = NScriptLine::MakeSharedTokens();
    NScriptLine script(sharedTokens, line);
    NArray<NString>& tokens = script.GetTokens();
    if (tokens.GetCount() == 0)
        return;
    NHashedString verb = GetScriptWordId(tokens[0]);
    RunVerbHandlers(&verb, tokens, acting, other);
}

void DeferCommandText(const NString& line, NHandle acting, NHandle other)
{
    gDeferredCommands.Add(NDeferredCommand{line, acting, other});
}

void FlushDeferredCommands()
{
    uint32_t i = 0;
    for (; i < gDeferredCommands.GetCount() && i < kMaxFlushedCommands; ++i)
    {
        // A copy: the line may defer more lines, which can move the queue's storage.
        const NDeferredCommand command = gDeferredCommands[i];
        ExecuteCommandText(command.text, command.acting, command.other);
    }
    if (i < gDeferredCommands.GetCount())
    {
        static bool logged = false;
        if (!logged && NCoreApp::ShouldLog())
        {
            logged = true;
            WriteLogLine("Deferred script lines keep deferring further lines; the rest run at the next flush.");
        }
        gDeferredCommands.RemoveRange(0, i);
        return;
    }
    gDeferredCommands.RemoveAll();
}

void ReleaseDeferredCommands()
{
    gDeferredCommands.Clear();
}
