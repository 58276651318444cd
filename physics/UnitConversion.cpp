/*
 * Turns a unit name into a scale factor by running it through a global list of callbacks.
 */
#include "physics/UnitConversion.h"

NArray<NUnitConverter> gUnitConverters;

void AddUnitConverter(NUnitConverter converter)
{
    gUnitConverters.Add(converter);
}

float ConvertUnits(NHashedString unit)
{
    float scale = 1.0f;
    for (uint32_t i = 0; i < gUnitConverters.GetCount(); ++i)
    {
        // A null entry is skipped, so the scale so far stands.
        if (NUnitConverter converter = gUnitConverters[i])
            scale = converter(unit);
    }
    return scale;
}
