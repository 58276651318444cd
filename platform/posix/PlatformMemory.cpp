/*
 * Gives free heap memory back to the system, keeping no spare at the heap's top.
 */
#include "platform/PlatformMemory.h"

#include <malloc.h>

void PlatformReleaseFreeMemory()
{
    malloc_trim(0);
}
