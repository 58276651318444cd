#include "entity/CommandText.h"

#include "core/NCoreApp.h"
#include "core/NLog.h"
#include "core/TextFormat.h"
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

namespace
{
// Lines refused by the full queue since the last flush.
uint32_t sDroppedCommands = 0;
} // namespace

void DeferCommandText(const NString& line, NHandle acting, NHandle other)
{
    if (gDeferredCommands.GetCount() >= kMaxDeferredCommands)
    {
        ++sDroppedCommands;
        return;
    }
    gDeferredCommands.Add(NDeferredCommand{line, acting, other});
}

void FlushDeferredCommands()
{
    {
        NScriptRun run;
        for (uint32_t i = 0; i < gDeferredCommands.GetCount(); ++i)
        {
            // A copy: the line may defer more lines, which can move the queue's storage.
            const NDeferredCommand command = gDeferredCommands[i];
            ExecuteCommandText(command.text, command.acting, command.other);
        }
    }
    gDeferredCommands.RemoveAll();
    if (sDroppedCommands != 0 && NCoreApp::ShouldLog())
        WriteLogLine(FormatTempString("Dropped %u deferred script lines: the queue holds at most %u.",
                                      sDroppedCommands, kMaxDeferredCommands));
    sDroppedCommands = 0;
}

void ReleaseDeferredCommands()
{
    gDeferredCommands.Clear();
}
