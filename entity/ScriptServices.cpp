/*
 * Holds the one set of service pointers, all null at first.
 */
#include "entity/ScriptServices.h"

NScriptServices& GetScriptServices()
{
    static NScriptServices services;
    return services;
}
