/*
 * Builds the one shared holder on first call, every interface null.
 */
#include "entity/VerbServices.h"

NVerbServices& GetVerbServices()
{
    static NVerbServices services;
    return services;
}
