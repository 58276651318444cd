#pragma once
// Script command lines: a verb followed by its arguments, run on behalf of an
// acting and an other entity. ExecuteCommandText runs a line now: its first
// word is the verb, offered with the whole token array to the verb handler
// chain (entity/CreatorChains.h) until one handler runs it. A verb no handler
// knows does nothing and reports nothing.
//
// DeferCommandText queues a copy of a line with its two handles instead; the
// game runs the queue with FlushDeferredCommands once per fixed step, after
// the entities marked dead were deleted, so a deferred line may find its
// entities gone (stale handles, which the verbs treat as no entity). Lines
// deferred while the queue runs join it and run in the same flush. The queue
// holds at most kMaxDeferredCommands lines; lines deferred beyond that are
// dropped, and each flush that follows drops logs one line. A flush is one
// script run (entity/ScriptNesting.h): all its lines share one budget.
//
// Main thread only. A line run while another one runs (a verb that starts a
// script function) gets token storage of its own; nesting and work are
// bounded by NScriptNesting.

#include "core/NArray.h"
#include "core/NHandle.h"
#include "core/NString.h"

#include <cstdint>

// One queued line: its own copy of the text and the two entities.
struct NDeferredCommand
{
    NString text;
    NHandle acting;
    NHandle other;
};

// The queue, in the order the lines were deferred.
extern NArray<NDeferredCommand> gDeferredCommands;

// Lines the queue holds at most, lines deferred during a flush included: far
// above what scripts defer in one step, so only runaway data (a deferred line
// deferring itself twice) reaches it.
inline constexpr uint32_t kMaxDeferredCommands = 65536;

void ExecuteCommandText(const NString& line, NHandle acting, NHandle other);
void DeferCommandText(const NString& line, NHandle acting, NHandle other);
// Runs the queued lines in order, the count read again after every line, and
// empties the queue; logs the lines dropped since the last flush.
void FlushDeferredCommands();
// Drops the queued lines unrun and frees the queue's storage.
void ReleaseDeferredCommands();
