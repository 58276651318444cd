#pragma once
// Shared between the HTTP client's source files only.

#include "platform/PlatformMutex.h"

// The client mutex: made on first use, never destroyed, so request threads
// still running at exit can take it.
NMutex& HttpClientMutex();
