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
// deferred while the queue runs join it and run in the same flush.
//
// Main thread only. A line run while another one runs (a verb that starts a
// script function) gets token storage of its own; nesting is bounded by
// NScriptNesting.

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

// Lines a single flush runs at most; a queue that keeps refilling itself
// (a deferred line deferring itself) keeps the rest for the next flush
// instead of never ending.
inline constexpr uint32_t kMaxFlushedCommands = 65536;

void ExecuteCommandText(const NString& line, NHandle acting, NHandle other);
void DeferCommandText(const NString& line, NHandle acting, NHandle other);
// Runs the queued lines in order, the count read again after every line, and
// empties the queue.
void FlushDeferredCommands();
// Drops the queued lines unrun and frees the queue's storage.
void ReleaseDeferredCommands();
