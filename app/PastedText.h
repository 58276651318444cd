#pragma once
// What a one-line field takes from pasted text: the first line that holds
// more than white space, trimmed at both ends.

#include "core/NString.h"

NString FirstPastedLine(const NString& text);
