#pragma once
// Length units of definition blocks. The collision, spatial and physics
// components read a "Units" name per block and multiply their length keys by
// ConvertUnits of it. The engine keeps one list of converters: each is asked
// in list order with the unit name and its answer replaces the one before, so
// the last converter decides; with none registered every unit is 1. The game
// registers its converter at start-up.
//
// Global: gUnitConverters. Main thread only.

#include "core/NArray.h"
#include "core/NHashedString.h"

using NUnitConverter = float (*)(NHashedString unit);

extern NArray<NUnitConverter> gUnitConverters;

void AddUnitConverter(NUnitConverter converter);
float ConvertUnits(NHashedString unit);
